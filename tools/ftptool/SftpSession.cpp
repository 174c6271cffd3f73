#include "SftpSession.h"

#include "HostKeyCheck.h"
#include "SftpConnections.h"
#include "SftpPacket.h"
#include "SftpReplies.h"
#include "Sessions.h"
#include "ToolSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <vector>

namespace ftptool {

namespace protocol = lq::ftptool;
using protocol::Failure;

namespace {

// Writes under way at once.
constexpr size_t WritesInFlight = 16;
// Reads under way at once as a file is read back, and the bytes each asks
// for (OpenSSH's server gives up to 256 KB a read): 2 MB on their way,
// enough to keep a fast link full.
constexpr size_t ReadsInFlight = 32;
constexpr uint32_t ReadBytes = 64 * 1024;
// The least a read asks for once a server gave fewer bytes than asked
// short of the file's end: a read short for another reason than a bound of
// the server's leaves the reads after it of a size still worth a request.
constexpr uint32_t LeastReadBytes = 4 * 1024;
// The bytes of an SSH channel packet every server takes (OpenSSH's own
// size): a write with its fields fills one, rather than spilling a few
// bytes into a second packet of their own.
constexpr size_t PacketBytes = 32768;
// A write's fields besides its handle's bytes and its data: length, type,
// id, the handle's length, offset and the data's length.
constexpr size_t WriteFields = 4 + 1 + 4 + 4 + 8 + 4;

// A status in words.
const char* statusWords(long status)
{
    static const char* const words[] = { "Success", "End of file", "No such file or directory", "Permission denied", "Operation failed",
        "Bad message from SFTP server", "Not connected to SFTP server", "Connection to SFTP server lost", "Operation not supported by SFTP server",
        "Invalid handle", "No such file or directory", "File already exists", "File is write protected", "No media", "Disk full",
        "User quota exceeded", "Unknown principle", "File lock conflict", "Directory not empty", "Not a directory", "Filename too long",
        "Link points to itself" };
    return status >= 0 && status < static_cast<long>(std::size(words)) ? words[status] : "Unknown status";
}

// The tool's word for a status the server gave.
Failure failureOf(long status)
{
    switch (status) {
    case 2:
    case 10: return Failure::Missing;
    case 3:
    case 12:
    case 17: return Failure::AccessDenied;
    case 14:
    case 15: return Failure::DiskFull;
    default: return Failure::ServerRefused;
    }
}

std::string pathPacket(const std::string& path)
{
    return SftpPacket().text(path).bytes();
}

// The handle a HANDLE reply carries; "" for another reply.
std::string handleOf(const SftpChannel::Reply& reply)
{
    if (reply.lost != SftpChannel::Loss::None || reply.type != sftpcode::Handle)
        return std::string();
    SftpReader reader(reply.body);
    return reader.text();
}

Session* make(bool first)
{
    return new SftpSession(first);
}

} // namespace

const Protocol& SftpSession::protocol()
{
    static const Protocol sftp { "SFTP", SftpConnections::SessionsPerConnection, true, true, make, SftpConnections::mostOpen };
    return sftp;
}

SftpSession::SftpSession(bool first)
    : Session(first)
{
}

SftpSession::~SftpSession()
{
    SftpConnections::leave(_channel);
}

SftpChannel::Deadline SftpSession::deadlineFor(long long bytes) const
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(wholeSeconds(bytes));
}

Outcome SftpSession::fault(const SftpChannel::Reply& reply, const std::string& what)
{
    if (reply.lost == SftpChannel::Loss::Time)
        return Outcome::failed(Failure::TimedOut, what + ": the server did not answer in time");
    if (reply.lost != SftpChannel::Loss::None)
        return Outcome::failed(Failure::ConnectionLost, what + ": the connection to the server was lost");
    const long status = reply.status();
    if (status < 0)
        return Outcome::failed(Failure::Other, what + ": an answer of the wrong kind");
    return Outcome::failed(failureOf(status), what + ": " + statusWords(status), static_cast<int>(status));
}

