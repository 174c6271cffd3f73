// Which of a site's imported pictures may go: a picture that neither the
// site as saved nor any of its versions (snapshots) names goes with its
// files when the user closes without saving or at the next open; every
// picture a version may still need stays, and so does everything when a
// version cannot be read. Both sweeps read the versions off the window's
// thread: the one at Don't Save as the document closes, the one at open in
// the first step of a script of the queue, which spares what the site in
// memory uses by then. The site is made from the shipped starter and its
// photos come in through the import steps of the document's own queue.
#include "document/SitePictures.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlTrash.h"
#include "pipeline/XmlImportPhoto.h"
#include "platform/FileHelpers.h"
#include "support/EventLoop.h"
#include "support/HeapPeak.h"
#include "support/HeldReadingAside.h"
#include "support/LogCapture.h"
#include "support/SiteHelperProcess.h"
#include "support/StarterSite.h"
#include "support/TestPictures.h"
#include "support/ZipBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

class SitePicturesTest : public StarterSiteTest {
protected:
    SitePicturesTest()
        : StarterSiteTest(QStringLiteral("Pictures.lqxl"))
    {
    }
    void SetUp() override
    {
        StarterSiteTest::SetUp();
        page = addPage(home(), 1, QStringLiteral("Garden"));
        int second = 0;
        document.setNow([second]() mutable { return QDateTime(QDate(2030, 3, 1), QTime(9, 0)).addSecs(++second); });
        save();
    }

    // Photos imported into the page as the program imports them: a script of
    // import steps run by the document's queue. The photos made.
    QList<std::shared_ptr<XmlPhoto>> importPhotos(const QStringList& names)
    {
        QStringList files;
        for (const QString& name : names) {
            files.append(work.filePath(name + QStringLiteral(".jpg")));
            writeAll(files.last(), jpegBytes(64, 48, QColor::fromHsv(static_cast<int>(qHash(name) % 360), 200, 200)));
        }
        const int before = page->numberPhotos();
        document.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(files, page->UUID(), -1));
        runQueue();
        QList<std::shared_ptr<XmlPhoto>> made;
        for (int i = before; i < page->numberPhotos(); ++i)
            made.append(std::dynamic_pointer_cast<XmlPhoto>(page->photoObjects().value(i)));
        EXPECT_EQ(made.size(), names.size());
        return made;
    }
    void save() { ASSERT_TRUE(document.saveFileWithComment(folder, QString())) << document.lastError().toStdString(); }
    // Closes the site with Don't Save, as its window does: the pictures
    // only the changes used go aside. The numbers of those that went, once
    // told.
    QList<int> dontSave()
    {
        std::optional<QList<int>> removed;
        document.closeWithoutSaving([&removed](const QList<int>& numbers) { removed = numbers; });
        EXPECT_TRUE(processEventsUntil([&] { return removed.has_value(); }));
        return removed.value_or(QList<int>());
    }
    // The files of the folder "pictures", at any depth.
    QStringList pictures() const
    {
        QStringList found = lq::folderEntries(folder + QStringLiteral("/pictures"), true);
        found.sort();
        return found;
    }
    static QString pictureOf(const std::shared_ptr<XmlPhoto>& photo)
    {
        return QStringLiteral("image") + QString::number(photo->imageSeqNumber()) + QStringLiteral(".jpg");
    }
    // Every file a build and the editors make of the photo besides its picture.
    QStringList madeFilesOf(XmlPhoto& photo)
    {
        photo.createInternalImages();
        const QString n = QString::number(photo.imageSeqNumber());
        QStringList files { photo.thumbnailFilename(), photo.fullSizeFilename(), photo.iconFilename() };
        for (const QString& name : { QStringLiteral("thumb") + n + QStringLiteral(".jpg"), QStringLiteral("image") + n + QStringLiteral(".jpg") }) {
            files.append(homepage(QStringLiteral("pictures/") + name));
            writeAll(files.last(), "built");
        }
        for (const QString& file : files)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        return files;
    }

    // The pictures in use less `leaving`, as the trash has them told: read
    // aside by the queue's first step; why every picture is kept in `refusal`.
    QSet<QString> inUseAside(const QStringList& leaving)
    {
        std::optional<QSet<QString>> told;
        SitePictures(document).picturesInUseAside(QStringLiteral("Emptying the trash..."),
            [&](const SitePictures::InUse& inUse, const QString& why) {
                told = inUse(leaving);
                refusal = why;
            });
        EXPECT_FALSE(told) << "the snapshots are read aside first";
        runQueue();
        EXPECT_TRUE(told);
        return told.value_or(QSet<QString>());
    }

    std::shared_ptr<XmlAlbum> page;
    QString refusal;
};

