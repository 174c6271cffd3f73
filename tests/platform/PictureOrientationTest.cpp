// The orientation a camera records beside a picture: read from a JPEG's
// Exif segment, a TIFF file, a PNG's eXIf chunk and a WebP's EXIF chunk, in
// both byte orders; applied, every one of the eight stands the stored
// pixels upright. Bytes that end early or point outside themselves count as
// no tag, and are never read past (the sanitizers watch every read).
#include "platform/Image.h"
#include "platform/PictureOrientation.h"
#include "support/OrientedPictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using lq::PictureOrientation;

QByteArray pngWithChunk(const QImage& image, const QByteArray& type, const QByteArray& data)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    // The chunk goes right after IHDR (8 + 25 bytes), before the pixels.
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk.append(type).append(data).append(QByteArray(4, '\0'));
    png.insert(33, chunk);
    return png;
}

QByteArray webpWithExif(const QByteArray& data)
{
    QByteArray chunks("VP8X", 4);
    chunks.append(QByteArray("\x0a\0\0\0", 4)).append(QByteArray(10, '\0'));
    chunks.append("EXIF", 4);
    QByteArray length(4, '\0');
    qToLittleEndian(quint32(data.size()), length.data());
    chunks.append(length).append(data);
    if (data.size() % 2)
        chunks.append('\0');
    QByteArray riff("RIFF", 4);
    QByteArray size(4, '\0');
    qToLittleEndian(quint32(chunks.size() + 4), size.data());
    return riff + size + QByteArray("WEBP", 4) + chunks;
}

TEST(PictureOrientation, IsReadFromEveryFormatThatCarriesIt)
{
    const QImage picture = oriented::uprightPicture(QSize(16, 8));
    const QByteArray jpeg = oriented::plainJpeg(picture);
    QByteArray tiff;
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setTransformation(QImageIOHandler::TransformationRotate270);
        ASSERT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        PictureOrientation expected;
    };
    const Case cases[] = {
        { "JPEG, big-endian Exif", oriented::withExif(jpeg, oriented::exifBlock(6, false)), PictureOrientation::QuarterTurnRight },
        { "JPEG, little-endian Exif", oriented::withExif(jpeg, oriented::exifBlock(3, true)), PictureOrientation::HalfTurn },
        { "JPEG, the value as a LONG", oriented::withExif(jpeg, oriented::exifBlock(5, true, true)), PictureOrientation::Transposed },
        { "JPEG without Exif", jpeg, PictureOrientation::Upright },
        { "JPEG with an XMP segment before its Exif",
          oriented::withApp1(oriented::withExif(jpeg, oriented::exifBlock(8, false)), QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 34)),
          PictureOrientation::QuarterTurnLeft },
        { "JPEG whose Exif follows its first scan",
          jpeg.left(jpeg.size() - 2) + QByteArray("\xFF\xE1\0\x2E", 4) + QByteArray("Exif\0\0", 6) + oriented::exifBlock(6, false)
              + QByteArray("\xFF\xD9", 2),
          PictureOrientation::Upright },
        { "TIFF written with a turn", tiff, PictureOrientation::QuarterTurnLeft },
        { "PNG with eXIf", pngWithChunk(picture, "eXIf", oriented::exifBlock(7, false)), PictureOrientation::Transversed },
        { "PNG without", pngWithChunk(picture, "tEXt", "Comment\0x"), PictureOrientation::Upright },
        { "WebP with EXIF", webpWithExif(oriented::exifBlock(2, true)), PictureOrientation::Mirrored },
        { "WebP with EXIF behind an Exif mark", webpWithExif(QByteArray("Exif\0\0", 6) + oriented::exifBlock(4, false)),
          PictureOrientation::Flipped },
        { "a GIF", QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 13), PictureOrientation::Upright },
        { "nothing", QByteArray(), PictureOrientation::Upright },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lq::pictureOrientation(c.bytes), c.expected) << c.what;
}

