// Reading and editing zip archives as bytes: the central directory with its
// members, the checks on a member's name and size, and the archive comment.
// Nothing here runs a tool or writes a file (Zip.cpp does).
#include "platform/Zip.h"

#include "platform/InputLimits.h"

#include <QBuffer>
#include <QIODevice>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>

namespace lq {

namespace {

// --- The central directory -----------------------------------------------------

// The file types of a member's Unix mode.
constexpr quint32 fileTypeMask = 0170000;
// Octal Unix file-type values as kept in the high bits of the mode. unixMode() masked with
// fileTypeMask gives one of these, another type, or 0 when the archive recorded no Unix mode.
constexpr quint32 regularFileType = 0100000;
constexpr quint32 directoryType = 0040000;
constexpr quint32 linkType = 0120000;

// The signatures that open each kind of record. Every record is recognized by comparing its first
// little-endian u32 with one of these.
constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 zip64LocatorSignature = 0x07064b50;
constexpr quint32 zip64EndSignature = 0x06064b50;
constexpr quint32 directoryEntrySignature = 0x02014b50;
constexpr quint32 localHeaderSignature = 0x04034b50;
// Extra-field ids. The Unicode path field carries a UTF-8 name, and the zip64 field carries the
// 64-bit values that the entry itself marks with 0xFFFFFFFF.
constexpr quint16 unicodePathField = 0x7075;
constexpr quint16 zip64Field = 0x0001;
// Fixed parts of the records, without their names, extra fields or comments. The end record's 22
// bytes are the 4-byte signature, four u16 disk numbers and counts, the u32 size and offset, and
// the u16 comment length.
constexpr qint64 endOfDirectorySize = 22;
constexpr qint64 zip64LocatorSize = 20;
constexpr qint64 zip64EndSize = 56;
// Eleven u16 fields and six u32 fields, the signature included. The local header's 30 bytes are
// seven u16 fields and four u32 fields.
constexpr qint64 directoryEntrySize = 46;
constexpr qint64 localHeaderSize = 30;
// The comment length is a u16, so the end record lies within the last 22 + 65535 bytes of the
// file.
constexpr qint64 maxArchiveCommentSize = 0xFFFF;
// A directory larger than this is taken for a damaged one: no archive that the
// program handles comes near it.
constexpr quint64 maxDirectorySize = 64 * 1024 * 1024;

// Little-endian fields read one after the other; reading past the end gives
// zeros and clears ok.
class FieldReader {
public:
    // Only a reference to the data is kept, so the array must outlive the reader. position is the
    // byte index where the first field starts.
    explicit FieldReader(const QByteArray& data, qsizetype position = 0)
        : _data(data)
        , _position(position)
    {
    }

    bool ok() const { return _ok; }
    // Written as count <= size - position so that no sum can overflow. Once _ok is cleared, every
    // later has() is false, so all following reads fail too and one ok() check at the end covers
    // them all.
    bool has(qint64 count) const { return _ok && count >= 0 && _position <= _data.size() && count <= _data.size() - _position; }

