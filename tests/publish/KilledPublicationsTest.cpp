// Publications killed (SIGKILL) after the destination took their new mark.
// A second program (tests/programs/SiteHelper.cpp) publishes a site made
// from the shipped starter into a folder and is killed once the first new
// file arrived; on every road, the state a kill leaves the moment the
// destination shows the run's new id (the site's records and the
// destination's files as they are then) is put back after the run, and the
// next publication must take it from there: the record stored before the
// first change claims no content the run was about to send or replace, and
// still names every file the destination may hold, those it was about to
// replace or remove among them.
#include "publish/DestinationRecords.h"
#include "publish/PublicationMark.h"
#include "publish/PublishDestination.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include "support/AnsweringRelay.h"
#include "support/DestinationRoads.h"
#include "support/KilledRuns.h"
#include "support/Md5Text.h"
#include "support/SiteBuildRun.h"
#include "support/SiteHelperProcess.h"

#include <QDateTime>
#include <QDirIterator>
#include <QHash>

#include <algorithm>
#include <functional>
#include <utility>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace {

// A second program (tests/programs/SiteHelper.cpp) publishes a site of its
// own, which the fixture's document does not hold open, and is killed.
class KilledPublications : public DestinationRoadTest {
protected:
    // The user's own files, enough of them that a publication takes a while
    // (named "<name><nn>.bin").
    void writeUserFiles(const QByteArray& label, int count = 16, int bytes = 3 * 1024 * 1024, const QString& name = QStringLiteral("file"))
    {
        for (int i = 0; i < count; ++i)
            writeAll(killedSite() + QStringLiteral("/files/data/%1%2.bin").arg(name).arg(i, 2, 10, QLatin1Char('0')),
                label + QByteArray(bytes, char('a' + i % 26)) + QByteArray::number(i));
    }

    QString killedSite() const { return work.filePath(QStringLiteral("Killed.lqxl")); }

    // Opens the site, builds it, and publishes the changes to the
    // destination through the Publisher; how it ended.
    PublishObserver::Outcome buildAndPublish()
    {
        MyDocument site;
        EXPECT_TRUE(site.readFromFile(killedSite())) << site.lastError().toStdString();
        {
            SiteBuildRun build(site);
            EXPECT_TRUE(build.wait()) << build.why.toStdString();
        }
        destine(site);
        SitePublishing publishingThere(site);
        const PublishObserver::Ending* ending = publishingThere.send(true);
        EXPECT_TRUE(ending);
        EXPECT_TRUE(site.saveFileWithComment(killedSite(), QStringLiteral("published"))) << site.lastError().toStdString();
        return ending ? ending->outcome : PublishObserver::Outcome::Failed;
    }

    // Every one of the `count` user files changes (or, with a name, is made
    // anew of that many bytes) and the site is built; a second program
    // publishes it to the destination and is killed once a new file
    // arrived, before its record is stored (the case is skipped when the
    // publication ended first).
    void changeAndKillThePublication(int count, int bytes = 3 * 1024 * 1024, const QString& name = QStringLiteral("file"))
    {
        writeUserFiles("after", count, bytes, name);
        {
            MyDocument site;
            ASSERT_TRUE(site.readFromFile(killedSite())) << site.lastError().toStdString();
            SiteBuildRun build(site);
            ASSERT_TRUE(build.wait()) << build.why.toStdString();
        }
        SiteHelperProcess helper(QStringLiteral("publish"), killedSite(), served());
        ASSERT_EQ(helper.nextLine(), QStringLiteral("opened"));
        ASSERT_EQ(helper.nextLine(), QStringLiteral("ready"));
        helper.go();
        QElapsedTimer waited;
        waited.start();
        while (filesLabelled("after") == 0 && helper.isRunning() && waited.elapsed() < 120000)
            QThread::usleep(200);
        helper.kill();
        if (helper.nextLine(0) == QStringLiteral("done"))
            GTEST_SKIP() << "the publication ended before it could be killed";
    }

    // How many files of the destination hold what the label wrote.
    int filesLabelled(const QByteArray& label) const
    {
        int count = 0;
        QDirIterator it(served() + QStringLiteral("/data"), QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.read(label.size()) == label)
                ++count;
        }
        return count;
    }
};
LQ_SUITE_NEEDS(KilledPublications, Can::PublishFromASecondProgram);

} // namespace

