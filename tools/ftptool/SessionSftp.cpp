// The session's requests over SFTP, each a packet of its own over the
// connection the session shares, several under way at once where one does
// not wait for another's answer.

#include "Session.h"

#include "HostKeyCheck.h"
#include "SftpConnections.h"
#include "SftpPacket.h"
#include "ToolOutput.h"
#include "ToolSettings.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>
#include <chrono>
#include <deque>

namespace ftptool {

namespace protocol = lq::ftptool;

namespace {

// Writes under way at once.
constexpr size_t WritesInFlight = 16;
// The bytes of an SSH channel packet every server takes (OpenSSH's own
// size): a write with its fields fills one, rather than spilling a few
// bytes into a second packet of their own.
constexpr size_t PacketBytes = 32768;
// A write's fields besides its handle's bytes and its data: length, type,
// id, the handle's length, offset and the data's length.
constexpr size_t WriteFields = 4 + 1 + 4 + 4 + 8 + 4;

// A status's words, as libcurl words them.
const char* statusWords(long status)
{
    static const char* const words[] = { "Success", "End of file", "No such file or directory", "Permission denied", "Operation failed",
        "Bad message from SFTP server", "Not connected to SFTP server", "Connection to SFTP server lost", "Operation not supported by SFTP server",
        "Invalid handle", "No such file or directory", "File already exists", "File is write protected", "No media", "Disk full",
        "User quota exceeded", "Unknown principle", "File lock conflict", "Directory not empty", "Not a directory", "Filename too long",
        "Link points to itself" };
    return status >= 0 && status < static_cast<long>(std::size(words)) ? words[status] : "Unknown error in libssh2";
}

// libcurl's code for a status.
CURLcode codeOf(long status)
{
    switch (status) {
    case 0: return CURLE_OK;
    case 2:
    case 10: return CURLE_REMOTE_FILE_NOT_FOUND;
    case 3:
    case 12:
    case 17: return CURLE_REMOTE_ACCESS_DENIED;
    case 14:
    case 15: return CURLE_REMOTE_DISK_FULL;
    case 11: return CURLE_REMOTE_FILE_EXISTS;
    case 18: return CURLE_QUOTE_ERROR;
    default: return CURLE_SSH;
    }
}

std::string pathPacket(const std::string& path)
{
    return SftpPacket().text(path).bytes();
}

// The handle a HANDLE reply carries; "" for another reply.
std::string handleOf(const SftpChannel::Reply& reply)
{
    if (reply.lost != CURLE_OK || reply.type != sftpcode::Handle)
        return std::string();
    SftpReader reader(reply.body);
    return reader.text();
}

} // namespace

std::string Session::sftpConnect()
{
    const char* knownHosts = std::getenv("LUMENQUILL_KNOWN_HOSTS");
    if (!(knownHosts && *knownHosts))
        return failure(CURLE_SSH, "No known-hosts file to check the server's host key against");
    HostKeyCheck::forgetOffer();
    // A connection whose host key was new waits, not shared, in the
    // session that asked for it; this login may go on over it.
    std::shared_ptr<SftpChannel> awaitingTrust;
    if (_channel && _channel->awaitsTrust())
        awaitingTrust = std::move(_channel);
    SftpConnections::leave(_channel);
    _channel.reset();
    _connected = false;
    SftpChannel::Refusal refusal;
    _channel = SftpConnections::join(_first, &refusal, std::move(awaitingTrust));
    if (!_channel) {
        if (!refusal.knownHostsTrouble.empty())
            return failure(CURLE_OK, refusal.knownHostsTrouble);
        const std::string offered = HostKeyCheck::offered();
        if (!offered.empty()) {
            _channel = std::move(refusal.awaitingTrust);
            return failure(CURLcode(0), std::string(protocol::NewHostKey) + " " + offered);
        }
        // A failed key exchange fails the start.
        if (refusal.code == CURLE_FAILED_INIT && HostKeyCheck::offersOnlyNewRsa())
            return failure(CURLcode(0), std::string(protocol::RsaOnly));
        return failure(refusal.code, refusal.words);
    }
    // The login folder, as the server names it.
    const SftpChannel::Reply reply = _channel->request(sftpcode::Realpath, pathPacket("."), deadlineFor(0));
    if (reply.type != sftpcode::Name || reply.lost != CURLE_OK)
        return failure(sftpFailure(reply, "Failure initializing sftp session"));
    SftpReader reader(reply.body);
    reader.number();
    _entryPath = reader.text();
    if (_entryPath.empty())
        _entryPath = "/";
    _connected = true;
    return answered(protocol::Connect);
}

bool Session::sftpReady(std::string* why)
{
    if (_channel && _channel->alive())
        return true;
    // A connection that failed is made again, as libcurl would for its
    // next request.
    SftpChannel::Refusal refusal;
    _channel = SftpConnections::replace(_channel, &refusal);
    if (_channel)
        return true;
    *why = failure(refusal.code == CURLE_OK ? CURLE_SSH : refusal.code, refusal.words);
    return false;
}

SftpChannel::Deadline Session::deadlineFor(long long bytes) const
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(wholeSeconds(bytes));
}

