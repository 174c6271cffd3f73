// What a publication believes of a server that answers otherwise than it
// does: a server that says it stored a file and holds none, another name,
// half of it, a byte changed or the old file of the same size; servers that
// tell no time, offer a digest and give none, ignore case, list a missing
// folder as an empty one, store a tab as "_", hold only an RSA key, speak
// another SFTP version or never end a listing. The starter site is sent by
// the Publisher to pyftpdlib and to sshd behind a relay that can be told to
// lie; each untrue answer is a named failure, and the next publication
// sends what is missing and leaves nothing of ours behind.
#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"
#include "publish/TransferLimits.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include "support/DestinationRoads.h"
#include "support/HeldFiles.h"
#include "support/SiteBuildRun.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QStringList answeredWithout(QStringList items, const QStringList& left)
{
    for (const QString& item : left)
        items.removeAll(item);
    return items;
}

// The site's file "files/lost page.html", published as "lost page.html".
const QString Lied = QStringLiteral("lost page.html");
// Its bytes hold its name, which tells a server that sees only bytes
// which file to lie about.
const QByteArray LiedBytes = "<p>lost page.html: a page the server says it stored</p>" + QByteArray(2000, 'p');

// The site sent to servers that may lie (over SFTP, sshd behind the relay).
class AnsweringServers : public DestinationRoadTest {
protected:
    bool startLyingRoad()
    {
        sftp.relayed = true;
        return startRoad();
    }

    // The server holds the built site byte for byte, and besides it only
    // the files named.
    void expectTheBuiltSite(const QStringList& besides)
    {
        EXPECT_EQ(answeredWithout(filesBelow(served()), besides), withMark(filesBelow(homepage())));
        for (const QString& path : filesBelow(homepage()))
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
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

    // The server, answering besides as `answers` tells (FTP), says it
    // stored "lost page.html" and holds what the lie tells: the file is a
    // named failure, with the words given, the record does not claim it,
    // everything else arrives, and the next publication sends it.
    void expectAnUntrueStoreNamedAndSentAgain(const QString& lie, const QString& says, const QString& answers = QString())
    {
        ftp.answers = answers;
        if (!startLyingRoad())
            GTEST_SKIP() << "server unavailable: " << why.toStdString();
        writeAll(folder + QStringLiteral("/files/") + Lied, LiedBytes);
        lieAbout(Lied, lie);
        const PublishObserver::Ending* ending = publish(false);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
        ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
        EXPECT_EQ(ending->failures.first().path, Lied);
        EXPECT_EQ(ending->failures.first().why, says);
        EXPECT_TRUE(ending->detail.contains(says)) << ending->detail.toStdString();
        // The record does not claim it: it holds it only on proof of the
        // bytes sent (a name the server stored it under instead is on the
        // record, for the next publication to remove); everything else arrived.
        std::shared_ptr<XmlD> stored = document.lastXmlD();
        ASSERT_TRUE(stored);
        EXPECT_FALSE(heldWithDigests(*stored).contains(Lied));
        ASSERT_TRUE(stored->fileAt(Lied));
        EXPECT_TRUE(stored->fileAt(Lied)->heldOnProof());
        const bool storedElsewhere = lie == QStringLiteral("elsewhere");
        EXPECT_EQ(stored->filePaths().size(), filesBelow(homepage()).size() + (storedElsewhere ? 1 : 0));
        for (const QString& path : answeredWithout(filesBelow(homepage()), { Lied }))
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();

        // The server tells the truth again: the next publication sends the file.
        lieAbout(QString(), QString());
        ending = publish(true);
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + Lied), LiedBytes);
        EXPECT_TRUE(document.lastXmlD()->filePaths().contains(Lied));
        if (storedElsewhere)
            EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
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
        const QString held = served() + QLatin1Char('/') + page;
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
};

class UntrueServers : public AnsweringServers {
};
LQ_SUITE_NEEDS(UntrueServers, Can::TellUntruths);

} // namespace

