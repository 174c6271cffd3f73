#pragma once

// Zip archives written byte by byte, with members no zip tool would make:
// links, control characters in names, Unicode path fields, damaged data,
// members that unpack to far more than they take.

#include <QByteArray>

#include <zlib.h>

#include <algorithm>
#include <vector>

// The CRC-32 that zip archives keep of each member's data.
inline quint32 zipCrc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct ZipEntry {
    QByteArray name {};
    QByteArray data {};      // a link's data is its target
    bool link = false;
    quint8 host = 3;       // 3: Unix, with the mode in the external attributes; 0: MS-DOS, without
    QByteArray unicodeName {}; // the name of an Info-ZIP Unicode path field, when not empty
    bool badCrc = false;   // a checksum that the data does not match
    qint64 declaredSize = -1; // the unpacked size the headers claim, when not the data's own
    // Deflated: the packed bytes, the data's size and its CRC-32 (data is then not used).
    QByteArray deflated {};
    qint64 unpackedSize = 0;
    quint32 unpackedCrc = 0;
    quint16 flags = 0;      // general purpose flags (1: encrypted)
};

// A member of `bytes` zeros, deflated as a zip tool packs it, a piece at a
// time (a gigabyte packs into about a megabyte).
inline ZipEntry deflatedZeros(const QByteArray& name, qint64 bytes)
{
    ZipEntry entry { name };
    entry.unpackedSize = bytes;
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray out(1 << 16, Qt::Uninitialized);
    for (qint64 left = bytes; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const qint64 piece = std::min<qint64>(left, zeros.size());
            crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(piece));
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
            stream.avail_in = uInt(piece);
            left -= piece;
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_NO_FLUSH);
        entry.deflated.append(out.constData(), out.size() - qsizetype(stream.avail_out));
    }
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        status = deflate(&stream, Z_FINISH);
        entry.deflated.append(out.constData(), out.size() - qsizetype(stream.avail_out));
    }
    deflateEnd(&stream);
    entry.unpackedCrc = quint32(crc);
    return entry;
}

// A member of the data, deflated.
inline ZipEntry deflatedMember(const QByteArray& name, const QByteArray& data)
{
    ZipEntry entry { name };
    entry.unpackedSize = data.size();
    entry.unpackedCrc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    z_stream stream {};
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    entry.deflated.resize(qsizetype(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(entry.deflated.data());
    stream.avail_out = uInt(entry.deflated.size());
    deflate(&stream, Z_FINISH);
    entry.deflated.truncate(entry.deflated.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);
    return entry;
}

// A zip archive: each member stored as it is, or deflated.
inline QByteArray zipBytes(const std::vector<ZipEntry>& entries)
{
    QByteArray out;
    QByteArray central;
    const auto u16 = [](QByteArray& to, quint32 v) { to.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](QByteArray& to, quint32 v) { u16(to, v & 0xFFFF); u16(to, v >> 16); };
    for (const ZipEntry& m : entries) {
        const quint32 offset = quint32(out.size());
        const bool deflated = !m.deflated.isEmpty();
        const QByteArray& stored = deflated ? m.deflated : m.data;
        const quint32 crc = (deflated ? m.unpackedCrc : zipCrc32(m.data)) ^ (m.badCrc ? 1u : 0u);
        const quint32 mode = m.host != 3 ? 0 : m.link ? 0120777 : 0100644;
        QByteArray extra;
        if (!m.unicodeName.isEmpty()) {
            u16(extra, 0x7075);
            u16(extra, quint32(5 + m.unicodeName.size()));
            extra.append(char(1));
            u32(extra, zipCrc32(m.name));
            extra.append(m.unicodeName);
        }
        u32(out, 0x04034b50);
        u16(out, deflated ? 20 : 10);   // version needed
        u16(out, m.flags);
        u16(out, deflated ? 8 : 0);     // deflated or stored
        u16(out, 0);                    // time
        u16(out, 0x21);                 // date: 1 January 1980
        const quint32 declared = quint32(m.declaredSize >= 0 ? m.declaredSize : deflated ? m.unpackedSize : m.data.size());
        u32(out, crc);
        u32(out, quint32(stored.size()));
        u32(out, declared);
        u16(out, quint32(m.name.size()));
        u16(out, quint32(extra.size()));
        out.append(m.name).append(extra).append(stored);

        u32(central, 0x02014b50);
        u16(central, (quint32(m.host) << 8) | 20);
        u16(central, deflated ? 20 : 10);
        u16(central, m.flags);
        u16(central, deflated ? 8 : 0);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, quint32(stored.size()));
        u32(central, declared);
        u16(central, quint32(m.name.size()));
        u16(central, quint32(extra.size()));
        u16(central, 0);                // comment
        u16(central, 0);                // disk
        u16(central, 0);                // internal attributes
        u32(central, mode << 16);       // external attributes: the Unix mode
        u32(central, offset);
        central.append(m.name).append(extra);
    }
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, quint32(entries.size()));
    u16(out, quint32(entries.size()));
    u32(out, quint32(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

