#pragma once

// The orientation a camera records beside a picture (the Exif "Orientation"
// tag): how the pixels as stored are to be turned and mirrored to stand the
// way the camera was held. Read from the file's own bytes, which come from
// outside: every offset and count is checked against them, and anything
// that does not hold together counts as no tag.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace lq {

// The eight orientations, by their Exif numbers: where the stored picture's
// first row and first column belong in the upright picture.
enum class PictureOrientation : int {
    Upright = 1,         // first row at the top, first column on the left
    Mirrored = 2,        // top, right: mirrored left to right
    HalfTurn = 3,        // bottom, right: turned half round
    Flipped = 4,         // bottom, left: mirrored top to bottom
    Transposed = 5,      // left, top: mirrored about the falling diagonal
    QuarterTurnRight = 6, // right, top: to be turned a quarter clockwise
    Transversed = 7,     // right, bottom: mirrored about the rising diagonal
    QuarterTurnLeft = 8, // left, bottom: to be turned a quarter counter-clockwise
};

// The orientation the picture file's bytes record: the Orientation tag of
// the first image (IFD0) of a JPEG's Exif segment, of a TIFF file, of a
// PNG's eXIf chunk or of a WebP's EXIF chunk. Upright for any other file,
// a file without the tag, a value outside 1 to 8, and bytes that end or
// point outside themselves before the tag is read.
PictureOrientation pictureOrientation(const QByteArray& bytes);

// Whether the orientation swaps width and height (5 to 8).
bool swapsSides(PictureOrientation orientation);

// The size of the upright picture of a stored picture of the size (and,
// the same, the stored size of an upright one).
QSize uprightSize(const QSize& stored, PictureOrientation orientation);

// The stored picture turned and mirrored to stand upright; every pixel kept.
QImage uprightImage(QImage stored, PictureOrientation orientation);

} // namespace lq