TEST_P(UntrueServers, AFileTheServerSaysItStoredButHoldsNoneIsANamedFailureAndSentAgain)
{
    expectAnUntrueStoreNamedAndSentAgain(QStringLiteral("nothing"),
        QStringLiteral("The server said it stored \"lost page.html\" but holds none; it is sent again at the next publication."));
}

TEST_P(UntrueServers, AFileTheServerStoredUnderAnotherNameIsANamedFailureAndSentAgain)
{
    expectAnUntrueStoreNamedAndSentAgain(QStringLiteral("elsewhere"),
        QStringLiteral("The server stored \"lost page.html\" under another name, \"lost_page.html\"; it is sent again at the next publication."));
}

LQ_NEEDS(UntrueServers, AFileTheServerKeptHalfOfIsANamedFailureAndSentAgain, Can::KeepHalfAFile);
TEST_P(UntrueServers, AFileTheServerKeptHalfOfIsANamedFailureAndSentAgain)
{
    expectAnUntrueStoreNamedAndSentAgain(QStringLiteral("short"),
        QStringLiteral("The server said it stored \"lost page.html\" but holds ") + QString::number(LiedBytes.size() / 2)
            + QStringLiteral(" bytes under its name, not the file sent; it is sent again at the next publication."));
}

// The server could not close the file: libcurl goes on as if it had.
LQ_NEEDS(UntrueServers, AFileTheServerCouldNotCloseIsANamedFailureAndSentAgain, Can::FailAClose);
TEST_P(UntrueServers, AFileTheServerCouldNotCloseIsANamedFailureAndSentAgain)
{
    expectAnUntrueStoreNamedAndSentAgain(QStringLiteral("failclose"),
        QStringLiteral("The server failed to close \"lost page.html\" once it was sent, so it may not hold it whole; it is sent again at the next "
                       "publication."));
}

// A byte changed, the size kept: the server's own digest tells, whichever
// of the digests it offers.
const QString DigestTells = QStringLiteral(
    "The server said it stored \"lost page.html\" but its digest of what it holds is not the file sent; it is sent again at the next publication.");

LQ_NEEDS(UntrueServers, AByteTheServerChangedIsFoundByItsSHA256, Can::DigestOfAFile);
TEST_P(UntrueServers, AByteTheServerChangedIsFoundByItsSHA256)
{
    expectAnUntrueStoreNamedAndSentAgain(QStringLiteral("flip"), DigestTells, QStringLiteral("digest"));
}

LQ_NEEDS(UntrueServers, AByteTheServerChangedIsFoundByItsMD5, Can::DigestOfAFile);
TEST_P(UntrueServers, AByteTheServerChangedIsFoundByItsMD5)
{
    expectAnUntrueStoreNamedAndSentAgain(QStringLiteral("flip"), DigestTells, QStringLiteral("xmd5"));
}

// HASH in the server's default algorithm (SHA-1), which its reply names.
LQ_NEEDS(UntrueServers, AByteTheServerChangedIsFoundByItsHASH, Can::DigestOfAFile);
TEST_P(UntrueServers, AByteTheServerChangedIsFoundByItsHASH)
{
    expectAnUntrueStoreNamedAndSentAgain(QStringLiteral("flip"), DigestTells, QStringLiteral("hash"));
}

TEST_P(UntrueServers, AServerThatKeepsTheOldFileOfTheSameSizeIsANamedFailure)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    expectTheOldFileOfTheSameSizeFound(QString());
}

TEST_P(UntrueServers, AServerThatKeepsTheOldFileOfTheSameSizeFromTheSecondOfTheUploadIsANamedFailure)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // The server keeps the times it is given: the upload takes one the
    // old file does not bear.
    expectTheOldFileOfTheSameSizeFound(QString(), true);
}

