// The FTP and SFTP transfer tool's own commands, spoken to it line by line
// against pyftpdlib (FTP) and sshd (SFTP) on 127.0.0.1: paths out of its
// folder refused, the publication's mark read as it is and written only
// when it reads back, a temporary file and the old file its rename moved
// aside discarded together, files given at once spread over the SFTP
// connections, and a file held on proof checked under a name of ours (its
// bytes read back whole, or the server's MD5 of it) before its removal,
// and what a stopped removal left there restored.
#include "publish/FTPRoad.h"

#include "support/DestinationRoads.h"
#include "support/ToolSession.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

TEST(TransferCommands, BaseFolderForms)
{
    EXPECT_EQ(FTPRoad::ftpStripVornSlashes(QStringLiteral("/www/./site/")), QStringLiteral("www/site"));
    EXPECT_EQ(FTPRoad::ftpStripVornSlashes(QStringLiteral("www//site")), QStringLiteral("www/site"));
    EXPECT_EQ(FTPRoad::ftpStripVornSlashes(QString()), QString());
}

namespace {

// The tool of the road, spoken to by hand; the road's server started
// without a destination of the site's.
class TransferTool : public DestinationRoadTest {
protected:
    bool overSFTP() const { return road == Road::SFTP; }
    QString protocol() const { return QString::fromStdString(roadName(road)); }
    QString serverRoot() const { return overSFTP() ? sftp.root() : ftp.root(); }
    // The server as the user types it, and the account.
    QByteArray hostName() const { return "127.0.0.1:" + QByteArray::number(serverPort()); }
    QByteArray userName() const { return overSFTP() ? sftp.user.toUtf8() : QByteArray("tester"); }
    QByteArray login() const { return "HOST " + hostName() + "\nUSERNAME " + userName() + "\nPASSWORD secret"; }
    // The tool's own folder, whose files it sends.
    QString toolFolder() const { return work.filePath(QStringLiteral("tool")); }
    void SetUp() override
    {
        DestinationRoadTest::SetUp();
        QDir().mkpath(toolFolder());
    }
};
LQ_SUITE_NEEDS(TransferTool, Can::FTPTool);

} // namespace

TEST_P(TransferTool, ToolRefusesPathsOutOfTheFolderAndTakesMissingFilesAsRemoved)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    QProcess tool;
    tool.setWorkingDirectory(toolFolder());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMENQUILL_KNOWN_HOSTS"), knownHosts());
    tool.setProcessEnvironment(environment);
    tool.start(QString::fromUtf8(LQ_TEST_LIBEXEC) + (overSFTP() ? QStringLiteral("/SFTP") : QStringLiteral("/FTP")), {});
    ASSERT_TRUE(tool.waitForStarted());
    QDir().mkpath(serverRoot() + QStringLiteral("/www"));
    if (overSFTP())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    const QByteArray commands = "HOST " + hostName() + "\nUSERNAME " + userName()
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
    EXPECT_EQ(replies, QStringList({ overSFTP() ? QStringLiteral("+OK SFTP") : QStringLiteral("+OK FTP"), QStringLiteral("+OK HOST"),
                           QStringLiteral("+OK USERNAME"), QStringLiteral("+OK PASSWORD"), QStringLiteral("+OK BASEDIR"),
                           QStringLiteral("+OK CONNECT"), QStringLiteral("+OK QUIT") }));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

