/*
 * Writes and reads the fields of SFTP packets in network order. SftpPacket appends big-endian
 * numbers and length-prefixed strings to its bytes. SftpReader walks a reply from its offset; a
 * field too short for what is left sets the failed flag and moves the offset to the end, so every
 * later read also fails and gives zero or empty.
 */
#include "SftpPacket.h"

namespace ftptool {

SftpPacket& SftpPacket::number(uint32_t value)
{
    // Most significant byte first: 0x01020304 appends the bytes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        _bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    return *this;
}

SftpPacket& SftpPacket::number64(uint64_t value)
{
    number(static_cast<uint32_t>(value >> 32));
    return number(static_cast<uint32_t>(value & 0xFFFFFFFFu));
}

SftpPacket& SftpPacket::text(const std::string& value)
{
    number(static_cast<uint32_t>(value.size()));
    _bytes += value;
    return *this;
}

uint32_t SftpReader::number()
{
    // Moving to the end makes atEnd true, so loops over fields stop.
    if (_at + 4 > _bytes.size()) {
        _failed = true;
        _at = _bytes.size();
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(_bytes[_at + static_cast<size_t>(i)]);
    _at += 4;
    return value;
}

uint64_t SftpReader::number64()
{
    const uint64_t high = number();
    return (high << 32) | number();
}

std::string SftpReader::text()
{
    return std::string(textView());
}

std::string_view SftpReader::textView()
{
    const uint32_t size = number();
    // The size is compared with what is left rather than summed with the offset, so a huge length
    // cannot wrap around.
    if (_failed || size > _bytes.size() - _at) {
        _failed = true;
        _at = _bytes.size();
        return std::string_view();
    }
    const std::string_view value = std::string_view(_bytes).substr(_at, size);
    _at += size;
    return value;
}

SftpAttributes SftpReader::attributes()
{
    SftpAttributes attributes;
    const uint32_t flags = number();
    if (flags & sftpcode::AttrSize)
        attributes.size = static_cast<long long>(number64());
    // The owners' two numbers are read only to step past them; of the two times, only the second
    // (modification) is kept.
    if (flags & sftpcode::AttrOwners) {
        number();
        number();
    }
    if (flags & sftpcode::AttrPermissions) {
        attributes.permissions = number();
        attributes.hasPermissions = true;
    }
    if (flags & sftpcode::AttrTimes) {
        number();
        attributes.modified = number();
    }
    if (flags & sftpcode::AttrExtended) {
        const uint32_t count = number();
        // The failed check stops a large count in a cut-off reply from looping on.
        for (uint32_t i = 0; i < count && !_failed; ++i) {
            text();
            text();
        }
    }
    return attributes;
}

} // namespace ftptool
