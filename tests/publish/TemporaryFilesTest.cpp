// What the FTP and SFTP roads leave on a server, and what they believe of
// it: the starter site made by MyDocument::newDocument, built by the
// document's own build and sent by the Publisher to pyftpdlib (FTP) and
// sshd (SFTP) on 127.0.0.1. Site files named like temporary files are
// published, kept and removed like any other; a temporary file is removed
// only when the program made it; and a file the server says it stored but
// does not hold is a failure, named, and sent again.
#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"
#include "publish/TransferLimits.h"
#include "publish/XmlD.h"

#include "support/ChildProcesses.h"
#include "support/EventLoop.h"
#include "support/FTPRoadSite.h"
#include "support/PublishSite.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QUrl>

#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

QStringList without(QStringList items, const QStringList& left)
{
    for (const QString& item : left)
        items.removeAll(item);
    return items;
}

class TemporaryFiles : public FTPRoadSiteTest {
protected:
    // Starts the server of the road (relayed over SFTP, so that it can be
    // told to lie) and makes it the destination; false when it cannot run here.
    bool startServer(bool overSFTP)
    {
        prepareRoad();
        sftp = overSFTP;
        sftpServer.relayed = true;
        if (sftp ? !sftpServer.start() : !ftpServer.start())
            return false;
        makeDestination(sftp, sftp ? sftpServer.port : ftpServer.port);
        return true;
    }
    QString why() const { return whyNotStarted(sftp); }
    QString serverFolder() const { return serverFolderOf(sftp); }

    // A file the user put on the server, beside the site's.
    void placeOnTheServer(const QString& path, const QByteArray& bytes)
    {
        writeAll(serverFolder() + QLatin1Char('/') + path, bytes);
        if (sftp)
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftpServer.user + QLatin1Char(':'), serverFolder() });
    }

    void lieAbout(const QString& name, const QString& lie)
    {
        if (sftp)
            sftpServer.lieAbout(name, lie);
        else
            ftpServer.lieAbout(name, lie);
    }

    // Builds and publishes as the Send tab's Export does; how it ended.
    const PublishObserver::Ending* publish(bool changesOnly)
    {
        sender.cancel();
        const qsizetype before = reports.endings.size();
        publisher.publish(PublishRequest::fromLocation(*document.location(), homepage(), changesOnly));
        if (!reports.waitForEnding(before, 300000))
            return nullptr;
        return reports.lastEnding();
    }

    // The server holds the built site byte for byte, and besides it only
    // the files named.
    void expectTheBuiltSite(const QStringList& besides)
    {
        EXPECT_EQ(without(filesBelow(serverFolder()), besides), withMark(filesBelow(homepage())));
        for (const QString& path : filesBelow(homepage()))
            EXPECT_EQ(readAll(serverFolder() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
    }

    // The server tells the truth again: the next publication sends what
    // is missing, and leaves nothing of ours behind.
    void expectTheNextPublicationToSendTheRest()
    {
        lieAbout(QString(), QString());
        const PublishObserver::Ending* ending = publish(true);
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        expectTheBuiltSite({});
        EXPECT_EQ(leftoverRecord(), QString());
    }

    // The text of the site's record of temporary files left on servers.
    QString leftoverRecord() const
    {
        const std::optional<QByteArray> text
            = DestinationRecords(lq::ConfinedFolder::open(folder)).temporaries(DestinationRecords::Temporaries::Server, QString());
        return text ? QString::fromUtf8(*text) : QString();
    }


    // A file sent, then edited to the same size a while later: the server
    // answers its rename as done and keeps the file it had, which is a
    // named failure; the next publication sends it. `besides` is how the
    // server lies all along. With `sameSecond` the old file bears the
    // second the edit is sent in, whichever it is (its time is set to the
    // present again and again while the edit is published), else a time a
    // month before.
    void expectTheOldFileOfTheSameSizeFound(const QString& besides, bool sameSecond = false)
    {
        lieAbout(QString(), besides);
        const QString page = QStringLiteral("invoice.txt");
        writeAll(folder + QStringLiteral("/files/") + page, "10.00 EUR due 2026-12-10");
        const PublishObserver::Ending* ending = publish(false);
        ASSERT_TRUE(ending);
        ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        expectTheBuiltSite({});
        // Sent a while ago; now edited to the same size, and the server answers
        // the rename as done and keeps the file it had.
        const QString held = serverFolder() + QLatin1Char('/') + page;
        QFile old(held);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-30), QFileDevice::FileModificationTime));
        old.close();
        writeAll(folder + QStringLiteral("/files/") + page, "12.50 EUR due 2027-01-31");
        lieAbout(page, (QStringLiteral("nothing ") + besides).trimmed());
        std::atomic<bool> published = false;
        std::thread touching;
        if (sameSecond)
            touching = std::thread([&] {
                const QByteArray path = QFile::encodeName(held);
                while (!published) {
                    ::utimensat(AT_FDCWD, path.constData(), nullptr, 0);
                    QThread::msleep(5);
                }
            });
        ending = publish(true);
        published = true;
        if (touching.joinable())
            touching.join();
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
        ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
        EXPECT_EQ(ending->failures.first().why,
            QStringLiteral("The server said it stored \"invoice.txt\" but still holds the file it had under its name, not the file sent; it is sent again at "
                           "the next publication."));
        EXPECT_EQ(readAll(held), "10.00 EUR due 2026-12-10");

        lieAbout(QString(), besides);
        ending = publish(true);
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        EXPECT_EQ(readAll(held), "12.50 EUR due 2027-01-31");
        EXPECT_EQ(leftoverRecord(), QString());
    }

    bool sftp = false;
};