    // Bytes are folded from the last down to the first, so 0x34 0x12 gives 0x1234. On a short read
    // the position stays where it was.
    quint64 unsignedOf(int size)
    {
        if (!has(size)) {
            _ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(_data[_position + i]);
        _position += size;
        return value;
    }
    quint16 u16() { return static_cast<quint16>(unsignedOf(2)); }
    quint32 u32() { return static_cast<quint32>(unsignedOf(4)); }
    quint64 u64() { return unsignedOf(8); }

    // Answers a copy of the next count bytes. Callers also use it just to skip fields and check
    // ok() later. take(0) gives an empty array without clearing ok.
    QByteArray take(qint64 count)
    {
        if (!has(count)) {
            _ok = false;
            return QByteArray();
        }
        const QByteArray part = _data.mid(_position, count);
        _position += count;
        return part;
    }

private:
    const QByteArray& _data;
    qsizetype _position;
    bool _ok = true;
};

// Answers exactly count bytes from position, or nothing. The range is checked against the device
// size first without overflow, and a short read counts as failure.
std::optional<QByteArray> readAt(QIODevice& device, qint64 position, qint64 count)
{
    if (position < 0 || count < 0 || position > device.size() || count > device.size() - position)
        return std::nullopt;
    if (!device.seek(position))
        return std::nullopt;
    QByteArray bytes = device.read(count);
    if (bytes.size() != count)
        return std::nullopt;
    return bytes;
}

// Where the directory lies and how many entries it holds.
struct DirectoryPlace {
    quint64 entries = 0;
    quint64 size = 0;
    quint64 offset = 0;
    qint64 endRecord = 0; // the position of the end record
};

// Scans backwards from the last place where a 22-byte end record can start, so the signature
// nearest the end wins. For a 100-byte file, the whole file is read and positions 78 down to 0 are
// tried.
std::optional<DirectoryPlace> findDirectory(QIODevice& device)
{
    const qint64 size = device.size();
    if (size < endOfDirectorySize)
        return std::nullopt;
    // The end record stands at the very end, followed only by the archive comment.
    const qint64 tailSize = std::min(size, endOfDirectorySize + maxArchiveCommentSize);
    const std::optional<QByteArray> tail = readAt(device, size - tailSize, tailSize);
    if (!tail)
        return std::nullopt;
    for (qsizetype at = tail->size() - endOfDirectorySize; at >= 0; --at) {
        FieldReader record(*tail, at);
        if (record.u32() != endOfDirectorySignature)
            continue;
        const quint16 disk = record.u16();
        const quint16 directoryDisk = record.u16();
        record.u16(); // entries on this disk
        DirectoryPlace place;
        place.entries = record.u16();
        place.size = record.u32();
        place.offset = record.u32();
        // at is an index into the tail, and the tail starts at size - tailSize in the device.
        place.endRecord = size - tailSize + at;
        if (!record.ok())
            return std::nullopt;
        // Any of these fields at its all-ones value means the figures were too large for this
        // record. All three are then replaced from the zip64 record.
        if (place.entries == 0xFFFF || place.size == 0xFFFFFFFF || place.offset == 0xFFFFFFFF) {
            // Zip64: the real figures are in the record that the locator before
            // the end record points to.
            const std::optional<QByteArray> locator = readAt(device, place.endRecord - zip64LocatorSize, zip64LocatorSize);
            // When the end record lies within 20 bytes of the start, readAt refuses the negative
            // position and nothing is answered.
            if (!locator)
                return std::nullopt;
            FieldReader fields(*locator);
            if (fields.u32() != zip64LocatorSignature)
                return std::nullopt;
            fields.u32(); // disk of the zip64 end record
            // This offset is used as stored, with no adjustment for data in front of the archive.
            // A value past the file, or a record that does not fit, ends the search with nothing.
            const quint64 endOffset = fields.u64();
            if (endOffset > quint64(size))
                return std::nullopt;
            const std::optional<QByteArray> end = readAt(device, qint64(endOffset), zip64EndSize);
            if (!end)
                return std::nullopt;
            FieldReader end64(*end);
            if (end64.u32() != zip64EndSignature)
                return std::nullopt;
            // These are 8 + 2 + 2 + 4 + 4 + 8 bytes. After them, the total entries, directory size
            // and directory offset follow as u64.
            end64.take(28); // record size, versions, disk numbers, entries on this disk
            place.entries = end64.u64();
            place.size = end64.u64();
            place.offset = end64.u64();
            if (!end64.ok())
                return std::nullopt;
        } else if (disk != 0 || directoryDisk != 0) {
            return std::nullopt; // archives split over several files are not read
        }
        // Only the first signature found from the end is tried. If its record is unusable, no
        // earlier candidate is looked at.
        return place;
    }
    return std::nullopt;
}

// Reads one entry and leaves fields at the next one, so calls in a row walk the directory. Any
// field past the end gives nothing for the whole entry.
std::optional<ZipMember> readEntry(FieldReader& fields)
{
    if (fields.u32() != directoryEntrySignature)
        return std::nullopt;
    ZipMember member;
    const quint16 madeBy = fields.u16();
    // The high byte of "version made by" is the host system. Its low byte, the version, is
    // dropped.
    member.host = static_cast<quint8>(madeBy >> 8);
    fields.u16(); // version needed
    member.flags = fields.u16();
    member.method = fields.u16();
    fields.take(4); // time, date
    member.crc = fields.u32();
    member.compressedSize = fields.u32();
    member.uncompressedSize = fields.u32();
    const quint16 nameLength = fields.u16();
    const quint16 extraLength = fields.u16();
    const quint16 commentLength = fields.u16();
    fields.take(4); // disk, internal attributes
    member.externalAttributes = fields.u32();
    member.localHeaderOffset = fields.u32();
    member.storedName = fields.take(nameLength);
    const QByteArray extra = fields.take(extraLength);
    fields.take(commentLength);
    if (!fields.ok())
        return std::nullopt;

    // The extra data is a run of records: a u16 id, a u16 length and that many bytes. A record
    // that claims more than is left clears the reader and ends the loop; its empty data matches
    // neither field.
    FieldReader extraFields(extra);
    while (extraFields.has(4)) {
        const quint16 id = extraFields.u16();
        const quint16 length = extraFields.u16();
        const QByteArray data = extraFields.take(length);
        // Version 1, the CRC of the stored name, then the name in UTF-8.
        if (id == unicodePathField && data.size() >= 5 && data.at(0) == 1)
            member.unicodeName = data.mid(5);
        // The sizes and offset too large for the entry, in the entry's order.
        if (id == zip64Field) {
            // The zip64 field holds only the values the entry marked, 8 bytes each, in the order
            // uncompressed size, compressed size, header offset. Reading each one only when it is
            // marked keeps the position right. With only the offset marked, for example, the
            // field's first 8 bytes are the offset.
            FieldReader sizes(data);
            if (member.uncompressedSize == 0xFFFFFFFFu && sizes.has(8))
                member.uncompressedSize = sizes.u64();
            if (member.compressedSize == 0xFFFFFFFFu && sizes.has(8))
                member.compressedSize = sizes.u64();
            if (member.localHeaderOffset == 0xFFFFFFFFu && sizes.has(8))
                member.localHeaderOffset = sizes.u64();
        }
    }
    return member;
}

} // namespace

// --- ZipMember ---------------------------------------------------------------------

bool ZipMember::isDirectory() const
{
    // A recorded Unix type decides. The name and the DOS attribute are looked at only when the
    // high 16 bits give no type.
    const quint32 type = unixMode() & fileTypeMask;
    if (type != 0)
        return type == directoryType;
    // Without a Unix mode: the name's final separator or the DOS folder attribute.
    return storedName.endsWith('/') || storedName.endsWith('\\') || (externalAttributes & 0x10u);
}

bool ZipMember::isSymbolicLink() const
{
    return (unixMode() & fileTypeMask) == linkType;
}

// Type 0 (no Unix mode recorded) counts as neither a link nor special, so such members are only
// ever plain files or folders.
bool ZipMember::isSpecialFile() const
{
    const quint32 type = unixMode() & fileTypeMask;
    return type != 0 && type != regularFileType && type != directoryType && type != linkType;
}

// Only an open, seekable device is accepted, because every record is reached by seeking to it.
std::optional<QList<ZipMember>> readZipDirectory(QIODevice& archive)
{
    if (!archive.isOpen() || archive.isSequential())
        return std::nullopt;
    const std::optional<DirectoryPlace> place = findDirectory(archive);
    // Each entry takes at least 46 bytes, so a directory of 460 bytes can hold at most 10. A count
    // beyond that, or a directory over maxDirectorySize, marks a damaged one; the check also
    // bounds the loop below.
    if (!place || place->size > maxDirectorySize || place->entries > place->size / directoryEntrySize)
        return std::nullopt;
    // Data put in front of an archive moves every offset by the same amount;
    // the directory then ends right before the end record all the same.
    // The directory lies before the end record.
    std::optional<QByteArray> directory;
    // The directory is read at the declared offset only when offset + size stays at or before the
    // end record, checked without overflow.
    if (place->offset <= quint64(place->endRecord) && place->size <= quint64(place->endRecord) - place->offset)
        directory = readAt(archive, qint64(place->offset), qint64(place->size));
    // The declared place is distrusted when it could not be read, or when it holds entries but
    // does not start with an entry signature. An empty directory read where declared is kept.
    const bool shifted = !directory || (place->entries > 0 && FieldReader(*directory).u32() != directoryEntrySignature);
    // How far the data put in front moved every offset.
    qint64 shift = 0;
    // Example: 100 bytes put in front, declared offset 1000 and size 200, end record at 1300. The
    // directory is read from 1100 and shift is 100.
    if (shifted && place->endRecord >= qint64(place->size)) {
        directory = readAt(archive, place->endRecord - qint64(place->size), qint64(place->size));
        shift = place->endRecord - qint64(place->size) - qint64(place->offset);
    }
    if (!directory)
        return std::nullopt;

    QList<ZipMember> members;
    FieldReader fields(*directory);
    for (quint64 i = 0; i < place->entries; ++i) {
        std::optional<ZipMember> member = readEntry(fields);
        if (!member)
            return std::nullopt;
        // The shift moves each header offset to where the header actually lies, which is where
        // readZipMember then seeks.
        member->localHeaderOffset = quint64(qint64(member->localHeaderOffset) + shift);
        members.append(std::move(*member));
    }
    return members;
}

// Checked in steps: raw bytes below 0x20 or DEL, then the UTF-8 text for the range 0x80 to 0x9f,
// then absolute forms, then ".." components. The first failing step names the reason.
QString unsafeZipMemberName(const QByteArray& name)
{
    if (name.isEmpty())
        return QStringLiteral("has no name");
    for (const char byte : name) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7f)
            return QStringLiteral("has control characters");
    }
    const QString text = QString::fromUtf8(name);
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9f)
            return QStringLiteral("has control characters");
    }
    // Both separators count, so a name starting with a backslash is refused as absolute just like
    // one starting with a slash.
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('\\')))
        return QStringLiteral("is an absolute path");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // A drive letter and colon at the start, as in "C:x", counts as absolute even without a
    // separator after it.
    if (drive.match(text).hasMatch())
        return QStringLiteral("is an absolute path");
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Only a whole ".." component is refused. "a/../b" splits into "a", "..", "b" and fails, while
    // "a..b" or "..." pass. "." and empty components are not refused here.
    if (text.split(separators).contains(QStringLiteral("..")))
        return QStringLiteral("leads out of the folder");
    return QString();
}

