// A site whose folders are links to a folder outside it, or whose file names
// a file outside it: every road of the document and of its pictures goes
// through the site folder's gateway, so nothing outside is read into the
// generated site, emptied, trimmed, written or changed in mode, and the user
// is told what was refused. Each site is made by the program from the
// shipped starter.
#include "document/MyDocument.h"
#include "document/RevertController.h"
#include "document/SiteJournal.h"
#include "document/ThemeArchive.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlWebItem.h"
#include "pipeline/XmlImportPhoto.h"
#include "platform/ConfinedFolder.h"
#include "platform/Escaping.h"
#include "platform/Zip.h"
#include "publish/FolderSteps.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "support/HelperTools.h"
#include "support/OutsideTree.h"
#include "support/PublishSite.h"
#include "support/SiteBuildRun.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class ConfinedSiteTest : public StarterSiteTest {
protected:
    ConfinedSiteTest()
        : StarterSiteTest(QStringLiteral("Garden.lqxl"))
    {
    }

    void SetUp() override
    {
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_TEST_LIBEXEC));
        StarterSiteTest::SetUp();
    }

    // Puts a link to the folder outside in the place of the site's folder.
    void linkOut(const QString& name)
    {
        const QString place = folder + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir(place).removeRecursively() || !QFileInfo::exists(place));
        ASSERT_TRUE(QFile::link(outside.path(), place)) << name.toStdString();
    }

    // A real JPEG outside the site, as a user has one.
    QString picture(const QString& name, const QColor& colour)
    {
        const QString path = work.filePath(name + QStringLiteral(".jpg"));
        writeAll(path, jpegBytes(320, 240, colour, 85));
        return path;
    }

    // Imports the pictures into the page the way a drop does: a script of
    // import steps run by the document's queue.
    void importPhotos(XmlAlbum& page, const QStringList& paths)
    {
        document.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(paths, page.UUID(), -1));
        runQueue();
    }

    XmlAlbum& firstPage() { return *XmlAlbum::cast(site().defaultAlbum().get()); }

    OutsideTree outside { work.filePath(QStringLiteral("outside")) };
};

TEST_F(ConfinedSiteTest, AHomePageFileNamedOutsideNeverBecomesTheIndex)
{
    // No page is named index.html: the build copies the first page's file
    // to it. The site file names a file outside the site for that page.
    const QByteArray secret = "-----BEGIN PRIVATE KEY----- beside the site";
    writeAll(work.filePath(QStringLiteral("secret.txt")), secret);
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        { "up and out of the generated site", QStringLiteral("../../secret.txt") },
        { "an absolute name", outside.filePath(QStringLiteral("secret.txt")) },
        { "a folder of the site's own", QStringLiteral("../site.xmlbase") },
    };
    const QByteArray saved = readAll(folder + QStringLiteral("/site.xmlbase"));
    ASSERT_TRUE(saved.contains("filename=\"index.html\""));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        QByteArray text = saved;
        text.replace("filename=\"index.html\"", "filename=\"" + lq::escape(row.name).toUtf8() + '"');
        writeAll(folder + QStringLiteral("/site.xmlbase"), text);
        MyDocument reopened;
        ASSERT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
        ASSERT_EQ(XmlWebItem::cast(reopened.site()->defaultAlbum().get())->fileName(), row.name);
        SiteBuildRun build(reopened);
        const bool published = build.wait();

        const QString index = folder + QStringLiteral("/homepage/index.html");
        EXPECT_FALSE(readAll(index).contains("PRIVATE KEY"));
        EXPECT_FALSE(readAll(index).contains("outside secret"));
        EXPECT_FALSE(readAll(index).contains("<QZsite"));
        EXPECT_FALSE(published) << "a build without its home page is not published";
        EXPECT_TRUE(reopened.activityText().contains(QStringLiteral("error copying the home page to index.html: the home page's file name \"")
            + row.name + QStringLiteral("\" names no file of the generated site")))
            << reopened.activityText().toStdString();
        EXPECT_EQ(readAll(work.filePath(QStringLiteral("secret.txt"))), secret);
        EXPECT_TRUE(outside.isUnchanged());
    }
}

