#include "publish/FTPRoad.h"
#include "publish/SendController.h"
#include "publish/XmlF.h"
#include "publish/XmlLocation.h"

#include "support/ChildProcesses.h"
#include "support/EventLoop.h"
#include "support/Printers.h"
#include "support/PublishSite.h"
#include "support/TestServers.h"

#include "platform/SupportPaths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

#include <iostream>

#include <gtest/gtest.h>

namespace {

// The PUT and DELETE commands of a debug log, each PUT without the temporary
// name it carried, which must be one of the program's own shape.
QStringList sentCommands(const QString& debugLog)
{
    QStringList commands = debugLog.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^(PUT|DELETE) ")));
    for (QString& command : commands)
        command.replace(QRegularExpression(QStringLiteral("^(PUT \\S+) (?:\\S*/)?\\.lq-[0-9a-f]{16}\\.tmp$")), QStringLiteral("\\1"));
    return commands;
}

// Publishes over FTP or SFTP the way the publish panel does: the generated
// folder against the stored tree, the stored tree seeding the partial one.
class TransferUpload : public ::testing::TestWithParam<int> {
protected:
    bool sftp() const { return GetParam() == 1; }
    static QString knownHosts() { return lq::supportFolder() + QStringLiteral("/known_hosts"); }
    QString serverRoot() const { return sftp() ? sftpServer.root() : ftpServer.root(); }

    void SetUp() override
    {
        if (sftp() ? !sftpServer.start() : !ftpServer.start())
            GTEST_SKIP() << "server unavailable: " << (sftp() ? sftpServer.why : ftpServer.why).toStdString();
        // Every test's server has a new host key, trusted as the user who
        // was asked about it would have.
        QFile::remove(knownHosts());
        if (sftp())
            ASSERT_TRUE(sftpServer.trustHostKey(knownHosts()));
        location->setServerType(3);
        location->setFtpType(GetParam());
        location->setLocation(QStringLiteral("127.0.0.1:") + QString::number(sftp() ? sftpServer.port : ftpServer.port));
        location->setUsername(sftp() ? sftpServer.user : QStringLiteral("tester"));
        location->setPassword(QStringLiteral("secret"));
        location->setFtpFolder(QStringLiteral("www/./site/"));
        controller.setRetryHandler([this] { publish(false); });
    }

    void publish(bool wait = true)
    {
        std::shared_ptr<XmlD> current;
        auto bom = site.changes(&current);
        controller.sendFTPBomLocationPathNameLastXmlDCurrentXmlD(bom.get(), location.get(), site.homepage(), current, site.document.lastXmlD());
        if (wait) {
            ASSERT_TRUE(processEventsUntil([&] { return !controller.isRunning(); }));
        }
    }

    // The stored tree's files.
    QStringList stored() const
    {
        std::shared_ptr<XmlD> tree = recordIn(site.document.siteFolder);
        return tree ? tree->filePaths() : QStringList();
    }

    testservers::FTPServer ftpServer;
    testservers::SFTPServer sftpServer;
    PublishSite site;
    std::shared_ptr<XmlLocation> location = XmlLocation::create();
    SendController controller { &site.document };
};

} // namespace

