#include "publish/Publisher.h"

#include "document/DocumentSiteBuilder.h"
#include "publish/PublishObserver.h"
#include "publish/SendController.h"
#include "publish/TransferLimits.h"
#include "publish/XmlLocation.h"
#include "model/site/XmlWebItem.h"
#include "platform/SupportPaths.h"
#include "platform/Workspace.h"

#include "support/CountedBuilder.h"
#include "support/CountingProxy.h"
#include "support/DestinationRoads.h"
#include "support/EventLoop.h"
#include "support/HeldFiles.h"
#include "support/HelperTools.h"
#include "support/MarkRelay.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/RunningTools.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestServers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What the publisher told its observer.
struct NotedObserver : PublishObserver {
    void buildFailed(const QString& why) override { notes << QStringLiteral("build failed: ") + why; }
    void publicationRefused(const QString& title, const QString& why) override
    {
        notes << QStringLiteral("refused: ") + title;
        reasons << why;
    }
    void destinationNeeded() override { notes << QStringLiteral("destination needed"); }
    QStringList notes;
    QStringList reasons;
};

// The starter site, published by the publisher over the document's build
// and the real uploader, to a folder or to a road's server (the roads'
// fixture, support/DestinationRoads.h).
class PublisherTest : public StarterSiteRoadsTest {
protected:
    void SetUp() override
    {
        StarterSiteRoadsTest::SetUp();
        publisher.setSiteBuilder(&builder);
        publisher.addObserver(&observer);
        publisher.addObserver(&reports);
    }
    void TearDown() override
    {
        StarterSiteRoadsTest::TearDown();
        lq::setTransferLimits(lq::TransferLimits());
    }

    // The stored destination: a folder of the test.
    PublishRequest toFolder(bool changesOnly)
    {
        XmlLocation& where = *document.location();
        destine(Road::Folder, where);
        return PublishRequest::fromLocation(where, homepage(), changesOnly);
    }
    QString destination() const { return served(Road::Folder); }
    // The WebDAV server, with the destination's folder made there as the
    // server's own, as the site's destination; false, with `why`, when it
    // cannot run here.
    bool startWebDAV()
    {
        if (!startRoad(Road::WebDAV))
            return false;
        QDir().mkpath(served(Road::WebDAV));
        ownedByTheServer(Road::WebDAV, served(Road::WebDAV));
        return true;
    }
    // The same, reached through the relay (or proxy) started in front of it.
    template <typename Relay>
    bool startWebDAVBehind(Relay& relay)
    {
        if (!startWebDAV())
            return false;
        if (!relay.start(webdav.port)) {
            why = relay.why;
            return false;
        }
        destine(Road::WebDAV, *document.location(), QStringLiteral("127.0.0.1"), QString(), relay.port);
        return true;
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
    bool waitForTheUploader()
    {
        return processEventsUntil([&] { return sender.resultShown() || sender.taskError(); }, 120000);
    }
    // The document's Publish command after a save: the changes since the last publication.
    void publishChanges()
    {
        sender.cancel();
        ASSERT_TRUE(document.saveForPublication()) << document.lastError().toStdString();
        publisher.publish(toFolder(true));
        ASSERT_TRUE(waitForTheUploader()) << sender.status2().toStdString();
        ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    }

    // Everything the publisher and its uploader told, from the first request on.
    RecordingPublishObserver reports;
    SendController sender { &document };
    CountedBuilder builder { document };
    NotedObserver observer;
    Publisher publisher { document, sender };
};

} // namespace

TEST_F(PublisherTest, APublicationIsBuiltThenSentAndSaysWhatWasPublished)
{
    // Left by an earlier build: the site no longer makes it.
    writeAll(homepage(QStringLiteral("gone.html")), "an old page");
    publisher.publish(toFolder(false));
    ASSERT_TRUE(waitForTheUploader()) << sender.status2().toStdString();
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    EXPECT_EQ(builder.builds, 1);
    EXPECT_TRUE(QFileInfo::exists(homepage(QStringLiteral("index.html"))));
    EXPECT_FALSE(QFileInfo::exists(destination() + QStringLiteral("/gone.html")));
    EXPECT_EQ(filesBelow(destination()), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), destination()));
    const QString published = QStringLiteral("Published ") + QString::number(filesBelow(homepage()).size()) + QStringLiteral(" files");
    EXPECT_TRUE(sender.status1().startsWith(published)) << sender.status1().toStdString();
    EXPECT_TRUE(document.activityText().contains(published)) << document.activityText().toStdString();
    EXPECT_TRUE(observer.notes.isEmpty()) << observer.notes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PublisherTest, AFailedBuildSendsNothing)
{
    builder.failWith = QStringLiteral("The export stopped: No space left on device");
    publisher.publish(toFolder(false));
    EXPECT_EQ(observer.notes, QStringList { QStringLiteral("build failed: The export stopped: No space left on device") });
    EXPECT_FALSE(QFileInfo::exists(destination()));
    EXPECT_FALSE(sender.isRunning());
    EXPECT_FALSE(sender.resultShown());
    EXPECT_TRUE(QDir(folder + QStringLiteral("/lastboms")).isEmpty());

    // Nor from the document's Publish.
    writeAll(folder + QStringLiteral("/lastbom.xmlbase"), "<xmld/>");
    XmlLocation& where = *document.location();
    where.setServerType(XmlLocation::WebDAV);
    where.setLocation(QStringLiteral("http://127.0.0.1:9/site"));
    observer.notes.clear();
    publisher.sendChanges();
    EXPECT_EQ(observer.notes, QStringList { QStringLiteral("build failed: The export stopped: No space left on device") });
    EXPECT_FALSE(sender.isRunning());
    // The run that began with the build ends there, saying why; nothing to retry.
    ASSERT_NE(reports.lastEnding(), nullptr);
    EXPECT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Failed);
    EXPECT_EQ(reports.lastEnding()->detail, QStringLiteral("The export stopped: No space left on device"));
    EXPECT_FALSE(reports.lastEnding()->retry);
    EXPECT_FALSE(QFileInfo::exists(homepage(QStringLiteral("index.html"))));
}

