// A file's sending and the proof of its arrival.

#include "Session.h"

#include "ArrivalProof.h"
#include "SftpPacket.h"

#include "FolderNames.h"
#include "RemoteNames.h"
#include "ServerDigest.h"
#include "ServerReplies.h"
#include "ToolOutput.h"
#include "ToolSettings.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace ftptool {

namespace protocol = lq::ftptool;

namespace {

// Whether a failed upload left the session able to take commands.
bool sessionAlive(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_PEER_FAILED_VERIFICATION:
        return false;
    default:
        return true;
    }
}

// The answer a PUT's failure to prove its arrival gives.
std::string unconfirmed(const std::string& what)
{
    return failure(CURLcode(0), std::string(protocol::Unconfirmed) + what);
}

} // namespace

// "+GONE <path>": the temporary file is no longer on the server. While the
// file it was to replace stays aside under the temporary file's name, the
// program keeps that name, and its next publication removes both.
void Session::sayGone(const std::vector<std::string>& temporary)
{
    if (!_asideKept)
        reply(std::string(protocol::Gone) + " " + escapedPath(temporary));
}

// The commands that read what the server holds under a path (FTP): its
// size and time, in MLST's one reply where the server gives both there.
std::vector<std::string> Session::readingCommands(const std::string& path) const
{
    if (_listsFacts)
        return { "*MLST " + path };
    return { "*SIZE " + path, "*MDTM " + path };
}

// What the replies to those commands, in the request that just ran, told
// of the path.
HeldFile Session::heldIn(const std::string& path) const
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

// Renames the temporary file over the file (components below the base
// folder) and reads what the server then holds under the file's name, in
// the same exchange: at once where the server replaces a file on rename.
// A server that refuses the rename (as one that never renames over a file
// it holds) has its old file moved aside to `aside` first, the rename asked
// again, and the old file removed once the new one is in its place, or put
// back when the rename still fails: the file's name never loses its file for
// a refused rename. Folders an address could not name are made first. Over
// FTP the temporary name is asked about too when `askTemporary` says so
// (its time unknown, nothing else can tell the rename was done).
CURLcode Session::renameOver(const std::string& from, const std::vector<std::string>& parts, const std::vector<std::string>& folders, bool askTemporary,
    const std::string& aside, const std::string& digestCommand, HeldFile* held, std::string* digestReply)
{
    const std::string to = absolutePath(parts);
    if (sftp)
        return sftpRenameOver(from, to, askTemporary, aside, held);
    std::vector<std::string> commands;
    for (const std::string& folder : folders)
        commands.push_back("*MKD " + folder);
    std::vector<std::string> rename { "RNFR " + from, "RNTO " + to };
    for (const std::string& command : readingCommands(to))
        rename.push_back(command);
    if (askTemporary)
        rename.push_back("*SIZE " + from);
    if (!digestCommand.empty())
        rename.push_back("*" + digestCommand + " " + to);
    const auto readAfter = [&] {
        *held = heldIn(to);
        held->temporaryKept = askTemporary && replied(replyTo("SIZE " + from), '2');
        held->temporaryUnasked = !askTemporary;
        if (!digestCommand.empty())
            *digestReply = replyTo(digestCommand + " " + to);
    };
    std::vector<std::string> first = commands;
    first.insert(first.end(), rename.begin(), rename.end());
    CURLcode result = runFtpCommands(first);
    // Only a rename refused once the server took its source, over a plain
    // file (a folder under the name is the user's, and stays), is asked again.
    if (result == CURLE_QUOTE_ERROR && !aside.empty() && replied(replyTo("RNFR " + from), '3') && !replied(replyTo("RNTO " + to), '2')
        && heldIn(to).plainFile) {
        std::vector<std::string> second { "*RNFR " + to, "*RNTO " + aside, "*RNFR " + from, "*RNTO " + to };
        for (const std::string& command : rename)
            if (command.rfind("RN", 0) != 0)
                second.push_back(command);
        result = runFtpCommands(second);
        if (result != CURLE_OK) {
            // The connection failed part way: the old file may be aside.
            _asideKept = true;
            return result;
        }
        const bool movedAside = replied(replyTo("RNTO " + aside), '2');
        const std::string renameReply = replyTo("RNTO " + to);
        if (replied(renameReply, '2')) {
            readAfter();
            if (movedAside && runFtpCommands({ removeCommand(aside, false) }) != CURLE_OK)
                _asideKept = true;
            return CURLE_OK;
        }
        if (movedAside && runFtpCommands({ "RNFR " + aside, "RNTO " + to }) != CURLE_OK) {
            _asideKept = true;
            std::fprintf(stderr, "ftptool: the server refused the rename of %s over %s, and the file it had could not be put back from %s\n", from.c_str(),
                to.c_str(), aside.c_str());
        }
        _serverLine = messageOf(renameReply);
        return CURLE_QUOTE_ERROR;
    }
    if (result != CURLE_OK)
        return result;
    // The replies to the commands after the rename: the file's size and
    // time, whether the temporary name is free again, and the digest.
    readAfter();
    return CURLE_OK;
}

