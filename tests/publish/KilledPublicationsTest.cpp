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
#include "publish/PublicationMark.h"

#include "support/DestinationRoads.h"
#include "support/SiteBuildRun.h"
#include "support/SiteHelperProcess.h"

#include <QDirIterator>
#include <QHash>

#include <functional>
#include <utility>
#include <QElapsedTimer>
#include <QThread>

namespace {

// A second program (tests/programs/SiteHelper.cpp) publishes a site of its
// own, which the fixture's document does not hold open, and is killed.
class KilledPublications : public DestinationRoadTest {
protected:
    // The user's own files, enough of them that a publication takes a while.
    void writeUserFiles(const QByteArray& label, int count = 16)
    {
        for (int i = 0; i < count; ++i)
            writeAll(killedSite() + QStringLiteral("/files/data/file%1.bin").arg(i, 2, 10, QLatin1Char('0')),
                label + QByteArray(3 * 1024 * 1024, char('a' + i % 26)) + QByteArray::number(i));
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

    // Every one of the `count` user files changes and the site is built; a
    // second program publishes it to the destination and is killed once a
    // new file arrived, before its record is stored (the case is skipped
    // when the publication ended first).
    void changeAndKillThePublication(int count)
    {
        writeUserFiles("after", count);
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

LQ_ON_EVERY_ROAD(KilledPublications);

namespace {

// The site's records and the destination's files as they are at one moment
// of a run: what a kill (SIGKILL, or the power going) at that moment
// leaves, put back once the run went on.
struct KilledState {
    QHash<QString, QByteArray> records;
    QHash<QString, QByteArray> served;
    bool taken = false;

    static QHash<QString, QByteArray> filesOf(const QString& root, const QStringList& names)
    {
        QHash<QString, QByteArray> files;
        for (const QString& name : names) {
            const QString path = root + QLatin1Char('/') + name;
            if (QFileInfo(path).isFile()) {
                files.insert(name, readAll(path));
                continue;
            }
            QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                files.insert(QDir(root).relativeFilePath(file), readAll(file));
            }
        }
        return files;
    }
    void take(const QString& site, const QString& destination)
    {
        records = filesOf(site, { QStringLiteral("lastboms"), QStringLiteral("exporting.xmlbase"), QStringLiteral("leftovers.txt") });
        served = filesOf(destination, { QString() });
        taken = true;
    }
    void putBack(const QString& site, const QString& destination) const
    {
        QDir(site + QStringLiteral("/lastboms")).removeRecursively();
        QFile::remove(site + QStringLiteral("/exporting.xmlbase"));
        QFile::remove(site + QStringLiteral("/leftovers.txt"));
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            writeAll(site + QLatin1Char('/') + it.key(), it.value());
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        for (auto it = served.cbegin(); it != served.cend(); ++it)
            writeAll(destination + QLatin1Char('/') + it.key(), it.value());
    }
};

// Takes the state a kill leaves once the run says the destination shows
// its new id (the line of the tools' talk every road gives then).
struct KillOnceTheMarkShowsTheNewId : PublishObserver {
    std::function<void()> kill;
    void toolLine(const QString& line) override
    {
        if (kill && line.startsWith(PublicationMark::fileName() + QStringLiteral(" shows the run's id ")))
            std::exchange(kill, {})();
    }
};

class KilledAfterTheMark : public DestinationRoadTest {
};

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
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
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

    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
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
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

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

LQ_ON_EVERY_ROAD(KilledAfterTheMark);
