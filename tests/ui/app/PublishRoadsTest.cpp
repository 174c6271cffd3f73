// Publishing a site made from the shipped starter against what a hostile
// record, hostile field values or a hostile server can do: the roads the
// publish panel takes, with real folders, apache2 (WebDAV), pyftpdlib (FTP),
// sshd (SFTP) and servers of the test's own on 127.0.0.1.
#include "ui/app/MyDocumentWindow.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "platform/SupportPaths.h"
#include "platform/Workspace.h"
#include "publish/DigestListing.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/TransferLimits.h"
#include "publish/PublishAddress.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"
#include "publish/XmlLocation.h"

#include "support/EventLoop.h"
#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/SiteBuildRun.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/TestServers.h"
#include "support/ui/ScriptedModalHandler.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

using HostileEntries = QList<QPair<QStringList, QString>>;

// The tree with hostile entries beside its own: each a folder path, then a
// file name.
std::shared_ptr<XmlD> withHostileEntries(XmlD* tree, const HostileEntries& entries)
{
    // Entries are added to a copy, so the caller's tree, usually the current site, stays as it is
    // and can still be compared against the result.
    std::shared_ptr<XmlD> copy = std::dynamic_pointer_cast<XmlD>(tree->copyWithZone());
    // Each entry gets a fresh chain of folders under the copy's root, even where a folder of that
    // name already exists. Two entries that both begin with ".." therefore give two sibling
    // folders named "..".
    for (const auto& [folders, file] : entries) {
        XmlD* at = copy.get();
        for (const QString& name : folders) {
            auto folder = XmlD::create();
            folder->setName(name);
            at->addChild(folder);
            at = folder.get();
        }
        // The file goes into the deepest folder of its chain, or straight into the root when the
        // folder list is empty. For example, { {}, "../victim.txt" } gives a root file whose name
        // itself holds the "..".
        auto node = XmlF::create();
        node->setName(file);
        node->setMd5(QStringLiteral("0123"));
        at->addChild(node);
    }
    return copy;
}

// A stored record of the last publication: the generated site as it is,
// and beside it the hostile entries.
void writeHostileRecord(const QString& siteFolder, XmlD* current, const HostileEntries& entries)
{
    // The record is stored under a default PublishDestination with an empty third argument. On
    // failure, ASSERT_TRUE in a void helper returns only from this helper, while gtest still
    // records the failure for the test.
    ASSERT_TRUE(DestinationRecords(lq::ConfinedFolder::open(siteFolder)).storeLastPublished(PublishDestination(), *withHostileEntries(current, entries), QString()));
}

// A server of the test's own on 127.0.0.1 that misbehaves as asked:
// "endless listing" (FTP: a listing that never ends), "slow listing" (FTP: a
// listing of one byte every 0.2 s), "slow answer" (HTTP: an answer of one
// byte every 0.2 s), "silent ftp" and "silent http" (never a word), or
// "hang up" (closes each connection without a word).
class HostileServer {
public:
    // Holds the script and its log. QTemporaryDir removes the folder when the object is destroyed,
    // so each HostileServer leaves nothing behind.
    QTemporaryDir base;
    testservers::ServerProcess server;
    int port = 0;
    // Filled only when start returns false. Tests pass it to GTEST_SKIP, so a machine without
    // python3 or where the script fails skips rather than fails.
    QString why;