class TemporaryNames : public TemporaryFiles, public ::testing::WithParamInterface<bool> {
};

std::string temporaryRoadName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "SFTP" : "FTP";
}

} // namespace

TEST_P(TemporaryNames, SiteFilesNamedLikeTemporaryFilesArePublishedKeptAndRemovedLikeAnyOther)
{
    if (!startServer(GetParam()))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    const QStringList names { QStringLiteral("notes.lqpart"), QStringLiteral(".x.lqpart"), QStringLiteral("x"), QStringLiteral("x.lqpart"),
        QStringLiteral("a.txt"), QStringLiteral("a.txt.lqpart"), QStringLiteral(".lq-0000000000000000.tmp") };
    // The user's own files on the server, named like temporary files.
    const QStringList mine { QStringLiteral("files/.mine.lqpart"), QStringLiteral("files/.lq-1111111111111111.tmp"), QStringLiteral("y.lqpart") };
    for (const QString& path : mine)
        placeOnTheServer(path, "the user's own " + path.toUtf8());

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Each of its own length, changed at every round.
        int length = 0;
        for (const QString& name : names)
            writeAll(folder + QStringLiteral("/files/") + name, "round " + QByteArray::number(round) + " " + name.toUtf8() + QByteArray(length += 300 * round, 'n'));
        const PublishObserver::Ending* ending = publish(round > 1);
        ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        EXPECT_TRUE(ending->failures.isEmpty()) << ending->failures.value(0).why.toStdString();
        expectTheBuiltSite(mine);
        for (const QString& path : mine)
            EXPECT_EQ(readAll(serverFolder() + QLatin1Char('/') + path), "the user's own " + path.toUtf8()) << path.toStdString();
        // Nothing was left behind to remember.
        EXPECT_EQ(leftoverRecord(), QString());
    }

    // "x" taken out of the site goes from the server alone.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/x")));
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(serverFolder() + QStringLiteral("/x")));
    expectTheBuiltSite(mine);
    ASSERT_TRUE(QFileInfo::exists(homepage(QStringLiteral(".x.lqpart"))));
    EXPECT_EQ(readAll(serverFolder() + QStringLiteral("/.x.lqpart")), readAll(homepage(QStringLiteral(".x.lqpart"))));
}