HeldFile SftpSession::heldOf(const SftpChannel::Reply& reply)
{
    HeldFile held;
    if (reply.lost != SftpChannel::Loss::None)
        return held;
    if (reply.type == sftpcode::Attrs) {
        SftpReader reader(reply.body);
        const SftpAttributes attributes = reader.attributes();
        held.known = held.exists = true;
        held.size = std::max(attributes.size, 0LL);
        held.time = attributes.modified >= 0 ? std::to_string(attributes.modified) : std::string();
        held.plainFile = attributes.hasPermissions && (attributes.permissions & 0170000) == 0100000;
    } else if (failureOf(reply.status()) == Failure::Missing) {
        held.known = true;
    }
    return held;
}

Outcome SftpSession::logIn()
{
    const char* knownHosts = std::getenv("LUMENQUILL_KNOWN_HOSTS");
    if (!(knownHosts && *knownHosts))
        return Outcome::failed(Failure::KnownHostsUnusable, "No known-hosts file to check the server's host key against");
    HostKeyCheck::forgetOffer();
    // A connection whose host key was new waits, not shared, in the
    // session that asked for it; this login may go on over it.
    std::shared_ptr<SftpChannel> awaitingTrust;
    if (_channel && _channel->awaitsTrust())
        awaitingTrust = std::move(_channel);
    SftpConnections::leave(_channel);
    _channel.reset();
    SftpChannel::Refusal refusal;
    _channel = SftpConnections::join(_first, &refusal, std::move(awaitingTrust));
    if (!_channel) {
        if (!refusal.knownHostsTrouble.empty())
            return Outcome::failed(Failure::KnownHostsUnusable, refusal.knownHostsTrouble);
        if (const std::string offered = HostKeyCheck::offered(); !offered.empty()) {
            _channel = std::move(refusal.awaitingTrust);
            return Outcome::failed(Failure::NewHostKey, offered);
        }
        // A failed key exchange fails the start.
        if (refusal.keyExchangeFailed && HostKeyCheck::offersOnlyNewRsa())
            return Outcome::failed(Failure::RsaOnly, "The server offers only an RSA host key signed with SHA-2");
        return Outcome::failed(refusal.code, refusal.words);
    }
    // The login folder, as the server names it.
    const SftpChannel::Reply reply = _channel->request(sftpcode::Realpath, pathPacket("."), deadlineFor(0));
    std::vector<std::string> names;
    if (reply.lost != SftpChannel::Loss::None || reply.type != sftpcode::Name || !readNames(reply.body, &names) || names.empty())
        return fault(reply, "Failure initializing sftp session");
    _entryPath = names.front();
    return Outcome();
}

// A connection that failed is made again, or shared.
Outcome SftpSession::ready()
{
    if (_channel && _channel->alive())
        return Outcome();
    SftpChannel::Refusal refusal;
    _channel = SftpConnections::replace(_channel, &refusal);
    if (_channel)
        return Outcome();
    return Outcome::failed(refusal.code, refusal.words);
}