TEST_F(SitePicturesTest, OnlyPicturesThatNoSavedSiteOrVersionNamesGoWithTheirFiles)
{
    // Saved in the page, saved in the trash, in an older version only, and
    // never saved.
    const auto kept = importPhotos({ QStringLiteral("kept") }).value(0);
    const auto trashed = importPhotos({ QStringLiteral("trashed") }).value(0);
    const auto older = importPhotos({ QStringLiteral("older") }).value(0);
    save();
    trashed->removeFromParentWithoutDeletingChildren();
    site().ensureTrash()->addChild(trashed);
    older->removeFromParent();
    save();
    const auto unsaved = importPhotos({ QStringLiteral("unsaved"), QStringLiteral("unsaved too") });
    ASSERT_EQ(unsaved.size(), 2);
    const QStringList unsavedFiles = madeFilesOf(*unsaved[0]);
    const QStringList keptFiles = madeFilesOf(*kept);
    // What the program does not number is not its to remove.
    for (const char* other : { "notes.txt", "image7.png", "image007.jpg", "old/image99.jpg" })
        writeAll(folder + QStringLiteral("/pictures/") + QLatin1String(other), "the user's");

    const QList<int> removed = dontSave();
    EXPECT_EQ(removed, (QList<int> { unsaved[0]->imageSeqNumber(), unsaved[1]->imageSeqNumber() }));
    QStringList expected { pictureOf(kept), pictureOf(trashed), pictureOf(older), QStringLiteral("notes.txt"), QStringLiteral("image7.png"),
        QStringLiteral("image007.jpg"), QStringLiteral("old"), QStringLiteral("old/image99.jpg") };
    expected.sort();
    EXPECT_EQ(pictures(), expected);
    for (const QString& file : unsavedFiles)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : keptFiles)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    // Nothing more goes a second time.
    EXPECT_TRUE(dontSave().isEmpty());
    EXPECT_EQ(pictures(), expected);
}

// A version that cannot be read may name any picture: none goes. The saved
// site counts even with no version left that holds it.
TEST_F(SitePicturesTest, WhatCannotBeReadKeepsEveryPicture)
{
    const auto saved = importPhotos({ QStringLiteral("saved") }).value(0);
    save();
    const auto unsaved = importPhotos({ QStringLiteral("unsaved") }).value(0);
    writeAll(folder + QStringLiteral("/revert/broken.qvzip"), "no archive at all");
    const QStringList before = pictures();

    LogCapture log;
    EXPECT_TRUE(dontSave().isEmpty());
    EXPECT_EQ(pictures(), before);
    EXPECT_TRUE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("broken.qvzip"))) << log.lines.join(QLatin1Char('\n')).toStdString();
    // Emptying the trash keeps them all too, and says why.
    const QSet<QString> inUse = inUseAside({ pictureOf(saved), pictureOf(unsaved) });
    EXPECT_TRUE(inUse.contains(pictureOf(saved)));
    EXPECT_TRUE(inUse.contains(pictureOf(unsaved)));
    EXPECT_TRUE(refusal.contains(QStringLiteral("broken.qvzip"))) << refusal.toStdString();

    // Every version gone, none broken: the saved site alone keeps its picture.
    ASSERT_TRUE(QDir(folder + QStringLiteral("/revert")).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("/revert")));
    const QSet<QString> inUseNow = inUseAside({ pictureOf(saved), pictureOf(unsaved) });
    EXPECT_EQ(refusal, QString());
    EXPECT_TRUE(inUseNow.contains(pictureOf(saved))) << "on its way to the trash, the photo is still in the site as saved";
    EXPECT_FALSE(inUseNow.contains(pictureOf(unsaved)));
    // The page's representative picture, made from its first photo as the
    // trash asked, was never saved either: it goes too.
    EXPECT_TRUE(dontSave().contains(unsaved->imageSeqNumber()));
    EXPECT_EQ(pictures(), QStringList { pictureOf(saved) });
}

