// The bug report: what a server's configuration may make curl do, what is
// removed from the report, and that the user learns whether it was sent.
#include "ui/app/BugReport.h"
#include "ui/app/MyBugController.h"
#include "ui/app/MyDocumentController.h"
#include "ui/app/StartupLog.h"
#include "ui/app/UserPreferences.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/ui/LocalHttpServer.h"
#include "support/ui/ScriptedModalHandler.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(BugReport, ConfigurationAcceptsOneAddressAndLiteralFields)
{
    QString why;
    const std::optional<QStringList> arguments = BugReport::curlArgumentsFromConfiguration(
        "https://bugs.example.org/submit.php\n-Fproduct=Lumenquill\n-F version=2.0\n-Fnote=@/etc/passwd\n\n", &why);
    ASSERT_TRUE(arguments) << why.toStdString();
    // Field values are literal strings: "@/etc/passwd" is sent as text, never read.
    EXPECT_EQ(*arguments, (QStringList{QStringLiteral("--form-string"), QStringLiteral("product=Lumenquill"),
                              QStringLiteral("--form-string"), QStringLiteral("version=2.0"),
                              QStringLiteral("--form-string"), QStringLiteral("note=@/etc/passwd"),
                              QStringLiteral("--"), QStringLiteral("https://bugs.example.org/submit.php")}));
}

TEST(BugReport, TamperedConfigurationsAreRefused)
{
    const char* refused[] = {
        "http://a.example/x\n-o\n/home/user/.bashrc\n",          // writes a local file
        "http://a.example/x\n-T /home/user/.ssh/id_rsa\n",        // uploads a local file
        "http://a.example/x\n--config /tmp/evil\n",
        "http://a.example/x\nhttp://b.example/y\n",               // two addresses
        "file:///etc/passwd\n",
        "ftp://a.example/x\n",
        "-Fa=b\n",                                                // no address
        "",
        "http://a.example/x\n-Fa=b\xff\n",                        // not plain text
    };
    for (const char* reply : refused) {
        QString why;
        EXPECT_FALSE(BugReport::curlArgumentsFromConfiguration(QByteArray(reply), &why)) << reply;
        EXPECT_FALSE(why.isEmpty()) << reply;
    }
}

TEST(BugReport, CredentialsAreRedacted)
{
    const struct {
        const char* text;
        const char* redacted;
    } cases[] = {
        {"Authorization: Basic dXNlcjpwYXNz", "Authorization: [redacted]"},
        {"> authorization: Bearer abc.def", "> authorization: [redacted]"},
        {"ftp password=hunter2 host=x", "ftp password=[redacted] host=x"},
        {"Password: \"top secret\" kept", "Password: [redacted] kept"},
        {"credentials: alice:wonder", "credentials: [redacted]"},
        {"PUT https://alice:s3cret@dav.example.org/site/", "PUT https://[redacted]@dav.example.org/site/"},
        {"nothing secret here", "nothing secret here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BugReport::redactCredentials(QString::fromUtf8(c.text)), QString::fromUtf8(c.redacted)) << c.text;
}

class BugWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _defaults = std::make_unique<lq::UserDefaults>(std::make_unique<QSettings>(_folder.path() + QStringLiteral("/prefs.conf"), QSettings::IniFormat));
        _controller = std::make_unique<MyDocumentController>(*_defaults, _folder.path());
        bugs = _controller->bugController();
        bugs->setMyDocumentController(_controller.get());
    }

    bool submitAndWait()
    {
        bool sent = false;
        bool ended = false;
        // The connection ends with this wait, so that a later submission
        // never reaches these two.
        const QMetaObject::Connection finished = QObject::connect(bugs, &MyBugController::submitFinished, bugs, [&](bool ok) {
            sent = ok;
            ended = true;
        });
        bugs->submit();
        EXPECT_TRUE(processEventsUntil([&] { return ended; }, 60000));
        QObject::disconnect(finished);
        return sent;
    }

    QTemporaryDir _folder;
    ScopedModalHandler modal;
    std::unique_ptr<lq::UserDefaults> _defaults;
    std::unique_ptr<MyDocumentController> _controller;
    MyBugController* bugs = nullptr;
};