// A publication killed after the destination took its new mark and some of
// its files, before the record of what arrived was stored. The user then
// takes the change back and publishes the changes: the record the killed
// one stored before its first change claims none of the files it was
// sending, so each goes again and the destination holds the site as it is.
TEST_P(KilledPublications, APublicationKilledBeforeItsRecordLeavesTheNextOneRight)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    {
        MyDocument site;
        ASSERT_TRUE(site.newDocument(killedSite())) << site.lastError().toStdString();
    }
    const QString destination = served();
    writeUserFiles("before");
    ASSERT_EQ(buildAndPublish(), PublishObserver::Outcome::Published);
    ASSERT_EQ(filesLabelled("before"), 16);
    const QByteArray firstMark = readAll(destination + QLatin1Char('/') + PublicationMark::fileName());
    ASSERT_EQ(PublicationMark::read(firstMark).shown, PublicationMark::Shown::Id);

    // Every file changes and the site is built; a second program publishes
    // it and is killed once a new file arrived, before its record is stored.
    ASSERT_NO_FATAL_FAILURE(changeAndKillThePublication(16));
    if (IsSkipped())
        return;
    ASSERT_GT(filesLabelled("after"), 0);
    ASSERT_LT(filesLabelled("after"), 16);
    // The destination took the killed publication's mark before its first file.
    const PublicationMark::Reading killedMark = PublicationMark::read(readAll(destination + QLatin1Char('/') + PublicationMark::fileName()));
    EXPECT_EQ(killedMark.shown, PublicationMark::Shown::Id);
    EXPECT_NE(killedMark.id, PublicationMark::read(firstMark).id);

    // The change is taken back: the record the killed run stored before its
    // first change holds none of the files it was sending. Each goes again.
    writeUserFiles("before");
    EXPECT_EQ(buildAndPublish(), PublishObserver::Outcome::Published);
    EXPECT_EQ(filesLabelled("before"), 16);
    EXPECT_TRUE(sameFiles(killedSite() + QStringLiteral("/homepage"), destination));
    EXPECT_EQ(filesBelow(destination), withMark(filesBelow(killedSite() + QStringLiteral("/homepage"))));
}

// A second program replacing every file is killed during the copy; the
// user then drops the files from the site. The record the killed run
// stored before its first change still names each file it was replacing,
// so the next publication removes every one.
TEST_P(KilledPublications, FilesAKilledPublicationWasReplacingLeaveOnceTheSiteDropsThem)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    {
        MyDocument site;
        ASSERT_TRUE(site.newDocument(killedSite())) << site.lastError().toStdString();
    }
    const QString destination = served();
    writeUserFiles("before", 64);
    ASSERT_EQ(buildAndPublish(), PublishObserver::Outcome::Published);
    ASSERT_EQ(filesLabelled("before"), 64);

    ASSERT_NO_FATAL_FAILURE(changeAndKillThePublication(64));
    if (IsSkipped())
        return;
    ASSERT_LT(filesLabelled("after"), 64);

    // The user's files leave the site: none may stay at the destination.
    ASSERT_TRUE(QDir(killedSite() + QStringLiteral("/files/data")).removeRecursively());
    EXPECT_EQ(buildAndPublish(), PublishObserver::Outcome::Published);
    EXPECT_EQ(filesLabelled("before") + filesLabelled("after"), 0);
    EXPECT_EQ(filesBelow(destination), withMark(filesBelow(killedSite() + QStringLiteral("/homepage"))));
}

// A second program publishing 64 new files is killed during the copy, once
// the first arrived; the user then drops them from the site. The record the
// killed run stored before its first change holds each new file on proof
// of the bytes it sent, so the next publication removes every one that
// arrived.
TEST_P(KilledPublications, NewFilesAKilledPublicationCopiedLeaveOnceTheSiteDropsThem)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    {
        MyDocument site;
        ASSERT_TRUE(site.newDocument(killedSite())) << site.lastError().toStdString();
    }
    const QString destination = served();
    ASSERT_EQ(buildAndPublish(), PublishObserver::Outcome::Published);

    ASSERT_NO_FATAL_FAILURE(changeAndKillThePublication(64, 256 * 1024, QStringLiteral("new")));
    if (IsSkipped())
        return;
    ASSERT_GT(filesLabelled("after"), 0);
    ASSERT_LT(filesLabelled("after"), 64);

    ASSERT_TRUE(QDir(killedSite() + QStringLiteral("/files/data")).removeRecursively());
    EXPECT_EQ(buildAndPublish(), PublishObserver::Outcome::Published);
    EXPECT_EQ(filesLabelled("after"), 0);
    EXPECT_EQ(filesBelow(destination), withMark(filesBelow(killedSite() + QStringLiteral("/homepage"))));
}

LQ_ON_EVERY_ROAD(KilledPublications);

namespace {

class KilledAfterTheMark : public DestinationRoadTest {
protected:
    // Starts the road's server ready to be told to answer otherwise
    // (swapAfterTheLook, refuseReads): over SFTP through its relay, over
    // WebDAV through the answering relay.
    bool startAnsweringRoad()
    {
        if (road == Road::SFTP)
            sftp.relayed = true;
        if (road != Road::WebDAV)
            return startRoad();
        if (!startServer())
            return false;
        if (!relay.start(webdav.port)) {
            why = relay.why;
            return false;
        }
        destine(document, QStringLiteral("127.0.0.1"), QString(), relay.port);
        return true;
    }

