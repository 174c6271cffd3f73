// The build a publication asks for, made ready once the site was looked at
// on a thread of its own: its first turn is counted from the moment it was
// asked for, while the window went on answering.
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/SiteBuildRecord.h"

#include "support/EventLoop.h"
#include "support/StarterSite.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// The records of a build are written once whoever waited for it went on
// (a publication lists the site meanwhile), yet whatever consults them
// finds them written, even from within that wait's end: there the site is
// up to date, and the next build makes nothing again.
TEST_F(DocumentSiteBuilderTest, WhatWaitedForABuildFindsItRecorded)
{
    DocumentSiteBuilder builder(document);
    // Builds until one makes nothing: the first builds of a starter site
    // settle what its templates hold.
    const auto build = [&](const std::function<void()>& then) {
        std::optional<QString> told;
        QStringList made;
        builder.buildSite(
            [&] {
                if (then)
                    then();
                told = QString();
            },
            [&](const QString& why) { told = why; }, [&](const QString& line) { made.append(line); });
        EXPECT_TRUE(processEventsUntil([&] { return told.has_value(); }, 300000));
        EXPECT_EQ(told.value_or(QStringLiteral("no end")), QString());
        return made;
    };
    const QStringList upToDate { QStringLiteral("The generated site is up to date: nothing was built again.\n") };
    bool settled = false;
    for (int i = 0; i < 5 && !settled; ++i)
        settled = build({}) == upToDate;
    ASSERT_TRUE(settled);

    XmlAlbum* page = nullptr;
    for (const std::shared_ptr<XmlBase>& item : document.webItems())
        if (!page)
            page = XmlAlbum::cast(item.get());
    ASSERT_NE(page, nullptr);
    page->setContent(QStringLiteral("Other words"));
    std::optional<bool> foundUpToDate;
    EXPECT_NE(build([&] { foundUpToDate = document.exportPreparation().siteIsUpToDate(); }), upToDate);
    ASSERT_TRUE(foundUpToDate.has_value());
    EXPECT_TRUE(*foundUpToDate) << "the build was not recorded before what waited for it looked";
    for (const QString& record : { SiteBuildRecord::fileName(), BuildOutputs::fileName() })
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + record).isFile()) << record.toStdString();
    EXPECT_EQ(build({}), upToDate);
}