TEST(PictureOrientation, EachOfTheEightStandsTheStoredPixelsUpright)
{
    const QImage upright = oriented::uprightPicture(QSize(128, 80));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const auto tag = static_cast<PictureOrientation>(orientation);
        const QImage stored = oriented::storedPixels(upright, orientation);
        EXPECT_EQ(lq::uprightSize(stored.size(), tag), upright.size());
        QString where;
        EXPECT_TRUE(oriented::samePixels(lq::uprightImage(stored, tag), upright, 0, &where)) << where.toStdString();
        // Through the bytes a camera writes: read, decoded as stored, stood up.
        const QByteArray camera = oriented::cameraJpeg(upright, orientation, 100);
        ASSERT_EQ(lq::pictureOrientation(camera), tag);
        const QList<QImage> decoded = lq::decodeImageRepresentations(camera);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.first().size(), stored.size()) << "the decoder does not turn it on its own";
        // Within the JPEG's losses along the colours' edges (a picture
        // turned or mirrored wrongly differs in half of it or more).
        EXPECT_LT(oriented::differingShare(lq::uprightImage(decoded.first(), tag), upright, 48), 0.1);
    }
}

TEST(PictureOrientation, BytesThatDoNotHoldTogetherCountAsNoTag)
{
    const QByteArray jpeg = oriented::plainJpeg(oriented::uprightPicture(QSize(8, 8)));
    const QByteArray good = oriented::exifBlock(6, false);
    // The block with the bytes put in at their offsets: the directory's
    // offset at 4, its count at 8, the Orientation entry at 22 (type at 24,
    // count at 26, value at 30).
    const auto tiffWith = [&](std::initializer_list<std::pair<qsizetype, QByteArray>> changes) {
        QByteArray tiff = good;
        for (const auto& [at, bytes] : changes)
            tiff.replace(at, bytes.size(), bytes);
        return oriented::withExif(jpeg, tiff);
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "directory beyond the data", tiffWith({ { 4, QByteArray("\xFF\xFF\xFF\xF0", 4) } }) },
        { "directory inside the header", tiffWith({ { 4, QByteArray("\0\0\0\x02", 4) } }) },
        { "more entries than the data holds, none of them the tag",
          tiffWith({ { 8, QByteArray("\xFF\xFF", 2) }, { 22, QByteArray("\x01\x13", 2) } }) },
        { "not a byte order", tiffWith({ { 0, "XX" } }) },
        { "not 42", tiffWith({ { 2, QByteArray("\0\x2B", 2) } }) },
        { "value 0", tiffWith({ { 30, QByteArray("\0\0", 2) } }) },
        { "value 9", tiffWith({ { 30, QByteArray("\0\x09", 2) } }) },
        { "two values", tiffWith({ { 26, QByteArray("\0\0\0\x02", 4) } }) },
        { "a count of four billion", tiffWith({ { 26, QByteArray("\xFF\xFF\xFF\xFF", 4) } }) },
        { "an ASCII value", tiffWith({ { 24, QByteArray("\0\x02", 2) } }) },
        { "a segment longer than the file", QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF", 6) + QByteArray("Exif\0\0", 6) + good },
        { "a segment length below two", QByteArray("\xFF\xD8\xFF\xE1\0\x01", 6) + QByteArray("Exif\0\0", 6) + good },
        { "only fill bytes", QByteArray("\xFF\xD8\xFF\xFF\xFF\xFF", 6) },
        { "a PNG chunk of four gigabytes", QByteArray("\x89PNG\r\n\x1a\n\xFF\xFF\xFF\xF0" "eXIf", 16) + good },
        { "a WebP chunk running past the end", QByteArray("RIFF\0\0\0\0WEBPEXIF\xF0\xFF\xFF\xFF", 20) + good },
        { "a TIFF with its directory at its very end", QByteArray("II*\0\x08\0\0\0", 8) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lq::pictureOrientation(c.bytes), PictureOrientation::Upright) << c.what;

    // Every file cut short anywhere: read no further than its end.
    const QByteArray tagged = oriented::withExif(jpeg, good);
    // The tag is read once its whole segment is there.
    const qsizetype tagEnd = tagged.indexOf("Exif") + 6 + good.size();
    for (qsizetype size = 0; size <= tagged.size(); ++size) {
        // A copy of exactly that size, so that a read past it is caught.
        const QByteArray cut(tagged.constData(), size);
        const PictureOrientation read = lq::pictureOrientation(cut);
        EXPECT_EQ(read, size >= tagEnd ? PictureOrientation::QuarterTurnRight : PictureOrientation::Upright) << size;
    }
}

} // namespace