    // Right after the server next answers a read of a file holding the
    // marker in its bytes (or of its digest), the owner's bytes take the
    // name: on the disk beside it over FTP and SFTP, on the disk under the
    // file read (with a time of its own) over WebDAV.
    void swapAfterTheLook(const QString& name, const QByteArray& marker, const QByteArray& owners)
    {
        switch (road) {
        case Road::FTP:
            ftp.lieAbout(QString::fromUtf8(marker), QStringLiteral("swap"));
            ftp.appearBeside(name, owners);
            break;
        case Road::SFTP:
            sftp.lieAbout(QString::fromUtf8(marker), QStringLiteral("swap"));
            sftp.appearAt(served() + QLatin1Char('/') + name, owners);
            break;
        case Road::WebDAV:
            relay.swapAfterTheLook(QStringLiteral("swap"), QStringLiteral("/site/") + name, served() + QLatin1Char('/') + name, owners);
            break;
        case Road::Folder:
            break;
        }
    }

    // From now on the server refuses to give the bytes of the file of that
    // name, which holds the marker in its bytes (or, `refusing` false,
    // gives them again).
    void refuseReads(const QString& name, const QByteArray& marker, bool refusing)
    {
        switch (road) {
        case Road::FTP:
        case Road::SFTP:
            lieAbout(refusing ? QString::fromUtf8(marker) : QString(), refusing ? QStringLiteral("noread") : QString());
            break;
        case Road::WebDAV:
            relay.set(refusing ? QStringLiteral("refused") : QStringLiteral("pass"), QStringLiteral("/site/") + name);
            break;
        case Road::Folder:
            break;
        }
    }

    AnsweringRelay relay;

    // Publishes the site (only its changes, or whole), a run that must end
    // with every file published.
    void publishWhole(bool changesOnly)
    {
        const PublishObserver::Ending* ending = publish(changesOnly);
        ASSERT_TRUE(ending);
        ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    }

    // Publishes the changes, and puts back the state a kill left once the
    // file at the path was about to go: the site's records and the
    // destination's files as they were then.
    void publishKilledAsAFileStarts(const QString& path)
    {
        KilledState killed;
        KillOnceAFileStarts watch;
        watch.path = path;
        watch.kill = [&] { killed.take(folder, served()); };
        publisher.addObserver(&watch);
        const PublishObserver::Ending* ending = publish(true);
        publisher.removeObserver(&watch);
        ASSERT_TRUE(ending);
        ASSERT_TRUE(killed.taken) << reports.story().toStdString();
        killed.putBack(folder, served());
        ownedByTheServer(served());
    }
};

// A file over 64 MB takes no room in a test's sources: a few bytes of its
// own and a hole (what a file system reads back as zeros).
void writeLargeFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write("a large file of the site's own, "), 32);
    ASSERT_TRUE(file.resize(size));
    file.seek(size - 16);
    ASSERT_EQ(file.write("and its last 16."), 16);
}

} // namespace

// A publication that removes a file is killed once the destination's mark
// shows its new id, before anything else changed there: the next
// publication removes the file the site dropped, sends what the killed one
// did not confirm, and the destination holds the site as it is.
TEST_P(KilledAfterTheMark, TheNextPublicationRemovesWhatTheSiteDropped)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeAll(folder + QStringLiteral("/files/dropped.html"), "a page the site drops later");
    writeAll(folder + QStringLiteral("/files/kept.html"), "a page, first version");
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;
    ASSERT_TRUE(QFile::exists(served() + QStringLiteral("/dropped.html")));

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/dropped.html")));
    writeAll(folder + QStringLiteral("/files/kept.html"), "a page, second version");
    KilledState killed;
    KillOnceTheMarkShowsTheNewId watch;
    watch.kill = [&] { killed.take(folder, served()); };
    publisher.addObserver(&watch);
    ending = publish(true);
    publisher.removeObserver(&watch);
    ASSERT_TRUE(ending);
    ASSERT_TRUE(killed.taken) << reports.events.join(QLatin1Char('\n')).toStdString();
    killed.putBack(folder, served());
    ownedByTheServer(served());
    ASSERT_TRUE(QFile::exists(served() + QStringLiteral("/dropped.html")));
    EXPECT_EQ(readAll(served() + QStringLiteral("/kept.html")), "a page, first version");

    ASSERT_NO_FATAL_FAILURE(publishWhole(true));
    EXPECT_FALSE(QFile::exists(served() + QStringLiteral("/dropped.html")));
    EXPECT_EQ(readAll(served() + QStringLiteral("/kept.html")), "a page, second version");
    EXPECT_TRUE(sameFiles(homepage(), served()));
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    // Every later run finds nothing to do.
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published);
    EXPECT_TRUE(ending->line.contains(QStringLiteral("Nothing changed"))) << ending->line.toStdString();
}

