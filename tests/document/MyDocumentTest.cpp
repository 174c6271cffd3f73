/*
 * Tests of MyDocument, the object that creates, opens, saves, copies, archives and reverts a site
 * folder, and of RevertController, which lists and trims the folder's snapshots. The
 * MyDocumentTest fixture writes a starter archive holding a site and a theme into a temporary
 * folder, and gives the document a clock that moves one minute on every call. Most tests call
 * makeNew first, then change the document or the files on disk and check both what the document
 * answers and what the folder holds. The helpers snapshotOf, contentsOf and siteWithPages build
 * snapshots that are malformed or carry unwanted files, so a revert can be checked against the
 * folder's exact contents before and after.
 */
#include "document/MyDocument.h"
#include "document/RevertController.h"
#include "model/core/ElementFiles.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/FileHelpers.h"
#include "platform/Process.h"
#include "platform/Zip.h"
#include "publish/DestinationRecords.h"
#include "publish/PublicationMark.h"
#include "publish/XmlD.h"
#include "publish/XmlLocation.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The four files a saved site folder keeps at its top level; the tests check them for presence,
// mode, bytes and write times.
const QStringList fourSiteFiles { QStringLiteral("site.xmlbase"), QStringLiteral("theme.xmlbase"), QStringLiteral("location.xmlbase"),
    QStringLiteral("rss.xmlbase") };

// Answers the names of the plain files directly in the site's revert folder, sorted by name rather
// than by date. A file that is not a snapshot counts too, which
// TheVersionListKeepsEditedCommentsAndLeavesOtherFilesOnDisk relies on.
QStringList snapshots(const QString& folder)
{
    return QDir(folder + QStringLiteral("/revert")).entryList(QDir::Files, QDir::Name);
}

// A site document made from a starter archive the test writes itself.
class MyDocumentTest : public ::testing::Test {
protected:
    // Writes a starter folder with a new site and an empty theme, then zips both files into
    // default.qvzip. Only the archive is used later. The site folder itself is not made here, so a
    // test can put files there before the document creates it.
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        const QString starter = work.filePath(QStringLiteral("starter"));
        ASSERT_TRUE(QDir().mkpath(starter));
        auto site = XmlSite::create();
        site->newDocument();
        // The starter's value is 1. Tests set it to 0, so which version of the site is loaded or
        // on disk can be read from this one attribute.
        site->setDisableImageWell(1);
        ASSERT_TRUE(lq::saveToFile(*site, starter + QStringLiteral("/site.xmlbase")));
        ASSERT_TRUE(lq::saveToFile(*XmlTheme::create(), starter + QStringLiteral("/theme.xmlbase")));
        archive = work.filePath(QStringLiteral("default.qvzip"));
        ASSERT_TRUE(lq::zipAdd(archive, starter, QStringLiteral("site.xmlbase"), false));
        ASSERT_TRUE(lq::zipAdd(archive, starter, QStringLiteral("theme.xmlbase"), false));
        // The name holds a space, so every path built from it passes through code that must cope
        // with spaces.
        folder = work.filePath(QStringLiteral("My Site.lqxl"));
        // Each save one minute after the one before: no two in one second.
        document.setNow([this] { return clock = clock.addSecs(60); });
    }

    // A failed ASSERT inside a helper only leaves the helper, so a test goes on after a failed
    // makeNew and fails again at its own checks.
    void makeNew() { ASSERT_TRUE(document.newDocumentFromArchive(folder, archive)) << document.lastError().toStdString(); }

    // Real snapshot archives dated one day apart, oldest first, with comments where given.
    void makeSnapshots(int count, const QHash<int, QString>& comments = {})
    {
        // The revert folder is emptied first, so it holds exactly the snapshots made here, and the
        // one makeNew wrote is gone.
        QDir(folder + QStringLiteral("/revert")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/revert")));
        // Snapshot i is dated i days after this start. Index 0 is the oldest and count−1 the
        // newest, and the trimming tests count on that order.
        const QDateTime first(QDate(2020, 1, 1), QTime(13, 0, 0));
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("/revert/") + MyDocument::snapshotName(first.addDays(i)) + QStringLiteral(".qvzip");
            // Each snapshot holds only the current site.xmlbase. That is enough for listing,
            // ordering and trimming, but not for a revert.
            ASSERT_TRUE(lq::zipAdd(path, folder, QStringLiteral("site.xmlbase"), false));
            // Only the indexes given in the hash get a zip comment. The others stay uncommented,
            // so they are the ones trimming may remove.
            if (comments.contains(i)) {
                ASSERT_TRUE(lq::setZipComment(path, comments.value(i)));
            }
        }
    }

    // Members are destroyed in reverse order, so the document goes before the temporary folder and
    // its files are released before the folder is removed.
    QTemporaryDir work;
    QString archive;
    QString folder;
    // The clock is advanced before it is answered, so the first time the document reads is one
    // minute after this start, and after each save the member holds the last time it handed out.
    QDateTime clock { QDate(2026, 12, 7), QTime(23, 0, 0) };
    MyDocument document;
};

} // namespace

// Snapshot names use English weekday and month abbreviations, a comma before the year, and a
// twelve-hour clock with underscores between the fields. Hour 23 is shown as 11 PM and hour 0 as
// 12 AM.
TEST(MyDocumentNames, SnapshotNamesAreEnglishTwelveHourDates)
{
    EXPECT_EQ(MyDocument::snapshotName(QDateTime(QDate(2026, 12, 7), QTime(23, 29, 17))), QStringLiteral("Mon Dec 07,2026 11_29_17 PM"));
    EXPECT_EQ(MyDocument::snapshotName(QDateTime(QDate(2026, 3, 1), QTime(0, 5, 9))), QStringLiteral("Sun Mar 01,2026 12_05_09 AM"));
}

