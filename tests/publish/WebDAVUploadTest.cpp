#include "publish/SendController.h"
#include "publish/PublicationMark.h"
#include "publish/PublishAddress.h"
#include "publish/XmlF.h"

#include "support/ChildProcesses.h"
#include "support/CountingProxy.h"
#include "support/EventLoop.h"
#include "support/HeldFiles.h"
#include "support/Printers.h"
#include "support/PublishSite.h"
#include "support/TestServers.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A relay in front of the WebDAV server that breaks a connection part way
// through a request: a server gone in the middle of a file (it then takes
// no connection), or a connection that breaks at every such request until
// the test lets it serve. A small Python program of its own.
class BreakingRelay {
public:
    QTemporaryDir base;
    testservers::ServerProcess relay;
    int port = 0;
    QString why;

    // Relays to the port, breaking the connection of a request whose line
    // matches the pattern once that many bytes of it passed; once "gone",
    // the relay takes no connection more.
    bool start(int target, const QString& requestPattern, int bytes, bool gone)
    {
        writeAll(base.path() + QStringLiteral("/break"), "");
        const QString script = base.path() + QStringLiteral("/relay.py");
        writeAll(script, R"(import re, socket, sys, threading
import os
target, port, pattern, after, gone, control = int(sys.argv[1]), int(sys.argv[2]), re.compile(sys.argv[3].encode()), int(sys.argv[4]), sys.argv[5] == '1', sys.argv[6]
listener = socket.socket(); listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(('127.0.0.1', port)); listener.listen(64)
lock = threading.Lock()
state = {'broken': 0}
def pump(a, b, watch):
    seen, count = b'', None
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            if watch and count is None:
                window = seen + data
                seen = window[-8192:]
                with lock:
                    if os.path.exists(control):
                        found = pattern.search(window)
                        if found:
                            count = len(window) - found.start()
                            data = data[:max(0, len(data) - count)] if count > after else data
            if count is not None and count > after:
                with lock:
                    state['broken'] += 1
                sys.stdout.write('broken\n'); sys.stdout.flush()
                if data:
                    b.sendall(data)
                if gone:
                    os.remove(control)
                    listener.shutdown(socket.SHUT_RDWR)
                break
            if count is not None:
                count += len(data)
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
def serve(client):
    server = socket.create_connection(('127.0.0.1', target))
    t = threading.Thread(target=pump, args=(server, client, False)); t.start()
    pump(client, server, True); t.join()
    client.close(); server.close()
while True:
    try:
        client, _ = listener.accept()
    except OSError:
        break
    threading.Thread(target=serve, args=(client,), daemon=True).start()
listener.close()
threading.Event().wait()
)");
        port = testservers::freePort();
        if (!relay.start(QStringLiteral("/usr/bin/python3"),
                { script, QString::number(target), QString::number(port), requestPattern, QString::number(bytes), gone ? QStringLiteral("1") : QStringLiteral("0"),
                    base.path() + QStringLiteral("/break") },
                base.path() + QStringLiteral("/relay.log"))
            || !testservers::waitForPort(port, relay.pid())) {
            why = QStringLiteral("the relay did not start: ") + QString::fromUtf8(readAll(base.path() + QStringLiteral("/relay.log")));
            return false;
        }
        return true;
    }
    int breaks() const { return static_cast<int>(readAll(base.path() + QStringLiteral("/relay.log")).count("broken")); }
    // The relay serves every request from now on.
    void serve() { QFile::remove(base.path() + QStringLiteral("/break")); }
};