// A publication replacing a page is killed once the destination's mark
// shows its new id; the site then drops the page. The record the killed
// run stored before its first change still names the page (its content
// unknown), so the next publication removes it.
TEST_P(KilledAfterTheMark, APageBeingReplacedThenDroppedLeavesTheDestination)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeAll(folder + QStringLiteral("/files/kept.html"), "a page, first version");
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;

    writeAll(folder + QStringLiteral("/files/kept.html"), "a page, second version");
    KilledState killed;
    KillOnceTheMarkShowsTheNewId watch;
    watch.kill = [&] { killed.take(folder, served()); };
    publisher.addObserver(&watch);
    ending = publish(true);
    publisher.removeObserver(&watch);
    ASSERT_TRUE(ending);
    ASSERT_TRUE(killed.taken) << reports.events.join(QLatin1Char('\n')).toStdString();
    killed.putBack(folder, served());
    ownedByTheServer(served());

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/kept.html")));
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_FALSE(QFile::exists(served() + QStringLiteral("/kept.html"))) << ending->line.toStdString();
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}

namespace {

// Takes the state a kill leaves once the destination answered every file
// of the run, before the run's last record is stored.
struct KillOnceEveryFileWasAnswered : PublishObserver {
    std::function<void()> kill;
    void stageChanged(const QString& stage, const QString&) override
    {
        if (kill && stage == QStringLiteral("0 file(s) left"))
            std::exchange(kill, {})();
    }
};

} // namespace

// Three new pages are sent and the run is killed once the destination
// answered them, before its last record; the site then drops them. The
// record on disk holds each page (on proof of the bytes sent, or as
// arrived), so the next publication removes them.
TEST_P(KilledAfterTheMark, NewPagesSentBeforeTheLastRecordLeaveOnceTheSiteDropsThem)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;

    const QStringList pages { QStringLiteral("new1.html"), QStringLiteral("new2.html"), QStringLiteral("new3.html") };
    for (const QString& page : pages)
        writeAll(folder + QStringLiteral("/files/") + page, "the page " + page.toUtf8());
    KilledState killed;
    KillOnceEveryFileWasAnswered watch;
    watch.kill = [&] { killed.take(folder, served()); };
    publisher.addObserver(&watch);
    ending = publish(true);
    publisher.removeObserver(&watch);
    ASSERT_TRUE(ending);
    ASSERT_TRUE(killed.taken) << reports.story().toStdString();
    killed.putBack(folder, served());
    ownedByTheServer(served());
    for (const QString& page : pages)
        ASSERT_EQ(readAll(served() + QLatin1Char('/') + page), "the page " + page.toUtf8()) << page.toStdString();

    for (const QString& page : pages)
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + page));
    ASSERT_NO_FATAL_FAILURE(publishWhole(true));
    for (const QString& page : pages)
        EXPECT_FALSE(QFile::exists(served() + QLatin1Char('/') + page)) << page.toStdString();
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}

// A run that sends new pages is killed once the destination's mark shows
// its new id; two of the pages arrived then, and at the third's name the
// owner put a file of their own of the same size. The site drops the
// pages: the next publication removes the two the run sent, leaves the
// owner's file as it is and says so.
TEST_P(KilledAfterTheMark, AnOwnersFileAtTheNameOfANewPageIsLeftAndSaid)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;

    const QStringList pages { QStringLiteral("new1.html"), QStringLiteral("new2.html"), QStringLiteral("new3.html") };
    for (const QString& page : pages)
        writeAll(folder + QStringLiteral("/files/") + page, "the page " + page.toUtf8());
    publishKilledAsAFileStarts(QStringLiteral("new3.html"));
    // What the killed run sent, and the owner's own file.
    writeAll(served() + QStringLiteral("/new1.html"), "the page new1.html");
    writeAll(served() + QStringLiteral("/new2.html"), "the page new2.html");
    const QByteArray owners = "the owner's new3.x";
    ASSERT_EQ(owners.size(), QByteArray("the page new3.html").size());
    writeAll(served() + QStringLiteral("/new3.html"), owners);
    ownedByTheServer(served());

    for (const QString& page : pages)
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + page));
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_FALSE(QFile::exists(served() + QStringLiteral("/new1.html")));
    EXPECT_FALSE(QFile::exists(served() + QStringLiteral("/new2.html")));
    EXPECT_EQ(readAll(served() + QStringLiteral("/new3.html")), owners);
    EXPECT_TRUE(ending->line.contains(QStringLiteral("new3.html"))) << ending->line.toStdString();
    EXPECT_TRUE(std::any_of(reports.activity.cbegin(), reports.activity.cend(),
        [](const QString& line) { return line.startsWith(QStringLiteral("\"new3.html\" was left at ")); }))
        << reports.activity.join(QLatin1Char('\n')).toStdString();
    // The next run leaves it for good, and says nothing of it.
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published);
    EXPECT_TRUE(ending->line.contains(QStringLiteral("Nothing changed"))) << ending->line.toStdString();
    EXPECT_EQ(readAll(served() + QStringLiteral("/new3.html")), owners);
}