TEST_P(TransferTool, ThePublicationMarkIsReadAsItIsAndWrittenThroughATemporaryNameOnlyWhenItReadsBack)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // The destination's folder is not made yet: no mark, and the first
    // one written makes the folder.
    if (overSFTP()) {
        QDir().mkpath(serverRoot());
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), serverRoot() });
    }
    ToolSession tool(protocol(), toolFolder(), knownHosts());
    for (const QByteArray& line : { "HOST " + hostName(), "USERNAME " + userName(), QByteArray("PASSWORD secret"),
             QByteArray("BASEDIR www/site") })
        tool.say(line);
    ASSERT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    const QString mark = serverRoot() + QStringLiteral("/www/site/.lq-publication");
    EXPECT_EQ(tool.say("MARK .lq-publication"), QStringLiteral("+OK MARK NONE"));
    // The mark goes to the temporary name first, which is free again once
    // it is renamed over the mark.
    const QByteArray id = "0123456789abcdef0123456789abcdef";
    const QByteArray temporary = ".lq-00000000000000aa.tmp";
    EXPECT_EQ(tool.say("SETMARK .lq-publication " + id + " " + temporary), QStringLiteral("+GONE ") + QString::fromLatin1(temporary));
    EXPECT_EQ(tool.next(), QStringLiteral("+OK SETMARK"));
    EXPECT_EQ(readAll(mark), id + "\n");
    EXPECT_EQ(tool.say("MARK .lq-publication"), QStringLiteral("+OK MARK ") + QString::fromLatin1(id));
    // A new id replaces the old one whole; nothing of ours is left beside it.
    const QByteArray next = "fedcba9876543210fedcba9876543210";
    EXPECT_EQ(tool.say("SETMARK .lq-publication " + next + " " + temporary), QStringLiteral("+GONE ") + QString::fromLatin1(temporary));
    EXPECT_EQ(tool.next(), QStringLiteral("+OK SETMARK"));
    EXPECT_EQ(readAll(mark), next + "\n");
    EXPECT_EQ(QDir(serverRoot() + QStringLiteral("/www/site")).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral(".lq-publication") });
    // A temporary name the server holds is not ours (the program drops it
    // from its record, and never discards it): the mark stays as it is.
    writeAll(serverRoot() + QStringLiteral("/www/site/.lq-00000000000000bb.tmp"), "someone else's");
    EXPECT_EQ(tool.say("SETMARK .lq-publication " + id + " .lq-00000000000000bb.tmp"), QStringLiteral("+GONE .lq-00000000000000bb.tmp"));
    EXPECT_TRUE(tool.next().startsWith(QStringLiteral("-ERR ")));
    EXPECT_EQ(readAll(serverRoot() + QStringLiteral("/www/site/.lq-00000000000000bb.tmp")), "someone else's");
    EXPECT_EQ(readAll(mark), next + "\n");
    QFile::remove(serverRoot() + QStringLiteral("/www/site/.lq-00000000000000bb.tmp"));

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
    for (const QByteArray& refused : { QByteArray("MARK index.html"), QByteArray("MARK ../.lq-publication"), "SETMARK index.html " + id + " " + temporary,
             "SETMARK .lq-publication " + id.toUpper() + " " + temporary, "SETMARK .lq-publication " + id.left(31) + " " + temporary,
             "SETMARK .lq-publication " + id, "SETMARK .lq-publication " + id + " index.html", QByteArray("SETMARK .lq-publication") }) {
        SCOPED_TRACE(refused.constData());
        EXPECT_TRUE(tool.say(refused).startsWith(QStringLiteral("-ERR ")));
    }
    EXPECT_FALSE(QFileInfo::exists(serverRoot() + QStringLiteral("/www/site/index.html")));

    // A mark that cannot be written is said to be so, never taken as
    // written; its temporary name is free again.
    QFile::remove(mark);
    QDir().mkpath(mark + QStringLiteral("/inside"));
    EXPECT_EQ(tool.say("SETMARK .lq-publication " + id + " " + temporary), QStringLiteral("+GONE ") + QString::fromLatin1(temporary));
    EXPECT_TRUE(tool.next().startsWith(QStringLiteral("-ERR ")));
    EXPECT_FALSE(QFileInfo::exists(serverRoot() + QStringLiteral("/www/site/") + QString::fromLatin1(temporary)));
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}

namespace {

// A file of the size given on the server: a few bytes of its own, a hole
// (read back as zeros) and its last byte, `last`; its MD5 digest.
QByteArray writeSparseFile(const QString& path, qint64 size, char last)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || file.write("a file of the site's, ") != 22 || !file.resize(size) || !file.seek(size - 1)
        || file.write(&last, 1) != 1 || !file.seek(0))
        return QByteArray();
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(&file);
    return md5.result().toHex();
}

} // namespace

