// The build a publication asks for, made ready once the site was looked at
// on a thread of its own: its first turn is counted from the moment it was
// asked for, while the window went on answering.
#include "document/DocumentSiteBuilder.h"
#include "document/BuiltSiteStates.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/SiteBuildRecord.h"
#include "publish/DigestListing.h"
#include "publish/XmlD.h"

#include "support/EventLoop.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace {

class DocumentSiteBuilderTest : public StarterSiteTest {
protected:
    DocumentSiteBuilderTest()
        : StarterSiteTest(QStringLiteral("Builder.lqxl"))
    {
    }

    // Asks the builder for a build of the site, noting its step lines and its end.
    void ask(DocumentSiteBuilder& builder)
    {
        builder.buildSite([this] { outcome = QString(); }, [this](const QString& why) { outcome = why; },
            [this](const QString& line) { lines.append(line); });
    }
    // Turns of the event loop that take what was posted or came due by now, waiting for nothing.
    static void turns(int count)
    {
        for (int i = 0; i < count; ++i)
            QCoreApplication::processEvents();
    }

    // Builds the site through the builder until its end is told, which
    // must be a success; the step lines it made.
    QStringList buildThrough(DocumentSiteBuilder& builder)
    {
        std::optional<QString> told;
        QStringList made;
        builder.buildSite([&] { told = QString(); }, [&](const QString& why) { told = why; },
            [&](const QString& line) { made.append(line); });
        EXPECT_TRUE(processEventsUntil([&] { return told.has_value(); }, 300000));
        EXPECT_EQ(told.value_or(QStringLiteral("no end")), QString());
        return made;
    }
    // Builds until a build makes nothing: the first builds of a starter
    // site settle what its templates hold.
    bool settle(DocumentSiteBuilder& builder)
    {
        for (int i = 0; i < 5; ++i)
            if (buildThrough(builder) == upToDate())
                return true;
        return false;
    }
    static QStringList upToDate() { return { QStringLiteral("The generated site is up to date: nothing was built again.\n") }; }
    // Gives the first album page of the site other words.
    void editAPage(const QString& words)
    {
        XmlAlbum* page = nullptr;
        for (const std::shared_ptr<XmlBase>& item : document.webItems())
            if (!page)
                page = XmlAlbum::cast(item.get());
        ASSERT_NE(page, nullptr);
        page->setContent(words);
    }
    bool recorded(const QString& record) const { return QFileInfo(folder + QLatin1Char('/') + record).isFile(); }
    static QStringList records() { return { SiteBuildRecord::fileName(), BuildOutputs::fileName(), BuiltSiteStates::fileName() }; }

    std::optional<QString> outcome;
    QStringList lines;
};

} // namespace

// A build whose look at the site took its whole first turn runs its first
// slice on the next turns of the event loop once it is made ready, not a
// tenth of a second after its scripts were queued; the site it builds is
// whole.
TEST_F(DocumentSiteBuilderTest, ABuildReadyAfterItsFirstTurnRunsItsFirstSliceAtOnce)
{
    DocumentSiteBuilder builder(document);
    ask(builder);
    // The window is busy for more than the turn while the site is looked at.
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(ProcessorQueue::rearmSeconds * 1000) + 50));
    // One pass of the event loop at a time, so that nothing armed meanwhile runs before it is looked at.
    QDeadlineTimer limit(20000);
    while (document.queue().processors().isEmpty() && !outcome.has_value() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(outcome.has_value()) << "the new site is built: " << outcome.value_or(QString()).toStdString();
    turns(3);
    EXPECT_FALSE(lines.isEmpty()) << "the first slice ran on the next turns";
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }, 300000));
    EXPECT_EQ(*outcome, QString());
    EXPECT_TRUE(QFileInfo(homepage(QStringLiteral("index.html"))).isFile());
}