TEST_P(TransferUpload, SendsEveryFileAndKeepsThePasswordOutOfTheLogs)
{
    site.write(QStringLiteral("index.html"), "<html>home</html>");
    site.write(QStringLiteral("pictures/my photo.jpg"), QByteArray(300000, 'j'));
    site.write(QStringLiteral("files/café & co.txt"), "accents");
    publish();
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString() << controller.debugLog().toStdString();
    // The panel stays with what was done; the Activity log has the same line.
    EXPECT_TRUE(controller.panelVisible());
    const QString published = QStringLiteral("Published 3 files (300024 bytes) to ") + (sftp() ? QStringLiteral("sftp://") : QStringLiteral("ftp://"))
        + location->location() + QStringLiteral("/www/site in ");
    EXPECT_TRUE(controller.status1().startsWith(published)) << controller.status1().toStdString();
    EXPECT_EQ(controller.cancelTitle(), QStringLiteral("Close"));
    ASSERT_FALSE(site.document.activity.isEmpty());
    EXPECT_EQ(site.document.activity.last(), controller.status1());
    const QString base = serverRoot() + QStringLiteral("/www/site");
    EXPECT_EQ(filesBelow(base), withMark(filesBelow(site.homepage())));
    EXPECT_TRUE(sameFiles(site.homepage(), base));
    EXPECT_EQ(site.document.lastbom(), site.document.createXmlD(QString())->createXml());
    // The tool's own talk is for the debug log only.
    const QString debug = controller.debugLog();
    EXPECT_TRUE(debug.contains(QStringLiteral("PASSWORD *")));
    EXPECT_FALSE(debug.contains(QStringLiteral("secret"))) << debug.toStdString();
    EXPECT_TRUE(debug.contains(QStringLiteral("PUT pictures/my%20photo.jpg"))) << debug.toStdString();
    const QString activity = site.document.activity.join(QLatin1Char('\n'));
    for (const QString& talk : {QStringLiteral("PASSWORD"), QStringLiteral("+OK"), QStringLiteral("+STAT"), QStringLiteral("PUT ")})
        EXPECT_FALSE(activity.contains(talk)) << activity.toStdString();

    // A second run sends only the changes and removes what went away.
    site.write(QStringLiteral("index.html"), "<html>home, edited</html>");
    QFile::remove(site.homepage() + QStringLiteral("/files/café & co.txt"));
    site.document.activity.clear();
    publish();
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    const QStringList commands = sentCommands(controller.debugLog());
    EXPECT_EQ(commands, QStringList({ QStringLiteral("DELETE files/caf%C3%A9%20&%20co.txt"), QStringLiteral("PUT index.html") }));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/files/café & co.txt")));
    EXPECT_EQ(readAll(base + QStringLiteral("/index.html")), QByteArray("<html>home, edited</html>"));
}

TEST_P(TransferUpload, ChangedHostKeyIsRefused)
{
    if (!sftp())
        GTEST_SKIP() << "host keys are an SFTP matter";
    site.write(QStringLiteral("index.html"), "home");
    publish();
    ASSERT_FALSE(controller.taskError()) << controller.status2().toStdString();
    QByteArray known = readAll(knownHosts());
    const QByteArray name = location->location().toUtf8() + ' ';
    ASSERT_TRUE(known.startsWith(name)) << known.toStdString();
    // Another key for the same server, as after a server was replaced: the
    // key's last two characters, each made another.
    known.chop(1);
    for (qsizetype i = known.size() - 2; i < known.size(); ++i)
        known[i] = known[i] == 'A' ? 'B' : 'A';
    known += '\n';
    writeAll(knownHosts(), known);
    site.write(QStringLiteral("index.html"), "home, edited");
    publish();
    EXPECT_TRUE(controller.taskError());
    EXPECT_TRUE(controller.status2().contains(QStringLiteral("host key"))) << controller.status2().toStdString();
    // Where the known key is kept and which line to remove, and no Retry, which would meet the same key.
    EXPECT_TRUE(controller.status2().contains(knownHosts())) << controller.status2().toStdString();
    EXPECT_TRUE(controller.status2().contains(QStringLiteral("\"") + QString::fromUtf8(name) + QLatin1Char('"'))) << controller.status2().toStdString();
    EXPECT_FALSE(controller.retryVisible());
    EXPECT_EQ(readAll(sftpServer.root() + QStringLiteral("/www/site/index.html")), QByteArray("home"));
}