// A removal of a file held on proof moves the file to the name of ours it
// is given, checks its bytes there and removes it from there only where
// they are the bytes sent, however large (100 MB here, read back whole as
// they come); another file goes back under its name, and one whose size no
// proof has is not even moved. The name of ours is said free each time.
TEST_P(TransferTool, AFileHeldOnProofIsCheckedUnderOurNameAndGoesOnlyWhereItHoldsTheBytesSent)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const QString base = serverRoot() + QStringLiteral("/www/");
    QDir().mkpath(base);
    const qint64 size = 100LL * 1024 * 1024 + 5;
    const QByteArray sent = writeSparseFile(base + QStringLiteral("large.bin"), size, 's');
    ASSERT_FALSE(sent.isEmpty());
    if (overSFTP())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    ToolSession tool(protocol(), toolFolder(), knownHosts());
    for (const QByteArray& line : { "HOST " + hostName(), "USERNAME " + userName(), QByteArray("PASSWORD secret"), QByteArray("BASEDIR www") })
        tool.say(line);
    ASSERT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    const QByteArray proof = sent + ":" + QByteArray::number(size);
    const QByteArray temporary = ".lq-0000000000000a1b.tmp";
    const struct {
        const char* what;
        char last;
        qint64 size;
        QString answer;
    } held[] = {
        { "the same size, its last byte another", 'x', size, QStringLiteral("-ERR NotOurs 0 The server holds another file of 104857605 bytes there, not the one sent") },
        { "a byte more", 's', size + 1, QStringLiteral("-ERR NotOurs 0 The server holds a file of 104857606 bytes there, not the one sent") },
        { "the bytes sent", 's', size, QStringLiteral("+OK DELETE") },
    };
    for (const auto& each : held) {
        SCOPED_TRACE(each.what);
        writeSparseFile(base + QStringLiteral("large.bin"), each.size, each.last);
        const QByteArray there = readAll(base + QStringLiteral("large.bin")).right(64);
        EXPECT_EQ(tool.say("DELETE large.bin " + proof + " " + temporary), QStringLiteral("+GONE ") + QString::fromLatin1(temporary));
        EXPECT_EQ(tool.next(), QStringLiteral("+ITEM DELETE large.bin"));
        EXPECT_EQ(tool.next(), each.answer);
        EXPECT_FALSE(QFileInfo::exists(base + QString::fromLatin1(temporary)));
        if (each.answer.startsWith(QStringLiteral("-ERR")))
            EXPECT_EQ(readAll(base + QStringLiteral("large.bin")).right(64), there);
        else
            EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("large.bin")));
    }
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}

// A server that gives fewer bytes a read than asked (a bound of its own on
// a read) has the rest of each read asked for at once, in order, with the
// reads after it still under way: the file's bytes are checked whole, and
// each is asked for about once, not once per read under way.
TEST_P(TransferTool, AServerThatGivesLessThanAReadAsksHasEachByteAskedForAboutOnce)
{
    if (!overSFTP())
        GTEST_SKIP() << "a bound on a read is SFTP's";
    sftp.relayed = true;
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    sftp.lieAbout(QString(), QStringLiteral("shortread"));
    const QString base = serverRoot() + QStringLiteral("/www/");
    QDir().mkpath(base);
    // Bytes that tell where they stand, of no whole number of reads.
    QByteArray bytes(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    writeAll(base + QStringLiteral("large.bin"), bytes);
    testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), base });
    ToolSession tool(protocol(), toolFolder(), knownHosts());
    for (const QByteArray& line : { "HOST " + hostName(), "USERNAME " + userName(), QByteArray("PASSWORD secret"), QByteArray("BASEDIR www") })
        tool.say(line);
    ASSERT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    const QByteArray size = QByteArray::number(bytes.size());
    const QByteArray sent = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    const QByteArray temporary = ".lq-0000000000000a2b.tmp";
    const struct {
        const char* what;
        QByteArray proof;
        QString answer;
    } proofs[] = {
        { "other bytes of its size", QByteArray(32, '0') + ":" + size,
            QStringLiteral("-ERR NotOurs 0 The server holds another file of 3145735 bytes there, not the one sent") },
        { "the bytes sent", sent + ":" + size, QStringLiteral("+OK DELETE") },
    };
    // Reads of at most 20000 bytes; those under way when the bound shows
    // asked again for their rest.
    const qint64 least = (bytes.size() + 19999) / 20000;
    for (const auto& each : proofs) {
        SCOPED_TRACE(each.what);
        const qint64 before = sftp.readsAsked();
        EXPECT_EQ(tool.say("DELETE large.bin " + each.proof + " " + temporary), QStringLiteral("+GONE ") + QString::fromLatin1(temporary));
        EXPECT_EQ(tool.next(), QStringLiteral("+ITEM DELETE large.bin"));
        EXPECT_EQ(tool.next(), each.answer);
        const qint64 asked = sftp.readsAsked() - before;
        EXPECT_GE(asked, least);
        EXPECT_LE(asked, least * 3 / 2 + 4 * 32) << "reads asked for a file that needs " << least;
    }
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("large.bin")));
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}