// The size bound always holds. The expansion bound applies only from archiveRatioFloorBytes up, so
// small, well-compressed files pass. A packed size of 0 counts as 1, which avoids dividing by
// zero.
QString unsafeZipMemberSize(const ZipMember& member)
{
    const InputLimits& limits = inputLimits();
    // The size shown is clamped to 2^62 so that the cast to qint64 stays positive whatever size
    // the entry declares.
    if (member.uncompressedSize > quint64(limits.archiveMemberBytes))
        return QStringLiteral("would unpack to ") + describeSize(qint64(std::min<quint64>(member.uncompressedSize, quint64(1) << 62)))
            + QStringLiteral(", more than the ") + describeSize(limits.archiveMemberBytes) + QStringLiteral(" a member may have");
    // Example: 5 MB declared from 10 KB packed expands 512 times. It is refused when 5 MB reaches
    // the floor and archiveRatio is below 512.
    if (member.uncompressedSize >= quint64(limits.archiveRatioFloorBytes)
        && member.uncompressedSize > quint64(limits.archiveRatio) * std::max<quint64>(member.compressedSize, 1))
        return QStringLiteral("would expand ") + QString::number(member.uncompressedSize / std::max<quint64>(member.compressedSize, 1))
            + QStringLiteral(" times, more than the ") + QString::number(limits.archiveRatio)
            + QStringLiteral(" times a member may expand");
    return QString();
}