// The names the folder holds (not "." and ".."), read no further than the
// listing's bounds: its names and bytes, its requests, the time one request
// may take for the whole of it, and the time it may go on without bringing
// a name.
Outcome SftpSession::list(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* passed)
{
    // The whole listing takes no longer than one request may: a server that
    // brings a name now and then never ends it otherwise.
    const SftpChannel::Deadline deadline = deadlineFor(0);
    const SftpChannel::Reply opened = _channel->request(sftpcode::Opendir, pathPacket(absoluteOf(folder)), deadline);
    const std::string handle = handleOf(opened);
    if (handle.empty())
        return fault(opened, "Could not open directory for reading");
    const std::string handleField = pathPacket(handle);
    Outcome result;
    size_t bytes = 0;
    size_t requests = 0;
    auto lastName = std::chrono::steady_clock::now();
    while (result) {
        if (++requests > listingRequests) {
            *passed = "went on for more than " + std::to_string(listingRequests) + " requests";
            break;
        }
        const SftpChannel::Reply read = _channel->request(sftpcode::Readdir, handleField, deadline);
        if (read.status() == static_cast<long>(sftpcode::EndOfFile))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            *passed = "took more than " + std::to_string(wholeSeconds(0)) + " seconds";
            break;
        }
        std::vector<std::string> got;
        if (read.lost != SftpChannel::Loss::None || read.type != sftpcode::Name || !readNames(read.body, &got)) {
            result = fault(read, "Could not read directory");
            break;
        }
        for (const std::string& name : got) {
            bytes += name.size() + 1;
            if (name != "." && name != ".." && !name.empty())
                names->push_back(name);
        }
        if (!got.empty()) {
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
    // A listing that ran out of time is closed without waiting for the answer.
    if (std::chrono::steady_clock::now() < deadline)
        _channel->request(sftpcode::Close, handleField, deadline);
    else
        _channel->send(sftpcode::Close, handleField);
    if (!passed->empty())
        return Outcome::failed(Failure::ListingUnbounded, *passed);
    return result;
}

HeldFile SftpSession::heldAt(const std::string& path)
{
    return heldOf(_channel->request(sftpcode::Stat, pathPacket(path), deadlineFor(0)));
}

bool SftpSession::isFolder(const std::string& path)
{
    const SftpChannel::Reply reply = _channel->request(sftpcode::Stat, pathPacket(path), deadlineFor(0));
    if (reply.lost != SftpChannel::Loss::None || reply.type != sftpcode::Attrs)
        return false;
    const SftpAttributes attributes = SftpReader(reply.body).attributes();
    return attributes.hasPermissions && (attributes.permissions & 0170000) == 0040000;
}

Outcome SftpSession::removeFile(const std::string& path)
{
    const SftpChannel::Reply reply = _channel->request(sftpcode::Remove, pathPacket(path), deadlineFor(0));
    return reply.status() == 0 ? Outcome() : fault(reply, "Could not remove the file");
}

Outcome SftpSession::write(std::FILE* file, long long size, const std::string& path, const std::vector<std::string>& folder, std::time_t mark,
    const std::string& filePath, Upload* upload)
{
    const SftpChannel::Deadline deadline = deadlineFor(size);
    const std::string openFields = SftpPacket()
                                       .text(path)
                                       .number(sftpcode::OpenWrite | sftpcode::OpenCreate | sftpcode::OpenTruncate)
                                       .number(sftpcode::AttrPermissions)
                                       .number(0644)
                                       .bytes();
    SftpChannel::Reply opened = _channel->request(sftpcode::Open, openFields, deadline);
    const long refused = opened.status();
    if (refused == static_cast<long>(sftpcode::NoSuchFile) || refused == static_cast<long>(sftpcode::Failure) || refused == static_cast<long>(sftpcode::NoSuchPath)) {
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
        return fault(opened, "Upload failed");
    // Writes go while fewer than the most are under way; each answer lets
    // the next go.
    std::deque<std::pair<uint32_t, long long>> writes;
    long long offset = 0;
    long long acknowledged = 0;
    Outcome result;
    const size_t writeBytes = PacketBytes - WriteFields - std::min(handle.size(), PacketBytes / 2);
    std::string chunk(writeBytes, '\0');
    const auto answerOldest = [&] {
        const SftpChannel::Reply reply = _channel->wait(writes.front().first, deadline);
        if (reply.status() != 0 && result) {
            // A write refused part way: its status says whether the disk is
            // full; any other, that the server stopped taking the file.
            if (reply.lost != SftpChannel::Loss::None)
                result = fault(reply, "Upload failed");
            else if (failureOf(reply.status()) == Failure::DiskFull)
                result = Outcome::failed(Failure::DiskFull, std::string("Upload failed: ") + statusWords(reply.status()), static_cast<int>(reply.status()));
            else
                result = Outcome::failed(Failure::StoppedPartWay, std::string("Upload failed: ") + statusWords(reply.status()));
        }
        acknowledged += writes.front().second;
        writes.pop_front();
        // The file's end is told by its answer.
        if (acknowledged < size)
            showProgress(size, acknowledged, protocol::StatConfirmed);
    };
    // A cancelled publication sends no further piece.
    while (result && offset < size && !uploadsStopped()) {
        const size_t read = std::fread(chunk.data(), 1, static_cast<size_t>(std::min<long long>(static_cast<long long>(writeBytes), size - offset)), file);
        if (read == 0) {
            result = Outcome::failed(Failure::Unreadable, "The file could not be read");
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
    if (result && mark != 0) {
        const auto when = static_cast<uint32_t>(mark);
        timing = _channel->send(sftpcode::Setstat, SftpPacket().text(path).number(sftpcode::AttrTimes).number(when).number(when).bytes());
    }
    if (result && !filePath.empty()) {
        readingTemporary = _channel->send(sftpcode::Stat, pathPacket(path));
        readingOld = _channel->send(sftpcode::Stat, pathPacket(filePath));
    }
    while (!writes.empty())
        answerOldest();
    const SftpChannel::Reply closed = _channel->wait(closing, deadline);
    const SftpChannel::Reply timed = timing ? _channel->wait(timing, deadline) : SftpChannel::Reply();
    if (readingTemporary) {
        upload->atTemporary = heldOf(_channel->wait(readingTemporary, deadline));
        upload->old = heldOf(_channel->wait(readingOld, deadline));
    }
    if (!result)
        return result;
    if (closed.lost != SftpChannel::Loss::None)
        return fault(closed, "Upload failed");
    if (timed.lost != SftpChannel::Loss::None)
        return fault(timed, "Upload failed");
    // A server that refused to close the file may not hold it.
    upload->closeFailed = closed.status() != 0;
    return Outcome();
}

Outcome SftpSession::send(std::FILE* file, long long size, const std::vector<std::string>& temporary, const std::string& filePath, std::time_t mark,
    Upload* upload)
{
    std::vector<std::string> folder = baseParts;
    folder.insert(folder.end(), temporary.begin(), temporary.end() - 1);
    return write(file, size, absolutePath(temporary), folder, mark, filePath, upload);
}

HeldFile SftpSession::markAgain(const std::string& temporaryPath, std::time_t time)
{
    const auto when = static_cast<uint32_t>(time);
    _channel->send(sftpcode::Setstat, SftpPacket().text(temporaryPath).number(sftpcode::AttrTimes).number(when).number(when).bytes());
    return heldOf(_channel->request(sftpcode::Stat, pathPacket(temporaryPath), deadlineFor(0)));
}

// The rename goes with the read of the file's attributes. Where the server
// offers it, the rename takes the old file's place in one step, so that
// the name never goes without a whole file. A server that refuses the
// rename (OpenSSH's plain rename never goes over a file there) has the old
// file moved aside first, once it answered (a rename of one that is not
// there is refused and changes nothing), the rename asked again, and the
// old file removed once the new one is in its place, or put back.
Outcome SftpSession::renameOver(const std::string& from, const std::string& to, const std::vector<std::string>&, bool askTemporary,
    const std::string& aside, bool, HeldFile* held, std::string*)
{
    const SftpChannel::Deadline deadline = deadlineFor(0);
    const std::string renameFields = SftpPacket().text(from).text(to).bytes();
    const bool inOneStep = _channel->offersPosixRename();
    uint32_t renaming = inOneStep ? _channel->send(sftpcode::Extended, SftpPacket().text("posix-rename@openssh.com").bytes() + renameFields)
                                  : _channel->send(sftpcode::Rename, renameFields);
    uint32_t reading = _channel->send(sftpcode::Stat, pathPacket(to));
    SftpChannel::Reply renamed = _channel->wait(renaming, deadline);
    SftpChannel::Reply read = _channel->wait(reading, deadline);
    // Only a plain file under the name goes aside: a folder there is the user's.
    if (renamed.lost == SftpChannel::Loss::None && renamed.status() != 0 && !aside.empty() && heldOf(read).plainFile) {
        const SftpChannel::Reply movedAside = _channel->request(sftpcode::Rename, SftpPacket().text(to).text(aside).bytes(), deadline);
        if (movedAside.lost != SftpChannel::Loss::None) {
            _asideKept = true;
            _lastCopyAside = true;
            return fault(movedAside, "Attempt to rename failed");
        }
        if (movedAside.status() == 0) {
            renaming = _channel->send(sftpcode::Rename, renameFields);
            reading = _channel->send(sftpcode::Stat, pathPacket(to));
            renamed = _channel->wait(renaming, deadline);
            read = _channel->wait(reading, deadline);
            if (renamed.status() == 0) {
                if (_channel->request(sftpcode::Remove, pathPacket(aside), deadline).status() != 0)
                    _asideKept = true;
            } else if (_channel->request(sftpcode::Rename, SftpPacket().text(aside).text(to).bytes(), deadline).status() != 0) {
                _asideKept = true;
                _lastCopyAside = true;
                std::fprintf(stderr, "ftptool: the server refused the rename of %s over %s, and the file it had could not be put back from %s\n", from.c_str(),
                    to.c_str(), aside.c_str());
            }
        }
    }
    if (renamed.status() != 0) {
        Outcome refused = fault(renamed, "Attempt to rename failed");
        if (renamed.lost == SftpChannel::Loss::None && refused.failure != Failure::AccessDenied)
            refused.failure = Failure::ServerRefused;
        return refused;
    }
    // Renamed; what the file's name holds, as far as the server told, and
    // where the time tells nothing, whether the temporary name is free.
    *held = heldOf(read);
    held->temporaryUnasked = !askTemporary;
    if (askTemporary) {
        const HeldFile left = heldAt(from);
        held->temporaryKept = left.exists;
        held->temporaryGone = left.known && !left.exists;
    }
    return Outcome();
}

// OpenSSH's SFTP server says no more than "Failure" when its disk is full:
// the free room of the folder tells.
Outcome SftpSession::explainFailedUpload(const Outcome& failed, bool, const std::string& folder, long long size)
{
    if (failed.failure != Failure::AccessDenied && failed.failure != Failure::DiskFull && lacksRoom(folder, size))
        return Outcome::failed(Failure::DiskFull, "The server's disk is full");
    return failed;
}

bool SftpSession::lacksRoom(const std::string& path, long long bytes)
{
    if (!_channel || !_channel->alive() || !_channel->offersStatvfs())
        return false;
    const SftpChannel::Reply reply = _channel->request(sftpcode::Extended, SftpPacket().text("statvfs@openssh.com").text(path).bytes(), deadlineFor(0));
    if (reply.lost != SftpChannel::Loss::None || reply.type != sftpcode::ExtendedReply)
        return false;
    SftpReader reader(reply.body);
    reader.number64();   // f_bsize
    const auto fragment = static_cast<long long>(reader.number64());
    reader.number64();   // f_blocks
    reader.number64();   // f_bfree
    const auto available = static_cast<long long>(reader.number64());
    return !reader.failed() && fragment > 0 && available * fragment < std::max(bytes, 1LL);
}

Outcome SftpSession::readSmall(const std::string& path, size_t most, std::string* bytes, bool* exists)
{
    bytes->clear();
    *exists = false;
    const SftpChannel::Deadline deadline = deadlineFor(0);
    const SftpChannel::Reply opened = _channel->request(sftpcode::Open, SftpPacket().text(path).number(sftpcode::OpenRead).number(0).bytes(), deadline);
    if (opened.lost == SftpChannel::Loss::None && failureOf(opened.status()) == Failure::Missing && opened.status() >= 0)
        return Outcome();
    const std::string handle = handleOf(opened);
    if (handle.empty())
        return fault(opened, "The mark could not be opened");
    Outcome result;
    while (bytes->size() < most) {
        const SftpChannel::Reply read = _channel->request(sftpcode::Read,
            SftpPacket().text(handle).number64(bytes->size()).number(static_cast<uint32_t>(most - bytes->size())).bytes(), deadline);
        if (read.status() == static_cast<long>(sftpcode::EndOfFile))
            break;
        if (read.lost != SftpChannel::Loss::None || read.type != sftpcode::Data) {
            result = fault(read, "The mark could not be read");
            break;
        }
        SftpReader reader(read.body);
        const std::string data = reader.text();
        // A read that gives nothing and no end would never end.
        if (reader.failed() || data.empty() || data.size() > most - bytes->size()) {
            result = Outcome::failed(Failure::Other, "The mark could not be read: an answer of the wrong kind");
            break;
        }
        *bytes += data;
    }
    _channel->request(sftpcode::Close, pathPacket(handle), deadline);
    *exists = static_cast<bool>(result);
    return result;
}

// The reads go several at once, each for the bytes after the one before,
// and their data is handed on in order as it comes. A read that brings
// fewer bytes than asked (a server's own bound on a read, or the file's
// end) has the rest of its bytes asked for at once, ahead of the reads
// after it, which stay under way; the reads asked from then on ask for no
// more than the server gave.
Outcome SftpSession::readBack(const std::string& path, long long size, const std::function<bool(const char*, size_t)>& take, bool* exists)
{
    *exists = false;
    const SftpChannel::Deadline deadline = deadlineFor(std::max(size, 0LL));
    const SftpChannel::Reply opened = _channel->request(sftpcode::Open, SftpPacket().text(path).number(sftpcode::OpenRead).number(0).bytes(), deadline);
    if (opened.lost == SftpChannel::Loss::None && failureOf(opened.status()) == Failure::Missing && opened.status() >= 0)
        return Outcome();
    const std::string handle = handleOf(opened);
    if (handle.empty())
        return fault(opened, "The file could not be opened");
    *exists = true;
    struct Asked {
        uint32_t id;
        uint64_t offset;
        uint32_t bytes;
    };
    std::deque<Asked> reads;
    const auto ask = [&](uint64_t offset, uint32_t bytes) {
        return Asked { _channel->send(sftpcode::Read, SftpPacket().text(handle).number64(offset).number(bytes).bytes()), offset, bytes };
    };
    uint64_t next = 0;
    uint32_t readBytes = ReadBytes;
    bool atEnd = false;
    Outcome result;
    const auto askMore = [&] {
        while (!atEnd && reads.size() < ReadsInFlight) {
            reads.push_back(ask(next, readBytes));
            next += readBytes;
        }
    };
    const auto drain = [&] {
        while (!reads.empty()) {
            _channel->wait(reads.front().id, deadline);
            reads.pop_front();
        }
    };
    askMore();
    while (!reads.empty()) {
        const Asked asked = reads.front();
        reads.pop_front();
        SftpChannel::Reply read = _channel->wait(asked.id, deadline);
        if (read.status() == static_cast<long>(sftpcode::EndOfFile)) {
            atEnd = true;
            drain();
            break;
        }
        if (read.lost != SftpChannel::Loss::None || read.type != sftpcode::Data) {
            result = fault(read, "The file could not be read back");
            drain();
            break;
        }
        SftpReader reader(std::move(read.body));
        const std::string_view data = reader.textView();
        // A read that gives nothing and no end would never end.
        if (reader.failed() || data.empty() || data.size() > asked.bytes) {
            result = Outcome::failed(Failure::Other, "The file could not be read back: an answer of the wrong kind");
            drain();
            break;
        }
        if (!take(data.data(), data.size())) {
            drain();
            break;
        }
        if (data.size() < asked.bytes) {
            const auto given = static_cast<uint32_t>(data.size());
            // Short of the file's end, the server's own bound on a read.
            if (size < 0 || static_cast<long long>(asked.offset + given) < size)
                readBytes = std::min(readBytes, std::max(given, LeastReadBytes));
            // The rest of this read, in reads of the size the server gives,
            // first in line.
            std::vector<Asked> rest;
            for (uint32_t at = given; at < asked.bytes; at += std::min(readBytes, asked.bytes - at))
                rest.push_back(ask(asked.offset + at, std::min(readBytes, asked.bytes - at)));
            reads.insert(reads.begin(), rest.begin(), rest.end());
        }
        askMore();
    }
    _channel->request(sftpcode::Close, pathPacket(handle), deadline);
    return result;
}

// The server's MD5 digest of the file, where it offers "check-file"
// (draft-ietf-secsh-filexfer-extensions: the whole file, one block) or
// "md5-hash" (draft-ietf-secsh-filexfer-06).
std::string SftpSession::md5Of(const std::string& path, long long)
{
    const SftpChannel::Deadline deadline = deadlineFor(0);
    SftpChannel::Reply reply;
    if (_channel->offersCheckFile())
        reply = _channel->request(sftpcode::Extended,
            SftpPacket().text("check-file-name").text(path).text("md5").number64(0).number64(0).number(0).bytes(), deadline);
    else if (_channel->offersMd5Hash())
        reply = _channel->request(sftpcode::Extended, SftpPacket().text("md5-hash").text(path).number64(0).number64(0).text(std::string()).bytes(), deadline);
    else
        return std::string();
    if (reply.lost != SftpChannel::Loss::None || reply.type != sftpcode::ExtendedReply)
        return std::string();
    SftpReader reader(reply.body);
    const std::string algorithm = reader.text();
    // check-file's hashes follow the name of the algorithm unframed;
    // md5-hash's is a string of its own.
    std::string hash;
    if (algorithm == "md5") {
        hash = reply.body.substr(std::min(reply.body.size(), 4 + algorithm.size()));
    } else if (algorithm == "md5-hash") {
        hash = reader.text();
        if (reader.failed())
            return std::string();
    } else {
        return std::string();
    }
    if (reader.failed() || hash.size() != 16)
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (const char c : hash) {
        text.push_back(hex[static_cast<unsigned char>(c) >> 4]);
        text.push_back(hex[static_cast<unsigned char>(c) & 15]);
    }
    return text;
}

// A plain rename: SFTP's version 3 never renames over a file there.
Outcome SftpSession::moveTo(const std::string& from, const std::string& to)
{
    const SftpChannel::Reply renamed = _channel->request(sftpcode::Rename, SftpPacket().text(from).text(to).bytes(), deadlineFor(0));
    if (renamed.status() == 0)
        return Outcome();
    Outcome refused = fault(renamed, "The file could not be moved");
    if (renamed.lost == SftpChannel::Loss::None && refused.failure != Failure::AccessDenied)
        refused.failure = Failure::ServerRefused;
    return refused;
}

Outcome SftpSession::writeSmall(const std::string& path, const std::vector<std::string>& folder, const std::string& content)
{
    std::string bytes = content;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(bytes.data(), bytes.size(), "rb"), std::fclose);
    if (!file)
        return Outcome::failed(Failure::Other, "The mark could not be made");
    Upload unread;
    const Outcome written = write(file.get(), static_cast<long long>(bytes.size()), path, folder, 0, std::string(), &unread);
    if (written && unread.closeFailed)
        return Outcome::failed(Failure::Other, "The server failed to close the mark");
    return written;
}

} // namespace ftptool