// The owner keeps files of their own beside the site's, named like site
// files: another case, a "-" for a blank, a plain letter for an accented
// one, with the very bytes of the site's file. The server says it stored
// the site's file and holds none: the owner's file is never taken for it,
// so no publication removes it.
TEST_P(UntrueServers, AnOwnersFileNamedLikeASiteFileTheServerDidNotKeepIsNeverTakenForIt)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const struct {
        QString sent;
        QString owners;
    } cases[] = {
        { QStringLiteral("kept.html"), QStringLiteral("Kept.html") },
        { QStringLiteral("my notes.txt"), QStringLiteral("my-notes.txt") },
        { QStringLiteral("caf\u00e9.html"), QStringLiteral("cafes.html") },
    };
    const auto bytesOf = [](const QString& name) { return "<p>" + name.toUtf8() + "</p>" + QByteArray(300, 'k'); };
    for (const auto& c : cases) {
        // The same length in bytes: only the listing before the upload tells them apart.
        ASSERT_EQ(c.sent.toUtf8().size(), c.owners.toUtf8().size());
        placeOnTheServer(c.owners, bytesOf(c.sent));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        writeAll(folder + QStringLiteral("/files/") + c.sent, bytesOf(c.sent));
        lieAbout(c.sent, QStringLiteral("nothing"));
        for (int run = 0; run < 2; ++run) {
            const PublishObserver::Ending* ending = publish(true);
            ASSERT_TRUE(ending) << reports.story().toStdString();
            EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << ending->detail.toStdString();
            ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
            EXPECT_EQ(ending->failures.first().path, c.sent);
            EXPECT_EQ(ending->failures.first().why,
                QStringLiteral("The server said it stored \"") + c.sent + QStringLiteral("\" but holds none; it is sent again at the next publication."));
            EXPECT_FALSE(document.lastXmlD()->filePaths().contains(c.owners)) << run;
            for (const auto& owners : cases)
                EXPECT_EQ(readAll(served() + QLatin1Char('/') + owners.owners), bytesOf(owners.sent)) << owners.owners.toStdString() << " after run " << run;
        }
    }
    // Told the truth again, the server takes the site's files beside the owner's.
    lieAbout(QString(), QString());
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    for (const auto& c : cases) {
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + c.sent), bytesOf(c.sent)) << c.sent.toStdString();
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + c.owners), bytesOf(c.sent)) << c.owners.toStdString();
    }
    EXPECT_EQ(leftoverRecord(), QString());
}

LQ_ON_EVERY_ROAD(UntrueServers);

namespace {

class FTPServerAnswers : public AnsweringServers {
protected:
    // The server's FEAT offers XSHA256 and its answer (as `answers` tells)
    // holds none of that length: the files arrive, proven by their sizes,
    // and the log says so.
    void expectTheSizeAsTheProof(const QString& answers)
    {
        ftp.answers = answers;
        if (!startLyingRoad())
            GTEST_SKIP() << "server unavailable: " << why.toStdString();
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
};

} // namespace

TEST_P(FTPServerAnswers, AnFTPServerThatSetsNoTimeHasTheOldFileOfTheSameSecondFoundByItsDigest)
{
    // No MFMT, a digest: where the upload's own time is the old file's,
    // the server's digest of the file's name after the rename tells.
    ftp.answers = QStringLiteral("digest");
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    expectTheOldFileOfTheSameSizeFound(QString(), true);
}

TEST_P(FTPServerAnswers, AnFTPServerWithoutMLSTStillHasTheOldFileFound)
{
    // Its FEAT offers SIZE, MDTM and a digest, no MLST: each file is read
    // back by SIZE and MDTM.
    ftp.answers = QStringLiteral("digest");
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    expectTheOldFileOfTheSameSizeFound(QString());
}

TEST_P(FTPServerAnswers, AnFTPServerThatTellsNoTimeHasTheRenameProvenByTheTemporaryName)
{
    // No MLST, no MDTM: only the temporary name, asked about with the
    // rename, tells whether the file was renamed into place.
    ftp.answers = QStringLiteral("no time");
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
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
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + page), "10.00 EUR due 2026-12-10");
    // The temporary file it kept was removed.
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    EXPECT_EQ(leftoverRecord(), QString());
    expectTheNextPublicationToSendTheRest();
}

