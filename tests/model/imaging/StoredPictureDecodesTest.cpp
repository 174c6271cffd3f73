// The decodes a build shares among the images it draws of one stored
// picture: one decode of a file's bytes serves every image that needs no
// more of it, whichever thread asks; other bytes under the same name are
// another picture; what is held stays within its budget.
#include "model/imaging/DetachedCanvasImage.h"
#include "model/imaging/StoredPictureDecodes.h"

#include "support/TestPictures.h"

#include <QImage>

#include <future>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A photo-like picture: colours change across it, so that a decode at
// another size or of other bytes shows in its pixels.
QImage gradient(int w, int h, int seed = 0)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 255) / w, (y * 255) / h, ((x + y) * 7 + seed) % 256));
    return image;
}

const lq::Size knownSize(1600, 1200);

QByteArray pictureBytes(int seed = 0)
{
    return encoded(gradient(1600, 1200, seed), "JPG");
}

// What the picture path decodes of the bytes for that scale by itself.
QImage decodedAlone(const QByteArray& bytes, double scale)
{
    QSize whole;
    return DetachedCanvasImage::decodeStoredPicture(bytes, knownSize, scale, &whole).toQImage();
}

} // namespace

// A decode serves every later image of the same bytes that needs no more
// pixels than it holds; an image that needs more decodes again, at its own
// size, and that decode then serves the smaller ones. Every image is the
// decode the picture path makes alone at the scale that decoded it.
TEST(StoredPictureDecodes, ADecodeServesEveryImageOfItsBytesThatNeedsNoMore)
{
    const QByteArray bytes = pictureBytes();
    struct Ask {
        double scale;
        int decodes;
        QSize size;
        double decodedAt;
    };
    const Ask asks[] = {
        { 0.2, 1, QSize(400, 300), 0.2 }, // a quarter of the picture holds 320 x 240
        { 0.1, 1, QSize(400, 300), 0.2 }, // the smaller image takes the quarter
        { 0.25, 1, QSize(400, 300), 0.2 },
        { 0.4, 2, QSize(800, 600), 0.4 }, // 640 x 480 needs the half
        { 0.2, 2, QSize(800, 600), 0.4 },
        { 1.0, 3, QSize(1600, 1200), 1.0 },
        { 0.4, 3, QSize(1600, 1200), 1.0 },
    };
    StoredPictureDecodes decodes;
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.scale);
        const std::optional<StoredPictureDecodes::Picture> picture = decodes.picture(QStringLiteral("site/pictures/image1.jpg"), bytes, knownSize, ask.scale);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(decodes.decodes(), ask.decodes);
        EXPECT_EQ(picture->whole, QSize(1600, 1200));
        EXPECT_EQ(picture->image.toQImage().size(), ask.size);
        EXPECT_TRUE(picture->image.toQImage() == decodedAlone(bytes, ask.decodedAt)) << "the picture path's own pixels";
    }
}

// A file replaced under the same name, by a picture of the same size, is
// decoded from its own bytes: no image of it comes from the decode of the
// file it replaced, nor of the same bytes under another name.
TEST(StoredPictureDecodes, OtherBytesUnderTheSameNameAreAnotherPicture)
{
    const QByteArray first = pictureBytes(0);
    const QByteArray replaced = pictureBytes(100);
    ASSERT_EQ(first.size() > 0, replaced.size() > 0);
    const QString name = QStringLiteral("site/pictures/image1.jpg");
    struct Ask {
        const char* what;
        QString name;
        const QByteArray* bytes;
        int decodes;
    };
    const Ask asks[] = {
        { "the first file", name, &first, 1 },
        { "the file that replaced it", name, &replaced, 2 },
        { "the file that replaced it again", name, &replaced, 2 },
        { "the first file's bytes again", name, &first, 2 },
        { "the same bytes under another name", QStringLiteral("site/pictures/image2.jpg"), &first, 3 },
    };
    StoredPictureDecodes decodes;
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.what);
        const std::optional<StoredPictureDecodes::Picture> picture = decodes.picture(ask.name, *ask.bytes, knownSize, 0.5);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(decodes.decodes(), ask.decodes);
        EXPECT_TRUE(picture->image.toQImage() == decodedAlone(*ask.bytes, 0.5));
    }
}

// Bytes that hold no picture answer nothing and hold nothing: asked again,
// they are tried again.
TEST(StoredPictureDecodes, BytesThatDoNotDecodeAnswerNothingAndAreNotHeld)
{
    StoredPictureDecodes decodes;
    const QByteArray cut = pictureBytes().left(20);
    for (int ask = 1; ask <= 2; ++ask) {
        EXPECT_FALSE(decodes.picture(QStringLiteral("a.jpg"), cut, knownSize, 0.5).has_value());
        EXPECT_EQ(decodes.decodes(), ask);
        EXPECT_EQ(decodes.held(), 0);
    }
}