TEST_F(PublisherTest, TheDocumentsPublishLeavesAFolderToThePanelAndRefusesWhatCannotBeUsed)
{
    struct Case {
        const char* name;
        int serverType;
        const char* location;
        const char* note;
    };
    const Case cases[] = {
        {"a folder", XmlLocation::LocalFolder, "", "destination needed"},
        {"an FTP address as WebDAV", XmlLocation::WebDAV, "ftp://127.0.0.1/site", "refused: The WebDAV address cannot be used"},
        {"no FTP server", XmlLocation::FTPServer, "", "refused: The FTP server cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlLocation& where = *document.location();
        where.setServerType(c.serverType);
        where.setLocation(QString::fromUtf8(c.location));
        observer.notes.clear();
        observer.reasons.clear();
        publisher.sendChanges();
        EXPECT_EQ(observer.notes, QStringList { QString::fromUtf8(c.note) });
        EXPECT_EQ(builder.builds, 0);
        EXPECT_FALSE(sender.isRunning());
        EXPECT_FALSE(sender.panelVisible());
        // A refusal says why.
        EXPECT_EQ(observer.reasons.size(), QString::fromUtf8(c.note).startsWith(QStringLiteral("refused")) ? 1 : 0);
        EXPECT_TRUE(observer.reasons.filter(QRegularExpression(QStringLiteral("^$"))).isEmpty());
    }
}

TEST_F(PublisherTest, RetrySendsTheChangesOfTheLastPublicationWithoutABuild)
{
    publisher.publish(toFolder(true));
    ASSERT_TRUE(waitForTheUploader());
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    sender.cancel();
    ASSERT_FALSE(sender.resultShown());

    writeAll(homepage(QStringLiteral("late.html")), "written after the publication");
    sender.retry();
    ASSERT_TRUE(waitForTheUploader()) << sender.status2().toStdString();
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    EXPECT_EQ(builder.builds, 1);
    EXPECT_EQ(readAll(destination() + QStringLiteral("/late.html")), QByteArray("written after the publication"));
    EXPECT_TRUE(sender.status1().startsWith(QStringLiteral("Published 1 file"))) << sender.status1().toStdString();
}

// The record a publication keeps of what it sent is no input of the build:
// once the site is published, publishing it again with nothing changed
// makes nothing again, and the site on the destination stays as it was.
TEST_F(PublisherTest, APublicationWithNothingChangedSinceTheLastBuildsNothing)
{
    const QString upToDate = QStringLiteral("The generated site is up to date: nothing was built again.");
    // The first builds settle what the templates hold (the fonts their pages use).
    for (int i = 0; i < 4 && !sender.debugLog().contains(upToDate); ++i)
        ASSERT_NO_FATAL_FAILURE(publishChanges());
    const auto times = writeTimes(homepage());
    ASSERT_FALSE(times.isEmpty());

    ASSERT_NO_FATAL_FAILURE(publishChanges());
    EXPECT_TRUE(sender.debugLog().contains(upToDate)) << sender.debugLog().toStdString();
    EXPECT_EQ(writeTimes(homepage()), times) << "nothing was written";
    EXPECT_EQ(filesBelow(destination()), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), destination()));
}

// A file of the user's written again in place with as many bytes, its
// times then set back to what they were (as a copy that keeps times does),
// differs only in its change time: the build copies it again and the
// publication sends it, however little time passed since the last one.
TEST_F(PublisherTest, AUserFileRewrittenWithItsSizeAndTimesKeptIsPublishedAgain)
{
    const QString own = folder + QStringLiteral("/files/notes/own.txt");
    writeAll(own, "first words\n");
    ASSERT_NO_FATAL_FAILURE(publishChanges());
    ASSERT_NO_FATAL_FAILURE(publishChanges());
    EXPECT_EQ(readAll(destination() + QStringLiteral("/notes/own.txt")), "first words\n");

    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &before), 0);
    writeAll(own, "other words\n");
    const struct timespec times[2] { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(own).constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    ASSERT_NO_FATAL_FAILURE(publishChanges());
    EXPECT_EQ(readAll(homepage(QStringLiteral("notes/own.txt"))), "other words\n");
    EXPECT_EQ(readAll(destination() + QStringLiteral("/notes/own.txt")), "other words\n");
    EXPECT_TRUE(sameFiles(homepage(), destination()));
}

TEST_F(PublisherTest, RetryAfterTheSiteWasReadAgainGoesWhereItIsNowStored)
{
    if (!startRoad(Road::FTP))
        GTEST_SKIP() << why.toStdString();
    XmlLocation* where = document.location();
    where->setFtpFolder(QStringLiteral("www/first"));
    publisher.publish(PublishRequest::fromLocation(*where, homepage(), false));
    ASSERT_TRUE(waitForTheUploader()) << sender.status2().toStdString();
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    EXPECT_EQ(filesBelow(ftp.root() + QStringLiteral("/www/first")), withMark(filesBelow(homepage())));
    sender.cancel();

    // The site's files are read again, as a revert does, with another folder on the server.
    where->setFtpFolder(QStringLiteral("www/second"));
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("moved"))) << document.lastError().toStdString();
    ASSERT_TRUE(document.readFromFile(folder)) << document.lastError().toStdString();
    ASSERT_NE(document.location(), nullptr);
    writeAll(homepage(QStringLiteral("late.html")), "written after the publication");
    sender.retry();
    ASSERT_TRUE(waitForTheUploader()) << sender.status2().toStdString();
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    EXPECT_EQ(readAll(ftp.root() + QStringLiteral("/www/second/late.html")), QByteArray("written after the publication"));
    EXPECT_FALSE(QFileInfo::exists(ftp.root() + QStringLiteral("/www/first/late.html")));
}

