// A site that did not change since its last build is not built again; any
// change of what the build reads, or of what it made, builds it again, the
// same as a build with no record; a build killed midway is never taken as
// the current one.
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "pipeline/SiteBuildRecord.h"
#include "model/site/XmlPhoto.h"
#include "pipeline/BuildOutputs.h"

#include "support/EventLoop.h"
#include "support/SiteHelperProcess.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString upToDate = QStringLiteral("The generated site is up to date: nothing was built again.\n");

class SiteBuildRecordTest : public StarterSiteTest {
protected:
    SiteBuildRecordTest()
        : StarterSiteTest(QStringLiteral("Recorded.lqxl"))
    {
    }

    void SetUp() override
    {
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_TEST_LIBEXEC));
        StarterSiteTest::SetUp();
    }

    // A new page at the end of the document's home page on the template of the number.
    static std::shared_ptr<XmlAlbum> pageOf(MyDocument& on, int templateNumber, const QString& name)
    {
        auto page = XmlAlbum::create();
        on.site()->homepage()->addChild(page);
        page->newDocument();
        page->setName(name);
        for (const XmlBasePtr& child : on.theme()->children())
            if (auto* sheet = XmlStyleSheet::cast(child.get()); sheet && sheet->templateSeqNum() == templateNumber)
                page->setTemplate(sheet);
        return page;
    }

    // A text page, and an album page with photos, in the document at the folder.
    void fillSite(MyDocument& on, const QString& at)
    {
        pageOf(on, 2, QStringLiteral("Notes"));
        album = pageOf(on, 1, QStringLiteral("Photos"));
        photos.clear();
        for (int i = 0; i < 2; ++i) {
            const QString source = work.filePath(QStringLiteral("in%1.jpg").arg(i));
            writeAll(source, jpegBytes(640, 480, QColor::fromHsv(90 * i, 200, 200), 80));
            photos.push_back(album->importPhotoIndexCaption(source, -1, QStringLiteral("Photo %1").arg(i)));
            ASSERT_NE(photos.back(), nullptr);
        }
        writeAll(at + QStringLiteral("/files/a.txt"), "my own file\n");
    }
    void fillSite() { fillSite(document, folder); }

    // Builds the site as a publication does; answers the lines the build told.
    static QStringList build(MyDocument& on)
    {
        DocumentSiteBuilder builder(on);
        bool ended = false;
        bool made = false;
        QString why;
        QStringList lines;
        builder.buildSite([&] { ended = made = true; },
            [&](const QString& reason) {
                ended = true;
                why = reason;
            },
            [&](const QString& line) { lines.append(line); });
        processEventsUntil([&] { return ended; }, 300000);
        EXPECT_TRUE(made) << why.toStdString();
        return lines;
    }
    QStringList build() { return build(document); }
    // The first builds of a site settle what its templates and photos hold
    // (the fonts a template's pages use, the shape of the thumbnails): each
    // such build changes the site, so the next one is made too.
    static void buildUntilSettled(MyDocument& on)
    {
        for (int i = 0; i < 4 && build(on) != QStringList { upToDate }; ++i) {
        }
    }

    // Whether the last build was left out as up to date.
    bool builtAgain() { return build() != QStringList { upToDate }; }

    // What a build with no record makes of the site as it is.
    QMap<QString, QByteArray> fullBuild()
    {
        // The last build's records are written on a thread of their own:
        // they are taken away once they are there.
        document.exportPreparation().ledger().waitForRecords();
        QFile::remove(folder + QLatin1Char('/') + SiteBuildRecord::fileName());
        QFile::remove(folder + QLatin1Char('/') + BuildOutputs::fileName());
        EXPECT_TRUE(builtAgain());
        return generated();
    }

    std::shared_ptr<XmlAlbum> album;
    std::vector<std::shared_ptr<XmlPhoto>> photos;
};

} // namespace

// Built twice without a change, the site is made once: the second build
// writes nothing, and what is there is what a whole build makes.
TEST_F(SiteBuildRecordTest, AnUnchangedSiteIsNotBuiltAgain)
{
    ASSERT_NO_FATAL_FAILURE(fillSite());
    ASSERT_TRUE(builtAgain());
    buildUntilSettled(document);
    const QMap<QString, QByteArray> bytes = generated();
    const auto times = writeTimes(homepage());
    ASSERT_GT(bytes.size(), 10);

    EXPECT_FALSE(builtAgain());
    EXPECT_EQ(writeTimes(homepage()), times) << "nothing was written";
    EXPECT_EQ(generated(), bytes);
    EXPECT_EQ(fullBuild(), bytes);
    EXPECT_FALSE(builtAgain());
}