TEST_F(ConfinedSiteTest, ALinkedPicturesFolderIsNeitherEmptiedNorWrittenThrough)
{
    auto page = addPage(home(), 1, QStringLiteral("Roses"));
    importPhotos(*page, { picture(QStringLiteral("rose"), Qt::red) });
    ASSERT_EQ(page->photoObjects().size(), 1);
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("a photo"))) << document.lastError().toStdString();
    linkOut(QStringLiteral("pictures"));

    // Rebuild Website cleans the pictures it does not use: never through the link.
    document.rebuildEntireSite();
    runQueue();
    EXPECT_TRUE(outside.isUnchanged());
    EXPECT_TRUE(document.activityText().contains(QStringLiteral("Rebuild Website left the pictures as they are: cannot list ")
        + folder + QStringLiteral("/pictures: ") + folder + QStringLiteral("/pictures is a link, which is never followed")))
        << document.activityText().toStdString();

    // A photo import stores its picture as pictures/image<N>.jpg: refused,
    // the picture is named as not imported with the reason, and no photo
    // without its picture stays.
    const int photos = int(page->photoObjects().size());
    importPhotos(*page, { picture(QStringLiteral("tulip"), Qt::yellow) });
    EXPECT_TRUE(outside.isUnchanged());
    EXPECT_EQ(page->photoObjects().size(), photos);
    EXPECT_TRUE(document.activityText().contains(QStringLiteral("not stored, the site could not keep a copy: cannot make the folder ")
        + folder + QStringLiteral("/pictures: ") + folder + QStringLiteral("/pictures is a link, which is never followed")))
        << document.activityText().toStdString();

    // The photo editor's new picture for the photo: the same.
    auto* photo = XmlPhoto::cast(page->photoObjects().first().get());
    ASSERT_NE(photo, nullptr);
    photo->setNewImage(lq::GraphicsImage(solid(64, 48, Qt::green)));
    EXPECT_TRUE(outside.isUnchanged());
}

TEST_F(ConfinedSiteTest, ALinkedRevertFolderIsNeitherTrimmedNorChangedAndTheSiteSavesAllTheSame)
{
    // Sixty files where the snapshots would be: more than the fifty an open keeps.
    for (int i = 1; i <= 60; ++i)
        outside.add(QStringLiteral("Mon Dec %1,2026 11_29_17 PM.qvzip").arg(i % 28 + 1, 2, 10, QLatin1Char('0')) + QString::number(i),
            "a plain text file " + QByteArray::number(i), 0640);
    linkOut(QStringLiteral("revert"));

    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
    EXPECT_TRUE(outside.isUnchanged()) << "the open trims nothing there";
    EXPECT_TRUE(reopened.activityText().contains(QStringLiteral("The snapshots are left as they are: cannot open the folder ") + folder
        + QStringLiteral("/revert: ") + folder + QStringLiteral("/revert is a link, which is never followed")))
        << reopened.activityText().toStdString();
    // The Versions tab lists none of them, so none can be trimmed or reverted to.
    RevertController versions(&reopened);
    versions.refreshFiles();
    EXPECT_EQ(versions.numberOfRows(), 0);

    // Each save saves the site (without a snapshot, and says why), and keeps
    // the folder outside as it was, its mode included.
    for (int save = 0; save < 2; ++save) {
        XmlAlbum::cast(reopened.site()->defaultAlbum().get())->setName(QStringLiteral("Saved %1").arg(save));
        ASSERT_TRUE(reopened.saveFileWithComment(folder, QStringLiteral("saved"))) << reopened.lastError().toStdString();
        EXPECT_FALSE(reopened.isDocumentEdited());
        EXPECT_TRUE(reopened.lastError().contains(QStringLiteral("its snapshot could not be made: cannot open the folder ") + folder
            + QStringLiteral("/revert: ") + folder + QStringLiteral("/revert is a link, which is never followed")))
            << reopened.lastError().toStdString();
        EXPECT_TRUE(readAll(folder + QStringLiteral("/site.xmlbase")).contains(QStringLiteral("Saved %1").arg(save).toUtf8()));
        EXPECT_TRUE(outside.isUnchanged()) << "save " << save;
    }
}

