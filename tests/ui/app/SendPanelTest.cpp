// The uploader's panel in the document window, offscreen, with the site a
// new user has (the shipped starter), its real build and apache2 WebDAV on
// 127.0.0.1: Escape stops a publication at every stage and the panel and the
// Activity log say what arrived; a publication leaves one Activity line,
// whether it went through, failed (a wrong password on pyftpdlib, a server
// that stopped, a host key the user did not trust on sshd) or was cancelled,
// and the panel then reads as ended; a folder export opens the exported
// home page, or says why it could not.
#include "ui/app/ExportController.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/SendPanel.h"
#include "ui/app/StartupLog.h"
#include "ui/app/VersionList.h"
#include "document/MyDocument.h"
#include "model/site/XmlWebItem.h"
#include "platform/Workspace.h"
#include "publish/DigestListing.h"
#include "publish/SendController.h"
#include "publish/XmlD.h"
#include "publish/XmlLocation.h"
#include "platform/SupportPaths.h"
#include "ui/widgets/MyCancelButton.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/WidgetServices.h"
#include "support/EventLoop.h"
#include "support/FtpDestination.h"
#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"
#include "support/TestServers.h"
#include "support/ui/PublishPanelHands.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/SheetButtons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// The panel's bar against its second line, each time that line says how
// much of the file under way was sent ("Sending garden-video.bin (45%)"),
// with the first line then ("3 file(s) left").
struct ShareWatch : PublishObserver {
    struct Moment {
        int named;      // the share the line names
        int bar;        // the bar's value
        int left;       // the files left, the one under way among them
    };
    QProgressBar* bar = nullptr;
    QList<Moment> moments;
    void stageChanged(const QString& stage, const QString& detail) override
    {
        static const QRegularExpression share(QStringLiteral("^Sending .+ \\((\\d+)%\\)$"));
        static const QRegularExpression left(QStringLiteral("^(\\d+) file\\(s\\) left$"));
        const QRegularExpressionMatch named = share.match(detail);
        const QRegularExpressionMatch files = left.match(stage);
        if (named.hasMatch() && files.hasMatch())
            moments.append({ named.captured(1).toInt(), bar->value(), files.captured(1).toInt() });
    }
};

// The program's log as its start makes it (StartupLog::begin): while the
// object lives, standard error goes to "activity.log" in the support folder.
class ProgramLog {
public:
    explicit ProgramLog(const QString& support)
        : _path(support + QStringLiteral("/activity.log"))
    {
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        began = StartupLog::begin(support);
    }
    ~ProgramLog()
    {
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
    }
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    // The lines written since the last call.
    QStringList newLines()
    {
        std::fflush(stderr);
        const QByteArray text = readAll(_path);
        const QStringList lines = QString::fromUtf8(text.mid(_read)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        _read = text.size();
        return lines;
    }

    StartupLog::Start began = StartupLog::Start::Failed;

private:
    QString _path;
    int _saved = -1;
    qsizetype _read = 0;
};

// Presses Escape on the window, as a user does, the moment the panel first
// shows a stage the test waits for; the key arrives through the event loop,
// as a user's key does.
struct EscapeAt : PublishObserver {
    std::function<bool(const QString& stage, const QString& detail)> moment;
    QWidget* window = nullptr;
    bool pressed = false;
    void stageChanged(const QString& stage, const QString& detail) override
    {
        if (pressed || !moment || !moment(stage, detail))
            return;
        pressed = true;
        QMetaObject::invokeMethod(
            window, [w = window] { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); }, Qt::QueuedConnection);
    }
};

class SendPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        oldHome = qgetenv("HOME");
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("home"))));
        qputenv("HOME", work.filePath(QStringLiteral("home")).toUtf8());
        useBuiltHelperTools();
        lq::setOpenURLHandler([this](const QUrl& url) {
            opened.append(url);
            return opens;
        });
        folder = work.filePath(QStringLiteral("Garden.lqxl"));
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        window->sender()->addObserver(&reports);
        escape.window = window.get();
        window->sender()->addObserver(&escape);
        window->resize(1100, 860);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->setMainTab(QStringLiteral("Send"));
    }
    void TearDown() override
    {
        if (window)
            window->sender()->removeObserver(&escape);
        window.reset();
        lq::setOpenURLHandler({});
        qputenv("HOME", oldHome);
    }

    ExportController& panel() { return *window->exportController(); }
    SendPanel& shown() { return *window->sendPanel(); }
    void click(const QString& button) { QTest::mouseClick(buttonTitled(panel().exportview(), button), Qt::LeftButton); }
    // The panel's Close, after a run that ended.
    void closePanel()
    {
        ASSERT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
        QTest::mouseClick(shown().cancelButton(), Qt::LeftButton);
    }
    void destineToWebDAV()
    {
        clickServerTab(panel(), "webdav");
        typeIntoPublishField(panel(), PublishTag::WebDAVUser, QStringLiteral("tester"));
        typeIntoPublishField(panel(), PublishTag::WebDAVPassword, QStringLiteral("secret"));
        typeIntoPublishField(panel(), PublishTag::WebDAVAddress, QStringLiteral("http://") + server.address() + QStringLiteral("/site"));
    }
    void sendOnlyTheChanges(bool changes)
    {
        publishControl<MyMatrix>(panel(), PublishTag::ExportType)->selectCellWithTag(changes ? 1 : 0);
    }
    // Export, then the run's ending.
    const PublishObserver::Ending& exportAndWait()
    {
        const qsizetype endings = reports.endings.size();
        click(QStringLiteral("Export"));
        EXPECT_TRUE(reports.waitForEnding(endings, 300000)) << reports.story().toStdString();
        return reports.endings.last();
    }
    // The Activity log's lines since the text given.
    QStringList activitySince(const QString& before) const
    {
        return document.activityText().mid(before.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The destination as the panel stores it, then Export.
    void destineToFTP(bool sftp, int port, const QString& user, const QString& password)
    {
        destineToFtpOnLoopback(*document.location(), sftp, port, user, password);
        panel().updateGUI();
    }
    QString served() const { return server.davRoot() + QStringLiteral("/site"); }
    QStringList claimed() const
    {
        const std::shared_ptr<XmlD> stored = DestinationRecords(lq::ConfinedFolder::open(folder)).lastPublished(document.publishDestination()).tree;
        return stored ? stored->filePaths() : QStringList();
    }
    int puts() const { return server.requests().filter(QStringLiteral("\"PUT ")).size(); }

    QTemporaryDir work;
    QByteArray oldHome;
    QString folder;
    QList<QUrl> opened;
    bool opens = true;
    const ScopedServices widgets { lq::registerWidgetServices };
    ScopedModalHandler modal;
    testservers::WebDAVServer server;
    MyDocument document;
    RecordingPublishObserver reports;
    EscapeAt escape;
    std::unique_ptr<MyDocumentWindow> window;
};

} // namespace

