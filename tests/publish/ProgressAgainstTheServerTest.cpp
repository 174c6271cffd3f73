// How far a publication is, as the uploader tells it, against what the
// server's folder holds at that very moment: the starter site made by
// MyDocument::newDocument, with a 30 MB file and 50 small ones of the
// user's own, built by the document's own build and sent by the Publisher
// ("Every file") to apache2 (WebDAV) and sshd (SFTP) behind a relay that
// passes 1.5 MB a second on each connection, and to pyftpdlib (FTP)
// reading 2 MB a second on each. At every change of the words the bar shows the share the text
// says, a share said to be the server's never exceeds what its folder
// holds, one said to be sent never exceeds it by more than the way there
// can hold, and the files counted as answered are there; the bar and the
// files left move while the large file goes, the small ones arriving
// beside it. Cancel part way says, in its count and its Details, exactly
// the files the server's folder holds.
#include "publish/PublicationMark.h"

#include "support/DestinationRoads.h"
#include "support/EventLoop.h"
#include "support/ThrottlingRelay.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// In folders of their own: a file into a new folder goes once the first
// one there made it.
const QString LargeFile = QStringLiteral("files/large/0-large.bin");
constexpr int LargeBytes = 30 * 1024 * 1024;
constexpr int SmallFiles = 50;
// What the way to the server may hold that its folder does not yet: the
// relay's receive buffer (asked for as 64 KB, which Linux doubles) and the
// chunk it passes on at a time, or the server's own socket buffer and its
// reads; a few hundred KB of the 30 MB, where counting the bytes handed to
// the connection as arrived would be ahead by megabytes.
constexpr qint64 HeldOnTheWay = 512 * 1024;

// The words and the bar each time the uploader's words change, and the
// server's folder looked at then.
struct ServerSamples : PublishObserver {
    struct Sample {
        int left = 0;      // "<n> file(s) left"
        QString named;     // the file "Sending <path>; …" names
        int said = -1;     // the share the text says (-1: none)
        QString measure;   // what the text says it counts
        int bar = 0;       // the bar's value then
        qint64 held = 0;   // the bytes in the server's folder, temporary files included
        QSet<QString> done; // the site's files whole at their own names there
        bool largeWhole = false;
    };
    QString destination; // the server's folder
    QString generated;   // the built site
    qint64 total = 0;    // the bytes of the built site
    int bar = 0;
    QList<Sample> samples;

    void progressChanged(int percent, bool indeterminate) override
    {
        if (!indeterminate)
            bar = percent;
    }
    void stageChanged(const QString& stage, const QString& detail) override
    {
        static const QRegularExpression left(QStringLiteral("^(\\d+) file\\(s\\) left$"));
        static const QRegularExpression sending(
            QStringLiteral("^Sending (.+); (\\d+)% of .+ (sent|received by the server|confirmed by the server)$"));
        const QRegularExpressionMatch files = left.match(stage);
        if (!files.hasMatch())
            return;
        const QRegularExpressionMatch named = sending.match(detail);
        Sample sample;
        sample.left = files.captured(1).toInt();
        sample.named = named.captured(1);
        sample.said = named.hasMatch() ? named.captured(2).toInt() : -1;
        sample.measure = named.captured(3);
        sample.bar = bar;
        look(sample);
        samples.append(sample);
    }

    void look(Sample& sample)
    {
        if (total == 0) {
            for (const QString& file : filesBelow(generated))
                total += QFileInfo(generated + QLatin1Char('/') + file).size();
        }
        const FolderLook folder = lookAtFolder(destination);
        for (auto held = folder.sizes.cbegin(); held != folder.sizes.cend(); ++held) {
            const QString& file = held.key();
            if (file == PublicationMark::fileName())
                continue;
            const qint64 size = held.value();
            sample.held += size;
            const QFileInfo built(generated + QLatin1Char('/') + file);
            if (built.exists() && built.size() == size)
                sample.done.insert(file);
        }
        sample.largeWhole = sample.done.contains(LargeFile);
    }
};

// The site's files the server's folder holds whole at their own names;
// a name the site does not hold (the mark, an empty temporary file a
// Cancel left) is none of them.
QSet<QString> wholeOnTheServer(const QString& destination, const QString& generated)
{
    QSet<QString> whole;
    for (const QString& file : filesBelow(destination)) {
        const QString own = generated + QLatin1Char('/') + file;
        if (file != PublicationMark::fileName() && QFileInfo(own).isFile() && readAll(destination + QLatin1Char('/') + file) == readAll(own))
            whole.insert(file);
    }
    return whole;
}

