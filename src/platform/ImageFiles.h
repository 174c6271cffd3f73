#pragma once

// Image files: every image the program writes goes through saveImageFile, and
// pictures taken from files are read with loadImageFile.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace lq {

// The bytes of the image in the format the path's extension names, exactly
// "tiff", "png" or "jpg"; JPEG at the quality factor (1.0 = best). No colour
// profile is embedded. Nothing (empty) for a null image, an empty path or any
// other extension.
QByteArray imageFileData(const QImage& image, const QString& path, double jpegFactor);

// Writes imageFileData atomically to the path; answers whether a file was
// written, and tells why not when given an error.
bool saveImageFile(const QImage& image, const QString& path, double jpegFactor, QString* error = nullptr);

// The picture of the file, decoded by content, at its pixel size and without
// colour profile. A path without extension tries ".tiff", ".png", ".jpg",
// ".gif" in turn. Nothing when there is no file or no bytes; the "noimage"
// image when the bytes cannot be decoded.
QImage loadImageFile(const QString& path);
// The same picture, but nothing when the file holds none: a missing or empty
// file, or bytes that do not decode as a picture. Why in whyNot.
QImage loadPictureFile(const QString& path, QString* whyNot = nullptr);
// The same for a file's bytes, read by the caller (the file's name for the log).
QImage loadImageData(const QByteArray& bytes, const QString& name);
QImage loadPictureData(const QByteArray& bytes, QString* whyNot = nullptr);

// Why a file given as a picture (an import, a drop) is not taken.
enum class PictureFault {
    None,
    // Nothing that can be read: gone, a folder, a pipe or a device, or a file
    // the system will not let the program read.
    Unreadable,
    // Its contents are in no picture format the program reads.
    NotAPicture,
    // In a picture format, but the picture in it is cut short or cannot be
    // decoded: what could be read of it would come in part grey.
    Damaged,
    // A good picture that the site could not keep (its folder refused the
    // copy: a full disk).
    NotStored,
};

// Why a file given as a picture is not taken, for the user.
struct PictureRefusal {
    PictureFault fault = PictureFault::None;
    // "it is a folder", "the file ends before the picture does"...; "" for none.
    QString reason;

    explicit operator bool() const { return fault != PictureFault::None; }
};

// A file an import left out, and why.
struct RefusedPicture {
    QString path;
    PictureRefusal refusal;
};

// A file given as a picture: its bytes, or why it is not taken.
struct PictureFileBytes {
    QByteArray bytes;
    PictureRefusal refusal;
};

// A file given as a picture, opened and looked at before it is read whole.
// It is opened without waiting (a pipe behind the name would keep the
// program waiting for a writer for ever) and then looked at as opened, so
// that nothing swapped in under the name between a look and the open is
// read: only a regular file (or a link to one) is taken, no larger than the
// bound on picture files (InputLimits::pictureFileBytes), and only once its
// first bytes show a picture format the program reads. A file that is none
// (a camera's clip dropped with the photos) is never read further.
class PictureFile {
public:
    // The most of its first bytes read to tell its format.
    static constexpr qint64 headBytes = 64 * 1024;

    explicit PictureFile(const QString& path);
    ~PictureFile();
    PictureFile(PictureFile&&) noexcept;
    PictureFile& operator=(PictureFile&&) noexcept;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Why the file is not taken; nothing when its first bytes are a picture's.
    const PictureRefusal& refusal() const { return _refusal; }
    // Its size as opened, and its first bytes (the whole file when smaller).
    qint64 size() const { return _size; }
    const QByteArray& head() const { return _head; }
    // The memory its picture decodes into, as its first bytes tell its size
    // (4 bytes a pixel), and no more than the decoder ever takes; what the
    // decoder takes at most when they do not tell.
    qint64 decodedBytes() const;
    // The whole file, read from what was opened: the bytes in a picture
    // format that, where the format tells its end, reach it
    // (pictureIsWhole); or why not (a file that changed size as it was read
    // is refused). Whether the picture then decodes is the caller's to find.
    PictureFileBytes readWhole();

private:
    int _descriptor = -1;
    qint64 _size = 0;
    QByteArray _head;
    PictureRefusal _refusal;
};

// Reads a file given as a picture whole (PictureFile, then readWhole).
PictureFileBytes readPictureFileBytes(const QString& path);

// The fault as one word or two for a list: "unreadable", "not a picture",
// "damaged", "not stored" ("" for none).
QString pictureFaultName(PictureFault fault);

} // namespace lq