TEST_P(FTPServerAnswers, AServerThatStoresATabAsAnUnderscoreIsANamedFailureAndItsOtherFileRemoved)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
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
    EXPECT_FALSE(heldWithDigests(*document.lastXmlD()).contains(name));
    ASSERT_TRUE(document.lastXmlD()->fileAt(name));
    EXPECT_TRUE(document.lastXmlD()->fileAt(name)->heldOnProof());

    lieAbout(QString(), QString());
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + name), "a file whose name holds a tab");
    // The file it made under the other name is gone.
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}

TEST_P(FTPServerAnswers, OnAServerThatIgnoresCaseAFileSentWaitsForTheRemovalOfItsNameInAnotherCase)
{
    // The server finds names without regard to case and is slow to remove
    // a file; the publication has files enough for the tool to take
    // several at once.
    ftp.answers = QStringLiteral("nocase");
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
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
    EXPECT_EQ(readAll(served() + QStringLiteral("/offer.html")), "<p>the offer as it is now</p>");
    expectTheBuiltSite({});
}

TEST_P(FTPServerAnswers, ADigestOfferedAndRefusedLeavesTheSizeAsTheProofAndSaysSo)
{
    expectTheSizeAsTheProof(QStringLiteral("refused digest"));
}

TEST_P(FTPServerAnswers, ADigestOfferedInAnotherLengthLeavesTheSizeAsTheProofAndSaysSo)
{
    expectTheSizeAsTheProof(QStringLiteral("short digest"));
}