TEST_F(PublisherTest, CancelEndsTheRunAsCancelled)
{
    if (!startWebDAV())
        GTEST_SKIP() << why.toStdString();
    XmlLocation& where = *document.location();
    destine(Road::WebDAV, where);
    publisher.publish(PublishRequest::fromLocation(where, homepage(), false));
    ASSERT_TRUE(processEventsUntil([&] { return !reports.stages.filter(QStringLiteral("file(s) left")).isEmpty() || !reports.endings.isEmpty(); },
        120000));
    ASSERT_TRUE(reports.endings.isEmpty()) << reports.story().toStdString();
    const qsizetype requestsAtCancel = webdav.requests().size();
    sender.cancel();
    // The server's answers to the requests it may still act on are waited
    // for, a few seconds at most, and the panel says so; with none under way
    // (the Cancel came between two requests) the run ends without another.
    const bool awaitingAnswers = sender.status1().startsWith(QStringLiteral("Cancelling: "));
    ASSERT_TRUE(processEventsUntil([&] { return !reports.endings.isEmpty(); }, 10000)) << reports.story().toStdString();
    if (!awaitingAnswers)
        EXPECT_EQ(webdav.requests().size(), requestsAtCancel) << sender.status1().toStdString() << "\n" << reports.story().toStdString();
    ASSERT_EQ(reports.endings.size(), 1) << reports.story().toStdString();
    EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Cancelled);
    EXPECT_FALSE(sender.isRunning());
    // Not every file went: the stored tree claims only what the server confirmed.
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    const QStringList claimed = stored ? heldWithDigests(*stored) : QStringList();
    EXPECT_LT(claimed.size(), filesBelow(homepage()).size());
    for (const QString& file : claimed)
        EXPECT_TRUE(QFileInfo::exists(served(Road::WebDAV) + QLatin1Char('/') + file)) << file.toStdString();
    // The panel stays with what arrived, and the Activity log has the same line.
    EXPECT_TRUE(sender.panelVisible());
    EXPECT_EQ(sender.cancelTitle(), QStringLiteral("Close"));
    EXPECT_EQ(reports.endings.last().line, sender.status1());
    EXPECT_TRUE(sender.status1().startsWith(QStringLiteral("Cancelled: "))) << sender.status1().toStdString();
    EXPECT_EQ(reports.activity.last(), sender.status1());
    sender.cancel();
    EXPECT_FALSE(sender.panelVisible());
}

TEST_F(PublisherTest, CancelWhileTheSiteIsBuiltSendsNothing)
{
    if (!startWebDAV())
        GTEST_SKIP() << why.toStdString();
    XmlLocation& where = *document.location();
    destine(Road::WebDAV, where);
    const QStringList requestsBefore = webdav.requests();
    // One step a slice, so that the build is surely under way when Cancel comes.
    qint64 now = 0;
    document.queue().setClock([&now] { return now += 600; });
    publisher.publish(PublishRequest::fromLocation(where, homepage(), false));

    // The run begins with the build: the panel shows it, with its Cancel.
    ASSERT_TRUE(sender.isBuilding());
    EXPECT_TRUE(sender.isRunning());
    EXPECT_TRUE(sender.panelVisible());
    EXPECT_EQ(reports.events.mid(reports.events.lastIndexOf(QStringLiteral("started: Sending Files"))).filter(QStringLiteral("stage: Building the site")).size(), 1)
        << reports.story().toStdString();
    // The build's scripts are queued from the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return !document.queue().processors().isEmpty(); }));
    for (int slice = 0; slice < 3; ++slice)
        document.queue().processor();
    ASSERT_TRUE(sender.isBuilding()) << "the build takes more than three steps";
    ASSERT_FALSE(document.queue().processors().isEmpty());

    sender.cancel();
    document.queue().setClock({});
    ASSERT_EQ(reports.endings.size(), 1) << reports.story().toStdString();
    EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Cancelled);
    EXPECT_FALSE(sender.isBuilding());
    EXPECT_FALSE(sender.isRunning());
    // The panel says so until Close.
    EXPECT_TRUE(sender.panelVisible());
    EXPECT_EQ(sender.status1(), QStringLiteral("Publication cancelled while the site was built: nothing was sent"));
    // Nothing of the build is left to run, and nothing reached the server.
    EXPECT_TRUE(document.queue().processors().isEmpty());
    EXPECT_FALSE(document.queue().isArmed());
    EXPECT_FALSE(builder.isBuilding());
    EXPECT_TRUE(filesBelow(served(Road::WebDAV)).isEmpty());
    // The tool started for the send may have read the destination's mark
    // meanwhile; nothing else reached the server.
    const QStringList asked = webdav.requests().mid(requestsBefore.size());
    EXPECT_EQ(webdav.requests().mid(0, requestsBefore.size()), requestsBefore);
    EXPECT_TRUE(asked.filter(QRegularExpression(QStringLiteral("^(?!GET /site/\\.lq-publication )"))).isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QDir(folder + QStringLiteral("/lastboms")).isEmpty());
    EXPECT_TRUE(reports.activity.contains(QStringLiteral("Publication cancelled while the site was built: nothing was sent")));
    EXPECT_TRUE(observer.notes.isEmpty()) << observer.notes.join(QLatin1Char('\n')).toStdString();

    // The next publication builds anew and sends everything.
    const qsizetype endings = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(where, homepage(), false));
    ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
    EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(filesBelow(served(Road::WebDAV)), withMark(filesBelow(homepage())));
    EXPECT_EQ(builder.builds, 2);
}

