#pragma once

// The fields of SFTP packets (version 3): what a request carries after its
// type and id, built field by field, and what a reply carries, read field
// by field. Numbers go in network order; a string is its length, then its
// bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ftptool {

// Packet types, open flags, attribute flags and status codes of SFTP.
namespace sftpcode {
inline constexpr uint8_t Init = 1;
inline constexpr uint8_t Version = 2;
inline constexpr uint8_t Open = 3;
inline constexpr uint8_t Close = 4;
inline constexpr uint8_t Read = 5;
inline constexpr uint8_t Write = 6;
inline constexpr uint8_t Setstat = 9;
inline constexpr uint8_t Opendir = 11;
inline constexpr uint8_t Readdir = 12;
inline constexpr uint8_t Remove = 13;
inline constexpr uint8_t Mkdir = 14;
inline constexpr uint8_t Realpath = 16;
inline constexpr uint8_t Stat = 17;
inline constexpr uint8_t Rename = 18;
inline constexpr uint8_t Status = 101;
inline constexpr uint8_t Handle = 102;
inline constexpr uint8_t Data = 103;
inline constexpr uint8_t Name = 104;
inline constexpr uint8_t Attrs = 105;
inline constexpr uint8_t Extended = 200;
inline constexpr uint8_t ExtendedReply = 201;

inline constexpr uint32_t OpenRead = 0x01;
inline constexpr uint32_t OpenWrite = 0x02;
inline constexpr uint32_t OpenCreate = 0x08;
inline constexpr uint32_t OpenTruncate = 0x10;

inline constexpr uint32_t AttrSize = 0x01;
inline constexpr uint32_t AttrOwners = 0x02;
inline constexpr uint32_t AttrPermissions = 0x04;
inline constexpr uint32_t AttrTimes = 0x08;
inline constexpr uint32_t AttrExtended = 0x80000000u;

inline constexpr uint32_t Ok = 0;
inline constexpr uint32_t EndOfFile = 1;
inline constexpr uint32_t NoSuchFile = 2;
inline constexpr uint32_t PermissionDenied = 3;
inline constexpr uint32_t Failure = 4;
inline constexpr uint32_t NoSuchPath = 10;
} // namespace sftpcode

// A file's attributes as a reply tells them; -1 for what it leaves out.
struct SftpAttributes {
    long long size = -1;
    long long modified = -1;
    uint32_t permissions = 0;
    bool hasPermissions = false;
};

class SftpPacket {
public:
    SftpPacket& number(uint32_t value);
    SftpPacket& number64(uint64_t value);
    SftpPacket& text(const std::string& value);
    const std::string& bytes() const { return _bytes; }

private:
    std::string _bytes;
};

// Reads the fields of a reply in order; a field past the end reads as
// empty and marks the reading as failed.
class SftpReader {
public:
    explicit SftpReader(std::string bytes)
        : _bytes(std::move(bytes))
    {
    }

    uint32_t number();
    uint64_t number64();
    std::string text();
    // A string where it lies in the reply's bytes, not copied (a read's
    // data): valid while the reader lives.
    std::string_view textView();
    SftpAttributes attributes();
    bool failed() const { return _failed; }
    bool atEnd() const { return _at >= _bytes.size(); }

private:
    std::string _bytes;
    size_t _at = 0;
    bool _failed = false;
};

} // namespace ftptool