TEST_P(TransferUpload, RefusedFileStoresThePartialTreeAndRetrySendsTheRest)
{
    for (const char* name : { "a.html", "b.html", "c.html", "d.html", "e.html" })
        site.write(QString::fromLatin1(name), QByteArray("page ") + name);
    // The server cannot take the fourth file: a folder stands in its place.
    // The others go on; the record holds only what arrived.
    const QString blocker = serverRoot() + QStringLiteral("/www/site/d.html");
    QDir().mkpath(blocker + QStringLiteral("/inside"));
    if (sftp())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftpServer.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    publish();
    EXPECT_TRUE(controller.taskError());
    EXPECT_EQ(controller.status1(), QStringLiteral("The publication stopped; Retry sends what did not arrive"));
    EXPECT_TRUE(controller.status2().contains(QStringLiteral("\"d.html\""))) << controller.status2().toStdString();
    EXPECT_TRUE(controller.retryVisible());
    EXPECT_EQ(stored(), QStringList({ QStringLiteral("a.html"), QStringLiteral("b.html"), QStringLiteral("c.html"), QStringLiteral("e.html") }));
    EXPECT_EQ(readAll(serverRoot() + QStringLiteral("/www/site/e.html")), QByteArray("page e.html"));

    QDir(blocker).removeRecursively();
    site.document.activity.clear();
    controller.retryFTP();
    ASSERT_TRUE(processEventsUntil([&] { return !controller.isRunning(); }));
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    EXPECT_EQ(sentCommands(controller.debugLog()).filter(QRegularExpression(QStringLiteral("^PUT "))),
        QStringList({ QStringLiteral("PUT d.html") }));
    EXPECT_EQ(stored().size(), 5);
    EXPECT_EQ(readAll(serverRoot() + QStringLiteral("/www/site/d.html")), QByteArray("page d.html"));
}

TEST_P(TransferUpload, WrongPasswordAndMissingToolAreErrors)
{
    site.write(QStringLiteral("index.html"), "home");
    location->setPassword(QStringLiteral("wrong"));
    publish();
    EXPECT_TRUE(controller.taskError());
    // Nothing arrived: Retry helps once the password is corrected, and the headline says so.
    EXPECT_EQ(controller.status1(), QStringLiteral("The publication stopped; correct the user name or password in the Send tab, then press Retry"));
    EXPECT_TRUE(controller.retryVisible());
    EXPECT_TRUE(stored().isEmpty());
    controller.cancel();
    EXPECT_FALSE(controller.panelVisible());

    qputenv("LUMENQUILL_LIBEXEC", site.dir.path().toUtf8());
    location->setPassword(QStringLiteral("secret"));
    publish();
    useBuiltHelperTools();
    EXPECT_EQ(controller.status1(), QStringLiteral("The publication stopped"));
    EXPECT_TRUE(controller.status2().contains(sftp() ? QStringLiteral("\"SFTP\"") : QStringLiteral("\"FTP\""))) << controller.status2().toStdString();
}

TEST_P(TransferUpload, ConnectionTest)
{
    auto test = [&] {
        controller.ftpTestExportPathName(location.get(), site.dir.path());
        ASSERT_TRUE(processEventsUntil([&] { return !controller.isRunning(); }));
    };
    // The base folder does not exist yet: the first publication makes it.
    test();
    EXPECT_EQ(controller.title(), QStringLiteral("Testing FTP Connection"));
    EXPECT_EQ(controller.cancelTitle(), QStringLiteral("Close"));
    EXPECT_EQ(controller.status1(), QStringLiteral("Test Passed. Connection Good")) << controller.debugLog().toStdString();
    EXPECT_EQ(controller.status2(), QStringLiteral("Connected; the folder www/site will be created at the first publication"));
    EXPECT_TRUE(site.document.activity.contains(controller.status2()));
    EXPECT_FALSE(QFileInfo::exists(serverRoot() + QStringLiteral("/www")));

    QDir().mkpath(serverRoot() + QStringLiteral("/www/site"));
    test();
    EXPECT_EQ(controller.status1(), QStringLiteral("Test Passed. Connection Good")) << controller.debugLog().toStdString();
    EXPECT_EQ(controller.status2(), QString());
    EXPECT_TRUE(controller.panelVisible());

    location->setPassword(QStringLiteral("wrong"));
    test();
    EXPECT_EQ(controller.status1(), QStringLiteral("Test Failed"));
    EXPECT_TRUE(controller.status2().startsWith(QStringLiteral("The server refused the user name or password."))) << controller.status2().toStdString();
    EXPECT_FALSE(QFileInfo::exists(site.document.recordPath()));
}

