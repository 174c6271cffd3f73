// A server whose disk fills while it takes a file, on every road: a small
// file system (tmpfs) mounted on the destination's folder. The old file
// stays whole, the failure says so, and the rest is sent. The site is the
// starter site, built by the document's own build and sent as it is.
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include "support/DestinationRoads.h"
#include "support/SiteBuildRun.h"
#include "support/SmallFilesystem.h"

namespace {

class FullDisk : public DestinationRoadTest {
};

} // namespace

// A server whose disk fills while it takes a file: a small file system
// mounted on its site folder. The old file stays whole, the failure says
// so, and the rest is sent.
TEST_P(FullDisk, KeepsTheOldFileWholeSaysSoAndSendsTheRest)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    SiteBuildRun build(document);
    ASSERT_TRUE(build.wait(120000)) << build.why.toStdString();
    const QString serverFolder = served();
    // Room for the site with its small first "big.bin", and a little more.
    writeAll(homepage(QStringLiteral("big.bin")), "the first version is small");
    qint64 room = 512 * 1024;
    for (const QString& path : filesBelow(homepage()))
        room += (QFileInfo(homepage(path)).size() / 4096 + 2) * 4096;
    QDir().mkpath(serverFolder);
    SmallFilesystem disk(room, serverFolder);
    LQ_REQUIRE_MOUNTED(disk);
    ownedByTheServer(serverFolder);

    const PublishObserver::Ending* first = send(false);
    ASSERT_TRUE(first) << reports.story().toStdString();
    ASSERT_EQ(first->outcome, PublishObserver::Outcome::Published) << first->detail.toStdString();

    // The large file cannot fit; a page changed beside it can. Larger than
    // a connection's buffers: the server stops it while it is being sent.
    writeAll(homepage(QStringLiteral("big.bin")), QByteArray(32 * 1024 * 1024, 'b'));
    writeAll(homepage(QStringLiteral("index.html")), readAll(homepage(QStringLiteral("index.html"))) + "<!-- changed -->");
    const PublishObserver::Ending* second = send();
    ASSERT_TRUE(second) << reports.story().toStdString();
    EXPECT_EQ(second->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(second->failures.size(), 1) << reports.story().toStdString();
    EXPECT_EQ(second->failures.first().path, QStringLiteral("big.bin"));
    const QString says = second->failures.first().why;
    // An FTP server that closes the data connection part way may never be
    // heard out: it says only that it stopped taking the file.
    switch (road) {
    case Road::Folder:
        EXPECT_TRUE(says.startsWith(QStringLiteral("\"big.bin\" could not be copied into the folder:")) && says.contains(QStringLiteral("No space left")))
            << says.toStdString();
        break;
    case Road::FTP:
        EXPECT_TRUE(says.contains(QStringLiteral("\"big.bin\"")) && says.contains(QStringLiteral("disk"))) << says.toStdString();
        break;
    default:
        EXPECT_TRUE(says.startsWith(QStringLiteral("The server's disk is full: \"big.bin\" was not stored."))) << says.toStdString();
        break;
    }
    // The old file is whole, nothing half-written is left beside it, and
    // the page went.
    EXPECT_EQ(readAll(serverFolder + QStringLiteral("/big.bin")), QByteArray("the first version is small"));
    EXPECT_EQ(readAll(serverFolder + QStringLiteral("/index.html")), readAll(homepage(QStringLiteral("index.html"))));
    EXPECT_EQ(filesBelow(serverFolder), withMark(filesBelow(homepage())));
    // The record does not claim the new file, so the next publication sends it.
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->fileNamed(QStringLiteral("big.bin")) == nullptr
        || stored->fileNamed(QStringLiteral("big.bin"))->md5() != document.createXmlD(QString())->fileNamed(QStringLiteral("big.bin"))->md5());
}

LQ_ON_EVERY_ROAD(FullDisk);