// What a removal stopped between moving a file to its name of ours and
// removing it or putting it back left there: the run's bytes go, another
// file goes back under its name, and where that name holds a file again,
// stays (said so), to be put back later; a name that holds nothing is free.
TEST_P(TransferTool, RestoreFinishesWhatAStoppedRemovalLeftUnderOurName)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const QString base = serverRoot() + QStringLiteral("/www/");
    QDir().mkpath(base);
    if (overSFTP())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    ToolSession tool(protocol(), toolFolder(), knownHosts());
    for (const QByteArray& line : { "HOST " + hostName(), "USERNAME " + userName(), QByteArray("PASSWORD secret"), QByteArray("BASEDIR www") })
        tool.say(line);
    ASSERT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    const QByteArray page = "the page the run sent";
    const QByteArray proof = QCryptographicHash::hash(page, QCryptographicHash::Md5).toHex() + ":" + QByteArray::number(page.size());
    const QString temporary = QStringLiteral(".lq-0000000000000c0d.tmp");
    const struct {
        const char* what;
        QByteArray underOurName;
        QByteArray atItsName;
        QString answer;
        QByteArray leftAtItsName;
        bool ourNameFree;
    } left[] = {
        { "the run's bytes", page, QByteArray(), QStringLiteral("+OK RESTORE"), QByteArray(), true },
        { "the owner's file", "the owner's page of theirs", QByteArray(), QStringLiteral("+OK RESTORE"), "the owner's page of theirs", true },
        { "the owner's file, its name taken again", "the owner's page of theirs", "a newer page",
            QStringLiteral("-ERR NotOurs 0 Its own name page.html holds a file again, or would not take it back; it stays under the name of ours ")
                + temporary,
            "a newer page", false },
        { "nothing", QByteArray(), QByteArray(), QStringLiteral("+OK RESTORE"), QByteArray(), true },
    };
    for (const auto& each : left) {
        SCOPED_TRACE(each.what);
        QFile::remove(base + QStringLiteral("page.html"));
        QFile::remove(base + temporary);
        if (!each.underOurName.isNull())
            writeAll(base + temporary, each.underOurName);
        if (!each.atItsName.isNull())
            writeAll(base + QStringLiteral("page.html"), each.atItsName);
        if (overSFTP())
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), base });
        QString line = tool.say("RESTORE page.html " + temporary.toLatin1() + " " + proof);
        if (each.ourNameFree) {
            EXPECT_EQ(line, QStringLiteral("+GONE ") + temporary);
            line = tool.next();
        }
        EXPECT_EQ(line, QStringLiteral("+ITEM RESTORE page.html"));
        EXPECT_EQ(tool.next(), each.answer);
        EXPECT_EQ(QFileInfo::exists(base + temporary), !each.ourNameFree);
        EXPECT_EQ(QFileInfo::exists(base + QStringLiteral("page.html")), !each.leftAtItsName.isNull());
        if (!each.leftAtItsName.isNull())
            EXPECT_EQ(readAll(base + QStringLiteral("page.html")), each.leftAtItsName);
    }
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}