// read starts as Missing with no bytes. refuse turns it into Refused, drops any bytes read so far
// and answers a copy, so every early return carries its reason.
ZipMemberRead readZipMember(QIODevice& archive, const QByteArray& name, qint64 most)
{
    ZipMemberRead read;
    const QString named = QStringLiteral("its member \"") + QString::fromUtf8(name) + QStringLiteral("\" ");
    const auto refuse = [&](const QString& why) {
        read.outcome = ZipMemberRead::Outcome::Refused;
        read.bytes.clear();
        read.why = named + why;
        return read;
    };
    const std::optional<QList<ZipMember>> members = readZipDirectory(archive);
    // An unreadable directory answers Missing, not Refused.
    if (!members)
        return read;
    const ZipMember* found = nullptr;
    // All entries are scanned, not just up to the first match, so a second member of the same
    // stored name is caught. Names are compared byte for byte; the Unicode name is not consulted.
    for (const ZipMember& member : *members) {
        if (member.storedName != name)
            continue;
        if (found)
            return refuse(QStringLiteral("is there twice"));
        found = &member;
    }
    if (!found)
        return read;
    const ZipMember& member = *found;
    // Kind, encryption, method, size bounds and stored-size agreement are all checked from the
    // directory before any member data is read.
    if (member.isDirectory() || member.isSymbolicLink() || member.isSpecialFile())
        return refuse(QStringLiteral("is no plain file"));
    if (member.isEncrypted())
        return refuse(QStringLiteral("is encrypted"));
    if (member.method != 0 && member.method != 8)
        return refuse(QStringLiteral("is packed in a way Lumenquill does not read (method %1)").arg(member.method));
    // A negative most counts as 0, so then only an empty member passes this check.
    if (member.uncompressedSize > quint64(std::max<qint64>(0, most)))
        return refuse(QStringLiteral("would unpack to ") + describeSize(qint64(std::min<quint64>(member.uncompressedSize, quint64(1) << 62)))
            + QStringLiteral(", more than the ") + describeSize(most) + QStringLiteral(" it may have"));
    if (const QString unsafe = unsafeZipMemberSize(member); !unsafe.isEmpty())
        return refuse(unsafe);
    // A stored member is copied byte for byte, so its two sizes must agree. The loop below reads
    // exactly compressedSize bytes.
    if (member.method == 0 && member.compressedSize != member.uncompressedSize)
        return refuse(QStringLiteral("is damaged: its sizes differ though it is stored as it is"));

    // Its own header, then its data.
    const std::optional<QByteArray> header = member.localHeaderOffset <= quint64(archive.size())
        ? readAt(archive, qint64(member.localHeaderOffset), localHeaderSize)
        : std::nullopt;
    if (!header)
        return refuse(QStringLiteral("is damaged: its header is not there"));
    FieldReader fields(*header);
    if (fields.u32() != localHeaderSignature)
        return refuse(QStringLiteral("is damaged: its header is not there"));
    // The local header's own CRC and sizes are skipped and the directory's figures govern. This
    // header supplies only the name and extra lengths that place the data.
    fields.take(22); // versions, flags, method, time, date, CRC and sizes: the directory's count
    const quint16 nameLength = fields.u16();
    const quint16 extraLength = fields.u16();
    // Example: a header at 0, a 9-byte name and no extra field give data starting at 0 + 30 + 9 =
    // 39.
    const qint64 start = qint64(member.localHeaderOffset) + localHeaderSize + nameLength + extraLength;
    // Written as a subtraction so that a huge declared size cannot overflow. The data must end
    // within the archive.
    if (member.compressedSize > quint64(archive.size()) || start > archive.size() - qint64(member.compressedSize))
        return refuse(QStringLiteral("is damaged: it ends past the end of the archive"));
    if (!archive.seek(start))
        return refuse(QStringLiteral("cannot be read"));

    const auto expected = qint64(member.uncompressedSize);
    // expected is already bounded by most and by unsafeZipMemberSize, so reserving it up front is
    // bounded too.
    read.bytes.reserve(expected);
    qint64 left = qint64(member.compressedSize);
    uLong crc = crc32(0L, Z_NULL, 0);
    constexpr qint64 chunk = 64 * 1024;
    if (member.method == 0) {
        // A stored member is copied in 64 KB reads until compressedSize bytes are in. An empty
        // read, at the end or on an error, refuses.
        while (left > 0) {
            const QByteArray part = archive.read(std::min(chunk, left));
            if (part.isEmpty())
                return refuse(QStringLiteral("cannot be read"));
            left -= part.size();
            read.bytes.append(part);
        }
    } else {
        z_stream stream {};
        // Negative window bits select raw deflate, with no zlib header or trailer, which is how
        // zip stores deflated data.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return refuse(QStringLiteral("cannot be unpacked"));
        // Once inflateInit2 has succeeded, inflateEnd runs on every way out of this block,
        // refusals included.
        struct End {
            z_stream& stream;
            ~End() { inflateEnd(&stream); }
        } end { stream };
        // Never more than the size declared: one byte past it tells that the
        // member holds more than its directory says.
        QByteArray out(qsizetype(std::min<qint64>(chunk, expected + 1)), Qt::Uninitialized);
        // in keeps the current input chunk alive while next_in points into it.
        QByteArray in;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            // New input is read only once the last chunk is used up. If compressedSize bytes are
            // consumed and the stream has not ended, the member is refused as truncated.
            if (stream.avail_in == 0) {
                if (left == 0)
                    return refuse(QStringLiteral("is damaged: its packed data ends before it does"));
                in = archive.read(std::min(chunk, left));
                if (in.isEmpty())
                    return refuse(QStringLiteral("cannot be read"));
                left -= in.size();
                stream.next_in = reinterpret_cast<Bytef*>(in.data());
                stream.avail_in = uInt(in.size());
            }
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            // Z_BUF_ERROR only means no progress could be made with what was given. The next round
            // then feeds more input or, when none is left, refuses.
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return refuse(QStringLiteral("is damaged: its packed data does not unpack"));
            // made is how much of out this call filled; out is reused for every call.
            const qsizetype made = out.size() - qsizetype(stream.avail_out);
            // Example: with 100 bytes declared and 60 already kept, a call that makes 41 gives 101
            // and is refused. With 0 declared, out is a single byte, so any output at all is
            // refused.
            if (read.bytes.size() + made > expected)
                return refuse(QStringLiteral("holds more than the ") + describeSize(expected) + QStringLiteral(" its archive declares"));
            read.bytes.append(out.constData(), made);
        }
    }
    // Both ways of reading end here. A deflated member whose stream ended early holds fewer bytes
    // than declared.
    if (read.bytes.size() != expected)
        return refuse(QStringLiteral("is damaged: it holds ") + describeSize(read.bytes.size()) + QStringLiteral(" where its archive declares ")
            + describeSize(expected));
    // The CRC-32 is taken over the whole result at once and compared with the directory's value.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(read.bytes.constData()), uInt(read.bytes.size()));
    if (quint32(crc) != member.crc)
        return refuse(QStringLiteral("is damaged: its bytes do not match their check sum"));
    read.outcome = ZipMemberRead::Outcome::Read;
    return read;
}