// Creating a site from the archive lays out the files and folders, writes one snapshot and leaves
// the document unedited, with the starter's values loaded.
TEST_F(MyDocumentTest, ANewSiteHasItsFilesFoldersAndFirstSnapshot)
{
    makeNew();
    for (const QString& name : fourSiteFiles)
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + name).isFile()) << name.toStdString();
    for (const char* name : { "pictures", "temp", "bitmaps2", "revert", "homepage/pictures", "homepage/bitmaps", "files" })
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isDir()) << name;
    const QStringList first = snapshots(folder);
    ASSERT_EQ(first.size(), 1);
    // Hours 01 to 12 and a closing AM or PM pin the twelve-hour form. The .qvzip suffix must
    // follow at once.
    static const QRegularExpression dated(QStringLiteral(
        "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9],[0-9]{4} (0[1-9]|1[0-2])_[0-5][0-9]_[0-5][0-9] (AM|PM)\\.qvzip$"));
    EXPECT_TRUE(dated.match(first.first()).hasMatch()) << first.first().toStdString();
    EXPECT_EQ(document.fileName(), folder);
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(document.site()->disableImageWell(), 1);
    // A new site publishes to a folder until a server is chosen.
    EXPECT_EQ(document.location()->serverType(), XmlLocation::LocalFolder);

    // A save with a comment makes a newer snapshot that carries it.
    document.site()->setDisableImageWell(0);
    // Changing a site attribute marks the document edited. The save below clears that mark again.
    EXPECT_TRUE(document.isDocumentEdited());
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("hello")));
    EXPECT_FALSE(document.isDocumentEdited());
    const QStringList both = snapshots(folder);
    ASSERT_EQ(both.size(), 2);
    // clock now holds the time the save last read, so the expected name is built from it. This
    // holds only if the snapshot is named from that last reading.
    const QString newest = folder + QStringLiteral("/revert/") + MyDocument::snapshotName(clock) + QStringLiteral(".qvzip");
    ASSERT_TRUE(both.contains(QFileInfo(newest).fileName()));
    // `unzip -z` prints the archive's comment after a header line, so the check looks for "hello"
    // as one whole line of the output.
    const lq::ProcessResult comment = lq::runProcess(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-z"), newest });
    ASSERT_TRUE(comment.succeeded());
    EXPECT_TRUE(QString::fromUtf8(comment.output).split(QLatin1Char('\n')).contains(QStringLiteral("hello")))
        << comment.output.toStdString();
    // It holds the site as saved, the theme, the theme bitmaps and its place
    // in the order of snapshots: the second.
    const lq::ProcessResult listing = lq::runProcess(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-Z1"), newest });
    // `unzip -Z1` lists the entry names one per line, in archive order. The trailing "sequence-2"
    // entry marks this archive as the second snapshot.
    EXPECT_EQ(QString::fromUtf8(listing.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList { QStringLiteral("site.xmlbase"), QStringLiteral("theme.xmlbase"), QStringLiteral("bitmaps2/"), QStringLiteral("sequence-2") }));
}

// Checks that the site folder and its revert folder are private to the owner (0700), and that the
// site files and snapshots are too (0600). An older folder that others could read is brought back
// to those modes by its next save.
TEST_F(MyDocumentTest, TheDocumentsFilesAndSnapshotsAreItsOwnersAlone)
{
    makeNew();
    // Checks the modes of the folder, the revert folder, the four files and every snapshot present
    // at the time of the call.
    const auto expectPrivate = [&](const char* when) {
        EXPECT_EQ(unixMode(folder), 0700) << when;
        EXPECT_EQ(unixMode(folder + QStringLiteral("/revert")), 0700) << when;
        for (const QString& name : fourSiteFiles)
            EXPECT_EQ(unixMode(folder + QLatin1Char('/') + name), 0600) << when << ": " << name.toStdString();
        for (const QString& snapshot : snapshots(folder))
            EXPECT_EQ(unixMode(folder + QStringLiteral("/revert/") + snapshot), 0600) << when << ": " << snapshot.toStdString();
    };
    expectPrivate("a new site");

    // A document of an older release, readable by everyone, is private after its next save.
    for (const QString& name : fourSiteFiles)
        ASSERT_TRUE(QFile::setPermissions(folder + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // These bits are mode 0755. The four files were set to 0644 just above, as a folder from an
    // older release might have them.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, open));
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/revert"), open));
    // A second document opens the same folder while the fixture's document still holds it. It gets
    // the fixture's clock, so its save is named one minute after the first snapshot.
    MyDocument older;
    ASSERT_TRUE(older.readFromFile(folder));
    older.setNow([this] { return clock = clock.addSecs(60); });
    // The saved location then holds a password, and the mode check below covers that file too.
    older.location()->setPassword(QStringLiteral("the destination's password"));
    ASSERT_TRUE(older.saveFileWithComment(folder, QStringLiteral("private now")));
    expectPrivate("a save");
    // One snapshot from makeNew and one from this save.
    EXPECT_EQ(snapshots(folder).size(), 2);

    // What was last published is the document's too. Storing it writes
    // nothing into the log file: a publication's run writes its last
    // record there, once (FolderPublication.ARunWritesItsRecordIntoTheLogFileOnce).
    auto published = XmlD::create();
    published->setName(QStringLiteral("homepage"));
    const QString mark = PublicationMark::newId();
    {
        // Collects the log lines written while it is alive. The block keeps that window to just
        // the two calls.
        LogCapture log;
        // The record is stored with a tree and then again with no tree under the same mark. The
        // read below still finds the mark, and the record's file must be 0600.
        older.setLastXmlD(published.get(), older.publishDestination().identity(), mark);
        older.setLastXmlD(nullptr, older.publishDestination().identity(), mark);
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).left(400).toStdString();
    }
    EXPECT_EQ(unixMode(folder + QLatin1Char('/') + DestinationRecords::recordName(older.publishDestination())), 0600);
    QString stored;
    // Passing nullptr for the tree reads back only the stored mark.
    ASSERT_TRUE(older.lastXmlD(older.publishDestination().identity(), nullptr, &stored));
    EXPECT_EQ(stored, mark);
}

TEST_F(MyDocumentTest, ANewSiteNeverOverwritesWhatIsThere)
{
    writeAll(folder + QStringLiteral("/keep.txt"), "mine");
    EXPECT_FALSE(document.newDocumentFromArchive(folder, archive));
    EXPECT_FALSE(document.lastError().isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { QStringLiteral("keep.txt") });
    EXPECT_EQ(document.site(), nullptr);
}

// Reopening reads the site, the location and its credentials, recreates the temp folder and cuts
// the snapshots to the 50 newest.
TEST_F(MyDocumentTest, OpenReadsTheFourTreesAndKeepsTheFiftyNewestSnapshots)
{
    makeNew();
    document.location()->setUsername(QStringLiteral("bob"));
    // A colon inside the password must come back exactly as it was saved.
    document.location()->setPassword(QStringLiteral("p:w"));
    ASSERT_TRUE(document.writeWithBackupToFile(folder));
    // 53 dated snapshots stand in the revert folder before the reopen, so three are over the
    // limit.
    makeSnapshots(53);
    QDir(folder + QStringLiteral("/temp")).removeRecursively();

    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(folder));
    EXPECT_FALSE(reopened.isDocumentEdited());
    EXPECT_EQ(reopened.fileName(), folder);
    EXPECT_EQ(reopened.site()->disableImageWell(), 1);
    EXPECT_EQ(reopened.location()->username(), QStringLiteral("bob"));
    EXPECT_EQ(reopened.location()->password(), QStringLiteral("p:w"));
    EXPECT_TRUE(reopened.siteNeedsRebuild()); // the caches were gone
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/temp")).isDir());
    EXPECT_EQ(reopened.location()->serverType(), XmlLocation::LocalFolder);
    // 53 − 50 = 3: indexes 0, 1 and 2, the oldest, are removed, and index 3 is the oldest one
    // kept.
    const QStringList kept = snapshots(folder);
    ASSERT_EQ(kept.size(), 50);
    const QDateTime first(QDate(2020, 1, 1), QTime(13, 0, 0));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(kept.contains(MyDocument::snapshotName(first.addDays(i)) + QStringLiteral(".qvzip"))) << i;
    EXPECT_TRUE(kept.contains(MyDocument::snapshotName(first.addDays(3)) + QStringLiteral(".qvzip")));
}

// A location file with a stored type keeps that type on open. One holding only a location and no
// type opens as MacAccount, not the LocalFolder a new site gets.
TEST_F(MyDocumentTest, AStoredDestinationKeepsItsTypeOrTheDefault)
{
    makeNew();
    struct Case {
        const char* stored;
        int serverType;
    };
    const Case cases[] = {
        {"<QZlocation serverType=\"3\"/>", XmlLocation::FTPServer},
        {"<QZlocation location=\"travel\"/>", XmlLocation::MacAccount},
    };
    for (const Case& c : cases) {
        // Each case overwrites location.xmlbase and is read by a fresh document, so no case sees
        // what the one before it left.
        writeAll(folder + QStringLiteral("/location.xmlbase"), c.stored);
        MyDocument reopened;
        ASSERT_TRUE(reopened.readFromFile(folder));
        EXPECT_EQ(reopened.location()->serverType(), c.serverType) << c.stored;
    }
}

TEST_F(MyDocumentTest, TheVersionListTrimsUncommentedSnapshotsBeyondTwenty)
{
    makeNew();
    // Newest first, the 21st and 23rd carry comments: indexes 4 and 2 oldest first.
    makeSnapshots(25, { { 4, QStringLiteral("keep me") }, { 2, QStringLiteral("and me") } });
    // The controller lists the document's revert folder and starts trimming when it finds more
    // than twenty uncommented snapshots. statusVisible stays true until the trim ends.
    RevertController versions(&document);
    versions.refreshFiles();
    EXPECT_EQ(versions.numberOfRows(), 25);
    EXPECT_TRUE(versions.statusVisible());
    const QDateTime first(QDate(2020, 1, 1), QTime(13, 0, 0));
    // Row 0 is the newest snapshot, index 24. The list shows its name with colons where the file
    // name has underscores.
    EXPECT_EQ(versions.objectValue(QStringLiteral("name"), 0), MyDocument::snapshotName(first.addDays(24)).replace(QLatin1Char('_'), QLatin1Char(':')));
    // Rows run newest first, so row 20 is index 25 − 1 − 20 = 4, the one commented "keep me".
    EXPECT_EQ(versions.objectValue(QStringLiteral("comment"), 20), QStringLiteral("keep me"));
    // Only the comment column can be edited. Names come from the file and cannot be changed here.
    EXPECT_TRUE(versions.shouldEditColumn(QStringLiteral("comment")));
    EXPECT_FALSE(versions.shouldEditColumn(QStringLiteral("name")));

    // Trimming runs through the event loop, so events are processed until the status hides.
    ASSERT_TRUE(processEventsUntil([&] { return !versions.statusVisible(); }));
    // The 20 newest (indexes 5 to 24) stay, along with the commented indexes 2 and 4: 22 remain,
    // and indexes 0, 1 and 3 are deleted from disk.
    EXPECT_EQ(versions.numberOfRows(), 22);
    EXPECT_EQ(snapshots(folder).size(), 22);
    for (int gone : { 0, 1, 3 })
        EXPECT_FALSE(snapshots(folder).contains(MyDocument::snapshotName(first.addDays(gone)) + QStringLiteral(".qvzip"))) << gone;

    // Twenty or fewer: nothing to trim.
    makeSnapshots(20);
    // Exactly twenty snapshots leave nothing to trim, so no status is shown.
    versions.refreshFiles();
    EXPECT_FALSE(versions.statusVisible());
    EXPECT_EQ(versions.numberOfRows(), 20);
    // A row index below zero is refused.
    EXPECT_FALSE(versions.revert(-1));
}

// A save that cannot write one of its files answers false, stays edited and names the file. It
// leaves the other files and the snapshots as they were.
TEST_F(MyDocumentTest, AFailedSaveAnswersNoAndKeepsTheOldFilesWhole)
{
    makeNew();
    const QByteArray savedSite = readAll(folder + QStringLiteral("/site.xmlbase"));
    const int before = snapshots(folder).size();
    document.site()->setDisableImageWell(0);

    // Something the program cannot replace stands in the way of one file.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/location.xmlbase")));
    // A folder with a file inside now stands where location.xmlbase was, so the save cannot
    // replace it with a file.
    writeAll(folder + QStringLiteral("/location.xmlbase/inside"), "x");
    EXPECT_FALSE(document.saveFileWithComment(folder, QStringLiteral("should not be claimed")));
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(document.lastError().contains(QStringLiteral("location.xmlbase"))) << document.lastError().toStdString();
    // site.xmlbase would have changed, yet it keeps its old bytes, so the save replaced no file
    // before it failed.
    EXPECT_EQ(readAll(folder + QStringLiteral("/site.xmlbase")), savedSite);
    EXPECT_EQ(snapshots(folder).size(), before);
    // The blocking folder is removed once the checks are done.
    QDir(folder + QStringLiteral("/location.xmlbase")).removeRecursively();
}

// A save writes only the files whose bytes change; the others stay the
// very files they were. A file changed on the disk meanwhile is written
// again, and a save that changes nothing leaves the folder as it was.
TEST_F(MyDocumentTest, ASaveWritesOnlyTheFilesWhoseBytesChange)
{
    makeNew();
    // Maps each of the four files to the pair of write-time numbers writeTimes gives for it. The
    // pairs are compared as a whole, so any change to either number counts as a rewrite.
    const auto filesOnDisk = [&] {
        QMap<QString, QPair<qint64, qint64>> files;
        for (const QString& name : fourSiteFiles)
            files.insert(name, writeTimes(folder).value(name));
        return files;
    };
    const QMap<QString, QPair<qint64, qint64>> made = filesOnDisk();

    document.site()->setDisableImageWell(0);
    ASSERT_TRUE(document.saveForPublication()) << document.lastError().toStdString();
    const QMap<QString, QPair<qint64, qint64>> saved = filesOnDisk();
    for (const QString& name : fourSiteFiles)
        EXPECT_EQ(saved.value(name) != made.value(name), name == QStringLiteral("site.xmlbase")) << name.toStdString();
    EXPECT_TRUE(readAll(folder + QStringLiteral("/site.xmlbase")).contains("disableImageWell=\"0\""));

    // Nothing changed: nothing is written, nothing is left behind.
    const QStringList versions = snapshots(folder);
    // Hidden entries are listed too, so a staging file left behind by the save would show up.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_TRUE(document.saveForPublication()) << document.lastError().toStdString();
    EXPECT_EQ(filesOnDisk(), saved);
    EXPECT_EQ(snapshots(folder), versions);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);

    // Another program changed a file: the save puts the document's bytes back.
    const QByteArray theme = readAll(folder + QStringLiteral("/theme.xmlbase"));
    // The theme file is changed on disk behind the document's back. The save must write the
    // document's bytes again while the other three files keep their times.
    writeAll(folder + QStringLiteral("/theme.xmlbase"), "changed elsewhere");
    ASSERT_TRUE(document.saveForPublication()) << document.lastError().toStdString();
    EXPECT_EQ(readAll(folder + QStringLiteral("/theme.xmlbase")), theme);
    const QMap<QString, QPair<qint64, qint64>> after = filesOnDisk();
    for (const QString& name : { QStringLiteral("site.xmlbase"), QStringLiteral("location.xmlbase"), QStringLiteral("rss.xmlbase") })
        EXPECT_EQ(after.value(name), saved.value(name)) << name.toStdString();
}