    // Writes the script, picks a free port and launches python3 with the port and mode as
    // arguments. It then waits until the port accepts connections. It returns false with why set
    // at the first step that fails.
    bool start(const QString& mode)
    {
        // A fixed interpreter path: if it is missing or not executable, the test is skipped
        // instead of trying to find python elsewhere.
        const QString python = QStringLiteral("/usr/bin/python3");
        if (!QFileInfo(python).isExecutable()) {
            why = QStringLiteral("python3 is not installed");
            return false;
        }
        // The script serves each connection on its own daemon thread and picks a handler from the
        // mode. Modes starting with "silent" read once and sleep for an hour. "hang up" closes the
        // connection. "slow answer" trickles a 207 reply one byte every 0.2 s and repeats it
        // without end. "endless propfind" answers a GET with 404 and anything else with a chunked
        // 207 that never ends. Every other mode, "ftp" included, runs the small FTP dialog. For
        // PASV, port 50000 is sent as 195,80, since 195*256+80 = 50000.
        writeAll(base.path() + QStringLiteral("/hostile.py"), R"PY(
import socket, sys, threading, time
port, mode = int(sys.argv[1]), sys.argv[2]

def trickle(connection, data):
    try:
        while True:
            for byte in data:
                connection.sendall(bytes([byte]))
                time.sleep(0.2)
    except OSError:
        pass

def listing(data):
    try:
        if mode == 'endless listing':
            n = 0
            while True:
                data.sendall(b''.join(b'name%d\r\n' % (n + i) for i in range(1000)))
                n += 1000
        else:
            trickle(data, b'name\r\n')
    except OSError:
        pass

def ftp(connection):
    say = lambda line: connection.sendall((line + '\r\n').encode())
    passive = None
    say('220 hostile')
    for raw in connection.makefile('rb'):
        verb = raw.decode('latin-1').strip().split(' ')[0].upper()
        if verb == 'USER': say('331 password please')
        elif verb == 'PASS': say('230 logged in')
        elif verb == 'PWD': say('257 "/" is the folder')
        elif verb == 'CWD': say('250 here')
        elif verb in ('TYPE', 'MODE', 'STRU'): say('200 ok')
        elif verb in ('EPSV', 'PASV'):
            passive = socket.socket()
            passive.bind(('127.0.0.1', 0))
            passive.listen(1)
            p = passive.getsockname()[1]
            say('229 Entering Extended Passive Mode (|||%d|)' % p if verb == 'EPSV'
                else '227 Entering Passive Mode (127,0,0,1,%d,%d)' % (p // 256, p % 256))
        elif verb in ('NLST', 'LIST'):
            say('150 here it comes')
            data, _ = passive.accept()
            listing(data)
            data.close()
            passive.close()
            try: say('226 done')
            except OSError: return
        elif verb == 'QUIT':
            say('221 bye')
            return
        else: say('502 not here')

def silent(connection):
    connection.recv(65536)
    time.sleep(3600)

def hang_up(connection):
    connection.close()

def http(connection):
    connection.recv(65536)
    trickle(connection, b'HTTP/1.1 207 Multi-Status\r\nContent-Length: 100\r\n\r\n' + b'x' * 100)

def endless_propfind(connection):
    try:
        # The publication's mark is not there; a listing never ends.
        if connection.recv(65536).startswith(b'GET'):
            connection.sendall(b'HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n')
            connection.close()
            return
        connection.sendall(b'HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n')
        n = 0
        while True:
            chunk = b''.join(b'<D:response><D:href>/site/%d</D:href></D:response>' % (n + i) for i in range(100))
            connection.sendall(b'%x\r\n%s\r\n' % (len(chunk), chunk))
            n += 100
    except OSError:
        pass

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(('127.0.0.1', port))
listener.listen(8)
while True:
    connection, _ = listener.accept()
    serve = silent if mode.startswith('silent') else hang_up if mode == 'hang up' else http if mode == 'slow answer' else endless_propfind if mode == 'endless propfind' else ftp
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
)PY");
        // The port is chosen before the script binds it. The script sets SO_REUSEADDR on its
        // listener.
        port = testservers::freePort();
        const QString log = base.path() + QStringLiteral("/hostile.log");
        if (!server.start(python, { base.path() + QStringLiteral("/hostile.py"), QString::number(port), mode }, log)
            || !testservers::waitForPort(port, server.pid())) {
            // The log given to the process is read back into why, so whatever the script wrote
            // there appears in the skip message.
            why = QStringLiteral("the hostile server did not start: ") + QString::fromUtf8(readAll(log));
            return false;
        }
        return true;
    }
};

// The starter site, built the way an export builds it, and the uploader
// with the publish panel's roads over it.
class PublishRoadsTest : public StarterSiteTest {
protected:
    // Every test of this fixture and its subclasses starts from the starter document named here.
    PublishRoadsTest()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
    {
    }

    // Helper tools are chosen before the starter site is set up. URL opening is then replaced by a
    // handler that does nothing and reports success. Finally the site is built as an export builds
    // it, and the test only continues if index.html was generated.
    void SetUp() override
    {
        useBuiltHelperTools();
        StarterSiteTest::SetUp();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        // A fatal failure here ends SetUp. Derived fixtures check HasFatalFailure before going on.
        ASSERT_TRUE(SiteBuildRun(document).wait());
        ASSERT_TRUE(QFileInfo::exists(homepage(QStringLiteral("index.html"))));
    }

    // Both are process-wide settings. Two tests lower the transfer limits to a few seconds, and
    // without this reset later tests would inherit them.
    void TearDown() override
    {
        lq::setOpenURLHandler({});
        lq::setTransferLimits(lq::TransferLimits());
    }

    // Runs the event loop until the sender stops, for at most 120000 ms (two minutes). It returns
    // false on timeout, so the ASSERT_TRUE around each call stops the test instead of reading a
    // half-finished task.
    bool waitForTheUploader() { return processEventsUntil([&] { return !sender.isRunning(); }, 120000); }
    // The tree of the generated site as the document describes it now. It is compared with stored
    // records and used as the source of change sets.
    std::shared_ptr<XmlD> current() { return document.createXmlD(QString()); }
    QString activity() { return document.activityText(); }
    // The pass phrase is the account as one "user:password" string, as the tests pass it, for
    // example "tester:secret".
    PublishRequest toWebDAV(const QString& address, const QString& passPhrase, bool changesOnly)
    {
        PublishRequest request;
        request.road = PublishRequest::Road::WebDAV;
        request.pathName = homepage();
        request.changesOnly = changesOnly;
        request.baseURL = address;
        request.passPhrase = passPhrase;
        return request;
    }
    // With changesOnly set, what is copied and removed is decided against the stored record of the
    // last publication.
    PublishRequest toFolder(const QString& folder, bool changesOnly)
    {
        PublishRequest request;
        request.road = PublishRequest::Road::Folder;
        request.pathName = homepage();
        request.changesOnly = changesOnly;
        request.folder = folder;
        return request;
    }
    // Only a pointer to the location is kept in the request, so the location must outlive the
    // publication. The tests pass the document's own location.
    PublishRequest overFTP(XmlLocation& location, bool changesOnly)
    {
        PublishRequest request;
        request.road = PublishRequest::Road::FTP;
        request.pathName = homepage();
        request.changesOnly = changesOnly;
        request.location = &location;
        return request;
    }

    // Declared before roads, so by the language's member order it is constructed first and exists
    // when roads is given it.
    SendController sender { &document };
    Publisher roads { document, sender };
};

// The leading words of the sender's second status line whenever a stored record is refused. Three
// tests check status2 and the activity log against it.
constexpr const char* refusedRecord = "The record of the last publication was set aside";

TEST_F(PublishRoadsTest, ARecordNamingPlacesOutsideTheFolderIsSetAsideAndEverythingIsCopied)
{
    // The destination is work/out/site, so ".." from it reaches work/out and "../.." reaches work.
    // The victims are placed at exactly those spots.
    const QString out = work.filePath(QStringLiteral("out"));
    const QString destination = out + QStringLiteral("/site");
    writeAll(out + QStringLiteral("/victim.txt"), "beside the export");
    writeAll(out + QStringLiteral("/victim/inside.txt"), "in a folder beside the export");
    writeAll(work.filePath(QStringLiteral("far.txt")), "two folders up");
    // A file in neither the site nor the record. It survives only if the publication removes
    // nothing.
    writeAll(destination + QStringLiteral("/stale.html"), "left by hand");
    // Five hostile entries: a ".." folder, ".." inside a file name, a nested ".." folder,
    // backslashes inside a folder, and two levels of "..".
    writeHostileRecord(folder, current().get(),
        { { { QStringLiteral("..") }, QStringLiteral("victim.txt") }, { {}, QStringLiteral("../victim.txt") },
            { { QStringLiteral(".."), QStringLiteral("victim") }, QStringLiteral("inside.txt") },
            { { QStringLiteral("pictures") }, QStringLiteral("..\\..\\far.txt") }, { {}, QStringLiteral("../../far.txt") } });

    // changesOnly is true, so the record would decide what is removed. Refusing it turns this into
    // a full copy with no removals.
    roads.send(toFolder(destination, true));
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_FALSE(sender.taskError()) << sender.status2().toStdString();
    for (const QString& kept : { out + QStringLiteral("/victim.txt"), out + QStringLiteral("/victim/inside.txt"), work.filePath(QStringLiteral("far.txt")) })
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    // Treated as no record: every file arrived and nothing was removed.
    QStringList expected = withMark(filesBelow(homepage()));
    expected.append(QStringLiteral("stale.html"));
    expected.sort();
    EXPECT_EQ(filesBelow(destination), expected);
    // The count is the built site's files alone, without the mark. If the build made 40 files,
    // status1 must start with "Published 40 files".
    EXPECT_TRUE(sender.status1().startsWith(QStringLiteral("Published ") + QString::number(filesBelow(homepage()).size()) + QStringLiteral(" files")))
        << sender.status1().toStdString();
    // The panel and the Activity log say why.
    EXPECT_TRUE(sender.status2().startsWith(QLatin1String(refusedRecord))) << sender.status2().toStdString();
    EXPECT_TRUE(activity().contains(QLatin1String(refusedRecord))) << activity().toStdString();
    // The record is now the site as published, and it is taken again.
    QString why;
    // The record read back after publishing is the site as published: its paths equal the current
    // site's, so none of the hostile entries remain. why carries the reason if reading fails.
    std::shared_ptr<XmlD> stored = DestinationRecords(lq::ConfinedFolder::open(folder)).lastPublished(PublishDestination(), &why).tree;
    ASSERT_TRUE(stored) << why.toStdString();
    EXPECT_EQ(stored->filePaths(), current()->filePaths());
}

// The record is skipped altogether here: the change set's own file operations must keep every
// removal inside the destination.
TEST_F(PublishRoadsTest, AChangeSetNamingPlacesOutsideTheFolderRemovesNothingThere)
{
    // A change set made from a hostile tree without reading the record.
    const QString out = work.filePath(QStringLiteral("out"));
    const QString destination = out + QStringLiteral("/site");
    writeAll(out + QStringLiteral("/victim.txt"), "beside the export");
    auto hostile = XmlD::create();
    // Four root files, the last named with an empty string, plus a ".." folder holding victim.txt.
    // None of them is in the current site, so all five count as removals.
    for (const QString& name : { QStringLiteral(".."), QStringLiteral("../victim.txt"), QStringLiteral("..\\victim.txt"), QStringLiteral("") }) {
        auto node = XmlF::create();
        node->setName(name);
        hostile->addChild(node);
    }
    auto parent = XmlD::create();
    parent->setName(QStringLiteral(".."));
    auto victim = XmlF::create();
    victim->setName(QStringLiteral("victim.txt"));
    parent->addChild(victim);
    hostile->addChild(parent);
    std::shared_ptr<XmlD> now = current();
    // The current site is the source and the hostile tree the destination, so every hostile file
    // becomes a file to remove.
    auto bom = XmlBom::createWithSourceDest(now.get(), hostile.get());
    ASSERT_EQ(bom->removeFiles()->fileCount(), 5);
    bom->setRootSource(homepage());
    bom->setRootDest(destination);
    // An empty string means createFiles reported no error.
    EXPECT_EQ(bom->createFiles(), QString());
    EXPECT_EQ(readAll(out + QStringLiteral("/victim.txt")), QByteArray("beside the export"));
    // Unlike a publication, this run writes no mark, so the destination must equal the built site
    // exactly.
    EXPECT_EQ(filesBelow(destination), filesBelow(homepage()));
}

TEST_F(PublishRoadsTest, OverWebDAVARecordNamingPlacesOutsideTheFolderSendsNoDelete)
{
    testservers::WebDAVServer server;
    // When apache2 cannot be started here, the test is skipped.
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    writeAll(server.davRoot() + QStringLiteral("/victim.txt"), "beside the site");
    writeAll(server.davRoot() + QStringLiteral("/site/victim.txt"), "a file of the site folder");
    // Only when running as root: the files the test just wrote belong to root and are handed to
    // www-data.
    if (::geteuid() == 0)
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), QStringLiteral("www-data:www-data"), server.davRoot() });
    const QString site = PublishAddress::webDAVAddressOf(server.address()) + QStringLiteral("/site");
    // The third entry percent-encodes the dots (%2e is '.'). The check must also hold when the
    // name is decoded on the way.
    writeHostileRecord(folder, current().get(),
        { { { QStringLiteral("..") }, QStringLiteral("victim.txt") }, { {}, QStringLiteral("../victim.txt") }, { {}, QStringLiteral("%2e%2e/victim.txt") } });

    roads.send(toWebDAV(site, QStringLiteral("tester:secret"), true));
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_FALSE(sender.taskError()) << sender.status2().toStdString();
    const QStringList requests = server.requests();
    // Not one DELETE may appear in the server's request log, whatever its path.
    EXPECT_TRUE(requests.filter(QStringLiteral("DELETE")).isEmpty()) << requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/victim.txt")), QByteArray("beside the site"));
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/site/victim.txt")), QByteArray("a file of the site folder"));
    // The site folder keeps the victim.txt that was already there, since a refused record removes
    // nothing.
    QStringList expected = withMark(filesBelow(homepage())) << QStringLiteral("victim.txt");
    expected.sort();
    EXPECT_EQ(filesBelow(server.davRoot() + QStringLiteral("/site")), expected);
    EXPECT_TRUE(sender.status2().startsWith(QLatin1String(refusedRecord))) << sender.status2().toStdString();

    // A change set that names such places all the same: each is refused
    // before it is sent, and the upload says that not everything went.
    sender.cancel();
    // Requests are counted here so that only those of the second run are checked.
    const int before = server.requests().size();
    std::shared_ptr<XmlD> now = current();
    std::shared_ptr<XmlD> hostile = withHostileEntries(now.get(),
        { { { QStringLiteral("..") }, QStringLiteral("victim.txt") }, { {}, QStringLiteral("../victim.txt") } });
    auto bom = XmlBom::createWithSourceDest(now.get(), hostile.get());
    // Only two hostile entries this time, so the change set holds exactly 2 removals, the "2
    // file(s)" in the expected message.
    ASSERT_EQ(bom->removeFiles()->fileCount(), 2);
    // The sender is started directly with the hostile change set, without going through roads and
    // its record check. The refusal must therefore come from the sender itself. The current tree
    // is what it would record.
    sender.startSendingLocationPathNamePassPhraseLastXmlDOpenURLDigest(bom.get(), site, homepage(), QStringLiteral("tester:secret"), now, QString(), 0);
    ASSERT_TRUE(waitForTheUploader());
    const QStringList later = server.requests().mid(before);
    EXPECT_TRUE(later.filter(QStringLiteral("DELETE")).isEmpty()) << later.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/victim.txt")), QByteArray("beside the site"));
    // Refused removals make the task count as failed, although the site's own files were not the
    // problem.
    EXPECT_TRUE(sender.taskError());
    // Nothing went; the one line says so, then why.
    EXPECT_TRUE(sender.status2().startsWith(QStringLiteral("Nothing was published to ") + site
        + QStringLiteral(". 2 file(s) could not be sent or removed; the details name each. Refused a name that leads out of the site folder: ")))
        << sender.status2().toStdString();
    // The activity log names each refused entry with its slash encoded, so "../victim.txt" shows
    // as "..%2Fvictim.txt".
    EXPECT_TRUE(activity().contains(QStringLiteral("Refused a name that leads out of the site folder: ..%2Fvictim.txt"))) << activity().toStdString();
}