class WebDAVUpload : public ::testing::Test {
protected:
    void startServer(bool digest)
    {
        if (!server.start(digest))
            GTEST_SKIP() << "WebDAV server unavailable: " << server.why.toStdString();
        QDir().mkpath(server.davRoot() + QStringLiteral("/site"));
        if (::geteuid() == 0)
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("www-data:www-data"), server.davRoot() + QStringLiteral("/site") });
    }

    // Publishes the changes to <server>/site and waits for the end.
    void publish(const QString& passPhrase = QStringLiteral("tester:secret"), int digest = 0)
    {
        std::shared_ptr<XmlD> current;
        auto bom = site.changes(&current);
        controller.startSendingLocationPathNamePassPhraseLastXmlDOpenURLDigest(bom.get(),
            PublishAddress::webDAVAddressOf(server.address()) + QStringLiteral("/site"), site.homepage(), passPhrase, current, QString(), digest);
        ASSERT_TRUE(processEventsUntil([&] { return !controller.isRunning(); }));
    }

    // The requests logged after the first count, each temporary name of
    // ours as ".lq-T.tmp".
    QStringList requestsSince(int count) const
    {
        return server.requestsOnceLogged().mid(count).replaceInStrings(QRegularExpression(QStringLiteral("\\.lq-[0-9a-f]{16}\\.tmp")),
            QStringLiteral(".lq-T.tmp"));
    }

    // Many pages in five folders, as a large site has them.
    void writeManyPages(int count, const QByteArray& text = "page ")
    {
        for (int i = 0; i < count; ++i)
            site.write(QStringLiteral("part%1/page%2.html").arg(i % 5).arg(i), text + QByteArray::number(i));
    }

    // Publishes the changes through a relay in front of the server, and
    // notes every run of the request tool seen meanwhile.
    void publishThrough(const CountingProxy& proxy, QSet<pid_t>* toolRuns = nullptr) { publishThrough(proxy.port, toolRuns); }
    void publishThrough(int port, QSet<pid_t>* toolRuns = nullptr)
    {
        std::shared_ptr<XmlD> current;
        auto bom = site.changes(&current);
        controller.startSendingLocationPathNamePassPhraseLastXmlDOpenURLDigest(bom.get(),
            QStringLiteral("http://127.0.0.1:") + QString::number(port) + QStringLiteral("/site"), site.homepage(),
            QStringLiteral("tester:secret"), current, QString(), 0);
        const QString tool = QString::fromUtf8(LQ_TEST_LIBEXEC) + QStringLiteral("/curl");
        ASSERT_TRUE(processEventsUntil([&] {
            if (const pid_t run = childRunning(tool); run != 0 && toolRuns)
                toolRuns->insert(run);
            return !controller.isRunning();
        }, 60000));
    }

    void startProxy(CountingProxy& proxy, int atMost = 0, int lingerMilliseconds = 0)
    {
        if (!proxy.start(server.port, atMost, lingerMilliseconds))
            GTEST_SKIP() << proxy.why.toStdString();
    }

    QString serverSite() const { return server.davRoot() + QStringLiteral("/site"); }

    testservers::WebDAVServer server;
    PublishSite site;
    SendController controller { &site.document };
};

} // namespace

TEST_F(WebDAVUpload, SendsEverythingThenOnlyTheChanges)
{
    startServer(false);
    site.write(QStringLiteral("index.html"), "<html>home</html>");
    site.write(QStringLiteral("about.html"), "<html>about</html>");
    site.write(QStringLiteral("pictures/my photo é.jpg"), QByteArray(200000, '\xff'));
    site.write(QStringLiteral("old.html"), "old");
    publish();
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    // The panel stays with what was done, and offers the site's address.
    const QString address = QStringLiteral("http://") + server.address() + QStringLiteral("/site");
    EXPECT_TRUE(controller.status1().startsWith(QStringLiteral("Published 4 files (200038 bytes) to ") + address + QStringLiteral(" in ")))
        << controller.status1().toStdString();
    EXPECT_EQ(site.document.activity.last(), controller.status1());
    EXPECT_EQ(controller.resultAddress(), address + QLatin1Char('/'));
    EXPECT_TRUE(controller.panelVisible());
    controller.cancel();
    EXPECT_FALSE(controller.panelVisible());
    EXPECT_FALSE(controller.taskError());
    EXPECT_EQ(filesBelow(server.davRoot() + QStringLiteral("/site")), withMark(filesBelow(site.homepage())));
    EXPECT_TRUE(sameFiles(site.homepage(), server.davRoot() + QStringLiteral("/site")));
    EXPECT_EQ(site.document.lastbom(), site.document.createXmlD(QString())->createXml());

    site.write(QStringLiteral("about.html"), "<html>about, edited</html>");
    QFile::remove(site.homepage() + QStringLiteral("/old.html"));
    const int before = server.requestsOnceLogged().size();
    publish();
    const QStringList requests = requestsSince(before);
    // The mark of the publication takes its new id before the first change,
    // written under a temporary name and moved over the mark.
    EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^(PUT|DELETE|MOVE) "))),
        QStringList({ QStringLiteral("PUT /site/.lq-T.tmp 201"), QStringLiteral("MOVE /site/.lq-T.tmp 204"), QStringLiteral("DELETE /site/old.html 204"),
            QStringLiteral("PUT /site/about.html 204") }))
        << requests.join(QLatin1Char('\n')).toStdString();
    // A removal asks first whether the path is a folder.
    EXPECT_TRUE(requests.contains(QStringLiteral("PROPFIND /site/old.html 207"))) << requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/site/about.html")), QByteArray("<html>about, edited</html>"));
    EXPECT_EQ(site.document.lastbom(), site.document.createXmlD(QString())->createXml());
}