// Sets the words of a failed request and answers its code: a status the
// server gave, or the connection's failure.
CURLcode Session::sftpFailure(const SftpChannel::Reply& reply, const std::string& what)
{
    if (reply.lost != CURLE_OK) {
        std::snprintf(_errorText, sizeof _errorText, "%s: %s", what.c_str(),
            reply.lost == CURLE_OPERATION_TIMEDOUT ? "the server did not answer in time" : "the connection to the server was lost");
        return reply.lost;
    }
    const long status = reply.status();
    if (status < 0) {
        std::snprintf(_errorText, sizeof _errorText, "%s: an answer of the wrong kind", what.c_str());
        return CURLE_SSH;
    }
    std::snprintf(_errorText, sizeof _errorText, "%s: %s (%ld/-31)", what.c_str(), statusWords(status), status);
    const CURLcode code = codeOf(status);
    return code == CURLE_OK ? CURLE_SSH : code;
}

// The names the folder holds (not "." and ".."), read no further than the
// listing's bounds: its names and bytes, its requests, and the time it may
// go on without bringing a name. Past one, `passed` says which.
CURLcode Session::sftpList(const std::string& path, std::vector<std::string>* names, std::string* passed)
{
    _errorText[0] = 0;
    const SftpChannel::Reply opened = _channel->request(sftpcode::Opendir, pathPacket(path), deadlineFor(0));
    const std::string handle = handleOf(opened);
    if (handle.empty())
        return sftpFailure(opened, "Could not open directory for reading");
    const std::string handleField = pathPacket(handle);
    CURLcode result = CURLE_OK;
    size_t bytes = 0;
    size_t requests = 0;
    auto lastName = std::chrono::steady_clock::now();
    while (result == CURLE_OK) {
        if (++requests > listingRequests) {
            *passed = "went on for more than " + std::to_string(listingRequests) + " requests";
            break;
        }
        const SftpChannel::Reply read = _channel->request(sftpcode::Readdir, handleField, deadlineFor(0));
        if (read.status() == static_cast<long>(sftpcode::EndOfFile))
            break;
        if (read.type != sftpcode::Name || read.lost != CURLE_OK) {
            result = sftpFailure(read, "Could not read directory");
            break;
        }
        SftpReader reader(read.body);
        const uint32_t count = reader.number();
        for (uint32_t i = 0; i < count && !reader.failed(); ++i) {
            const std::string name = reader.text();
            reader.text();
            reader.attributes();
            bytes += name.size() + 1;
            if (name != "." && name != ".." && !name.empty())
                names->push_back(name);
        }
        if (count > 0 && !reader.failed()) {
            lastName = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastName > std::chrono::seconds(stallSeconds)) {
            *passed = "brought no name for " + std::to_string(stallSeconds) + " seconds";
            break;
        }
        if (bytes > listingBytes || names->size() > listingNames) {
            *passed = "is longer than " + std::to_string(listingNames) + " names or " + std::to_string(listingBytes) + " bytes";
            break;
        }
    }
    _channel->request(sftpcode::Close, handleField, deadlineFor(0));
    return passed->empty() ? result : CURLE_WRITE_ERROR;
}