TEST_P(FTPServerAnswers, AServerListingAMissingFolderAsEmptyGetsTheFoldersMadeAndEveryFile)
{
    // The destination's folder and two above it are not on the server, and
    // the server lists each of them as an empty folder.
    ftp.answers = QStringLiteral("empty listing");
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    document.location()->setFtpFolder(QStringLiteral("nested/deeper/site"));
    SiteBuildRun build(document);
    ASSERT_TRUE(build.wait(120000)) << build.why.toStdString();
    const PublishObserver::Ending* ending = send(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_TRUE(ending->failures.isEmpty()) << reports.story().toStdString();
    const QString arrived = ftp.root() + QStringLiteral("/nested/deeper/site");
    const QStringList files = filesBelow(homepage());
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(filesBelow(arrived), withMark(files)) << ftp.log().toStdString();
    for (const QString& path : files)
        EXPECT_EQ(readAll(arrived + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
    // The server did list a missing folder as an empty one (the site's own
    // folder is made with the mark of the publication, before any listing).
    EXPECT_TRUE(ftp.log().contains(QStringLiteral("listed the missing folder ") + arrived + QStringLiteral("/bitmaps as empty")))
        << ftp.log().toStdString();
}

namespace {

// The commands the server's log shows for one file of a publication: on
// the session that renamed it into place, those naming it or the temporary
// name it was sent under, and the one that opened the data connection of
// its upload (a TYPE between them, the connection's switch back to binary
// after a listing, is not the file's). `talk` is the log of a server that
// logs every command.
QStringList commandsForFile(const QString& talk, const QString& name)
{
    static const QRegularExpression line(QStringLiteral("(\\S+:\\d+)-\\[[^\\]]*\\] command (\\S+) ?(.*)$"));
    struct Command {
        QString session, verb, argument;
    };
    QList<Command> commands;
    for (const QString& text : talk.split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
            commands.append({ match.captured(1), match.captured(2).toUpper(), match.captured(3) });
    const QString ending = QLatin1Char('/') + name;
    QString session;
    QString temporary;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (commands[i].verb != QStringLiteral("RNTO") || !commands[i].argument.endsWith(ending))
            continue;
        session = commands[i].session;
        // The temporary name (a STOR may name it by a relative path).
        for (qsizetype j = i - 1; j >= 0 && temporary.isEmpty(); --j)
            if (commands[j].session == session && commands[j].verb == QStringLiteral("RNFR"))
                temporary = commands[j].argument.section(QLatin1Char('/'), -1);
    }
    if (temporary.isEmpty())
        return { QStringLiteral("no rename to ") + name };
    QStringList named;
    QString before;
    for (const Command& command : commands) {
        if (command.session != session)
            continue;
        const bool itsOwn = command.argument.endsWith(ending) || command.argument.endsWith(QLatin1Char('/') + temporary) || command.argument == temporary;
        if (itsOwn && command.verb == QStringLiteral("STOR") && (before == QStringLiteral("EPSV") || before == QStringLiteral("PASV")))
            named.append(before);
        if (itsOwn)
            named.append(command.verb);
        // The switch to binary after a listing is the listing's.
        if (command.verb != QStringLiteral("TYPE"))
            before = command.verb;
    }
    return named;
}

} // namespace

// A file the record says is new costs five commands: its upload and the
// opening of its data connection, the rename, and the reading of what its
// name then holds; nothing of the name is read before, and no time is set.
// A changed file keeps the proof by its time: its old name read, the
// upload's time set.
TEST_P(FTPServerAnswers, ANewFileCostsFiveCommandsAndAChangedOneKeepsItsTimeProof)
{
    ftp.logCommands = true;
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    writeAll(folder + QStringLiteral("/files/invoice.txt"), "10.00 EUR due 2026-12-10");
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();

    writeAll(folder + QStringLiteral("/files/invoice.txt"), "12.50 EUR due 2027-01-31");
    writeAll(folder + QStringLiteral("/files/extras.html"), "<p>the extras page</p>");
    const qsizetype before = ftp.log().size();
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    expectTheBuiltSite({});
    const QString talk = ftp.log().mid(before);

    const QStringList added = commandsForFile(talk, QStringLiteral("extras.html"));
    EXPECT_EQ(added, QStringList({ QStringLiteral("EPSV"), QStringLiteral("STOR"), QStringLiteral("RNFR"), QStringLiteral("RNTO"), QStringLiteral("MLST") }))
        << talk.toStdString();
    // The changed file: its upload's time set, and its old name read
    // before the rename as after it.
    const QStringList changed = commandsForFile(talk, QStringLiteral("invoice.txt"));
    const QString shown = changed.join(QLatin1Char(' '));
    ASSERT_TRUE(changed.contains(QStringLiteral("RNFR"))) << shown.toStdString() << talk.toStdString();
    EXPECT_TRUE(changed.mid(0, changed.indexOf(QStringLiteral("RNFR"))).contains(QStringLiteral("MFMT"))) << shown.toStdString();
    EXPECT_GE(changed.mid(0, changed.indexOf(QStringLiteral("RNFR"))).count(QStringLiteral("MLST")), 2) << shown.toStdString();
    EXPECT_EQ(changed.mid(changed.indexOf(QStringLiteral("RNFR"))), QStringList({ QStringLiteral("RNFR"), QStringLiteral("RNTO"), QStringLiteral("MLST") }))
        << shown.toStdString();
}

// A page new to the record, at a name where the owner put a file of its
// size by hand, to a server that answers the rename as done and keeps the
// upload under its temporary name: the owner's file is not taken for the
// page. The run names it, the record holds no digest of the page for the
// owner's bytes, the upload's temporary file is gone, and the next run,
// told the truth, sends the page.
TEST_P(FTPServerAnswers, ANewNameHoldingAnOwnersFileOfItsSizeIsProvenOnlyByItsFreedTemporaryName)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

    const QString page = QStringLiteral("latest.html");
    const QByteArray owners = QByteArray("<p>latest.html: the owner's own news, put there by hand</p>").leftJustified(96, ' ');
    const QByteArray sites = QByteArray("<p>latest.html: the site's page of the same size</p>").leftJustified(96, ' ');
    ASSERT_EQ(owners.size(), 96);
    ASSERT_EQ(sites.size(), 96);
    const QString sitesDigest = QString::fromLatin1(QCryptographicHash::hash(sites, QCryptographicHash::Md5).toHex());
    placeOnTheServer(page, owners);
    writeAll(folder + QStringLiteral("/files/") + page, sites);
    lieAbout(page, QStringLiteral("kept"));
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << ending->detail.toStdString();
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
    EXPECT_EQ(ending->failures.first().path, page);
    EXPECT_EQ(ending->failures.first().why,
        QStringLiteral("The server said it stored \"latest.html\" but still holds the file it had under its name, not the file sent; it is sent again at "
                       "the next publication."));
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + page), owners);
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    const XmlF* held = stored->fileAt(page);
    EXPECT_TRUE(!held || held->md5() != sitesDigest) << "the record holds the page's digest for the owner's bytes";
    // The upload's temporary file went, and with it its line on record.
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    EXPECT_EQ(leftoverRecord(), QString());

    lieAbout(QString(), QString());
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + page), sites);
    stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    held = stored->fileAt(page);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->md5(), sitesDigest);
    EXPECT_EQ(leftoverRecord(), QString());
}