// A snapshot of a megabyte whose site text would unpack to a gigabyte, or
// whose archive hides that it does, is refused by the member's name before
// memory grows: its pictures cannot be told, so none goes, at Don't Save
// nor at the next open. Rebuild Website
// reads the snapshots aside while the window goes on, and says why it kept
// the pictures; once the snapshot is gone, the picture nothing uses goes.
TEST_F(SitePicturesTest, ASnapshotWhoseSiteTextWouldUnpackPastTheBoundIsRefusedByItsMemberWithinMemory)
{
    const auto saved = importPhotos({ QStringLiteral("saved") }).value(0);
    save();
    const auto unsaved = importPhotos({ QStringLiteral("unsaved") }).value(0);
    ASSERT_TRUE(saved && unsaved);
    const qint64 gigabyte = 1024LL * 1024 * 1024;
    ZipEntry site = deflatedZeros("site.xmlbase", gigabyte);
    ASSERT_LT(zipBytes({ site }).size(), 2 * 1024 * 1024);
    const QString snapshot = folder + QStringLiteral("/revert/2031-01-01 bomb.qvzip");
    const QStringList before = pictures();

    const struct {
        const char* what;
        qint64 declared;
        const char* said;
    } cases[] {
        { "declared", -1, "its member \"site.xmlbase\" would unpack to 1024 MB, more than the 256 MB it may have" },
        { "hidden", 4096, "its member \"site.xmlbase\" holds more than the 4 KB its archive declares" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site.declaredSize = c.declared;
        writeAll(snapshot, zipBytes({ site }));
        LogCapture log;
        const HeapPeak peak;
        EXPECT_TRUE(dontSave().isEmpty());
        EXPECT_LT(peak.megabytes(), 64);
        EXPECT_EQ(pictures(), before);
        const QString logged = log.lines.join(QLatin1Char('\n'));
        EXPECT_TRUE(logged.contains(QStringLiteral("The pictures of the snapshot \"2031-01-01 bomb.qvzip\" cannot be told: ") + QLatin1String(c.said)))
            << logged.toStdString();
    }

    // At the next open the snapshot is read aside, by the queue's first
    // step: refused the same way, and nothing goes.
    {
        LogCapture log;
        MyDocument reopened;
        ASSERT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
        EXPECT_FALSE(reopened.queue().isIdle()) << "a picture nothing saved names may go: the versions are read";
        const HeapPeak peak;
        runDocumentQueue(reopened);
        EXPECT_LT(peak.megabytes(), 64);
        EXPECT_EQ(pictures(), before);
        const QString logged = log.lines.join(QLatin1Char('\n'));
        EXPECT_TRUE(logged.contains(QStringLiteral("The pictures of the snapshot \"2031-01-01 bomb.qvzip\" cannot be told: ") + QLatin1String(cases[1].said)))
            << logged.toStdString();
    }

    // Rebuild Website: a picture nothing uses, kept for the snapshot that
    // cannot be read; the reading is the first step's, aside.
    const QString orphan = folder + QStringLiteral("/pictures/image900.jpg");
    writeAll(orphan, readAll(saved->originalFilename()));
    document.rebuildEntireSite();
    document.queue().stopProcessor();
    document.queue().processor();
    EXPECT_TRUE(document.queue().isWaiting()) << "the snapshots are read off the window's thread";
    EXPECT_FALSE(document.activityText().contains(QStringLiteral("Rebuild Website removed")));
    {
        const HeapPeak peak;
        runQueue();
        EXPECT_LT(peak.megabytes(), 64);
    }
    EXPECT_TRUE(document.activityText().contains(QStringLiteral("Rebuild Website kept every picture: The pictures of the snapshot \"2031-01-01 bomb.qvzip\" cannot be told: ")
                    + QLatin1String(cases[1].said)))
        << document.activityText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(orphan));

    ASSERT_TRUE(QFile::remove(snapshot));
    document.rebuildEntireSite();
    runQueue();
    EXPECT_FALSE(QFileInfo::exists(orphan)) << "with every snapshot read, what nothing uses goes";
    EXPECT_TRUE(QFileInfo::exists(saved->originalFilename()));
    EXPECT_TRUE(QFileInfo::exists(unsaved->originalFilename())) << "the site in memory uses it";
}