TEST_F(ConfinedSiteTest, AFolderSwappedForALinkWhileThemesComeInLeadsNothingOutside)
{
    // A theme that brings new files below "files/theme" and a picture: the
    // change stages them, checks their places, writes its journal and moves
    // them in. A thread trades "files/theme" for a link to the folder
    // outside and back all the while.
    const QString from = work.filePath(QStringLiteral("theme"));
    writeAll(from + QStringLiteral("/theme.xmlbase"), readAll(folder + QStringLiteral("/theme.xmlbase")));
    for (int i = 0; i < 4; ++i)
        writeAll(from + QStringLiteral("/files/theme/image%1.jpg").arg(i + 1), "the theme's file " + QByteArray::number(i));
    writeAll(from + QStringLiteral("/bitmaps2/F00D.png"), encoded(solid(8, 8, Qt::blue), "PNG"));
    const QString archive = work.filePath(QStringLiteral("Theme.qvzip"));
    for (const QString& entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        ASSERT_TRUE(lq::zipAdd(archive, from, entry, true));
    const std::unique_ptr<ThemeArchive> theme = ThemeArchive::unpack(archive);
    ASSERT_NE(theme, nullptr);

    const std::shared_ptr<lq::ConfinedFolder> site = document.siteFolder();
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(site->makeFolder(QStringLiteral("files/theme")));
    ASSERT_TRUE(QFile::link(outside.path(), folder + QStringLiteral("/files/swap")));
    std::atomic<bool> running { true };
    std::thread swapper([&] {
        const QByteArray real = QFile::encodeName(folder + QStringLiteral("/files/theme"));
        const QByteArray link = QFile::encodeName(folder + QStringLiteral("/files/swap"));
        while (running)
            ::renameat2(AT_FDCWD, real.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE);
    });
    for (int round = 0; round < 400; ++round) {
        theme->installInto(*site);
        // What came in goes again, so that the next round brings it anew.
        for (int i = 0; i < 4; ++i)
            site->remove(QStringLiteral("files/theme/image%1.jpg").arg(i + 1));
        site->remove(QStringLiteral("bitmaps2/F00D.png"));
    }
    running = false;
    swapper.join();
    // A change cut short by the swap is finished by the next open.
    if (QFileInfo(folder + QStringLiteral("/files/theme")).isSymLink()) {
        ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(folder + QStringLiteral("/files/theme")).constData(), AT_FDCWD,
                      QFile::encodeName(folder + QStringLiteral("/files/swap")).constData(), RENAME_EXCHANGE),
            0);
    }
    ASSERT_TRUE(SiteJournal::recover(*site));
    EXPECT_TRUE(outside.isUnchanged());

    // With the folder back in its place, the theme comes in whole.
    QString why;
    ASSERT_TRUE(theme->installInto(*site, &why).has_value()) << why.toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readAll(folder + QStringLiteral("/files/theme/image%1.jpg").arg(i + 1)), "the theme's file " + QByteArray::number(i));
    EXPECT_TRUE(outside.isUnchanged());
}

TEST_F(ConfinedSiteTest, FoldersSwappedForLinksWhileSavesThemesAndExportsRunLeadNothingOutside)
{
    // Four folders traded for a link to the folder outside and back, over
    // and over, by a second thread: a folder of the user's files (where a
    // theme brings its files), the snapshots, the generated site's pictures
    // and the destination's pictures. The program meanwhile saves (a
    // snapshot each time), installs a theme and exports the whole site.
    useBuiltHelperTools();
    auto page = addPage(home(), 1, QStringLiteral("Roses"));
    importPhotos(*page, { picture(QStringLiteral("rose"), Qt::red) });
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("a photo"))) << document.lastError().toStdString();
    {
        SiteBuildRun build(document);
        ASSERT_TRUE(build.wait()) << build.why.toStdString();
    }
    const QString destination = work.filePath(QStringLiteral("published"));
    const auto exportWhole = [&] {
        return exportToFolder(document, document.publishDestination(), folder + QStringLiteral("/homepage"), destination, false);
    };
    ASSERT_EQ(exportWhole(), QString());

    // A theme bringing four files below "files/sub", named as the files outside are.
    const QString from = work.filePath(QStringLiteral("theme"));
    writeAll(from + QStringLiteral("/theme.xmlbase"), readAll(folder + QStringLiteral("/theme.xmlbase")));
    for (int i = 1; i <= 4; ++i)
        writeAll(from + QStringLiteral("/files/sub/image%1.jpg").arg(i), "the theme's file " + QByteArray::number(i));
    const QString archive = work.filePath(QStringLiteral("Theme.qvzip"));
    for (const QString& entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        ASSERT_TRUE(lq::zipAdd(archive, from, entry, true));
    const std::unique_ptr<ThemeArchive> theme = ThemeArchive::unpack(archive);
    ASSERT_NE(theme, nullptr);
    const std::shared_ptr<lq::ConfinedFolder> site = document.siteFolder();
    ASSERT_TRUE(site->makeFolder(QStringLiteral("files/sub")));

    // Each folder with a link beside it; an exchange trades the two in one step.
    const QStringList swapped { folder + QStringLiteral("/files/sub"), folder + QStringLiteral("/revert"),
        folder + QStringLiteral("/homepage/pictures"), destination + QStringLiteral("/pictures") };
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    for (const QString& real : swapped) {
        ASSERT_TRUE(QFileInfo(real).isDir()) << real.toStdString();
        ASSERT_TRUE(QFile::link(outside.path(), real + QStringLiteral(".swap")));
        pairs.emplace_back(QFile::encodeName(real), QFile::encodeName(real + QStringLiteral(".swap")));
    }
    std::atomic<bool> running { true };
    std::atomic<long> exchanges { 0 };
    std::thread swapper([&] {
        while (running)
            for (const auto& [real, link] : pairs)
                if (::renameat2(AT_FDCWD, real.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) == 0)
                    ++exchanges;
    });
    const int rounds = 40;
    int saved = 0;
    int installed = 0;
    int exported = 0;
    for (int round = 0; round < rounds; ++round) {
        page->setName(QStringLiteral("Round %1").arg(round));
        saved += document.saveFileWithComment(folder, QStringLiteral("round %1").arg(round)) ? 1 : 0;
        installed += theme->installInto(*site).has_value() ? 1 : 0;
        for (int i = 1; i <= 4; ++i)
            site->remove(QStringLiteral("files/sub/image%1.jpg").arg(i));
        exported += exportWhole().isEmpty() ? 1 : 0;
    }
    running = false;
    swapper.join();
    std::cout << "swapped folders: " << exchanges << " exchanges during " << rounds << " rounds; " << saved << " saves, " << installed
              << " theme installs and " << exported << " exports went through whole" << std::endl;

    // Each folder back in its place; a change cut short by a swap is
    // finished by the next open.
    for (const auto& [real, link] : pairs) {
        if (QFileInfo(QFile::decodeName(real)).isSymLink())
            ASSERT_EQ(::renameat2(AT_FDCWD, real.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE), 0);
    }
    ASSERT_TRUE(SiteJournal::recover(*site));
    EXPECT_TRUE(outside.isUnchanged());
    EXPECT_GT(exchanges, 1000);

    // With the folders back, everything goes through whole.
    page->setName(QStringLiteral("After"));
    EXPECT_TRUE(document.saveFileWithComment(folder, QStringLiteral("after"))) << document.lastError().toStdString();
    QString why;
    EXPECT_TRUE(theme->installInto(*site, &why).has_value()) << why.toStdString();
    EXPECT_EQ(exportWhole(), QString());
    MyDocument reopened;
    EXPECT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
    EXPECT_TRUE(outside.isUnchanged());
}

} // namespace

