// The build a publication asks for, made ready once the site was looked at
// on a thread of its own: its first turn is counted from the moment it was
// asked for, while the window went on answering.
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "pipeline/ProcessorQueue.h"

#include "support/EventLoop.h"
#include "support/StarterSite.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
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