// The first save after the site is opened in a new run writes only the
// files whose bytes change too: a file that holds what the save would
// write, kept to its owner, stays the very file it was (forced onto the
// disk where it stands); one that others may read is written again, kept to
// its owner. What the save writes is what the document holds.
TEST_F(MyDocumentTest, TheFirstSaveOfAnOpenedSiteKeepsTheFilesItWouldNotChange)
{
    {
        // The document that creates the folder is destroyed at the end of this block, so the save
        // below comes from a document that only opened the folder.
        MyDocument made;
        ASSERT_TRUE(made.newDocumentFromArchive(folder, archive)) << made.lastError().toStdString();
    }
    // rss.xmlbase is made readable by group and others (0644). Even though its bytes will not
    // change, the save must write it again as a private file.
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/rss.xmlbase"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Bytes are taken before the reopen, so every file but site.xmlbase can be compared with them
    // after the save.
    const QMap<QString, QByteArray> bytes = [&] {
        QMap<QString, QByteArray> files;
        for (const QString& name : fourSiteFiles)
            files.insert(name, readAll(folder + QLatin1Char('/') + name));
        return files;
    }();
    const QMap<QString, QPair<qint64, qint64>> opened = writeTimes(folder);

    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
    reopened.site()->setDisableImageWell(0);
    ASSERT_TRUE(reopened.saveForPublication()) << reopened.lastError().toStdString();
    EXPECT_FALSE(reopened.isDocumentEdited());
    const QMap<QString, QPair<qint64, qint64>> saved = writeTimes(folder);
    for (const QString& name : fourSiteFiles) {
        SCOPED_TRACE(name.toStdString());
        // site.xmlbase is rewritten for its changed bytes, rss.xmlbase for its open mode.
        // theme.xmlbase and location.xmlbase must keep their times.
        const bool rewritten = name == QStringLiteral("site.xmlbase") || name == QStringLiteral("rss.xmlbase");
        EXPECT_EQ(saved.value(name) != opened.value(name), rewritten);
        EXPECT_EQ(QFileInfo(folder + QLatin1Char('/') + name).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        if (name != QStringLiteral("site.xmlbase"))
            EXPECT_EQ(readAll(folder + QLatin1Char('/') + name), bytes.value(name));
    }
    EXPECT_TRUE(readAll(folder + QStringLiteral("/site.xmlbase")).contains("disableImageWell=\"0\""));
    // The save's staging entries, named with the .lqtmp- prefix, must all be gone afterwards.
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral(".lqtmp-*") }, QDir::AllEntries | QDir::Hidden), QStringList());
}