TEST_F(PublisherTest, APublicationLeavesOneLineInTheActivityLogAndItsFilesInTheDetails)
{
    const QString before = document.activityText();
    publisher.publish(toFolder(false));
    ASSERT_TRUE(waitForTheUploader()) << sender.status2().toStdString();
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    EXPECT_EQ(document.activityText().mid(before.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), QStringList { sender.status1() });
    // The details: what the build made, then each file that went.
    const QString details = sender.debugLog();
    EXPECT_TRUE(details.contains(QStringLiteral("saving file:"))) << details.left(2000).toStdString();
    for (const QString& file : filesBelow(homepage()))
        EXPECT_TRUE(details.contains(QStringLiteral("sent ") + file + QStringLiteral(" ("))) << file.toStdString();
    sender.cancel();

    // A page taken out of the site: its file is removed, and the line says so.
    const std::shared_ptr<XmlBase> last = document.webItems().value(document.webItems().size() - 1);
    auto* gone = dynamic_cast<XmlWebItem*>(last.get());
    ASSERT_NE(gone, nullptr);
    const QString goneFile = gone->fileName();
    ASSERT_TRUE(QFileInfo::exists(destination() + QLatin1Char('/') + goneFile));
    gone->parent()->removeChild(gone);
    const QStringList published = filesBelow(destination());
    const QString second = document.activityText();
    publisher.publish(toFolder(true));
    ASSERT_TRUE(waitForTheUploader()) << sender.status2().toStdString();
    ASSERT_FALSE(sender.taskError()) << sender.status2().toStdString();
    QStringList removed = published;
    for (const QString& file : filesBelow(destination()))
        removed.removeAll(file);
    ASSERT_TRUE(removed.contains(goneFile)) << removed.join(QLatin1Char(' ')).toStdString();
    const QStringList lines = document.activityText().mid(second.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    const QRegularExpressionMatch said = QRegularExpression(QStringLiteral("^Published \\d+ files? \\(\\d+ bytes?\\) to ")
        + QRegularExpression::escape(destination()) + QStringLiteral(" and removed (\\d+) files? there in (\\d+\\.\\d s|[1-9]\\d? ms|under 1 ms)$"))
                                                .match(lines.first());
    ASSERT_TRUE(said.hasMatch()) << lines.first().toStdString();
    EXPECT_EQ(said.captured(1).toInt(), removed.size());
    for (const QString& file : removed)
        EXPECT_TRUE(sender.debugLog().contains(QStringLiteral("removed ") + file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(destination() + QLatin1Char('/') + goneFile));
}


TEST_F(PublisherTest, TheTransferToolStartsWhileTheSiteIsBuiltAndSendsTheNewBuild)
{
    if (!startRoad(Road::FTP))
        GTEST_SKIP() << why.toStdString();
    XmlLocation& where = *document.location();
    destine(Road::FTP, where);
    const QString landing = served(Road::FTP);
    const auto publishStepByStep = [&](bool changesOnly) {
        // The last run's tool has ended.
        ASSERT_TRUE(processEventsUntil([] { return runningTools(QStringLiteral("FTP")) == 0; }, 20000));
        // One step a slice: the build is surely under way after the first.
        qint64 now = 0;
        document.queue().setClock([&now] { return now += 600; });
        const qsizetype endings = reports.endings.size();
        publisher.publish(PublishRequest::fromLocation(where, homepage(), changesOnly));
        EXPECT_TRUE(sender.isBuilding());
        // The tool is there before the build ends.
        EXPECT_EQ(runningTools(QStringLiteral("FTP")), 1);
        document.queue().setClock({});
        ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
        EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    };

    // The first build makes the site's folder after the tool started.
    ASSERT_NO_FATAL_FAILURE(publishStepByStep(false));
    EXPECT_EQ(filesBelow(landing), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), landing));

    // Later builds set the last one aside while they make the new one: the
    // tool reads the new one.
    const QString goneFile = removeLastPage();
    ASSERT_FALSE(goneFile.isEmpty());
    sender.cancel();
    ASSERT_NO_FATAL_FAILURE(publishStepByStep(true));
    EXPECT_FALSE(QFileInfo::exists(landing + QLatin1Char('/') + goneFile));
    EXPECT_EQ(filesBelow(landing), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), landing));
    sender.cancel();
    EXPECT_TRUE(processEventsUntil([] { return runningTools(QStringLiteral("FTP")) == 0; }, 20000));
}

