// Temporary files a stopped run left in a folder, found by a run to the
// same folder through another address of the server: the first run goes
// through a relay on another port, and its transfer tool is killed while a
// file is on its way; the next runs go to the server's own port.
#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"

#include "support/ChildProcesses.h"
#include "support/DestinationRoads.h"
#include "support/ThrottlingRelay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace {

QStringList without(QStringList items, const QStringList& left)
{
    for (const QString& item : left)
        items.removeAll(item);
    return items;
}

class LeftoversElsewhere : public DestinationRoadTest {
protected:
    // The text of the site's record of temporary files left on servers.
    QString leftoverRecord() const
    {
        const std::optional<QByteArray> text
            = DestinationRecords(lq::ConfinedFolder::open(folder)).temporaries(DestinationRecords::Temporaries::Server, QString());
        return text ? QString::fromUtf8(*text) : QString();
    }

    // The files on the server that are neither the built site's nor the mark.
    QStringList strangers(const QStringList& besides) const { return without(without(filesBelow(served()), withMark(filesBelow(homepage()))), besides); }
};
LQ_SUITE_NEEDS(LeftoversElsewhere, Can::FTPTool, Can::KillPartWay);

} // namespace

// The run through the other port leaves its temporary files on record
// under that destination. A run through the server's own port removes
// each, and only where its folder's listing shows it: one this server
// does not hold (that port may have been another server's) keeps its line
// for a run through that port, and a file of the owner's of the same shape
// that no record names stays.
TEST_P(LeftoversElsewhere, ATemporaryFileAKilledRunLeftIsRemovedThroughAnotherPortOfTheServer)
{
    const int rate = 2 * 1024 * 1024;
    ftp.throttled = true;
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    ThrottlingRelay relay;
    ASSERT_TRUE(relay.start(serverPort(), rate)) << relay.why.toStdString();
    if (road == Road::SFTP)
        ASSERT_TRUE(trustHostKeyAt(relay.port));
    ftp.limitUploads(rate);
    destine(document, QStringLiteral("127.0.0.1"), QString(), relay.port);
    const QString mine = QStringLiteral(".lq-2222222222222222.tmp");
    QDir().mkpath(served());
    placeOnTheServer(mine, "the owner's own");
    writeAll(folder + QStringLiteral("/files/big.bin"), QByteArray(24 * 1024 * 1024, 'b'));

    // Killed once a file larger than any of the starter's is on its way.
    sender.cancel();
    const qsizetype before = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(*document.location(), folder + QStringLiteral("/homepage"), false));
    const auto onItsWay = [&] {
        for (const QString& path : strangers({ mine }))
            if (QFileInfo(served() + QLatin1Char('/') + path).size() > 2 * 1024 * 1024)
                return true;
        return false;
    };
    ASSERT_TRUE(processEventsUntil([&] { return onItsWay() || reports.endings.size() > before; }, 300000));
    ASSERT_EQ(reports.endings.size(), before) << "the file arrived before the tool could be stopped";
    const pid_t running = childRunning(QString::fromUtf8(LQ_TEST_LIBEXEC) + QStringLiteral("/FTP"));
    ASSERT_GT(running, 0);
    ::kill(running, SIGKILL);
    ASSERT_TRUE(reports.waitForEnding(before, 300000));
    const QStringList left = strangers({ mine });
    ASSERT_FALSE(left.isEmpty());
    for (const QString& path : left)
        EXPECT_TRUE(leftoverRecord().contains(path)) << path.toStdString() << "\n" << leftoverRecord().toStdString();
    const QString record = leftoverRecord();
    ftp.limitUploads(0);

    // Through the server's own port, with the files left moved out of the
    // folder: what the listing does not show stays on record.
    destine(document);
    const QString aside = work.filePath(QStringLiteral("left"));
    QDir().mkpath(aside);
    for (const QString& path : left)
        ASSERT_TRUE(QFile::rename(served() + QLatin1Char('/') + path, aside + QLatin1Char('/') + QString::number(left.indexOf(path))));
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(leftoverRecord(), record);

    // Back in the folder, they are removed, and their lines go.
    for (const QString& path : left)
        ASSERT_TRUE(QFile::rename(aside + QLatin1Char('/') + QString::number(left.indexOf(path)), served() + QLatin1Char('/') + path));
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(strangers({}), QStringList{ mine });
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + mine), "the owner's own");
    for (const QString& path : filesBelow(homepage()))
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
    EXPECT_EQ(leftoverRecord(), QString());
}

LQ_ON_EVERY_ROAD(LeftoversElsewhere);