// Removes the temporary file, saying "+GONE" once it is gone.
void Session::removeTemporary(const std::vector<std::string>& temporary)
{
    if (removeFile(absolutePath(temporary)) == CURLE_OK)
        sayGone(temporary);
}

// The upload's time set anew at its temporary name, and what the name then holds.
HeldFile Session::markAgain(const std::string& temporaryPath, std::time_t time)
{
    if (sftp) {
        const SftpChannel::Deadline deadline = deadlineFor(0);
        const auto when = static_cast<uint32_t>(time);
        _channel->send(sftpcode::Setstat, SftpPacket().text(temporaryPath).number(sftpcode::AttrTimes).number(when).number(when).bytes());
        return sftpHeldOf(_channel->request(sftpcode::Stat, SftpPacket().text(temporaryPath).bytes(), deadline));
    }
    std::vector<std::string> commands { "*MFMT " + ftpTime(time) + " " + temporaryPath };
    for (const std::string& command : readingCommands(temporaryPath))
        commands.push_back(command);
    if (runFtpCommands(commands) != CURLE_OK)
        return HeldFile();
    return heldIn(temporaryPath);
}

// The answer to a PUT the server said it stored: "+OK PUT" when the
// proofs hold (see ArrivalProof) and a name servers may change is in its
// folder's listing as sent. Anything else is found out from more requests,
// which only an unconfirmed file costs. The temporary file, if the server
// kept it, is removed; "+GONE" says when it is gone.
std::string Session::confirmStored(const std::vector<std::string>& parts, const std::vector<std::string>& temporary, HeldFile held, const ArrivalProof& proof)
{
    const bool addressed = std::all_of(parts.begin(), parts.end(), addressable);
    if (!held.known && sftp) {
        const HeldFile read = sftpHeld(absolutePath(parts));
        if (read.known) {
            const bool kept = held.temporaryKept;
            const bool unasked = held.temporaryUnasked;
            held = read;
            held.time.clear();
            held.temporaryKept = kept;
            held.temporaryUnasked = unasked;
        }
    } else if (!held.known && addressed) {
        // A server that would not answer SIZE among the commands (one in
        // ASCII mode) may in a request of its own.
        prepare(addressOf(parts, false));
        curl_easy_setopt(_curl, CURLOPT_NOBODY, 1L);
        const CURLcode probe = perform();
        curl_off_t length = -1;
        curl_easy_getinfo(_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (probe == CURLE_REMOTE_FILE_NOT_FOUND || probe == CURLE_FTP_COULDNT_RETR_FILE) {
            held.known = true;
            held.exists = false;
        } else if (probe == CURLE_OK && length >= 0) {
            held.known = held.exists = true;
            held.size = static_cast<long long>(length);
        }
    }
    const long long size = proof.sent();
    const ArrivalProof::Verdict verdict = proof.afterRename(held);
    // The old file, kept where the new one should be: the rename was not done.
    if (verdict == ArrivalProof::Verdict::NotRenamed) {
        // The temporary name was not asked about with the rename: it is now.
        if (held.temporaryUnasked && !sftp && runFtpCommands({ "*SIZE " + absolutePath(temporary) }) == CURLE_OK)
            held.temporaryKept = replied(replyTo("SIZE " + absolutePath(temporary)), '2');
        else if (held.temporaryUnasked && sftp)
            held.temporaryKept = sftpHeld(absolutePath(temporary)).exists;
        if (held.temporaryKept)
            removeTemporary(temporary);
        else
            sayGone(temporary);
        return held.size == size ? unconfirmed(std::string(protocol::OtherFile)) : unconfirmed(std::to_string(held.size) + std::string(protocol::HeldBytes));
    }
    // A name a server may change is proven by its folder's listing (a
    // listing's lines cannot show a name holding a line end, and over FTP
    // no address names a folder holding a control character).
    const std::string& name = parts.back();
    const std::vector<std::string> folder(parts.begin(), parts.end() - 1);
    const bool listed = mayBeChanged(name) && name.find_first_of("\r\n") == std::string::npos && std::all_of(folder.begin(), folder.end(), addressable);
    std::vector<std::string> names;
    bool namesRead = false;
    bool namesListed = false;
    std::string why;
    const auto listFolder = [&] {
        if (!namesRead) {
            namesRead = true;
            std::vector<std::string> whole = baseParts;
            whole.insert(whole.end(), folder.begin(), folder.end());
            namesListed = std::all_of(folder.begin(), folder.end(), addressable) && listNames(whole, &names, &why);
        }
        return namesListed;
    };
    const auto holds = [&](const std::string& item) { return std::find(names.begin(), names.end(), item) != names.end(); };
    if (verdict == ArrivalProof::Verdict::Arrived && held.size == size && (!listed || (listFolder() && holds(name)))) {
        sayGone(temporary);
        return answered(protocol::Put);
    }
    // The folder's listing tells the rest: whether the temporary file is
    // still there, and a name like the file's.
    const bool listable = listFolder();
    if (!held.known && listable && holds(name)) {
        held = HeldFile();
        held.known = held.exists = true;
    }
    // A server that tells no size at all is taken at its listing.
    if (held.exists && held.size < 0) {
        sayGone(temporary);
        return answered(protocol::Put);
    }
    // Where the listing cannot tell, the program keeps the temporary name
    // and discards it at its next publication.
    if (listable && std::vector<std::string>(temporary.begin(), temporary.end() - 1) == folder
        && (!holds(temporary.back()) || removeFile(absolutePath(temporary)) == CURLE_OK))
        sayGone(temporary);
    for (const std::string& item : names) {
        std::vector<std::string> local = folder;
        local.push_back(item);
        if (likeName(name, item) && !heldHere(local))
            return unconfirmed(std::string(protocol::HeldElsewhere) + escaped(item));
    }
    if (held.exists && held.size != size)
        return unconfirmed(std::to_string(held.size) + std::string(protocol::HeldBytes));
    return unconfirmed(std::string(protocol::HeldNone));
}

std::string Session::put(const std::string& argument)
{
    // "<path> <temporary path>"
    const size_t space = argument.find(' ');
    std::vector<std::string> parts;
    std::vector<std::string> temporary;
    if (space == std::string::npos || !splitPath(argument.substr(0, space), &parts, false, true)
        || !splitPath(argument.substr(space + 1), &temporary, false, true) || !protocol::isTemporaryName(temporary.back())) {
        return failure(CURLE_URL_MALFORMAT, "Refused path: " + argument);
    }
    // The temporary file goes into the file's folder, or over FTP into a
    // folder above it an address can name; the folders below that are
    // made by commands.
    const std::vector<std::string> folders(parts.begin(), parts.end() - 1);
    const std::vector<std::string> temporaryFolder(temporary.begin(), temporary.end() - 1);
    if (temporaryFolder.size() > folders.size() || !std::equal(temporaryFolder.begin(), temporaryFolder.end(), folders.begin())
        || !std::all_of(temporaryFolder.begin(), temporaryFolder.end(), addressable)) {
        return failure(CURLE_URL_MALFORMAT, "Refused path: " + argument);
    }
    if (!_connected) {
        return failure(CURLE_SEND_ERROR, "Not _connected");
    }
    if (std::string why; sftp && !sftpReady(&why))
        return why;
    std::string local;
    for (const std::string& part : parts)
        local += (local.empty() ? "" : "/") + part;
    FILE* file = std::fopen(local.c_str(), "rb");
    long long size = -1;
    if (file && std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (!file || size < 0) {
        const std::string why = std::strerror(errno);
        if (file)
            std::fclose(file);
        return failure(CURLE_READ_ERROR, why);
    }
    std::rewind(file);
    // A name the server's folder holds is never written over: not ours. A
    // folder whose listing would not end takes no file.
    std::string unlisted;
    if (nameTaken(temporaryFolder, temporary.back(), &unlisted)) {
        std::fclose(file);
        if (unlisted.empty())
            return unconfirmed(std::string(protocol::TemporaryTaken));
        // Nothing was made under the temporary name.
        sayGone(temporary);
        return unlisted;
    }
    // Nor is the name the old file would be moved aside to.
    std::vector<std::string> aside = temporaryFolder;
    aside.push_back(protocol::asideName(temporary.back()));
    const bool asideFree = !nameTaken(temporaryFolder, aside.back(), &unlisted);
    _asideKept = false;
    std::vector<std::string> unreachable;
    for (size_t i = temporaryFolder.size(); i < folders.size(); ++i)
        unreachable.push_back(absolutePath(std::vector<std::string>(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i) + 1)));

    const std::string temporaryPath = absolutePath(temporary);
    const std::string filePath = absolutePath(parts);
    // The upload takes the second of its sending as its time where the
    // server keeps times it is given (SFTP's SETSTAT, FTP's MFMT), in the
    // exchange that reads back what the temporary name and the file's name
    // hold; a rename keeps it, so the file renamed into place must bear it.
    const std::time_t sentAt = std::time(nullptr);
    ArrivalProof proof(size);
    HeldFile atTemporary;
    HeldFile old;
    _lastPercent = -1;
    CURLcode result = CURLE_OK;
    if (sftp) {
        std::vector<std::string> folderPath = baseParts;
        folderPath.insert(folderPath.end(), temporaryFolder.begin(), temporaryFolder.end());
        result = sftpSend(file, size, temporaryPath, folderPath, sentAt, filePath, &atTemporary, &old);
    } else {
        // The file's folder was made when it was first listed.
        prepare(addressOf(temporary, false));
        curl_easy_setopt(_curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(_curl, CURLOPT_READDATA, file);
        curl_easy_setopt(_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        curl_easy_setopt(_curl, CURLOPT_TIMEOUT, wholeSeconds(size));
        curl_easy_setopt(_curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(_curl, CURLOPT_XFERINFOFUNCTION, progress);
        result = perform();
    }
    std::fclose(file);
    // Over FTP commands sent together set the upload's time and read back
    // what arrived, what the file's name holds, and the server's digest of
    // the upload where it offers one.
    if (result == CURLE_OK && !sftp) {
        std::vector<std::string> after;
        if (_setsTimes)
            after.push_back("*MFMT " + ftpTime(sentAt) + " " + temporaryPath);
        for (const std::string& path : { temporaryPath, filePath })
            for (const std::string& command : readingCommands(path))
                after.push_back(command);
        if (!_digestCommand.empty())
            after.push_back("*" + _digestCommand + " " + temporaryPath);
        result = runFtpCommands(after);
        atTemporary = heldIn(temporaryPath);
        old = heldIn(filePath);
    }
    if (result == CURLE_OK) {
        // An SFTP server that failed to close the file may not hold it.
        if (_closeFailed) {
            removeTemporary(temporary);
            return unconfirmed(std::string(protocol::NotClosed));
        }
        const std::string digestReply = _digestCommand.empty() ? std::string() : replyTo(_digestCommand + " " + temporaryPath);
        proof.setBeforeRename(atTemporary, old);
        // The old file bears the very time the upload took (sent in the same
        // second): where the server kept that time, the second before goes
        // in its place.
        const std::string marked = sftp ? std::to_string(static_cast<long long>(sentAt)) : ftpTime(sentAt);
        if (!proof.timeTells() && !old.time.empty() && old.time == atTemporary.time && atTemporary.time == marked && (sftp || _setsTimes)) {
            atTemporary = markAgain(temporaryPath, sentAt - 1);
            proof.setBeforeRename(atTemporary, old);
        }
        if (const std::string refusal = proof.temporaryRefusal(); !refusal.empty()) {
            if (atTemporary.exists)
                removeTemporary(temporary);
            else
                sayGone(temporary);
            return unconfirmed(refusal);
        }
        // The server's digest of the upload, where it offers one; one it
        // refuses, or gives in another length, leaves the size as the proof.
        const EVP_MD* algorithm = replied(digestReply, '2') ? digestAlgorithm(_digestCommand, digestReply.substr(4)) : nullptr;
        bool digestMatched = false;
        if (algorithm) {
            const std::string held = digestIn(digestReply.substr(4), static_cast<size_t>(EVP_MD_get_size(algorithm)) * 2);
            if (!held.empty() && held != fileDigest(local, algorithm)) {
                removeTemporary(temporary);
                return unconfirmed(std::string(protocol::OtherDigest));
            }
            digestMatched = !held.empty();
            if (!digestMatched)
                std::fprintf(stderr, "ftptool: %s: the server's %s answer holds no digest of the length its algorithm gives (\"%s\"); the file is proven by its size\n",
                    local.c_str(), _digestCommand.c_str(), messageOf(digestReply).c_str());
        } else if (!_digestCommand.empty()) {
            std::fprintf(stderr, "ftptool: %s: the server offers %s and did not answer it with a digest (\"%s\"); the file is proven by its size\n", local.c_str(),
                _digestCommand.c_str(), messageOf(digestReply).c_str());
        }
        // Where the time cannot tell the upload from the old file, the
        // temporary name is asked about after the rename, and the server's
        // digest taken of the file's name.
        const bool timeTells = proof.timeTells();
        if (!timeTells)
            std::fprintf(stderr, "ftptool: %s: the server keeps no time that tells the upload from the file it replaces%s\n", local.c_str(),
                digestMatched ? "; the file is proven by the server's digest under its name" : "; the file is proven by its size and its freed temporary name");
        HeldFile held;
        std::string digestAfter;
        result = renameOver(temporaryPath, parts, unreachable, !timeTells, asideFree ? absolutePath(aside) : std::string(),
            digestMatched && !timeTells && !sftp ? _digestCommand : std::string(), &held, &digestAfter);
        if (result == CURLE_OK) {
            if (!digestAfter.empty() && replied(digestAfter, '2')) {
                const std::string named = digestIn(digestAfter.substr(4), static_cast<size_t>(EVP_MD_get_size(algorithm)) * 2);
                held.digestDiffers = !named.empty() && named != fileDigest(local, algorithm);
            }
            return confirmStored(parts, temporary, held, proof);
        }
    }
    std::string answer = failure(result);
    const std::string words = _errorText[0] ? _errorText : curl_easy_strerror(result);
    if (sessionAlive(result)) {
        // What did not arrive whole goes; the old file was never touched.
        const std::vector<std::string> folder(temporary.begin(), temporary.end() - 1);
        const CURLcode removal = removeFile(absolutePath(temporary));
        if (removal == CURLE_OK)
            sayGone(temporary);
        const bool answers = removal == CURLE_OK || removal == CURLE_QUOTE_ERROR;
        // OpenSSH's SFTP server says no more than "Failure" when its disk
        // is full: the free room of the folder tells.
        if (sftp && result != CURLE_REMOTE_ACCESS_DENIED && sftpLacksRoom(absolutePath(folder), size))
            answer = failure(CURLE_REMOTE_DISK_FULL, "");
        // An FTP server that closes the data connection part way (as one
        // whose disk is full does) is never heard out; when it answers
        // again, it was this file it would not take.
        else if (answers && (result == CURLE_SEND_ERROR || result == CURLE_RECV_ERROR || result == CURLE_GOT_NOTHING))
            answer = failure(CURLE_PARTIAL_FILE, words);
    }
    return answer;
}

} // namespace ftptool