// The comment's length is the last u16 of the end record, just before the comment itself.
QString zipComment(QIODevice& file)
{
    const std::optional<DirectoryPlace> place = findDirectory(file);
    const std::optional<QByteArray> length = place ? readAt(file, place->endRecord + endOfDirectorySize - 2, 2) : std::nullopt;
    if (!length)
        return QString();
    // The comment runs to the end of the archive; a length that claims more
    // than is there gives what is there.
    const qint64 start = place->endRecord + endOfDirectorySize;
    // Example: a length of 50 with only 20 bytes after the record reads those 20.
    const qint64 count = std::min<qint64>(FieldReader(*length).u16(), file.size() - start);
    const std::optional<QByteArray> bytes = readAt(file, start, count);
    // Once the end record is found, the answer is non-null, and an empty or unreadable comment
    // gives an empty string. Only a missing end record gives null.
    return bytes && !bytes->isEmpty() ? QString::fromUtf8(*bytes) : QStringLiteral("");
}

QString unsafeZipComment(const QString& comment)
{
    // Counted in UTF-8 bytes, as stored, so "é" counts 2.
    const qsizetype size = comment.toUtf8().size();
    if (size > maxZipCommentBytes)
        return QStringLiteral("the comment has %1 bytes, more than the %2 an archive can hold").arg(QString::number(size), QString::number(maxZipCommentBytes));
    // The archive's end record is found by its signature, which holds
    // control characters: none may stand in the comment after it.
    for (const QChar c : comment) {
        // Among codes below 0x20, only line feed, carriage return and tab pass. DEL is refused as
        // well.
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t')) || c.unicode() == 0x7f)
            return QStringLiteral("the comment holds control characters");
    }
    return QString();
}

