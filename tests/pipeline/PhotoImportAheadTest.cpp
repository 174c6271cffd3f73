// An import's files are made ready on the cores ahead of its steps: what the
// steps then store and draw is what each step made in turn, alone, stores
// and draws. Sites made from the starter take the same files (pictures of
// every kind an import meets: a large one to limit, photos a camera tagged
// as turned, a PNG, one within the limits, one cut short and a file that is
// no picture) through the import's script, as a drop or "Add Photos…" queues
// it, and through the same steps each made alone.
#include "pipeline/PhotoImportAhead.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/XmlImportPhoto.h"
#include "pipeline/XmlProcessor.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlImage.h"
#include "model/imaging/XmlWatermark.h"
#include "model/site/XmlPhoto.h"
#include "platform/Colour.h"
#include "support/EventLoop.h"
#include "support/HeapPeak.h"
#include "support/OrientedPictures.h"
#include "support/SiteInDocument.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

// A site of the starter with an album page of its own, whose refused files are noted.
struct Site {
    QTemporaryDir work;
    MyDocument document;
    std::shared_ptr<XmlAlbum> page;
    QList<lq::RefusedPicture> refused;

    bool make()
    {
        if (!document.newDocument(work.filePath(QStringLiteral("Import.lqxl"))))
            return false;
        page = XmlAlbum::create();
        document.site()->homepage()->addChild(page);
        page->newDocument();
        page->setName(QStringLiteral("Camera"));
        document.setNotImportedHandler([this](const QList<lq::RefusedPicture>& files, int) { refused += files; });
        return true;
    }
    void run(const std::shared_ptr<XmlProcessor>& script)
    {
        document.startProcessor(script);
        ASSERT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }, 300000));
    }
    QByteArray file(const QString& name) const { return readAll(document.fileName() + QLatin1Char('/') + name); }
    QImage image(const QString& name) const { return QImage(document.fileName() + QLatin1Char('/') + name); }
    XmlPhoto* photo(int index) const { return XmlPhoto::cast(page->photoObjects().value(index).get()); }
};

// How far apart two images of one size are: the mean of every channel's
// difference, and the largest.
struct Apart {
    double mean = 0;
    int most = 0;
};

Apart apart(const QImage& one, const QImage& other)
{
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    Apart result;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (const int d : { qRed(a.pixel(x, y)) - qRed(b.pixel(x, y)), qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)),
                     qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y)) }) {
                sum += std::abs(d);
                result.most = std::max(result.most, std::abs(d));
            }
    result.mean = sum / std::max(1.0, 3.0 * a.width() * a.height());
    return result;
}

class PhotoImportAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sources.isValid());
        ASSERT_TRUE(ahead.make()) << ahead.document.lastError().toStdString();
        ASSERT_TRUE(alone.make()) << alone.document.lastError().toStdString();
    }
    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = sources.filePath(name);
        writeAll(path, bytes);
        return path;
    }
    // The files of every kind an import meets, in the order given.
    QStringList everyKind()
    {
        const QImage upright = oriented::uprightPicture(QSize(1200, 1800));
        const QByteArray whole = oriented::plainJpeg(oriented::uprightPicture(QSize(2400, 1600)));
        return {
            source(QStringLiteral("wide.jpg"), whole),
            source(QStringLiteral("turned right.jpg"), oriented::cameraJpeg(upright, 6)),
            source(QStringLiteral("turned round.jpg"), oriented::cameraJpeg(upright, 3)),
            source(QStringLiteral("turned left.jpg"), oriented::cameraJpeg(upright, 8)),
            source(QStringLiteral("drawing.png"), encoded(oriented::uprightPicture(QSize(640, 400)), "PNG")),
            source(QStringLiteral("cut short.jpg"), whole.left(whole.size() / 2)),
            source(QStringLiteral("small.jpg"), jpegBytes(300, 200, Qt::darkMagenta, 90)),
            source(QStringLiteral("notes.txt"), QByteArray("not a picture\n")),
        };
    }
    // The import as the program queues it, and the same steps each made alone.
    void importBoth(const QStringList& files, int index)
    {
        ahead.run(XmlImportPhoto::createProcessorForFilesAlbumIndex(files, ahead.page->UUID(), index));
        const std::shared_ptr<XmlProcessor> script = XmlProcessor::create();
        script->setStatusMessage(QStringLiteral("Importing Photos..."));
        for (const XmlBasePtr& step : XmlImportPhoto::createProcessorForFilesAlbumIndex(files, alone.page->UUID(), index)->children()) {
            const auto* made = XmlImportPhoto::cast(step.get());
            script->addChild(XmlImportPhoto::createForFileAlbumIndex(made->filename(), made->album(), made->index()));
        }
        alone.run(script);
    }
    // Each photo of the two sites stored the same picture and made the same
    // internal images (within what drawing them from the picture before it
    // was stored, rather than from the stored file, changes).
    void expectTheSamePhotos()
    {
        ASSERT_EQ(ahead.page->numberPhotos(), alone.page->numberPhotos());
        for (int i = 0; i < ahead.page->numberPhotos(); ++i) {
            XmlPhoto* made = ahead.photo(i);
            XmlPhoto* inTurn = alone.photo(i);
            ASSERT_TRUE(made && inTurn);
            SCOPED_TRACE(made->name().toStdString());
            EXPECT_EQ(made->name(), inTurn->name());
            const QByteArray stored = ahead.file(made->pictureName());
            ASSERT_FALSE(stored.isEmpty());
            EXPECT_EQ(stored, alone.file(inTurn->pictureName())) << "the stored picture is the one each step stores alone";
            const int a = made->imageSeqNumber();
            const int b = inTurn->imageSeqNumber();
            const struct {
                const char* kind;
                QString mine;
                QString theirs;
            } images[] = {
                { "thumbnail", XmlPhoto::thumbnailName(a), XmlPhoto::thumbnailName(b) },
                { "icon", XmlPhoto::iconName(a), XmlPhoto::iconName(b) },
                { "full size", XmlPhoto::fullSizeName(a), XmlPhoto::fullSizeName(b) },
            };
            for (const auto& image : images) {
                SCOPED_TRACE(image.kind);
                const QImage mine = ahead.image(image.mine);
                const QImage theirs = alone.image(image.theirs);
                ASSERT_FALSE(mine.isNull());
                ASSERT_EQ(mine.size(), theirs.size());
                const Apart distance = apart(mine, theirs);
                EXPECT_LT(distance.mean, 1.5);
                EXPECT_LE(distance.most, 48);
            }
            // The photo keeps its thumbnail and icon: no drawing asks for them.
            bool toMake = true;
            EXPECT_FALSE(made->madeIconImage(&toMake).isNull());
            EXPECT_FALSE(toMake);
            EXPECT_EQ(made->thumbnail().size(), inTurn->thumbnail().size());
            EXPECT_EQ(made->canvas()->image()->storedBodyRect(), inTurn->canvas()->image()->storedBodyRect());
        }
    }

    QTemporaryDir sources;
    Site ahead;
    Site alone;
};

} // namespace