// Every change of what the build reads (the site, the theme, the user's
// files, a photo's picture) and every change of what it made builds the
// site again, into what a build with no record makes; what did not change
// stays the file it was.
TEST_F(SiteBuildRecordTest, EveryChangeBuildsTheSiteAgainAsAWholeBuildWould)
{
    ASSERT_NO_FATAL_FAILURE(fillSite());
    buildUntilSettled(document);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes {
        { "a page renamed", [&] { album->setName(QStringLiteral("Pictures")); } },
        { "the theme changed", [&] { ASSERT_TRUE(document.defaultTemplate()); document.defaultTemplate()->setName(QStringLiteral("Renamed")); } },
        { "a file of the user's edited", [&] { writeAll(folder + QStringLiteral("/files/a.txt"), "edited\n"); } },
        { "a photo's picture replaced by other bytes", [&] {
             writeAll(folder + QLatin1Char('/') + photos.front()->pictureName(), jpegBytes(640, 480, Qt::red, 80));
         } },
        { "a generated page written by another program", [&] { writeAll(homepage(QStringLiteral("index.html")), "not ours"); } },
        { "a generated picture removed", [&] {
             QDirIterator it(homepage(QStringLiteral("pictures")), QDir::Files);
             ASSERT_TRUE(it.hasNext());
             QFile::remove(it.next());
         } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_FALSE(builtAgain());
        const auto before = writeTimes(homepage());
        change.make();
        EXPECT_TRUE(builtAgain());
        const QMap<QString, QByteArray> bytes = generated();
        const auto after = writeTimes(homepage());
        EXPECT_EQ(after.value(QStringLiteral("lumenquill.js")), before.value(QStringLiteral("lumenquill.js")))
            << "a file that did not change stays the file it was";
        EXPECT_EQ(fullBuild(), bytes);
    }
}

// A file of the user's changed while the site is built (as the build is
// asked for, while the build's look at the site runs on its own thread; or
// while its steps run) is never missed: the next build brings it in, and
// makes what a build with no record makes.
TEST_F(SiteBuildRecordTest, AFileChangedWhileTheSiteIsBuiltIsNeverMissed)
{
    ASSERT_NO_FATAL_FAILURE(fillSite());
    buildUntilSettled(document);
    struct Moment {
        const char* what;
        bool whileStepsRun;
    };
    const Moment moments[] { { "as the build is asked for", false }, { "while the build's steps run", true } };
    int round = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        // Something of the site changes, so that the build is made.
        album->setName(QStringLiteral("Photos %1").arg(++round));
        const QByteArray text = QByteArray("changed ") + moment.what + '\n';
        {
            DocumentSiteBuilder builder(document);
            bool ended = false;
            builder.buildSite([&] { ended = true; }, [&](const QString&) { ended = true; }, {});
            if (moment.whileStepsRun)
                processEventsUntil([&] { return ended || !document.queue().isIdle(); }, 300000);
            writeAll(folder + QStringLiteral("/files/a.txt"), text);
            processEventsUntil([&] { return ended; }, 300000);
        }
        build();
        EXPECT_EQ(readAll(homepage(QStringLiteral("a.txt"))), text);
        const QMap<QString, QByteArray> bytes = generated();
        EXPECT_EQ(fullBuild(), bytes);
        EXPECT_FALSE(builtAgain());
    }
}

// A build cancelled, or whose builder goes, while its look at the site may
// still be under way on its own thread queues nothing, and the look's
// answer, whenever it comes, is dropped: the site stays as it was built,
// and the next build makes it.
TEST_F(SiteBuildRecordTest, ABuildDroppedBeforeItsLookCameBackQueuesNothing)
{
    ASSERT_NO_FATAL_FAILURE(fillSite());
    buildUntilSettled(document);
    album->setName(QStringLiteral("Changed before the build"));
    const auto times = writeTimes(homepage());
    for (const bool cancelled : { true, false }) {
        SCOPED_TRACE(cancelled ? "cancelled" : "its builder gone");
        bool ended = false;
        QString why;
        {
            DocumentSiteBuilder builder(document);
            builder.buildSite([&] { ended = true; },
                [&](const QString& reason) {
                    ended = true;
                    why = reason;
                },
                {});
            if (cancelled)
                builder.cancelBuild();
        }
        QElapsedTimer waited;
        waited.start();
        processEventsUntil([&] { return waited.elapsed() > 300; }, 1000);
        EXPECT_TRUE(document.queue().processors().isEmpty());
        EXPECT_TRUE(document.queue().isIdle());
        EXPECT_EQ(writeTimes(homepage()), times);
        EXPECT_EQ(ended, cancelled);
        if (cancelled)
            EXPECT_EQ(why, QStringLiteral("The build of the site was cancelled."));
    }
    EXPECT_TRUE(builtAgain());
    EXPECT_FALSE(builtAgain());
}

// A build killed midway leaves nothing that is taken as current: the next
// build makes the site again, as a whole build does.
TEST_F(SiteBuildRecordTest, AKilledBuildIsNeverTakenAsCurrent)
{
    const QString killed = work.filePath(QStringLiteral("Killed.lqxl"));
    const QString generatedSite = killed + QStringLiteral("/homepage/");
    const QString record = killed + QLatin1Char('/') + SiteBuildRecord::fileName();
    QString page;
    {
        MyDocument made;
        ASSERT_TRUE(made.newDocument(killed)) << made.lastError().toStdString();
        ASSERT_NO_FATAL_FAILURE(fillSite(made, killed));
        for (int i = 0; i < 4; ++i)
            pageOf(made, 2, QStringLiteral("More %1").arg(i));
        buildUntilSettled(made);
        ASSERT_TRUE(QFileInfo::exists(record));
        album->setName(QStringLiteral("Renamed before the kill"));
        page = album->fileName();
        album.reset();
        photos.clear();
        ASSERT_TRUE(made.saveFileWithComment(killed, QStringLiteral("before the kill")));
    }
    {
        SiteHelperProcess helper(QStringLiteral("build"), killed);
        ASSERT_EQ(helper.nextLine(), QStringLiteral("opened"));
        ASSERT_EQ(helper.nextLine(), QStringLiteral("building"));
        // Killed once the build wrote part of the site.
        processEventsUntil([&] { return !QDir(generatedSite).entryList({ QStringLiteral("*.html") }, QDir::Files).isEmpty(); }, 120000);
        helper.kill();
    }
    EXPECT_FALSE(QFileInfo::exists(record));
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(killed)) << reopened.lastError().toStdString();
    EXPECT_NE(build(reopened), QStringList { upToDate });
    EXPECT_TRUE(readAll(generatedSite + page).contains("Renamed before the kill"));
    buildUntilSettled(reopened);
    EXPECT_EQ(build(reopened), QStringList { upToDate });
}
