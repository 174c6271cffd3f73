// A file's sending over FTP, its rename into place, and the reading back
// of what the server holds.

#include "FtpSession.h"

#include "ServerReplies.h"
#include "ToolSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace ftptool {

using lq::ftptool::Failure;

std::vector<std::string> FtpSession::readingCommands(const std::string& path) const
{
    if (_listsFacts)
        return { "*MLST " + path };
    return { "*SIZE " + path, "*MDTM " + path };
}

HeldFile FtpSession::heldIn(const std::string& path) const
{
    HeldFile held;
    if (_listsFacts) {
        const std::string reply = wholeReplyTo("MLST " + path);
        held.known = replied(reply, '2') || replied(reply, '5');
        held.exists = replied(reply, '2');
        const std::string size = factOf(reply, "size");
        held.size = held.exists && !size.empty() ? std::strtoll(size.c_str(), nullptr, 10) : -1;
        held.time = held.exists ? factOf(reply, "modify") : std::string();
        std::string type = factOf(reply, "type");
        std::transform(type.begin(), type.end(), type.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        held.plainFile = held.exists && type == "file";
        return held;
    }
    const std::string size = replyTo("SIZE " + path);
    held.known = replied(size, '2') || replied(size, '5');
    held.exists = replied(size, '2');
    held.size = held.exists ? std::strtoll(size.c_str() + 4, nullptr, 10) : -1;
    // Servers answer SIZE of a folder with a failure.
    held.plainFile = held.exists;
    const std::string time = replyTo("MDTM " + path);
    if (replied(time, '2'))
        held.time = time.substr(4);
    return held;
}

std::string FtpSession::timeText(std::time_t time) const
{
    return ftpTime(time);
}

// The upload, then commands sent together that set its time where the
// server's FEAT offers MFMT, read back what arrived and what the file's
// name holds, and take the server's digest of the upload where it offers
// one. The file's folder was made when it was first listed. To a new name
// the upload goes alone: the old name holds nothing to tell it from, and
// the server's own time serves a later upload's proof as well as one set
// here (that proof compares times read back, never our clock with the
// server's), so its arrival is proven under its name after the rename.
Outcome FtpSession::send(std::FILE* file, long long size, const std::vector<std::string>& temporary, const std::string& filePath, std::time_t mark,
    Upload* upload)
{
    const std::string temporaryPath = absolutePath(temporary);
    prepare(addressOf(temporaryPath, false));
    curl_easy_setopt(_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(_curl, CURLOPT_READDATA, file);
    curl_easy_setopt(_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(_curl, CURLOPT_TIMEOUT, wholeSeconds(size));
    curl_easy_setopt(_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(_curl, CURLOPT_XFERINFOFUNCTION, progress);
    // The data connection's socket, for the bytes the server acknowledged.
    curl_easy_setopt(_curl, CURLOPT_SOCKOPTFUNCTION, noteSocket);
    curl_easy_setopt(_curl, CURLOPT_SOCKOPTDATA, this);
    _dataSocket = -1;
    _dataClosed = false;
    _uploading = true;
    CURLcode result = perform();
    _uploading = false;
    _dataSocket = -1;
    _listedSinceUpload = false;
    if (result != CURLE_OK)
        return fault(result);
    if (_freshName) {
        upload->readBack = false;
        return Outcome();
    }
    std::vector<std::string> after;
    if (_setsTimes)
        after.push_back("*MFMT " + ftpTime(mark) + " " + temporaryPath);
    for (const std::string& path : { temporaryPath, filePath })
        for (const std::string& command : readingCommands(path))
            after.push_back(command);
    if (!_digestCommand.empty())
        after.push_back("*" + _digestCommand + " " + temporaryPath);
    result = runFtpCommands(after);
    if (result != CURLE_OK)
        return fault(result);
    upload->atTemporary = heldIn(temporaryPath);
    upload->old = heldIn(filePath);
    if (!_digestCommand.empty())
        upload->digestReply = replyTo(_digestCommand + " " + temporaryPath);
    return Outcome();
}

std::string FtpSession::digestReplyOf(const std::string& path)
{
    if (_digestCommand.empty() || runFtpCommands({ "*" + _digestCommand + " " + path }) != CURLE_OK)
        return std::string();
    return replyTo(_digestCommand + " " + path);
}

HeldFile FtpSession::markAgain(const std::string& temporaryPath, std::time_t time)
{
    std::vector<std::string> commands { "*MFMT " + ftpTime(time) + " " + temporaryPath };
    for (const std::string& command : readingCommands(temporaryPath))
        commands.push_back(command);
    if (runFtpCommands(commands) != CURLE_OK)
        return HeldFile();
    return heldIn(temporaryPath);
}

// The rename and the reading of what the file's name then holds go
// together, with the folders no address names made first. A rename the
// server refused once it took its source, over a plain file (a folder
// under the name is the user's, and stays), is asked again with the old
// file moved aside, which is removed once the new one is in its place, or
// put back; one that cannot be put back stays aside, never removed.
Outcome FtpSession::renameOver(const std::string& from, const std::string& to, const std::vector<std::string>& unreachable, bool askTemporary,
    const std::string& aside, bool digestAfter, HeldFile* held, std::string* digestReply)
{
    std::vector<std::string> commands;
    // A listing since the upload left the connection in ASCII mode, in
    // which servers refuse SIZE: binary again for the rename's reads.
    if (_listedSinceUpload)
        commands.push_back("*TYPE I");
    for (const std::string& folder : unreachable)
        commands.push_back("*MKD " + folder);
    std::vector<std::string> rename { "RNFR " + from, "RNTO " + to };
    const bool digest = digestAfter && !_digestCommand.empty();
    // Under a new name the server's digest proves the bytes, and so the
    // size; without one the size alone is asked for, the time telling
    // nothing there.
    if (!_freshName)
        for (const std::string& command : readingCommands(to))
            rename.push_back(command);
    else if (!digest)
        rename.push_back(_listsFacts ? "*MLST " + to : "*SIZE " + to);
    if (askTemporary)
        rename.push_back("*SIZE " + from);
    if (digest)
        rename.push_back("*" + _digestCommand + " " + to);
    const bool readName = !_freshName || !digest;
    const auto readAfter = [&] {
        *held = readName ? heldIn(to) : HeldFile();
        held->temporaryKept = askTemporary && replied(replyTo("SIZE " + from), '2');
        held->temporaryGone = askTemporary && replied(replyTo("SIZE " + from), '5');
        held->temporaryUnasked = !askTemporary;
        if (digest)
            *digestReply = replyTo(_digestCommand + " " + to);
    };
    std::vector<std::string> first = commands;
    first.insert(first.end(), rename.begin(), rename.end());
    CURLcode result = runFtpCommands(first);
    if (result == CURLE_QUOTE_ERROR && !aside.empty() && replied(replyTo("RNFR " + from), '3') && !replied(replyTo("RNTO " + to), '2')
        && heldIn(to).plainFile) {
        std::vector<std::string> second { "*RNFR " + to, "*RNTO " + aside, "*RNFR " + from, "*RNTO " + to };
        for (const std::string& command : rename)
            if (command.rfind("RN", 0) != 0)
                second.push_back(command);
        result = runFtpCommands(second);
        if (result != CURLE_OK) {
            // The connection failed part way: the old file may be aside,
            // and nothing tells whether its name holds a file.
            _asideKept = true;
            _lastCopyAside = true;
            return fault(result);
        }
        const bool movedAside = replied(replyTo("RNTO " + aside), '2');
        const std::string renameReply = replyTo("RNTO " + to);
        if (replied(renameReply, '2')) {
            readAfter();
            if (movedAside && runFtpCommands({ "DELE " + aside }) != CURLE_OK)
                _asideKept = true;
            return Outcome();
        }
        if (movedAside && runFtpCommands({ "RNFR " + aside, "RNTO " + to }) != CURLE_OK) {
            _asideKept = true;
            _lastCopyAside = true;
            std::fprintf(stderr, "ftptool: the server refused the rename of %s over %s, and the file it had could not be put back from %s\n", from.c_str(),
                to.c_str(), aside.c_str());
        }
        return Outcome::failed(Failure::ServerRefused, messageOf(renameReply), static_cast<int>(std::strtol(renameReply.c_str(), nullptr, 10)));
    }
    if (result != CURLE_OK)
        return fault(result);
    // The replies to the commands after the rename: the file's size and
    // time, whether the temporary name is free again, and the digest.
    readAfter();
    return Outcome();
}

// A server that closes the data connection part way (as one whose disk is
// full does) is never heard out; when it answers again, it was this file
// it would not take.
Outcome FtpSession::explainFailedUpload(const Outcome& failed, bool removalAnswered, const std::string&, long long)
{
    if (removalAnswered && failed.failure == Failure::ConnectionLost)
        return Outcome::failed(Failure::StoppedPartWay, failed.words, 0);
    return failed;
}

} // namespace ftptool