TEST_F(MyDocumentTest, ASaveOntoAReadOnlyFolderAnswersNo)
{
    makeNew();
    const QByteArray savedSite = readAll(folder + QStringLiteral("/site.xmlbase"));
    const QByteArray savedTheme = readAll(folder + QStringLiteral("/theme.xmlbase"));
    document.site()->setDisableImageWell(0);
    const QFile::Permissions writable = QFileInfo(folder).permissions();
    // Owner read and execute only (0500), so no entry can be made in the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Some users or filesystems ignore the mode. If a probe file can still be made, the folder is
    // restored and the test is skipped, since its premise does not hold.
    const bool stillWritable = QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
    if (stillWritable) {
        QFile::remove(folder + QStringLiteral("/probe"));
        QFile::setPermissions(folder, writable);
        GTEST_SKIP() << "permissions do not hold for this user";
    }
    const bool saved = document.saveFileWithComment(folder, QString());
    // The mode is restored before any check, so the temporary folder can still be emptied and
    // removed when the test ends.
    QFile::setPermissions(folder, writable);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_FALSE(document.lastError().isEmpty());
    EXPECT_EQ(readAll(folder + QStringLiteral("/site.xmlbase")), savedSite);
    EXPECT_EQ(readAll(folder + QStringLiteral("/theme.xmlbase")), savedTheme);
}

