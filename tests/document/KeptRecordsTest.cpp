// What the program keeps of its publications when it rewrites the site
// folder. On every road, a site made from the shipped starter, with a page
// of its own, is published whole; then the folder is rewritten the way the
// user does it (Site ▸ Rebuild Website, Save As, a revert to a version),
// the page leaves the site, and "Only the changes" goes out: the page is
// removed from the destination and no file whose bytes did not change is
// sent again, because each of these keeps every destination's record of
// its last publication. An archive of the site leaves the records out: the
// site unpacked from it is another site, whose first publication starts
// from nothing.
#include "document/RevertController.h"
#include "platform/Process.h"
#include "publish/DestinationRecords.h"

#include "support/DestinationRoads.h"

#include <QFileInfo>
#include <QMap>

#include <functional>

#include <sys/stat.h>

namespace {

class KeptRecords : public DestinationRoadTest {
protected:
    // A file on the destination: its bytes and the file it is on the disk.
    struct ServedFile {
        QByteArray bytes;
        quint64 inode = 0;
    };

    QMap<QString, ServedFile> servedFiles() const
    {
        QMap<QString, ServedFile> files;
        for (const QString& name : filesBelow(served())) {
            const QString path = served() + QLatin1Char('/') + name;
            struct stat status {};
            if (::stat(QFile::encodeName(path).constData(), &status) == 0)
                files.insert(name, { readAll(path), static_cast<quint64>(status.st_ino) });
        }
        return files;
    }

    // The last page of the site taken out of it; its file's name.
    QString dropLastPage()
    {
        const std::shared_ptr<XmlBase> last = document.webItems().value(document.webItems().size() - 1);
        auto* page = dynamic_cast<XmlWebItem*>(last.get());
        if (!page)
            return QString();
        const QString file = page->fileName();
        page->parent()->removeChild(page);
        return file;
    }

    // The site, with a page of its own added last, saved and published
    // whole; the page's file, "" when that failed.
    QString publishWithAPage()
    {
        addPage(home(), 2, QStringLiteral("Leaving soon"));
        if (!document.saveFileWithComment(folder, QStringLiteral("with the page"))) {
            ADD_FAILURE() << document.lastError().toStdString();
            return QString();
        }
        const PublishObserver::Ending* first = publish(false);
        if (!first || first->outcome != PublishObserver::Outcome::Published) {
            ADD_FAILURE() << reports.story().toStdString();
            return QString();
        }
        auto* page = dynamic_cast<XmlWebItem*>(document.webItems().value(document.webItems().size() - 1).get());
        const QString file = page ? page->fileName() : QString();
        if (file.isEmpty() || !QFileInfo::exists(served() + QLatin1Char('/') + file))
            ADD_FAILURE() << "the page did not arrive: " << file.toStdString();
        return file;
    }

    // "Only the changes" after the site folder was rewritten and the page
    // left the site: the page's file is removed from the destination, the
    // destination holds the site as built, and every file whose bytes did
    // not change since `before` is the file it was (never sent again).
    void expectOnlyTheChangesSent(const QString& goneFile, const QMap<QString, ServedFile>& before)
    {
        const qsizetype told = reports.activity.size();
        const PublishObserver::Ending* last = publish(true);
        ASSERT_TRUE(last) << reports.story().toStdString();
        ASSERT_EQ(last->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        const QString activity = reports.activity.mid(told).join(QLatin1Char('\n'));
        EXPECT_FALSE(activity.contains(QStringLiteral("every file is sent"))) << activity.toStdString();
        EXPECT_FALSE(QFileInfo::exists(served() + QLatin1Char('/') + goneFile)) << goneFile.toStdString() << "\n" << reports.story().toStdString();
        EXPECT_TRUE(last->line.contains(QStringLiteral(" removed "))) << last->line.toStdString();

        const QString built = document.fileName() + QStringLiteral("/homepage");
        EXPECT_EQ(filesBelow(served()), withMark(filesBelow(built)));
        EXPECT_TRUE(sameFiles(built, served()));
        const QMap<QString, ServedFile> after = servedFiles();
        QStringList unchangedButSent;
        int unchanged = 0;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == PublicationMark::fileName() || !after.contains(it.key()) || after[it.key()].bytes != it.value().bytes)
                continue;
            ++unchanged;
            if (after[it.key()].inode != it.value().inode)
                unchangedButSent.append(it.key());
        }
        EXPECT_GT(unchanged, 0);
        EXPECT_TRUE(unchangedButSent.isEmpty()) << "sent though unchanged: " << unchangedButSent.join(QLatin1Char(' ')).toStdString();
    }