// The owner's file "notes" is at the destination when the site adds a
// file of that name; that run is killed as the file is about to go, on the
// record on proof of the bytes it sends. The user then makes "notes" a
// folder of pages, and that run is killed as it is about to remove the
// file. The next publication leaves the owner's file as it is and says so,
// and the site's page cannot go into a folder a file stands for; once the
// owner took the file away, the page goes.
TEST_P(KilledAfterTheMark, AnOwnersFileWhereTheSiteNowPutsAFolderIsLeftAndSaid)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;
    const QByteArray owners = "the owner's own notes";
    placeOnTheServer(QStringLiteral("notes"), owners);

    writeAll(folder + QStringLiteral("/files/notes"), "the site's notes");
    publishKilledAsAFileStarts(QStringLiteral("notes"));
    ASSERT_EQ(readAll(served() + QStringLiteral("/notes")), owners);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/notes")));
    writeAll(folder + QStringLiteral("/files/notes/a.html"), "a page of notes");
    publishKilledAsAFileStarts(QStringLiteral("notes"));
    ASSERT_EQ(readAll(served() + QStringLiteral("/notes")), owners);

    // Whether a run since the Activity line of that count said it left the owner's file.
    const auto saidLeft = [&](qsizetype since) {
        return std::any_of(reports.activity.cbegin() + since, reports.activity.cend(),
            [](const QString& line) { return line.startsWith(QStringLiteral("\"notes\" was left at ")); });
    };
    qsizetype told = reports.activity.size();
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(readAll(served() + QStringLiteral("/notes")), owners) << reports.story().toStdString();
    EXPECT_TRUE(saidLeft(told)) << reports.activity.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ending->detail.contains(QStringLiteral("notes"))) << ending->detail.toStdString();
    EXPECT_FALSE(ending->detail.contains(QStringLiteral("removed 1 file"))) << ending->detail.toStdString();
    // The page has no folder to go into.
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << ending->detail.toStdString();
    ASSERT_EQ(ending->failures.size(), 1) << reports.story().toStdString();
    EXPECT_EQ(ending->failures.first().path, QStringLiteral("notes/a.html"));
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->fileAt(QStringLiteral("notes")));

    // The next run leaves it too, and says nothing more of it.
    told = reports.activity.size();
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(readAll(served() + QStringLiteral("/notes")), owners);
    EXPECT_FALSE(saidLeft(told)) << reports.activity.join(QLatin1Char('\n')).toStdString();

    // The owner takes the file away: the site's folder goes there.
    ASSERT_TRUE(QFile::remove(served() + QStringLiteral("/notes")));
    ASSERT_NO_FATAL_FAILURE(publishWhole(true));
    EXPECT_EQ(readAll(served() + QStringLiteral("/notes/a.html")), "a page of notes");
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}

// A new file's first bytes arrive and the run is killed before its last
// record; five runs then send newer bytes of it, each killed as the file
// is about to go, so the first bytes stay there. The site then
// drops the file: the next publication removes it, since the record kept
// the proof of every bytes a run may have left there, and the run after
// finds nothing to do.
TEST_P(KilledAfterTheMark, AFileFiveStoppedRunsSentNewerBytesToLeavesOnceTheSiteDropsIt)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;

    const QString five = QStringLiteral("five.bin");
    const QByteArray first = "the first bytes of five.bin";
    writeAll(folder + QStringLiteral("/files/") + five, first);
    {
        KilledState killed;
        KillOnceEveryFileWasAnswered watch;
        watch.kill = [&] { killed.take(folder, served()); };
        publisher.addObserver(&watch);
        ending = publish(true);
        publisher.removeObserver(&watch);
        ASSERT_TRUE(ending);
        ASSERT_TRUE(killed.taken) << reports.story().toStdString();
        killed.putBack(folder, served());
        ownedByTheServer(served());
    }
    ASSERT_EQ(readAll(served() + QLatin1Char('/') + five), first);
    for (int version = 1; version <= 5; ++version) {
        SCOPED_TRACE("stopped run " + std::to_string(version));
        writeAll(folder + QStringLiteral("/files/") + five, "newer bytes of five.bin, version " + QByteArray::number(version));
        publishKilledAsAFileStarts(five);
        ASSERT_EQ(readAll(served() + QLatin1Char('/') + five), first);
    }

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + five));
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_FALSE(QFile::exists(served() + QLatin1Char('/') + five)) << ending->detail.toStdString();
    EXPECT_FALSE(ending->detail.contains(QStringLiteral("left at the destination"))) << ending->detail.toStdString();
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published);
    EXPECT_TRUE(ending->line.contains(QStringLiteral("Nothing changed"))) << ending->line.toStdString();
}