// The sweep at open reads the site with the program's own reader: a photo
// whose number the saved file spells in any way the reader takes keeps its
// picture, with no version left to name it; a picture the site truly no
// longer uses goes.
TEST_F(SitePicturesTest, EverySpellingOfAPictureNumberTheReaderTakesKeepsItsPicture)
{
    const auto photo = importPhotos({ QStringLiteral("harbour") }).value(0);
    const auto dropped = importPhotos({ QStringLiteral("dropped") }).value(0);
    ASSERT_TRUE(photo && dropped);
    save();
    const int number = photo->imageSeqNumber();
    const QString digits = QString::number(number);
    const QString picture = photo->originalFilename();
    const QString unused = dropped->originalFilename();
    const QByteArray pictureBytes = readAll(picture);
    const QByteArray unusedBytes = readAll(unused);
    // Deleted and saved: the site no longer uses that picture.
    dropped->removeFromParent();
    save();
    ASSERT_FALSE(pictureBytes.isEmpty());
    ASSERT_FALSE(unusedBytes.isEmpty());
    const QString siteFile = folder + QStringLiteral("/site.xmlbase");
    const QString savedSite = QString::fromUtf8(readAll(siteFile));
    const QString written = QStringLiteral(" iseq=\"") + digits + QStringLiteral("\"");
    ASSERT_EQ(savedSite.count(written), 1) << "only the photo has that number";

    const struct {
        QString spelling;
        bool taken; // whether the reader takes it as the photo's number
    } cases[] {
        { QStringLiteral("0") + digits, true },
        { QStringLiteral("000") + digits, true },
        { digits + QStringLiteral(" "), true },
        { QStringLiteral(" ") + digits, true },
        { QStringLiteral("  ") + digits + QStringLiteral("  "), true },
        { QStringLiteral("+") + digits, true },
        { digits + QStringLiteral(".0"), true },
        { digits + QStringLiteral("th"), true },
        { QStringLiteral("\t") + digits, true },
        { digits + QStringLiteral("\n"), true },
        { QStringLiteral("&#160;") + digits, true },
        { QStringLiteral("&nbsp;") + digits, true },
        { QStringLiteral("x") + digits, false },
        { QStringLiteral("-") + digits, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling.toStdString());
        // The saved site as another program or an older copy left it, with no version beside it.
        writeAll(picture, pictureBytes);
        writeAll(unused, unusedBytes);
        QString site = savedSite;
        writeAll(siteFile, site.replace(written, QStringLiteral(" iseq=\"") + c.spelling + QStringLiteral("\"")).toUtf8());
        ASSERT_TRUE(QDir(folder + QStringLiteral("/revert")).removeRecursively());
        ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("/revert")));

        MyDocument reopened;
        ASSERT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
        runDocumentQueue(reopened);
        XmlPhoto* read = nullptr;
        reopened.site()->callSelectorOnObject([&](XmlBase& element) {
            if (auto* page = XmlAlbum::cast(&element); page && !read && page->numberPhotos() > 0)
                read = XmlPhoto::cast(page->photoObjects().value(0).get());
        });
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->imageSeqNumber() == number, c.taken) << "the reader took " << read->imageSeqNumber();
        EXPECT_EQ(QFileInfo::exists(picture), c.taken);
        if (c.taken) {
            EXPECT_EQ(readAll(picture), pictureBytes);
        }
        EXPECT_FALSE(QFileInfo::exists(unused)) << "a picture nothing uses still goes";
    }
}

// A site saved with one photo, then opened by a second program that
// imported another photo and was killed before it saved: the picture of
// that import is left in "pictures", and nothing saved names it.
struct KilledImport {
    QString folder;
    QString savedName;
    QByteArray savedPicture;
    QString leftName;

    // The second program runs the command ("import", or "import-dont-save"
    // killed as its sweep after Don't Save is about to read) and is killed
    // once it says the last of the lines.
    explicit KilledImport(const QTemporaryDir& work, const QString& command = QStringLiteral("import"),
        const QStringList& lines = { QStringLiteral("opened"), QStringLiteral("imported") })
        : folder(work.filePath(QStringLiteral("Killed.lqxl")))
    {
        {
            MyDocument document;
            EXPECT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
            XmlAlbum* page = document.site()->homepage()->firstChildOfType<XmlAlbum>().get();
            EXPECT_NE(page, nullptr);
            const QString source = work.filePath(QStringLiteral("saved.jpg"));
            writeAll(source, jpegBytes(64, 48, Qt::darkGreen));
            document.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex({ source }, page->UUID(), -1));
            runDocumentQueue(document);
            EXPECT_EQ(page->numberPhotos(), 1);
            auto* photo = XmlPhoto::cast(page->photoObjects().value(0).get());
            EXPECT_NE(photo, nullptr);
            savedName = QFileInfo(photo->originalFilename()).fileName();
            savedPicture = readAll(photo->originalFilename());
            EXPECT_FALSE(savedPicture.isEmpty());
            EXPECT_TRUE(document.saveFileWithComment(folder, QString())) << document.lastError().toStdString();
        }
        const QString picture = work.filePath(QStringLiteral("fresh.jpg"));
        writeAll(picture, jpegBytes(80, 60, Qt::darkYellow));
        {
            SiteHelperProcess helper(command, folder, picture);
            for (const QString& line : lines)
                EXPECT_EQ(helper.nextLine(), line);
            helper.kill();
        }
        QStringList left = lq::folderEntries(folder + QStringLiteral("/pictures"));
        left.removeAll(savedName);
        EXPECT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        leftName = left.value(0);
    }
    QString pictures() const { return folder + QStringLiteral("/pictures/"); }
};

