// Publications stopped part way, on every road: the transfer tool killed
// (SIGKILL) in the middle of a file, or Cancel pressed amid removals or
// sends. The record of what arrived must claim only what the server
// confirmed, so that the next publication leaves the server holding exactly
// the built site, and nothing of the stopped run is left behind.
#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"
#include "publish/FtpToolProtocol.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include "support/ChildProcesses.h"
#include "support/DestinationRoads.h"
#include "support/HeldFiles.h"
#include "support/PublishSite.h"
#include "support/SiteBuildRun.h"

#include <QCryptographicHash>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <functional>
#include <utility>

namespace {

// The size and MD5 of a file, short enough to show when two differ.
std::string digestOf(const QString& path)
{
    const QByteArray bytes = readAll(path);
    return std::to_string(bytes.size()) + " bytes, " + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

QStringList killedWithout(QStringList items, const QStringList& left)
{
    for (const QString& item : left)
        items.removeAll(item);
    return items;
}

class KilledTransfers : public DestinationRoadTest {
protected:
    // A file of the site's own, in its "files" folder (published at the top).
    void writeFile(const QString& name, const QByteArray& bytes) { writeAll(folder + QStringLiteral("/files/") + name, bytes); }
    // A large file of the site's own, of one repeated byte.
    void writeLarge(const QString& name, char byte, qint64 megabytes)
    {
        QFile file(folder + QStringLiteral("/files/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, byte);
        for (qint64 i = 0; i < megabytes; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }

    // Builds and publishes the changes as the Send tab's Export does,
    // without waiting; the count of endings before.
    qsizetype startPublishing()
    {
        sender.cancel();
        const qsizetype before = reports.endings.size();
        publisher.publish(PublishRequest::fromLocation(*document.location(), folder + QStringLiteral("/homepage"), true));
        return before;
    }
    // Publishes the changes, which all arrive.
    void publishWhole()
    {
        const PublishObserver::Ending* ending = publish(true);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    }
    // Waits until a file of more than 4 MB the site does not hold is on
    // the server (the temporary name of a large file on its way: a small
    // file's is there only for a moment), while the run that began after
    // `before` endings goes on.
    void waitForALargeFileOnItsWay(const std::function<QStringList()>& strangers, qsizetype before)
    {
        const auto largeStranger = [&] {
            for (const QString& path : strangers())
                if (QFileInfo(served() + QLatin1Char('/') + path).size() > 4 * 1024 * 1024)
                    return true;
            return false;
        };
        ASSERT_TRUE(processEventsUntil([&] { return largeStranger() || reports.endings.size() > before; }, 300000));
        ASSERT_EQ(reports.endings.size(), before) << "the file arrived before the tool could be stopped";
    }
    // Kills the transfer tool at work, and waits for the run to end.
    void killTheTool(qsizetype before)
    {
        const pid_t running = childRunning(tool());
        ASSERT_GT(running, 0);
        ::kill(running, SIGKILL);
        ASSERT_TRUE(reports.waitForEnding(before, 300000));
    }
    // Starts the road's server, with the site's folder there made by the
    // server's account.
    bool startRoadWithItsFolder()
    {
        // The FTP tool sends a large file faster than the test looks at
        // where it is: the server reads at a user's line's pace, so that a
        // stop finds the file on its way.
        if (road == Road::FTP)
            ftp.throttled = true;
        if (!startRoad())
            return false;
        if (road == Road::FTP)
            ftp.limitUploads(48 * 1024 * 1024);
        QDir().mkpath(served());
        ownedByTheServer(served());
        return true;
    }

    // The text of the site's record of temporary files left on servers.
    QString leftoverRecord() const
    {
        const std::optional<QByteArray> text
            = DestinationRecords(lq::ConfinedFolder::open(folder)).temporaries(DestinationRecords::Temporaries::Server, QString());
        return text ? QString::fromUtf8(*text) : QString();
    }

    // The record names the temporary file, with the file it was for.
    bool recordHolds(const QString& temporary, const QString& file) const
    {
        const QStringList lines = leftoverRecord().split(QLatin1Char('\n'));
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.startsWith(temporary + QLatin1Char('>') + file + QLatin1Char(' ')); });
    }

    // The road's transfer tool, as the program starts it.
    QString tool() const { return QString::fromUtf8(LQ_TEST_LIBEXEC) + (road == Road::WebDAV ? QStringLiteral("/curl") : QStringLiteral("/FTP")); }
};
LQ_SUITE_NEEDS(KilledTransfers, Can::KillPartWay);

// Cancel pressed amid removals or sends.
class CancelledRuns : public KilledTransfers {
};
LQ_SUITE_NEEDS(CancelledRuns, Can::CancelPartWay);

// The record a killed tool leaves.
class PartialRecords : public KilledTransfers {
};
LQ_SUITE_NEEDS(PartialRecords, Can::KillPartWay);

} // namespace

// Every file changes and the tool is killed while it reads the large one;
// then the change is undone and the site published again: the server holds
// the site exactly.
TEST_P(KilledTransfers, AnUndoneChangeIsSentAgainAfterAKilledTransfer)
{
    if (!startRoadWithItsFolder())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // Published as it stands: a page before the large file, the large file
    // (small for now) and a page after it.
    writeFile(QStringLiteral("a.html"), "page a, first version");
    writeFile(QStringLiteral("big.bin"), "the first version is small");
    writeFile(QStringLiteral("z.html"), "page z, first version");
    publishWhole();
    ASSERT_TRUE(sameFiles(homepage(), served()));

    // Every file changes; the tool is killed while it reads the large file.
    const QByteArray firstA = readAll(homepage(QStringLiteral("a.html")));
    const QByteArray firstBig = readAll(homepage(QStringLiteral("big.bin")));
    const QByteArray firstZ = readAll(homepage(QStringLiteral("z.html")));
    writeFile(QStringLiteral("a.html"), "page a, second version");
    writeLarge(QStringLiteral("big.bin"), 'b', 256);
    writeFile(QStringLiteral("z.html"), "page z, second version");
    const QString big = homepage(QStringLiteral("big.bin"));
    const qint64 size = QFileInfo(folder + QStringLiteral("/files/big.bin")).size();
    const qsizetype before = startPublishing();
    bool killed = false;
    ASSERT_TRUE(processEventsUntil([&] {
        for (pid_t pid : ownChildren()) {
            const qint64 position = readPosition(pid, big);
            if (position > 0 && position < size) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        }
        return killed || reports.endings.size() > before;
    }, 120000));
    ASSERT_TRUE(killed) << "the large file was sent before the tool could be stopped";
    ASSERT_TRUE(reports.waitForEnding(before, 60000)) << reports.story().toStdString();
    EXPECT_TRUE(sender.taskError());
    EXPECT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Failed);
    sender.cancel();
    // The file in flight is not believed to hold its new bytes, nor its
    // old ones, and it is not forgotten; the server still holds the old
    // one whole: the new one was going to a temporary name.
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    const XmlF* held = stored->fileAt(QStringLiteral("big.bin"));
    ASSERT_TRUE(held) << stored->filePaths().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(held->contentUnknown()) << held->md5().toStdString();
    EXPECT_EQ(digestOf(served() + QStringLiteral("/big.bin")),
        std::string("26 bytes, ") + QCryptographicHash::hash(firstBig, QCryptographicHash::Md5).toHex().toStdString());

    // The local change is undone and the site published again.
    writeFile(QStringLiteral("a.html"), firstA);
    writeFile(QStringLiteral("big.bin"), firstBig);
    writeFile(QStringLiteral("z.html"), firstZ);
    publishWhole();
    // Nothing of the killed transfer is left beside the files.
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    for (const QString& file : filesBelow(homepage()))
        EXPECT_EQ(digestOf(served() + QLatin1Char('/') + file), digestOf(homepage(file))) << file.toStdString();
}

// A large page whose new version is on its way when the run stops (the
// tool killed, or Cancel pressed), then dropped by the site: the record
// keeps it, its content unknown (or, cancelled over FTP or SFTP, the first
// version the server still holds), and the next publication removes it.
TEST_P(KilledTransfers, APageStoppedOnItsWayThenDroppedLeavesTheDestination)
{
    if (!startRoadWithItsFolder())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    for (const bool cancel : { false, true }) {
        SCOPED_TRACE(cancel ? "Cancel" : "killed");
        const QString page = cancel ? QStringLiteral("cancelled.bin") : QStringLiteral("killed.bin");
        writeFile(page, "the first version is small");
        writeFile(QStringLiteral("other.html"), "another page");
        publishWhole();

        writeLarge(page, 'k', 256);
        const QString large = homepage(page);
        const qint64 size = QFileInfo(folder + QStringLiteral("/files/") + page).size();
        const qsizetype before = startPublishing();
        bool stopped = false;
        ASSERT_TRUE(processEventsUntil([&] {
            for (pid_t pid : ownChildren()) {
                const qint64 position = readPosition(pid, large);
                if (position <= 0 || position >= size || stopped)
                    continue;
                stopped = true;
                if (cancel)
                    QMetaObject::invokeMethod(&sender, [this] { sender.cancel(); }, Qt::QueuedConnection);
                else
                    ::kill(pid, SIGKILL);
            }
            return stopped || reports.endings.size() > before;
        }, 120000));
        ASSERT_TRUE(stopped) << "the large file was sent before the run could be stopped";
        ASSERT_TRUE(reports.waitForEnding(before, 60000)) << reports.story().toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return !sender.isRunning(); }, 60000));
        sender.cancel();
        const std::shared_ptr<XmlD> stored = document.lastXmlD();
        ASSERT_TRUE(stored);
        const XmlF* held = stored->fileAt(page);
        ASSERT_TRUE(held) << "the record forgot the page under way";
        if (cancel && (road == Road::FTP || road == Road::SFTP)) {
            // Cancelled, the transfer tool stops the upload short of its
            // rename and is waited for: the server keeps the first version
            // under the page's name, and the record says just that.
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + page), QByteArray("the first version is small"));
            EXPECT_EQ(held->md5(), QString::fromLatin1(QCryptographicHash::hash("the first version is small", QCryptographicHash::Md5).toHex()));
        } else {
            EXPECT_TRUE(held->contentUnknown()) << held->md5().toStdString();
        }

        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + page));
        publishWhole();
        EXPECT_FALSE(QFileInfo::exists(served() + QLatin1Char('/') + page)) << filesBelow(served()).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    }
}