TEST_F(WebDAVUpload, MakesMissingFoldersParentFirst)
{
    startServer(false);
    site.write(QStringLiteral("index.html"), "home");
    publish();
    site.write(QStringLiteral("a/b/page.html"), "deep");
    site.write(QStringLiteral("a/b/other.html"), "deep too");
    const int before = server.requestsOnceLogged().size();
    publish();
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    const QStringList requests = requestsSince(before);
    // The site's folder holds the mark of the publication before: it is
    // not asked for. Its mark is read, then the marks of the folders the
    // run sends into (another publication's folder would be left alone);
    // the new id goes to a temporary name, is read back there, the mark is
    // read again, the temporary file moves over it, and the mark is read
    // back, before any change.
    EXPECT_EQ(requests, QStringList({ QStringLiteral("GET /site/.lq-publication 200"),
                            QStringLiteral("GET /site/a/.lq-publication 404"), QStringLiteral("GET /site/a/b/.lq-publication 404"),
                            QStringLiteral("PUT /site/.lq-T.tmp 201"),
                            QStringLiteral("GET /site/.lq-T.tmp 200"), QStringLiteral("GET /site/.lq-publication 200"),
                            QStringLiteral("MOVE /site/.lq-T.tmp 204"), QStringLiteral("GET /site/.lq-publication 200"),
                            QStringLiteral("PROPFIND /site/a/ 404"),
                            QStringLiteral("MKCOL /site/a/ 201"), QStringLiteral("MKCOL /site/a/b/ 201"),
                            QStringLiteral("PUT /site/a/b/other.html 201"), QStringLiteral("PUT /site/a/b/page.html 201") }))
        << requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/site/a/b/page.html")), QByteArray("deep"));
}

// A server that moves no file: the mark, made and proven under its
// temporary name, is then written in place as every file is, read back,
// and the temporary file removed; the changes arrive.
TEST_F(WebDAVUpload, AServerRefusingToMoveGetsTheMarkWrittenInPlace)
{
    server.refusesMove = true;
    startServer(false);
    site.write(QStringLiteral("index.html"), "home");
    publish();
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    site.write(QStringLiteral("index.html"), "home, edited");
    const int before = server.requestsOnceLogged().size();
    publish();
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    const QStringList requests = requestsSince(before);
    EXPECT_EQ(requests, QStringList({ QStringLiteral("GET /site/.lq-publication 200"), QStringLiteral("PUT /site/.lq-T.tmp 201"),
                            QStringLiteral("GET /site/.lq-T.tmp 200"), QStringLiteral("GET /site/.lq-publication 200"),
                            QStringLiteral("MOVE /site/.lq-T.tmp 403"), QStringLiteral("PUT /site/.lq-publication 204"),
                            QStringLiteral("GET /site/.lq-publication 200"), QStringLiteral("PROPFIND /site/.lq-T.tmp 207"),
                            QStringLiteral("DELETE /site/.lq-T.tmp 204"), QStringLiteral("PUT /site/index.html 204") }))
        << requests.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readAll(serverSite() + QStringLiteral("/index.html")), QByteArray("home, edited"));
    EXPECT_EQ(filesBelow(serverSite()), withMark(filesBelow(site.homepage())));
    EXPECT_EQ(PublicationMark::read(readAll(serverSite() + QLatin1Char('/') + PublicationMark::fileName())).shown, PublicationMark::Shown::Id);
}