// What a reply to STAT tells of its path: unknown when the server would not say.
HeldFile Session::sftpHeldOf(const SftpChannel::Reply& reply)
{
    HeldFile held;
    if (reply.lost != CURLE_OK)
        return held;
    if (reply.type == sftpcode::Attrs) {
        SftpReader reader(reply.body);
        const SftpAttributes attributes = reader.attributes();
        held.known = held.exists = true;
        held.size = std::max(attributes.size, 0LL);
        held.time = attributes.modified >= 0 ? std::to_string(attributes.modified) : std::string();
        held.plainFile = attributes.hasPermissions && (attributes.permissions & 0170000) == 0100000;
    } else if (codeOf(reply.status()) == CURLE_REMOTE_FILE_NOT_FOUND) {
        held.known = true;
    }
    return held;
}

// What the server holds under the path: unknown when it would not say.
Session::Held Session::sftpHeld(const std::string& path)
{
    return sftpHeldOf(_channel->request(sftpcode::Stat, pathPacket(path), deadlineFor(0)));
}

CURLcode Session::sftpRemove(const std::string& path)
{
    _errorText[0] = 0;
    const SftpChannel::Reply reply = _channel->request(sftpcode::Remove, pathPacket(path), deadlineFor(0));
    return reply.status() == 0 ? CURLE_OK : sftpFailure(reply, "Could not remove the file");
}

