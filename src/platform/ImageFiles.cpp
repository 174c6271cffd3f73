/*
 * Turns images into file bytes chosen by the path's extension and writes them atomically, and
 * turns files or byte arrays into pictures through decodeBytes, which keeps the first decoded
 * image at its pixel size. The load functions differ only in what a failure gives: loadImageFile
 * and loadImageData fall back to the "noimage" image when bytes exist but do not decode, while the
 * Picture variants return null and set a reason. PictureFile checks a file's type, size and first
 * bytes in its constructor through one descriptor. readWhole later reads the file once through
 * that same descriptor and refuses it if its size or first bytes changed in between.
 */
#include "platform/ImageFiles.h"

#include "platform/FileHelpers.h"
#include "platform/Image.h"
#include "platform/Log.h"

#include "platform/InputLimits.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace lq {

QByteArray imageFileData(const QImage& image, const QString& path, double jpegFactor)
{
    if (image.isNull() || path.isEmpty())
        return QByteArray();
    // suffix() is the text after the last dot, compared case-sensitively, so "scan.PNG" names no
    // format and gives empty bytes.
    const ImageFormat format = imageFormatForExtension(QFileInfo(path).suffix());
    if (format == ImageFormat::None)
        return QByteArray();
    return encodeImage(image, format, jpegFactor);
}

bool saveImageFile(const QImage& image, const QString& path, double jpegFactor, QString* error)
{
    const QByteArray bytes = imageFileData(image, path, jpegFactor);
    // Empty bytes stand for every failure of imageFileData (null image, empty path, unknown
    // extension, failed encoding), so all of them get this one message.
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot write ") + path + QStringLiteral(": the picture cannot be encoded");
        return false;
    }
    // Into a temporary file that replaces the target only when complete.
    return writeFileAtomically(path, bytes, error);
}