// A program killed after an import it never saved leaves the picture, and
// so does one killed while its sweep after Don't Save is about to read the
// site: nothing the saved site names is gone, and the next open removes
// what it left, keeping what the saved site and its versions use.
TEST(SitePicturesKilledTest, AnImportAKilledProgramNeverSavedGoesAtTheNextOpen)
{
    const struct {
        const char* command;
        QStringList lines;
    } cases[] {
        { "import", { QStringLiteral("opened"), QStringLiteral("imported") } },
        { "import-dont-save", { QStringLiteral("opened"), QStringLiteral("imported"), QStringLiteral("sweeping") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QTemporaryDir work;
        const KilledImport killed(work, QLatin1String(c.command), c.lines);
        ASSERT_FALSE(killed.leftName.isEmpty());

        MyDocument reopened;
        ASSERT_TRUE(reopened.readFromFile(killed.folder)) << reopened.lastError().toStdString();
        runDocumentQueue(reopened);
        EXPECT_EQ(lq::folderEntries(killed.pictures()), QStringList { killed.savedName });
        EXPECT_EQ(readAll(killed.pictures() + killed.savedName), killed.savedPicture);
        EXPECT_FALSE(reopened.isDocumentEdited());
    }
}

// The sweep at open reads the versions on another thread while the window
// goes on; a photo the user imports meanwhile takes the number the killed
// import's picture had (the saved counter hands it out again), and keeps
// its picture: what goes is decided against the site in memory as the
// pictures go.
TEST(SitePicturesKilledTest, AtTheNextOpenTheVersionsAreReadAsideAndAPhotoImportedMeanwhileKeepsItsPicture)
{
    QTemporaryDir work;
    const KilledImport killed(work);
    ASSERT_FALSE(killed.leftName.isEmpty());
    const QByteArray leftBytes = readAll(killed.pictures() + killed.leftName);

    MyDocument reopened;
    HeldReadingAside held(reopened);
    ASSERT_TRUE(reopened.readFromFile(killed.folder)) << reopened.lastError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(killed.pictures() + killed.leftName)) << "nothing goes before the versions are read";

    // The reading is held; the window's thread turns its event loop.
    ASSERT_TRUE(held.heldWhileTheWindowTurns());
    EXPECT_TRUE(reopened.queue().isWaiting());

    // Add Photos meanwhile, through the same queue.
    XmlAlbum* page = reopened.site()->homepage()->firstChildOfType<XmlAlbum>().get();
    ASSERT_NE(page, nullptr);
    const QString source = work.filePath(QStringLiteral("meanwhile.jpg"));
    writeAll(source, jpegBytes(96, 72, Qt::darkBlue));
    reopened.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex({ source }, page->UUID(), -1));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    held.release();
    runDocumentQueue(reopened);

    ASSERT_EQ(page->numberPhotos(), 2);
    auto* imported = XmlPhoto::cast(page->photoObjects().value(1).get());
    ASSERT_NE(imported, nullptr);
    const QString importedName = QFileInfo(imported->originalFilename()).fileName();
    EXPECT_EQ(importedName, killed.leftName) << "the saved counter hands the number out again";
    QStringList expected { killed.savedName, importedName };
    expected.sort();
    QStringList found = lq::folderEntries(killed.pictures());
    found.sort();
    EXPECT_EQ(found, expected);
    const QByteArray importedBytes = readAll(imported->originalFilename());
    EXPECT_FALSE(importedBytes.isEmpty());
    EXPECT_NE(importedBytes, leftBytes) << "the picture is the one imported now";
    EXPECT_EQ(readAll(killed.pictures() + killed.savedName), killed.savedPicture);
    EXPECT_TRUE(QFileInfo::exists(imported->thumbnailFilename()));
}

} // namespace
