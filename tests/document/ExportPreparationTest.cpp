#include "document/MyDocument.h"
#include "document/SitePictures.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/XmlProcessor.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "application/MyApplication.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/ConfinedFolder.h"
#include "platform/Process.h"
#include "support/HtmlValidator.h"
#include "support/SiteBuildRun.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "templates/XmlStyleSheet.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string_view>

namespace {

// A site made from the starter archive: its own pages, a second text page,
// a password-protected page, a group with an album page of five real photos,
// a feed and one file of the user's own.
class ExportPreparationTest : public StarterSiteTest {
protected:
    ExportPreparationTest()
        : StarterSiteTest(QStringLiteral("Garden %1.lqxl"))
    {
    }

    void SetUp() override
    {
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_TEST_LIBEXEC));
        StarterSiteTest::SetUp();
    }

    void fillSite()
    {
        addPage(home(), 2, QStringLiteral("Notes"));
        secret = addPage(home(), 2, QStringLiteral("Private"));
        secret->setIsPassword(true);
        secret->setPassword(QStringLiteral("rosebud"));
        album = addPage(*addGroup(), 1);
        // A click on a thumbnail opens the photo's web image.
        for (const auto& photoAlbum : templateNumbered(1)->childrenOfType<XmlWebPhotoAlbum>())
            photoAlbum->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::NewWindow);
        for (int i = 0; i < 5; ++i) {
            const QString source = work.filePath(QStringLiteral("in%1.jpg").arg(i));
            writeAll(source, jpegBytes(1600, 1200, QColor::fromHsv(60 * i, 200, 200), 80));
            ASSERT_NE(album->importPhotoIndexCaption(source, -1, QStringLiteral("Photo %1").arg(i)), nullptr);
        }
        publishFeed(QStringLiteral("Garden news"), QStringLiteral("http://example.org/garden"));
        writeAll(folder + QStringLiteral("/files/a.txt"), QByteArray("my own file\n"));
    }

    std::shared_ptr<XmlAlbum> secret;
    std::shared_ptr<XmlAlbum> album;
};

} // namespace