TEST_F(SendPanelTest, EscapeStopsAPublicationAtEveryStageAndSaysWhatArrived)
{
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    destineToWebDAV();
    struct Case {
        const char* stage;
        // When Escape comes: the panel's first and second lines.
        std::function<bool(const QString&, const QString&)> moment;
        // The files taken out of the site before (a publication that removes).
        int pagesDeleted;
        // What the line says arrived.
        const char* line;
        int sent;
        int removed;
    };
    int sending = 0;
    int removing = 0;
    const QList<Case> cases {
        { "building", [](const QString& stage, const QString&) { return stage == QStringLiteral("Building the site"); }, 0,
            "^Publication cancelled while the site was built: nothing was sent$", 0, 0 },
        { "calculating changes", [](const QString& stage, const QString&) { return stage == QStringLiteral("Calculating Changes"); }, 0,
            "^Cancelled: nothing was sent to http://[0-9.:]+/site\\.$", 0, 0 },
        { "sending",
            [&sending](const QString&, const QString& detail) { return detail.startsWith(QStringLiteral("Sending ")) && ++sending == 4; }, 0,
            "^Cancelled: 3 files were sent to http://[0-9.:]+/site; nothing more was sent\\.$", 3, 0 },
        { "removing",
            [&removing](const QString&, const QString& detail) { return detail.startsWith(QStringLiteral("Removing ")) && ++removing == 2; }, 2,
            "^Cancelled: 1 file was removed from http://[0-9.:]+/site; nothing more was sent or removed\\.$", 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        if (c.pagesDeleted > 0) {
            // The whole site is there first; then pages leave it, and only the changes go.
            sendOnlyTheChanges(false);
            escape.moment = {};
            ASSERT_EQ(exportAndWait().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
            closePanel();
            for (int i = 0; i < c.pagesDeleted; ++i) {
                const std::shared_ptr<XmlBase> last = document.webItems().value(document.webItems().size() - 1);
                ASSERT_NE(dynamic_cast<XmlWebItem*>(last.get()), nullptr);
                last->parent()->removeChild(last.get());
            }
            sendOnlyTheChanges(true);
        }
        const QStringList onServer = filesBelow(served());
        const QStringList claimedBefore = claimed();
        const int putsBefore = puts();
        const QString before = document.activityText();
        escape.pressed = false;
        escape.moment = c.moment;

        const PublishObserver::Ending& end = exportAndWait();
        ASSERT_TRUE(escape.pressed) << reports.story().toStdString();
        EXPECT_EQ(end.outcome, PublishObserver::Outcome::Cancelled) << reports.story().toStdString();
        EXPECT_FALSE(window->sender()->isRunning());
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.line)).match(end.line).hasMatch()) << end.line.toStdString();

        // The panel stays with the line until Close; the Activity log has that line alone.
        EXPECT_TRUE(shown().isVisible());
        EXPECT_EQ(shown().status1()->text(), end.line);
        EXPECT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(shown().cancelButton()->isVisible());
        EXPECT_EQ(activitySince(before), QStringList { end.line });

        // The server holds what the line says, and nothing more was sent.
        const QStringList now = filesBelow(served());
        EXPECT_LE(puts() - putsBefore, c.sent + 1) << "only the transfer under way may have gone on";
        if (c.removed == 0)
            EXPECT_LE(now.size(), onServer.size() + c.sent + 1);
        QStringList gone;
        for (const QString& file : onServer) {
            if (!now.contains(file))
                gone << file;
        }
        EXPECT_EQ(gone.size(), c.removed) << gone.join(QLatin1Char(' ')).toStdString();
        // The record claims only what the server confirmed.
        const QStringList record = claimed();
        for (const QString& file : record)
            EXPECT_TRUE(now.contains(file)) << file.toStdString();
        if (c.sent > 0)
            EXPECT_EQ(record.size(), claimedBefore.size() + c.sent);
        if (c.removed > 0)
            EXPECT_EQ(record.size(), claimedBefore.size() - c.removed);
        // The files that arrived are in the details.
        const QString details = window->sender()->debugLog();
        EXPECT_EQ(details.count(QRegularExpression(QStringLiteral("^sent "), QRegularExpression::MultilineOption)), c.sent) << details.toStdString();
        EXPECT_EQ(details.count(QRegularExpression(QStringLiteral("^removed "), QRegularExpression::MultilineOption)), c.removed);

        // Close puts it away; nothing is left running.
        closePanel();
        EXPECT_FALSE(shown().isVisible());
        EXPECT_TRUE(document.queue().processors().isEmpty());
    }

    // Then a whole publication: one line in the Activity log, the files in the details.
    escape.moment = {};
    sendOnlyTheChanges(false);
    const QString before = document.activityText();
    const PublishObserver::Ending& end = exportAndWait();
    ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(activitySince(before), QStringList { end.line });
    for (const QString& file : filesBelow(folder + QStringLiteral("/homepage")))
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + file), readAll(folder + QStringLiteral("/homepage/") + file)) << file.toStdString();
    QTest::mouseClick(shown().detailsButton(), Qt::LeftButton);
    for (const QString& file : filesBelow(folder + QStringLiteral("/homepage")))
        EXPECT_TRUE(shown().debugView()->toPlainText().contains(QStringLiteral("sent ") + file + QStringLiteral(" ("))) << file.toStdString();
}