TEST_F(BugWindowTest, GathersTheLogsOldestFirstWithoutCredentials)
{
    const struct {
        const char* name;
        const char* text;
    } logs[] = {{"activity.log.2", "oldest\n"}, {"activity.log.1", "older password=abc\n"}, {"activity.log", "newest\n"}};
    for (const auto& log : logs) {
        QFile file(_folder.path() + QLatin1Char('/') + QString::fromUtf8(log.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(log.text);
    }
    bugs->bugs(QStringLiteral("It crashed."));
    EXPECT_EQ(bugs->descriptionView()->toPlainText(), QStringLiteral("It crashed."));
    EXPECT_EQ(bugs->consoleView()->toPlainText(), QStringLiteral("oldest\nolder password=[redacted]\nnewest\n"));
    EXPECT_TRUE(bugs->isVisible());
    bugs->hide();
}

TEST_F(BugWindowTest, AnOldLogThatIsNoPlainFileOfItsOwnIsLeftOutAndSaidSo)
{
    // A private file elsewhere that no report may carry.
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.path() + QStringLiteral("/id_ed25519");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    }
    const QString oldLog = _folder.path() + QStringLiteral("/activity.log.1");
    const struct {
        const char* what;
        std::function<bool()> make;
        QString line;
    } cases[] = {
        { "a pipe nobody writes to", [&] { return ::mkfifo(QFile::encodeName(oldLog).constData(), 0600) == 0; },
            QStringLiteral("[activity.log.1 was left out: it was a pipe]\n") },
        { "a link to a private key", [&] { return QFile::link(secret, oldLog); },
            QStringLiteral("[activity.log.1 was left out: it was a link, which is never followed]\n") },
        { "a second name of a private key", [&] { return ::link(QFile::encodeName(secret).constData(), QFile::encodeName(oldLog).constData()) == 0; },
            QStringLiteral("[activity.log.1 was left out: it had another link, so its text may be another file's]\n") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(oldLog);
        ASSERT_TRUE(c.make());
        QFile current(_folder.path() + QStringLiteral("/activity.log"));
        ASSERT_TRUE(current.open(QIODevice::WriteOnly));
        current.write("newest\n");
        current.close();
        // Returns at once: nothing waits on the pipe.
        bugs->bugs(QStringLiteral("It froze."));
        EXPECT_EQ(bugs->consoleView()->toPlainText(), c.line + QStringLiteral("newest\n"));
        EXPECT_FALSE(bugs->consoleView()->toPlainText().contains(QStringLiteral("PRIVATE KEY")));
        bugs->hide();
    }
}

TEST_F(BugWindowTest, ALongLogGivesItsLastLinesUpToTheBound)
{
    QByteArray text;
    for (int line = 0; text.size() <= StartupLog::reportedLogBytes + 4096; ++line)
        text += "line " + QByteArray::number(line) + " of a long run\n";
    const QByteArray last = text.mid(text.lastIndexOf('\n', text.size() - 2) + 1);
    {
        QFile file(_folder.path() + QStringLiteral("/activity.log.2"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    bugs->bugs(QStringLiteral("It was slow."));
    const QString console = bugs->consoleView()->toPlainText();
    EXPECT_TRUE(console.startsWith(QStringLiteral("[activity.log.2 was cut: only its last 1 MB follow]\nline "))) << console.left(200).toStdString();
    EXPECT_TRUE(console.endsWith(QString::fromUtf8(last)));
    EXPECT_FALSE(console.contains(QStringLiteral("line 0 of")));
    EXPECT_LE(console.size(), StartupLog::reportedLogBytes + 100);
    bugs->hide();
}

TEST_F(BugWindowTest, WithoutAServerReportsAreOff)
{
    bugs->bugs(QStringLiteral("x"));
    EXPECT_FALSE(submitAndWait());
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].message, QStringLiteral("Bug reports are off: no server address is set in the preferences."));
    bugs->hide();
}

TEST_F(BugWindowTest, ARefusedConfigurationOrAFailedUploadIsReported)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isRunning());
    UserPreferences::setServerAddress(*_defaults, server.address());
    const QString stolen = _folder.path() + QStringLiteral("/overwritten");
    server.serve(QStringLiteral("versions/bugs2.txt"), (server.address() + QStringLiteral("/form\n-o\n") + stolen + QStringLiteral("\n")).toUtf8());
    bugs->bugs(QStringLiteral("Authorization: Basic c2VjcmV0"));
    EXPECT_FALSE(submitAndWait());
    EXPECT_FALSE(QFileInfo::exists(stolen));
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_TRUE(modal.state->alerts[0].message.startsWith(QStringLiteral("The report could not be sent: "))) << modal.state->alerts[0].message.toStdString();

    // The report file holds no credentials.
    QFile report(bugs->reportFile());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray written = report.readAll();
    EXPECT_TRUE(written.startsWith("Authorization: [redacted]\nLog:\n")) << written.constData();
    report.close();
    QFile::remove(bugs->reportFile());

    // A sound configuration whose form refuses the post (python's server has no POST): not "Thank You".
    server.serve(QStringLiteral("versions/bugs2.txt"), (server.address() + QStringLiteral("/form\n-Fproduct=Lumenquill\n")).toUtf8());
    EXPECT_FALSE(submitAndWait());
    ASSERT_EQ(modal.state->alerts.size(), 2);
    EXPECT_TRUE(modal.state->alerts[1].message.startsWith(QStringLiteral("The report could not be sent (curl"))) << modal.state->alerts[1].message.toStdString();
    EXPECT_TRUE(server.output().contains(QStringLiteral("POST /form")));
    QFile::remove(bugs->reportFile());
    bugs->hide();
}

} // namespace