// Cancel amid removals, or amid sends: the line says what arrived, the
// server and the record hold just that, and nothing more goes.
TEST_P(CancelledRuns, CancelAmidRemovalsOrSendsSaysWhatArrivedAndNothingMoreGoes)
{
    if (!startRoadWithItsFolder())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // Cancel comes through the event loop, as the panel's button does, the
    // moment the panel names the file of the count given.
    struct CancelAt : PublishObserver {
        SendController* controller = nullptr;
        QString doing;
        int at = 0;
        int seen = 0;
        void stageChanged(const QString&, const QString& detail) override
        {
            if (!detail.startsWith(doing) || ++seen != at)
                return;
            QMetaObject::invokeMethod(controller, [c = controller] { c->cancel(); }, Qt::QueuedConnection);
        }
    };
    struct Case {
        const char* doing;
        int at;
    };
    int round = 0;
    QStringList written;
    for (const Case& c : { Case { "Removing ", 3 }, Case { "Sending ", 3 } }) {
        SCOPED_TRACE(c.doing);
        // Five old pages are published; they leave the site, five new ones come.
        const QString old = QStringLiteral("old%1-%2.html").arg(round);
        const QString fresh = QStringLiteral("new%1-%2.html").arg(round++);
        for (const QString& file : std::exchange(written, {}))
            QFile::remove(folder + QStringLiteral("/files/") + file);
        for (int i = 0; i < 5; ++i) {
            writeFile(old.arg(i), QByteArray("old page ") + QByteArray::number(i));
            written.append(old.arg(i));
        }
        publishWhole();
        const qsizetype claimedBefore = heldWithDigests(*document.lastXmlD()).size();
        for (int i = 0; i < 5; ++i) {
            QFile::remove(folder + QStringLiteral("/files/") + old.arg(i));
            writeFile(fresh.arg(i), QByteArray("new page ") + QByteArray::number(i));
            written.append(fresh.arg(i));
        }
        CancelAt cancelAt;
        cancelAt.controller = &sender;
        cancelAt.doing = QString::fromLatin1(c.doing);
        cancelAt.at = c.at;
        publisher.addObserver(&cancelAt);
        const qsizetype before = startPublishing();
        ASSERT_TRUE(reports.waitForEnding(before, 120000)) << reports.story().toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return !sender.isRunning(); }, 60000));
        publisher.removeObserver(&cancelAt);
        ASSERT_EQ(cancelAt.seen, c.at) << "the publication ended before Cancel";

        // The line says what arrived; the server and the record hold just that.
        EXPECT_TRUE(sender.cancelShown());
        EXPECT_TRUE(sender.panelVisible());
        const QString line = sender.status1();
        ASSERT_FALSE(reports.activity.isEmpty());
        EXPECT_EQ(reports.activity.last(), line);
        const QStringList now = filesBelow(served());
        int removed = 0;
        int sent = 0;
        for (int i = 0; i < 5; ++i) {
            removed += now.contains(old.arg(i)) ? 0 : 1;
            sent += now.contains(fresh.arg(i)) ? 1 : 0;
        }
        // What the line says arrived: "N files were sent to … and M removed
        // there", or "M files were removed from …".
        const QRegularExpressionMatch said = QRegularExpression(QStringLiteral(
            "^Cancelled: (?:(\\d+) files? (?:was|were) sent to \\S+ and (\\d+) removed there|(\\d+) files? (?:was|were) removed from \\S+); "
            "nothing more was sent or removed\\.$")).match(line);
        ASSERT_TRUE(said.hasMatch()) << line.toStdString();
        const int saidSent = said.captured(1).toInt();
        const int saidRemoved = said.captured(1).isEmpty() ? said.captured(3).toInt() : said.captured(2).toInt();
        EXPECT_GT(saidSent + saidRemoved, 0);
        EXPECT_LT(saidSent + saidRemoved, 10) << "Cancel came before the end";
        // A file under way goes to a temporary name; a removal under way may
        // have reached the server before the tool stopped, unconfirmed.
        EXPECT_EQ(sent, saidSent) << line.toStdString();
        EXPECT_GE(removed, saidRemoved) << line.toStdString();
        EXPECT_LE(removed, saidRemoved + (saidSent == 0 ? 1 : 0)) << line.toStdString();
        // The record claims only bytes the server holds: the files it did
        // not touch, and what arrived (a removal or a send under way when
        // Cancel came is on it, its content unknown). It forgets no file
        // the server holds, and holds every page the run did not confirm
        // removed, and at most the new pages whose send began besides.
        std::shared_ptr<XmlD> stored = document.lastXmlD();
        ASSERT_TRUE(stored);
        const QStringList record = stored->filePaths();
        for (int i = 0; i < 5; ++i) {
            for (const QString& file : { old.arg(i), fresh.arg(i) })
                EXPECT_TRUE(!now.contains(file) || record.contains(file)) << file.toStdString();
        }
        const QStringList claimed = heldWithDigests(*stored);
        for (const QString& path : claimed)
            EXPECT_EQ(QCryptographicHash::hash(readAll(served() + QLatin1Char('/') + path), QCryptographicHash::Md5).toHex(),
                stored->fileAt(path)->md5().toLatin1())
                << path.toStdString();
        EXPECT_GE(claimed.size(), claimedBefore - 5 + saidSent);
        EXPECT_GE(record.size(), claimedBefore - saidRemoved + saidSent);
        EXPECT_LE(record.size(), claimedBefore - saidRemoved + 5);
        sender.cancel();
        EXPECT_FALSE(sender.panelVisible());
    }
}