    // The last line of the document's Activity log.
    QString lastActivityLine() const
    {
        const QStringList lines = document.activityText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }
};

} // namespace

// Site ▸ Rebuild Website removes what every build makes again, says so in
// the Activity log, and keeps the records of publications.
TEST_P(KeptRecords, RebuildWebsiteKeepsTheRecords)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    const QString page = publishWithAPage();
    ASSERT_FALSE(page.isEmpty());
    const QStringList records = filesBelow(folder + QLatin1Char('/') + DestinationRecords::recordsFolder());
    ASSERT_FALSE(records.isEmpty());

    document.rebuildEntireSite();
    runQueue();
    const QString line = lastActivityLine();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Rebuild Website removed what every build makes again (homepage, temp, homepage.build")))
        << document.activityText().toStdString();
    EXPECT_FALSE(line.contains(DestinationRecords::recordsFolder())) << line.toStdString();
    EXPECT_EQ(filesBelow(folder + QLatin1Char('/') + DestinationRecords::recordsFolder()), records);

    ASSERT_EQ(dropLastPage(), page);
    expectOnlyTheChangesSent(page, servedFiles());
}

// Save As copies the records with the site: the copy goes on publishing
// only the changes. The archive of the same site holds no record.
TEST_P(KeptRecords, SaveAsKeepsTheRecordsAndAnArchiveLeavesThemOut)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    const QString page = publishWithAPage();
    ASSERT_FALSE(page.isEmpty());

    const QString archive = work.filePath(QStringLiteral("Site.zip"));
    ASSERT_TRUE(document.archiveDocument(archive)) << document.lastError().toStdString();
    const lq::ProcessResult listing = lq::runProcess(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-Z1"), archive });
    ASSERT_TRUE(listing.succeeded());
    const QStringList entries = QString::fromUtf8(listing.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(entries.contains(QStringLiteral("Site.lqxl/site.xmlbase"))) << listing.output.toStdString();
    for (const QString& record : { DestinationRecords::recordsFolder() + QLatin1Char('/'), DestinationRecords::earlierRecordName(),
             DestinationRecords::temporariesName(DestinationRecords::Temporaries::Export),
             DestinationRecords::temporariesName(DestinationRecords::Temporaries::Server) })
        EXPECT_TRUE(entries.filter(QStringLiteral("Site.lqxl/") + record).isEmpty()) << record.toStdString();

    const QString moved = work.filePath(QStringLiteral("Moved.lqxl"));
    ASSERT_TRUE(document.saveAs(moved)) << document.lastError().toStdString();
    ASSERT_EQ(document.fileName(), moved);
    ASSERT_EQ(dropLastPage(), page);
    expectOnlyTheChangesSent(page, servedFiles());
}

// A revert to the version saved before the page was added takes the page
// out of the site and keeps the records.
TEST_P(KeptRecords, ARevertToAVersionKeepsTheRecords)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    const QString page = publishWithAPage();
    ASSERT_FALSE(page.isEmpty());

    RevertController versions(&document);
    versions.refreshFiles();
    ASSERT_GE(versions.numberOfRows(), 2);
    // Newest first: the last row is the new site's first version.
    ASSERT_TRUE(versions.revert(versions.numberOfRows() - 1)) << document.lastError().toStdString();
    // Its files are written on the writing's thread; the document takes the version once they are.
    document.finishSaving();
    for (const std::shared_ptr<XmlBase>& item : document.webItems())
        if (auto* left = dynamic_cast<XmlWebItem*>(item.get()))
            ASSERT_NE(left->fileName(), page);
    expectOnlyTheChangesSent(page, servedFiles());
}

LQ_ON_EVERY_ROAD(KeptRecords);