// A killed run sends a new page; the record then holds it on proof of its
// bytes, their MD5, size and SHA-256. Beside it the record holds, on proofs
// an earlier version wrote (MD5 and size alone), a page whose bytes the
// destination holds and one whose name the owner's bytes of that size took;
// and, on a proof crafted with the MD5 of the bytes there but the SHA-256 of
// others, a page whose bytes the destination holds. The site drops all
// four: the next publication removes the two whose bytes the digest their
// proof is checked by shows (the SHA-256 where the proof has one), and
// leaves the other two and says so.
TEST_P(KilledAfterTheMark, AFileHeldOnProofGoesOnlyWhereTheDigestItsProofCarriesShowsItsBytes)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;

    const auto pageOf = [](const QString& name) { return "the page " + name.toUtf8() + " as the site made it"; };
    const QString fresh = QStringLiteral("fresh.html");
    const QString oldOurs = QStringLiteral("oldours.html");
    const QString oldOwners = QStringLiteral("oldowners.html");
    const QString crafted = QStringLiteral("crafted.html");
    for (const QString& name : { fresh, oldOurs, oldOwners, crafted })
        writeAll(folder + QStringLiteral("/files/") + name, pageOf(name));
    publishKilledAsAFileStarts(fresh);
    if (HasFatalFailure())
        return;

    const auto digests = [&](const QByteArray& bytes) {
        return FileProof { QString::fromStdString(md5Of(bytes.toStdString())), bytes.size(), QString::fromStdString(sha256Of(bytes.toStdString())) };
    };
    const QByteArray owners = QByteArray("the owner's own page, of the same size!!!!!!!!!!!!").left(pageOf(oldOwners).size());
    ASSERT_EQ(owners.size(), pageOf(oldOwners).size());
    {
        DestinationRecords records(document.siteFolder());
        const PublishDestination where = PublishDestination::of(*document.location());
        const DestinationRecords::LastPublication last = records.lastPublished(where);
        ASSERT_TRUE(last.tree);
        const XmlF* held = last.tree->fileAt(fresh);
        ASSERT_TRUE(held && held->heldOnProof()) << last.tree->createXml().toStdString();
        EXPECT_EQ(held->proofs(), FileProofs({ digests(pageOf(fresh)) }));
        // What an earlier version wrote, and a proof crafted.
        FileProof crafty = digests(pageOf(crafted));
        crafty.sha256 = digests("another page of the same size as crafted.html's").sha256;
        const QList<std::pair<QString, FileProof>> proofs {
            { oldOurs, { digests(pageOf(oldOurs)).md5, pageOf(oldOurs).size(), QString() } },
            { oldOwners, { digests(pageOf(oldOwners)).md5, pageOf(oldOwners).size(), QString() } },
            { crafted, crafty },
        };
        for (const auto& [path, proof] : proofs) {
            last.tree->removeFileMd5(path, QString());
            last.tree->holdOnProof(path, proof);
        }
        ASSERT_TRUE(records.storeLastPublished(where, *last.tree, last.mark));
    }
    for (const QString& name : { fresh, oldOurs, oldOwners, crafted }) {
        writeAll(served() + QLatin1Char('/') + name, name == oldOwners ? owners : pageOf(name));
        QFile file(served() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + name));
    }
    ownedByTheServer(served());

    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_FALSE(QFile::exists(served() + QLatin1Char('/') + fresh)) << reports.story().toStdString();
    EXPECT_FALSE(QFile::exists(served() + QLatin1Char('/') + oldOurs)) << reports.story().toStdString();
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + oldOwners), owners);
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + crafted), pageOf(crafted));
    for (const QString& left : { oldOwners, crafted })
        EXPECT_TRUE(std::any_of(reports.activity.cbegin(), reports.activity.cend(),
            [&](const QString& line) { return line.startsWith(QLatin1Char('"') + left + QStringLiteral("\" was left at ")); }))
            << left.toStdString() << ": " << reports.activity.join(QLatin1Char('\n')).toStdString();
}

// A file of more than 64 MB that a killed run sent whole, exactly its
// bytes, then dropped by the site: the next publication reads it back
// whole (or takes the server's digest of it) and removes it.
TEST_P(KilledAfterTheMark, ALargeFileTheKilledRunSentWholeIsRemovedOnceTheSiteDropsIt)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;

    const QString name = QStringLiteral("large.bin");
    writeLargeFile(folder + QStringLiteral("/files/") + name, 100LL * 1024 * 1024 + 7);
    sentByAKilledRunThenDropped(name, [&](const QString& path) { ASSERT_TRUE(QFile::copy(homepage() + QLatin1Char('/') + name, path)); });
    ASSERT_EQ(QFileInfo(served() + QLatin1Char('/') + name).size(), 100LL * 1024 * 1024 + 7);

    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_FALSE(QFile::exists(served() + QLatin1Char('/') + name)) << ending->line.toStdString();
    EXPECT_FALSE(ending->line.contains(QStringLiteral("someone else"))) << ending->line.toStdString();
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_TRUE(ending->line.contains(QStringLiteral("Nothing changed"))) << ending->line.toStdString();
}