// Cancel pressed as the first of many new pages starts: the pages the
// folder road told and never began are not held on proof of bytes no run
// sent there: every page held on proof is one the destination holds. The
// transfer tools' roads end a Cancel without the tool's word on which of
// the files it was handed it never began (a PUT cut off may have reached
// the file's own name over WebDAV), so those stay on proof: at most the
// files a road hands its tool at once. The next publication sends the
// rest.
TEST_P(CancelledRuns, PagesCancelStoppedBeforeTheyBeganAreNotHeldOnProof)
{
    if (!startRoadWithItsFolder())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeFile(QStringLiteral("index.html"), "the home page");
    publishWhole();
    // Enough pages that the road hands many on at once.
    for (int i = 0; i < 80; ++i)
        writeFile(QStringLiteral("page%1.html").arg(i, 2, 10, QLatin1Char('0')), QByteArray("page ") + QByteArray::number(i));
    struct CancelAtTheFirst : PublishObserver {
        SendController* controller = nullptr;
        bool asked = false;
        void stageChanged(const QString&, const QString& detail) override
        {
            if (asked || !detail.startsWith(QStringLiteral("Sending ")))
                return;
            asked = true;
            QMetaObject::invokeMethod(controller, [c = controller] { c->cancel(); }, Qt::QueuedConnection);
        }
    } cancelAt;
    cancelAt.controller = &sender;
    publisher.addObserver(&cancelAt);
    const qsizetype before = startPublishing();
    ASSERT_TRUE(reports.waitForEnding(before, 120000)) << reports.story().toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return !sender.isRunning(); }, 60000));
    publisher.removeObserver(&cancelAt);
    ASSERT_TRUE(cancelAt.asked);
    sender.cancel();

    const QStringList now = filesBelow(served());
    const std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    QStringList heldOnProofAndAbsent;
    stored->forEachEntry([&](const DigestEntry& entry) {
        if (entry.file && entry.file->heldOnProof() && !now.contains(entry.path))
            heldOnProofAndAbsent.append(entry.path);
    });
    if (road == Road::Folder)
        EXPECT_EQ(heldOnProofAndAbsent, QStringList());
    else
        EXPECT_LE(heldOnProofAndAbsent.size(), 4 * lq::ftptool::MostConnections) << heldOnProofAndAbsent.join(QLatin1Char(' ')).toStdString();
    const auto pagesThere = std::count_if(now.cbegin(), now.cend(), [](const QString& file) { return file.startsWith(QStringLiteral("page")); });
    EXPECT_LT(pagesThere, 80) << "Cancel came after the end";

    publishWhole();
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}

