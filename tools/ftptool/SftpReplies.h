#pragma once

// The SFTP server's packets as the tool reads them (version 3): the frames
// as their bytes come, and the fields of the replies it takes apart.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ftptool {

// A packet as it came: its type, and its fields after the type (the
// request id first, but in VERSION).
struct SftpFrame {
    uint8_t type = 0;
    std::string fields;
};

// The server's packets as its bytes come: each whole packet once its last
// byte is in. A packet longer than `LongestPacket` (OpenSSH's own bound),
// or without a type, is no SFTP: the reader fails, and stays failed.
class SftpFrames {
public:
    static constexpr size_t LongestPacket = 256 * 1024 + 1024;

    void feed(const char* data, size_t size) { _received.append(data, size); }
    bool next(SftpFrame* frame);
    bool failed() const { return _failed; }

private:
    std::string _received;
    size_t _at = 0;
    bool _failed = false;
};

// A reply's id and the fields after it, in the bytes of the fields given
// (a read's data is not copied again); false when it has no id.
bool readReplyId(std::string fields, uint32_t* id, std::string* body);

// VERSION's fields: the version the server speaks and the extensions it
// offers (name, data); false when they do not read whole.
struct SftpVersion {
    uint32_t version = 0;
    std::vector<std::pair<std::string, std::string>> extensions;
    bool offers(const std::string& name) const;
};
bool readVersion(const std::string& fields, SftpVersion* version);

// A STATUS reply after its id: its code and message; false when it does
// not read.
bool readStatus(const std::string& body, uint32_t* code, std::string* message);

// A NAME reply after its id: the names it lists (not their long forms or
// attributes), as many as it says; false when it does not read whole.
bool readNames(const std::string& body, std::vector<std::string>* names);

} // namespace ftptool