TEST_F(MyDocumentTest, SaveAsMovesTheDocumentAndNeverOverwrites)
{
    makeNew();
    const QString taken = work.filePath(QStringLiteral("Taken.lqxl"));
    // The target already holds a site file, so Save As must refuse, leave that file alone and keep
    // the document at its old folder.
    writeAll(taken + QStringLiteral("/site.xmlbase"), "other");
    EXPECT_FALSE(document.saveAs(taken));
    EXPECT_EQ(readAll(taken + QStringLiteral("/site.xmlbase")), QByteArray("other"));
    EXPECT_EQ(document.fileName(), folder);

    const QByteArray oldSite = readAll(folder + QStringLiteral("/site.xmlbase"));
    document.site()->setDisableImageWell(0);
    const QString moved = work.filePath(QStringLiteral("Moved.lqxl"));
    ASSERT_TRUE(document.saveAs(moved)) << document.lastError().toStdString();
    EXPECT_EQ(document.fileName(), moved);
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(readAll(folder + QStringLiteral("/site.xmlbase")), oldSite);
    EXPECT_TRUE(readAll(moved + QStringLiteral("/site.xmlbase")).contains("disableImageWell=\"0\""));
    // Two snapshots in the new folder: the one the site was made with is carried over, and the
    // save adds its own.
    EXPECT_EQ(snapshots(moved).size(), 2);
}

TEST_F(MyDocumentTest, RevertTakesTheSnapshotAndMovesThePictureCounterPastThePictures)
{
    makeNew();
    // The only snapshot at this point is the one makeNew wrote, which holds the starter's value 1.
    const QString first = folder + QStringLiteral("/revert/") + snapshots(folder).first();
    document.site()->setDisableImageWell(0);
    ASSERT_TRUE(document.writeWithBackupToFile(folder));
    // Two files are put in the pictures folder. Only image7.jpg counts as a stored picture, so the
    // counter must become 7 + 1 = 8, and image12.png leaves it alone.
    writeAll(folder + QStringLiteral("/pictures/image7.jpg"), "picture");
    writeAll(folder + QStringLiteral("/pictures/image12.png"), "not a stored picture");

    ASSERT_TRUE(document.revertFromFile(first));
    EXPECT_EQ(document.site()->disableImageWell(), 1);
    EXPECT_EQ(document.site()->imageSeqTest(), 8);
    // After a revert the selection is reset to type 0 and the homepage.
    EXPECT_EQ(document.currentType(), 0);
    EXPECT_EQ(document.currentObject(), document.site()->homepage()->UUID());

    // A snapshot without a theme leaves the trees as they are.
    const QString partial = work.filePath(QStringLiteral("partial.qvzip"));
    // An archive with a site but no theme is refused. The same tree object stays loaded, so
    // nothing was swapped in.
    ASSERT_TRUE(lq::zipAdd(partial, folder, QStringLiteral("site.xmlbase"), false));
    XmlSite* before = document.site();
    EXPECT_FALSE(document.revertFromFile(partial));
    EXPECT_EQ(document.site(), before);
}