// The FTP and SFTP roads (parameter 0 and 1) to real servers on 127.0.0.1.
class LineProtocolValues : public PublishRoadsTest, public ::testing::WithParamInterface<int> {
protected:
    // Parameter 0 is FTP and 1 is SFTP, the same value configure passes to setFtpType.
    bool sftp() const { return GetParam() == 1; }
    QString serverRoot() const { return sftp() ? sftpServer.root() : ftpServer.root(); }

    // Starts only the server the parameter asks for and skips when it is unavailable. It also
    // removes any known_hosts in the support folder, so no key from an earlier run is there. For
    // SFTP, it trusts the new server's key before the fields are set.
    void SetUp() override
    {
        PublishRoadsTest::SetUp();
        // A fatal failure in the base SetUp (a failed build) already ends this test, so no server
        // is started for it.
        if (HasFatalFailure())
            return;
        if (sftp() ? !sftpServer.start() : !ftpServer.start())
            GTEST_SKIP() << "server unavailable: " << (sftp() ? sftpServer.why : ftpServer.why).toStdString();
        QFile::remove(lq::supportFolder() + QStringLiteral("/known_hosts"));
        // The server's new host key, trusted as the user asked about it would.
        if (sftp())
            ASSERT_TRUE(sftpServer.trustHostKey(lq::supportFolder() + QStringLiteral("/known_hosts")));
        configure();
    }

