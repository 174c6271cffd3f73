/*
 * Cuts the bytes the server sends into SFTP packets, then reads the replies the channel needs: the
 * id that leads each reply, the version's list of extensions, a status's code and message, and the
 * names of a directory listing. Each reader answers false when its fields run short or break.
 */
#include "SftpReplies.h"

#include "SftpPacket.h"

namespace ftptool {

bool SftpFrames::next(SftpFrame* frame)
{
    // Fewer than four bytes held means the length is not here yet; once failed, no further frame
    // is given.
    if (_failed || _received.size() - _at < 4)
        return false;
    SftpReader head(_received.substr(_at, 4));
    const uint32_t length = head.number();
    // A length of zero leaves no type byte. Either bad length means the stream has lost its place,
    // so the failure sticks.
    if (length > LongestPacket || length < 1) {
        _failed = true;
        return false;
    }
    // When the packet is only partly here, the offset stays put, so the same length is read again
    // once more bytes arrive.
    if (_received.size() - _at - 4 < length)
        return false;
    frame->type = static_cast<uint8_t>(_received[_at + 4]);
    frame->fields.assign(_received, _at + 5, length - 1);
    _at += 4 + length;
    // What was read goes once it is a good part of what is held.
    if (_at > 65536 && _at * 2 > _received.size()) {
        _received.erase(0, _at);
        _at = 0;
    }
    return true;
}

bool readReplyId(std::string fields, uint32_t* id, std::string* body)
{
    if (fields.size() < 4)
        return false;
    SftpReader reader(fields.substr(0, 4));
    *id = reader.number();
    fields.erase(0, 4);
    *body = std::move(fields);
    return true;
}

bool SftpVersion::offers(const std::string& name) const
{
    for (const auto& [offered, data] : extensions)
        if (offered == name)
            return true;
    return false;
}

bool readVersion(const std::string& fields, SftpVersion* version)
{
    SftpReader reader(fields);
    version->version = reader.number();
    version->extensions.clear();
    // A pair cut short is left out, and the whole reading answers false.
    while (!reader.atEnd() && !reader.failed()) {
        std::string name = reader.text();
        std::string data = reader.text();
        if (!reader.failed())
            version->extensions.emplace_back(std::move(name), std::move(data));
    }
    return !reader.failed();
}

bool readStatus(const std::string& body, uint32_t* code, std::string* message)
{
    SftpReader reader(body);
    *code = reader.number();
    if (reader.failed())
        return false;
    // The message and its language tag came after version 3's first servers.
    *message = reader.atEnd() ? std::string() : reader.text();
    return !reader.failed();
}

bool readNames(const std::string& body, std::vector<std::string>* names)
{
    names->clear();
    SftpReader reader(body);
    const uint32_t count = reader.number();
    for (uint32_t i = 0; i < count && !reader.failed(); ++i) {
        std::string name = reader.text();
        // The long name and attributes are read only to reach the next entry.
        reader.text();
        reader.attributes();
        if (!reader.failed())
            names->push_back(std::move(name));
    }
    return !reader.failed();
}

} // namespace ftptool
