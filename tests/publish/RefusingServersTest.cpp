// What a publication says and leaves when the destination refuses part of
// it, on every road: a folder the account cannot write, a file or a rename
// the server refuses, a folder standing where a file goes. The files
// refused are named with why, everything else arrives, the record claims
// only what arrived, and the published file is never taken away. The site
// is the starter site, built by the document's own build and sent by the
// Publisher.
#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"
#include "publish/XmlD.h"

#include "support/DestinationRoads.h"
#include "support/HeldFiles.h"
#include "support/SiteBuildRun.h"

#include <QRegularExpression>

#include <unistd.h>

namespace {

QStringList refusedWithout(QStringList items, const QStringList& left)
{
    for (const QString& item : left)
        items.removeAll(item);
    return items;
}

QStringList pathsOf(const FileFailures& failures)
{
    QStringList paths;
    for (const FileFailure& failure : failures)
        paths.append(failure.path);
    return paths;
}

class RefusingServers : public DestinationRoadTest {
protected:
    // The text of the site's record of temporary files left on servers.
    QString leftoverRecord() const
    {
        const std::optional<QByteArray> text
            = DestinationRecords(lq::ConfinedFolder::open(folder)).temporaries(DestinationRecords::Temporaries::Server, QString());
        return text ? QString::fromUtf8(*text) : QString();
    }

    // A page published, then changed and published again while the server
    // refuses renames as the lie tells. Where the rename goes through once
    // the old file is aside, the new page is there; else the old one is
    // still there and the page is a named failure. Nothing is left under a
    // name of ours, and once renames go through again the next publication
    // sends what is missing.
    void expectThePublishedFileKept(const QString& lie, bool replaced)
    {
        sftp.relayed = true;
        if (!startRoad())
            GTEST_SKIP() << "server unavailable: " << why.toStdString();
        const QString page = QStringLiteral("prices.html");
        writeAll(folder + QStringLiteral("/files/") + page, "<p>10.00 EUR</p>");
        const PublishObserver::Ending* ending = publish(false);
        ASSERT_TRUE(ending);
        ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

        writeAll(folder + QStringLiteral("/files/") + page, "<p>12.50 EUR, and more</p>");
        lieAbout(QString(), lie);
        ending = publish(true);
        ASSERT_TRUE(ending);
        const QString held = served() + QLatin1Char('/') + page;
        if (replaced) {
            // The old file went aside, the new one took its name, and the old one went.
            EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
            EXPECT_EQ(readAll(held), "<p>12.50 EUR, and more</p>");
        } else {
            // The mark is renamed into place as every file is: where no
            // rename goes through, the run stops before its first change
            // and says why.
            EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
            EXPECT_TRUE(ending->detail.contains(QStringLiteral("could not be written, so nothing was changed there"))) << ending->detail.toStdString();
            EXPECT_TRUE(ending->detail.contains(QStringLiteral("The mark could not be replaced by its new copy"))) << ending->detail.toStdString();
            EXPECT_EQ(readAll(held), "<p>10.00 EUR</p>");
        }
        // Neither the upload nor the old file is left under a name of ours.
        EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
        EXPECT_EQ(leftoverRecord(), QString());

        // Renames go through again: the next publication sends the rest.
        lieAbout(QString(), QString());
        ending = publish(true);
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
        for (const QString& path : filesBelow(homepage()))
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
        EXPECT_EQ(leftoverRecord(), QString());
    }
};

} // namespace