TEST_F(WebDAVUpload, WrongPasswordKeepsTheStoredTree)
{
    startServer(false);
    site.write(QStringLiteral("index.html"), "home");
    publish();
    const QString stored = site.document.lastbom();
    site.write(QStringLiteral("index.html"), "home, edited");
    publish(QStringLiteral("tester:wrong"));
    EXPECT_TRUE(controller.taskError());
    // Retry helps once the password is corrected, and the headline says so.
    EXPECT_EQ(controller.status1(), QStringLiteral("The publication stopped; correct the user name or password in the Send tab, then press Retry"));
    EXPECT_TRUE(controller.retryVisible());
    EXPECT_EQ(controller.status2(), QStringLiteral("The server refused the user name or password. The server said: \"Unauthorized\"."));
    EXPECT_EQ(site.document.lastbom(), stored);
    EXPECT_TRUE(controller.panelVisible());
    controller.cancel();
    EXPECT_FALSE(controller.panelVisible());
    EXPECT_EQ(site.document.lastbom(), stored);
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/site/index.html")), QByteArray("home"));
}

TEST_F(WebDAVUpload, DigestAuthentication)
{
    startServer(true);
    site.write(QStringLiteral("index.html"), "home");
    publish(QStringLiteral("tester:secret"), 1);
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/site/index.html")), QByteArray("home"));
    // Basic authentication is refused by a digest-only location, which says what it wants.
    site.write(QStringLiteral("index.html"), "home 2");
    publish(QStringLiteral("tester:secret"), 0);
    EXPECT_EQ(controller.status2(), QStringLiteral("The server asks for Digest authentication: tick \"Digest\" and publish again. The server said: \"Unauthorized\"."));
}

TEST_F(WebDAVUpload, MissingBaseFolderChainStopsAtTheHostRoot)
{
    startServer(false);
    site.write(QStringLiteral("index.html"), "home");
    // The tool cannot list the root either: a forbidden root would make the
    // climb loop; here the root answers, so the folders are made.
    std::shared_ptr<XmlD> current;
    auto bom = site.changes(&current);
    controller.startSendingLocationPathNamePassPhraseLastXmlDOpenURLDigest(bom.get(),
        QStringLiteral("http://") + server.address() + QStringLiteral("/new/deeper"), site.homepage(), QStringLiteral("tester:secret"), current, QString(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !controller.isRunning(); }));
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString() << controller.debugLog().toStdString();
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/new/deeper/index.html")), QByteArray("home"));
}

