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

// The steps take what was made for them in their order; a step that comes
// late (an earlier one passed, or taken already) finds nothing and makes its
// photo itself; an import dropped while its files are made ready leaves
// them to the cores, which drop them.
TEST_F(PhotoImportAheadTest, StepsTakeTheirFilesInTurnAndADroppedImportLeavesTheRest)
{
    PictureLimits limits(1024, 1024);
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files.append(source(QStringLiteral("p%1.jpg").arg(i), jpegBytes(200 + 100 * i, 150, Qt::darkCyan, 90)));
    {
        PhotoImportAhead made(files);
        const std::optional<PreparedPhoto> second = made.take(1);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->picture.size(), lq::Size(300, 150));
        EXPECT_FALSE(second->thumbnailFile.isEmpty());
        EXPECT_FALSE(made.take(0)) << "passed when a later step took its file";
        EXPECT_FALSE(made.take(1)) << "taken once";
        made.pass(2);
        EXPECT_FALSE(made.take(2));
        EXPECT_FALSE(made.take(3)) << "past the last";
    }
    // Many more files than are made at once, dropped after the first.
    QStringList many;
    for (int i = 0; i < 4 * PhotoImportAhead::filesAhead(); ++i)
        many.append(files[i % 3]);
    auto dropped = std::make_unique<PhotoImportAhead>(many);
    EXPECT_TRUE(dropped->take(0));
    dropped.reset();
    // A later import is not held up by what the dropped one left.
    PhotoImportAhead next(files);
    const std::optional<PreparedPhoto> first = next.take(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->picture.size(), lq::Size(200, 150));
}