TEST_P(TemporaryNames, ATransferStoppedPartWayLeavesATemporaryFileTheNextPublicationRemoves)
{
    if (!startServer(GetParam()))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    const QString mine = QStringLiteral("files/.lq-2222222222222222.tmp");
    placeOnTheServer(mine, "the user's own");
    writeAll(folder + QStringLiteral("/files/big.bin"), QByteArray(300 * 1024 * 1024, 'b'));
    sender.cancel();
    const qsizetype before = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(*document.location(), homepage(), false));
    // Stopped once the large file is on its way: a file the site does not
    // hold, and larger than any other of the site, has appeared on the
    // server (a small file's temporary name is there only for a moment).
    const auto strangers = [&] { return without(without(filesBelow(serverFolder()), withMark(filesBelow(homepage()))), { mine }); };
    const auto largeStranger = [&] {
        for (const QString& path : strangers())
            if (QFileInfo(serverFolder() + QLatin1Char('/') + path).size() > 4 * 1024 * 1024)
                return true;
        return false;
    };
    ASSERT_TRUE(processEventsUntil([&] { return largeStranger() || reports.endings.size() > before; }, 300000));
    ASSERT_EQ(reports.endings.size(), before) << "the file arrived before the tool could be stopped";
    // Its name was on disk before its first byte went: a program stopped
    // now as well as its tool would still know it.
    for (const QString& path : strangers())
        EXPECT_TRUE(leftoverRecord().startsWith(path + QLatin1Char(' ')) || leftoverRecord().contains(QLatin1Char('\n') + path + QLatin1Char(' ')))
            << path.toStdString() << "\n"
            << leftoverRecord().toStdString();
    const pid_t tool = childRunning(QString::fromUtf8(LQ_TEST_LIBEXEC) + (GetParam() ? QStringLiteral("/SFTP") : QStringLiteral("/FTP")));
    ASSERT_GT(tool, 0);
    ::kill(tool, SIGKILL);
    ASSERT_TRUE(reports.waitForEnding(before, 300000));
    EXPECT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Failed);
    const QStringList left = strangers();
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(serverFolder() + QStringLiteral("/big.bin")));
    // The program remembers the one temporary file it made there.
    EXPECT_TRUE(leftoverRecord().startsWith(left.first() + QLatin1Char(' '))) << leftoverRecord().toStdString();
    EXPECT_EQ(leftoverRecord().count(QLatin1Char('\n')), 1) << leftoverRecord().toStdString();

    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    expectTheBuiltSite({ mine });
    EXPECT_EQ(readAll(serverFolder() + QLatin1Char('/') + mine), "the user's own");
    EXPECT_EQ(leftoverRecord(), QString());
}

INSTANTIATE_TEST_SUITE_P(Roads, TemporaryNames, ::testing::Bool(), temporaryRoadName);

namespace {

// A server that says it stored a file and holds something else.
struct Lie {
    bool sftp;
    const char* lie;
    QString why;   // what the publication says of the file
    const char* answers = "";   // how the FTP server answers besides
};

void PrintTo(const Lie& lie, std::ostream* out)
{
    *out << (lie.sftp ? "SFTP " : "FTP ") << lie.lie << " " << lie.answers;
}

class UntrueServer : public TemporaryFiles, public ::testing::WithParamInterface<Lie> {
};

// The site's file "files/lost page.html", published as "lost page.html".
const QString Lied = QStringLiteral("lost page.html");
// Its bytes hold its name, which tells a server that sees only bytes
// which file to lie about.
const QByteArray LiedBytes = "<p>lost page.html: a page the server says it stored</p>" + QByteArray(2000, 'p');

} // namespace

