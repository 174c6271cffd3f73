// Pages written ahead on other cores: a site made from the starter archive,
// exported through the document's own queue once with every page written on
// the main thread and once with threads writing ahead, must come out the
// same, byte for byte, with the same Activity log and the same status line
// and progress after every step; an edit made between two time slices
// reaches every page written after it, as it does without threads.
#include "document/DocumentSiteBuilder.h"
#include "document/ExportPreparation.h"
#include "document/MyDocument.h"
#include "model/feed/XmlRSSItem.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhoto.h"
#include "pipeline/BuildLedger.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/PageMaker.h"
#include "pipeline/ProcessorQueue.h"

#include "support/EventLoop.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

// The threads of the build while the object lives.
class BuildThreads {
public:
    explicit BuildThreads(int count) { lq::PageMaker::setThreads(count); }
    ~BuildThreads() { lq::PageMaker::setThreads(-1); }
    BuildThreads(const BuildThreads&) = delete;
    BuildThreads& operator=(const BuildThreads&) = delete;
};

// What one export left: every generated file, the Activity log, and the
// status line and progress the window was shown after each step.
struct Export {
    QMap<QString, QByteArray> files;
    QString activity;
    QStringList shown;
};

class PageMakerTest : public StarterSiteTest {
protected:
    PageMakerTest()
        : StarterSiteTest(QStringLiteral("Ahead.lqxl"))
    {
    }

