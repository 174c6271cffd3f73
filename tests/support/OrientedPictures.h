#pragma once

// Pictures as a camera stores them: the pixels as the sensor read them and
// an Exif Orientation tag telling how to stand them upright. The upright
// picture is drawn first (asymmetric, so that every turn and mirror shows);
// the stored one is worked out from it pixel by pixel from what each
// orientation means (where the stored first row and first column belong),
// without the program's own code; the tag is written into the bytes.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

namespace oriented {

// An upright picture of the size whose four corners differ and whose
// halves and diagonals differ: red left and blue right of the top half, a
// white block in the top-left corner, green across the bottom half with a
// yellow block at its right end.
inline QImage uprightPicture(QSize size = QSize(96, 64))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(0, 0, w / 2, h / 2, QColor(220, 30, 30));
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 60, 220));
    painter.fillRect(0, h / 2, w, h - h / 2, QColor(30, 170, 60));
    painter.fillRect(0, 0, w / 4, h / 4, Qt::white);
    painter.fillRect(w - w / 4, h - h / 4, w / 4, h / 4, QColor(240, 220, 30));
    return image;
}

// Where the stored pixel (x, y) of a picture of the upright size lies in
// the upright picture, for each Exif orientation:
// 1 row 0 top, column 0 left;   2 top, right;    3 bottom, right;
// 4 bottom, left;                5 left, top;     6 right, top;
// 7 right, bottom;               8 left, bottom.
inline QPoint uprightPointOf(int orientation, int x, int y, QSize upright)
{
    const int w = upright.width();
    const int h = upright.height();
    switch (orientation) {
    case 2: return { w - 1 - x, y };
    case 3: return { w - 1 - x, h - 1 - y };
    case 4: return { x, h - 1 - y };
    case 5: return { y, x };
    case 6: return { w - 1 - y, x };
    case 7: return { w - 1 - y, h - 1 - x };
    case 8: return { y, h - 1 - x };
    default: return { x, y };
    }
}

// The stored pixels of the upright picture under the orientation.
inline QImage storedPixels(const QImage& upright, int orientation)
{
    const QSize size = orientation >= 5 ? upright.size().transposed() : upright.size();
    QImage stored(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            stored.setPixel(x, y, upright.pixel(uprightPointOf(orientation, x, y, upright.size())));
    }
    return stored;
}

// A TIFF structure holding one image directory with the Orientation entry
// (a SHORT, or a LONG when asked), a second entry before it so that the
// reader has to walk, in either byte order.
inline QByteArray exifBlock(int orientation, bool littleEndian, bool asLong = false)
{
    QByteArray tiff;
    const auto u16 = [&](quint16 v) {
        char b[2];
        if (littleEndian)
            qToLittleEndian(v, b);
        else
            qToBigEndian(v, b);
        tiff.append(b, 2);
    };
    const auto u32 = [&](quint32 v) {
        char b[4];
        if (littleEndian)
            qToLittleEndian(v, b);
        else
            qToBigEndian(v, b);
        tiff.append(b, 4);
    };
    tiff.append(littleEndian ? "II" : "MM");
    u16(42);
    u32(8);
    u16(2);
    // ImageWidth (0x0100), a LONG of 1: an entry that is not the one looked for.
    u16(0x0100);
    u16(4);
    u32(1);
    u32(1);
    // Orientation (0x0112).
    u16(0x0112);
    u16(asLong ? 4 : 3);
    u32(1);
    if (asLong) {
        u32(quint32(orientation));
    } else {
        u16(quint16(orientation));
        u16(0);
    }
    u32(0);
    return tiff;
}

// The JPEG bytes with an APP1 segment of the payload put after its JFIF
// segment (or right after the start of the image), before any other.
inline QByteArray withApp1(const QByteArray& jpeg, const QByteArray& payload)
{
    QByteArray segment("\xFF\xE1", 2);
    const int length = 2 + int(payload.size());
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(payload);
    qsizetype at = 2;
    if (jpeg.size() > 6 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0)
        at = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    QByteArray out = jpeg;
    out.insert(at, segment);
    return out;
}

// The JPEG bytes with an Exif segment holding the TIFF block.
inline QByteArray withExif(const QByteArray& jpeg, const QByteArray& tiff)
{
    return withApp1(jpeg, QByteArray("Exif\0\0", 6) + tiff);
}

// The picture's JPEG bytes as Qt writes them (no Exif of its own).
inline QByteArray plainJpeg(const QImage& image, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A camera's JPEG of the upright picture under the orientation: the stored
// pixels and the tag (little-endian for the odd orientations, big-endian
// for the even ones, as cameras of both kinds write them).
inline QByteArray cameraJpeg(const QImage& upright, int orientation, int quality = 95)
{
    return withExif(plainJpeg(storedPixels(upright, orientation), quality), exifBlock(orientation, orientation % 2 == 1));
}

// Whether two pictures of the same size agree in every pixel within the
// tolerance of each channel (a JPEG's losses); the first pixel that does
// not, in `where`.
inline bool samePixels(const QImage& a, const QImage& b, int tolerance, QString* where = nullptr)
{
    if (a.size() != b.size()) {
        if (where)
            *where = QStringLiteral("%1x%2 against %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
        return false;
    }
    const QImage one = a.convertToFormat(QImage::Format_RGB32);
    const QImage two = b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QColor p = one.pixelColor(x, y);
            const QColor q = two.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance
                || std::abs(p.blue() - q.blue()) > tolerance) {
                if (where)
                    *where = QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(p.name(), q.name());
                return false;
            }
        }
    }
    return true;
}

// The share of pixels (0 to 1) of two pictures of one size whose channels
// each differ by more than the tolerance.
inline double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    const QImage one = a.convertToFormat(QImage::Format_RGB32);
    const QImage two = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QColor p = one.pixelColor(x, y);
            const QColor q = two.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance
                || std::abs(p.blue() - q.blue()) > tolerance)
                ++differing;
        }
    }
    return double(differing) / double(qint64(one.width()) * one.height());
}

} // namespace oriented