// Sends the file under the path: opened (its folders made when they are
// missing), written with several writes under way, closed, and its time
// set to the second of its sending (none for a `sentAt` of 0); then, for a
// `filePath`, what the path holds and what the file's own name holds are
// read back, all of it asked for before the last writes are answered.
CURLcode Session::sftpSend(std::FILE* file, long long size, const std::string& path, const std::vector<std::string>& folder, std::time_t sentAt,
    const std::string& filePath, HeldFile* atTemporary, HeldFile* old)
{
    _errorText[0] = 0;
    _closeFailed = false;
    const SftpChannel::Deadline deadline = deadlineFor(size);
    const std::string openFields = SftpPacket()
                                       .text(path)
                                       .number(sftpcode::OpenWrite | sftpcode::OpenCreate | sftpcode::OpenTruncate)
                                       .number(sftpcode::AttrPermissions)
                                       .number(0644)
                                       .bytes();
    SftpChannel::Reply opened = _channel->request(sftpcode::Open, openFields, deadline);
    const long refused = opened.status();
    if (refused == static_cast<long>(sftpcode::NoSuchFile) || refused == static_cast<long>(sftpcode::Failure) || refused == 10) {
        // The folders are made from the top, those there already refusing,
        // and the file opened again, all at once.
        std::vector<uint32_t> made;
        for (size_t depth = 1; depth <= folder.size(); ++depth) {
            const std::string above = absoluteOf(std::vector<std::string>(folder.begin(), folder.begin() + static_cast<std::ptrdiff_t>(depth)));
            made.push_back(_channel->send(sftpcode::Mkdir, SftpPacket().text(above).number(sftpcode::AttrPermissions).number(0755).bytes()));
        }
        const uint32_t again = _channel->send(sftpcode::Open, openFields);
        for (const uint32_t id : made)
            _channel->wait(id, deadline);
        opened = _channel->wait(again, deadline);
    }
    const std::string handle = handleOf(opened);
    if (handle.empty())
        return sftpFailure(opened, "Upload failed");
    // Writes go while fewer than the most are under way; each answer lets
    // the next go.
    std::deque<std::pair<uint32_t, long long>> writes;
    long long offset = 0;
    long long acknowledged = 0;
    CURLcode result = CURLE_OK;
    const size_t writeBytes = PacketBytes - WriteFields - std::min(handle.size(), PacketBytes / 2);
    std::string chunk(writeBytes, '\0');
    const auto answerOldest = [&] {
        const SftpChannel::Reply reply = _channel->wait(writes.front().first, deadline);
        if (reply.status() != 0 && result == CURLE_OK) {
            // A write refused part way carries no status of its own, as
            // libcurl tells it: the free room says whether the disk is full.
            result = reply.lost != CURLE_OK ? sftpFailure(reply, "Upload failed") : (codeOf(reply.status()) == CURLE_REMOTE_DISK_FULL ? CURLE_REMOTE_DISK_FULL : CURLE_SSH);
            if (reply.lost == CURLE_OK)
                std::snprintf(_errorText, sizeof _errorText, "Upload failed: %s", statusWords(reply.status()));
        }
        acknowledged += writes.front().second;
        writes.pop_front();
        // The file's end is told by its answer.
        if (acknowledged < size)
            showProgress(size, acknowledged);
    };
    while (result == CURLE_OK && offset < size) {
        const size_t read = std::fread(chunk.data(), 1, static_cast<size_t>(std::min<long long>(static_cast<long long>(writeBytes), size - offset)), file);
        if (read == 0) {
            result = CURLE_READ_ERROR;
            std::snprintf(_errorText, sizeof _errorText, "The file could not be read");
            break;
        }
        const std::string fields = SftpPacket().text(handle).number64(static_cast<uint64_t>(offset)).text(chunk.substr(0, read)).bytes();
        writes.emplace_back(_channel->send(sftpcode::Write, fields), static_cast<long long>(read));
        offset += static_cast<long long>(read);
        if (writes.size() >= WritesInFlight)
            answerOldest();
    }
    // The close, the time and the readings go before the last writes are answered.
    const uint32_t closing = _channel->send(sftpcode::Close, pathPacket(handle));
    uint32_t timing = 0;
    uint32_t readingTemporary = 0;
    uint32_t readingOld = 0;
    if (result == CURLE_OK && sentAt != 0) {
        const auto when = static_cast<uint32_t>(sentAt);
        timing = _channel->send(sftpcode::Setstat, SftpPacket().text(path).number(sftpcode::AttrTimes).number(when).number(when).bytes());
    }
    if (result == CURLE_OK && !filePath.empty()) {
        readingTemporary = _channel->send(sftpcode::Stat, pathPacket(path));
        readingOld = _channel->send(sftpcode::Stat, pathPacket(filePath));
    }
    while (!writes.empty())
        answerOldest();
    const SftpChannel::Reply closed = _channel->wait(closing, deadline);
    const SftpChannel::Reply timed = timing ? _channel->wait(timing, deadline) : SftpChannel::Reply();
    if (readingTemporary) {
        *atTemporary = sftpHeldOf(_channel->wait(readingTemporary, deadline));
        *old = sftpHeldOf(_channel->wait(readingOld, deadline));
    }
    if (result != CURLE_OK)
        return result;
    if (closed.lost != CURLE_OK)
        return sftpFailure(closed, "Upload failed");
    if (timed.lost != CURLE_OK)
        return sftpFailure(timed, "Upload failed");
    // A server that refused to close the file may not hold it.
    _closeFailed = closed.status() != 0;
    return CURLE_OK;
}