// The server drops a file's rename while the owner puts a file of their
// own beside it, named like it, of its size (it appears as the upload
// ends): that file is never taken for the upload, so no publication
// removes it, whether the names differ in case alone or in a character
// servers replace.
TEST_P(FTPServerAnswers, AnOwnersLikeNamedFileThatAppearsWhileAFileGoesIsNeverTakenForIt)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const struct {
        QString sent;
        QString owners;
    } cases[] = {
        { QStringLiteral("kept.html"), QStringLiteral("Kept.html") },
        { QStringLiteral("my notes.txt"), QStringLiteral("my_notes.txt") },
    };
    const auto sitesBytes = [](const QString& name) { return "<p>" + name.toUtf8() + ": the site's</p>" + QByteArray(300, 's'); };
    const auto ownersBytes = [&](const QString& name) { return QByteArray("<p>" + name.toUtf8() + ": mine</p>").leftJustified(sitesBytes(name).size(), 'o'); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        ASSERT_EQ(sitesBytes(c.sent).size(), ownersBytes(c.sent).size());
        writeAll(folder + QStringLiteral("/files/") + c.sent, sitesBytes(c.sent));
        lieAbout(c.sent, QStringLiteral("appears"));
        ftp.appearBeside(c.owners, ownersBytes(c.sent));
        const PublishObserver::Ending* ending = publish(true);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << ending->detail.toStdString();
        ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
        EXPECT_EQ(ending->failures.first().path, c.sent);
        EXPECT_EQ(ending->failures.first().why,
            QStringLiteral("The server said it stored \"") + c.sent + QStringLiteral("\" but holds none; it is sent again at the next publication."));
        EXPECT_FALSE(document.lastXmlD()->filePaths().contains(c.owners));
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + c.owners), ownersBytes(c.sent));
    }
    // Told the truth again, the server takes the site's files beside the
    // owner's, which stay.
    lieAbout(QString(), QString());
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    for (const auto& c : cases) {
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + c.sent), sitesBytes(c.sent)) << c.sent.toStdString();
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + c.owners), ownersBytes(c.sent)) << c.owners.toStdString();
    }
    EXPECT_EQ(leftoverRecord(), QString());
}

LQ_ON_ROAD(FTPServerAnswers, Road::FTP);