TEST_F(PhotoImportAheadTest, TheFilesMadeReadyAheadComeInAsEachStepAloneBringsThemIn)
{
    PictureLimits limits(1024, 1024);
    const QStringList files = everyKind();
    // At the end, and before the first photo (the last file first).
    for (const int index : { -1, 0 }) {
        SCOPED_TRACE(index);
        ASSERT_NO_FATAL_FAILURE(importBoth(files, index));
    }
    ASSERT_EQ(ahead.page->numberPhotos(), 12);
    ASSERT_NO_FATAL_FAILURE(expectTheSamePhotos());
    // Upright, limited: the photos a camera turned stand, 682 x 1024.
    for (int i = 0; i < ahead.page->numberPhotos(); ++i)
        if (ahead.photo(i)->name().startsWith(QStringLiteral("turned")))
            EXPECT_EQ(pictureSize(ahead.document.fileName() + QLatin1Char('/') + ahead.photo(i)->pictureName()), QSize(682, 1024));
    // The same files left out, for the same reasons, told once for each import.
    const auto notImported = [](MyDocument& document) {
        QStringList lines;
        for (const QString& line : document.queue().activityText().split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Not imported: ")))
                lines.append(line);
        return lines;
    };
    EXPECT_EQ(notImported(ahead.document).size(), 4);
    EXPECT_EQ(notImported(ahead.document), notImported(alone.document));
    ASSERT_EQ(ahead.refused.size(), 4);
    for (const lq::RefusedPicture& refused : ahead.refused)
        EXPECT_EQ(refused.refusal.fault,
            refused.path.endsWith(QStringLiteral(".txt")) ? lq::PictureFault::NotAPicture : lq::PictureFault::Damaged)
            << refused.path.toStdString();
}

// A page with a watermark shows it on its photos' full-size images: that
// image is drawn in the step, of the picture made ready.
TEST_F(PhotoImportAheadTest, APageWatermarkShowsOnTheFullSizeImagesAsWhenEachStepDrawsThem)
{
    PictureLimits limits(1024, 1024);
    for (Site* site : { &ahead, &alone }) {
        XmlWatermark& watermark = *site->page->watermark();
        watermark.setContent(QStringLiteral("© Lumenquill"));
        watermark.setPlacement(5);
        watermark.setTextSize(60);
        watermark.setTextColor(lq::Colour(1, 1, 1, 1));
    }
    const QStringList files { source(QStringLiteral("dark.jpg"), jpegBytes(1600, 1200, QColor(20, 20, 60), 90)),
        source(QStringLiteral("turned.jpg"), oriented::cameraJpeg(oriented::uprightPicture(QSize(800, 1200)), 6)) };
    ASSERT_NO_FATAL_FAILURE(importBoth(files, -1));
    ASSERT_NO_FATAL_FAILURE(expectTheSamePhotos());
    // The white text shows on the dark picture's full-size image.
    const QImage fullSize = ahead.image(XmlPhoto::fullSizeName(ahead.photo(0)->imageSeqNumber()));
    int light = 0;
    for (int y = 0; y < fullSize.height(); ++y)
        for (int x = 0; x < fullSize.width(); ++x)
            light += qGray(fullSize.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GT(light, 100);
}

// What was made ready with other picture limits than the run has when its
// step runs is not taken: the step reads the file again.
TEST_F(PhotoImportAheadTest, WhatWasMadeReadyUnderOtherLimitsIsNotTaken)
{
    const QString file = source(QStringLiteral("wide.jpg"), oriented::plainJpeg(oriented::uprightPicture(QSize(2400, 1600))));
    PreparedPhoto prepared;
    {
        PictureLimits limits(1024, 1024);
        prepared = XmlPhoto::preparedImport(file);
        ASSERT_TRUE(XmlPhoto::isCurrent(prepared));
        EXPECT_EQ(prepared.picture.size(), lq::Size(1024, 682));
    }
    PictureLimits smaller(640, 640);
    EXPECT_FALSE(XmlPhoto::isCurrent(prepared));
    const std::shared_ptr<XmlPhoto> photo = ahead.page->importPhotoIndexCaption(file, -1, QString(), nullptr, &prepared);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(pictureSize(photo->originalFilename()), QSize(640, 426));
    EXPECT_EQ(ahead.image(XmlPhoto::fullSizeName(photo->imageSeqNumber())).size(), QSize(640, 426));
}

namespace {

// Waits on the event loop until the file of the position is made ready,
// as the queue's step does: told by the core that made it.
bool madeReady(PhotoImportAhead& ahead, int position)
{
    auto told = std::make_shared<std::atomic<bool>>(false);
    if (ahead.whenMade(position, [told] { *told = true; }))
        return true;
    return processEventsUntil([&] { return told->load(); }, 120000);
}

} // namespace

// The steps take what was made for them in their order, never waiting; a
// step that comes late (an earlier one passed, or taken already) or before
// its file is made finds nothing and makes its photo itself; an import
// dropped while its files are made ready leaves them to the cores, which
// drop them.
TEST_F(PhotoImportAheadTest, StepsTakeTheirFilesInTurnAndADroppedImportLeavesTheRest)
{
    PictureLimits limits(1024, 1024);
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files.append(source(QStringLiteral("p%1.jpg").arg(i), jpegBytes(200 + 100 * i, 150, Qt::darkCyan, 90)));
    {
        PhotoImportAhead made(files);
        ASSERT_TRUE(madeReady(made, 1));
        const std::optional<PreparedPhoto> second = made.take(1);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->picture.size(), lq::Size(300, 150));
        EXPECT_FALSE(second->thumbnailFile.isEmpty());
        EXPECT_FALSE(made.take(0)) << "passed when a later step took its file";
        EXPECT_FALSE(made.take(1)) << "taken once";
        made.pass(2);
        EXPECT_FALSE(made.take(2));
        EXPECT_FALSE(made.take(3)) << "past the last";
        EXPECT_TRUE(made.whenMade(3, [] {})) << "nothing to wait for past the last";
    }
    {
        // Nothing is made before a step asks: a take at once finds nothing.
        PhotoImportAhead early(files);
        EXPECT_FALSE(early.take(0));
    }
    // Many more files than are made at once, dropped after the first.
    QStringList many;
    for (int i = 0; i < 4 * PhotoImportAhead::filesAhead(); ++i)
        many.append(files[i % 3]);
    auto dropped = std::make_unique<PhotoImportAhead>(many);
    ASSERT_TRUE(madeReady(*dropped, 0));
    EXPECT_TRUE(dropped->take(0));
    dropped.reset();
    // A later import is not held up by what the dropped one left.
    PhotoImportAhead next(files);
    ASSERT_TRUE(madeReady(next, 0));
    const std::optional<PreparedPhoto> first = next.take(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->picture.size(), lq::Size(200, 150));
    // Stopped, it holds nothing and nothing is waited for.
    ASSERT_TRUE(madeReady(next, 1));
    next.stop();
    EXPECT_TRUE(next.whenMade(2, [] {}));
    EXPECT_FALSE(next.take(2));
    ASSERT_TRUE(processEventsUntil([] { return PhotoImportAhead::memoryHeld() == 0; }));
}

// The queue's step of a photo that is still being made on another core does
// not wait for it: the slice ends there and the window turns; the step is
// taken up when the core has made its photo, and each photo comes in once,
// its line once in the Activity log.
TEST_F(PhotoImportAheadTest, AStepWhoseFileIsStillBeingMadeGivesTheWindowBack)
{
    PictureLimits limits(1024, 1024);
    QStringList files;
    const QByteArray large = oriented::plainJpeg(oriented::uprightPicture(QSize(3000, 2000)));
    for (int i = 0; i < 6; ++i)
        files.append(source(QStringLiteral("large %1.jpg").arg(i), large));
    ProcessorQueue& queue = ahead.document.queue();
    ahead.document.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(files, ahead.page->UUID(), -1));
    queue.stopProcessor();
    // The first slice: the first photo is not made yet.
    queue.processor();
    EXPECT_TRUE(queue.isWaiting());
    EXPECT_FALSE(queue.isArmed()) << "nothing turns until the photo is made";
    EXPECT_EQ(ahead.page->numberPhotos(), 0);
    EXPECT_FALSE(queue.statusHidden()) << "the window shows the import under way meanwhile";
    EXPECT_EQ(queue.statusMessage(), QStringLiteral("Importing Photos..."));
    ASSERT_TRUE(processEventsUntil([&] { return queue.isIdle(); }, 300000));
    EXPECT_EQ(ahead.page->numberPhotos(), 6);
    EXPECT_EQ(queue.activityText().count(QStringLiteral("Importing Photos...")), 6);
    EXPECT_EQ(PhotoImportAhead::memoryHeld(), 0);
}