TEST_F(PublisherTest, TheTransferToolLogsInWhileTheSiteIsBuiltAndTellsTheServersAnswerAtTheSend)
{
    if (!startRoad(Road::FTP))
        GTEST_SKIP() << why.toStdString();
    XmlLocation& where = *document.location();
    const auto logged = [&](const QString& words) { return ftp.log().count(words); };
    struct Case {
        const char* password;
        const char* serverLogs;
        PublishObserver::Outcome outcome;
    };
    const Case cases[] = {
        { "wrong", "failed login.", PublishObserver::Outcome::Failed },
        { "secret", "logged in.", PublishObserver::Outcome::Published },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.password);
        destine(Road::FTP, where);
        where.setPassword(QString::fromLatin1(run.password));
        const QString serverLogs = QString::fromLatin1(run.serverLogs);
        const qsizetype before = logged(serverLogs);
        const qsizetype endings = reports.endings.size();
        builder.hold = true;
        publisher.publish(PublishRequest::fromLocation(where, homepage(), false));
        ASSERT_TRUE(sender.isBuilding());
        // The server has the log-in while the build has not even begun,
        // and nothing of its answer is told yet.
        ASSERT_TRUE(processEventsUntil([&] { return logged(serverLogs) > before; }, 20000)) << ftp.log().toStdString();
        EXPECT_EQ(reports.endings.size(), endings);
        EXPECT_FALSE(sender.taskError());
        builder.release();
        ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
        const PublishObserver::Ending& end = reports.endings.last();
        EXPECT_EQ(end.outcome, run.outcome) << reports.story().toStdString();
        if (run.outcome == PublishObserver::Outcome::Published) {
            EXPECT_TRUE(sameFiles(homepage(), served(Road::FTP)));
        } else {
            EXPECT_TRUE(end.detail.startsWith(QStringLiteral("The server refused the user name or password."))) << end.detail.toStdString();
            EXPECT_TRUE(filesBelow(served(Road::FTP)).isEmpty());
        }
        sender.cancel();
        ASSERT_TRUE(processEventsUntil([] { return runningTools(QStringLiteral("FTP")) == 0; }, 20000));
    }

    // Cancel while the build waits ends the tool that logged in, and its
    // connection with it.
    destine(Road::FTP, where);
    const qsizetype loggedIn = logged(QStringLiteral("logged in."));
    const qsizetype closed = logged(QStringLiteral("FTP session closed"));
    builder.hold = true;
    publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
    ASSERT_TRUE(processEventsUntil([&] { return logged(QStringLiteral("logged in.")) > loggedIn; }, 20000));
    sender.cancel();
    builder.hold = false;
    EXPECT_EQ(runningTools(QStringLiteral("FTP")), 0);
    EXPECT_TRUE(processEventsUntil([&] { return logged(QStringLiteral("FTP session closed")) > closed; }, 20000)) << ftp.log().toStdString();
    EXPECT_FALSE(sender.isBuilding());
}



TEST_F(PublisherTest, TheWebDAVToolReadsTheMarkWhileTheSiteIsBuiltAndTellsTheAnswerAtTheSend)
{
    CountingProxy proxy;
    if (!startWebDAVBehind(proxy))
        GTEST_SKIP() << why.toStdString();
    XmlLocation& where = *document.location();
    const QString landing = served(Road::WebDAV);
    const auto markReads = [&] {
        return webdav.requests().filter(QRegularExpression(QStringLiteral("^GET /site/\\.lq-publication "))).size();
    };
    struct Case {
        const char* password;
        PublishObserver::Outcome outcome;
        qsizetype markReads;   // in the run: the first, the one again before the new id goes over it, and the one after
    };
    const Case cases[] = {
        { "wrong", PublishObserver::Outcome::Failed, 1 },
        { "secret", PublishObserver::Outcome::Published, 3 },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.password);
        destine(Road::WebDAV, where, QStringLiteral("127.0.0.1"), QString(), proxy.port);
        where.setPassword(QString::fromLatin1(run.password));
        const qsizetype reads = markReads();
        const qsizetype endings = reports.endings.size();
        builder.hold = true;
        publisher.publish(PublishRequest::fromLocation(where, homepage(), false));
        ASSERT_TRUE(sender.isBuilding());
        // The server has the mark's read while the build has not even
        // begun, and nothing of its answer is told yet.
        ASSERT_TRUE(processEventsUntil([&] { return markReads() > reads; }, 20000)) << webdav.accessLog().toStdString();
        EXPECT_EQ(reports.endings.size(), endings);
        EXPECT_FALSE(sender.taskError());
        builder.release();
        ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
        const PublishObserver::Ending& end = reports.endings.last();
        EXPECT_EQ(end.outcome, run.outcome) << reports.story().toStdString();
        if (run.outcome == PublishObserver::Outcome::Published) {
            EXPECT_EQ(filesBelow(landing), withMark(filesBelow(homepage())));
            EXPECT_TRUE(sameFiles(homepage(), landing));
        } else {
            EXPECT_TRUE(end.detail.startsWith(QStringLiteral("The server refused the user name or password."))) << end.detail.toStdString();
            EXPECT_TRUE(filesBelow(landing).isEmpty());
        }
        // The send took the answer read while the site was built.
        webdav.requestsOnceLogged();
        EXPECT_EQ(markReads() - reads, run.markReads) << webdav.accessLog().toStdString();
        sender.cancel();
        ASSERT_TRUE(processEventsUntil([] { return runningTools(QStringLiteral("curl")) == 0; }, 20000));
    }

    // A page taken out: the run reads the mark while the site is built, then
    // writes its new id under a temporary name and reads it back, reads the
    // mark again, moves the new one over it and reads it back on one
    // connection, and only then changes anything; the folder that holds the
    // mark is not asked for.
    const QString goneFile = removeLastPage();
    ASSERT_FALSE(goneFile.isEmpty());
    const qsizetype asked = proxy.exchanges().size();
    const qsizetype endings = reports.endings.size();
    builder.hold = true;
    publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
    ASSERT_TRUE(processEventsUntil([&] { return proxy.exchanges().size() > asked; }, 20000)) << proxy.logText().toStdString();
    builder.release();
    ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
    EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_FALSE(QFileInfo::exists(landing + QLatin1Char('/') + goneFile));
    EXPECT_EQ(filesBelow(landing), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), landing));
    const QList<CountingProxy::Exchange> exchanges = proxy.exchanges().mid(asked);
    QStringList story;
    for (const CountingProxy::Exchange& exchange : exchanges)
        story << QString::number(exchange.connection) + QLatin1Char(' ') + exchange.method + QLatin1Char(' ') + exchange.path;
    story.replaceInStrings(QRegularExpression(QStringLiteral("\\.lq-[0-9a-f]{16}\\.tmp")), QStringLiteral(".lq-T.tmp"));
    ASSERT_GT(exchanges.size(), 6) << story.join(QLatin1Char('\n')).toStdString();
    const QString mark = QStringLiteral("/site/.lq-publication");
    const QString aside = QStringLiteral("/site/.lq-T.tmp");
    // After the mark, the marks of the folders the run changes (a folder
    // of another publication would be left alone), each read alone; then
    // the new mark by way of its temporary name.
    qsizetype folderMarks = 0;
    while (1 + folderMarks < exchanges.size() && exchanges.at(1 + folderMarks).method == QStringLiteral("GET")
        && exchanges.at(1 + folderMarks).path != mark && exchanges.at(1 + folderMarks).path.endsWith(QStringLiteral("/.lq-publication")))
        ++folderMarks;
    ASSERT_GT(exchanges.size(), 6 + folderMarks) << story.join(QLatin1Char('\n')).toStdString();
    QStringList markStory = story.mid(0, 1) + story.mid(1 + folderMarks, 5);
    EXPECT_EQ(markStory.replaceInStrings(QRegularExpression(QStringLiteral("^\\d+ ")), QString()),
        QStringList({ QStringLiteral("GET ") + mark, QStringLiteral("PUT ") + aside, QStringLiteral("GET ") + aside, QStringLiteral("GET ") + mark,
            QStringLiteral("MOVE ") + aside, QStringLiteral("GET ") + mark }))
        << story.join(QLatin1Char('\n')).toStdString();
    const CountingProxy::Exchange& written = exchanges.at(4 + folderMarks);
    const CountingProxy::Exchange& readBack = exchanges.at(5 + folderMarks);
    EXPECT_EQ(readBack.connection, written.connection) << story.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(readBack.asked, written.answered);
    for (const CountingProxy::Exchange& change : exchanges.mid(6 + folderMarks))
        EXPECT_GE(change.asked, readBack.answered) << change.method.toStdString() << " " << change.path.toStdString();
    EXPECT_TRUE(story.filter(QRegularExpression(QStringLiteral(" PROPFIND /site/?$"))).isEmpty()) << story.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(story.filter(QStringLiteral(" DELETE /site/") + goneFile).isEmpty()) << story.join(QLatin1Char('\n')).toStdString();
    sender.cancel();
    ASSERT_TRUE(processEventsUntil([] { return runningTools(QStringLiteral("curl")) == 0; }, 20000));
}