// The tool killed while it sends a large file: the record holds as the
// site's what arrived before (the files sent ahead of it), never the file
// under way (held on proof of its bytes only), and the file's own name on
// the server never got its bytes; the panel offers Retry.
TEST_P(PartialRecords, AKilledToolStoresThePartialTree)
{
    if (!startRoadWithItsFolder())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeFile(QStringLiteral("a.html"), "a");
    writeFile(QStringLiteral("b.html"), "b");
    writeLarge(QStringLiteral("c.bin"), 'c', 400);
    writeFile(QStringLiteral("d.html"), "d");
    // Killed while it sends the large file, part way: it has read part of
    // it, and the server holds part of it under the upload's temporary name.
    // (The tool reads the file again after the upload, to prove what
    // arrived: a kill then comes after its work.)
    const QString large = homepage(QStringLiteral("c.bin"));
    const qint64 size = QFileInfo(folder + QStringLiteral("/files/c.bin")).size();
    const auto partArrived = [&] {
        const FolderLook look = lookAtFolder(served());
        for (auto file = look.sizes.cbegin(); file != look.sizes.cend(); ++file)
            if (QFileInfo(file.key()).fileName() != QStringLiteral("c.bin") && file.value() > 4 * 1024 * 1024 && file.value() < size)
                return true;
        return false;
    };
    const qsizetype before = startPublishing();
    bool killed = false;
    ASSERT_TRUE(processEventsUntil([&] {
        const pid_t running = childRunning(tool());
        const qint64 position = running > 0 ? readPosition(running, large) : -1;
        if (position > 0 && position < size && partArrived()) {
            ::kill(running, SIGKILL);
            killed = true;
        }
        return killed || reports.endings.size() > before;
    }, 300000));
    ASSERT_TRUE(killed) << "the large file was sent before the tool could be stopped";
    ASSERT_TRUE(reports.waitForEnding(before, 60000)) << reports.story().toStdString();
    EXPECT_TRUE(sender.taskError());
    EXPECT_EQ(sender.status1(), QStringLiteral("The publication stopped; Retry sends what did not arrive"));
    // What the record claims is on the server whole, the files sent before
    // the large one among it, and the large one not (it is held on proof of
    // the bytes the run was sending, as is the file after it).
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    const QStringList claimed = heldWithDigests(*stored);
    ASSERT_TRUE(stored->fileAt(QStringLiteral("c.bin")));
    EXPECT_TRUE(stored->fileAt(QStringLiteral("c.bin"))->heldOnProof());
    EXPECT_TRUE(claimed.contains(QStringLiteral("a.html")) && claimed.contains(QStringLiteral("b.html"))) << claimed.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(claimed.contains(QStringLiteral("c.bin")));
    for (const QString& path : claimed)
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
    // What the tool wrote of the file went to a temporary name, never to the file's own.
    EXPECT_FALSE(QFileInfo::exists(served() + QStringLiteral("/c.bin")));
}