// A folder of the site that the account may not write on the server: its
// files fail, named with why, and everything else arrives.
LQ_NEEDS(RefusingServers, AFolderTheAccountCannotWriteFailsItsFilesOnlyAndSaysWhy, Can::KeepOutOfAFolder);
TEST_P(RefusingServers, AFolderTheAccountCannotWriteFailsItsFilesOnlyAndSaysWhy)
{
    writeAll(folder + QStringLiteral("/files/locked/page.html"), "<p>in a folder the server will not let us write</p>");
    ftp.readOnlyFolder = QStringLiteral("site/locked");
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    if (::geteuid() != 0 && road != Road::FTP)
        GTEST_SKIP() << "only root can make a folder the server's account cannot write";
    // The site's folder is the server account's, the folder in it not.
    const QString serverFolder = served();
    if (road != Road::FTP) {
        QDir().mkpath(serverFolder + QStringLiteral("/locked"));
        testservers::runQuietly(QStringLiteral("/bin/chown"),
            { road == Road::WebDAV ? QStringLiteral("www-data:www-data") : sftp.user + QLatin1Char(':'), serverFolder });
    }
    SiteBuildRun build(document);
    ASSERT_TRUE(build.wait(120000)) << build.why.toStdString();

    const PublishObserver::Ending* ending = send(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(pathsOf(ending->failures), QStringList { QStringLiteral("locked/page.html") }) << reports.story().toStdString();
    const QString says = ending->failures.first().why;
    // apache's WebDAV answers a folder it cannot write with 500, which is all it tells.
    EXPECT_TRUE(says.startsWith(road == Road::WebDAV ? QStringLiteral("The server failed while handling \"locked/page.html\": it answered 500.")
                                                     : QStringLiteral("The server does not let this account write \"locked/page.html\": its folder is not writable.")))
        << says.toStdString();
    EXPECT_FALSE(says.contains(QStringLiteral("Password"), Qt::CaseInsensitive)) << says.toStdString();
    // One line says what arrived, then what did not and why, on the panel
    // and in the Activity log.
    EXPECT_TRUE(ending->detail.startsWith(QStringLiteral("Published "))) << ending->detail.toStdString();
    EXPECT_TRUE(ending->detail.contains(QStringLiteral(". 1 file(s) could not be sent or removed"))) << ending->detail.toStdString();
    EXPECT_TRUE(ending->detail.contains(says)) << ending->detail.toStdString();
    EXPECT_TRUE(reports.activity.contains(ending->detail)) << reports.story().toStdString();
    // Everything else arrived, and the record claims nothing more.
    const QStringList others = refusedWithout(filesBelow(homepage()), { QStringLiteral("locked/page.html") });
    EXPECT_EQ(refusedWithout(filesBelow(serverFolder), { QStringLiteral("locked/page.html") }), withMark(others));
    EXPECT_FALSE(QFileInfo::exists(serverFolder + QStringLiteral("/locked/page.html")));
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    QStringList recorded = heldWithDigests(*stored);
    recorded.sort();
    EXPECT_EQ(recorded, others);
    // The refused page stays on it only on proof of the bytes sent.
    ASSERT_TRUE(stored->fileAt(QStringLiteral("locked/page.html")));
    EXPECT_TRUE(stored->fileAt(QStringLiteral("locked/page.html"))->heldOnProof());
    EXPECT_EQ(stored->filePaths().size(), others.size() + 1);
}

// A server that refuses one file, with words of its own: the file is named
// with the server's answer and words, and everything else arrives.
LQ_NEEDS(RefusingServers, AFileTheServerRefusesIsQuotedWithTheServersWords, Can::RefuseOneFile);
TEST_P(RefusingServers, AFileTheServerRefusesIsQuotedWithTheServersWords)
{
    ftp.refusedName = QStringLiteral("index.html");
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    SiteBuildRun build(document);
    ASSERT_TRUE(build.wait(120000)) << build.why.toStdString();
    const PublishObserver::Ending* ending = send(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(pathsOf(ending->failures), QStringList { QStringLiteral("index.html") }) << reports.story().toStdString();
    EXPECT_EQ(ending->failures.first().why,
        QStringLiteral("The server did not accept \"index.html\": it answered 451. The server said: \"Requested action aborted: local error in "
                       "processing\"."));
    EXPECT_EQ(withMark(refusedWithout(filesBelow(homepage()), { QStringLiteral("index.html") })), filesBelow(served()));
}

// A server that refuses every rename, as an account without the right to
// rename: not even the mark takes its name, so the run stops before its
// first change, saying why, and the page that was published stays.
LQ_NEEDS(RefusingServers, ARefusedRenameNeverTakesAwayThePublishedFile, Can::RenameIntoPlace, Can::RefuseARename);
TEST_P(RefusingServers, ARefusedRenameNeverTakesAwayThePublishedFile)
{
    expectThePublishedFileKept(QStringLiteral("norename"), false);
}

// A server whose rule on names refuses one name (proftpd's
// PathDenyFilter): the page arrives in its folder under a temporary name
// and is refused its own. The run tells it as that name refused, in the
// server's words, never as a folder the account cannot write; nothing of
// ours is left, and the rest arrives.
LQ_NEEDS(RefusingServers, ANameTheServerRefusesIsToldAsThatNameRefusedNotItsFolder, Can::RenameIntoPlace, Can::RefuseARename);
TEST_P(RefusingServers, ANameTheServerRefusesIsToldAsThatNameRefusedNotItsFolder)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const QString page = QStringLiteral("forbidden.html");
    writeAll(folder + QStringLiteral("/files/") + page, "<p>a page whose name the server's rule refuses</p>");
    lieAbout(page, QStringLiteral("refuseonto"));
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(pathsOf(ending->failures), QStringList { page }) << ending->detail.toStdString();
    const QString says = ending->failures.first().why;
    EXPECT_TRUE(says.startsWith(QStringLiteral("The server refused the name \"forbidden.html\": it took the file into its folder under a temporary name, "
                                               "but would not store it under this one.")))
        << says.toStdString();
    EXPECT_TRUE(says.contains(road == Road::FTP ? QStringLiteral("Forbidden filename") : QStringLiteral("permission denied"))) << says.toStdString();
    EXPECT_FALSE(says.contains(QStringLiteral("folder is not writable"))) << says.toStdString();
    EXPECT_EQ(filesBelow(served()), withMark(refusedWithout(filesBelow(homepage()), { page })));
    EXPECT_EQ(leftoverRecord(), QString());
    EXPECT_FALSE(heldWithDigests(*document.lastXmlD()).contains(page));
    ASSERT_TRUE(document.lastXmlD()->fileAt(page));
    EXPECT_TRUE(document.lastXmlD()->fileAt(page)->heldOnProof());
}

// A server that never renames over a file (FTP's 550 to a rename onto a
// name that holds one; OpenSSH's plain rename, without
// "posix-rename@openssh.com"): the old file goes aside, the new one takes
// its name, and the old one goes.
LQ_NEEDS(RefusingServers, ARenameRefusedOverAFileGoesThroughOnceTheOldFileIsAside, Can::RenameIntoPlace, Can::RefuseARename, Can::MoveTheOldFileAside);
TEST_P(RefusingServers, ARenameRefusedOverAFileGoesThroughOnceTheOldFileIsAside)
{
    expectThePublishedFileKept(road == Road::SFTP ? QStringLiteral("noposix") : QStringLiteral("noreplace"), true);
}

// A folder stands on the server where the fourth of five files goes: the
// others arrive, the record holds only what arrived, and once the folder
// is gone Retry of "Only the changes" sends the one file that did not.
LQ_NEEDS(RefusingServers, ARefusedFileStoresThePartialTreeAndRetrySendsTheRest, Can::FTPTool);
TEST_P(RefusingServers, ARefusedFileStoresThePartialTreeAndRetrySendsTheRest)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    for (const char* name : { "a.html", "b.html", "c.html", "d.html", "e.html" })
        writeAll(folder + QStringLiteral("/files/") + QLatin1String(name), QByteArray("page ") + name);
    const QString blocker = served() + QStringLiteral("/d.html");
    QDir().mkpath(blocker + QStringLiteral("/inside"));
    ownedByTheServer(served());
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_TRUE(sender.taskError());
    EXPECT_EQ(sender.status1(), QStringLiteral("The publication stopped; Retry sends what did not arrive"));
    EXPECT_TRUE(sender.status2().contains(QStringLiteral("\"d.html\""))) << sender.status2().toStdString();
    EXPECT_TRUE(sender.retryVisible());
    const QStringList others = refusedWithout(filesBelow(homepage()), { QStringLiteral("d.html") });
    ASSERT_TRUE(document.lastXmlD());
    QStringList stored = heldWithDigests(*document.lastXmlD());
    stored.sort();
    EXPECT_EQ(stored, others);
    ASSERT_TRUE(document.lastXmlD()->fileAt(QStringLiteral("d.html")));
    EXPECT_TRUE(document.lastXmlD()->fileAt(QStringLiteral("d.html"))->heldOnProof());
    EXPECT_EQ(readAll(served() + QStringLiteral("/e.html")), QByteArray("page e.html"));

    QDir(blocker).removeRecursively();
    const PublishObserver::Ending* retried = reports.endingOf([&] { sender.retry(); });
    ASSERT_TRUE(retried) << reports.story().toStdString();
    EXPECT_EQ(retried->outcome, PublishObserver::Outcome::Published) << retried->detail.toStdString();
    EXPECT_FALSE(sender.taskError()) << sender.status2().toStdString();
    // The files it sent, each without the temporary name it went to.
    QStringList sent = sender.debugLog().split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^PUT ")));
    sent.replaceInStrings(QRegularExpression(QStringLiteral(" \\S*\\.lq-[0-9a-f]{16}\\.tmp$")), QString());
    EXPECT_EQ(sent, QStringList({ QStringLiteral("PUT d.html") }));
    EXPECT_EQ(document.lastXmlD()->filePaths().size(), filesBelow(homepage()).size());
    EXPECT_EQ(readAll(served() + QStringLiteral("/d.html")), QByteArray("page d.html"));
}

// A file taken out of the site, where someone made a folder of its name on
// the server meanwhile: the folder and what it holds stay, and the
// publication says why.
TEST_P(RefusingServers, RemovingAPathThatIsAFolderOnTheServerSaysSoAndLeavesIt)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeAll(folder + QStringLiteral("/files/gone.txt"), "taken out of the site later");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    // Someone made a folder of that name on the server meanwhile.
    ASSERT_TRUE(QFile::remove(served() + QStringLiteral("/gone.txt")));
    placeOnTheServer(QStringLiteral("gone.txt/kept.txt"), "the user's own");
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/gone.txt")));
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(readAll(served() + QStringLiteral("/gone.txt/kept.txt")), "the user's own");
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << ending->line.toStdString();
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
    EXPECT_EQ(ending->failures.first().why, QStringLiteral("\"gone.txt\" is a folder on the server, not a file, so it was not removed."));
}

LQ_ON_EVERY_ROAD(RefusingServers);