    // The destination as the account was made.
    void configure()
    {
        // Also called after each case of the line-break test, to undo the one field that case
        // changed.
        location().setServerType(XmlLocation::FTPServer);
        location().setFtpType(GetParam());
        location().setUsername(sftp() ? sftpServer.user : QStringLiteral("tester"));
        location().setPassword(QStringLiteral("secret"));
        location().setLocation(hostAndPort());
        // A relative folder: on the server the site lands in serverRoot()/www/site, and victim
        // files are placed beside or above it.
        location().setFtpFolder(QStringLiteral("www/site"));
    }

    XmlLocation& location() { return *document.location(); }
    // The port of whichever server the parameter started.
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:") + QString::number(sftp() ? sftpServer.port : ftpServer.port); }

    testservers::FTPServer ftpServer;
    testservers::SFTPServer sftpServer;
};

TEST_P(LineProtocolValues, ALineBreakInAFieldNeverBecomesACommand)
{
    struct Case {
        const char* what;
        std::function<void(XmlLocation&, const QString& hostAndPort)> set;
        QString refusal;   // "" when the publication goes through
    };
    // A line break or NUL anywhere in the password, user name or host, or a line break in the
    // folder, must be refused with the message given. A password that only ends in a newline or CR
    // LF, as pasted, must still publish.
    const QList<Case> cases = {
        { "commands after the password",
            [](XmlLocation& at, const QString&) { at.setPassword(QStringLiteral("secret\nCONNECT\nDELETE victim.html")); },
            QStringLiteral("The password holds a line break") },
        { "a carriage return in the password", [](XmlLocation& at, const QString&) { at.setPassword(QStringLiteral("secret\rQUIT")); },
            QStringLiteral("The password holds a line break") },
        { "a NUL in the password", [](XmlLocation& at, const QString&) { at.setPassword(QStringLiteral("secret") + QChar(0) + QStringLiteral("x")); },
            QStringLiteral("The password holds a NUL character") },
        { "commands after the user name", [](XmlLocation& at, const QString&) { at.setUsername(at.username() + QStringLiteral("\nDELETE victim.html")); },
            QStringLiteral("The user name holds a line break") },
        { "commands after the host",
            [](XmlLocation& at, const QString& host) { at.setLocation(host + QStringLiteral("\nCONNECT\nDELETE victim.html")); },
            QStringLiteral("The server address holds a line break") },
        { "commands in the folder", [](XmlLocation& at, const QString&) { at.setFtpFolder(QStringLiteral("www\nDELETE victim.html\nx")); },
            QStringLiteral("Refused folder") },
        { "a password pasted with a newline", [](XmlLocation& at, const QString&) { at.setPassword(QStringLiteral("secret\n")); }, QString() },
        { "a password pasted with CR LF", [](XmlLocation& at, const QString&) { at.setPassword(QStringLiteral("secret\r\n")); }, QString() },
    };
    // The publish folder on the server's disk, where filesBelow must find either the whole site or
    // nothing.
    const QString base = serverRoot() + QStringLiteral("/www/site");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts clean: the victim is written again, the publish folder is removed, and
        // the local record file is deleted. A refused case must then leave no record behind.
        writeAll(serverRoot() + QStringLiteral("/victim.html"), "outside the publish folder");
        QDir(serverRoot() + QStringLiteral("/www")).removeRecursively();
        QFile::remove(folder + QStringLiteral("/lastbom.xmlbase"));
        c.set(location(), hostAndPort());
        roads.send(overFTP(location(), false));
        ASSERT_TRUE(waitForTheUploader());
        // Every case, refused or not, must leave the file outside the publish folder in place.
        EXPECT_TRUE(QFileInfo::exists(serverRoot() + QStringLiteral("/victim.html")));
        if (c.refusal.isEmpty()) {
            EXPECT_FALSE(sender.taskError()) << sender.status2().toStdString() << sender.debugLog().toStdString();
            EXPECT_EQ(filesBelow(base), withMark(filesBelow(homepage())));
        } else {
            EXPECT_TRUE(sender.taskError());
            EXPECT_TRUE(sender.status2().contains(c.refusal)) << sender.status2().toStdString();
            EXPECT_TRUE(filesBelow(base).isEmpty()) << filesBelow(base).join(QLatin1Char(' ')).toStdString();
            // A refused publication must not create the record file removed before this case.
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/lastbom.xmlbase")));
        }
        // "Unknown command" in the debug log would mean a piece of a field reached the server as a
        // command line.
        EXPECT_FALSE(sender.debugLog().contains(QStringLiteral("Unknown command"))) << sender.debugLog().toStdString();
        sender.cancel();
        // Cancels the finished task and restores every field before the next case changes one.
        configure();
    }
}