TEST_F(WebDAVUpload, ConnectionTestChecksAddressAndAccount)
{
    startServer(false);
    struct Case {
        const char* what;
        QString folder;
        QString passPhrase;
        QString status1;
        QString status2;
    };
    const QList<Case> cases = {
        {"existing folder", QStringLiteral("/site"), QStringLiteral("tester:secret"), QStringLiteral("Test Passed. Connection Good"), QString()},
        {"missing folder", QStringLiteral("/site/new/deeper"), QStringLiteral("tester:secret"), QStringLiteral("Test Passed. Connection Good"),
            QStringLiteral("Connected; the folder /site/new/deeper will be created at the first publication")},
        {"wrong password", QStringLiteral("/site"), QStringLiteral("tester:wrong"), QStringLiteral("Test Failed"),
            QStringLiteral("The server refused the user name or password. The server said: \"Unauthorized\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller.webDAVTestLocationPassPhraseDigest(PublishAddress::webDAVAddressOf(server.address() + c.folder), c.passPhrase, 0);
        ASSERT_TRUE(processEventsUntil([&] { return !controller.isRunning(); }));
        // A failed test reads as ended.
        EXPECT_EQ(controller.title(), c.status2.isEmpty() || c.status1 != QStringLiteral("Test Failed")
                ? QStringLiteral("Testing WebDAV Connection") : QStringLiteral("Connection Test Failed"));
        EXPECT_EQ(controller.status1(), c.status1);
        EXPECT_EQ(controller.status2(), c.status2);
        EXPECT_TRUE(controller.panelVisible());
        controller.cancel();
    }
    // A test makes nothing and stores nothing.
    EXPECT_FALSE(QFileInfo::exists(server.davRoot() + QStringLiteral("/site/new")));
    EXPECT_TRUE(site.document.lastbom().isEmpty());
}

TEST(WebDAVAddress, TakesTheAddressAsTyped)
{
    struct Case {
        const char* typed;
        const char* address;
    };
    const Case cases[] = {
        {"host.example/dav", "http://host.example/dav"},
        {"127.0.0.1:18580/site", "http://127.0.0.1:18580/site"},
        {"http://127.0.0.1:18580/site", "http://127.0.0.1:18580/site"},
        {" https://host.example/my dav ", "https://host.example/my%20dav"},
        {"HTTP://host:8080/", "http://host:8080"},
        {"http://host/site/", "http://host/site"},
        {"http://host/my%20dav", "http://host/my%20dav"},
        {"host.example/caf\u00e9", "http://host.example/caf%C3%A9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PublishAddress::webDAVAddressOf(QString::fromUtf8(c.typed)), QString::fromUtf8(c.address)) << c.typed;
}

TEST_F(WebDAVUpload, RequestToolExitStatuses)
{
    startServer(false);
    const QString tool = QString::fromUtf8(LQ_TEST_LIBEXEC) + QStringLiteral("/curl");
    const QString base = QStringLiteral("http://") + server.address();
    writeAll(site.homepage() + QStringLiteral("/f.txt"), "x");
    struct Case {
        const char* what;
        QStringList arguments;
        QByteArray credential;
        int status;
    } cases[] = {
        { "PUT", { QStringLiteral("-T") + site.homepage() + QStringLiteral("/f.txt"), base + QStringLiteral("/f.txt") }, "tester:secret", 0 },
        { "PROPFIND", { QStringLiteral("-XPROPFIND"), QStringLiteral("-HDepth:0"), base + QStringLiteral("/") }, "tester:secret", 0 },
        { "wrong password", { QStringLiteral("-XPROPFIND"), base + QStringLiteral("/") }, "tester:wrong", 10 },
        { "missing file (404)", { QStringLiteral("-XDELETE"), base + QStringLiteral("/none.txt") }, "tester:secret", 155 },
        { "missing parent (409)", { QStringLiteral("-T") + site.homepage() + QStringLiteral("/f.txt"), base + QStringLiteral("/no/f.txt") }, "tester:secret", 160 },
        { "MKCOL of an existing folder (405)", { QStringLiteral("-XMKCOL"), base + QStringLiteral("/site/") }, "tester:secret", 100 },
        { "unreadable local file", { QStringLiteral("-T") + site.homepage() + QStringLiteral("/none"), base + QStringLiteral("/x.txt") }, "tester:secret", 26 },
        { "bad address", { QStringLiteral("-XPROPFIND"), QStringLiteral("ftp://127.0.0.1/") }, "tester:secret", 3 },
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(tool, QStringList({ QStringLiteral("-u-"), QStringLiteral("-s"), QStringLiteral("-o/dev/null") }) + c.arguments);
        ASSERT_TRUE(process.waitForStarted());
        process.write(c.credential + '\n');
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), c.status) << c.what << ": " << process.readAllStandardError().toStdString();
    }

    // The trace shows the exchange but not the credential; a credential on
    // the command line is refused.
    QProcess traced;
    traced.start(tool, { QStringLiteral("-u-"), QStringLiteral("-v"), QStringLiteral("-XPROPFIND"), base + QStringLiteral("/") });
    ASSERT_TRUE(traced.waitForStarted());
    traced.write("tester:secret\n");
    traced.closeWriteChannel();
    ASSERT_TRUE(traced.waitForFinished(20000));
    const QByteArray trace = traced.readAllStandardOutput();
    EXPECT_TRUE(trace.contains("> PROPFIND / HTTP/1.1")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("Authorization: (not shown)")) << trace.toStdString();
    EXPECT_FALSE(trace.contains("dGVzdGVyOnNlY3JldA")) << trace.toStdString();
    QProcess onCommandLine;
    onCommandLine.start(tool, { QStringLiteral("-utester:secret"), base + QStringLiteral("/") });
    ASSERT_TRUE(onCommandLine.waitForFinished(20000));
    EXPECT_EQ(onCommandLine.exitCode(), 2);
}

TEST_F(WebDAVUpload, UnreadableFileIsNotClaimedAsSent)
{
    startServer(false);
    site.write(QStringLiteral("index.html"), "home");
    site.write(QStringLiteral("secret.html"), "unreadable");
    std::shared_ptr<XmlD> current;
    auto bom = site.changes(&current);
    // The file goes away after the listing: its request fails to read it.
    QFile::remove(site.homepage() + QStringLiteral("/secret.html"));
    controller.startSendingLocationPathNamePassPhraseLastXmlDOpenURLDigest(bom.get(),
        QStringLiteral("http://") + server.address() + QStringLiteral("/site"), site.homepage(), QStringLiteral("tester:secret"), current, QString(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !controller.isRunning(); }));
    // The run's one line names it, after what arrived.
    ASSERT_FALSE(site.document.activity.isEmpty());
    EXPECT_TRUE(site.document.activity.last().startsWith(QStringLiteral("Published 1 file (4 bytes) to ")))
        << site.document.activity.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(site.document.activity.last().endsWith(QStringLiteral("\"secret.html\" could not be read on this computer: No such file or directory.")))
        << site.document.activity.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/site/index.html")), QByteArray("home"));
    // Held as the site's: only what arrived (the file that could not be
    // read is held on proof of the bytes the run meant to send, which the
    // server does not show).
    std::shared_ptr<XmlD> stored = site.document.lastXmlD();
    ASSERT_TRUE(stored);
    EXPECT_EQ(heldWithDigests(*stored), QStringList({ QStringLiteral("index.html") }));
    EXPECT_EQ(controller.status1(), QStringLiteral("The publication stopped; Retry sends what did not arrive"));
    EXPECT_TRUE(controller.retryVisible());
}

TEST_F(WebDAVUpload, ManyFilesGoThroughOneToolRunOnFewKeptAliveConnections)
{
    startServer(false);
    CountingProxy proxy;
    startProxy(proxy);
    writeManyPages(200);
    QSet<pid_t> runs;
    const int before = server.requestsOnceLogged().size();
    publishThrough(proxy, &runs);
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    EXPECT_TRUE(sameFiles(site.homepage(), serverSite()));
    EXPECT_EQ(site.document.lastbom(), site.document.createXmlD(QString())->createXml());
    // One run of the tool; a handful of connections, several at once, each
    // carrying many requests (the folders' and the 200 files').
    EXPECT_EQ(runs.size(), 1);
    EXPECT_GT(requestsSince(before).filter(QRegularExpression(QStringLiteral("^PUT "))).size(), 199);
    EXPECT_GE(proxy.connections(), 2);
    EXPECT_LE(proxy.connections(), 4);
    EXPECT_GE(proxy.mostOpen(), 2);
    EXPECT_EQ(proxy.refused(), 0);

    // Ten pages change: one connection does.
    for (int i = 0; i < 10; ++i)
        site.write(QStringLiteral("part%1/page%2.html").arg(i % 5).arg(i), QByteArray("edited ") + QByteArray::number(i));
    const int connections = proxy.connections();
    publishThrough(proxy);
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    EXPECT_TRUE(sameFiles(site.homepage(), serverSite()));
    EXPECT_EQ(proxy.connections() - connections, 1);
}

TEST_F(WebDAVUpload, TheFirstChangeGoesAloneAndTheRestOnSeveralConnections)
{
    // The folder is there and empty: the first change is a file (apache
    // makes its lock database then, and holds a second change beside it).
    startServer(false);
    CountingProxy proxy;
    startProxy(proxy);
    for (int i = 0; i < 60; ++i)
        site.write(QStringLiteral("file%1.html").arg(i), "file " + QByteArray::number(i));
    publishThrough(proxy);
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    EXPECT_TRUE(sameFiles(site.homepage(), serverSite()));
    EXPECT_EQ(filesBelow(serverSite()), withMark(filesBelow(site.homepage())));

    const QList<CountingProxy::Exchange> exchanges = proxy.exchanges();
    const auto firstChange = std::find_if(exchanges.begin(), exchanges.end(), [](const CountingProxy::Exchange& exchange) {
        return exchange.method != QStringLiteral("PROPFIND") && exchange.method != QStringLiteral("GET");
    });
    ASSERT_NE(firstChange, exchanges.end()) << proxy.logText().toStdString();
    EXPECT_EQ(firstChange->method, QStringLiteral("PUT"));
    bool othersOverlapped = false;
    for (auto one = exchanges.begin(); one != exchanges.end(); ++one) {
        EXPECT_TRUE(one == firstChange || !one->overlaps(*firstChange)) << one->method.toStdString() << " " << one->path.toStdString();
        for (auto other = one + 1; other != exchanges.end(); ++other)
            othersOverlapped = othersOverlapped || one->overlaps(*other);
    }
    EXPECT_TRUE(othersOverlapped) << proxy.logText().toStdString();
    // Sixty files take three connections at most, the tool being able to take four.
    EXPECT_LE(proxy.mostOpen(), 3) << proxy.logText().toStdString();
}

TEST_F(WebDAVUpload, ServerTakingOneConnectionAtATimeStillGetsEverything)
{
    startServer(false);
    CountingProxy proxy;
    startProxy(proxy, 1);
    writeManyPages(120);
    publishThrough(proxy);
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    EXPECT_TRUE(controller.status1().startsWith(QStringLiteral("Published 120 files"))) << controller.status1().toStdString();
    EXPECT_TRUE(sameFiles(site.homepage(), serverSite()));
    EXPECT_EQ(site.document.lastbom(), site.document.createXmlD(QString())->createXml());
    EXPECT_GT(proxy.refused(), 0);
    EXPECT_EQ(proxy.mostOpen(), 1);
}

// Apache ends a kept-alive connection after 100 requests; a server that
// still counts it a moment longer turns the next connection away. The
// requests that met the closed or refused connection go again, and
// everything arrives.
TEST_F(WebDAVUpload, AConnectionTheServerEndsIsMadeAgainWhileTheOldOneStillCounts)
{
    startServer(false);
    CountingProxy proxy;
    startProxy(proxy, 1, 300);
    writeManyPages(150);
    publishThrough(proxy);
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    EXPECT_TRUE(controller.status1().startsWith(QStringLiteral("Published 150 files"))) << controller.status1().toStdString();
    EXPECT_TRUE(sameFiles(site.homepage(), serverSite()));
    EXPECT_EQ(site.document.lastbom(), site.document.createXmlD(QString())->createXml());
    EXPECT_GE(proxy.connections(), 2) << proxy.logText().toStdString();
    EXPECT_EQ(proxy.mostOpen(), 1);
}

TEST_F(WebDAVUpload, OneFileRefusedAmidManyIsNamedAndTheRestArrive)
{
    startServer(false);
    writeManyPages(100);
    // The server holds a folder where one page goes: its PUT is refused.
    const QString blocked = QStringLiteral("part2/page47.html");
    QDir().mkpath(serverSite() + QLatin1Char('/') + blocked);
    if (::geteuid() == 0)
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), QStringLiteral("www-data:www-data"), serverSite() });
    publish();
    const QString line = site.document.activity.last();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Published 99 files"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("\"") + blocked + QLatin1Char('"'))) << line.toStdString();
    EXPECT_EQ(controller.status1(), QStringLiteral("The publication stopped; Retry sends what did not arrive"));
    EXPECT_TRUE(controller.retryVisible());
    for (const QString& file : filesBelow(site.homepage())) {
        if (file != blocked) {
            EXPECT_EQ(readAll(serverSite() + QLatin1Char('/') + file), readAll(site.homepage() + QLatin1Char('/') + file)) << file.toStdString();
        }
    }
    std::shared_ptr<XmlD> stored = site.document.lastXmlD();
    ASSERT_TRUE(stored);
    QStringList expected = filesBelow(site.homepage());
    expected.removeAll(blocked);
    QStringList claimed = heldWithDigests(*stored);
    claimed.sort();
    expected.sort();
    EXPECT_EQ(claimed, expected);
}