TEST_P(UntrueServer, TheFileIsANamedFailureAndTheNextPublicationSendsIt)
{
    ftpServer.answers = QString::fromLatin1(GetParam().answers);
    if (!startServer(GetParam().sftp))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    writeAll(folder + QStringLiteral("/files/") + Lied, LiedBytes);
    lieAbout(QStringLiteral("lost page.html"), QString::fromLatin1(GetParam().lie));
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
    EXPECT_EQ(ending->failures.first().path, Lied);
    EXPECT_EQ(ending->failures.first().why, GetParam().why);
    EXPECT_TRUE(ending->detail.contains(GetParam().why)) << ending->detail.toStdString();
    // The record does not claim it; everything else arrived.
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->filePaths().contains(Lied));
    EXPECT_EQ(stored->filePaths().size(), filesBelow(homepage()).size() - 1);
    for (const QString& path : without(filesBelow(homepage()), { Lied }))
        EXPECT_EQ(readAll(serverFolder() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();

    // The server tells the truth again: the next publication sends the file.
    lieAbout(QString(), QString());
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(serverFolder() + QLatin1Char('/') + Lied), LiedBytes);
    EXPECT_TRUE(document.lastXmlD()->filePaths().contains(Lied));
}

INSTANTIATE_TEST_SUITE_P(Lies, UntrueServer,
    ::testing::Values(
        Lie { false, "nothing", QStringLiteral("The server said it stored \"lost page.html\" but holds none; it is sent again at the next publication.") },
        Lie { true, "nothing", QStringLiteral("The server said it stored \"lost page.html\" but holds none; it is sent again at the next publication.") },
        Lie { false, "elsewhere",
            QStringLiteral("The server stored \"lost page.html\" under another name, \"lost_page.html\"; it is sent again at the next publication.") },
        Lie { true, "elsewhere",
            QStringLiteral("The server stored \"lost page.html\" under another name, \"lost_page.html\"; it is sent again at the next publication.") },
        Lie { false, "short",
            QStringLiteral("The server said it stored \"lost page.html\" but holds ") + QString::number(LiedBytes.size() / 2)
                + QStringLiteral(" bytes under its name, not the file sent; it is sent again at the next publication.") },
        // The server could not close the file: libcurl goes on as if it had.
        Lie { true, "failclose",
            QStringLiteral("The server failed to close \"lost page.html\" once it was sent, so it may not hold it whole; it is sent again at the next "
                           "publication.") },
        // A byte changed, the size kept: the server's own digest tells,
        // whichever of the digests it offers.
        Lie { false, "flip",
            QStringLiteral("The server said it stored \"lost page.html\" but its digest of what it holds is not the file sent; it is sent again at the next "
                           "publication."),
            "digest" },
        Lie { false, "flip",
            QStringLiteral("The server said it stored \"lost page.html\" but its digest of what it holds is not the file sent; it is sent again at the next "
                           "publication."),
            "xmd5" },
        // HASH in the server's default algorithm (SHA-1), which its reply names.
        Lie { false, "flip",
            QStringLiteral("The server said it stored \"lost page.html\" but its digest of what it holds is not the file sent; it is sent again at the next "
                           "publication."),
            "hash" }),
    [](const ::testing::TestParamInfo<Lie>& info) {
        // The digest named where it is not the first the table tries.
        const std::string answers = info.param.answers;
        const std::string by = answers.empty() || answers == "digest" ? std::string() : "_" + answers;
        return std::string(info.param.sftp ? "SFTP_" : "FTP_") + info.param.lie + by;
    });

TEST_P(TemporaryNames, AServerThatKeepsTheOldFileOfTheSameSizeIsANamedFailure)
{
    if (!startServer(GetParam()))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    expectTheOldFileOfTheSameSizeFound(QString());
}

TEST_P(TemporaryNames, AServerThatKeepsTheOldFileOfTheSameSizeFromTheSecondOfTheUploadIsANamedFailure)
{
    if (!startServer(GetParam()))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    // The server keeps the times it is given: the upload takes one the
    // old file does not bear.
    expectTheOldFileOfTheSameSizeFound(QString(), true);
}

TEST_F(TemporaryFiles, AnFTPServerThatSetsNoTimeHasTheOldFileOfTheSameSecondFoundByItsDigest)
{
    // No MFMT, a digest: where the upload's own time is the old file's,
    // the server's digest of the file's name after the rename tells.
    ftpServer.answers = QStringLiteral("digest");
    if (!startServer(false))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    expectTheOldFileOfTheSameSizeFound(QString(), true);
}