std::optional<QByteArray> withZipComment(const QByteArray& archive, const QString& comment, QString* error)
{
    // Records why in error when one is given, and answers nothing.
    const auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString unsafe = unsafeZipComment(comment);
    if (!unsafe.isEmpty())
        return fail(unsafe);
    // The comment is the archive's last part, after the end record that
    // gives its length: written here byte for byte, it reads back as it was.
    QByteArray bytes = archive;
    // The buffer only reads the copy, which is changed only after the buffer is closed.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<DirectoryPlace> place = findDirectory(buffer);
    buffer.close();
    if (!place)
        return fail(QStringLiteral("it is no readable zip archive"));
    const QByteArray text = comment.toUtf8();
    const qint64 lengthAt = place->endRecord + endOfDirectorySize - 2;
    // When the comment already stands there with a matching length, the bytes are answered
    // unchanged.
    if (bytes.mid(lengthAt + 2) == text && FieldReader(bytes, lengthAt).u16() == text.size())
        return bytes;
    // Everything from the length field on is dropped, the old comment and any bytes after it. The
    // new length is written low byte first, so 300 bytes gives 0x2C then 0x01.
    bytes.truncate(lengthAt);
    bytes.append(char(text.size() & 0xff));
    bytes.append(char((text.size() >> 8) & 0xff));
    bytes.append(text);
    return bytes;
}