TEST_F(SendPanelTest, EveryPublicationThatDoesNotGoThroughEndsAsEndedWithOneActivityLine)
{
    testservers::FTPServer ftp;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    testservers::SFTPServer sftp;
    const bool withSftp = sftp.start();
    QFile::remove(lq::supportFolder() + QStringLiteral("/known_hosts"));
    // The host key question is answered Cancel.
    modal.state->alertAnswer = 1;
    struct Case {
        const char* what;
        std::function<void()> destine;
        PublishObserver::Outcome outcome;
        const char* title;
    };
    const QList<Case> cases {
        { "a wrong password", [&] { destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("wrong")); },
            PublishObserver::Outcome::Failed, "Publication Failed" },
        { "a server that stopped", [&] { destineToFTP(false, testservers::freePort(), QStringLiteral("tester"), QStringLiteral("secret")); },
            PublishObserver::Outcome::Failed, "Publication Failed" },
        { "a host key not trusted", [&] { destineToFTP(true, sftp.port, sftp.user, QStringLiteral("secret")); },
            PublishObserver::Outcome::Failed, "Publication Failed" },
        { "Escape while the site is built",
            [&] {
                destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
                escape.moment = [](const QString& stage, const QString&) { return stage == QStringLiteral("Building the site"); };
            },
            PublishObserver::Outcome::Cancelled, "Publication Cancelled" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!withSftp && c.what == std::string("a host key not trusted"))
            continue;
        escape.pressed = false;
        escape.moment = {};
        c.destine();
        const QString before = document.activityText();
        const PublishObserver::Ending& end = exportAndWait();
        EXPECT_EQ(end.outcome, c.outcome) << reports.story().toStdString();
        QApplication::processEvents();

        // The panel reads as ended: its title, a bar that stands still, Close.
        EXPECT_TRUE(shown().isVisible());
        EXPECT_EQ(shown().titleLine()->text(), QString::fromLatin1(c.title));
        EXPECT_NE(shown().progressBar()->maximum(), 0) << "the bar is still busy";
        EXPECT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(shown().cancelButton()->isVisible());
        EXPECT_FALSE(shown().buildCancelButton()->isVisible());
        EXPECT_FALSE(window->sender()->isRunning());

        // One line in the Activity log, which says why.
        const QStringList lines = activitySince(before);
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].contains(end.detail.isEmpty() ? end.line : end.detail)) << lines[0].toStdString() << " / " << end.detail.toStdString();
        closePanel();
        EXPECT_FALSE(shown().isVisible());
    }
}

TEST_F(SendPanelTest, AFolderExportOpensItsHomePageOrSaysWhyItCannot)
{
    modal.state->sheetAnswer = [](QDialog* sheet) { return typeAndPressTheDefaultButton(sheet, QStringLiteral("site out")); };
    click(QStringLiteral("New Folder"));
    const QString destination = work.filePath(QStringLiteral("home/site out"));
    const QUrl page = QUrl::fromLocalFile(destination + QStringLiteral("/index.html"));

    ASSERT_EQ(exportAndWait().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral("/index.html")));
    EXPECT_EQ(opened, QList<QUrl> { page });
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    closePanel();

    // The system cannot open it: the user is told, with why.
    opens = false;
    ASSERT_EQ(exportAndWait().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(opened, (QList<QUrl> { page, page }));
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("The Site Did Not Open"));
    EXPECT_TRUE(modal.state->alerts[0].message.contains(destination + QStringLiteral("/index.html"))) << modal.state->alerts[0].message.toStdString();
    EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("The system could not open"))) << modal.state->alerts[0].message.toStdString();

    // "Open in browser" on the panel says so too.
    QTest::mouseClick(shown().openButton(), Qt::LeftButton);
    ASSERT_EQ(modal.state->alerts.size(), 2);
    EXPECT_EQ(modal.state->alerts[1].title, QStringLiteral("The Site Did Not Open"));
}

