// A build's pages, pictures and copies are written by its writer, in the
// order the steps hand them over, while the queue goes on: the window's
// thread never waits for the disk to take them. A slow disk holds the
// build, not the window; a file that cannot be written fails the build and
// is told; a build killed while its writer still holds files leaves what
// every build leaves, and the next build is what a whole build makes.
#include "document/ExportPreparation.h"
#include "document/GeneratedSiteFolder.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhoto.h"
#include "pipeline/BuildLedger.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/SiteBuildRecord.h"

#include "support/EventLoop.h"
#include "support/SiteBuildRun.h"
#include "support/SiteHelperProcess.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/WholeBuild.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <future>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Holds the build's writer before each file, as a slow disk holds it, until
// released. A writer still held when the holder goes is let go.
class HeldWriter {
public:
    explicit HeldWriter(BuildOutputs& outputs)
        : _outputs(outputs)
        , _state(std::make_shared<State>())
    {
        outputs.setBeforeWriting([state = _state] {
            ++state->arrived;
            state->opened.wait();
        });
    }
    ~HeldWriter()
    {
        release();
        _outputs.finishWrites();
        _outputs.setBeforeWriting({});
    }
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;

    void release()
    {
        if (!_state->released.exchange(true))
            _state->gate.set_value();
    }
    // Whether the writer came to its first file.
    bool reached() const { return _state->arrived > 0; }

private:
    struct State {
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        std::atomic<bool> released { false };
        std::atomic<int> arrived { 0 };
    };
    BuildOutputs& _outputs;
    std::shared_ptr<State> _state;
};

class BuildOutputsWriterTest : public StarterSiteTest {
protected:
    BuildOutputsWriterTest()
        : StarterSiteTest(QStringLiteral("Writer.lqxl"))
    {
    }

    void SetUp() override
    {
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_TEST_LIBEXEC));
        StarterSiteTest::SetUp();
    }

    // Text pages of three paragraphs and an album page of two photos on
    // the site made from the starter, with a file of the user's.
    void fillSite(MyDocument& on, const QString& at)
    {
        for (int p = 0; p < 6; ++p) {
            auto page = addPageTo(on, 2, QStringLiteral("Notes %1").arg(p));
            QString text;
            for (int paragraph = 0; paragraph < 3; ++paragraph)
                text += QStringLiteral("<p>Paragraph %1 of the notes %2, a few words long.</p>").arg(paragraph).arg(p);
            page->setContent(text);
            pages.push_back(page);
        }
        album = addPageTo(on, 1, QStringLiteral("Photos"));
        for (int i = 0; i < 2; ++i) {
            const QString source = work.filePath(QStringLiteral("in%1.jpg").arg(i));
            writeAll(source, jpegBytes(640, 480, QColor::fromHsv(120 * i, 200, 200), 80));
            ASSERT_NE(album->importPhotoIndexCaption(source, -1, QStringLiteral("Photo %1").arg(i)), nullptr);
        }
        writeAll(at + QStringLiteral("/files/a.txt"), "my own file\n");
    }

    std::shared_ptr<XmlAlbum> addPageTo(MyDocument& on, int number, const QString& name)
    {
        auto page = XmlAlbum::create();
        on.site()->homepage()->addChild(page);
        page->newDocument();
        page->setName(name);
        for (const XmlBasePtr& child : on.theme()->children())
            if (auto* sheet = XmlStyleSheet::cast(child.get()); sheet && sheet->templateSeqNum() == number)
                page->setTemplate(sheet);
        return page;
    }

    BuildOutputs& outputs() { return document.exportPreparation().outputs(); }

    std::vector<std::shared_ptr<XmlAlbum>> pages;
    std::shared_ptr<XmlAlbum> album;
};

} // namespace

// While the disk takes nothing (the writer held before its first file),
// the queue runs every step of the build and the window's thread turns
// between its slices: no page is written meanwhile, on that thread or any
// other, and the build waits for its files before it is put in place. Once
// the disk takes them, the build is what a whole build makes.
TEST_F(BuildOutputsWriterTest, TheQueueGoesOnWhileTheDiskTakesNothingAndTheBuildWaitsForItsFiles)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    HeldWriter held(outputs());
    // A slice's time runs out after a step or two, however fast the
    // machine: the build takes several slices.
    document.queue().setClock([now = qint64(0)]() mutable { return now += 200; });
    SiteBuildRun run(document);
    // The window's thread turns between the slices while the queue holds
    // steps, before the writer takes its first file and after (on a loaded
    // machine the queue may come to its end before the writer's thread
    // reaches its first file).
    int turnsWithSteps = 0;
    const auto turned = [&] {
        if (!document.queue().processors().isEmpty())
            ++turnsWithSteps;
    };
    ASSERT_TRUE(processEventsUntil([&] {
        turned();
        return run.ended || held.reached();
    }, 120000));
    ASSERT_TRUE(processEventsUntil([&] {
        turned();
        return run.ended || document.queue().processors().isEmpty();
    }, 120000));
    EXPECT_FALSE(run.ended) << "the build was put in place before its files were written";
    EXPECT_GT(turnsWithSteps, 1);
    EXPECT_TRUE(outputs().isWritingAside());
    for (const std::shared_ptr<XmlAlbum>& page : pages)
        EXPECT_FALSE(QFileInfo::exists(homepage(page->fileName()))) << page->fileName().toStdString();
    EXPECT_FALSE(QFileInfo::exists(homepage(album->fileName())));

    held.release();
    ASSERT_TRUE(run.wait()) << run.why.toStdString();
    EXPECT_EQ(document.queue().failedSteps(), 0);
    EXPECT_FALSE(outputs().isWritingAside());
    for (const std::shared_ptr<XmlAlbum>& page : pages)
        EXPECT_TRUE(readAll(homepage(page->fileName())).contains("Paragraph 2 of the notes")) << page->fileName().toStdString();
    EXPECT_EQ(filesWithBytesBelow(homepage()), wholeBuildOf(document, folder, work.filePath(QStringLiteral("Whole.lqxl"))));
}

