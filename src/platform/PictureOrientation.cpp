#include "platform/PictureOrientation.h"

#include <QTransform>

#include <cstring>

namespace lq {

namespace {

constexpr quint16 orientationTag = 0x0112;
constexpr quint16 shortType = 3;
constexpr quint16 longType = 4;

// A run of bytes from outside: every read is checked against its end.
class Bytes {
public:
    Bytes(const uchar* data, qsizetype size)
        : _data(data)
        , _size(size > 0 ? quint64(size) : 0)
    {
    }

    quint64 size() const { return _size; }
    const uchar* at(quint64 offset) const { return _data + offset; }
    // Whether `count` bytes are there from the offset on.
    bool holds(quint64 offset, quint64 count) const { return offset <= _size && count <= _size - offset; }
    bool startsWith(quint64 offset, const char* text, quint64 count) const
    {
        return holds(offset, count) && std::memcmp(_data + offset, text, count) == 0;
    }
    // Numbers of two and four bytes; the caller checks they are there.
    quint32 u16(quint64 offset, bool little) const
    {
        const uchar* p = _data + offset;
        return little ? quint32(p[0]) | quint32(p[1]) << 8 : quint32(p[0]) << 8 | quint32(p[1]);
    }
    quint32 u32(quint64 offset, bool little) const
    {
        const uchar* p = _data + offset;
        return little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                      : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }
    Bytes part(quint64 offset, quint64 count) const { return Bytes(_data + offset, qsizetype(count)); }

private:
    const uchar* _data;
    quint64 _size;
};

// The Orientation entry of the first image directory of a TIFF structure
// (a TIFF file, or the Exif data of the other formats).
PictureOrientation orientationInTiff(const Bytes& tiff)
{
    if (!tiff.holds(0, 8))
        return PictureOrientation::Upright;
    bool little = false;
    if (tiff.startsWith(0, "II", 2))
        little = true;
    else if (!tiff.startsWith(0, "MM", 2))
        return PictureOrientation::Upright;
    if (tiff.u16(2, little) != 42)
        return PictureOrientation::Upright;
    const quint64 directory = tiff.u32(4, little);
    if (directory < 8 || !tiff.holds(directory, 2))
        return PictureOrientation::Upright;
    const quint32 entries = tiff.u16(directory, little);
    for (quint32 index = 0; index < entries; ++index) {
        const quint64 entry = directory + 2 + quint64(index) * 12;
        if (!tiff.holds(entry, 12))
            return PictureOrientation::Upright;
        if (tiff.u16(entry, little) != orientationTag)
            continue;
        // One number, held in the entry itself.
        const quint32 type = tiff.u16(entry + 2, little);
        if (tiff.u32(entry + 4, little) != 1)
            return PictureOrientation::Upright;
        quint32 value = 0;
        if (type == shortType)
            value = tiff.u16(entry + 8, little);
        else if (type == longType)
            value = tiff.u32(entry + 8, little);
        if (value < 1 || value > 8)
            return PictureOrientation::Upright;
        return static_cast<PictureOrientation>(value);
    }
    return PictureOrientation::Upright;
}

// A JPEG's marker segments up to its first scan; the first APP1 segment
// that holds Exif data.
PictureOrientation orientationInJpeg(const Bytes& jpeg)
{
    static const char exif[] = { 'E', 'x', 'i', 'f', 0, 0 };
    quint64 i = 2;
    while (jpeg.holds(i, 2)) {
        if (*jpeg.at(i) != 0xFF)
            return PictureOrientation::Upright;
        // Fill bytes before a marker.
        while (jpeg.holds(i, 1) && *jpeg.at(i) == 0xFF)
            ++i;
        if (!jpeg.holds(i, 1))
            return PictureOrientation::Upright;
        const uchar marker = *jpeg.at(i++);
        // The scan (or the end) comes after every header.
        if (marker == 0xDA || marker == 0xD9)
            return PictureOrientation::Upright;
        // Markers without a segment.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (!jpeg.holds(i, 2))
            return PictureOrientation::Upright;
        const quint64 length = jpeg.u16(i, false);
        if (length < 2 || !jpeg.holds(i, length))
            return PictureOrientation::Upright;
        if (marker == 0xE1 && length >= 2 + sizeof exif && jpeg.startsWith(i + 2, exif, sizeof exif))
            return orientationInTiff(jpeg.part(i + 2 + sizeof exif, length - 2 - sizeof exif));
        i += length;
    }
    return PictureOrientation::Upright;
}

// A PNG's chunks after its signature, up to IEND; the eXIf chunk.
PictureOrientation orientationInPng(const Bytes& png)
{
    quint64 i = 8;
    while (png.holds(i, 12)) {
        const quint64 length = png.u32(i, false);
        if (!png.holds(i + 8, length) || !png.holds(i + 8 + length, 4))
            return PictureOrientation::Upright;
        if (png.startsWith(i + 4, "eXIf", 4))
            return orientationInTiff(png.part(i + 8, length));
        if (png.startsWith(i + 4, "IEND", 4))
            return PictureOrientation::Upright;
        i += 12 + length;
    }
    return PictureOrientation::Upright;
}

// A WebP's chunks after its RIFF header; the EXIF chunk (some writers put
// a JPEG's "Exif" mark before its data).
PictureOrientation orientationInWebP(const Bytes& webp)
{
    quint64 i = 12;
    while (webp.holds(i, 8)) {
        const quint64 length = webp.u32(i + 4, true);
        if (!webp.holds(i + 8, length))
            return PictureOrientation::Upright;
        if (webp.startsWith(i, "EXIF", 4)) {
            Bytes data = webp.part(i + 8, length);
            if (data.startsWith(0, "Exif\0\0", 6))
                data = data.part(6, data.size() - 6);
            return orientationInTiff(data);
        }
        // Chunks are padded to an even length.
        i += 8 + length + (length & 1);
    }
    return PictureOrientation::Upright;
}

QImage quarterTurned(const QImage& image, int degrees)
{
    // A turn by a right angle moves the pixels without resampling them.
    return image.transformed(QTransform().rotate(degrees));
}

} // namespace

PictureOrientation pictureOrientation(const QByteArray& bytes)
{
    const Bytes all(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (all.startsWith(0, "\xFF\xD8", 2))
        return orientationInJpeg(all);
    if (all.startsWith(0, "\x89PNG\r\n\x1a\n", 8))
        return orientationInPng(all);
    if (all.startsWith(0, "II*\0", 4) || all.startsWith(0, "MM\0*", 4))
        return orientationInTiff(all);
    if (all.startsWith(0, "RIFF", 4) && all.startsWith(8, "WEBP", 4))
        return orientationInWebP(all);
    return PictureOrientation::Upright;
}

bool swapsSides(PictureOrientation orientation)
{
    return static_cast<int>(orientation) >= static_cast<int>(PictureOrientation::Transposed);
}

QSize uprightSize(const QSize& stored, PictureOrientation orientation)
{
    return swapsSides(orientation) ? stored.transposed() : stored;
}

QImage uprightImage(QImage stored, PictureOrientation orientation)
{
    if (stored.isNull())
        return stored;
    switch (orientation) {
    case PictureOrientation::Upright:
        return stored;
    case PictureOrientation::Mirrored:
        return stored.mirrored(true, false);
    case PictureOrientation::HalfTurn:
        return stored.mirrored(true, true);
    case PictureOrientation::Flipped:
        return stored.mirrored(false, true);
    case PictureOrientation::Transposed:
        return quarterTurned(stored.mirrored(false, true), 90);
    case PictureOrientation::QuarterTurnRight:
        return quarterTurned(stored, 90);
    case PictureOrientation::Transversed:
        return quarterTurned(stored.mirrored(true, false), 90);
    case PictureOrientation::QuarterTurnLeft:
        return quarterTurned(stored, 270);
    }
    return stored;
}

} // namespace lq
