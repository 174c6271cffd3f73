// What a publication tells while it runs and when it ends, on every road:
// its start, its progress and the line that ends it, the same on the panel
// and in the Activity log; the tool's talk (and the password) only in the
// debug log; a second run that sends only the changes; and a test of the
// connection that says what it found. The starter site is built by the
// document's own build and sent by the Publisher.
#include "publish/XmlD.h"

#include "support/CountingProxy.h"
#include "support/DestinationRoads.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The PUT and DELETE commands of a debug log, each PUT without the temporary
// name it carried, which must be one of the program's own shape.
QStringList sentCommands(const QString& debugLog)
{
    QStringList commands = debugLog.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^(PUT|DELETE) ")));
    for (QString& command : commands)
        command.replace(QRegularExpression(QStringLiteral("^(PUT \\S+) (?:\\S*/)?\\.lq-[0-9a-f]{16}\\.tmp$")), QStringLiteral("\\1"));
    return commands;
}

class PublicationRuns : public DestinationRoadTest {
protected:
    // The account's folder on the server: the "site" below it is the
    // destination's folder unless the test names another.
    QString serverRoot() const { return road == Road::SFTP ? sftp.root() : ftp.root(); }
    PublishRequest request(bool changesOnly) { return PublishRequest::fromLocation(*document.location(), publishing.generated(), changesOnly); }
};

} // namespace

// "Every file" fails with the server away, after a page was deleted on the
// server by hand and another edited in the site; the server comes back and
// Retry does what the stopped run was asked to do: every file goes, the
// deleted page is back, and the ending counts every file sent.
LQ_NEEDS(PublicationRuns, RetryAfterAFailedEveryFileRunSendsEveryFile, Can::Connect);
TEST_P(PublicationRuns, RetryAfterAFailedEveryFileRunSendsEveryFile)
{
    CountingProxy relay;
    if (!startRoadThrough(relay))
        GTEST_SKIP() << why.toStdString();
    writeAll(folder + QStringLiteral("/files/extras.html"), QByteArray("the extras page"));
    writeAll(folder + QStringLiteral("/files/notes.html"), "notes, first version");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    ASSERT_TRUE(QFile::remove(served() + QStringLiteral("/extras.html")));
    writeAll(folder + QStringLiteral("/files/notes.html"), QByteArray("notes, second version"));

    relay.stop();
    ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << reports.story().toStdString();
    ASSERT_TRUE(ending->retry) << ending->line.toStdString() << " | " << ending->detail.toStdString();
    ASSERT_TRUE(relay.startAgain()) << relay.why.toStdString();

    const qsizetype before = reports.endings.size();
    sender.retryFTP();
    ASSERT_TRUE(reports.waitForEnding(before)) << reports.story().toStdString();
    ending = reports.lastEnding();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_EQ(readAll(served() + QStringLiteral("/extras.html")), QByteArray("the extras page"));
    EXPECT_EQ(readAll(served() + QStringLiteral("/notes.html")), QByteArray("notes, second version"));
    EXPECT_TRUE(sameFiles(homepage(), served()));
    const qsizetype every = filesBelow(homepage()).size();
    EXPECT_TRUE(ending->line.startsWith(QStringLiteral("Published %1 files ").arg(every))) << ending->line.toStdString();
}

