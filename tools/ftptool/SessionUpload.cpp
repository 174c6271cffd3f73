// A file's sending and the proof of its arrival, whatever the protocol.

#include "Session.h"

#include "FolderNames.h"
#include "RemoteNames.h"
#include "ServerDigest.h"
#include "ServerReplies.h"
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolSettings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace ftptool {

namespace protocol = lq::ftptool;
using protocol::Failure;

namespace {

// Whether a failed upload left the session able to take commands.
bool sessionAlive(Failure failure)
{
    switch (failure) {
    case Failure::ServerNotFound:
    case Failure::NoConnection:
    case Failure::TimedOut:
    case Failure::LoginRefused:
    case Failure::HostKeyChanged:
        return false;
    default:
        return true;
    }
}

// The answer a PUT's failure to prove its arrival gives.
std::string unconfirmed(const std::string& what)
{
    return failure(Failure::Unconfirmed, what);
}

// Whether the working folder (the site as it is sent) holds the path.
bool heldHere(const std::vector<std::string>& parts)
{
    std::string local;
    for (const std::string& part : parts)
        local += (local.empty() ? "" : "/") + part;
    struct stat status {};
    return ::lstat(local.c_str(), &status) == 0;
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

void Session::sayKeptAside(const std::vector<std::string>& aside, const std::vector<std::string>& parts)
{
    if (!_lastCopyAside)
        return;
    _lastCopyAside = false;
    reply(std::string(protocol::Aside) + " " + escapedPath(aside) + " " + escapedPath(parts));
    // The copy is the program's to put back: the temporary name goes as any.
    _asideKept = false;
}

bool Session::freeName(const std::vector<std::string>& parts)
{
    const HeldFile held = heldAt(absolutePath(parts));
    return held.known && !held.exists;
}

// Removes the temporary file, saying "+GONE" once it is gone.
void Session::removeTemporary(const std::vector<std::string>& temporary)
{
    if (removeFile(absolutePath(temporary)))
        sayGone(temporary);
}

std::string Session::stoppedBeforeRename(const std::vector<std::string>& temporary)
{
    const Outcome removal = removeFile(absolutePath(temporary));
    if (!removal)
        return failure(Failure::StoppedPartWay, "The publication was cancelled before the file was put in place; its upload stays under the name of ours");
    sayGone(temporary);
    return failure(Failure::Refused, "not made: the publication was cancelled");
}

// The answer to a PUT the server said it stored: "+OK PUT" when the
// proofs hold (see ArrivalProof) and a name servers may change is in its
// folder's listing as sent. Anything else is found out from more requests,
// which only an unconfirmed file costs. The temporary file, if the server
// kept it, is removed; "+GONE" says when it is gone, and only once the
// server showed it: a temporary name nothing showed free stays on the
// program's record. `namesBefore` are the names the folder held just
// before the rename, where they were read.
std::string Session::confirmStored(const std::vector<std::string>& parts, const std::vector<std::string>& temporary, HeldFile held, const ArrivalProof& proof,
    const std::vector<std::string>* namesBefore)
{
    const bool reached = std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); });
    // A server that would not tell among the rename's requests (an FTP
    // server in ASCII mode) may in a request of its own.
    if (!held.known && reached) {
        const HeldFile read = heldAt(absolutePath(parts));
        if (read.known) {
            const bool kept = held.temporaryKept;
            const bool unasked = held.temporaryUnasked;
            const bool gone = held.temporaryGone;
            held = read;
            held.time.clear();
            held.temporaryKept = kept;
            held.temporaryUnasked = unasked;
            held.temporaryGone = gone;
        }
    }
    const long long size = proof.sent();
    ArrivalProof::Verdict verdict = proof.afterRename(held);
    // A file of the upload's size under a new name that may have held one
    // before: only the temporary name, asked about on its own where the
    // rename's requests did not tell, says whether the upload left it.
    if (verdict == ArrivalProof::Verdict::Unproven) {
        const HeldFile left = heldAt(absolutePath(temporary));
        held.temporaryKept = left.exists;
        held.temporaryGone = left.known && !left.exists;
        held.temporaryUnasked = false;
        verdict = proof.afterRename(held);
        if (verdict == ArrivalProof::Verdict::Unproven)
            return unconfirmed(std::string(protocol::RenameUnshown));
    }
    // The old file, kept where the new one should be: the rename was not done.
    if (verdict == ArrivalProof::Verdict::NotRenamed) {
        // The temporary name, where the rename's requests did not tell of
        // it, is asked about now.
        if (held.temporaryUnasked || (!held.temporaryKept && !held.temporaryGone)) {
            const HeldFile left = heldAt(absolutePath(temporary));
            held.temporaryKept = left.exists;
            held.temporaryGone = left.known && !left.exists;
        }
        if (held.temporaryKept)
            removeTemporary(temporary);
        else if (held.temporaryGone)
            sayGone(temporary);
        return held.size == size ? unconfirmed(std::string(protocol::OtherFile)) : unconfirmed(std::to_string(held.size) + std::string(protocol::HeldBytes));
    }
    // A name a server may change is proven by its folder's listing (a
    // listing's lines cannot show a name holding a line end, and over FTP
    // no address names a folder holding a control character).
    const std::string& name = parts.back();
    const std::vector<std::string> folder(parts.begin(), parts.end() - 1);
    const bool folderReached = std::all_of(folder.begin(), folder.end(), [&](const std::string& part) { return reachable(part); });
    const bool listed = mayBeChanged(name) && name.find_first_of("\r\n") == std::string::npos && folderReached;
    std::vector<std::string> names;
    bool namesRead = false;
    bool namesListed = false;
    std::string why;
    const auto listFolder = [&] {
        if (!namesRead) {
            namesRead = true;
            std::vector<std::string> whole = baseParts;
            whole.insert(whole.end(), folder.begin(), folder.end());
            namesListed = folderReached && listNames(whole, &names, &why);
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
    const bool besideTheFile = std::vector<std::string>(temporary.begin(), temporary.end() - 1) == folder;
    const bool temporaryLeft = !listable || !besideTheFile || holds(temporary.back());
    if (listable && besideTheFile && (!holds(temporary.back()) || removeFile(absolutePath(temporary))))
        sayGone(temporary);
    // A name like the file's is the server's spelling of it only when
    // nothing else explains it: the upload left its temporary name, the
    // name was in neither the folder's listing read before the run's first
    // upload into it nor the one read just before the rename, the site
    // holds no file of that name, it holds the upload (its size, and the
    // server's digest where it offers one), and no other name does. A name
    // that was there before, or came while the upload went, is someone's
    // own file, however like the file's it is.
    std::string local;
    for (const std::string& part : parts)
        local += (local.empty() ? "" : "/") + part;
    std::vector<std::string> stored;
    if (!temporaryLeft && namesBefore)
        for (const std::string& item : names) {
            std::vector<std::string> other = folder;
            other.push_back(item);
            if (likeName(name, item) && std::find(namesBefore->begin(), namesBefore->end(), item) == namesBefore->end() && !heldHere(other)
                && storedUnder(other, local, size))
                stored.push_back(item);
        }
    if (stored.size() == 1)
        return unconfirmed(std::string(protocol::HeldElsewhere) + escaped(stored.front()));
    if (held.exists && held.size != size)
        return unconfirmed(std::to_string(held.size) + std::string(protocol::HeldBytes));
    return unconfirmed(std::string(protocol::HeldNone));
}

bool Session::storedUnder(const std::vector<std::string>& other, const std::string& local, long long size)
{
    const std::vector<std::string> folder(other.begin(), other.end() - 1);
    if (FolderNames::before(folder, other.back()) != FolderNames::Before::Absent
        || !std::all_of(other.begin(), other.end(), [&](const std::string& part) { return reachable(part); }))
        return false;
    const HeldFile held = heldAt(absolutePath(other));
    if (!held.known || !held.exists || held.size != size)
        return false;
    const std::string command = digestCommand();
    if (command.empty())
        return true;
    // Where the server gives its digest of the name, it must be the
    // upload's; where it gives none, the size is the proof, as it is of
    // the upload itself.
    const std::string reply = digestReplyOf(absolutePath(other));
    const EVP_MD* algorithm = replied(reply, '2') ? digestAlgorithm(command, reply.substr(4)) : nullptr;
    const std::string digest = algorithm ? digestIn(reply.substr(4), static_cast<size_t>(EVP_MD_get_size(algorithm)) * 2) : std::string();
    return digest.empty() || digest == fileDigest(local, algorithm);
}

std::string Session::put(const std::string& argument)
{
    // "<path> <temporary path>": the temporary file goes into the file's
    // folder, or over FTP into a folder above it an address can name; the
    // folders below that are made by commands.
    // The transfer's progress names the command; nothing after it does.
    _progressItem = std::string(protocol::Put) + " " + argument.substr(0, argument.find(' '));
    struct Named {
        std::string& item;
        ~Named() { item.clear(); }
    } named { _progressItem };
    std::vector<std::string> parts;
    std::vector<std::string> temporary;
    bool fresh = false;
    if (!readPut(argument, carriesLineEnds(), &parts, &temporary, &fresh)
        || !std::all_of(temporary.begin(), temporary.end() - 1, [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused path: " + argument);
    const std::vector<std::string> folders(parts.begin(), parts.end() - 1);
    const std::vector<std::string> temporaryFolder(temporary.begin(), temporary.end() - 1);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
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
        return failure(Failure::Unreadable, why);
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
    _lastCopyAside = false;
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
    Upload upload;
    _lastPercent = -1;
    _freshName = fresh;
    struct Fresh {
        bool& name;
        ~Fresh() { name = false; }
    } freshUntilAnswered { _freshName };
    Outcome result = send(file, size, temporary, filePath, sentAt, &upload);
    std::fclose(file);
    // Cancelled while it went: whatever the server holds of it stays under
    // the temporary name, and goes.
    if (uploadsStopped())
        return stoppedBeforeRename(temporary);
    if (result) {
        // A server that failed to close the file may not hold it.
        if (upload.closeFailed) {
            removeTemporary(temporary);
            return unconfirmed(std::string(protocol::NotClosed));
        }
        HeldFile& atTemporary = upload.atTemporary;
        const HeldFile& old = upload.old;
        proof.setBeforeRename(atTemporary, old);
        // The old file bears the very time the upload took (sent in the same
        // second): where the server kept that time, the second before goes
        // in its place.
        if (!proof.timeTells() && setsTimes() && !old.time.empty() && old.time == atTemporary.time && atTemporary.time == timeText(sentAt)) {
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
        const std::string command = digestCommand();
        const std::string& digestReply = upload.digestReply;
        const EVP_MD* algorithm = replied(digestReply, '2') ? digestAlgorithm(command, digestReply.substr(4)) : nullptr;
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
                    local.c_str(), command.c_str(), messageOf(digestReply).c_str());
        } else if (!command.empty() && upload.readBack) {
            std::fprintf(stderr, "ftptool: %s: the server offers %s and did not answer it with a digest (\"%s\"); the file is proven by its size\n", local.c_str(),
                command.c_str(), messageOf(digestReply).c_str());
        }
        // Where the time cannot tell the upload from the old file, the
        // temporary name is asked about after the rename, and the server's
        // digest taken of the file's name.
        const bool timeTells = proof.timeTells();
        // Nothing read back (a new name): the proof is taken under the
        // file's name after the rename, its size and the server's digest
        // where it offers one; and where the folder's listing, read in the
        // run before the upload, held the name or none was read whole, the
        // temporary name is asked about with the rename: a file there may
        // be one the name held before.
        const bool readBack = upload.readBack;
        bool askTemporary = !timeTells && readBack;
        if (!readBack) {
            const bool mayHaveBeenHeld = FolderNames::before(folders, parts.back()) != FolderNames::Before::Absent;
            proof.setNewName(mayHaveBeenHeld);
            askTemporary = mayHaveBeenHeld;
        }
        if (!timeTells && readBack)
            std::fprintf(stderr, "ftptool: %s: the server keeps no time that tells the upload from the file it replaces%s\n", local.c_str(),
                digestMatched ? "; the file is proven by the server's digest under its name" : "; the file is proven by its size and its freed temporary name");
        // A name a server may store as another like it: the folder's names
        // just before the rename, so that a like name shown after it is
        // taken for the upload only if it was not there then.
        std::vector<std::string> namesBefore;
        bool namesBeforeRead = false;
        if (mayBeStoredOtherwise(parts.back()) && std::all_of(folders.begin(), folders.end(), [&](const std::string& part) { return reachable(part); })) {
            std::vector<std::string> whole = baseParts;
            whole.insert(whole.end(), folders.begin(), folders.end());
            std::string unread;
            namesBeforeRead = listNames(whole, &namesBefore, &unread);
        }
        // Nothing is put in place once the publication was cancelled.
        if (uploadsStopped())
            return stoppedBeforeRename(temporary);
        HeldFile held;
        std::string digestAfter;
        result = renameOver(temporaryPath, filePath, unreachable, askTemporary, asideFree ? absolutePath(aside) : std::string(),
            (digestMatched && !timeTells) || (!readBack && !command.empty()), &held, &digestAfter);
        if (result) {
            // The upload took the place of a file the server held.
            if (readBack ? upload.old.known && upload.old.exists : FolderNames::before(folders, parts.back()) == FolderNames::Before::Held)
                reply(std::string(protocol::Replaced) + " " + _progressItem);
            const EVP_MD* named = !digestAfter.empty() && replied(digestAfter, '2') ? digestAlgorithm(command, digestAfter.substr(4)) : nullptr;
            const std::string digest = named ? digestIn(digestAfter.substr(4), static_cast<size_t>(EVP_MD_get_size(named)) * 2) : std::string();
            if (!digest.empty()) {
                held.digestDiffers = digest != fileDigest(local, named);
                // The server's digest of the name is the upload's: a file
                // of its bytes, and so of its size, is there.
                if (!held.known && !held.digestDiffers) {
                    held.known = held.exists = held.plainFile = true;
                    held.size = size;
                }
            } else if (!readBack && !command.empty() && replied(digestAfter, '2')) {
                std::fprintf(stderr, "ftptool: %s: the server offers %s and did not answer it with a digest of the file's name (\"%s\"); the file is proven by its size\n",
                    local.c_str(), command.c_str(), messageOf(digestAfter).c_str());
            }
            // Under a new name, nothing was proven before the rename: other
            // bytes there are not the upload's, whatever its size.
            if (!readBack && held.digestDiffers) {
                if (heldAt(temporaryPath).exists)
                    removeTemporary(temporary);
                else
                    sayGone(temporary);
                return unconfirmed(std::string(protocol::OtherDigest));
            }
            return confirmStored(parts, temporary, held, proof, namesBeforeRead ? &namesBefore : nullptr);
        }
        if (result.failure == Failure::Other && result.words.empty())
            result.words = "The rename into place failed";
        // The folder took the upload under our temporary name, and the
        // server refused it the file's name (a rule on names, as proftpd's
        // PathDenyFilter; FTP's 553 "file name not allowed"): that name is
        // refused, not the folder.
        const bool refused = result.failure == Failure::AccessDenied
            || (result.failure == Failure::ServerRefused && (result.reply == 550 || result.reply == 553));
        if (refused && temporaryFolder == folders)
            result.failure = Failure::NameRefused;
        sayKeptAside(aside, parts);
    }
    if (sessionAlive(result.failure)) {
        // What did not arrive whole goes; the old file was never touched.
        const Outcome removal = removeFile(temporaryPath);
        if (removal)
            sayGone(temporary);
        // A removal the server refused was answered all the same.
        const bool answers = removal || removal.reply != 0;
        result = explainFailedUpload(result, answers, absolutePath(temporaryFolder), size);
    }
    return answerOf(result);
}

} // namespace ftptool