TEST_F(WebDAVUpload, CancelAmidManyFilesStopsTheRunAndClaimsOnlyWhatArrived)
{
    startServer(false);
    writeManyPages(200);
    // Cancel comes through the event loop, as the panel's button does, when
    // the panel names the 60th file sent.
    struct CancelAt : PublishObserver {
        SendController* controller = nullptr;
        int seen = 0;
        void stageChanged(const QString&, const QString& detail) override
        {
            if (detail.startsWith(QStringLiteral("Sending ")) && ++seen == 60)
                QMetaObject::invokeMethod(controller, [c = controller] { c->cancel(); }, Qt::QueuedConnection);
        }
    } cancelAt;
    cancelAt.controller = &controller;
    controller.addObserver(&cancelAt);
    publish();
    controller.removeObserver(&cancelAt);
    ASSERT_GE(cancelAt.seen, 60);
    EXPECT_TRUE(controller.cancelShown());
    // The tool is gone, nothing more arrives, and the record claims only
    // files the server holds as sent.
    const QString tool = QString::fromUtf8(LQ_TEST_LIBEXEC) + QStringLiteral("/curl");
    EXPECT_TRUE(processEventsUntil([&] { return childRunning(tool) == 0; }, 10000));
    const QStringList there = filesBelow(serverSite());
    EXPECT_LT(there.size(), 200);
    std::shared_ptr<XmlD> stored = site.document.lastXmlD();
    ASSERT_TRUE(stored);
    const QStringList claimed = heldWithDigests(*stored);
    EXPECT_FALSE(claimed.isEmpty());
    for (const QString& file : claimed)
        EXPECT_EQ(readAll(serverSite() + QLatin1Char('/') + file), readAll(site.homepage() + QLatin1Char('/') + file)) << file.toStdString();
    // A file the server holds is on the record (one whose answer had not
    // come on proof of its bytes).
    for (const QString& file : filesBelow(serverSite()))
        EXPECT_TRUE(file == PublicationMark::fileName() || stored->fileAt(file)) << file.toStdString();
    const QRegularExpressionMatch said = QRegularExpression(QStringLiteral("^Cancelled: (\\d+) files were sent to ")).match(controller.status1());
    ASSERT_TRUE(said.hasMatch()) << controller.status1().toStdString();
    EXPECT_EQ(said.captured(1).toInt(), claimed.size());
    controller.cancel();
    EXPECT_EQ(filesBelow(serverSite()), there);
}