INSTANTIATE_TEST_SUITE_P(Protocols, TransferUpload, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 0 ? "FTP" : "SFTP");
});

TEST(TransferCommands, BaseFolderForms)
{
    EXPECT_EQ(FTPRoad::ftpStripVornSlashes(QStringLiteral("/www/./site/")), QStringLiteral("www/site"));
    EXPECT_EQ(FTPRoad::ftpStripVornSlashes(QStringLiteral("www//site")), QStringLiteral("www/site"));
    EXPECT_EQ(FTPRoad::ftpStripVornSlashes(QString()), QString());
}

TEST_P(TransferUpload, KilledToolStoresThePartialTree)
{
    site.write(QStringLiteral("a.html"), "a");
    site.write(QStringLiteral("b.html"), "b");
    site.write(QStringLiteral("c.bin"), QByteArray(400 * 1024 * 1024, 'c'));
    site.write(QStringLiteral("d.html"), "d");
    publish(false);
    ASSERT_TRUE(processEventsUntil([&] { return controller.status2().startsWith(QStringLiteral("Sending c.bin")) || !controller.isRunning(); }));
    const pid_t tool = childRunning(QString::fromUtf8(LQ_TEST_LIBEXEC) + QStringLiteral("/FTP"));
    ASSERT_GT(tool, 0);
    ::kill(tool, SIGKILL);
    ASSERT_TRUE(processEventsUntil([&] { return !controller.isRunning(); }));
    EXPECT_TRUE(controller.taskError());
    EXPECT_EQ(controller.status1(), QStringLiteral("The publication stopped; Retry sends what did not arrive"));
    EXPECT_EQ(stored(), QStringList({ QStringLiteral("a.html"), QStringLiteral("b.html") }));
    // What the tool wrote of the file went to a temporary name, never to the file's own.
    EXPECT_FALSE(QFileInfo::exists(serverRoot() + QStringLiteral("/www/site/c.bin")));
}