// Where the server gives its own digest of a file (FTP's XSHA256 where the
// proofs carry a SHA-256; XMD5, or HASH asked for MD5, as ProFTPD's
// mod_digest answers them; SFTP's check-file), a removal asks for it and
// reads no byte back.
TEST_P(TransferTool, TheServersOwnDigestDecidesARemovalWithoutAByteReadBack)
{
    const QStringList kinds = overSFTP() ? QStringList { QStringLiteral("checkfile") }
                                         : QStringList { QStringLiteral("xmd5"), QStringLiteral("hash"), QStringLiteral("digest") };
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        testservers::FTPServer digesting;
        QString root;
        int port = 0;
        if (overSFTP()) {
            sftp.relayed = true;
            if (!startServer())
                GTEST_SKIP() << "server unavailable: " << why.toStdString();
            sftp.lieAbout(QString(), kind);
            root = sftp.root();
            port = sftp.port;
        } else {
            digesting.answers = kind;
            digesting.logCommands = true;
            if (!digesting.start())
                GTEST_SKIP() << "server unavailable: " << digesting.why.toStdString();
            root = digesting.root();
            port = digesting.port;
        }
        const QString base = root + QStringLiteral("/www/");
        QDir().mkpath(base);
        const qint64 size = 80LL * 1024 * 1024;
        const QByteArray sent = writeSparseFile(base + QStringLiteral("large.bin"), size, 's');
        if (overSFTP())
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), root + QStringLiteral("/www") });
        ToolSession tool(protocol(), toolFolder(), knownHosts());
        for (const QByteArray& line : { "HOST 127.0.0.1:" + QByteArray::number(port), "USERNAME " + userName(), QByteArray("PASSWORD secret"),
                 QByteArray("BASEDIR www") })
            tool.say(line);
        ASSERT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
        const QByteArray temporary = ".lq-0000000000000e0f.tmp";
        QByteArray proof = sent + ":" + QByteArray::number(size);
        if (kind == QStringLiteral("digest")) {
            QFile file(base + QStringLiteral("large.bin"));
            QCryptographicHash sha256(QCryptographicHash::Sha256);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly) && sha256.addData(&file));
            proof += ":" + sha256.result().toHex();
        }
        EXPECT_EQ(tool.say("DELETE large.bin " + proof + " " + temporary), QStringLiteral("+GONE ") + QString::fromLatin1(temporary));
        EXPECT_EQ(tool.next(), QStringLiteral("+ITEM DELETE large.bin"));
        EXPECT_EQ(tool.next(), QStringLiteral("+OK DELETE"));
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("large.bin")));
        EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
        if (overSFTP()) {
            EXPECT_TRUE(sftp.checked().contains(QString::fromLatin1(temporary))) << sftp.checked().toStdString();
        } else {
            const QString log = digesting.log();
            const QString asked = kind == QStringLiteral("xmd5") ? QStringLiteral("XMD5 ") : kind == QStringLiteral("hash") ? QStringLiteral("HASH ") : QStringLiteral("XSHA256 ");
            EXPECT_TRUE(log.contains(QStringLiteral("command ") + asked))
                << log.toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("command RETR /www/"))) << log.toStdString();
        }
    }
}
LQ_NEEDS(TransferTool, TheServersOwnDigestDecidesARemovalWithoutAByteReadBack, Can::Md5OfAFile);