std::optional<QByteArray> zipWithMemberRenamed(const QByteArray& archive, const QByteArray& from, const QByteArray& to)
{
    // Names of equal length keep every other offset and size in the archive valid. An empty from
    // is refused as well.
    if (from.isEmpty() || to.size() != from.size())
        return std::nullopt;
    QByteArray bytes = archive;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<DirectoryPlace> place = findDirectory(buffer);
    buffer.close();
    // Offsets are used as declared, with no shift for data in front. A directory offset past the
    // end record gives nothing.
    if (!place || place->offset > quint64(place->endRecord))
        return std::nullopt;
    // The name stands in the member's directory entry and in its own header,
    // after their fixed fields; no checksum covers it.
    qint64 at = qint64(place->offset);
    // Entries are walked by their own lengths, from the declared offset, up to the first whose
    // name equals from.
    for (quint64 i = 0; i < place->entries; ++i) {
        FieldReader entry(bytes, at);
        if (entry.u32() != directoryEntrySignature)
            return std::nullopt;
        // The skipped bytes are 4 of versions, 2 of flags, 2 of method, 4 of time and date, 4 of
        // CRC and 8 of sizes.
        entry.take(24); // versions, flags, method, time, date, CRC, sizes
        const quint16 nameLength = entry.u16();
        const quint16 extraLength = entry.u16();
        const quint16 commentLength = entry.u16();
        // These are disk 2, internal attributes 2 and external attributes 4, followed by the u32
        // local header offset.
        entry.take(8); // disk, attributes
        const qint64 header = entry.u32();
        const qint64 name = at + directoryEntrySize;
        // After the 46 fixed bytes the reader stands at the name, so has(nameLength) checks that
        // the whole name fits.
        if (!entry.ok() || !entry.has(nameLength))
            return std::nullopt;
        if (bytes.mid(name, nameLength) == from) {
            FieldReader local(bytes, header);
            // The local header must carry the same name: signature, 22 fixed bytes, a name length
            // equal to from's, the u16 extra length, then the name itself, which starts 30 bytes
            // into the header.
            const bool matches = local.u32() == localHeaderSignature && !local.take(22).isEmpty() && local.u16() == from.size()
                && local.take(2).size() == 2 && local.take(from.size()) == from;
            if (!matches)
                return std::nullopt;
            // Both copies of the name are overwritten in place, and only the first matching entry
            // is renamed.
            bytes.replace(name, to.size(), to);
            bytes.replace(header + 30, to.size(), to);
            return bytes;
        }
        // The next entry starts after this one's name, extra field and comment.
        at = name + nameLength + extraLength + commentLength;
    }
    return std::nullopt;
}

} // namespace lq