// The records of a build are written on a thread of their own while
// whoever waited for the build goes on: held there (as a slow disk would
// hold them), the build is told at once, yet the look whether the site is
// up to date waits for them and finds them, and the next build honours
// them. A build that follows at once drops the last build's record only
// once it was written, so a build stopped midway (a kill, a cancel) leaves
// no record behind that tells its half-made site current.
TEST_F(DocumentSiteBuilderTest, TheNextBuildWaitsForTheRecordsOfTheLast)
{
    DocumentSiteBuilder builder(document);
    ASSERT_TRUE(settle(builder));
    ExportPreparation& preparation = document.exportPreparation();

    struct Case {
        const char* what;
        // What follows the build whose records are held, once they are let go.
        std::function<void()> next;
    };
    const Case cases[] {
        { "a look whether the site is up to date",
            [&] {
                EXPECT_TRUE(preparation.siteIsUpToDate()) << "the look did not find the last build's record";
                for (const QString& record : records())
                    EXPECT_TRUE(recorded(record)) << record.toStdString();
                EXPECT_EQ(buildThrough(builder), upToDate());
            } },
        { "a build stopped midway",
            [&] {
                preparation.beginFreshBuild();
                EXPECT_FALSE(recorded(SiteBuildRecord::fileName())) << "the next build began beside the last build's record";
                preparation.abandonBuild();
                preparation.ledger().waitForRecords();
                EXPECT_FALSE(recorded(SiteBuildRecord::fileName())) << "the last build's record was written after the next build dropped it";
                EXPECT_NE(buildThrough(builder), upToDate());
                EXPECT_EQ(buildThrough(builder), upToDate());
            } },
    };
    int edits = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        preparation.ledger().setBeforeRecordWrites([released] { released.wait(); });
        editAPage(QStringLiteral("Other words ") + QString::number(++edits));
        EXPECT_NE(buildThrough(builder), upToDate());
        // The next build dropped the last record as it began; this one's waits.
        EXPECT_FALSE(recorded(SiteBuildRecord::fileName())) << "the record was written before the build was told";
        // Let go while the window's thread goes on to what follows.
        std::thread letGo([&release] { release.set_value(); });
        test.next();
        letGo.join();
        preparation.ledger().setBeforeRecordWrites({});
    }
}

// A record the disk does not take (a folder stands where it goes) is told
// in the log, on the window's thread like every other line; the site's own
// record, written before it, still holds the site built whole.
TEST_F(DocumentSiteBuilderTest, ARecordTheDiskDoesNotTakeIsToldOnTheWindowsThread)
{
    DocumentSiteBuilder builder(document);
    ASSERT_TRUE(settle(builder));
    ExportPreparation& preparation = document.exportPreparation();
    const QString blocked = folder + QLatin1Char('/') + BuildOutputs::fileName();
    preparation.ledger().setBeforeRecordWrites([blocked] {
        QFile::remove(blocked);
        QDir().mkpath(blocked + QStringLiteral("/in the way"));
    });
    QStringList logged;
    bool offTheWindowsThread = false;
    const QThread* window = QThread::currentThread();
    lq::setLogSink([&](const QString& line) {
        offTheWindowsThread = offTheWindowsThread || QThread::currentThread() != window;
        logged.append(line);
    });
    editAPage(QStringLiteral("Words the disk keeps"));
    EXPECT_NE(buildThrough(builder), upToDate());
    preparation.ledger().waitForRecords();
    const QString told = QStringLiteral("The outputs of the build were not recorded, so the next build makes them all again: ");
    EXPECT_TRUE(processEventsUntil([&] { return logged.filter(told).size() == 1; }, 20000)) << logged.join(QLatin1Char('\n')).toStdString();
    lq::setLogSink({});
    preparation.ledger().setBeforeRecordWrites({});
    EXPECT_FALSE(offTheWindowsThread) << "a line was logged on the records' thread";
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    EXPECT_EQ(buildThrough(builder), upToDate());
    XmlAlbum* edited = nullptr;
    for (const std::shared_ptr<XmlBase>& item : document.webItems())
        if (!edited)
            edited = XmlAlbum::cast(item.get());
    ASSERT_NE(edited, nullptr);
    EXPECT_TRUE(readAll(homepage(edited->fileName())).contains("Words the disk keeps"));
}

// A publication's build begins the listing of the generated site as it
// puts the site in place, for the listing the publication asks for next. A
// waiter of such a build that asks for no listing (its run went meanwhile)
// leaves that listing to nobody: a listing asked for later lists the site
// as it is then.
TEST_F(DocumentSiteBuilderTest, AListingBegunForAWaiterThatAskedForNoneIsNotHandedToALaterOne)
{
    DocumentSiteBuilder builder(document);
    editAPage(QStringLiteral("Words to build"));
    std::optional<QString> told;
    builder.buildSiteToList([&] { told = QString(); }, [&](const QString& why) { told = why; }, {});
    ASSERT_TRUE(processEventsUntil([&] { return told.has_value(); }, 300000));
    ASSERT_EQ(*told, QString());
    // The listing begun as the build ended has listed the site by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    turns(3);
    // Another program adds a file to the generated site.
    writeAll(homepage(QStringLiteral("late.txt")), "written after the build\n");

    QObject receiver;
    std::optional<std::shared_ptr<XmlD>> listed;
    document.createXmlDAside(&receiver, [&](std::shared_ptr<XmlD> tree) { listed = std::move(tree); });
    ASSERT_TRUE(processEventsUntil([&] { return listed.has_value(); }, 60000));
    ASSERT_TRUE(*listed);
    bool found = false;
    for (const FileDigest& file : lq::fileDigests(listed->get()))
        found = found || file.name == QStringLiteral("late.txt");
    EXPECT_TRUE(found) << "the listing is the one begun before the file was added";
}