TEST_F(PublisherTest, AMarkReadWhileTheSiteWasBuiltServesOnlyTheRunItWasReadFor)
{
    if (!startWebDAV())
        GTEST_SKIP() << why.toStdString();
    // A second destination on the same server.
    const QString landing = served(Road::WebDAV);
    const QString otherLanding = webdav.davRoot() + QStringLiteral("/other");
    QDir().mkpath(otherLanding);
    if (::geteuid() == 0)
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("www-data:www-data"), otherLanding });
    XmlLocation& where = *document.location();
    destine(Road::WebDAV, where);
    const QString site = webdav.address() + QStringLiteral("/site");
    const QString other = webdav.address() + QStringLiteral("/other");
    const QString mark = QStringLiteral("/.lq-publication");
    const QString notOurs = QStringLiteral("holds something this program did not write there");
    const auto publishTo = [&](const QString& address) {
        where.setLocation(address);
        where.setPassword(QStringLiteral("secret"));
        const qsizetype endings = reports.endings.size();
        publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
        const bool published = reports.waitForEnding(endings) && reports.endings.last().outcome == PublishObserver::Outcome::Published;
        sender.cancel();
        return published;
    };
    // Whether the server answered a read of the mark below the folder with
    // that HTTP status since the request line `since`.
    const auto markRead = [&](const QString& folder, qsizetype since, int code) {
        return !webdav.requests().mid(since).filter(QStringLiteral("GET /") + folder + mark + QLatin1Char(' ') + QString::number(code)).isEmpty();
    };

    // Each case starts a run while the site is built, whose tool reads a
    // mark, and then the run that sends goes elsewhere or with other bounds.
    // A mark read for another run would confirm a record the destination
    // does not confirm (or refuse an account the send does not use).
    struct Case {
        const char* what;
        // Before the run: the address the first run goes to and its password.
        QString firstAddress;
        QString firstPassword;
        // The mark's read that shows the tool has read ahead: folder and status.
        QString readFolder;
        int readStatus;
        // While the site is built, once the mark was read.
        std::function<void()> meanwhile;
        // Where the run that sends lands, and whether its record stands.
        QString sentTo;
        bool recordStands;
    };
    const QList<Case> cases = {
        // The user sets another address and publishes again: the first mark
        // is a copy of the one the record of the second destination holds,
        // whose own mark someone else replaced.
        { "another address", site, QStringLiteral("secret"), QStringLiteral("site"), 200,
            [&] {
                where.setLocation(other);
                publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
            },
            otherLanding, false },
        // The account was refused; the user corrects the password and
        // publishes again: the record stands as the server shows it.
        { "another account", site, QStringLiteral("wrong"), QStringLiteral("site"), 401,
            [&] {
                where.setPassword(QStringLiteral("secret"));
                publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
            },
            landing, true },
        // The preferences change the transfer bounds while the site is built,
        // and meanwhile someone else's publication replaced the mark.
        { "other bounds", site, QStringLiteral("secret"), QStringLiteral("site"), 200,
            [&] {
                writeAll(landing + mark, "someone else's\n");
                lq::TransferLimits limits = lq::transferLimits();
                limits.stallSeconds += 7;
                lq::setTransferLimits(limits);
            },
            landing, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both destinations hold the site, with a file of the user's own
        // that the run then no longer makes, and a mark their records hold.
        const QString goneFile = QStringLiteral("gone-") + QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".txt");
        writeAll(folder + QStringLiteral("/files/") + goneFile, "a file of my own");
        ASSERT_TRUE(publishTo(other)) << reports.story().toStdString();
        ASSERT_TRUE(publishTo(site)) << reports.story().toStdString();
        if (c.sentTo == otherLanding) {
            QFile::remove(landing + mark);
            ASSERT_TRUE(QFile::copy(otherLanding + mark, landing + mark));
            writeAll(otherLanding + mark, "someone else's\n");
        }
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + goneFile));

        where.setLocation(c.firstAddress);
        where.setPassword(c.firstPassword);
        // apache logs a request once it answered it: the last run's are all
        // in the log before the count of this run's begins.
        const qsizetype since = webdav.requestsOnceLogged().size();
        const qsizetype told = reports.activity.size();
        builder.hold = true;
        publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
        ASSERT_TRUE(processEventsUntil([&] { return markRead(c.readFolder, since, c.readStatus); }, 20000)) << webdav.accessLog().toStdString();
        const qsizetype endings = reports.endings.size();
        c.meanwhile();
        builder.release();
        ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
        EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        const QString folder = c.sentTo == landing ? QStringLiteral("/site/") : QStringLiteral("/other/");
        const QStringList requests = webdav.requestsOnceLogged().mid(since);
        const QString story = requests.join(QLatin1Char('\n'));
        if (c.recordStands) {
            // The record was confirmed by the run's own read: only the change went.
            EXPECT_FALSE(requests.filter(QStringLiteral("DELETE ") + folder + goneFile).isEmpty()) << story.toStdString();
            EXPECT_FALSE(QFileInfo::exists(c.sentTo + QLatin1Char('/') + goneFile));
        } else {
            // The destination's own mark showed no record of ours: every file
            // went again and nothing was removed.
            EXPECT_TRUE(requests.filter(QStringLiteral("DELETE ")).isEmpty()) << story.toStdString();
            EXPECT_TRUE(QFileInfo::exists(c.sentTo + QLatin1Char('/') + goneFile));
            EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^PUT ") + folder + QStringLiteral("(?!\\.lq-)"))).size(),
                filesBelow(homepage()).size())
                << story.toStdString();
            EXPECT_FALSE(reports.activity.mid(told).filter(notOurs).isEmpty()) << reports.story().toStdString();
        }
        EXPECT_TRUE(sameFiles(homepage(), c.sentTo));
        sender.cancel();
        // No tool of either run is left.
        EXPECT_TRUE(processEventsUntil([] { return runningTools(QStringLiteral("curl")) == 0; }, 20000));
        lq::setTransferLimits(lq::TransferLimits());
    }
}