// A transfer stopped once the large file is on its way leaves its
// temporary file, whose name the program wrote down before its first byte
// went; the next publication removes it, and the owner's own file of such a
// name stays.
LQ_NEEDS(KilledTransfers, ATransferStoppedPartWayLeavesATemporaryFileTheNextPublicationRemoves, Can::RenameIntoPlace);
TEST_P(KilledTransfers, ATransferStoppedPartWayLeavesATemporaryFileTheNextPublicationRemoves)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const QString mine = QStringLiteral("files/.lq-2222222222222222.tmp");
    placeOnTheServer(mine, "the user's own");
    writeAll(folder + QStringLiteral("/files/big.bin"), QByteArray(300 * 1024 * 1024, 'b'));
    sender.cancel();
    const qsizetype before = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(*document.location(), folder + QStringLiteral("/homepage"), false));
    // Stopped once the large file is on its way: a file the site does not
    // hold, and larger than any other of the site, has appeared on the
    // server (a small file's temporary name is there only for a moment).
    const auto strangers = [&] { return killedWithout(killedWithout(filesBelow(served()), withMark(filesBelow(homepage()))), { mine }); };
    ASSERT_NO_FATAL_FAILURE(waitForALargeFileOnItsWay(strangers, before));
    // Its name was on disk before its first byte went: a program stopped
    // now as well as its tool would still know it.
    for (const QString& path : strangers())
        EXPECT_TRUE(recordHolds(path, QStringLiteral("big.bin"))) << path.toStdString() << "\n" << leftoverRecord().toStdString();
    ASSERT_NO_FATAL_FAILURE(killTheTool(before));
    EXPECT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Failed);
    const QStringList left = strangers();
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(served() + QStringLiteral("/big.bin")));
    // The program remembers the one temporary file it made there.
    EXPECT_TRUE(recordHolds(left.first(), QStringLiteral("big.bin"))) << leftoverRecord().toStdString();
    EXPECT_EQ(leftoverRecord().count(QLatin1Char('\n')), 1) << leftoverRecord().toStdString();

    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(killedWithout(filesBelow(served()), { mine }), withMark(filesBelow(homepage())));
    for (const QString& path : filesBelow(homepage()))
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + mine), "the user's own");
    EXPECT_EQ(leftoverRecord(), QString());
}