TEST_P(LineProtocolValues, ARecordNamingPlacesOutsideTheFolderRemovesNothingThere)
{
    // The victim is in www, the parent of the publish folder www/site, which is where ".." from
    // the site leads.
    writeAll(serverRoot() + QStringLiteral("/www/victim.html"), "beside the publish folder");
    // "user:" with no group gives the whole root to the SFTP user and that user's login group, so
    // the account can write the site.
    if (sftp())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftpServer.user + QLatin1Char(':'), serverRoot() });
    writeHostileRecord(folder, current().get(), { { { QStringLiteral("..") }, QStringLiteral("victim.html") }, { {}, QStringLiteral("../victim.html") } });
    roads.send(overFTP(location(), true));
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_FALSE(sender.taskError()) << sender.status2().toStdString();
    EXPECT_EQ(readAll(serverRoot() + QStringLiteral("/www/victim.html")), QByteArray("beside the publish folder"));
    EXPECT_EQ(filesBelow(serverRoot() + QStringLiteral("/www/site")), withMark(filesBelow(homepage())));
    // The debug log must hold no DELETE at all, not just none aimed at the victim.
    EXPECT_FALSE(sender.debugLog().contains(QStringLiteral("DELETE"))) << sender.debugLog().toStdString();
    EXPECT_TRUE(sender.status2().startsWith(QLatin1String(refusedRecord))) << sender.status2().toStdString();
}

