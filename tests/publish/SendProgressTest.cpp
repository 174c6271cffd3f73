// The panel's progress of a publication's files: one share on the bar and
// in the text, of the bytes to send; the files left counted down as each is
// answered whatever the number under way; a file under way named; the
// share of what arrived after a failure.
#include "publish/SendProgress.h"

#include <QList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using Measure = SendProgress::Measure;

// One thing the road tells, and what the panel then shows.
struct Step {
    enum Kind { Start, Move, Answer, Fail } kind;
    const char* path;
    qint64 bytes; // Move: the bytes moved so far
    int percent;
    int left;
    const char* detail;
};

struct Case {
    const char* what;
    Measure measure;
    QList<std::pair<const char*, qint64>> files; // bytes < 0: a removal
    QList<Step> steps;
    int arrived; // the share of what arrived, at the end
};

void play(SendProgress& progress, const Step& step, bool removal)
{
    switch (step.kind) {
    case Step::Start: progress.started(QString::fromUtf8(step.path), removal); break;
    case Step::Move: progress.moved(QString::fromUtf8(step.path), step.bytes, Measure::Confirmed); break;
    case Step::Answer: progress.answered(QString::fromUtf8(step.path), removal, true); break;
    case Step::Fail: progress.answered(QString::fromUtf8(step.path), removal, false); break;
    }
}

} // namespace

TEST(SendProgress, TheBarAndTheTextShowOneShareOfTheBytesAndTheFilesLeftFallAsEachIsAnswered)
{
    // 39 MB and three small files of 1 MB in all, on several connections at once.
    constexpr qint64 megabyte = 1024 * 1024;
    constexpr qint64 big = 39 * megabyte;
    constexpr qint64 small = megabyte / 4;
    const QList<Case> cases {
        { "several at once over FTP", Measure::Sent,
            { { "files/big.bin", big }, { "index.html", small }, { "pictures/thumb9.jpg", small }, { "photos.html", small + small } },
            {
                { Step::Start, "files/big.bin", 0, 0, 4, "Sending files/big.bin; 0% of 40.0 MB sent" },
                { Step::Start, "index.html", 0, 0, 4, "Sending files/big.bin; 0% of 40.0 MB sent" },
                { Step::Start, "pictures/thumb9.jpg", 0, 0, 4, "Sending files/big.bin; 0% of 40.0 MB sent" },
                { Step::Move, "pictures/thumb9.jpg", small, 0, 4, "Sending files/big.bin; 0% of 40.0 MB sent" },
                { Step::Move, "files/big.bin", 4 * megabyte, 10, 4, "Sending files/big.bin; 10% of 40.0 MB sent" },
                // Answered out of order: each answer counts one file fewer,
                // whichever it is, and the name stays on the file under way.
                { Step::Answer, "pictures/thumb9.jpg", 0, 10, 3, "Sending files/big.bin; 10% of 40.0 MB sent" },
                { Step::Answer, "index.html", 0, 11, 2, "Sending files/big.bin; 11% of 40.0 MB sent" },
                { Step::Start, "photos.html", 0, 11, 2, "Sending files/big.bin; 11% of 40.0 MB sent" },
                { Step::Answer, "photos.html", 0, 12, 1, "Sending files/big.bin; 12% of 40.0 MB sent" },
                { Step::Move, "files/big.bin", 19 * megabyte, 50, 1, "Sending files/big.bin; 50% of 40.0 MB sent" },
                { Step::Move, "files/big.bin", big, 100, 1, "Sending files/big.bin; 100% of 40.0 MB sent" },
                { Step::Answer, "files/big.bin", 0, 100, 0, "" },
            },
            100 },
        { "the file named is answered first: the name moves to the one bytes moved for", Measure::Confirmed,
            { { "index.html", megabyte }, { "files/big.bin", big } },
            {
                { Step::Start, "index.html", 0, 0, 2, "Sending index.html; 0% of 40.0 MB confirmed by the server" },
                { Step::Start, "files/big.bin", 0, 0, 2, "Sending index.html; 0% of 40.0 MB confirmed by the server" },
                { Step::Move, "files/big.bin", 10 * megabyte, 25, 2, "Sending index.html; 25% of 40.0 MB confirmed by the server" },
                { Step::Answer, "index.html", 0, 27, 1, "Sending files/big.bin; 27% of 40.0 MB confirmed by the server" },
            },
            2 },
        { "a file that failed part way: its bytes leave the share", Measure::Sent,
            { { "index.html", megabyte }, { "files/big.bin", big } },
            {
                { Step::Start, "index.html", 0, 0, 2, "Sending index.html; 0% of 40.0 MB sent" },
                { Step::Answer, "index.html", 0, 2, 1, "" },
                { Step::Start, "files/big.bin", 0, 2, 1, "Sending files/big.bin; 2% of 40.0 MB sent" },
                { Step::Move, "files/big.bin", 19 * megabyte, 50, 1, "Sending files/big.bin; 50% of 40.0 MB sent" },
                { Step::Fail, "files/big.bin", 0, 2, 0, "" },
            },
            2 },
        { "a removal, then empty files: a share of the files", Measure::Sent, { { "old.html", -1 }, { "empty.txt", 0 }, { "none.txt", 0 } },
            {
                { Step::Start, "old.html", 0, 0, 3, "Removing old.html" },
                { Step::Answer, "old.html", 0, 33, 2, "" },
                { Step::Start, "empty.txt", 0, 33, 2, "Sending empty.txt; 33% of 3 files confirmed by the server" },
                { Step::Answer, "empty.txt", 0, 66, 1, "" },
                { Step::Start, "none.txt", 0, 66, 1, "Sending none.txt; 66% of 3 files confirmed by the server" },
                { Step::Fail, "none.txt", 0, 66, 0, "" },
            },
            66 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendProgress progress;
        progress.begin(c.measure);
        for (const auto& [path, bytes] : c.files) {
            if (bytes < 0)
                progress.addRemoval(QString::fromUtf8(path));
            else
                progress.addFile(QString::fromUtf8(path), bytes);
        }
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(step.path) + " " + std::to_string(step.kind));
            const bool removal = std::any_of(c.files.cbegin(), c.files.cend(), [&](const auto& file) {
                return file.second < 0 && QString::fromUtf8(file.first) == QString::fromUtf8(step.path);
            });
            play(progress, step, removal);
            EXPECT_EQ(progress.percent(), step.percent);
            EXPECT_EQ(progress.filesLeft(), step.left);
            EXPECT_EQ(progress.stage(), QString::number(step.left) + QStringLiteral(" file(s) left"));
            EXPECT_EQ(progress.detail(), QString::fromUtf8(step.detail));
        }
        EXPECT_EQ(progress.arrivedPercent(), c.arrived);
    }
}