// Renames the temporary file over the file and reads the file's attributes
// in the same exchange. Where the server offers it, the rename takes the
// old file's place in one step, so that the name never goes without a
// whole file. A server that refuses the rename (OpenSSH's plain rename
// never goes over a file there) has the old file moved aside to `aside`
// first, the rename asked again, and the old file removed once the new one
// is in its place, or put back when the rename still fails.
CURLcode Session::sftpRenameOver(const std::string& from, const std::string& to, bool askTemporary, const std::string& aside, Held* held)
{
    _errorText[0] = 0;
    const SftpChannel::Deadline deadline = deadlineFor(0);
    const std::string renameFields = SftpPacket().text(from).text(to).bytes();
    const bool inOneStep = _channel->offersPosixRename();
    uint32_t renaming = inOneStep ? _channel->send(sftpcode::Extended, SftpPacket().text("posix-rename@openssh.com").bytes() + renameFields)
                                  : _channel->send(sftpcode::Rename, renameFields);
    uint32_t reading = _channel->send(sftpcode::Stat, pathPacket(to));
    SftpChannel::Reply renamed = _channel->wait(renaming, deadline);
    SftpChannel::Reply read = _channel->wait(reading, deadline);
    // Only a plain file under the name goes aside: a folder there is the user's.
    if (renamed.lost == CURLE_OK && renamed.status() != 0 && !aside.empty() && sftpHeldOf(read).plainFile) {
        // The old file goes aside only once the server answered; a rename
        // of one that is not there is refused and changes nothing.
        const SftpChannel::Reply movedAside = _channel->request(sftpcode::Rename, SftpPacket().text(to).text(aside).bytes(), deadline);
        if (movedAside.lost != CURLE_OK) {
            _asideKept = true;
            return sftpFailure(movedAside, "Attempt to rename failed");
        }
        if (movedAside.status() == 0) {
            renaming = _channel->send(sftpcode::Rename, renameFields);
            reading = _channel->send(sftpcode::Stat, pathPacket(to));
            renamed = _channel->wait(renaming, deadline);
            read = _channel->wait(reading, deadline);
            // Removed once the new file is in its place, else put back.
            if (renamed.status() == 0) {
                if (_channel->request(sftpcode::Remove, pathPacket(aside), deadline).status() != 0)
                    _asideKept = true;
            } else if (_channel->request(sftpcode::Rename, SftpPacket().text(aside).text(to).bytes(), deadline).status() != 0) {
                _asideKept = true;
                std::fprintf(stderr, "ftptool: the server refused the rename of %s over %s, and the file it had could not be put back from %s\n", from.c_str(),
                    to.c_str(), aside.c_str());
            }
        }
    }
    if (renamed.status() != 0) {
        const CURLcode code = sftpFailure(renamed, "Attempt to rename failed");
        return renamed.lost != CURLE_OK ? code : CURLE_QUOTE_ERROR;
    }
    // Renamed; what the file's name holds, as far as the server told, and
    // where the time tells nothing, whether the temporary name is free.
    *held = sftpHeldOf(read);
    held->temporaryUnasked = !askTemporary;
    if (askTemporary)
        held->temporaryKept = sftpHeld(from).exists;
    return CURLE_OK;
}

// Whether the folder has fewer than the bytes free, as the server's
// "statvfs@openssh.com" tells; false when it cannot tell.
bool Session::sftpLacksRoom(const std::string& path, long long bytes)
{
    if (!_channel || !_channel->alive() || !_channel->offersStatvfs())
        return false;
    const SftpChannel::Reply reply = _channel->request(sftpcode::Extended, SftpPacket().text("statvfs@openssh.com").text(path).bytes(), deadlineFor(0));
    if (reply.lost != CURLE_OK || reply.type != sftpcode::ExtendedReply)
        return false;
    SftpReader reader(reply.body);
    reader.number64();   // f_bsize
    const auto fragment = static_cast<long long>(reader.number64());
    reader.number64();   // f_blocks
    reader.number64();   // f_bfree
    const auto available = static_cast<long long>(reader.number64());
    return !reader.failed() && fragment > 0 && available * fragment < std::max(bytes, 1LL);
}

} // namespace ftptool