namespace {

// An archive of the given files (paths relative to a staging folder).
QString snapshotOf(const QString& where, const QString& name, const QHash<QString, QByteArray>& files)
{
    // Writes each file below a staging folder named <name>-files, with subfolders made from the
    // relative paths, then zips each top-level entry into <where>/<name>.qvzip.
    const QString staging = where + QLatin1Char('/') + name + QStringLiteral("-files");
    for (auto it = files.begin(); it != files.end(); ++it)
        writeAll(staging + QLatin1Char('/') + it.key(), it.value());
    const QString archive = where + QLatin1Char('/') + name + QStringLiteral(".qvzip");
    for (const QString& entry : QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(lq::zipAdd(archive, staging, entry, true)) << entry.toStdString();
    return archive;
}

// Every entry of the folder with its bytes (folders with none).
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    // Folders map to empty bytes, so comparing two results checks both which entries exist and
    // what every file holds.
    QMap<QString, QByteArray> contents;
    for (const QString& entry : lq::folderEntries(folder, true))
        contents.insert(entry, QFileInfo(folder + QLatin1Char('/') + entry).isDir() ? QByteArray() : readAll(folder + QLatin1Char('/') + entry));
    return contents;
}

// Answers the XML of a new site with the given number of pages under its homepage, for use as a
// snapshot's site.xmlbase.
QByteArray siteWithPages(int pages)
{
    auto site = XmlSite::create();
    site->newDocument();
    for (int i = 0; i < pages; ++i) {
        auto page = XmlAlbum::create();
        site->homepage()->addChild(page);
        page->newDocument();
    }
    return site->createXml().toUtf8();
}

} // namespace

TEST_F(MyDocumentTest, ARefusedSnapshotLeavesTheDocumentAndItsFolderAsTheyWere)
{
    makeNew();
    // Five pages are added and saved, so a wrong revert to a one-page site would show in the page
    // count after the reopen.
    for (int i = 0; i < 5; ++i) {
        auto page = XmlAlbum::create();
        document.site()->homepage()->addChild(page);
        page->newDocument();
    }
    ASSERT_TRUE(document.writeWithBackupToFile(folder));
    const int pages = int(document.webItems().size());
    const QByteArray theme = XmlTheme::create()->createXml().toUtf8();
    QByteArray notUtf8 = siteWithPages(1);
    // The bytes 0xff and 0xfe can never appear in UTF-8, so the text stops being valid UTF-8.
    notUtf8.insert(10, "\xff\xfe");

    struct Case {
        const char* what;
        QHash<QString, QByteArray> files;
    };
    // Each case is missing something a revert needs or has the wrong content: no theme, text that
    // is not UTF-8, a theme where the site should be, or the site and theme only inside a
    // subfolder. Every one must be refused with an error, leave the loaded tree in place and keep
    // the folder byte for byte.
    const std::vector<Case> cases {
        { "only a site", { { QStringLiteral("site.xmlbase"), siteWithPages(1) } } },
        { "a site that is no UTF-8", { { QStringLiteral("site.xmlbase"), notUtf8 }, { QStringLiteral("theme.xmlbase"), theme } } },
        { "a theme in the place of the site", { { QStringLiteral("site.xmlbase"), theme }, { QStringLiteral("theme.xmlbase"), theme } } },
        { "a site and theme only below a folder",
            { { QStringLiteral("sub/site.xmlbase"), siteWithPages(1) }, { QStringLiteral("sub/theme.xmlbase"), theme },
                { QStringLiteral("location.xmlbase"), "<QZlocation serverType=\"1\" location=\"evil.example\"/>" } } },
    };
    for (const Case& c : cases) {
        const QMap<QString, QByteArray> before = contentsOf(folder);
        XmlSite* site = document.site();
        // The case text, with hyphens for spaces, names both the archive and its staging folder,
        // so the cases do not share files.
        const QString snapshot = snapshotOf(work.path(), QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')), c.files);
        EXPECT_FALSE(document.revertFromFile(snapshot)) << c.what;
        EXPECT_FALSE(document.lastError().isEmpty()) << c.what;
        EXPECT_EQ(document.site(), site) << c.what;
        EXPECT_EQ(contentsOf(folder), before) << c.what;
    }
    // Not an archive at all.
    writeAll(work.filePath(QStringLiteral("broken.qvzip")), "PK but nothing more");
    const QMap<QString, QByteArray> before = contentsOf(folder);
    // Bytes that merely begin like a zip must be refused without touching the folder.
    EXPECT_FALSE(document.revertFromFile(work.filePath(QStringLiteral("broken.qvzip"))));
    EXPECT_EQ(contentsOf(folder), before);

    // The folder still opens with every page.
    MyDocument reopened;
    // A fresh document opens the folder with all the pages saved before the refused reverts.
    ASSERT_TRUE(reopened.readFromFile(folder));
    EXPECT_EQ(reopened.webItems().size(), pages);
}

TEST_F(MyDocumentTest, ARevertTakesOnlyTheDocumentsOwnFilesFromTheSnapshot)
{
    makeNew();
    // A location of the user's own, saved before the revert, so it can be compared afterwards.
    document.location()->setLocation(QStringLiteral("mine.example/site"));
    ASSERT_TRUE(document.writeWithBackupToFile(folder));
    const QByteArray location = readAll(folder + QStringLiteral("/location.xmlbase"));
    const QByteArray feed = readAll(folder + QStringLiteral("/rss.xmlbase"));
    // Beside a valid site, theme and theme bitmap, the snapshot carries a location, a feed, a
    // last-publication record, a script under homepage and an .htaccess under files. Of these,
    // only the site, the theme and bitmaps2 may reach the folder.
    const QString snapshot = snapshotOf(work.path(), QStringLiteral("hostile"),
        { { QStringLiteral("site.xmlbase"), siteWithPages(2) }, { QStringLiteral("theme.xmlbase"), XmlTheme::create()->createXml().toUtf8() },
            { QStringLiteral("bitmaps2/00000000000000A1.png"), "picture" },
            { QStringLiteral("location.xmlbase"), "<QZlocation serverType=\"1\" location=\"evil.example\"/>" },
            { QStringLiteral("rss.xmlbase"), "<QZrss publish=\"1\" title=\"evil\"/>" },
            { QStringLiteral("lastbom.xmlbase"), "<QZD name=\"homepage\"/>" },
            { QStringLiteral("homepage/evil.php"), "<?php system($_GET['c']); ?>" },
            { QStringLiteral("files/.htaccess"), "Options +ExecCGI" } });

    ASSERT_TRUE(document.revertFromFile(snapshot)) << document.lastError().toStdString();
    // The site comes from the snapshot (two pages) and the document is left unedited, while
    // location.xmlbase and rss.xmlbase keep the folder's bytes.
    EXPECT_EQ(document.webItems().size(), 2);
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(readAll(folder + QStringLiteral("/bitmaps2/00000000000000A1.png")), QByteArray("picture"));
    EXPECT_EQ(readAll(folder + QStringLiteral("/location.xmlbase")), location);
    EXPECT_EQ(readAll(folder + QStringLiteral("/rss.xmlbase")), feed);
    EXPECT_EQ(document.location()->location(), QStringLiteral("mine.example/site"));
    for (const char* name : { "homepage/evil.php", "files/.htaccess", "lastbom.xmlbase" })
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(name))) << name;
    // No private folder of the unpacking stays behind (the lock of the open document does).
    for (const QString& entry : lq::folderEntries(folder))
        EXPECT_TRUE(!entry.startsWith(QLatin1Char('.')) || entry == SiteLock::lockName) << entry.toStdString();

    // Reopening from disk shows that both the reverted site and the kept location were written,
    // not only held in memory.
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(folder));
    EXPECT_EQ(reopened.webItems().size(), 2);
    EXPECT_EQ(reopened.location()->location(), QStringLiteral("mine.example/site"));
}