// A page the writer cannot write (something else put a folder in its place
// while the disk was slow) fails the build: the line names the page and
// why, it counts as a failed step, nothing is published and no record
// claims the build. The next build, with the way clear, goes through.
TEST_F(BuildOutputsWriterTest, APageTheWriterCannotWriteFailsTheBuildAndIsTold)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    const QString name = pages.front()->fileName();
    {
        HeldWriter held(outputs());
        SiteBuildRun run(document);
        ASSERT_TRUE(processEventsUntil([&] { return run.ended || held.reached(); }, 120000));
        ASSERT_FALSE(run.ended);
        ASSERT_TRUE(QDir().mkpath(homepage(name)));
        writeAll(homepage(name) + QStringLiteral("/inside.txt"), "someone else's\n");
        held.release();
        EXPECT_FALSE(run.wait()) << "a build without its page must not be published";
        EXPECT_TRUE(run.ended);
    }
    EXPECT_GT(document.queue().failedSteps(), 0);
    const QString activity = document.activityText();
    EXPECT_TRUE(activity.contains(QStringLiteral("error saving file:") + name + QStringLiteral(": cannot write ") + homepage(name)))
        << activity.toStdString();
    EXPECT_TRUE(activity.contains(QStringLiteral("The export stopped"))) << activity.toStdString();
    EXPECT_TRUE(document.lastError().contains(QStringLiteral("nothing was published"))) << document.lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + SiteBuildRecord::fileName()));
    EXPECT_FALSE(document.exportPreparation().siteIsUpToDate());
    EXPECT_EQ(readAll(homepage(name) + QStringLiteral("/inside.txt")), QByteArray("someone else's\n"))
        << "what someone else put there is never written through";

    ASSERT_TRUE(QDir(homepage(name)).removeRecursively());
    buildAsPublished(document);
    EXPECT_TRUE(readAll(homepage(name)).contains("Paragraph 2 of the notes"));
}

// A build killed while its writer still holds the files of every step
// (a slow disk) leaves what every killed build leaves: no record of a
// build, the last build aside, part of the new one. The next build is what
// a whole build makes, and nothing of the killed one is taken as current.
TEST_F(BuildOutputsWriterTest, ABuildKilledWhileItsWriterHoldsFilesIsFollowedByWhatAWholeBuildMakes)
{
    const QString killed = work.filePath(QStringLiteral("Killed.lqxl"));
    const QString record = killed + QLatin1Char('/') + SiteBuildRecord::fileName();
    QString page;
    {
        MyDocument first;
        ASSERT_TRUE(first.newDocument(killed)) << first.lastError().toStdString();
        ASSERT_NO_FATAL_FAILURE(fillSite(first, killed));
        buildAsPublished(first);
        buildAsPublished(first);
        // Every page changes, so that the killed build writes every page anew.
        pages.front()->setName(QStringLiteral("Renamed before the kill"));
        page = pages.front()->fileName();
        pages.clear();
        album.reset();
        ASSERT_TRUE(first.saveFileWithComment(killed, QStringLiteral("before the kill")));
    }
    {
        SiteHelperProcess helper(QStringLiteral("build-held"), killed);
        ASSERT_EQ(helper.nextLine(), QStringLiteral("opened"));
        ASSERT_EQ(helper.nextLine(), QStringLiteral("building"));
        ASSERT_EQ(helper.nextLine(120000), QStringLiteral("held"));
        helper.kill();
    }
    EXPECT_FALSE(QFileInfo::exists(record));
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(killed)) << reopened.lastError().toStdString();
    EXPECT_FALSE(reopened.exportPreparation().siteIsUpToDate());
    buildAsPublished(reopened);
    const QMap<QString, QByteArray> bytes = filesWithBytesBelow(killed + QStringLiteral("/homepage"));
    EXPECT_TRUE(bytes.value(page).contains("Renamed before the kill"));
    EXPECT_EQ(wholeBuildOf(reopened, killed, work.filePath(QStringLiteral("Whole.lqxl"))), bytes);
}