TEST_F(TemporaryFiles, AnSFTPServerThatSetsNoTimeYetSaysItDidHasAWholeFileConfirmed)
{
    if (!startServer(true))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    // The server answers the time the tool sets as set and keeps none; the
    // file's writes take over a second.
    const QString name = QStringLiteral("slow photo.jpg");
    const QByteArray bytes = "slow photo.jpg " + QByteArray(300 * 1024, 'j');
    writeAll(folder + QStringLiteral("/files/") + name, bytes);
    lieAbout(name, QStringLiteral("ignoretime slowwrite"));
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_TRUE(ending->failures.isEmpty()) << ending->failures.value(0).why.toStdString();
    EXPECT_EQ(readAll(serverFolder() + QLatin1Char('/') + name), bytes);
    EXPECT_TRUE(document.lastXmlD()->filePaths().contains(name));
    expectTheBuiltSite({});
    EXPECT_EQ(leftoverRecord(), QString());
}

TEST_F(TemporaryFiles, AnSFTPServerThatSetsNoTimeStillHasEveryFileProvenAndTheOldFileFound)
{
    if (!startServer(true))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    // The server refuses the time the tool sets on what it sent: each file
    // is proven by what the server tells of it instead.
    expectTheOldFileOfTheSameSizeFound(QStringLiteral("notime"));
}

TEST_F(TemporaryFiles, AnFTPServerWithoutMLSTStillHasTheOldFileFound)
{
    // Its FEAT offers SIZE, MDTM and a digest, no MLST: each file is read
    // back by SIZE and MDTM.
    ftpServer.answers = QStringLiteral("digest");
    if (!startServer(false))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    expectTheOldFileOfTheSameSizeFound(QString());
}

TEST_F(TemporaryFiles, AnFTPServerThatTellsNoTimeHasTheRenameProvenByTheTemporaryName)
{
    // No MLST, no MDTM: only the temporary name, asked about with the
    // rename, tells whether the file was renamed into place.
    ftpServer.answers = QStringLiteral("no time");
    if (!startServer(false))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    const QString page = QStringLiteral("invoice.txt");
    writeAll(folder + QStringLiteral("/files/") + page, "10.00 EUR due 2026-12-10");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    expectTheBuiltSite({});
    EXPECT_EQ(leftoverRecord(), QString());

    // Edited to the same size; the server answers the rename as done and
    // keeps both files as they were.
    writeAll(folder + QStringLiteral("/files/") + page, "12.50 EUR due 2027-01-31");
    lieAbout(page, QStringLiteral("kept"));
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
    EXPECT_EQ(ending->failures.first().why,
        QStringLiteral("The server said it stored \"invoice.txt\" but still holds the file it had under its name, not the file sent; it is sent again at "
                       "the next publication."));
    EXPECT_EQ(readAll(serverFolder() + QLatin1Char('/') + page), "10.00 EUR due 2026-12-10");
    // The temporary file it kept was removed.
    EXPECT_EQ(filesBelow(serverFolder()), withMark(filesBelow(homepage())));
    EXPECT_EQ(leftoverRecord(), QString());
    expectTheNextPublicationToSendTheRest();
}

TEST_F(TemporaryFiles, AServerThatStoresATabAsAnUnderscoreIsANamedFailure)
{
    if (!startServer(false))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    const QString name = QStringLiteral("tab\tx.txt");
    writeAll(folder + QStringLiteral("/files/") + name, "a file whose name holds a tab");
    // pure-ftpd's way: the tab becomes "_" when stored, and when asked about.
    lieAbout(QString(), QStringLiteral("tab"));
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
    EXPECT_EQ(ending->failures.first().path, name);
    EXPECT_TRUE(ending->failures.first().why.contains(QStringLiteral("under another name, \"tab_x.txt\""))) << ending->failures.first().why.toStdString();
    EXPECT_FALSE(document.lastXmlD()->filePaths().contains(name));

    lieAbout(QString(), QString());
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(serverFolder() + QLatin1Char('/') + name), "a file whose name holds a tab");
}