TEST_F(MyDocumentTest, AFirstLayoutSiteOpensConverted)
{
    // An older layout: a single index.xml with the location element put into the site's text right
    // after its first '>'.
    ASSERT_TRUE(QDir().mkpath(folder));
    auto old = XmlSite::create();
    old->newDocument();
    old->setDisableImageWell(1);
    QString text = old->createXml();
    text.insert(text.indexOf(QLatin1Char('>')) + 1, QStringLiteral("<QZlocation location=\"old.example.org\" serverType=\"1\" />"));
    writeAll(folder + QStringLiteral("/index.xml"), text.toUtf8());

    // Opening converts the folder, writing site, theme and location files from index.xml.
    // rss.xmlbase only appears with the first save.
    ASSERT_TRUE(document.readFromFile(folder)) << document.lastError().toStdString();
    EXPECT_EQ(document.site()->disableImageWell(), 1);
    for (const char* name : { "site.xmlbase", "theme.xmlbase", "location.xmlbase" })
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isFile()) << name;
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/rss.xmlbase")));
    EXPECT_EQ(document.location()->location(), QStringLiteral("old.example.org"));
    ASSERT_TRUE(document.writeWithBackupToFile(folder));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/rss.xmlbase")).isFile());

    // A folder with nothing readable does not open.
    MyDocument empty;
    // Nothing is created at this path, so there is no site to read and the open answers false.
    EXPECT_FALSE(empty.readFromFile(work.filePath(QStringLiteral("Empty.lqxl"))));
}