namespace {

// The file a path names: a path without extension is tried with ".tiff",
// ".png", ".jpg" and ".gif" in turn; "" when none is a file.
QString pictureFileOf(const QString& path)
{
    // A path that already has an extension is returned as given even when no such file exists;
    // decodeFile then fails to open it and answers NoBytes.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // Order decides ties: with both "scan.tiff" and "scan.png" present, "scan" resolves to
    // "scan.tiff".
    static const std::array<const char*, 4> extensions { "tiff", "png", "jpg", "gif" };
    for (const char* extension : extensions) {
        const QString candidate = path + QLatin1Char('.') + QLatin1String(extension);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

// NoBytes means nothing could be read (no file, an unopenable one, or zero bytes), and NotAPicture
// means bytes that gave no image; callers give each a different fallback.
enum class Decoded { Picture, NoBytes, NotAPicture };

Decoded decodeBytes(const QByteArray& bytes, QImage& picture)
{
    if (bytes.isEmpty())
        return Decoded::NoBytes;

    const QList<QImage> representations = decodeImageRepresentations(bytes);
    if (representations.isEmpty())
        return Decoded::NotAPicture;
    // Only the first image is kept; the other pages of a multi-page TIFF are dropped after this
    // line is logged.
    if (representations.size() > 1)
        log(QStringLiteral("multiple image reps"));
    picture = atPixelSize(representations.first());
    return Decoded::Picture;
}

Decoded decodeFile(const QString& path, QString& file, QImage& picture)
{
    // file is set before any failure so that callers can name the resolved file; it stays empty
    // when an extensionless path matched no file.
    file = pictureFileOf(path);
    if (file.isEmpty())
        return Decoded::NoBytes;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return Decoded::NoBytes;
    const QByteArray bytes = input.readAll();
    input.close();
    return decodeBytes(bytes, picture);
}

} // namespace

QImage loadImageFile(const QString& path)
{
    QString file;
    QImage picture;
    switch (decodeFile(path, file, picture)) {
    case Decoded::Picture:
        return picture;
    case Decoded::NoBytes:
        return QImage();
    case Decoded::NotAPicture:
        break;
    }
    log(QStringLiteral("Could not load: %1").arg(file));
    return namedImage(QStringLiteral("noimage"));
}

QImage loadPictureFile(const QString& path, QString* whyNot)
{
    QString file;
    QImage picture;
    QString reason;
    switch (decodeFile(path, file, picture)) {
    case Decoded::Picture:
        return picture;
    case Decoded::NoBytes:
        // With file empty the original path is checked, so an existing file that could not be
        // opened or read empty is told apart from a missing one.
        reason = QFileInfo(file.isEmpty() ? path : file).isFile() ? QStringLiteral("the file is empty or cannot be read")
                                                                    : QStringLiteral("there is no such file");
        break;
    case Decoded::NotAPicture:
        reason = QStringLiteral("the file is not a picture of a known format");
        break;
    }
    if (whyNot)
        *whyNot = reason;
    return QImage();
}

QImage loadImageData(const QByteArray& bytes, const QString& name)
{
    QImage picture;
    switch (decodeBytes(bytes, picture)) {
    case Decoded::Picture:
        return picture;
    case Decoded::NoBytes:
        return QImage();
    case Decoded::NotAPicture:
        break;
    }
    log(QStringLiteral("Could not load: %1").arg(name));
    return namedImage(QStringLiteral("noimage"));
}

QImage loadPictureData(const QByteArray& bytes, QString* whyNot)
{
    QImage picture;
    switch (decodeBytes(bytes, picture)) {
    case Decoded::Picture:
        return picture;
    case Decoded::NoBytes:
        if (whyNot)
            *whyNot = QStringLiteral("the file is empty or cannot be read");
        break;
    case Decoded::NotAPicture:
        if (whyNot)
            *whyNot = QStringLiteral("the file is not a picture of a known format");
        break;
    }
    return QImage();
}

namespace {

PictureRefusal refusedFor(PictureFault fault, const QString& reason)
{
    return { fault, reason };
}

QString systemReason(int error)
{
    // strerror gives text in the locale's encoding, hence fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(error));
}

// The pixel size the picture's first bytes tell, in whatever format the
// decoder reads; nothing when they do not tell it.
QSize pictureSizeOf(const QByteArray& head)
{
    QBuffer buffer;
    buffer.setData(head);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Without auto-transform the size is the stored one, not swapped by an orientation tag;
    // canRead checks only the format, so size() can still be invalid when the header lies beyond
    // these bytes.
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return QSize();
    return reader.size();
}

// Reads up to `count` bytes at the offset into the buffer; the bytes read,
// or -1 with errno set.
qint64 readAt(int descriptor, char* into, qint64 count, qint64 offset)
{
    qint64 done = 0;
    // One pread may return fewer bytes than asked, so it loops; EINTR is retried, and 0 means end
    // of file, so a file shorter than count gives fewer bytes. pread leaves the file offset alone,
    // so each call reads from the offset it is given.
    while (done < count) {
        const ssize_t read = ::pread(descriptor, into + done, size_t(count - done), off_t(offset + done));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

} // namespace

PictureFile::PictureFile(const QString& path)
{
    const auto refuse = [&](PictureFault fault, const QString& reason) { _refusal = refusedFor(fault, reason); };
    if (path.isEmpty()) {
        refuse(PictureFault::Unreadable, QStringLiteral("the file is no longer there"));
        return;
    }
    // Opened first, without waiting for a writer, then looked at as opened.
    _descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (_descriptor < 0) {
        // errno is copied at once, as building the message may change it.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            refuse(PictureFault::Unreadable, QStringLiteral("the file is no longer there"));
        else
            refuse(PictureFault::Unreadable, QStringLiteral("it cannot be read: ") + systemReason(error));
        return;
    }
    struct stat status {};
    // fstat on the descriptor judges the object actually opened, not whatever the name points to
    // now; a refused file's descriptor stays open until the destructor.
    if (::fstat(_descriptor, &status) != 0) {
        refuse(PictureFault::Unreadable, QStringLiteral("it cannot be read: ") + systemReason(errno));
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        refuse(PictureFault::Unreadable, QStringLiteral("it is a folder"));
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        refuse(PictureFault::Unreadable, QStringLiteral("it is not a file that can be read (a pipe, a device or a socket)"));
        return;
    }
    _size = qint64(status.st_size);
    if (_size == 0) {
        refuse(PictureFault::NotAPicture, QStringLiteral("the file is empty"));
        return;
    }
    // A file larger than the bound, 400 MB against 256 MB for example, is refused before any of
    // its bytes are read.
    const qint64 bound = inputLimits().pictureFileBytes;
    if (_size > bound) {
        refuse(PictureFault::NotAPicture, QStringLiteral("it holds ") + describeSize(_size) + QStringLiteral(", more than the ")
                + describeSize(bound) + QStringLiteral(" a picture file may have"));
        return;
    }
    // A 10 KB file is read whole into the head; a 5 MB file gives its first 65536 bytes.
    _head.resize(std::min(_size, headBytes));
    const qint64 read = readAt(_descriptor, _head.data(), _head.size(), 0);
    if (read < 0) {
        refuse(PictureFault::Unreadable, QStringLiteral("it cannot be read: ") + systemReason(errno));
        return;
    }
    // A file that shrank since fstat gives a shorter head, and one emptied meanwhile gives none.
    _head.truncate(read);
    if (_head.isEmpty()) {
        refuse(PictureFault::NotAPicture, QStringLiteral("the file is empty"));
        return;
    }
    // Only the format is recognised here; no decoding is tried.
    if (!holdsPictureFormat(_head))
        refuse(PictureFault::NotAPicture, QStringLiteral("its contents are in no picture format Lumenquill reads"));
}

PictureFile::~PictureFile()
{
    if (_descriptor >= 0)
        ::close(_descriptor);
}

// exchange leaves -1 in the source, so its destructor does not close the descriptor now owned
// here.
PictureFile::PictureFile(PictureFile&& other) noexcept
    : _descriptor(std::exchange(other._descriptor, -1))
    , _size(other._size)
    , _head(std::move(other._head))
    , _refusal(std::move(other._refusal))
{
}

PictureFile& PictureFile::operator=(PictureFile&& other) noexcept
{
    // Without this guard a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (_descriptor >= 0)
            ::close(_descriptor);
        _descriptor = std::exchange(other._descriptor, -1);
        _size = other._size;
        _head = std::move(other._head);
        _refusal = std::move(other._refusal);
    }
    return *this;
}

qint64 PictureFile::decodedBytes() const
{
    // allocationLimit is in megabytes and 0 means no limit, so a limit of 256 gives 268435456
    // bytes and 0 gives 0.
    const qint64 most = qint64(std::max(0, QImageReader::allocationLimit())) * 1024 * 1024;
    const QSize pixels = pictureSizeOf(_head);
    if (!pixels.isValid() || pixels.isEmpty())
        return most > 0 ? most : _size;
    // A 4000 x 3000 picture gives 48000000 bytes, below a 256 MB limit and so returned as is.
    const qint64 bytes = qint64(pixels.width()) * qint64(pixels.height()) * 4;
    return most > 0 ? std::min(bytes, most) : bytes;
}

PictureFileBytes PictureFile::readWhole()
{
    PictureFileBytes read;
    const auto refuse = [&](PictureFault fault, const QString& reason) {
        read.bytes.clear();
        read.refusal = refusedFor(fault, reason);
        return read;
    };
    // A refusal from the constructor is repeated here, so callers need check only the result of
    // readWhole.
    if (_refusal)
        return refuse(_refusal.fault, _refusal.reason);
    // The descriptor is -1 after an earlier readWhole or a move.
    if (_descriptor < 0)
        return refuse(PictureFault::Unreadable, QStringLiteral("it was read already"));
    // The size it had as opened, and one byte more to tell that it grew.
    read.bytes.resize(_size + 1);
    const qint64 got = readAt(_descriptor, read.bytes.data(), _size + 1, 0);
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(std::exchange(_descriptor, -1));
    if (got < 0)
        return refuse(PictureFault::Unreadable, QStringLiteral("it cannot be read: ") + systemReason(error));
    if (got != _size)
        return refuse(PictureFault::Unreadable, QStringLiteral("it changed while it was read"));
    read.bytes.truncate(got);
    // Same size but other first bytes means the contents were replaced.
    if (!read.bytes.startsWith(_head))
        return refuse(PictureFault::Unreadable, QStringLiteral("it changed while it was read"));
    if (!pictureIsWhole(read.bytes))
        return refuse(PictureFault::Damaged, QStringLiteral("the file ends before the picture does (only part of it could be read)"));
    return read;
}

PictureFileBytes readPictureFileBytes(const QString& path)
{
    // The temporary PictureFile lives until the end of the statement; its destructor closes the
    // descriptor only when readWhole never got to it.
    return PictureFile(path).readWhole();
}

QString pictureFaultName(PictureFault fault)
{
    switch (fault) {
    case PictureFault::None: return QString();
    case PictureFault::Unreadable: return QStringLiteral("unreadable");
    case PictureFault::NotAPicture: return QStringLiteral("not a picture");
    case PictureFault::Damaged: return QStringLiteral("damaged");
    case PictureFault::NotStored: return QStringLiteral("not stored");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return QString();
}

} // namespace lq
