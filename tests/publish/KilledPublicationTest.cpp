// A publication killed (SIGKILL) after the destination took its new mark
// and some of its files, before its record was stored: a second program
// (tests/programs/SiteHelper.cpp) publishes a site made from the shipped
// starter into a folder through the Publisher and is killed once the first
// new file arrived. The user then takes the change back and publishes the
// changes: the record the killed one left says the destination holds the
// site as it is again, but the destination's mark is the killed one's, so
// every file goes and the folder holds the site as it is.
#include "document/MyDocument.h"
#include "platform/FileHelpers.h"
#include "platform/Workspace.h"
#include "publish/PublicationMark.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/SiteBuildRun.h"
#include "support/SiteHelperProcess.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class KilledPublicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useBuiltHelperTools();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        ASSERT_TRUE(work.isValid());
        site = work.filePath(QStringLiteral("Site.lqxl"));
        destination = work.filePath(QStringLiteral("Published"));
        MyDocument document;
        ASSERT_TRUE(document.newDocument(site)) << document.lastError().toStdString();
    }
    void TearDown() override { lq::setOpenURLHandler({}); }

    // The user's own files, enough of them that a publication takes a while.
    void writeUserFiles(const QByteArray& label)
    {
        for (int i = 0; i < 16; ++i)
            writeAll(site + QStringLiteral("/files/data/file%1.bin").arg(i, 2, 10, QLatin1Char('0')),
                label + QByteArray(3 * 1024 * 1024, char('a' + i % 26)) + QByteArray::number(i));
    }

    // Opens the site, builds it, and publishes the changes to the folder
    // through the Publisher; how it ended.
    PublishObserver::Outcome buildAndPublish()
    {
        MyDocument document;
        EXPECT_TRUE(document.readFromFile(site)) << document.lastError().toStdString();
        {
            SiteBuildRun build(document);
            EXPECT_TRUE(build.wait()) << build.why.toStdString();
        }
        XmlLocation& where = *document.location();
        where.setServerType(XmlLocation::LocalFolder);
        where.setExportFolder(QUrl::fromLocalFile(destination).toString());
        SendController sender(&document);
        Publisher publisher(document, sender);
        RecordingPublishObserver reports;
        publisher.addObserver(&reports);
        const PublishObserver::Ending* ending
            = reports.endingOf([&] { publisher.publish(PublishRequest::fromLocation(where, site + QStringLiteral("/homepage"), true)); });
        publisher.removeObserver(&reports);
        EXPECT_TRUE(ending);
        EXPECT_TRUE(document.saveFileWithComment(site, QStringLiteral("published"))) << document.lastError().toStdString();
        return ending ? ending->outcome : PublishObserver::Outcome::Failed;
    }

    // Whether a file of the destination holds what the label wrote.
    int filesLabelled(const QByteArray& label) const
    {
        int count = 0;
        QDirIterator it(destination + QStringLiteral("/data"), QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.read(label.size()) == label)
                ++count;
        }
        return count;
    }

    QTemporaryDir work;
    QString site;
    QString destination;
};

} // namespace

TEST_F(KilledPublicationTest, APublicationKilledBeforeItsRecordLeavesTheNextOneRight)
{
    writeUserFiles("before");
    ASSERT_EQ(buildAndPublish(), PublishObserver::Outcome::Published);
    ASSERT_EQ(filesLabelled("before"), 16);
    const QByteArray firstMark = readAll(destination + QLatin1Char('/') + PublicationMark::fileName());
    ASSERT_EQ(PublicationMark::read(firstMark).shown, PublicationMark::Shown::Id);

    // Every file changes and the site is built; a second program publishes
    // it and is killed once a new file arrived, before its record is stored.
    writeUserFiles("after");
    {
        MyDocument document;
        ASSERT_TRUE(document.readFromFile(site)) << document.lastError().toStdString();
        SiteBuildRun build(document);
        ASSERT_TRUE(build.wait()) << build.why.toStdString();
    }
    {
        SiteHelperProcess helper(QStringLiteral("publish"), site, destination);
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
    EXPECT_TRUE(sameFiles(site + QStringLiteral("/homepage"), destination));
    EXPECT_EQ(filesBelow(destination), withMark(filesBelow(site + QStringLiteral("/homepage"))));
}