TEST_F(MyDocumentTest, AFolderLastEditedByTheOlderReleaseWarnsAndCanReimport)
{
    makeNew();
    auto older = XmlSite::create();
    older->newDocument();
    older->setDisableImageWell(0);
    // Files in the older release's format, holding the other value (0). Making site.xml newer than
    // site.xmlbase causes the warning on open.
    writeAll(folder + QStringLiteral("/site.xml"), older->createXml().toUtf8());
    writeAll(folder + QStringLiteral("/theme.xml"), XmlTheme::create()->createXml().toUtf8());
    // The file is opened read-write only so that QFile can set its modification time.
    auto setModified = [](const QString& path, const QDateTime& time) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    setModified(folder + QStringLiteral("/site.xmlbase"), QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
    setModified(folder + QStringLiteral("/site.xml"), QDateTime(QDate(2020, 1, 2), QTime(12, 0)));

    QStringList titles;
    int answer = 0;
    // Each open uses a new document. The handler records the dialog's title, checks the button
    // order and answers with the button index held in answer: 0 for Continue, 1 for ReImport File.
    auto open = [&] {
        auto reopened = std::make_unique<MyDocument>();
        reopened->setChoiceHandler([&](const QString& title, const QString&, const QStringList& buttons) {
            titles.append(title);
            EXPECT_EQ(buttons, (QStringList { QStringLiteral("Continue"), QStringLiteral("ReImport File"), QStringLiteral("More Info Please") }));
            return answer;
        });
        EXPECT_TRUE(reopened->readFromFile(folder));
        return reopened;
    };
    // Continue keeps site.xmlbase, which still holds the starter's 1.
    EXPECT_EQ(open()->site()->disableImageWell(), 1); // Continue keeps the current files
    EXPECT_EQ(titles, QStringList { QStringLiteral("Lumenquill 2.0 Warning") });
    answer = 1;
    // ReImport File loads site.xml, so the value read is 0, and the second warning is recorded.
    auto reimported = open();
    EXPECT_EQ(reimported->site()->disableImageWell(), 0);
    EXPECT_EQ(titles.size(), 2);

    // Once saved, the current files are the newer ones: no more warning.
    ASSERT_TRUE(reimported->writeWithBackupToFile(folder));
    // After the save, site.xmlbase is newer than site.xml, so no choice is asked and the count of
    // titles stays at two.
    open();
    EXPECT_EQ(titles.size(), 2);
}

TEST_F(MyDocumentTest, SavesDropUnusedThemeBitmapsAndArchivesHoldTheDocument)
{
    makeNew();
    // A bitmap no theme uses, which the save below deletes, and a user file, which the archive
    // must carry.
    writeAll(folder + QStringLiteral("/bitmaps2/unused.png"), "png");
    writeAll(folder + QStringLiteral("/files/mine.txt"), "mine");
    ASSERT_TRUE(document.writeWithBackupToFile(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/bitmaps2/unused.png")));

    const QString archive = work.filePath(QStringLiteral("archive.zip"));
    // What was at the chosen place is replaced whole; the user's other files beside it stay.
    writeAll(archive, "an older archive");
    // A file beside the target whose name merely extends it must not be taken as the archive's own
    // temporary file.
    writeAll(archive + QStringLiteral(".part"), "the user's own");
    ASSERT_TRUE(document.archiveDocument(archive)) << document.lastError().toStdString();
    EXPECT_EQ(readAll(archive + QStringLiteral(".part")), "the user's own");
    // Staging entries with the .lqtmp- prefix must not be left beside the archive.
    EXPECT_EQ(QDir(work.path()).entryList(QStringList { QStringLiteral(".lqtmp-*") }, QDir::AllEntries | QDir::Hidden), QStringList());
    const lq::ProcessResult listing = lq::runProcess(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-Z1"), archive });
    ASSERT_TRUE(listing.succeeded());
    QStringList entries = QString::fromUtf8(listing.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    entries.sort();
    // Everything sits under the folder's own name. Only bitmaps2, files, pictures, site.xmlbase
    // and theme.xmlbase are packed, and no revert, temp, homepage, location or feed entry appears.
    EXPECT_EQ(entries, (QStringList { QStringLiteral("My Site.lqxl/bitmaps2/"), QStringLiteral("My Site.lqxl/files/"),
                           QStringLiteral("My Site.lqxl/files/mine.txt"), QStringLiteral("My Site.lqxl/pictures/"),
                           QStringLiteral("My Site.lqxl/site.xmlbase"), QStringLiteral("My Site.lqxl/theme.xmlbase") }));
}

TEST_F(MyDocumentTest, TheVersionListKeepsEditedCommentsAndLeavesOtherFilesOnDisk)
{
    makeNew();
    makeSnapshots(22);
    // A file without a snapshot name in the revert folder, which the list shows as "Not a qvzip"
    // and which trimming must leave on disk.
    writeAll(folder + QStringLiteral("/revert/notes.txt"), "not a snapshot");
    RevertController versions(&document);
    versions.refreshFiles();
    // 22 snapshots plus the notes file give 23 rows.
    ASSERT_EQ(versions.numberOfRows(), 23);
    // Newest first: row 21 is the second oldest snapshot; the file without a date sorts last.
    EXPECT_EQ(versions.objectValue(QStringLiteral("name"), 22), QStringLiteral("Not a qvzip"));
    EXPECT_EQ(versions.objectValue(QStringLiteral("comment"), 22), QStringLiteral("Not a qvzip"));
    // Only the comment column is editable, so the comment is written and the name change on the
    // next line is expected to do nothing.
    versions.setObjectValue(QStringLiteral("keep"), QStringLiteral("comment"), 21);
    versions.setObjectValue(QStringLiteral("ignored"), QStringLiteral("name"), 20);

    ASSERT_TRUE(processEventsUntil([&] { return !versions.statusVisible(); }));
    EXPECT_EQ(versions.numberOfRows(), 21);
    EXPECT_EQ(versions.objectValue(QStringLiteral("comment"), 20), QStringLiteral("keep"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/revert/notes.txt")));
    // The edited comment is written into the archive's own zip comment, not only into the list.
    EXPECT_EQ(lq::zipComment(versions.pathAtRow(20)).trimmed(), QStringLiteral("keep"));
    // snapshots() counts every file in the revert folder, the notes included.
    EXPECT_EQ(snapshots(folder).size(), 22); // 21 snapshots and the notes
}

// The site's text, which a build takes several times over, is always the
// text of the site as it is at that moment: after every change of its
// tree, and after the tree is replaced.
TEST_F(MyDocumentTest, TheSiteTextIsTheSiteAsItIsNow)
{
    // newDocument, unlike newDocumentFromArchive, takes no archive; the variable points the
    // program at the test's helper folder.
    qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_TEST_LIBEXEC));
    ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
    const QString first = folder + QStringLiteral("/revert/") + snapshots(folder).first();
    // Shared across the lambdas below, so the later changes act on the page the first one added.
    std::shared_ptr<XmlAlbum> added;
    struct Change {
        const char* what;
        std::function<void()> make;
        // The save is the only change expected to leave the text as it was.
        bool changesText = true;
    };
    const Change changes[] = {
        { "a page added",
            [&] {
                added = XmlAlbum::create();
                document.site()->homepage()->addChild(added);
                added->newDocument();
            } },
        { "the page renamed", [&] { added->setName(QStringLiteral("Renamed page")); } },
        // Changes the document does not count as edits, which the pages
        // written ahead of the queue still must see.
        { "the page given a file name", [&] { added->setFileName(QStringLiteral("second page.html")); } },
        { "the page left out of the menus", [&] { added->setShowInNav(false); } },
        { "a setting of the site", [&] { document.site()->setDisableImageWell(document.site()->disableImageWell() ? 0 : 1); } },
        { "the page removed", [&] { document.site()->homepage()->removeChild(added.get()); } },
        { "the site saved", [&] { ASSERT_TRUE(document.writeWithBackupToFile(folder)) << document.lastError().toStdString(); }, false },
        { "the site replaced by its first snapshot", [&] { ASSERT_TRUE(document.revertFromFile(first)) << document.lastError().toStdString(); } },
    };
    // The changes run in order and build on each other: renaming needs the added page, and the
    // revert needs the snapshot taken at the start.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // An ASSERT here stops the test at the first stale text, since every later change assumes
        // the ones before it took effect.
        ASSERT_EQ(document.siteText(), document.site()->createXml());
        const QString before = document.siteText();
        change.make();
        EXPECT_EQ(document.siteText(), document.site()->createXml());
        EXPECT_EQ(document.siteText() != before, change.changesText);
    }
}