// A server gone in the middle of a file: the publication names the file
// whose request the connection broke off in, not a server that never
// answered.
TEST_F(WebDAVUpload, AConnectionBrokenMidFileNamesTheFile)
{
    startServer(false);
    site.write(QStringLiteral("index.html"), "home");
    site.write(QStringLiteral("big.bin"), QByteArray(4 * 1024 * 1024, 'b'));
    BreakingRelay relay;
    if (!relay.start(server.port, QStringLiteral("PUT /site/big\\.bin "), 256 * 1024, true))
        GTEST_SKIP() << relay.why.toStdString();
    publishThrough(relay.port);
    EXPECT_EQ(relay.breaks(), 1);
    EXPECT_TRUE(controller.taskError());
    EXPECT_TRUE(controller.status2().contains(QStringLiteral("broke off during the request for \"big.bin\""))) << controller.status2().toStdString();
    EXPECT_FALSE(controller.status2().contains(QStringLiteral("No server answered"))) << controller.status2().toStdString();
}

// The run's temporary name for the mark is recorded before it is written:
// a run that stops once the server holds it (here the connection breaks on
// every try to read it back) leaves it, and the next publication removes it.
TEST_F(WebDAVUpload, AMarksTemporaryFileLeftByAStoppedRunIsRemovedByTheNext)
{
    startServer(false);
    site.write(QStringLiteral("index.html"), "home");
    BreakingRelay relay;
    if (!relay.start(server.port, QStringLiteral("GET /site/\\.lq-[0-9a-f]{16}\\.tmp "), 0, false))
        GTEST_SKIP() << relay.why.toStdString();
    publishThrough(relay.port);
    EXPECT_TRUE(controller.taskError());
    EXPECT_GE(relay.breaks(), 1);
    const QStringList left = filesBelow(serverSite()).filter(QRegularExpression(QStringLiteral("^\\.lq-[0-9a-f]{16}\\.tmp$")));
    ASSERT_EQ(left.size(), 1) << filesBelow(serverSite()).join(QLatin1Char(' ')).toStdString();

    controller.cancel();
    relay.serve();
    const int before = server.requestsOnceLogged().size();
    publishThrough(relay.port);
    EXPECT_FALSE(controller.taskError()) << controller.status2().toStdString();
    EXPECT_TRUE(server.requestsOnceLogged().mid(before).contains(QStringLiteral("DELETE /site/") + left.first() + QStringLiteral(" 204")))
        << requestsSince(before).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filesBelow(serverSite()), withMark(filesBelow(site.homepage())));
}