    void SetUp() override
    {
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_TEST_LIBEXEC));
        StarterSiteTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(fillSite());
    }

    void TearDown() override { document.queue().setDisplayHandler({}); }

    // The starter's pages and many more: text pages with names to escape, a
    // password-protected page, a group with an album of photos, and a feed
    // that names a page.
    void fillSite()
    {
        for (int i = 0; i < 30; ++i) {
            auto page = addPage(home(), 2, QStringLiteral("Page %1 & <\"%2\">").arg(i).arg(i % 3));
            page->setContent(QStringLiteral("Title of page %1 & more").arg(i));
        }
        auto secret = addPage(home(), 2, QStringLiteral("Private"));
        secret->setIsPassword(true);
        secret->setPassword(QStringLiteral("rosebud"));
        auto album = addPage(*addGroup(), 1, QStringLiteral("Photos"));
        for (int i = 0; i < 3; ++i) {
            const QString source = work.filePath(QStringLiteral("in%1.jpg").arg(i));
            writeAll(source, jpegBytes(160 + 20 * i, 120, i == 1 ? Qt::darkRed : Qt::darkCyan));
            ASSERT_NE(album->importPhotoIndexCaption(source, -1, QStringLiteral("Photo %1").arg(i)), nullptr);
        }
        for (int i = 0; i < 10; ++i)
            addPage(home(), i % 3, QStringLiteral("More %1").arg(i));
        XmlRSS& feed = publishFeed(QStringLiteral("News"), QStringLiteral("http://example.org/news"));
        auto item = XmlRSSItem::create();
        item->setLink(album->pageUUID());
        item->setTitle(QStringLiteral("New photos"));
        feed.addChild(item);
        writeAll(folder + QStringLiteral("/files/a.txt"), "my own file\n");
    }

    // The feed's item.
    XmlRSSItem* feedItem()
    {
        XmlRSSItem* item = nullptr;
        for (const XmlBasePtr& child : document.rss()->children())
            if (auto* found = dynamic_cast<XmlRSSItem*>(child.get()))
                item = found;
        return item;
    }

    std::shared_ptr<XmlAlbum> page(const QString& name)
    {
        for (const XmlBasePtr& item : home().webItems())
            if (item->name() == name)
                return std::dynamic_pointer_cast<XmlAlbum>(item);
        return nullptr;
    }

    // Waits until the threads (if any) wrote a page ahead since `writtenBefore`.
    static void waitForAPageWrittenAhead(int writtenBefore)
    {
        if (lq::PageMaker::threads() == 0)
            return;
        QElapsedTimer waited;
        waited.start();
        while (lq::PageMaker::pagesWrittenAheadInAll() == writtenBefore && waited.elapsed() < 60000)
            QThread::msleep(10);
        EXPECT_GT(lq::PageMaker::pagesWrittenAheadInAll(), writtenBefore) << "no page was written ahead";
    }

    // Exports the site through the queue, one step per time slice; the edit
    // (when given) is made between the slices once that many have run, and
    // once the threads (if any) wrote a page ahead. With `waitAhead`, the
    // slice after the one that set the threads to work waits until they
    // wrote a page, so that the main thread finds at least that one written
    // ahead however slowly the threads start.
    Export exportSite(int editAfterSlices = -1, const std::function<void()>& edit = {}, bool waitAhead = false)
    {
        const int writtenBefore = lq::PageMaker::pagesWrittenAheadInAll();
        // The Activity log runs on across builds: this build's lines are those after it.
        const qsizetype logged = document.activityText().size();
        Export done;
        document.queue().setDisplayHandler([&] {
            const ProcessorQueue& queue = document.queue();
            const QString line = queue.statusHidden() ? QStringLiteral("hidden")
                                                      : queue.statusMessage() + QStringLiteral(" ") + QString::number(queue.progress());
            if (done.shown.isEmpty() || done.shown.last() != line)
                done.shown.append(line);
        });
        qint64 now = 0;
        document.queue().setClock([&now] { return now += 300; });
        DocumentSiteBuilder builder(document);
        bool built = false;
        builder.buildSite([&built] { built = true; }, {}, {});
        // The build is made ready from the event loop.
        EXPECT_TRUE(processEventsUntil([&] { return built || !document.queue().processors().isEmpty(); }));
        bool waitedAhead = false;
        for (int slice = 0; slice < 100000 && !built; ++slice) {
            if (waitAhead && !waitedAhead && lq::PageMaker::threadsAtWorkInAll() > 0) {
                waitForAPageWrittenAhead(writtenBefore);
                waitedAhead = true;
            }
            if (slice == editAfterSlices && edit) {
                waitForAPageWrittenAhead(writtenBefore);
                edit();
            }
            document.queue().processor();
        }
        if (waitAhead)
            EXPECT_TRUE(waitedAhead) << "the threads never set to work";
        EXPECT_TRUE(built) << document.lastError().toStdString();
        document.queue().stopProcessor();
        document.queue().setClock({});
        document.queue().setDisplayHandler({});
        done.files = generated();
        done.activity = document.activityText().mid(logged);
        return done;
    }

    // A page of the site and the name an edit gives it.
    static QString pageToRename() { return QStringLiteral("Page 3 & <\"0\">"); }
    static QString newName() { return QStringLiteral("Renamed"); }
    void renamePage(const QString& from, const QString& to)
    {
        const std::shared_ptr<XmlAlbum> edited = page(from);
        ASSERT_TRUE(edited);
        edited->setName(to);
    }
    // Exports the site with the page renamed once that many slices ran (the
    // rename waits for a page written ahead): on the main thread alone, then
    // with three threads writing ahead, the page given its name back between.
    std::pair<Export, Export> exportsAloneAndAheadWithARename(int slices)
    {
        Export alone;
        {
            BuildThreads none(0);
            alone = exportSite(slices, [&] { renamePage(pageToRename(), newName()); });
        }
        renamePage(newName(), pageToRename());
        BuildThreads three(3);
        Export ahead = exportSite(slices, [&] { renamePage(pageToRename(), newName()); });
        return { std::move(alone), std::move(ahead) };
    }

    static void expectSame(const Export& ahead, const Export& alone)
    {
        EXPECT_EQ(ahead.files.keys(), alone.files.keys());
        for (auto it = alone.files.begin(); it != alone.files.end(); ++it)
            EXPECT_TRUE(ahead.files.value(it.key()) == it.value()) << it.key().toStdString();
        EXPECT_EQ(ahead.activity.toStdString(), alone.activity.toStdString());
        EXPECT_EQ(ahead.shown, alone.shown);
    }
};

} // namespace

TEST_F(PageMakerTest, PagesWrittenAheadAreWhatTheMainThreadWrites)
{
    Export alone;
    {
        BuildThreads none(0);
        alone = exportSite();
    }
    ASSERT_FALSE(alone.activity.contains(QStringLiteral("ERROR"))) << alone.activity.toStdString();
    ASSERT_GT(alone.files.size(), 45);

    BuildThreads three(3);
    // Threads slow to take their copy would leave every page to the main
    // thread: the export waits for the first page they write.
    const int before = lq::PageMaker::pagesMadeAheadInAll();
    const Export ahead = exportSite(-1, {}, true);
    EXPECT_GT(lq::PageMaker::pagesMadeAheadInAll() - before, 0) << "no page was written ahead";
    expectSame(ahead, alone);
}