TEST_P(PublicationRuns, EachRoadTellsItsStartItsProgressAndTheLineThatEndsIt)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    const qsizetype told = reports.events.size();
    const qsizetype progressTold = reports.progress.size();
    const PublishObserver::Ending* ending = reports.endingOf([&] { publisher.publish(request(false)); });
    ASSERT_TRUE(ending) << reports.story().toStdString();
    const QStringList run = reports.events.mid(told);

    // One start at the head of the run, one ending at its tail.
    ASSERT_FALSE(run.isEmpty());
    EXPECT_EQ(run.first(), QStringLiteral("started: Sending Files")) << reports.story().toStdString();
    EXPECT_EQ(run.filter(QRegularExpression(QStringLiteral("^(started|test started): "))).size(), 1);
    EXPECT_EQ(run.filter(QRegularExpression(QStringLiteral("^ended: "))).size(), 1);
    EXPECT_TRUE(run.last().startsWith(QStringLiteral("ended: published: "))) << run.join(QLatin1Char('\n')).toStdString();

    // The progress moves up and ends full.
    QList<int> percents;
    for (const auto& step : reports.progress.mid(progressTold)) {
        if (!step.indeterminate)
            percents << step.percent;
    }
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << run.join(QLatin1Char('\n')).toStdString();
    if (road != Road::Folder) {
        // A server is sent one file at a time, and says how many are left.
        EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }));
        EXPECT_FALSE(run.filter(QRegularExpression(QStringLiteral("^stage: \\d+ file\\(s\\) left \\| Sending "))).isEmpty());
    }

    // The ending is the panel's closing line, also told to the Activity log.
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published);
    EXPECT_EQ(ending->title, QStringLiteral("Publication Finished"));
    const QString published = QStringLiteral("Published ") + QString::number(filesBelow(homepage()).size()) + QStringLiteral(" files");
    EXPECT_TRUE(ending->line.startsWith(published)) << ending->line.toStdString();
    EXPECT_EQ(ending->line, sender.status1());
    EXPECT_TRUE(reports.activity.contains(ending->line));
    EXPECT_FALSE(ending->retry);
    if (road == Road::Folder)
        EXPECT_EQ(ending->address, QUrl::fromLocalFile(served() + QStringLiteral("/index.html")).toString());
    else if (road == Road::WebDAV)
        EXPECT_EQ(ending->address, QStringLiteral("http://") + webdav.address() + QStringLiteral("/site/"));
    else
        EXPECT_EQ(ending->address, QString());
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), served()));

    // Close puts it away.
    sender.cancel();
    EXPECT_EQ(reports.events.last(), QStringLiteral("dismissed"));
}

LQ_NEEDS(PublicationRuns, SendsEveryFileAndKeepsThePasswordOutOfTheLogs, Can::FTPTool);
TEST_P(PublicationRuns, SendsEveryFileAndKeepsThePasswordOutOfTheLogs)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    document.location()->setFtpFolder(QStringLiteral("www/./site/"));
    writeAll(folder + QStringLiteral("/files/notes.html"), "<html>notes</html>");
    writeAll(folder + QStringLiteral("/files/pictures/my photo.jpg"), QByteArray(300000, 'j'));
    writeAll(folder + QStringLiteral("/files/files/café & co.txt"), "accents");
    const PublishObserver::Ending* first = publish(false);
    ASSERT_TRUE(first) << reports.story().toStdString();
    EXPECT_EQ(first->outcome, PublishObserver::Outcome::Published) << first->detail.toStdString() << sender.debugLog().toStdString();
    // The panel stays with what was done; the Activity log has the same line.
    EXPECT_TRUE(sender.panelVisible());
    const QStringList built = filesBelow(homepage());
    qint64 bytes = 0;
    for (const QString& path : built)
        bytes += QFileInfo(homepage(path)).size();
    const QString published = QStringLiteral("Published %1 files (%2 bytes) to ").arg(built.size()).arg(bytes)
        + (road == Road::SFTP ? QStringLiteral("sftp://") : QStringLiteral("ftp://")) + document.location()->location() + QStringLiteral("/www/site in ");
    EXPECT_TRUE(sender.status1().startsWith(published)) << sender.status1().toStdString() << "\n" << published.toStdString();
    EXPECT_EQ(sender.cancelTitle(), QStringLiteral("Close"));
    ASSERT_FALSE(reports.activity.isEmpty());
    EXPECT_EQ(reports.activity.last(), sender.status1());
    const QString base = serverRoot() + QStringLiteral("/www/site");
    EXPECT_EQ(filesBelow(base), withMark(built));
    EXPECT_TRUE(sameFiles(homepage(), base));
    ASSERT_TRUE(document.lastXmlD());
    EXPECT_EQ(document.lastXmlD()->createXml(), document.createXmlD(QString())->createXml());
    // The tool's own talk is for the debug log only.
    const QString debug = sender.debugLog();
    EXPECT_TRUE(debug.contains(QStringLiteral("PASSWORD *")));
    EXPECT_FALSE(debug.contains(QStringLiteral("secret"))) << debug.toStdString();
    EXPECT_TRUE(debug.contains(QStringLiteral("PUT pictures/my%20photo.jpg"))) << debug.toStdString();
    const QString activity = reports.activity.join(QLatin1Char('\n')) + QLatin1Char('\n') + document.activityText();
    for (const QString& talk : { QStringLiteral("PASSWORD"), QStringLiteral("+OK"), QStringLiteral("+STAT"), QStringLiteral("PUT ") })
        EXPECT_FALSE(activity.contains(talk)) << activity.toStdString();

    // A second run sends only the changes and removes what went away.
    writeAll(folder + QStringLiteral("/files/notes.html"), "<html>notes, edited</html>");
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/files/café & co.txt")));
    const PublishObserver::Ending* second = publish(true);
    ASSERT_TRUE(second) << reports.story().toStdString();
    EXPECT_EQ(second->outcome, PublishObserver::Outcome::Published) << second->detail.toStdString();
    EXPECT_EQ(sentCommands(sender.debugLog()), QStringList({ QStringLiteral("DELETE files/caf%C3%A9%20&%20co.txt"), QStringLiteral("PUT notes.html") }));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/files/café & co.txt")));
    EXPECT_EQ(readAll(base + QStringLiteral("/notes.html")), QByteArray("<html>notes, edited</html>"));
}