namespace {

// A file of the size whose first bytes are those given and the rest holes
// (it takes no room on the disk); its path.
QString sparseFile(const QString& path, const QByteArray& start, qint64 size)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(start);
    EXPECT_TRUE(file.resize(size));
    return path;
}

constexpr qint64 megabyte = 1024 * 1024;
constexpr qint64 clipBytes = 160 * megabyte;

} // namespace

// Twelve camera clips of 160 MB dropped with the photos: each is known to be
// no picture from its first bytes and never read whole, however many cores
// make the import ready; the photos come in.
TEST_F(PhotoImportAheadTest, ClipsDroppedWithThePhotosAreNeverReadWhole)
{
    PictureLimits limits(1024, 1024);
    QStringList files { source(QStringLiteral("a photo.jpg"), jpegBytes(800, 600, Qt::darkBlue, 90)) };
    const QByteArray video("\x00\x00\x00\x18" "ftypmp42" "\x00\x00\x00\x00" "mp42isom", 24);
    for (int i = 0; i < 12; ++i)
        files.append(sparseFile(sources.filePath(QStringLiteral("clip %1.mp4").arg(i)), video, clipBytes));
    files.append(source(QStringLiteral("another photo.jpg"), jpegBytes(600, 800, Qt::darkRed, 90)));
    const HeapPeak peak;
    ahead.run(XmlImportPhoto::createProcessorForFilesAlbumIndex(files, ahead.page->UUID(), -1));
    EXPECT_LT(peak.megabytes(), 48) << "the clips' bytes were read";
    EXPECT_EQ(ahead.page->numberPhotos(), 2);
    ASSERT_EQ(ahead.refused.size(), 12);
    for (const lq::RefusedPicture& refused : ahead.refused)
        EXPECT_EQ(refused.refusal.fault, lq::PictureFault::NotAPicture) << refused.path.toStdString();
}