TEST_F(TemporaryFiles, RemovingAPathThatIsAFolderOnTheServerSaysSoAndLeavesIt)
{
    if (!startServer(false))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    writeAll(folder + QStringLiteral("/files/gone.txt"), "taken out of the site later");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    // Someone made a folder of that name on the server meanwhile.
    ASSERT_TRUE(QFile::remove(serverFolder() + QStringLiteral("/gone.txt")));
    placeOnTheServer(QStringLiteral("gone.txt/kept.txt"), "the user's own");
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/gone.txt")));
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
    EXPECT_EQ(ending->failures.first().why, QStringLiteral("\"gone.txt\" is a folder on the server, not a file, so it was not removed."));
    EXPECT_EQ(readAll(serverFolder() + QStringLiteral("/gone.txt/kept.txt")), "the user's own");
}

TEST_F(TemporaryFiles, AnSFTPServerWithOnlyAnRSAKeyIsNamedWithoutRetry)
{
    sftpServer.hostKeyType = QStringLiteral("rsa");
    useBuiltHelperTools();
    lq::setOpenURLHandler([](const QUrl&) { return true; });
    if (!sftpServer.start())
        GTEST_SKIP() << "server unavailable: " << sftpServer.why.toStdString();
    makeDestination(true, sftpServer.port, false);
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    EXPECT_TRUE(ending->detail.contains(QStringLiteral("offers only an RSA host key signed with SHA-2, which this program cannot use")))
        << ending->detail.toStdString();
    EXPECT_FALSE(ending->retry);
    EXPECT_FALSE(QFileInfo::exists(serverFolder()));
}

namespace {

// A server that will not rename an upload over the published file.
struct RefusedRename {
    bool sftp;
    const char* lie;
    bool replaced;   // the rename goes through once the old file is aside
};

void PrintTo(const RefusedRename& refused, std::ostream* out)
{
    *out << (refused.sftp ? "SFTP " : "FTP ") << refused.lie;
}

class RefusingServer : public TemporaryFiles, public ::testing::WithParamInterface<RefusedRename> {
};

} // namespace

TEST_P(RefusingServer, ARefusedRenameNeverTakesAwayThePublishedFile)
{
    if (!startServer(GetParam().sftp))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    const QString page = QStringLiteral("prices.html");
    writeAll(folder + QStringLiteral("/files/") + page, "<p>10.00 EUR</p>");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

    writeAll(folder + QStringLiteral("/files/") + page, "<p>12.50 EUR, and more</p>");
    lieAbout(QString(), QString::fromLatin1(GetParam().lie));
    ending = publish(true);
    ASSERT_TRUE(ending);
    const QString held = serverFolder() + QLatin1Char('/') + page;
    if (GetParam().replaced) {
        // The old file went aside, the new one took its name, and the old one went.
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        EXPECT_EQ(readAll(held), "<p>12.50 EUR, and more</p>");
    } else {
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
        ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
        EXPECT_EQ(ending->failures.first().path, page);
        EXPECT_EQ(readAll(held), "<p>10.00 EUR</p>");
        EXPECT_FALSE(document.lastXmlD()->filePaths().contains(page));
    }
    // Neither the upload nor the old file is left under a name of ours.
    EXPECT_EQ(filesBelow(serverFolder()), withMark(filesBelow(homepage())));
    EXPECT_EQ(leftoverRecord(), QString());
    // Renames go through again.
    expectTheNextPublicationToSendTheRest();
}

INSTANTIATE_TEST_SUITE_P(Renames, RefusingServer,
    ::testing::Values(RefusedRename { false, "norename", false }, RefusedRename { true, "norename", false }, RefusedRename { false, "noreplace", true },
        RefusedRename { true, "noposix", true }),
    [](const ::testing::TestParamInfo<RefusedRename>& info) { return std::string(info.param.sftp ? "SFTP_" : "FTP_") + info.param.lie; });