TEST(SendProgress, BytesOnlySentAreNeverToldAsReceivedOrConfirmedAndNoFileCountsTwice)
{
    SendProgress progress;
    progress.begin(Measure::Confirmed);
    progress.addFile(QStringLiteral("a.bin"), 1000);
    progress.addFile(QStringLiteral("b.bin"), 1000);
    progress.started(QStringLiteral("a.bin"), false);
    EXPECT_EQ(progress.detail(), QStringLiteral("Sending a.bin; 0% of 2.0 KB confirmed by the server"));
    // Bytes the server's end of the connection took, then bytes a tool could
    // only tell went out: the text says the least sure from then on.
    progress.moved(QStringLiteral("a.bin"), 300, Measure::Received);
    EXPECT_EQ(progress.detail(), QStringLiteral("Sending a.bin; 15% of 2.0 KB received by the server"));
    progress.moved(QStringLiteral("a.bin"), 600, Measure::Sent);
    EXPECT_EQ(progress.detail(), QStringLiteral("Sending a.bin; 30% of 2.0 KB sent"));
    progress.moved(QStringLiteral("a.bin"), 400, Measure::Confirmed);
    EXPECT_EQ(progress.detail(), QStringLiteral("Sending a.bin; 20% of 2.0 KB sent"));
    // More bytes than the file holds, a file never started, a second answer: nothing more counts.
    progress.moved(QStringLiteral("a.bin"), 5000, Measure::Sent);
    progress.moved(QStringLiteral("b.bin"), 1000, Measure::Sent);
    EXPECT_EQ(progress.percent(), 50);
    progress.answered(QStringLiteral("a.bin"), false, true);
    progress.answered(QStringLiteral("a.bin"), false, true);
    progress.answered(QStringLiteral("c.bin"), false, true);
    EXPECT_EQ(progress.percent(), 50);
    EXPECT_EQ(progress.arrivedPercent(), 50);
    EXPECT_EQ(progress.filesLeft(), 1);
}

TEST(SendProgress, SizesReadAsTheTextShowsThem)
{
    const QList<std::pair<qint64, const char*>> sizes { { 0, "0 bytes" }, { 1, "1 byte" }, { 1023, "1023 bytes" }, { 1024, "1.0 KB" },
        { 40 * 1024 * 1024, "40.0 MB" }, { 3LL * 1024 * 1024 * 1024, "3.0 GB" } };
    for (const auto& [bytes, shown] : sizes)
        EXPECT_EQ(SendProgress::shownSize(bytes), QString::fromUtf8(shown)) << bytes;
}