TEST_P(TransferTool, DiscardRemovesATemporaryFileAndTheOldFileItsRenameMovedAside)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // What a tool killed between moving the old file aside and renaming
    // the upload over it leaves: the next publication's DISCARD of the
    // temporary name takes both, and a name of that shape it was not given stays.
    const QString base = serverRoot() + QStringLiteral("/www/");
    QDir().mkpath(base);
    writeAll(base + QStringLiteral(".lq-00000000000000bb.old"), "not named");
    if (overSFTP())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    ToolSession tool(protocol(), toolFolder(), knownHosts());
    for (const QByteArray& line : { "HOST " + hostName(), "USERNAME " + userName(), QByteArray("PASSWORD secret"),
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

// A file kept aside goes back under its name; where the name holds a file
// again, the copy is an older one and goes; a copy no longer there is done.
TEST_P(TransferTool, PutBackReturnsAKeptCopyOrRemovesItOnceItsNameHoldsAFile)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const QString base = serverRoot() + QStringLiteral("/www/");
    QDir().mkpath(base + QStringLiteral("shop"));
    if (overSFTP())
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    ToolSession tool(protocol(), toolFolder(), knownHosts());
    for (const QByteArray& line : { "HOST " + hostName(), "USERNAME " + userName(), QByteArray("PASSWORD secret"), QByteArray("BASEDIR www") })
        tool.say(line);
    ASSERT_EQ(tool.say("CONNECT"), QStringLiteral("+OK CONNECT"));
    const QString copy = base + QStringLiteral(".lq-00000000000000aa.old");
    const QString page = base + QStringLiteral("shop/prices.html");
    const struct {
        const char* what;
        bool copied;
        bool named;
        QByteArray after;
    } cases[] = {
        { "the name free", true, false, "old page" },
        { "the name holding a file again", true, true, "new page" },
        { "the copy gone", false, true, "new page" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        QFile::remove(page);
        if (each.copied)
            writeAll(copy, "old page");
        if (each.named)
            writeAll(page, "new page");
        if (overSFTP())
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
        EXPECT_EQ(tool.say("PUTBACK .lq-00000000000000aa.old shop/prices.html"), QStringLiteral("+OK PUTBACK"));
        EXPECT_EQ(readAll(page), each.after);
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
    // Only a copy of the aside shape, in or above the file's folder.
    for (const QByteArray& refused : { QByteArray("PUTBACK shop/prices.html shop/prices.html"), QByteArray("PUTBACK .lq-00000000000000aa.tmp shop/prices.html"),
             QByteArray("PUTBACK shop/.lq-00000000000000aa.old prices.html"), QByteArray("PUTBACK .lq-00000000000000aa.old ../prices.html") }) {
        SCOPED_TRACE(refused.constData());
        EXPECT_TRUE(tool.say(refused).startsWith(QStringLiteral("-ERR Refused ")));
    }
    EXPECT_EQ(tool.say("QUIT"), QStringLiteral("+OK QUIT"));
}

LQ_NEEDS(TransferTool, FilesGivenAtOnceEachFindASessionWhileFurtherConnectionsStillOpen, Can::SessionsShareAConnection);
TEST_P(TransferTool, FilesGivenAtOnceEachFindASessionWhileFurtherConnectionsStillOpen)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // As many files as the tool has sessions, given at once: the sessions
    // that find the first connection full while the others still open wait
    // for those, and no session takes the server for one refusing more.
    // Each file is large enough for the files to still wait once the
    // further connections are open (a login no file needs any more is
    // dropped).
    QDir().mkpath(serverRoot() + QStringLiteral("/www"));
    testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), serverRoot() + QStringLiteral("/www") });
    QByteArray commands = "HOST " + hostName() + "\nUSERNAME " + userName() + "\nPASSWORD secret\nBASEDIR www\nCONNECT\n";
    constexpr int files = 16;
    for (int i = 0; i < files; ++i) {
        const QByteArray name = "f" + QByteArray::number(i) + ".txt";
        writeAll(toolFolder() + QLatin1Char('/') + QString::fromLatin1(name), "file " + QByteArray::number(i) + QByteArray(4 * 1024 * 1024, 'x'));
        commands += "PUT " + name + " .lq-" + QByteArray::number(i, 16).rightJustified(16, '0') + ".tmp\n";
    }
    QProcess tool;
    tool.setWorkingDirectory(toolFolder());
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
    EXPECT_EQ(sftp.log().count(QStringLiteral("Accepted password for ")), 4) << sftp.log().toStdString();
    EXPECT_EQ(tool.exitCode(), 0);
}

LQ_ON_EVERY_ROAD(TransferTool);