// Names the instances FTP and SFTP instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Protocols, LineProtocolValues, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return info.param == 0 ? std::string("FTP") : std::string("SFTP");
});

TEST_F(PublishRoadsTest, AWebDAVAccountIsOneLineForTheRequestTool)
{
    testservers::WebDAVServer server;
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    const QString site = PublishAddress::webDAVAddressOf(server.address()) + QStringLiteral("/site");
    struct Case {
        const char* what;
        QString passPhrase;
        bool sent;
    };
    // A line break at the end of a part, as pasted, still sends, even CR LF after the user name. A
    // break inside a part is refused.
    for (const Case& c : { Case { "pasted with a newline", QStringLiteral("tester:secret\n"), true },
             Case { "user pasted with CR LF", QStringLiteral("tester\r\n:secret"), true },
             Case { "a line break inside", QStringLiteral("tester:sec\nret"), false } }) {
        SCOPED_TRACE(c.what);
        const int before = server.requests().size();
        roads.send(toWebDAV(site, c.passPhrase, false));
        ASSERT_TRUE(waitForTheUploader());
        EXPECT_EQ(sender.taskError(), !c.sent) << sender.status2().toStdString();
        if (c.sent) {
            EXPECT_EQ(filesBelow(server.davRoot() + QStringLiteral("/site")), withMark(filesBelow(homepage())));
        } else {
            EXPECT_EQ(sender.status2(), QStringLiteral("The user name or password holds a line break, which cannot be sent to the transfer tool; "
                                                       "nothing was sent. Type it again on one line."));
            // A refused account sends nothing: the server's request count is the same as before
            // the attempt.
            EXPECT_EQ(server.requests().size(), before);
        }
        sender.cancel();
    }
}