TEST_F(PublisherTest, AMarkReadThatReachedNoServerWhileTheSiteWasBuiltIsReadAgainAtTheSend)
{
    MarkRelay relay;
    if (!startWebDAVBehind(relay))
        GTEST_SKIP() << why.toStdString();
    XmlLocation& where = *document.location();
    destine(Road::WebDAV, where, QStringLiteral("127.0.0.1"), QString(), relay.port);
    const QString landing = served(Road::WebDAV);
    // A file of the user's own that the next run no longer makes.
    const QString gone = QStringLiteral("gone.txt");
    writeAll(folder + QStringLiteral("/files/") + gone, "a file of my own");
    const PublishObserver::Ending* first = reports.endingOf([&] { publisher.publish(PublishRequest::fromLocation(where, homepage(), true)); });
    ASSERT_TRUE(first && first->outcome == PublishObserver::Outcome::Published) << reports.story().toStdString();
    ASSERT_TRUE(QFileInfo::exists(landing + QLatin1Char('/') + gone));
    sender.cancel();
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + gone));

    // The server turns every connection away while the site is built, and
    // is back when the send begins.
    relay.set(QStringLiteral("drop"));
    const qsizetype endings = reports.endings.size();
    builder.hold = true;
    publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
    ASSERT_TRUE(processEventsUntil([&] { return relay.said().contains(QStringLiteral("drop: closed a connection")); }, 20000))
        << relay.said().toStdString();
    relay.set(QStringLiteral("pass"));
    builder.release();
    ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
    // The run read the mark itself: the record stands, and the file the
    // site no longer makes is gone.
    EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_FALSE(QFileInfo::exists(landing + QLatin1Char('/') + gone));
    EXPECT_EQ(filesBelow(landing), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), landing));
    sender.cancel();
    EXPECT_TRUE(processEventsUntil([] { return runningTools(QStringLiteral("curl")) == 0; }, 20000));
}