TEST_F(ExportPreparationTest, ARebuiltSiteIsExportedWhole)
{
    fillSite();
    document.rebuildEntireSite();
    runQueue();
    EXPECT_TRUE(QFileInfo(homepage()).isDir());
    EXPECT_TRUE(generated().isEmpty()) << "the rebuild empties the generated site";

    SiteBuildRun build(document);
    EXPECT_FALSE(build.ended) << "the build runs from the queue";
    ASSERT_TRUE(build.wait()) << build.why.toStdString();
    EXPECT_FALSE(document.activityText().contains(QStringLiteral("ERROR"))) << document.activityText().toStdString();
    EXPECT_FALSE(document.activityText().contains(QStringLiteral("error"))) << document.activityText().toStdString();

    // Every page, the style sheets, the feed, the site script and bitmaps.
    QStringList pages;
    for (const XmlBasePtr& item : home().webItems())
        if (auto* page = dynamic_cast<XmlAlbum*>(item.get())) {
            EXPECT_TRUE(QFileInfo::exists(homepage(page->fileName()))) << page->fileName().toStdString();
            pages << page->fileName();
        }
    EXPECT_GE(pages.size(), 5);
    EXPECT_FALSE(QDir(homepage()).entryList({ QStringLiteral("*.css") }).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(homepage(QStringLiteral("rss.xml"))));
    EXPECT_TRUE(QFileInfo::exists(homepage(QStringLiteral("lumenquill.js"))));
    EXPECT_TRUE(QFileInfo::exists(homepage(QStringLiteral("bitmaps/blank.gif"))));
    // The user's own files and the index page.
    EXPECT_EQ(readAll(homepage(QStringLiteral("a.txt"))), QByteArray("my own file\n"));
    auto* first = dynamic_cast<XmlWebItem*>(site().defaultAlbum().get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(readAll(homepage(QStringLiteral("index.html"))), readAll(homepage(first->fileName())));

    // The photos' web images (limited to the picture size) and thumbnails, real JPEGs.
    for (const XmlBasePtr& child : album->photoObjects()) {
        auto* photo = XmlPhoto::cast(child.get());
        const QString n = QString::number(photo->imageSeqNumber());
        const QString webName = QStringLiteral("pictures/image") + n + QStringLiteral(".jpg");
        EXPECT_TRUE(readAll(homepage(album->fileName())).contains(webName.toUtf8()));
        const QSize web = pictureSize(homepage(webName));
        EXPECT_TRUE(web.isValid()) << n.toStdString();
        EXPECT_LE(web.width(), std::max(1024, MyApplication::shared().maxPictureWidth()));
        const QString thumb = homepage(QStringLiteral("pictures/thumb") + n + QStringLiteral(".jpg"));
        const QString framed = homepage(QStringLiteral("pictures/thumb") + n + QStringLiteral(".png"));
        const QSize small = pictureSize(QFileInfo::exists(thumb) ? thumb : framed);
        EXPECT_TRUE(small.isValid() && small.width() < 1600 && small.height() < 1200) << n.toStdString();
    }

    // The protected page is the prompt; the page itself is encrypted in it.
    const QByteArray prompt = readAll(homepage(secret->fileName()));
    EXPECT_TRUE(prompt.contains("qvSealed"));
    EXPECT_FALSE(prompt.contains("Private</")) << "the page's text is not readable";

    // Every page is valid HTML 4.01 Transitional.
    if (!htmlValidatorAvailable())
        GTEST_SKIP() << "onsgmls and the W3C DTDs (opensp, w3c-sgml-lib) are not installed";
    for (const QString& name : QDir(homepage()).entryList({ QStringLiteral("*.html") })) {
        const QString errors = validationErrors(homepage(name));
        EXPECT_TRUE(errors.isEmpty()) << name.toStdString() << ": " << errors.left(1500).toStdString();
    }
}

TEST_F(ExportPreparationTest, PreparingAnUnchangedSiteAgainGivesTheSameBytes)
{
    fillSite();
    ASSERT_TRUE(SiteBuildRun(document).wait());
    const QMap<QString, QByteArray> first = generated();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(SiteBuildRun(document).wait());
    const QMap<QString, QByteArray> second = generated();
    EXPECT_EQ(first.keys(), second.keys());
    for (auto it = first.begin(); it != first.end(); ++it)
        EXPECT_EQ(it.value(), second.value(it.key())) << it.key().toStdString();
}

// Each page is written before the next one is made: however many pages the
// site has, the queue holds one page's script at a time, and each page file
// is handed to the build's writer as its script runs, which writes them in
// that order.
TEST_F(ExportPreparationTest, PagesAreWrittenOneByOne)
{
    fillSite();
    QList<std::shared_ptr<XmlAlbum>> pages;
    for (int i = 0; i < 30; ++i)
        pages.append(addPage(home(), 2, QStringLiteral("Page %1").arg(i)));
    SiteBuildRun build(document);
    ASSERT_TRUE(build.waitUntilReady(document));
    qsizetype most = 0;
    int outOfOrder = 0;
    int lastSeenWithoutTheLast = 0;
    // The queue's clock lets one step run per slice.
    qint64 now = 0;
    document.queue().setClock([&now] { return now += 300; });
    for (int turn = 0; turn < 100000 && !build.ended; ++turn) {
        const auto& scripts = document.queue().processors();
        most = std::max(most, std::count_if(scripts.begin(), scripts.end(), [](const auto& script) {
            return script->statusMessage().startsWith(QStringLiteral("Creating HTML for "));
        }));
        document.queue().processor();
        // Looked at from the last page back: a page written means every
        // page before it was written first.
        int written = 0;
        for (qsizetype page = pages.size() - 1; page >= 0; --page) {
            const bool there = QFileInfo::exists(homepage(pages[page]->fileName()));
            if (there && written == 0)
                written = static_cast<int>(page) + 1;
            else if (!there && written > 0)
                ++outOfOrder;
        }
        if (written < pages.size())
            lastSeenWithoutTheLast = std::max(lastSeenWithoutTheLast, written);
    }
    document.queue().stopProcessor();
    document.queue().setClock({});
    ASSERT_TRUE(build.ended) << "told in the slice after the last script ran";
    EXPECT_TRUE(document.queue().processors().isEmpty());
    ASSERT_TRUE(build.published) << build.why.toStdString();
    EXPECT_EQ(most, 1) << "one page's script at a time";
    EXPECT_EQ(outOfOrder, 0) << "a page was written before one ahead of it";
    EXPECT_GT(lastSeenWithoutTheLast, 0) << "the pages were all written at once";
    for (const std::shared_ptr<XmlAlbum>& page : pages)
        EXPECT_TRUE(QFileInfo::exists(homepage(page->fileName()))) << page->fileName().toStdString();
    EXPECT_FALSE(document.activityText().contains(QStringLiteral("ERROR"))) << document.activityText().toStdString();
}

TEST_F(ExportPreparationTest, ACancelledBuildGoesNoFurtherAndHomepageIsAlwaysMade)
{
    fillSite();
    ASSERT_TRUE(QDir(folder + QStringLiteral("/files")).removeRecursively());
    SiteBuildRun build(document);
    ASSERT_TRUE(build.waitUntilReady(document));
    EXPECT_TRUE(QFileInfo(homepage(QStringLiteral("pictures"))).isDir()) << "made even without the user's files";
    EXPECT_TRUE(QFileInfo(homepage(QStringLiteral("bitmaps"))).isDir());
    ASSERT_FALSE(document.queue().processors().isEmpty());
    // A few steps run (one a slice, however fast the machine), then the
    // build is cancelled: no script of it runs any more.
    qint64 now = 0;
    document.queue().setClock([&now] { return now += 600; });
    for (int slice = 0; slice < 2; ++slice)
        document.queue().processor();
    document.queue().setClock({});
    ASSERT_FALSE(build.ended);
    build.cancel();
    EXPECT_TRUE(build.ended);
    EXPECT_FALSE(build.published);
    EXPECT_EQ(build.why, QStringLiteral("The build of the site was cancelled."));
    EXPECT_TRUE(document.queue().processors().isEmpty());
    EXPECT_FALSE(document.queue().isArmed()) << "no slice is left to run";
}

// A build is made ready from the event loop a moment after it is asked for.
// One cancelled before then ends at once as cancelled, nothing of it is
// queued later, and the next build is whole.
TEST_F(ExportPreparationTest, ABuildCancelledBeforeItsTurnQueuesNothing)
{
    fillSite();
    SiteBuildRun build(document);
    EXPECT_TRUE(document.queue().processors().isEmpty()) << "made ready from the event loop";
    EXPECT_TRUE(build.builder().isBuilding());
    build.cancel();
    EXPECT_TRUE(build.ended);
    EXPECT_FALSE(build.published);
    EXPECT_EQ(build.why, QStringLiteral("The build of the site was cancelled."));
    EXPECT_FALSE(build.builder().isBuilding());
    QElapsedTimer waited;
    waited.start();
    processEventsUntil([&] { return waited.elapsed() > 300; });
    EXPECT_TRUE(document.queue().processors().isEmpty());
    EXPECT_FALSE(document.queue().isArmed());
    EXPECT_FALSE(QFileInfo::exists(homepage(QStringLiteral("index.html"))));
    SiteBuildRun again(document);
    ASSERT_TRUE(again.wait()) << again.why.toStdString();
    EXPECT_TRUE(QFileInfo::exists(homepage(QStringLiteral("index.html"))));
}

// While a build runs, the site's gateway answers its steps' questions on
// the folders it keeps open; a build that ended, or was cancelled, keeps
// none of them open after it.
TEST_F(ExportPreparationTest, TheFoldersABuildKeepsOpenAreClosedWhenItEnds)
{
    fillSite();
    const std::shared_ptr<lq::ConfinedFolder> site = document.siteFolder();
    ASSERT_TRUE(site);
    for (const bool cancelled : { false, true }) {
        SCOPED_TRACE(cancelled ? "cancelled" : "ended");
        document.rebuildEntireSite();
        runQueue();
        SiteBuildRun build(document);
        ASSERT_TRUE(build.waitUntilReady(document));
        // A few steps a slice, until the steps asked about a file.
        qint64 now = 0;
        document.queue().setClock([&now] { return now += 100; });
        for (int slice = 0; slice < 100 && !build.ended && site->foldersKept() == 0; ++slice)
            document.queue().processor();
        document.queue().setClock({});
        ASSERT_FALSE(build.ended);
        EXPECT_GT(site->foldersKept(), 0);
        if (cancelled)
            build.cancel();
        else
            EXPECT_TRUE(build.wait()) << build.why.toStdString();
        EXPECT_TRUE(build.ended);
        EXPECT_EQ(site->foldersKept(), 0);
    }
}

TEST_F(ExportPreparationTest, TheRebuildKeepsWhatTheSiteAndItsSnapshotsUse)
{
    auto page = XmlAlbum::create();
    home().addChild(page);
    page->newDocument();
    const QString source = work.filePath(QStringLiteral("p.jpg"));
    writeAll(source, jpegBytes(64, 48));
    auto a = page->importPhotoIndexCaption(source, -1, QString());
    auto b = page->importPhotoIndexCaption(source, -1, QString());
    ASSERT_TRUE(a && b);
    const QString pictures = folder + QStringLiteral("/pictures/");
    for (const QString& name : QDir(pictures).entryList(QDir::Files))
        QFile::remove(pictures + name);
    a->setImageSeqNumber(3);
    b->setImageSeqNumber(12);
    for (const char* name : { "image3.jpg", "image12.jpg", "image40.jpg", "image41.jpg", "x.jpg", "img.png" })
        writeAll(pictures + QLatin1String(name), jpegBytes(8, 8));
    writeAll(pictures + QStringLiteral("old/image99.jpg"), jpegBytes(8, 8));
    // A snapshot of the site still names picture 41.
    const QString staging = work.filePath(QStringLiteral("snapshot"));
    writeAll(staging + QStringLiteral("/site.xmlbase"), QByteArray("<QZsite><QZhomepage><QZalbum><QZphoto iseq=\"41\" s=\"1\" alt=\"\"/></QZalbum></QZhomepage></QZsite>"));
    ASSERT_TRUE(lq::runProcess(QStringLiteral("/usr/bin/zip"), { QStringLiteral("-q"), QStringLiteral("-j"),
        folder + QStringLiteral("/revert/old.qvzip"), staging + QStringLiteral("/site.xmlbase") }).succeeded());
    // What every build makes again goes: the generated site, "temp" and the
    // build's records. Everything else stays: a folder the program does not
    // know, a plain file, the records of publications and of temporary names.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("junk/deep")));
    writeAll(folder + QStringLiteral("/notes.txt"), QByteArray("kept"));
    writeAll(folder + QStringLiteral("/temp/t.jpg"), QByteArray("cache"));
    const QStringList caches { QStringLiteral("homepage.build"), QStringLiteral("homepage.outputs"), QStringLiteral("homepage.scripts/page"),
        QStringLiteral("homepage.states"), QStringLiteral("homepage.digests") };
    const QStringList records { QStringLiteral("lastboms/0123456789abcdef0123456789abcdef.xmlbase"), QStringLiteral("leftovers.txt"),
        QStringLiteral("exporting.xmlbase"), QStringLiteral("lastbom.xmlbase") };
    for (const QString& name : caches + records)
        writeAll(folder + QLatin1Char('/') + name, name.toUtf8());

    EXPECT_EQ(SitePictures(document).getMaxPhotoSequenceNumber(), 99) << "only image<digits> names count, at any depth";
    document.rebuildEntireSite();
    ASSERT_EQ(document.queue().processors().size(), 1);
    EXPECT_EQ(document.queue().processors().front()->statusMessage(), QStringLiteral("Rebuilding site..."));
    runQueue();

    QStringList left = QDir(pictures).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList { QStringLiteral("image12.jpg"), QStringLiteral("image3.jpg"), QStringLiteral("image41.jpg") }));
    EXPECT_EQ(site().imageSeqTest(), 42);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/junk/deep")).isDir());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/temp/t.jpg")));
    for (const QString& name : caches)
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + name.section(QLatin1Char('/'), 0, 0))) << name.toStdString();
    for (const QString& name : records)
        EXPECT_EQ(readAll(folder + QLatin1Char('/') + name), name.toUtf8()) << name.toStdString();
    // The Activity log names what went.
    const QStringList told = document.activityText().split(QLatin1Char('\n')).filter(QStringLiteral("Rebuild Website"));
    ASSERT_EQ(told.size(), 1) << document.activityText().toStdString();
    const QString& line = told.first();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Rebuild Website removed what every build makes again (homepage, temp, homepage.build, "
                                               "homepage.outputs, homepage.scripts, homepage.states, homepage.digests) and ")))
        << document.activityText().toStdString();
    for (const char* picture : { "image40.jpg", "x.jpg", "img.png", "old" })
        EXPECT_TRUE(line.contains(QLatin1String(picture))) << line.toStdString();
    for (const char* made : { "temp", "bitmaps2", "revert", "homepage/pictures", "homepage/bitmaps", "files" })
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(made)).isDir()) << made;

    // An album rebuild of a page without photos queues nothing.
    auto empty = XmlAlbum::create();
    home().addChild(empty);
    document.rebuildPhotoAlbum(empty.get());
    document.rebuildPhotoAlbum(nullptr);
    EXPECT_TRUE(document.queue().processors().isEmpty());
    document.rebuildPhotoAlbum(page.get());
    ASSERT_EQ(document.queue().processors().size(), 1);
    EXPECT_EQ(document.queue().processors().front()->numberChildren(), 2);
    runQueue();
}

// A file of the site's own under the name of a page is copied, then written
// over by the page: the page stays in the generated site, build after build,
// and the copy it wrote over is never taken over as the site's file.
TEST_F(ExportPreparationTest, ASiteFileAPageWritesOverIsNeverTakenForThePage)
{
    const QByteArray mine = "<p>my own about page</p>\n";
    writeAll(folder + QStringLiteral("/files/about.html"), mine);
    writeAll(folder + QStringLiteral("/files/kept.txt"), QByteArray("kept\n"));
    QByteArray page;
    for (const char* round : { "first", "nothing changed", "the site's file changed on disk" }) {
        SCOPED_TRACE(round);
        if (std::string_view(round) == "the site's file changed on disk")
            writeAll(folder + QStringLiteral("/files/about.html"), "<p>mine, changed</p>\n");
        ASSERT_TRUE(SiteBuildRun(document).wait());
        const QByteArray built = readAll(homepage(QStringLiteral("about.html")));
        EXPECT_TRUE(built.contains("<html")) << built.toStdString();
        if (page.isEmpty())
            page = built;
        EXPECT_EQ(built, page);
        EXPECT_EQ(readAll(homepage(QStringLiteral("kept.txt"))), QByteArray("kept\n"));
    }
}
