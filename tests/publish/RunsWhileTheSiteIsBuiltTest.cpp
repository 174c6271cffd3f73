// The transfer tool starts while the site is built, on every road that has
// one: a run stopped before its send (cancelled while the site is built, or
// whose build failed) leaves no tool behind, and a connection the server
// closed while the site was built is opened again for the send. The starter
// site is built by its document's own build, which the test may hold or
// have fail, and sent by the Publisher.
#include "model/site/XmlWebItem.h"

#include "support/CountedBuilder.h"
#include "support/DestinationRoads.h"
#include "support/MarkRelay.h"
#include "support/RunningTools.h"

namespace {

// The site built by its document's build, counted, which the test may
// have fail or wait.
class RunsWhileTheSiteIsBuilt : public DestinationRoadTest {
protected:
    void SetUp() override
    {
        DestinationRoadTest::SetUp();
        publisher.setSiteBuilder(&counted);
    }
    void TearDown() override
    {
        sender.cancel();
        document.queue().setClock({});
        publisher.setSiteBuilder(&publishing.builder);
        DestinationRoadTest::TearDown();
    }

    // Takes the site's last page out; the name of its file, "" when there is none.
    QString removeLastPage()
    {
        const std::shared_ptr<XmlBase> last = document.webItems().value(document.webItems().size() - 1);
        auto* page = dynamic_cast<XmlWebItem*>(last.get());
        if (!page)
            return QString();
        const QString file = page->fileName();
        page->parent()->removeChild(page);
        return file;
    }

    PublishRequest request(bool changesOnly) { return PublishRequest::fromLocation(*document.location(), publishing.generated(), changesOnly); }

    CountedBuilder counted { document };
};

} // namespace

LQ_NEEDS(RunsWhileTheSiteIsBuilt, ARunStoppedBeforeItsSendLeavesNoToolBehind, Can::Tool);
TEST_P(RunsWhileTheSiteIsBuilt, ARunStoppedBeforeItsSendLeavesNoToolBehind)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    const QString tool = road == Road::WebDAV ? QStringLiteral("curl") : QString::fromStdString(roadName(road));
    // Cancelled while the site is built (one step a slice: the build is
    // surely under way after the first).
    ASSERT_FALSE(removeLastPage().isEmpty());
    qint64 now = 0;
    document.queue().setClock([&now] { return now += 600; });
    publisher.publish(request(false));
    ASSERT_TRUE(sender.isBuilding());
    EXPECT_EQ(runningTools(tool), 1);
    sender.cancel();
    document.queue().setClock({});
    EXPECT_EQ(runningTools(tool), 0);
    sender.cancel();

    // A build that fails.
    counted.failWith = QStringLiteral("The export stopped: No space left on device");
    const qsizetype told = reports.events.size();
    publisher.publish(request(false));
    EXPECT_TRUE(reports.events.mid(told).contains(QStringLiteral("build failed: The export stopped: No space left on device")))
        << reports.story().toStdString();
    EXPECT_EQ(runningTools(tool), 0);
    counted.failWith.clear();
    sender.cancel();
}

LQ_NEEDS(RunsWhileTheSiteIsBuilt, AConnectionTheServerClosedWhileTheSiteWasBuiltIsOpenedAgainForTheSend, Can::Connect, Can::CloseAnIdleConnection);
TEST_P(RunsWhileTheSiteIsBuilt, AConnectionTheServerClosedWhileTheSiteWasBuiltIsOpenedAgainForTheSend)
{
    // The server closes a connection that said nothing for a second (the
    // FTP server itself; a relay in front of the WebDAV server).
    MarkRelay relay;
    ftp.answers = QStringLiteral("idle");
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    if (road == Road::WebDAV) {
        if (!relay.start(webdav.port))
            GTEST_SKIP() << relay.why.toStdString();
        destine(document, QStringLiteral("127.0.0.1"), QString(), relay.port);
    }
    const PublishObserver::Ending* first = publish(false);
    ASSERT_TRUE(first) << reports.story().toStdString();
    ASSERT_EQ(first->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    sender.cancel();

    // The next run removes a page (over FTP first; over WebDAV once it
    // wrote the mark) on the connection logged in to, or that read the
    // mark, while the build waited, which the server has closed by then.
    const QString goneFile = removeLastPage();
    ASSERT_FALSE(goneFile.isEmpty());
    const auto logged = [&](const QString& words) { return ftp.log().count(words); };
    const qsizetype loggedIn = logged(QStringLiteral("logged in."));
    relay.set(QStringLiteral("idle"));
    const qsizetype endings = reports.endings.size();
    counted.hold = true;
    publisher.publish(request(true));
    if (road == Road::FTP) {
        ASSERT_TRUE(processEventsUntil([&] { return logged(QStringLiteral("logged in.")) > loggedIn; }, 20000)) << ftp.log().toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return openConnectionsTo(ftp.port) == 0; }, 20000));
    } else {
        ASSERT_TRUE(processEventsUntil([&] { return relay.said().contains(QStringLiteral("closed an idle connection")); }, 20000))
            << relay.said().toStdString();
    }
    counted.release();
    ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
    EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_FALSE(QFileInfo::exists(served() + QLatin1Char('/') + goneFile));
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), served()));
    sender.cancel();
}

LQ_ON_EVERY_ROAD(RunsWhileTheSiteIsBuilt);