// The cores drawing a photo's images at once decode its picture once: those
// that ask while it is being decoded wait for that decode.
TEST(StoredPictureDecodes, ThreadsAskingForOnePictureAtOnceShareOneDecode)
{
    const QByteArray bytes = pictureBytes();
    StoredPictureDecodes decodes;
    std::vector<std::future<QImage>> asked;
    for (int thread = 0; thread < 8; ++thread)
        asked.push_back(std::async(std::launch::async, [&] {
            const std::optional<StoredPictureDecodes::Picture> picture = decodes.picture(QStringLiteral("a.jpg"), bytes, knownSize, 0.5);
            return picture ? picture->image.toQImage() : QImage();
        }));
    const QImage alone = decodedAlone(bytes, 0.5);
    for (std::future<QImage>& image : asked)
        EXPECT_TRUE(image.get() == alone);
    EXPECT_EQ(decodes.decodes(), 1);
}

// Past the budget the decodes used longest ago go (one is always held); an
// image of a picture let go decodes it again, and what an image took before
// stays whole.
TEST(StoredPictureDecodes, DecodesHeldStayWithinTheBudget)
{
    const qint64 oneDecode = decodedAlone(pictureBytes(), 0.5).sizeInBytes() + pictureBytes().size();
    StoredPictureDecodes decodes(2 * oneDecode + oneDecode / 2);
    std::vector<QByteArray> pictures;
    std::vector<QImage> taken;
    for (int i = 0; i < 5; ++i) {
        pictures.push_back(pictureBytes(i * 40));
        const std::optional<StoredPictureDecodes::Picture> picture
            = decodes.picture(QStringLiteral("image%1.jpg").arg(i), pictures.back(), knownSize, 0.5);
        ASSERT_TRUE(picture.has_value());
        taken.push_back(picture->image.toQImage());
        EXPECT_LE(decodes.held(), 2 * oneDecode + oneDecode / 2);
    }
    EXPECT_EQ(decodes.decodes(), 5);
    struct Ask {
        int picture;
        int decodes;
    };
    // The last two are held; the first went, and comes back in place of the one used longest ago.
    for (const Ask ask : { Ask { 4, 5 }, Ask { 3, 5 }, Ask { 0, 6 }, Ask { 3, 6 }, Ask { 4, 7 } }) {
        SCOPED_TRACE(ask.picture);
        ASSERT_TRUE(decodes.picture(QStringLiteral("image%1.jpg").arg(ask.picture), pictures[ask.picture], knownSize, 0.5).has_value());
        EXPECT_EQ(decodes.decodes(), ask.decodes);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(taken[i] == decodedAlone(pictures[i], 0.5)) << i;

    // A budget smaller than one decode still holds the last one.
    StoredPictureDecodes small(1);
    ASSERT_TRUE(small.picture(QStringLiteral("a.jpg"), pictures[0], knownSize, 0.5).has_value());
    ASSERT_TRUE(small.picture(QStringLiteral("a.jpg"), pictures[0], knownSize, 0.5).has_value());
    EXPECT_EQ(small.decodes(), 1);
}

// The decodes in use on a thread are those of its innermost scope, and none
// outside every scope or on another thread.
TEST(StoredPictureDecodes, TheDecodesInUseAreThoseOfTheThreadsInnermostScope)
{
    auto outer = std::make_shared<StoredPictureDecodes>();
    auto inner = std::make_shared<StoredPictureDecodes>();
    EXPECT_EQ(StoredPictureDecodes::inUse(), nullptr);
    {
        StoredPictureDecodes::InUse scope(outer);
        EXPECT_EQ(StoredPictureDecodes::inUse(), outer.get());
        {
            StoredPictureDecodes::InUse nested(inner);
            EXPECT_EQ(StoredPictureDecodes::inUse(), inner.get());
            EXPECT_EQ(std::async(std::launch::async, [] { return StoredPictureDecodes::inUse(); }).get(), nullptr);
            StoredPictureDecodes::InUse none(nullptr);
            EXPECT_EQ(StoredPictureDecodes::inUse(), nullptr);
        }
        EXPECT_EQ(StoredPictureDecodes::inUse(), outer.get());
    }
    EXPECT_EQ(StoredPictureDecodes::inUse(), nullptr);
}