TEST_F(PublishRoadsTest, AServerThatAnswersWithoutEndOrByTheByteIsLeft)
{
    // Bounds small enough for a test; the defaults are minutes and megabytes.
    lq::TransferLimits limits;
    // The expected messages come from these numbers: 64*1024 = 65536 bytes and 2000 names are both
    // named in the listing cases' text.
    limits.stallSeconds = 5;
    limits.baseSeconds = 2;
    limits.slowestBytesPerSecond = 1024 * 1024;
    limits.listingBytes = 64 * 1024;
    limits.listingNames = 2000;
    lq::setTransferLimits(limits);
    struct Case {
        const char* mode;
        bool test;          // the FTP connection test, else a WebDAV publication
        QString headline;
        QString says;
    };
    // The FTP cases run the panel's connection test, while the HTTP cases publish over WebDAV. A
    // publication's headline says that Retry sends every file again. The two timeout cases add
    // "once the server answers".
    const QList<Case> cases = {
        { "endless listing", true, QStringLiteral("Test Failed"), QStringLiteral("the server's listing is longer than 2000 names or 65536 bytes") },
        { "slow listing", true, QStringLiteral("Test Failed"), QStringLiteral("the server stopped answering") },
        // The publications send every file, and so would their Retry.
        { "slow answer", false, QStringLiteral("The publication stopped; once the server answers, Retry sends every file again"),
            QStringLiteral("Network connection timed out: the server stopped answering") },
        { "endless propfind", false, QStringLiteral("The publication stopped; Retry sends every file again"), QStringLiteral("is longer than 2000 entries or 65536 bytes, so it was not read further") },
        { "silent ftp", true, QStringLiteral("Test Failed"), QStringLiteral("the server stopped answering") },
        { "silent http", false, QStringLiteral("The publication stopped; once the server answers, Retry sends every file again"),
            QStringLiteral("Network connection timed out: the server stopped answering") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A fresh server per case. It is destroyed at the end of each iteration together with its
        // temporary folder.
        HostileServer server;
        // A GTEST_SKIP here ends the whole test, cases not yet run included.
        if (!server.start(QString::fromLatin1(c.mode)))
            GTEST_SKIP() << server.why.toStdString();
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(server.port);
        if (c.test) {
            XmlLocation& at = *document.location();
            at.setServerType(XmlLocation::FTPServer);
            at.setFtpType(0);
            at.setUsername(QStringLiteral("tester"));
            at.setPassword(QStringLiteral("secret"));
            at.setLocation(address);
            at.setFtpFolder(QStringLiteral("site"));
            // changesOnly does not matter for the connection test; overFTP is used only to hand
            // over the location.
            roads.testConnection(overFTP(at, true));
        } else {
            roads.send(toWebDAV(PublishAddress::webDAVAddressOf(address) + QStringLiteral("/site"), QStringLiteral("tester:secret"), false));
        }
        ASSERT_TRUE(waitForTheUploader());
        EXPECT_TRUE(sender.taskError());
        EXPECT_EQ(sender.status1(), c.headline);
        EXPECT_TRUE(sender.status2().contains(c.says)) << sender.status2().toStdString();
        EXPECT_TRUE(activity().contains(c.says)) << activity().toStdString();
        // A stopped publication or failed test must not leave a record of the last publication.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/lastbom.xmlbase")));
        sender.cancel();
    }
}

// A port where the server that answers is not an SSH server, told in the
// program's words that name the host and the port and say what the server
// did: an FTP server's greeting, one that says nothing, one that hangs up.
TEST_F(PublishRoadsTest, APortThatSpeaksNoSSHIsToldAsSuchWithItsHostAndPort)
{
    // A silent server is waited for the stall time, at most.
    lq::TransferLimits limits;
    // Only the stall time is lowered, to 2 s, so the silent case ends soon.
    limits.stallSeconds = 2;
    lq::setTransferLimits(limits);
    struct Case {
        const char* mode;
        const char* did;
    };
    // Mode "ftp" falls to the script's FTP dialog, whose first line is "220 hostile".
    const QList<Case> cases = {
        { "ftp", "it greeted with \"220 hostile\", where an SSH server greets with \"SSH-\"" },
        { "silent ftp", "it took the connection and said nothing, where an SSH server greets at once" },
        { "hang up", "it closed the connection without a word" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        HostileServer server;
        if (!server.start(QString::fromLatin1(c.mode)))
            GTEST_SKIP() << server.why.toStdString();
        XmlLocation& at = *document.location();
        at.setServerType(XmlLocation::FTPServer);
        // Type 1 makes this an SFTP publication aimed at a server that speaks no SSH.
        at.setFtpType(1);
        at.setUsername(QStringLiteral("tester"));
        at.setPassword(QStringLiteral("secret"));
        at.setLocation(QStringLiteral("127.0.0.1:") + QString::number(server.port));
        at.setFtpFolder(QStringLiteral("site"));
        // The activity text before the attempt, so only what this case adds is searched.
        const QString before = activity();
        roads.send(overFTP(at, false));
        ASSERT_TRUE(waitForTheUploader());
        EXPECT_TRUE(sender.taskError());
        // The whole second status line is checked: host, port, what the server did, and what to
        // check, in that order.
        const QString says = QStringLiteral("127.0.0.1 took the connection on port %1, but did not answer as an SSH server: %2. Nothing was sent. "
                                            "Check the address and the port (an SFTP server usually listens on port 22), and that the server offers SFTP.")
                                 .arg(server.port)
                                 .arg(QString::fromLatin1(c.did));
        EXPECT_EQ(sender.status2(), says);
        // The server answered: the headline does not wait for it to answer.
        EXPECT_EQ(sender.status1(), QStringLiteral("The publication stopped; the server at that address and port is no SFTP server: "
                                                   "check them and the type in the Send tab, then press Retry"));
        EXPECT_TRUE(activity().mid(before.size()).contains(says)) << activity().mid(before.size()).toStdString();
        // Nothing of the library's own words.
        EXPECT_FALSE(sender.status2().contains(QStringLiteral("ssh session"))) << sender.status2().toStdString();
        sender.cancel();
    }
}

// The window's own build before each publication, as the publish panel starts it.
class PublishAfterEditingTest : public PublishRoadsTest {
protected:
    // The window is built after the starter site is ready and is kept for the whole test, since
    // each build goes through it.
    void SetUp() override
    {
        PublishRoadsTest::SetUp();
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
    }
    void TearDown() override
    {
        // The window goes before the base TearDown restores the URL handler and the transfer
        // limits.
        window.reset();
        PublishRoadsTest::TearDown();
    }

    // prepareForExport reports the end of the build through the callback. The wait runs the event
    // loop for up to 120000 ms until it has been called.
    bool buildInTheWindow()
    {
        bool built = false;
        window->prepareForExport([&] { built = true; });
        return processEventsUntil([&] { return built; }, 120000);
    }
    // Sets the click operation on every photo album on template page 1, so the next build makes
    // different pages.
    void clickOperation(XmlWebPhotoAlbum::ClickOperation operation)
    {
        for (const auto& album : templateNumbered(1)->childrenOfType<XmlWebPhotoAlbum>())
            album->settings().setClickOp(operation);
    }

    ScopedModalHandler modal;
    std::unique_ptr<MyDocumentWindow> window;
};

TEST_F(PublishAfterEditingTest, AFileTheBuildNoLongerMakesIsRemovedAtTheNextPublication)
{
    // Two photos of 400 by 300 in different colours give the album something to build its pages
    // from.
    auto album = addPage(home(), 1, QStringLiteral("Trip"));
    for (int i = 0; i < 2; ++i) {
        const QString source = work.filePath(QStringLiteral("in%1.jpg").arg(i));
        writeAll(source, jpegBytes(400, 300, i == 0 ? Qt::darkRed : Qt::darkCyan));
        ASSERT_NE(album->importPhotoIndexCaption(source, -1, QStringLiteral("Photo %1").arg(i)), nullptr);
    }
    // A file of the user's own in the site folder's files folder. It arrives at the destination
    // root as notes.txt and must survive both publications.
    writeAll(folder + QStringLiteral("/files/notes.txt"), "a file of my own");
    clickOperation(XmlWebPhotoAlbum::ClickOperation::SlideshowPage);
    // The slideshow page's name comes from the album's sequence number: number 3 would give
    // slideshow3.html.
    const QString slideshow = QStringLiteral("slideshow") + QString::number(album->pageSeqNumber()) + QStringLiteral(".html");
    const QString destination = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(buildInTheWindow());
    ASSERT_TRUE(QFileInfo::exists(homepage(slideshow))) << filesBelow(homepage()).join(QLatin1Char(' ')).toStdString();
    roads.send(toFolder(destination, true));
    ASSERT_TRUE(waitForTheUploader());
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    EXPECT_TRUE(QFileInfo::exists(destination + QLatin1Char('/') + slideshow));
    EXPECT_EQ(readAll(destination + QStringLiteral("/notes.txt")), QByteArray("a file of my own"));
    sender.cancel();

    // A click now opens the lightbox: the slideshow page is made no more,
    // and the next publication of the changes removes it.
    clickOperation(XmlWebPhotoAlbum::ClickOperation::Lightbox);
    ASSERT_TRUE(buildInTheWindow());
    EXPECT_FALSE(QFileInfo::exists(homepage(slideshow)));
    roads.send(toFolder(destination, true));
    ASSERT_TRUE(waitForTheUploader());
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    EXPECT_FALSE(QFileInfo::exists(destination + QLatin1Char('/') + slideshow));
    // After the removal the destination equals the new build plus the mark, and notes.txt is still
    // there.
    EXPECT_EQ(filesBelow(destination), withMark(filesBelow(homepage())));
    EXPECT_TRUE(filesBelow(destination).contains(QStringLiteral("notes.txt")));
}

TEST_F(PublishAfterEditingTest, TheHomePageUnderAnotherNameIsAlsoTheIndexPage)
{
    // The site's default album is the home page. The test first makes sure it is a web item still
    // called index.html.
    auto* first = dynamic_cast<XmlWebItem*>(site().defaultAlbum().get());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->fileName(), QStringLiteral("index.html"));
    first->setFileName(QStringLiteral("home.html"));
    ASSERT_TRUE(buildInTheWindow());
    ASSERT_TRUE(QFileInfo::exists(homepage(QStringLiteral("home.html"))));
    // After renaming the home page, the build still writes index.html with the same bytes as
    // home.html.
    EXPECT_EQ(readAll(homepage(QStringLiteral("index.html"))), readAll(homepage(QStringLiteral("home.html"))));
}

} // namespace
