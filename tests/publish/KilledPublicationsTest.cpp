// A publication killed (SIGKILL) after the destination took its new mark
// and some of its files, before its record was stored: a second program
// (tests/programs/SiteHelper.cpp) publishes a site made from the shipped
// starter and is killed once the first new file arrived. The user then
// takes the change back and publishes the changes: the record the killed
// one left says the destination holds the site as it is again, but the
// destination's mark is the killed one's, so every file goes and the
// destination holds the site as it is.
#include "publish/PublicationMark.h"

#include "support/DestinationRoads.h"
#include "support/SiteBuildRun.h"
#include "support/SiteHelperProcess.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

namespace {

// A second program (tests/programs/SiteHelper.cpp) publishes a site of its
// own, which the fixture's document does not hold open, and is killed.
class KilledPublications : public DestinationRoadTest {
protected:
    // The user's own files, enough of them that a publication takes a while.
    void writeUserFiles(const QByteArray& label)
    {
        for (int i = 0; i < 16; ++i)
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

} // namespace

// A publication killed after the destination took its new mark and some of
// its files, before its record was stored. The user then takes the change
// back and publishes the changes: the record the killed one left says the
// destination holds the site as it is again, but the destination's mark is
// the killed one's, so every file goes and the destination holds the site
// as it is.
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
    writeUserFiles("after");
    {
        MyDocument site;
        ASSERT_TRUE(site.readFromFile(killedSite())) << site.lastError().toStdString();
        SiteBuildRun build(site);
        ASSERT_TRUE(build.wait()) << build.why.toStdString();
    }
    {
        SiteHelperProcess helper(QStringLiteral("publish"), killedSite(), destination);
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
    ASSERT_GT(filesLabelled("after"), 0);
    ASSERT_LT(filesLabelled("after"), 16);
    // The destination took the killed publication's mark before its first file.
    const PublicationMark::Reading killedMark = PublicationMark::read(readAll(destination + QLatin1Char('/') + PublicationMark::fileName()));
    EXPECT_EQ(killedMark.shown, PublicationMark::Shown::Id);
    EXPECT_NE(killedMark.id, PublicationMark::read(firstMark).id);

    // The change is taken back: the record says the destination holds that
    // already, but its mark is not the record's. Every file goes.
    writeUserFiles("before");
    EXPECT_EQ(buildAndPublish(), PublishObserver::Outcome::Published);
    EXPECT_EQ(filesLabelled("before"), 16);
    EXPECT_TRUE(sameFiles(killedSite() + QStringLiteral("/homepage"), destination));
    EXPECT_EQ(filesBelow(destination), withMark(filesBelow(killedSite() + QStringLiteral("/homepage"))));
}

LQ_ON_EVERY_ROAD(KilledPublications);