// A new page a killed run sent is dropped by the site; as the next
// publication looks at it before removing it, the owner puts a file of
// their own under its name. No run removes the owner's file, and once the
// page is gone from the record every run leaves it and says nothing of it.
TEST_P(KilledAfterTheMark, AnOwnersFileThatTakesTheNameAfterTheLookIsNeverRemoved)
{
    if (!startAnsweringRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;

    const QString name = QStringLiteral("new1.html");
    const QByteArray page = "the page new1.html, as the site made it";
    writeAll(folder + QStringLiteral("/files/") + name, page);
    sentByAKilledRunThenDropped(name, [&](const QString& path) { writeAll(path, page); });
    const QByteArray owners = "the owner's own new1.html";
    swapAfterTheLook(name, "the page new1.html", owners);

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ending = publish(true);
        ASSERT_TRUE(ending);
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + name), owners) << ending->line.toStdString() << reports.story().toStdString();
        EXPECT_EQ(filesBelow(served()).filter(QStringLiteral(".lq-")), QStringList { PublicationMark::fileName() });
    }
    EXPECT_TRUE(ending->line.contains(QStringLiteral("Nothing changed"))) << ending->line.toStdString();
}
LQ_NEEDS(KilledAfterTheMark, AnOwnersFileThatTakesTheNameAfterTheLookIsNeverRemoved, Can::SwapAfterTheLook);

// A page a killed run sent is dropped by the site, and the server will not
// give its bytes: nothing tells whether it is the site's. It stays, on the
// record, and the words say it could not be read back (not that it may be
// someone else's); once the server gives its bytes again, the next
// publication removes it.
TEST_P(KilledAfterTheMark, AFileWhoseBytesCannotBeReadBackStaysOnRecordUntilTheyCanBe)
{
    if (!startAnsweringRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;

    const QString name = QStringLiteral("new1.html");
    const QByteArray page = "the page new1.html, as the site made it";
    writeAll(folder + QStringLiteral("/files/") + name, page);
    sentByAKilledRunThenDropped(name, [&](const QString& path) { writeAll(path, page); });
    refuseReads(name, "the page new1.html", true);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ending = publish(true);
        ASSERT_TRUE(ending);
        const QString told = ending->line + QLatin1Char('\n') + ending->detail;
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + name), page) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("could not be read back"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("someone else"))) << told.toStdString();
        const std::shared_ptr<XmlD> stored = document.lastXmlD();
        ASSERT_TRUE(stored && stored->fileAt(name)) << "the record forgot a file that may be the site's";
        EXPECT_TRUE(stored->fileAt(name)->heldOnProof());
        EXPECT_EQ(filesBelow(served()).filter(QStringLiteral(".lq-")), QStringList { PublicationMark::fileName() });
    }
    refuseReads(name, "the page new1.html", false);
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_FALSE(QFile::exists(served() + QLatin1Char('/') + name));
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}
LQ_NEEDS(KilledAfterTheMark, AFileWhoseBytesCannotBeReadBackStaysOnRecordUntilTheyCanBe, Can::RefuseARead);

LQ_ON_EVERY_ROAD(KilledAfterTheMark);

namespace {

// Takes the state a kill leaves right after the tool answered its command
// of the count given (from 1, counted from the answer to the read of the
// mark on), before the program took that answer in; counts them meanwhile.
struct KillAfterAnAnswer : PublishObserver {
    int at = 0;
    int seen = 0;
    bool counting = false;
    std::function<void()> kill;
    void toolLine(const QString& line) override
    {
        if (!line.startsWith(QStringLiteral("+OK ")) && !line.startsWith(QStringLiteral("-ERR ")))
            return;
        counting = counting || line.startsWith(QStringLiteral("+OK MARK"));
        if (counting && ++seen == at && kill)
            std::exchange(kill, {})();
    }
};

class KilledAfterEachCommand : public KilledAfterTheMark {
};
LQ_SUITE_NEEDS(KilledAfterEachCommand, Can::FTPTool);

} // namespace