TEST_F(PublisherTest, AWebDAVMarkWhoseReplyIsLongerThanAMarkOrNeverEndsIsNoMarkOfOurs)
{
    MarkRelay relay;
    if (!startWebDAVBehind(relay))
        GTEST_SKIP() << why.toStdString();
    // The whole time a request may take is far beyond this test's waits: a
    // reply read to that bound fails the test. The stall bound is short.
    lq::TransferLimits limits;
    limits.stallSeconds = 3;
    limits.baseSeconds = 600;
    lq::setTransferLimits(limits);
    XmlLocation& where = *document.location();
    destine(Road::WebDAV, where, QStringLiteral("127.0.0.1"), QString(), relay.port);
    const QString landing = served(Road::WebDAV);
    const QString notOurs = QStringLiteral("holds something this program did not write there");
    struct Case {
        const char* mode;
        PublishObserver::Outcome outcome;
        QString says;
    };
    const QList<Case> cases = {
        { "endless", PublishObserver::Outcome::Published, notOurs },
        { "long", PublishObserver::Outcome::Published, notOurs },
        { "trickled status line", PublishObserver::Outcome::Published, notOurs },
        { "trickled headers", PublishObserver::Outcome::Published, notOurs },
        { "trickled mark", PublishObserver::Outcome::Published, notOurs },
        { "endless missing", PublishObserver::Outcome::Published, QStringLiteral("holds no mark of the last publication recorded here") },
        { "endless refusal", PublishObserver::Outcome::Failed, QStringLiteral("The server refused the user name or password.") },
    };
    // A file of the user's own for each case: the record of the run before
    // the case holds it, and the site no longer makes it.
    const auto userFile = [&](int i) { return QStringLiteral("case%1.txt").arg(i); };
    for (int i = 0; i < cases.size(); ++i)
        writeAll(folder + QStringLiteral("/files/") + userFile(i), "a file of my own");
    qsizetype endings = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(where, homepage(), false));
    ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
    ASSERT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    sender.cancel();

    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(QFileInfo::exists(landing + QLatin1Char('/') + userFile(i)));
        QFile::remove(folder + QStringLiteral("/files/") + userFile(i));
        // The reply begins with the very mark the record holds.
        relay.set(QString::fromLatin1(c.mode), readAll(landing + QStringLiteral("/.lq-publication")));
        const int before = webdav.requestsOnceLogged().size();
        const qsizetype told = reports.activity.size();
        endings = reports.endings.size();
        publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
        ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
        const PublishObserver::Ending& end = reports.endings.last();
        EXPECT_EQ(end.outcome, c.outcome) << reports.story().toStdString();
        EXPECT_FALSE(reports.activity.mid(told).filter(c.says).isEmpty()) << reports.story().toStdString();
        // Nothing was removed.
        const QStringList requests = webdav.requestsOnceLogged().mid(before);
        EXPECT_TRUE(requests.filter(QStringLiteral("DELETE ")).isEmpty()) << requests.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QFileInfo::exists(landing + QLatin1Char('/') + userFile(i)));
        if (c.outcome == PublishObserver::Outcome::Published) {
            // Every file was sent again.
            const QStringList files = filesBelow(homepage());
            EXPECT_TRUE(end.line.startsWith(QStringLiteral("Published ") + QString::number(files.size()) + QStringLiteral(" files"))) << end.line.toStdString();
            EXPECT_EQ(requests.filter(QRegularExpression(QStringLiteral("^PUT /site/(?!\\.lq-)"))).size(), files.size())
                << requests.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(sameFiles(homepage(), landing));
        }
        // The program closed the hostile connection.
        EXPECT_TRUE(relay.said().contains(QString::fromLatin1(c.mode) + QStringLiteral(": the client closed the connection")))
            << relay.said().toStdString();
        sender.cancel();
    }

    // The server's own reply confirms the record of the last run again: a
    // file the site no longer makes goes.
    relay.set(QStringLiteral("pass"));
    endings = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
    ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
    EXPECT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_FALSE(QFileInfo::exists(landing + QLatin1Char('/') + userFile(cases.size() - 1)));
}

// Another publication writes the destination's mark while this one's site
// is built, after this run read it there: the run reads the mark again
// right before its new id would go over it, finds the mark changed, and
// changes nothing there (the other run's files and mark stay).
TEST_F(PublisherTest, AMarkChangedAfterTheReadWhileTheSiteWasBuiltStopsTheRunBeforeAnyChange)
{
    if (!startWebDAV())
        GTEST_SKIP() << why.toStdString();
    XmlLocation& where = *document.location();
    destine(Road::WebDAV, where);
    const QString landing = served(Road::WebDAV);
    const qsizetype first = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(where, homepage(), false));
    ASSERT_TRUE(reports.waitForEnding(first)) << reports.story().toStdString();
    ASSERT_EQ(reports.endings.last().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    sender.cancel();

    const QString goneFile = removeLastPage();
    ASSERT_FALSE(goneFile.isEmpty());
    const QString markFile = landing + QStringLiteral("/.lq-publication");
    QByteArray otherMark = readAll(markFile);
    ASSERT_FALSE(otherMark.isEmpty());
    const qsizetype since = webdav.requestsOnceLogged().size();
    const qsizetype endings = reports.endings.size();
    builder.hold = true;
    publisher.publish(PublishRequest::fromLocation(where, homepage(), true));
    ASSERT_TRUE(processEventsUntil([&] { return !webdav.requests().mid(since).filter(QStringLiteral("GET /site/.lq-publication 200")).isEmpty(); },
        20000)) << webdav.accessLog().toStdString();
    // The other publication's new id: its last digit another.
    const qsizetype last = otherMark.trimmed().size() - 1;
    otherMark[last] = otherMark[last] == '0' ? '1' : '0';
    writeAll(markFile, otherMark);
    builder.release();
    ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
    const PublishObserver::Ending& end = reports.endings.last();
    EXPECT_EQ(end.outcome, PublishObserver::Outcome::Failed) << reports.story().toStdString();
    EXPECT_TRUE(end.detail.contains(QStringLiteral("changed while this publication was made ready, so nothing was changed there"))) << end.detail.toStdString();
    EXPECT_EQ(readAll(markFile), otherMark);
    EXPECT_TRUE(QFileInfo::exists(landing + QLatin1Char('/') + goneFile));
    const QStringList requests = webdav.requestsOnceLogged().mid(since);
    EXPECT_TRUE(requests.filter(QRegularExpression(QStringLiteral("^(MOVE|DELETE) |^PUT /site/(?!\\.lq-)"))).isEmpty())
        << requests.join(QLatin1Char('\n')).toStdString();
    sender.cancel();
    ASSERT_TRUE(processEventsUntil([] { return runningTools(QStringLiteral("curl")) == 0; }, 20000));
}