class ProgressAgainstTheServer : public DestinationRoadTest {
protected:
    void SetUp() override
    {
        DestinationRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        QByteArray large(LargeBytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = static_cast<char>((i * 7919) % 251);
        writeAll(folder + QLatin1Char('/') + LargeFile, large);
        for (int i = 0; i < SmallFiles; ++i)
            writeAll(folder + QStringLiteral("/files/small/zz-%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                "small file " + QByteArray::number(i) + QByteArray(2000 + i, 's'));
    }

    // The road's server, slow on each connection as a user's line is: FTP
    // reading slowly itself, the others behind the relay.
    bool startSlowRoad()
    {
        if (road == Road::FTP) {
            ftp.throttled = true;
            if (!startRoad())
                return false;
            ftp.limitUploads(2 * 1024 * 1024);
            return true;
        }
        if (!startServer())
            return false;
        if (!relay.start(serverPort(), 1536 * 1024)) {
            why = relay.why;
            return false;
        }
        if (road == Road::SFTP && !trustHostKeyAt(relay.port)) {
            why = QStringLiteral("the server's host key could not be trusted");
            return false;
        }
        destine(document, QStringLiteral("127.0.0.1"), QString(), relay.port);
        return true;
    }

    void watch()
    {
        samples.destination = served();
        samples.generated = homepage();
        sender.addObserver(&samples);
    }
    void TearDown() override
    {
        sender.removeObserver(&samples);
        DestinationRoadTest::TearDown();
    }

    ThrottlingRelay relay;
    ServerSamples samples;
};

LQ_SUITE_NEEDS(ProgressAgainstTheServer, Can::Connect);

TEST_P(ProgressAgainstTheServer, TheBarTellsWhatTheServerHoldsAndMovesWhileALargeFileGoes)
{
    if (!startSlowRoad())
        GTEST_SKIP() << why.toStdString();
    watch();
    const PublishObserver::Ending* end = publish(false);
    ASSERT_TRUE(end) << reports.story().toStdString();
    ASSERT_EQ(end->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QStringList files = filesBelow(homepage());
    ASSERT_EQ(wholeOnTheServer(served(), homepage()).size(), files.size());
    ASSERT_GE(samples.samples.size(), 10) << reports.story().toStdString();

    QSet<int> sharesWhileLarge;
    QSet<int> leftWhileLarge;
    bool largeNamed = false;
    for (const ServerSamples::Sample& sample : samples.samples) {
        SCOPED_TRACE(QStringLiteral("%1 file(s) left, \"%2\" at %3% (%4), bar %5%, %6 of %7 bytes and %8 files held")
                         .arg(QString::number(sample.left), sample.named, QString::number(sample.said), sample.measure, QString::number(sample.bar),
                             QString::number(sample.held), QString::number(samples.total), QString::number(sample.done.size()))
                         .toStdString());
        // One figure on the bar and in the text.
        if (sample.said >= 0)
            EXPECT_EQ(sample.said, sample.bar);
        // A share said to be the server's is no more than its folder holds;
        // one said to be sent, no more than that and what the way there
        // holds unread (the relay's small buffer, the server's socket).
        if (sample.measure == QStringLiteral("confirmed by the server") || sample.measure == QStringLiteral("received by the server"))
            EXPECT_LE(sample.bar, sample.held * 100 / samples.total) << "more than the server holds";
        else
            EXPECT_LE(sample.bar * samples.total / 100, sample.held + HeldOnTheWay) << "more than the server holds and the way there may";
        // The files counted as answered are there.
        EXPECT_LE(files.size() - sample.left, sample.done.size()) << "a file counted before the server holds it";
        largeNamed = largeNamed || sample.named.endsWith(LargeFile.section(QLatin1Char('/'), -1));
        if (largeNamed && !sample.largeWhole) {
            sharesWhileLarge.insert(sample.bar);
            leftWhileLarge.insert(sample.left);
        }
    }
    EXPECT_TRUE(largeNamed);
    // While the large file went, the bar moved, and the small files
    // arrived beside it: the files left went down to the large one alone.
    EXPECT_GE(sharesWhileLarge.size(), 5) << reports.story().toStdString();
    EXPECT_GE(leftWhileLarge.size(), SmallFiles / 2) << reports.story().toStdString();
    EXPECT_TRUE(leftWhileLarge.contains(1)) << reports.story().toStdString();
}

LQ_NEEDS(ProgressAgainstTheServer, CancelTellsEveryFileTheServerHolds, Can::CancelPartWay);
TEST_P(ProgressAgainstTheServer, CancelTellsEveryFileTheServerHolds)
{
    if (!startSlowRoad())
        GTEST_SKIP() << why.toStdString();
    watch();
    sender.cancel();
    const qsizetype before = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(*document.location(), publishing.generated(), false));
    // Cancel once a third of the large file is in the server's folder.
    const auto largeOnItsWay = [&] {
        QDirIterator it(served(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (QFileInfo(it.next()).size() >= LargeBytes / 3)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(processEventsUntil(largeOnItsWay, 120000)) << reports.story().toStdString();
    sender.cancel();
    ASSERT_TRUE(reports.waitForEnding(before)) << reports.story().toStdString();
    const PublishObserver::Ending& end = reports.endings.last();
    ASSERT_EQ(end.outcome, PublishObserver::Outcome::Cancelled) << reports.story().toStdString();

    // The server finishes what it was writing as the connection went.
    QSet<QString> held;
    for (int stable = 0; stable < 5;) {
        processEventsUntil([] { return false; }, 200);
        const QSet<QString> now = wholeOnTheServer(served(), homepage());
        stable = now == held ? stable + 1 : 0;
        held = now;
    }
    ASSERT_FALSE(held.contains(LargeFile));
    ASSERT_GE(held.size(), SmallFiles / 5) << "too few files arrived to tell";

    static const QRegularExpression count(QStringLiteral("^Cancelled: (\\d+) files? (?:was|were) sent"));
    const QRegularExpressionMatch said = count.match(end.line);
    ASSERT_TRUE(said.hasMatch()) << end.line.toStdString();
    EXPECT_EQ(said.captured(1).toInt(), held.size()) << end.line.toStdString();
    QSet<QString> detailed;
    static const QRegularExpression sentLine(QStringLiteral("^sent (.+) \\(\\d+ bytes?\\)$"), QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = sentLine.globalMatch(sender.debugLog()); it.hasNext();)
        detailed.insert(it.next().captured(1));
    EXPECT_EQ(detailed, held);
}

LQ_ON_EVERY_ROAD(ProgressAgainstTheServer);

} // namespace