// A server that refuses a rename over a file has the old file moved aside
// (the temporary name's aside name) before the new one is renamed in; a
// tool killed between the two leaves the file's name empty and its last
// copy aside, the temporary name on the record. The state that kill
// leaves is made here from a real kill in the middle of the new file (the
// moment between the two renames is too short to hit): the next
// publications never delete that copy. One the server will not let back
// is kept under its name of ours, and the run says where; once the server
// lets it, it goes back first and the page then arrives.
LQ_NEEDS(KilledTransfers, AKillWhileTheOldFileIsAsideNeverDeletesItsLastCopy, Can::MoveTheOldFileAside);
TEST_P(KilledTransfers, AKillWhileTheOldFileIsAsideNeverDeletesItsLastCopy)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const QString page = QStringLiteral("big.bin");
    writeFile(page, "the big.bin first published");
    publishWhole();

    writeLarge(page, 'b', 300);
    const qsizetype before = startPublishing();
    const auto strangers = [&] { return killedWithout(filesBelow(served()), withMark(filesBelow(homepage()))); };
    ASSERT_NO_FATAL_FAILURE(waitForALargeFileOnItsWay(strangers, before));
    ASSERT_NO_FATAL_FAILURE(killTheTool(before));
    const QStringList left = strangers();
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    const QString temporary = left.first();
    ASSERT_TRUE(recordHolds(temporary, page)) << leftoverRecord().toStdString();
    // The old file moved aside, as the refused rename has it, and the
    // tool gone before the new one took the name.
    const QString copy = temporary.chopped(4) + QStringLiteral(".old");
    ASSERT_TRUE(QFile::rename(served() + QLatin1Char('/') + page, served() + QLatin1Char('/') + copy));
    writeFile(page, "the big.bin published at last");

    // A server refusing every rename onto the name: the copy stays, with
    // its bytes, and the run says where.
    lieAbout(page, QStringLiteral("refuseonto"));
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << ending->detail.toStdString();
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + copy), "the big.bin first published") << filesBelow(served()).join(QLatin1Char(' ')).toStdString();
    const QString says = QStringLiteral("The server would not put \"big.bin\" back under its name: its copy is kept on the server as \"") + copy
        + QStringLiteral("\", and the next publication puts it back first.");
    EXPECT_TRUE(std::any_of(ending->failures.cbegin(), ending->failures.cend(), [&](const FileFailure& failure) { return failure.path == page && failure.why == says; }))
        << ending->detail.toStdString();

    // The server lets the name be taken: the copy goes back under its
    // name before anything else touches it, then the page arrives.
    lieAbout(QString(), QString());
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    const QStringList talk = sender.debugLog().split(QLatin1Char('\n'));
    const auto putBack = std::find(talk.cbegin(), talk.cend(), QStringLiteral("PUTBACK ") + copy + QLatin1Char(' ') + page);
    ASSERT_NE(putBack, talk.cend()) << sender.debugLog().toStdString();
    EXPECT_NE(std::find(putBack, talk.cend(), QStringLiteral("DISCARD ") + temporary), talk.cend()) << sender.debugLog().toStdString();
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + page), "the big.bin published at last");
    EXPECT_EQ(leftoverRecord(), QString());
}

LQ_ON_EVERY_ROAD(KilledTransfers);
LQ_ON_EVERY_ROAD(CancelledRuns);
LQ_ON_EVERY_ROAD(PartialRecords);