TEST_F(SendPanelTest, ABrowserThatDoesNotStartAfterAFolderExportIsToldWithItsReason)
{
    // The system's opener, as xdg-open ends when the browser it starts
    // refuses to run (Chromium for root).
    const QString tools = work.filePath(QStringLiteral("tools"));
    ASSERT_TRUE(QDir().mkpath(tools));
    const QString opener = tools + QStringLiteral("/xdg-open");
    writeAll(opener,
        "#!/bin/sh\n"
        "echo \"$1\" > \"$(dirname \"$0\")/asked\"\n"
        "echo 'Running as root without --no-sandbox is not supported.' >&2\n"
        "exit 4\n");
    ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", tools.toUtf8() + ':' + oldPath);
    lq::setOpenURLHandler({});

    modal.state->sheetAnswer = [](QDialog* sheet) { return typeAndPressTheDefaultButton(sheet, QStringLiteral("site out")); };
    click(QStringLiteral("New Folder"));
    const QString page = work.filePath(QStringLiteral("home/site out/index.html"));
    const PublishObserver::Outcome outcome = exportAndWait().outcome;
    const bool told = processEventsUntil([&] { return !modal.state->alerts.isEmpty(); });
    qputenv("PATH", oldPath);
    ASSERT_EQ(outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(QUrl(QString::fromUtf8(readAll(tools + QStringLiteral("/asked")).trimmed())), QUrl::fromLocalFile(page));
    ASSERT_TRUE(told);
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("The Site Did Not Open"));
    const QString message = modal.state->alerts[0].message;
    EXPECT_TRUE(message.contains(page)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("status 4"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Running as root without --no-sandbox is not supported."))) << message.toStdString();
}

// A large file of the user's goes to a server that takes it slowly: each
// time the panel says how much of it was sent, the bar shows the share of
// the publication that went, that file's part with the files done.
TEST_F(SendPanelTest, TheBarFollowsTheShareSentOfALargeFile)
{
    testservers::FTPServer ftp;
    ftp.throttled = true;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
    sendOnlyTheChanges(false);
    ASSERT_EQ(exportAndWait().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    closePanel();

    QByteArray film(1536 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < film.size(); ++i)
        film[i] = static_cast<char>((i * 7919) % 251);
    writeAll(folder + QStringLiteral("/files/garden-video.bin"), film);
    ftp.limitUploads(384 * 1024);
    sendOnlyTheChanges(true);
    ShareWatch watch;
    watch.bar = shown().progressBar();
    window->sender()->addObserver(&watch);
    const PublishObserver::Ending end = exportAndWait();
    window->sender()->removeObserver(&watch);
    ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(readAll(ftp.root() + QStringLiteral("/site/garden-video.bin")), film);

    // "Published N files": N files went, the film among them.
    const QRegularExpressionMatch published = QRegularExpression(QStringLiteral("^Published (\\d+) files? ")).match(end.line);
    ASSERT_TRUE(published.hasMatch()) << end.line.toStdString();
    const int sent = published.captured(1).toInt();
    ASSERT_GE(watch.moments.size(), 2) << "the film went by without its share shown\n" << reports.story().toStdString();
    for (const ShareWatch::Moment& moment : watch.moments) {
        SCOPED_TRACE(QStringLiteral("%1% with %2 of %3 files left").arg(QString::number(moment.named), QString::number(moment.left), QString::number(sent)).toStdString());
        EXPECT_EQ(moment.bar, ((sent - moment.left) * 100 + moment.named) / sent);
        EXPECT_GT(moment.bar, 0);
    }
    EXPECT_EQ(shown().progressBar()->value(), 100);
}

// A publication that stopped offers Retry whenever Retry can help, on
// WebDAV as on FTP, with words that say what to do first; once the user
// did it, Retry sends the site.
TEST_F(SendPanelTest, AStoppedPublicationOffersRetryWithWordsThatFitTheFailure)
{
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    testservers::FTPServer ftp;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    const QString login = QStringLiteral("The publication stopped; correct the user name or password in the Send tab, then press Retry");
    struct Case {
        const char* what;
        std::function<void()> destine;
        QString headline;
        QString reason;
        // What the user does before Retry; none: the failure is only read.
        std::function<void()> correct;
        std::function<QString()> landing;
    };
    const QList<Case> cases {
        { "a WebDAV password refused",
            [&] {
                destineToWebDAV();
                typeIntoPublishField(panel(), PublishTag::WebDAVPassword, QStringLiteral("wrong"));
            },
            login, QStringLiteral("The server refused the user name or password."),
            [&] { typeIntoPublishField(panel(), PublishTag::WebDAVPassword, QStringLiteral("secret")); }, [&] { return served(); } },
        { "an FTP password refused", [&] { destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("wrong")); }, login,
            QStringLiteral("The server refused the user name or password."),
            [&] { typeIntoPublishField(panel(), PublishTag::FtpPassword, QStringLiteral("secret")); },
            [&] { return ftp.root() + QStringLiteral("/site"); } },
        { "a WebDAV server that does not answer",
            [&] {
                destineToWebDAV();
                typeIntoPublishField(panel(), PublishTag::WebDAVAddress,
                    QStringLiteral("http://127.0.0.1:") + QString::number(testservers::freePort()) + QStringLiteral("/site"));
            },
            QStringLiteral("The publication stopped; once the server answers again, Retry sends what did not arrive"),
            QStringLiteral("No server answered at 127.0.0.1:"), {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.destine();
        sendOnlyTheChanges(false);
        const PublishObserver::Ending failed = exportAndWait();
        ASSERT_EQ(failed.outcome, PublishObserver::Outcome::Failed) << reports.story().toStdString();
        EXPECT_TRUE(failed.retry);
        EXPECT_EQ(shown().status1()->text(), c.headline);
        EXPECT_TRUE(shown().status2()->text().startsWith(c.reason)) << shown().status2()->text().toStdString();
        ASSERT_TRUE(shown().retryButton()->isVisible());
        EXPECT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(shown().cancelButton()->isVisible());
        if (!c.correct) {
            closePanel();
            EXPECT_FALSE(shown().isVisible());
            continue;
        }
        // Corrected where the words say, Retry sends the site.
        c.correct();
        const qsizetype endings = reports.endings.size();
        QTest::mouseClick(shown().retryButton(), Qt::LeftButton);
        ASSERT_TRUE(reports.waitForEnding(endings, 300000)) << reports.story().toStdString();
        const PublishObserver::Ending& end = reports.endings.last();
        EXPECT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        EXPECT_FALSE(shown().retryButton()->isVisible());
        EXPECT_EQ(filesBelow(c.landing()), withMark(filesBelow(folder + QStringLiteral("/homepage"))));
        closePanel();
    }
}

// The program's log holds every outcome the Activity log shows, each with
// its time: a publication refused by the server, one that failed, one
// cancelled, one that went through, and a revert.
TEST_F(SendPanelTest, TheActivityFileHoldsEveryOutcomeWithItsTime)
{
    testservers::FTPServer ftp;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    ProgramLog log(lq::supportFolder());
    ASSERT_NE(log.began, StartupLog::Start::Failed);
    log.newLines();
    const QString stamp = QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} Lumenquill\\[\\d+\\] ");
    const QString site = QRegularExpression::escape(folder);
    // The outcome's line in the log, with its time; and the same outcome in the Activity log.
    const auto expectLogged = [&](const QString& outcome, const QString& shown) {
        const QStringList lines = log.newLines();
        const QRegularExpression line(stamp + outcome);
        EXPECT_EQ(lines.filter(line).size(), 1) << "no line " << line.pattern().toStdString() << " in\n"
                                                << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(document.activityText().contains(shown)) << shown.toStdString();
    };
    struct Case {
        const char* what;
        std::function<void()> destine;
        PublishObserver::Outcome outcome;
        QString logged;   // after the time
    };
    const QList<Case> cases {
        { "refused", [&] { destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("wrong")); },
            PublishObserver::Outcome::Failed,
            QStringLiteral("Publication Failed for ") + site + QStringLiteral(": .*: The server refused the user name or password\\.") },
        { "failed", [&] { destineToFTP(false, testservers::freePort(), QStringLiteral("tester"), QStringLiteral("secret")); },
            PublishObserver::Outcome::Failed, QStringLiteral("Publication Failed for ") + site + QStringLiteral(": .*: No server answered at 127\\.0\\.0\\.1") },
        { "cancelled",
            [&] {
                destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
                escape.moment = [](const QString& stage, const QString&) { return stage == QStringLiteral("Building the site"); };
            },
            PublishObserver::Outcome::Cancelled,
            QStringLiteral("Publication Cancelled for ") + site + QStringLiteral(": [^:]*ancelled[^:]*: nothing was sent") },
        { "published", [&] { destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret")); },
            PublishObserver::Outcome::Published,
            QStringLiteral("Publication Finished for ") + site + QStringLiteral(": Published \\d+ files .* to ftp://127\\.0\\.0\\.1:") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        escape.pressed = false;
        escape.moment = {};
        c.destine();
        const PublishObserver::Ending end = exportAndWait();
        ASSERT_EQ(end.outcome, c.outcome) << reports.story().toStdString();
        expectLogged(c.logged, end.detail.isEmpty() ? end.line : end.detail);
        closePanel();
    }

    // A revert to the version before the last save.
    const std::shared_ptr<XmlBase> last = document.webItems().value(document.webItems().size() - 1);
    ASSERT_TRUE(last);
    last->setName(QStringLiteral("Renamed"));
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("renamed"))) << document.lastError().toStdString();
    window->setMainTab(QStringLiteral("Versions"));
    VersionList& versions = *window->versionList();
    QAbstractItemModel* rows = versions.table()->model();
    ASSERT_GE(rows->rowCount(), 2);
    versions.table()->selectionModel()->select(rows->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::mouseClick(versions.revertButton(), Qt::LeftButton);
    EXPECT_NE(document.webItems().value(document.webItems().size() - 1)->name(), QStringLiteral("Renamed"));
    expectLogged(QStringLiteral("") + site + QStringLiteral(": Reverted to the version of "), QStringLiteral("Reverted to the version of "));
}