TEST_P(TransferUpload, ToolRefusesPathsOutOfTheFolderAndTakesMissingFilesAsRemoved)
{
    QProcess tool;
    tool.setWorkingDirectory(site.dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMENQUILL_KNOWN_HOSTS"), knownHosts());
    tool.setProcessEnvironment(environment);
    tool.start(QString::fromUtf8(LQ_TEST_LIBEXEC) + (sftp() ? QStringLiteral("/SFTP") : QStringLiteral("/FTP")), {});
    ASSERT_TRUE(tool.waitForStarted());
    QDir().mkpath(serverRoot() + QStringLiteral("/www"));
    if (sftp())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftpServer.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    const QByteArray commands = "HOST " + location->location().toUtf8() + "\nUSERNAME " + location->username().toUtf8()
        + "\nPASSWORD secret\nBASEDIR www\nCONNECT\nPUT ../escape.txt\nPUT a/%2E%2E/b\nDELETE missing%20file.html\nQUIT\n";
    tool.write(commands);
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(20000));
    QStringList replies = QString::fromUtf8(tool.readAllStandardOutput()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The commands on files are answered in the order they end, each right
    // after the line naming it.
    QStringList fileAnswers;
    for (qsizetype i = replies.indexOf(QStringLiteral("+OK CONNECT")) + 1; i + 1 < replies.size() && replies[i].startsWith(QStringLiteral("+ITEM "));) {
        const QString item = replies.takeAt(i);
        fileAnswers.append(item + QStringLiteral(" => ") + replies.takeAt(i));
    }
    fileAnswers.sort();
    EXPECT_EQ(fileAnswers, QStringList({ QStringLiteral("+ITEM DELETE missing%20file.html => +OK DELETE"),
                               QStringLiteral("+ITEM PUT ../escape.txt => -ERR Refused 0 Refused path: ../escape.txt"),
                               QStringLiteral("+ITEM PUT a/%2E%2E/b => -ERR Refused 0 Refused path: a/%2E%2E/b") }));
    EXPECT_EQ(replies, QStringList({ sftp() ? QStringLiteral("+OK SFTP") : QStringLiteral("+OK FTP"), QStringLiteral("+OK HOST"),
                           QStringLiteral("+OK USERNAME"), QStringLiteral("+OK PASSWORD"), QStringLiteral("+OK BASEDIR"),
                           QStringLiteral("+OK CONNECT"), QStringLiteral("+OK QUIT") }));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

namespace {

// A session with the transfer tool, one command and its answer at a time.
class ToolSession {
public:
    ToolSession(const QString& protocol, const QString& workingFolder, const QString& knownHosts)
    {
        _tool.setWorkingDirectory(workingFolder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMENQUILL_KNOWN_HOSTS"), knownHosts);
        _tool.setProcessEnvironment(environment);
        _tool.start(QString::fromUtf8(LQ_TEST_LIBEXEC) + QLatin1Char('/') + protocol, {});
        _tool.waitForStarted();
        first = answer();
    }
    ~ToolSession()
    {
        _tool.closeWriteChannel();
        if (!_tool.waitForFinished(20000))
            _tool.kill();
        _tool.waitForFinished();
    }
    // Sends the command and gives its answer, "" when none came in time.
    QString say(const QByteArray& command)
    {
        _tool.write(command + '\n');
        return answer();
    }
    // The next line the tool writes.
    QString next() { return answer(); }
    QString first;

private:
    QString answer()
    {
        while (!_tool.canReadLine())
            if (!_tool.waitForReadyRead(60000))
                return QString();
        return QString::fromUtf8(_tool.readLine()).trimmed();
    }
    QProcess _tool;
};

} // namespace

TEST_P(TransferUpload, AKnownHostsFileThatIsNoPlainFileOfItsOwnIsLeftAloneAndNeverWrittenThrough)
{
    if (!sftp())
        GTEST_SKIP() << "host keys are an SFTP matter";
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/authorized_keys");
    writeAll(outside, "outside\n");
    const QByteArray hostName = location->location().toUtf8();
    const QByteArray login = "HOST " + hostName + "\nUSERNAME " + location->username().toUtf8() + "\nPASSWORD secret";
    const QString leftAlone = QStringLiteral("The known-hosts file ") + knownHosts() + QStringLiteral(" was left alone: ");
    const struct {
        const char* what;
        std::function<bool()> make;
        QString why;
    } cases[] = {
        { "a pipe", [&] { return ::mkfifo(QFile::encodeName(knownHosts()).constData(), 0600) == 0; }, QStringLiteral("it is a pipe") },
        { "a link to a file elsewhere", [&] { return QFile::link(outside, knownHosts()); }, QStringLiteral("it is a link, which is never followed") },
        { "a second name of a file elsewhere", [&] { return ::link(QFile::encodeName(outside).constData(), QFile::encodeName(knownHosts()).constData()) == 0; },
            QStringLiteral("it has another link") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Through the publication: it ends at once, says why, sends nothing.
        QFile::remove(knownHosts());
        ASSERT_TRUE(c.make());
        site.write(QStringLiteral("index.html"), "home");
        publish();
        EXPECT_TRUE(controller.taskError());
        EXPECT_TRUE(controller.status2().contains(leftAlone + c.why)) << controller.status2().toStdString();
        EXPECT_FALSE(QFileInfo::exists(sftpServer.root() + QStringLiteral("/www/site/index.html")));

        // The user trusts the key, and then the file is swapped: the key
        // is not written through it.
        QFile::remove(knownHosts());
        ToolSession tool(QStringLiteral("SFTP"), site.dir.path(), knownHosts());
        EXPECT_EQ(tool.first, QStringLiteral("+OK SFTP"));
        for (const QByteArray& line : login.split('\n'))
            tool.say(line);
        const QString offered = tool.say("CONNECT");
        ASSERT_TRUE(offered.startsWith(QStringLiteral("-ERR NewHostKey 0 ED25519 "))) << offered.toStdString();
        ASSERT_TRUE(c.make());
        EXPECT_EQ(tool.say("TRUSTKEY " + offered.section(QLatin1Char(' '), -1).toUtf8()), QStringLiteral("+OK TRUSTKEY"));
        const QString refused = tool.say("CONNECT");
        EXPECT_TRUE(refused.startsWith(QStringLiteral("-ERR KnownHostsUnusable 0 ") + leftAlone + c.why)) << refused.toStdString();
        EXPECT_EQ(readAll(outside), QByteArray("outside\n"));
        QFile::remove(knownHosts());
    }
}

TEST_P(TransferUpload, AKnownHostsLineOfAnyLengthIsReadWholeAndATrustedKeyReplacesTheFile)
{
    if (!sftp())
        GTEST_SKIP() << "host keys are an SFTP matter";
    // A line too long to be an entry whose end reads like one for this
    // server with another key: it is passed over whole, not taken in pieces.
    const QByteArray hostName = location->location().toUtf8();
    const QByteArray longLine = QByteArray(8191, 'x') + hostName + " 5 00ff\n";
    const QByteArray otherServer = "example.org:22 5 0011\n";
    writeAll(knownHosts(), longLine + otherServer);
    ToolSession tool(QStringLiteral("SFTP"), site.dir.path(), knownHosts());
    for (const QByteArray& line : { "HOST " + hostName, "USERNAME " + location->username().toUtf8(), QByteArray("PASSWORD secret") })
        tool.say(line);
    const QString offered = tool.say("CONNECT");
    ASSERT_TRUE(offered.startsWith(QStringLiteral("-ERR NewHostKey 0 ED25519 "))) << offered.toStdString();
    const QByteArray key = offered.section(QLatin1Char(' '), -1).toUtf8();
    EXPECT_EQ(key, sftpServer.hostKey().toHex());
    EXPECT_EQ(tool.say("TRUSTKEY " + key), QStringLiteral("+OK TRUSTKEY"));
    EXPECT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    // Every old line kept as it was, the new one after them, in a file of
    // the user's own only, with nothing left beside it.
    EXPECT_EQ(readAll(knownHosts()), longLine + otherServer + hostName + " 5 " + key + "\n");
    EXPECT_EQ(QFileInfo(knownHosts()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner), QFile::Permissions());
    EXPECT_EQ(QDir(QFileInfo(knownHosts()).path()).entryList({ QStringLiteral(".known_hosts.*") }, QDir::Hidden | QDir::Files), QStringList());
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}

TEST_P(TransferUpload, ATrustedNewHostKeyLogsInOverTheConnectionThatShowedIt)
{
    if (!sftp())
        GTEST_SKIP() << "host keys are an SFTP matter";
    // The key is new: the connection that showed it waits for the user's
    // word, and the login once trusted goes on over it.
    QFile::remove(knownHosts());
    site.write(QStringLiteral("index.html"), "home");
    ToolSession tool(QStringLiteral("SFTP"), site.homepage(), knownHosts());
    for (const QByteArray& line : { "HOST " + location->location().toUtf8(), "USERNAME " + location->username().toUtf8(), QByteArray("PASSWORD secret") })
        tool.say(line);
    const QString offered = tool.say("CONNECT");
    ASSERT_TRUE(offered.startsWith(QStringLiteral("-ERR NewHostKey 0 ED25519 "))) << offered.toStdString();
    EXPECT_EQ(tool.say("TRUSTKEY " + offered.section(QLatin1Char(' '), -1).toUtf8()), QStringLiteral("+OK TRUSTKEY"));
    EXPECT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    // One connection reached the key exchange (the server's start was
    // checked by one that did not), and one login.
    const QString log = sftpServer.log();
    EXPECT_EQ(log.count(QStringLiteral("Connection from ")) - log.count(QStringLiteral("kex_exchange_identification: ")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Accepted password for ")), 1) << log.toStdString();
    // The connection serves the run's files.
    EXPECT_EQ(tool.say("PUT index.html .lq-00112233445566ff.tmp"), QStringLiteral("+GONE .lq-00112233445566ff.tmp"));
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+ITEM PUT index.html"));
    EXPECT_EQ(readAll(sftpServer.root() + QStringLiteral("/index.html")), QByteArray("home"));
}

TEST_P(TransferUpload, FilesGivenAtOnceEachFindASessionWhileFurtherConnectionsStillOpen)
{
    if (!sftp())
        GTEST_SKIP() << "sessions sharing a connection are an SFTP matter";
    // As many files as the tool has sessions, given at once: the sessions
    // that find the first connection full while the others still open wait
    // for those, and no session takes the server for one refusing more.
    // Each file is large enough for the files to still wait once the
    // further connections are open (a login no file needs any more is
    // dropped).
    QDir().mkpath(serverRoot() + QStringLiteral("/www"));
    testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftpServer.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    QByteArray commands = "HOST " + location->location().toUtf8() + "\nUSERNAME " + location->username().toUtf8() + "\nPASSWORD secret\nBASEDIR www\nCONNECT\n";
    constexpr int files = 16;
    for (int i = 0; i < files; ++i) {
        const QByteArray name = "f" + QByteArray::number(i) + ".txt";
        site.write(QString::fromLatin1(name), "file " + QByteArray::number(i) + QByteArray(4 * 1024 * 1024, 'x'));
        commands += "PUT " + name + " .lq-" + QByteArray::number(i, 16).rightJustified(16, '0') + ".tmp\n";
    }
    QProcess tool;
    tool.setWorkingDirectory(site.homepage());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMENQUILL_KNOWN_HOSTS"), knownHosts());
    tool.setProcessEnvironment(environment);
    tool.start(QString::fromUtf8(LQ_TEST_LIBEXEC) + QStringLiteral("/SFTP"), {});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(commands + "QUIT\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString replies = QString::fromUtf8(tool.readAllStandardOutput());
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(replies.count(QStringLiteral("\r\n+OK PUT\r\n")), files) << replies.toStdString() << errors.toStdString();
    for (int i = 0; i < files; ++i)
        EXPECT_EQ(readAll(serverRoot() + QStringLiteral("/www/f%1.txt").arg(i)), "file " + QByteArray::number(i) + QByteArray(4 * 1024 * 1024, 'x'));
    EXPECT_FALSE(errors.contains(QStringLiteral("took no further connection"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("connections open at once: 4"))) << errors.toStdString();
    EXPECT_EQ(sftpServer.log().count(QStringLiteral("Accepted password for ")), 4) << sftpServer.log().toStdString();
    EXPECT_EQ(tool.exitCode(), 0);
}

TEST_P(TransferUpload, ThePublicationMarkIsReadAsItIsAndWrittenOnlyWhenItReadsBack)
{
    // The destination's folder is not made yet: no mark, and the first
    // one written makes the folder.
    if (sftp()) {
        QDir().mkpath(serverRoot());
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftpServer.user + QLatin1Char(':'), serverRoot() });
    }
    ToolSession tool(sftp() ? QStringLiteral("SFTP") : QStringLiteral("FTP"), site.dir.path(), knownHosts());
    for (const QByteArray& line : { "HOST " + location->location().toUtf8(), "USERNAME " + location->username().toUtf8(), QByteArray("PASSWORD secret"),
             QByteArray("BASEDIR www/site") })
        tool.say(line);
    ASSERT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    const QString mark = serverRoot() + QStringLiteral("/www/site/.lq-publication");
    EXPECT_EQ(tool.say("MARK .lq-publication"), QStringLiteral("+OK MARK NONE"));
    const QByteArray id = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(tool.say("SETMARK .lq-publication " + id), QStringLiteral("+OK SETMARK"));
    EXPECT_EQ(readAll(mark), id + "\n");
    EXPECT_EQ(tool.say("MARK .lq-publication"), QStringLiteral("+OK MARK ") + QString::fromLatin1(id));
    // A new id replaces the old one whole.
    const QByteArray next = "fedcba9876543210fedcba9876543210";
    EXPECT_EQ(tool.say("SETMARK .lq-publication " + next), QStringLiteral("+OK SETMARK"));
    EXPECT_EQ(readAll(mark), next + "\n");

    // What the file holds, as another hand may have left it.
    const struct {
        const char* what;
        QByteArray held;
        QString answer;
    } held[] = {
        { "an id without its line end", id, QStringLiteral("+OK MARK ") + QString::fromLatin1(id) },
        { "an id and two line ends", id + "\n\n", QStringLiteral("+OK MARK OTHER") },
        { "an id in capitals", id.toUpper() + "\n", QStringLiteral("+OK MARK OTHER") },
        { "an id one digit short", id.left(31) + "\n", QStringLiteral("+OK MARK OTHER") },
        { "an id and more after it", id + "\n" + QByteArray(200000, 'x'), QStringLiteral("+OK MARK OTHER") },
        { "nothing", QByteArray(), QStringLiteral("+OK MARK OTHER") },
    };
    for (const auto& each : held) {
        SCOPED_TRACE(each.what);
        writeAll(mark, each.held);
        EXPECT_EQ(tool.say("MARK .lq-publication"), each.answer);
    }

    // Only the mark's name, only an id of its shape.
    for (const QByteArray& refused : { QByteArray("MARK index.html"), QByteArray("MARK ../.lq-publication"), QByteArray("SETMARK index.html ") + id,
             QByteArray("SETMARK .lq-publication ") + id.toUpper(), QByteArray("SETMARK .lq-publication ") + id.left(31), QByteArray("SETMARK .lq-publication") }) {
        SCOPED_TRACE(refused.constData());
        EXPECT_TRUE(tool.say(refused).startsWith(QStringLiteral("-ERR ")));
    }
    EXPECT_FALSE(QFileInfo::exists(serverRoot() + QStringLiteral("/www/site/index.html")));

    // A mark that cannot be written is said to be so, never taken as written.
    QFile::remove(mark);
    QDir().mkpath(mark + QStringLiteral("/inside"));
    EXPECT_TRUE(tool.say("SETMARK .lq-publication " + id).startsWith(QStringLiteral("-ERR ")));
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}

TEST_P(TransferUpload, DiscardRemovesATemporaryFileAndTheOldFileItsRenameMovedAside)
{
    // What a tool killed between moving the old file aside and renaming
    // the upload over it leaves: the next publication's DISCARD of the
    // temporary name takes both, and a name of that shape it was not given stays.
    const QString base = serverRoot() + QStringLiteral("/www/");
    QDir().mkpath(base);
    writeAll(base + QStringLiteral(".lq-00000000000000bb.old"), "not named");
    if (sftp())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftpServer.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    ToolSession tool(sftp() ? QStringLiteral("SFTP") : QStringLiteral("FTP"), site.dir.path(), knownHosts());
    for (const QByteArray& line : { "HOST " + location->location().toUtf8(), "USERNAME " + location->username().toUtf8(), QByteArray("PASSWORD secret"),
             QByteArray("BASEDIR www") })
        tool.say(line);
    ASSERT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    const struct {
        const char* what;
        bool temporary;
        bool aside;
    } left[] = { { "both", true, true }, { "the upload alone", true, false }, { "the old file alone", false, true }, { "neither", false, false } };
    for (const auto& each : left) {
        SCOPED_TRACE(each.what);
        if (each.temporary)
            writeAll(base + QStringLiteral(".lq-00000000000000aa.tmp"), "upload");
        if (each.aside)
            writeAll(base + QStringLiteral(".lq-00000000000000aa.old"), "old page");
        EXPECT_EQ(tool.say("DISCARD .lq-00000000000000aa.tmp"), QStringLiteral("+ITEM DISCARD .lq-00000000000000aa.tmp"));
        EXPECT_EQ(tool.next(), QStringLiteral("+OK DISCARD"));
        EXPECT_EQ(filesBelow(base), QStringList({ QStringLiteral(".lq-00000000000000bb.old") }));
    }
    EXPECT_EQ(readAll(base + QStringLiteral(".lq-00000000000000bb.old")), "not named");
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}