// An edit between two time slices (the window is free then) reaches every
// page written after it, also where a thread had written it before.
TEST_F(PageMakerTest, AnEditBetweenTwoSlicesReachesEveryPageWrittenAfterIt)
{
    // Past the style sheets and a few pages: the threads are then at work.
    const auto [alone, ahead] = exportsAloneAndAheadWithARename(40);
    expectSame(ahead, alone);
    // Pages written before the edit kept the old name in their menus, those after took the new one.
    int before = 0;
    int after = 0;
    for (const QByteArray& bytes : alone.files) {
        before += bytes.contains("Page 3 &amp;") ? 1 : 0;
        after += bytes.contains("Renamed") ? 1 : 0;
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

// The threads begin writing pages as the build's steps are made, while it
// waits for its first turn. An edit made in that wait (the window is free
// then) reaches every page: none written before it is queued.
TEST_F(PageMakerTest, AnEditWhileTheBuildWaitsForItsFirstTurnReachesEveryPage)
{
    // The edit waits until a thread wrote a page, before the first slice.
    const auto [alone, ahead] = exportsAloneAndAheadWithARename(0);
    expectSame(ahead, alone);
    for (auto it = ahead.files.cbegin(); it != ahead.files.cend(); ++it)
        EXPECT_FALSE(it.value().contains("Page 3 &amp;")) << it.key().toStdString();
}

// A build cancelled while a thread writes pages ahead ends that thread and
// drops its copy of the site at once; the next build writes ahead again and
// gives what the main thread alone gives.
TEST_F(PageMakerTest, ACancelledBuildEndsItsThreadsAndTheNextBuildIsWhole)
{
    Export alone;
    {
        BuildThreads none(0);
        alone = exportSite();
    }
    if (lq::PageMaker::threads() == 0)
        GTEST_SKIP() << "one core: no page is written ahead";
    ASSERT_EQ(lq::PageMaker::threadsAtWorkInAll(), 0);

    const int writtenBefore = lq::PageMaker::pagesWrittenAheadInAll();
    DocumentSiteBuilder builder(document);
    QString failed;
    builder.buildSite({}, [&failed](const QString& why) { failed = why; }, {});
    ASSERT_TRUE(processEventsUntil([&] { return !document.queue().processors().isEmpty(); }));
    QElapsedTimer waited;
    waited.start();
    for (int slice = 0; slice < 100000 && !document.queue().processors().isEmpty(); ++slice) {
        if (lq::PageMaker::pagesWrittenAheadInAll() > writtenBefore)
            break;
        if (lq::PageMaker::threadsAtWorkInAll() > 0) {
            // The main thread waits here while its thread writes a page ahead.
            while (lq::PageMaker::pagesWrittenAheadInAll() == writtenBefore && waited.elapsed() < 60000)
                QThread::msleep(10);
            break;
        }
        document.queue().processor();
    }
    ASSERT_GT(lq::PageMaker::pagesWrittenAheadInAll(), writtenBefore) << "no page was written ahead";
    ASSERT_FALSE(document.queue().processors().isEmpty()) << "the build ended before it could be cancelled";
    EXPECT_EQ(lq::PageMaker::threadsAtWorkInAll(), lq::PageMaker::threads());

    builder.cancelBuild();
    EXPECT_EQ(lq::PageMaker::threadsAtWorkInAll(), 0);
    EXPECT_TRUE(document.queue().processors().isEmpty());
    EXPECT_EQ(failed, QStringLiteral("The build of the site was cancelled."));
    document.queue().stopProcessor();

    const int madeBefore = lq::PageMaker::pagesMadeAheadInAll();
    const Export again = exportSite(-1, {}, true);
    EXPECT_GT(lq::PageMaker::pagesMadeAheadInAll(), madeBefore) << "no page was written ahead";
    EXPECT_EQ(lq::PageMaker::threadsAtWorkInAll(), 0);
    EXPECT_EQ(again.files.keys(), alone.files.keys());
    for (auto it = alone.files.begin(); it != alone.files.end(); ++it)
        EXPECT_TRUE(again.files.value(it.key()) == it.value()) << it.key().toStdString();
}

// A change no page shows (what the feed tells of an item) writes every page
// again, on other cores too; each page file comes out with the bytes it had,
// and the file the last build made of them on the main thread is taken over,
// not made again.
TEST_F(PageMakerTest, PagesWrittenAheadTakeOverTheFilesTheLastBuildMadeOfTheSameBytes)
{
    {
        // The last build's page files are those the main thread wrote.
        BuildThreads none(0);
        for (int i = 0; i < 4; ++i)
            exportSite();
    }
    BuildThreads three(3);
    XmlRSSItem* item = feedItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(page(QStringLiteral("Private")));
    const QString protectedFile = page(QStringLiteral("Private"))->fileName();
    // Each build waits for the threads' first page, so that however slowly
    // they start, some pages are taken from them.
    int madeAhead = 0;
    for (int round = 0; round < 3 && madeAhead == 0; ++round) {
        SCOPED_TRACE(round);
        const QMap<QString, QByteArray> bytes = generated();
        item->setDescription(QStringLiteral("Told anew, round %1").arg(round));
        const int madeBefore = lq::PageMaker::pagesMadeAheadInAll();
        const Export again = exportSite(-1, {}, true);
        madeAhead = lq::PageMaker::pagesMadeAheadInAll() - madeBefore;
        const QStringList made = document.exportPreparation().outputs().made();
        EXPECT_GT(document.exportPreparation().ledger().pagesWritten().size(), 40);
        int pages = 0;
        for (auto it = bytes.begin(); it != bytes.end(); ++it) {
            if (!it.key().endsWith(QStringLiteral(".html")))
                continue;
            ++pages;
            EXPECT_TRUE(again.files.value(it.key()) == it.value()) << it.key().toStdString();
            // A protected page's file is the one its protecting step makes.
            EXPECT_TRUE(!made.contains(it.key()) || it.key() == protectedFile) << it.key().toStdString() << " was made again";
        }
        EXPECT_GT(pages, 40);
    }
    EXPECT_GT(madeAhead, 0) << "no page was written ahead";
}

// Writing a page may give its template's text boxes the font records its
// text asks for: a page written ahead that does so is written on the main
// thread, so that the document gains them as a build without threads gives
// them, and no later build finds one missing.
TEST_F(PageMakerTest, PagesWrittenAheadLeaveTheDocumentTheFontRecordsTheirTextAsksFor)
{
    const auto records = [this] { return document.theme()->createXml().count(QStringLiteral("<cssFont")); };
    const qsizetype before = records();
    // The first build: each thread's copy gains the records as its pages
    // ask for them (the main thread does not wait for the threads here, as
    // the pages that add records are left to it).
    BuildThreads three(3);
    exportSite();
    const qsizetype ahead = records();
    EXPECT_GT(ahead, before);

    // Every page written again on the main thread adds no record more.
    BuildThreads none(0);
    for (const XmlBasePtr& child : document.rss()->children())
        if (auto* item = dynamic_cast<XmlRSSItem*>(child.get()))
            item->setDescription(QStringLiteral("Told anew"));
    exportSite();
    EXPECT_GT(document.exportPreparation().ledger().pagesWritten().size(), 40);
    EXPECT_EQ(records(), ahead);
}

// The scripts of pages written ahead, from a copy of the site whose menus
// hold the width the document's took in its last layout, are reused by the
// next build as those written on the main thread are: one page's text
// changed writes that page alone.
TEST_F(PageMakerTest, ScriptsOfPagesWrittenAheadAreReusedByTheNextBuild)
{
    {
        // The menus take the width of every page's item.
        BuildThreads none(0);
        exportSite();
    }
    BuildThreads three(3);
    XmlRSSItem* item = feedItem();
    ASSERT_NE(item, nullptr);
    int madeAhead = 0;
    for (int round = 0; round < 3 && madeAhead == 0; ++round) {
        // What the feed tells has every page written again.
        item->setDescription(QStringLiteral("Told anew, round %1").arg(round));
        const int madeBefore = lq::PageMaker::pagesMadeAheadInAll();
        exportSite(-1, {}, true);
        madeAhead = lq::PageMaker::pagesMadeAheadInAll() - madeBefore;
    }
    ASSERT_GT(madeAhead, 0) << "no page was written ahead";
    const std::shared_ptr<XmlAlbum> changed = page(QStringLiteral("More 4"));
    ASSERT_TRUE(changed);
    changed->setContent(QStringLiteral("Other words"));
    exportSite();
    // A protected page's file is the one its protecting step makes of the
    // page written: it is written at every build.
    ASSERT_TRUE(page(QStringLiteral("Private")));
    const BuildLedger& ledger = document.exportPreparation().ledger();
    const QStringList written = ledger.pagesWritten();
    EXPECT_EQ(QSet<QString>(written.cbegin(), written.cend()), (QSet<QString> { changed->UUID(), page(QStringLiteral("Private"))->UUID() }));
    EXPECT_GT(ledger.pagesReused(), 40);
}