TEST_F(TemporaryFiles, AnSFTPFolderListingThatNeverEndsIsANamedFailureAndTheRunGoesOn)
{
    if (!startServer(true))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    writeAll(folder + QStringLiteral("/files/invoice.txt"), "10.00 EUR");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

    // Every reading of a folder is answered with no name and no end.
    const lq::TransferLimits saved = lq::transferLimits();
    lq::TransferLimits limits = saved;
    limits.listingRequests = 200;
    lq::setTransferLimits(limits);
    writeAll(folder + QStringLiteral("/files/invoice.txt"), "12.50 EUR, due soon");
    lieAbout(QString(), QStringLiteral("emptyreaddir"));
    ending = publish(true);
    lq::setTransferLimits(saved);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
    EXPECT_EQ(ending->failures.first().path, QStringLiteral("invoice.txt"));
    EXPECT_TRUE(ending->failures.first().why.contains(
        QStringLiteral("The folder site cannot be listed: the server's listing went on for more than 200 requests, so it was not read further")))
        << ending->failures.first().why.toStdString();
    EXPECT_EQ(readAll(serverFolder() + QStringLiteral("/invoice.txt")), "10.00 EUR");
    EXPECT_FALSE(document.lastXmlD()->filePaths().contains(QStringLiteral("invoice.txt")));
    EXPECT_EQ(filesBelow(serverFolder()), withMark(filesBelow(homepage())));
    EXPECT_EQ(leftoverRecord(), QString());
    expectTheNextPublicationToSendTheRest();
}

TEST_F(TemporaryFiles, OnAServerThatIgnoresCaseAFileSentWaitsForTheRemovalOfItsNameInAnotherCase)
{
    // The server finds names without regard to case and is slow to remove
    // a file; the publication has files enough for the tool to take
    // several at once.
    ftpServer.answers = QStringLiteral("nocase");
    if (!startServer(false))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    const auto writeOthers = [&](const QByteArray& words) {
        for (int i = 0; i < 40; ++i)
            writeAll(folder + QStringLiteral("/files/z%1.txt").arg(i), words + QByteArray::number(i));
    };
    writeOthers("first ");
    writeAll(folder + QStringLiteral("/files/Offer.html"), "<p>the offer as it was</p>");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

    // The page is renamed in lower case and rewritten: its old name is
    // removed and its new one sent, which the server takes for one name.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/Offer.html")));
    writeAll(folder + QStringLiteral("/files/offer.html"), "<p>the offer as it is now</p>");
    writeOthers("second ");
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(serverFolder() + QStringLiteral("/offer.html")), "<p>the offer as it is now</p>");
    expectTheBuiltSite({});
}

TEST_F(TemporaryFiles, AnSFTPServerAnsweringInAnotherVersionIsNamedAndNothingSent)
{
    if (!startServer(true))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    lieAbout(QString(), QStringLiteral("version6"));
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    EXPECT_TRUE(ending->detail.contains(QStringLiteral("SFTP version 6, and this program speaks version 3 only"))) << ending->detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(serverFolder()));
}

namespace {

class DigestOffered : public TemporaryFiles, public ::testing::WithParamInterface<const char*> {
};

} // namespace

TEST_P(DigestOffered, ADigestOfferedAndNotGivenLeavesTheSizeAsTheProofAndSaysSo)
{
    // The server's FEAT offers XSHA256 and its answer holds none of that
    // length: the files arrive, proven by their sizes, and the log says so.
    ftpServer.answers = QString::fromLatin1(GetParam());
    if (!startServer(false))
        GTEST_SKIP() << "server unavailable: " << why().toStdString();
    writeAll(folder + QStringLiteral("/files/invoice.txt"), "10.00 EUR due 2026-12-10");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    expectTheBuiltSite({});
    const QString log = sender.debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("invoice.txt: the server")) && log.contains(QStringLiteral("XSHA256"))
        && log.contains(QStringLiteral("the file is proven by its size")))
        << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, DigestOffered, ::testing::Values("refused digest", "short digest"), [](const ::testing::TestParamInfo<const char*>& info) {
    return std::string(info.param).substr(0, std::string(info.param).find(' '));
});
