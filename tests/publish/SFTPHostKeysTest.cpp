// The SFTP server's host key, as the program keeps the keys the user
// trusted: a changed key refused by the publication, a known-hosts file
// that is no plain file of the user's own left alone and never written
// through, lines of any length read whole, and a new key trusted over the
// connection that showed it. sshd on 127.0.0.1; the tool spoken to line by
// line, or the starter site sent by the Publisher.
#include "support/DestinationRoads.h"
#include "support/ToolSession.h"

#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SFTPHostKeys : public DestinationRoadTest {
protected:
    // The server as the user types it, and the account.
    QByteArray hostName() const { return "127.0.0.1:" + QByteArray::number(serverPort()); }
    QByteArray userName() const { return sftp.user.toUtf8(); }
    QByteArray login() const { return "HOST " + hostName() + "\nUSERNAME " + userName() + "\nPASSWORD secret"; }
    // The tool's own folder, whose files it sends.
    QString toolFolder() const { return work.filePath(QStringLiteral("tool")); }
    void SetUp() override
    {
        DestinationRoadTest::SetUp();
        QDir().mkpath(toolFolder());
    }
};

} // namespace

// The user trusted the server's key; then the server shows another, as
// after a server was replaced: the publication stops and says where the
// known key is kept, with no Retry, which would meet the same key.
TEST_P(SFTPHostKeys, AChangedHostKeyIsRefused)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeAll(folder + QStringLiteral("/files/notes.html"), "home");
    const PublishObserver::Ending* first = publish(false);
    ASSERT_TRUE(first) << reports.story().toStdString();
    ASSERT_EQ(first->outcome, PublishObserver::Outcome::Published) << sender.status2().toStdString();
    QByteArray known = readAll(knownHosts());
    const QByteArray name = hostName() + ' ';
    ASSERT_TRUE(known.startsWith(name)) << known.toStdString();
    // Another key for the same server: the key's last two characters, each
    // made another.
    known.chop(1);
    for (qsizetype i = known.size() - 2; i < known.size(); ++i)
        known[i] = known[i] == 'A' ? 'B' : 'A';
    known += '\n';
    writeAll(knownHosts(), known);
    writeAll(folder + QStringLiteral("/files/notes.html"), "home, edited");
    const PublishObserver::Ending* second = publish(true);
    ASSERT_TRUE(second) << reports.story().toStdString();
    EXPECT_TRUE(sender.taskError());
    EXPECT_TRUE(sender.status2().contains(QStringLiteral("host key"))) << sender.status2().toStdString();
    // Where the known key is kept and which line to remove, and no Retry.
    EXPECT_TRUE(sender.status2().contains(knownHosts())) << sender.status2().toStdString();
    EXPECT_TRUE(sender.status2().contains(QStringLiteral("\"") + QString::fromUtf8(name) + QLatin1Char('"'))) << sender.status2().toStdString();
    EXPECT_FALSE(sender.retryVisible());
    EXPECT_FALSE(second->retry);
    EXPECT_EQ(readAll(served() + QStringLiteral("/notes.html")), QByteArray("home"));
}

TEST_P(SFTPHostKeys, AKnownHostsFileThatIsNoPlainFileOfItsOwnIsLeftAloneAndNeverWrittenThrough)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/authorized_keys");
    writeAll(outside, "outside\n");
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
        destine(document);
        const PublishObserver::Ending* ending = publish(false);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        EXPECT_TRUE(sender.taskError());
        EXPECT_TRUE(sender.status2().contains(leftAlone + c.why)) << sender.status2().toStdString();
        EXPECT_FALSE(QFileInfo::exists(served() + QStringLiteral("/index.html")));

        // The user trusts the key, and then the file is swapped: the key
        // is not written through it.
        QFile::remove(knownHosts());
        ToolSession tool(QStringLiteral("SFTP"), toolFolder(), knownHosts());
        EXPECT_EQ(tool.first, QStringLiteral("+OK SFTP"));
        for (const QByteArray& line : login().split('\n'))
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

TEST_P(SFTPHostKeys, AKnownHostsLineOfAnyLengthIsReadWholeAndATrustedKeyReplacesTheFile)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // A line too long to be an entry whose end reads like one for this
    // server with another key: it is passed over whole, not taken in pieces.
    const QByteArray host = hostName();
    const QByteArray longLine = QByteArray(8191, 'x') + host + " 5 00ff\n";
    const QByteArray otherServer = "example.org:22 5 0011\n";
    writeAll(knownHosts(), longLine + otherServer);
    ToolSession tool(QStringLiteral("SFTP"), toolFolder(), knownHosts());
    for (const QByteArray& line : { "HOST " + host, "USERNAME " + userName(), QByteArray("PASSWORD secret") })
        tool.say(line);
    const QString offered = tool.say("CONNECT");
    ASSERT_TRUE(offered.startsWith(QStringLiteral("-ERR NewHostKey 0 ED25519 "))) << offered.toStdString();
    const QByteArray key = offered.section(QLatin1Char(' '), -1).toUtf8();
    EXPECT_EQ(key, sftp.hostKey().toHex());
    EXPECT_EQ(tool.say("TRUSTKEY " + key), QStringLiteral("+OK TRUSTKEY"));
    EXPECT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    // Every old line kept as it was, the new one after them, in a file of
    // the user's own only, with nothing left beside it.
    EXPECT_EQ(readAll(knownHosts()), longLine + otherServer + host + " 5 " + key + "\n");
    EXPECT_EQ(QFileInfo(knownHosts()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner), QFile::Permissions());
    EXPECT_EQ(QDir(QFileInfo(knownHosts()).path()).entryList({ QStringLiteral(".known_hosts.*") }, QDir::Hidden | QDir::Files), QStringList());
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}

TEST_P(SFTPHostKeys, ATrustedNewHostKeyLogsInOverTheConnectionThatShowedIt)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // The key is new: the connection that showed it waits for the user's
    // word, and the login once trusted goes on over it.
    QFile::remove(knownHosts());
    writeAll(toolFolder() + QStringLiteral("/index.html"), "home");
    ToolSession tool(QStringLiteral("SFTP"), toolFolder(), knownHosts());
    for (const QByteArray& line : { "HOST " + hostName(), "USERNAME " + userName(), QByteArray("PASSWORD secret") })
        tool.say(line);
    const QString offered = tool.say("CONNECT");
    ASSERT_TRUE(offered.startsWith(QStringLiteral("-ERR NewHostKey 0 ED25519 "))) << offered.toStdString();
    EXPECT_EQ(tool.say("TRUSTKEY " + offered.section(QLatin1Char(' '), -1).toUtf8()), QStringLiteral("+OK TRUSTKEY"));
    EXPECT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    // One connection reached the key exchange (the server's start was
    // checked by one that did not), and one login.
    const QString log = sftp.log();
    EXPECT_EQ(log.count(QStringLiteral("Connection from ")) - log.count(QStringLiteral("kex_exchange_identification: ")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Accepted password for ")), 1) << log.toStdString();
    // The connection serves the run's files.
    EXPECT_EQ(tool.say("PUT index.html .lq-00112233445566ff.tmp"), QStringLiteral("+GONE .lq-00112233445566ff.tmp"));
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+ITEM PUT index.html"));
    EXPECT_EQ(readAll(sftp.root() + QStringLiteral("/index.html")), QByteArray("home"));
}

LQ_ON_ROAD(SFTPHostKeys, Road::SFTP);