// The Send tab's Test: it says whether the destination's folder is there
// yet, and a refused account.
LQ_NEEDS(PublicationRuns, ATestOfTheConnectionSaysWhatItFound, Can::Connect, Can::FTPTool);
TEST_P(PublicationRuns, ATestOfTheConnectionSaysWhatItFound)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    document.location()->setFtpFolder(QStringLiteral("www/./site/"));
    const auto test = [&] {
        sender.cancel();
        const PublishObserver::Ending* ending = reports.endingOf([&] { publisher.testConnection(request(false)); });
        ASSERT_TRUE(ending) << reports.story().toStdString();
    };
    // The base folder does not exist yet: the first publication makes it.
    test();
    EXPECT_EQ(sender.title(), QStringLiteral("Testing FTP Connection"));
    EXPECT_EQ(sender.cancelTitle(), QStringLiteral("Close"));
    EXPECT_EQ(sender.status1(), QStringLiteral("Test Passed. Connection Good")) << sender.debugLog().toStdString();
    EXPECT_EQ(sender.status2(), QStringLiteral("Connected; the folder www/site will be created at the first publication"));
    EXPECT_TRUE(reports.activity.contains(sender.status2())) << reports.story().toStdString();
    EXPECT_FALSE(QFileInfo::exists(serverRoot() + QStringLiteral("/www")));

    QDir().mkpath(serverRoot() + QStringLiteral("/www/site"));
    test();
    EXPECT_EQ(sender.status1(), QStringLiteral("Test Passed. Connection Good")) << sender.debugLog().toStdString();
    EXPECT_EQ(sender.status2(), QString());
    EXPECT_TRUE(sender.panelVisible());

    document.location()->setPassword(QStringLiteral("wrong"));
    test();
    EXPECT_EQ(sender.status1(), QStringLiteral("Test Failed"));
    EXPECT_TRUE(sender.status2().startsWith(QStringLiteral("The server refused the user name or password."))) << sender.status2().toStdString();
    EXPECT_TRUE(QDir(folder + QStringLiteral("/lastboms")).isEmpty());
}

LQ_ON_EVERY_ROAD(PublicationRuns);