// Six files of 160 MB whose first bytes are a JPEG's are read whole, but the
// files being made ready hold no more than the import's memory budget
// together (a file larger than all of it waits to have it alone), not one
// whole file a core; each is then refused as the damaged picture it is.
TEST_F(PhotoImportAheadTest, FilesThatLookLikePicturesHoldNoMoreThanTheBudgetTogether)
{
    PictureLimits limits(1024, 1024);
    const QByteArray jpegStart("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    // Past the budget together, however many cores there are.
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files.append(sparseFile(sources.filePath(QStringLiteral("fake %1.jpg").arg(i)), jpegStart, clipBytes));
    const HeapPeak peak;
    ahead.run(XmlImportPhoto::createProcessorForFilesAlbumIndex(files, ahead.page->UUID(), -1));
    const double bound = static_cast<double>(std::max(PhotoImportAhead::memoryBudget(), clipBytes + clipBytes / 4)) / megabyte + 64;
    EXPECT_LE(peak.megabytes(), bound) << "budget " << PhotoImportAhead::memoryBudget() / megabyte << " MB";
    EXPECT_EQ(ahead.page->numberPhotos(), 0);
    ASSERT_EQ(ahead.refused.size(), 6);
    for (const lq::RefusedPicture& refused : ahead.refused)
        EXPECT_EQ(refused.refusal.fault, lq::PictureFault::Damaged) << refused.path.toStdString();
    EXPECT_EQ(PhotoImportAhead::memoryHeld(), 0);
}