namespace {

class SFTPServerAnswers : public AnsweringServers {
protected:
    // A page published, then changed while the server lists its folder as
    // the lie says, under the limits `bound` sets: the changed file is a
    // failure with the words, the server keeps the page it had, the record
    // names it without claiming its content, nothing of ours is left, and
    // the next publication sends it.
    void expectAListingFailureNamed(const QString& lie, const std::function<void(lq::TransferLimits&)>& bound, const QString& words)
    {
        writeAll(folder + QStringLiteral("/files/invoice.txt"), "10.00 EUR");
        const PublishObserver::Ending* ending = publish(false);
        ASSERT_TRUE(ending);
        ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

        const lq::TransferLimits saved = lq::transferLimits();
        lq::TransferLimits limits = saved;
        bound(limits);
        lq::setTransferLimits(limits);
        writeAll(folder + QStringLiteral("/files/invoice.txt"), "12.50 EUR, due soon");
        lieAbout(QString(), lie);
        ending = publish(true);
        lq::setTransferLimits(saved);
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
        ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
        EXPECT_EQ(ending->failures.first().path, QStringLiteral("invoice.txt"));
        EXPECT_TRUE(ending->failures.first().why.contains(words)) << ending->failures.first().why.toStdString();
        EXPECT_EQ(readAll(served() + QStringLiteral("/invoice.txt")), "10.00 EUR");
        const std::shared_ptr<XmlD> stored = document.lastXmlD();
        ASSERT_TRUE(stored);
        const XmlF* held = stored->fileAt(QStringLiteral("invoice.txt"));
        ASSERT_TRUE(held) << "the record forgot a file the server holds";
        EXPECT_TRUE(held->contentUnknown()) << held->md5().toStdString();
        EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
        EXPECT_EQ(leftoverRecord(), QString());
        expectTheNextPublicationToSendTheRest();
    }
};

} // namespace

TEST_P(SFTPServerAnswers, AnSFTPServerThatSetsNoTimeYetSaysItDidHasAWholeFileConfirmed)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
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
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + name), bytes);
    EXPECT_TRUE(document.lastXmlD()->filePaths().contains(name));
    expectTheBuiltSite({});
    EXPECT_EQ(leftoverRecord(), QString());
}

TEST_P(SFTPServerAnswers, AnSFTPServerThatSetsNoTimeStillHasEveryFileProvenAndTheOldFileFound)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // The server refuses the time the tool sets on what it sent: each file
    // is proven by what the server tells of it instead.
    expectTheOldFileOfTheSameSizeFound(QStringLiteral("notime"));
}

TEST_P(SFTPServerAnswers, AnSFTPServerWithOnlyAnRSAKeyIsNamedWithoutRetry)
{
    // The user was never asked about the server's key.
    sftp.hostKeyType = QStringLiteral("rsa");
    if (!sftp.start())
        GTEST_SKIP() << "server unavailable: " << sftp.why.toStdString();
    destine(document);
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    EXPECT_TRUE(ending->detail.contains(QStringLiteral("offers only an RSA host key signed with SHA-2, which this program cannot use")))
        << ending->detail.toStdString();
    EXPECT_FALSE(ending->retry);
    EXPECT_FALSE(QFileInfo::exists(served()));
}

TEST_P(SFTPServerAnswers, AnSFTPFolderListingThatNeverEndsIsANamedFailureAndTheRunGoesOn)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // Every reading of a folder is answered with no name and no end.
    expectAListingFailureNamed(
        QStringLiteral("emptyreaddir"), [](lq::TransferLimits& limits) { limits.listingRequests = 200; },
        QStringLiteral("The folder site cannot be listed: the server's listing went on for more than 200 requests, so it was not read further"));
}

// A server that brings one name every half second trips no bound of names,
// bytes, requests or stalls for hours: the listing takes no longer in all
// than one request may, and the file that waited for it is a named failure.
TEST_P(SFTPServerAnswers, AnSFTPFolderListingThatDripsNamesEndsWithinOneRequestsTime)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    expectAListingFailureNamed(
        QStringLiteral("dripreaddir"), [](lq::TransferLimits& limits) { limits.baseSeconds = 4; },
        QStringLiteral("The folder site cannot be listed: the server's listing took more than 4 seconds, so it was not read further"));
}

TEST_P(SFTPServerAnswers, AnSFTPServerAnsweringInAnotherVersionIsNamedAndNothingSent)
{
    if (!startLyingRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    lieAbout(QString(), QStringLiteral("version6"));
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    EXPECT_TRUE(ending->detail.contains(QStringLiteral("SFTP version 6, and this program speaks version 3 only"))) << ending->detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(served()));
}

LQ_ON_ROAD(SFTPServerAnswers, Road::SFTP);