// A run that sends a new page and a changed one is killed right after each
// command the tool answered, in turn, on a plain server and on one that
// never overwrites a file; the site then drops both pages. Whatever the
// moment, the next publication removes them and leaves nothing of the
// killed run behind.
TEST_P(KilledAfterEachCommand, AKillAfterAnyCommandThenADropLeavesTheSiteExactly)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    for (const bool overwrites : { true, false }) {
        SCOPED_TRACE(overwrites ? "a plain server" : "a server that never overwrites");
        lieAbout(QString(), overwrites ? QString() : QStringLiteral("nooverwrite"));
        writeAll(folder + QStringLiteral("/files/changed.html"), "a page, first version");
        QFile::remove(folder + QStringLiteral("/files/new.html"));
        const PublishObserver::Ending* ending = publish(true);
        ASSERT_TRUE(ending);
        ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        KilledState published;
        published.take(folder, served());

        // The tool's answers in a run of the two pages, counted once.
        int answers = 0;
        for (int at = 1; at == 1 || at <= answers; ++at) {
            SCOPED_TRACE("killed after answer " + std::to_string(at));
            published.putBack(folder, served());
            ownedByTheServer(served());
            writeAll(folder + QStringLiteral("/files/changed.html"), "a page, second version");
            writeAll(folder + QStringLiteral("/files/new.html"), "a new page");
            KilledState killed;
            KillAfterAnAnswer watch;
            watch.at = at;
            watch.kill = [&] { killed.take(folder, served()); };
            publisher.addObserver(&watch);
            ending = publish(true);
            publisher.removeObserver(&watch);
            ASSERT_TRUE(ending);
            ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
            if (at == 1)
                answers = watch.seen;
            ASSERT_TRUE(killed.taken) << sender.debugLog().toStdString();
            killed.putBack(folder, served());
            ownedByTheServer(served());

            ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/changed.html")));
            ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/new.html")));
            ending = publish(true);
            ASSERT_TRUE(ending);
            EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << sender.debugLog().toStdString();
            EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage()))) << sender.debugLog().toStdString();
        }
        EXPECT_GE(answers, 4);
    }
}

// A removal of a dropped page held on proof is stopped (the program
// killed) while the page waits under the name of ours it was moved to for
// its check: the next publication finds the name on its record, removes
// what it holds where that is the page the site sent, and puts the
// owner's file back under its own name otherwise, which the removal then
// leaves and says.
TEST_P(KilledAfterEachCommand, AKillWhileADroppedPageIsCheckedUnderOurNameIsFinishedByTheNextRun)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ASSERT_NO_FATAL_FAILURE(publishWhole(false));
    const PublishObserver::Ending* ending = nullptr;
    const QRegularExpression ours(QStringLiteral("^\\.lq-[0-9a-f]{16}\\.tmp$"));
    for (const bool sentByTheSite : { true, false }) {
        SCOPED_TRACE(sentByTheSite ? "the page the site sent" : "the owner's file of its size");
        const QString name = sentByTheSite ? QStringLiteral("new1.html") : QStringLiteral("new2.html");
        const QByteArray page = "the page " + name.toUtf8() + ", as the site made it";
        const QByteArray there = sentByTheSite ? page : QByteArray("the owner's own page, of the same size!");
        ASSERT_EQ(there.size(), page.size());
        writeAll(folder + QStringLiteral("/files/") + name, page);
        sentByAKilledRunThenDropped(name, [&](const QString& path) { writeAll(path, there); });
        lieAbout(QString::fromUtf8(there.left(12)), QStringLiteral("slowread"));

        // The state a kill leaves while the file is under the name of ours.
        KilledState killed;
        QTimer watch;
        watch.callOnTimeout([&] {
            if (killed.taken)
                return;
            for (const QString& file : filesBelow(served()).filter(ours))
                if (readAll(served() + QLatin1Char('/') + file) == there)
                    killed.take(folder, served());
        });
        watch.start(5);
        ending = publish(true);
        watch.stop();
        ASSERT_TRUE(ending);
        ASSERT_TRUE(killed.taken) << sender.debugLog().toStdString();
        killed.putBack(folder, served());
        ownedByTheServer(served());
        lieAbout(QString(), QString());
        ASSERT_FALSE(QFile::exists(served() + QLatin1Char('/') + name));
        ASSERT_EQ(filesBelow(served()).filter(ours).size(), 1);

        ending = publish(true);
        ASSERT_TRUE(ending);
        EXPECT_EQ(filesBelow(served()).filter(ours), QStringList()) << sender.debugLog().toStdString();
        if (sentByTheSite) {
            EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
            EXPECT_FALSE(QFile::exists(served() + QLatin1Char('/') + name));
        } else {
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + name), there);
            EXPECT_TRUE(ending->line.contains(name)) << ending->line.toStdString();
        }
        ending = publish(true);
        ASSERT_TRUE(ending);
        EXPECT_TRUE(ending->line.contains(QStringLiteral("Nothing changed"))) << ending->line.toStdString();
        EXPECT_EQ(filesBelow(served()).filter(ours), QStringList());
    }
}

LQ_ON_EVERY_ROAD(KilledAfterEachCommand);