namespace {

// The number of names the file at the path has.
nlink_t linksOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_nlink : 0;
}

} // namespace

// A file of the site that is a second name (a hard link) of a file outside
// it, one row for each file a save or a build writes: the write puts a new
// file under the site's name and the outside file keeps its bytes and mode.
TEST_F(ConfinedSiteTest, AFileWithAnotherLinkIsReplacedNeverWrittenThrough)
{
    enum class Road { Save, Build };
    const struct {
        const char* name;
        Road road;
        QByteArray outsideBytes; // empty: the site's own bytes, as a copy of them outside holds
    } rows[] = {
        { "site.xmlbase", Road::Save, {} },
        { "theme.xmlbase", Road::Save, {} },
        { "location.xmlbase", Road::Save, {} },
        { "rss.xmlbase", Road::Save, {} },
        { "homepage/index.html", Road::Build, "<html>a page outside the site</html>" },
    };
    {
        SiteBuildRun build(document);
        ASSERT_TRUE(build.wait()) << build.why.toStdString();
    }
    int number = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString copy = work.filePath(QStringLiteral("Linked%1.lqxl").arg(++number));
        ASSERT_TRUE(lq::copyItem(folder, copy));
        const QString place = copy + QLatin1Char('/') + QLatin1String(row.name);
        const QString kept = QStringLiteral("kept%1").arg(number);
        outside.add(kept, row.outsideBytes.isEmpty() ? readAll(place) : row.outsideBytes, 0640);
        ASSERT_TRUE(QFile::remove(place));
        ASSERT_EQ(::link(QFile::encodeName(outside.filePath(kept)).constData(), QFile::encodeName(place).constData()), 0);

        MyDocument opened;
        ASSERT_TRUE(opened.readFromFile(copy)) << opened.lastError().toStdString();
        XmlAlbum::cast(opened.site()->defaultAlbum().get())->setName(QStringLiteral("Changed"));
        if (row.road == Road::Save) {
            ASSERT_TRUE(opened.saveFileWithComment(copy, QStringLiteral("linked"))) << opened.lastError().toStdString();
        } else {
            SiteBuildRun build(opened);
            ASSERT_TRUE(build.wait()) << build.why.toStdString();
        }
        EXPECT_TRUE(outside.isUnchanged());
        EXPECT_EQ(linksOf(outside.filePath(kept)), 1u) << "the site's name still stands for the file outside";
        EXPECT_EQ(linksOf(place), 1u);
    }
}
