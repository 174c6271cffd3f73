// The publication mark: one small file of ours at the top of the
// destination, read before a publication changes anything and written
// before its first change as every file is: to a temporary name, read
// back, and renamed over the mark's name.

#include "Session.h"

#include "RemoteNames.h"
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolSettings.h"

#include <algorithm>

namespace ftptool {

namespace protocol = lq::ftptool;
using protocol::Failure;

namespace {

// One byte more than a mark may hold: that many bytes read say the file
// is no mark of ours.
constexpr size_t MarkReadBytes = protocol::MarkLongest + 1;

} // namespace

// "+OK MARK NONE", "+OK MARK <id>", "+OK MARK OTHER", or why it could not
// be read.
std::string Session::mark(const std::string& argument)
{
    std::vector<std::string> parts;
    if (!readMarkPath(argument, &parts) || !std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused path: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    std::string bytes;
    bool exists = false;
    if (const Outcome read = readSmall(absolutePath(parts), MarkReadBytes, &bytes, &exists); !read)
        return answerOf(read);
    const std::string_view id = protocol::markIdIn(bytes);
    const std::string_view held = !exists ? protocol::MarkNone : id.empty() ? protocol::MarkOther : id;
    return answered(std::string(protocol::Mark) + " " + std::string(held));
}

// Writes "<id>\n" to the temporary name, reads it back, renames it over
// the mark (what the name held, a link among them, is replaced and never
// written through; a server that will not rename over a file has the old
// mark moved aside first) and reads the mark back: "+OK SETMARK" only when
// it holds exactly that id.
std::string Session::setMark(const std::string& argument)
{
    std::vector<std::string> parts;
    std::string id;
    std::vector<std::string> temporary;
    if (!readSetMark(argument, &parts, &id, &temporary)
        || !std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused mark: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    _asideKept = false;
    _lastCopyAside = false;
    // A name the server holds is never written over: not ours, and so no
    // name the program is to discard ("+GONE"). (A folder not made yet, at
    // the first publication, may answer nothing clear.)
    if (heldAt(absolutePath(temporary)).exists) {
        sayGone(temporary);
        return failure(Failure::Other, "The temporary name " + escapedPath(temporary) + " for the mark is taken on the server");
    }
    std::vector<std::string> aside = temporary;
    aside.back() = protocol::asideName(temporary.back());
    const bool asideFree = freeName(aside);
    std::vector<std::string> folder = baseParts;
    folder.insert(folder.end(), parts.begin(), parts.end() - 1);
    const std::string temporaryPath = absolutePath(temporary);
    const std::string markPath = absolutePath(parts);
    const auto dropTemporary = [&] {
        if (removeFile(temporaryPath) || freeName(temporary))
            sayGone(temporary);
    };
    // No file can be made in the folder: the failure says so.
    if (const Outcome written = writeSmall(temporaryPath, folder, id + "\n"); !written) {
        dropTemporary();
        return answerOf(written);
    }
    std::string bytes;
    bool exists = false;
    if (const Outcome read = readSmall(temporaryPath, MarkReadBytes, &bytes, &exists); !read || !exists || protocol::markIdIn(bytes) != id) {
        dropTemporary();
        return read ? failure(Failure::Other, "The mark's new copy read back does not hold the id written") : answerOf(read);
    }
    HeldFile held;
    std::string digestReply;
    if (Outcome renamed = renameOver(temporaryPath, markPath, {}, false, asideFree ? absolutePath(aside) : std::string(), false, &held, &digestReply);
        !renamed) {
        sayKeptAside(aside, parts);
        dropTemporary();
        // The file could be made: only the rename over the mark was refused,
        // which is no refusal to write to the folder.
        if (renamed.failure == Failure::AccessDenied || renamed.failure == Failure::ServerRefused)
            renamed.failure = Failure::Other;
        renamed.words = "The mark could not be replaced by its new copy: " + (renamed.words.empty() ? std::string("the rename was refused") : renamed.words);
        return answerOf(renamed);
    }
    sayGone(temporary);
    if (const Outcome read = readSmall(markPath, MarkReadBytes, &bytes, &exists); !read)
        return answerOf(read);
    if (!exists || protocol::markIdIn(bytes) != id)
        return failure(Failure::Other, "The mark read back does not hold the id written");
    return answered(protocol::SetMark);
}

// Puts a file kept aside back under its name, or, where the name holds a
// file again, removes the copy; "+OK PUTBACK" once the copy is gone.
std::string Session::putBack(const std::string& argument)
{
    std::vector<std::string> copy;
    std::vector<std::string> parts;
    if (!readPutBack(argument, carriesLineEnds(), &copy, &parts)
        || !std::all_of(copy.begin(), copy.end(), [&](const std::string& part) { return reachable(part); })
        || !std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused path: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    const std::string copyPath = absolutePath(copy);
    const std::string filePath = absolutePath(parts);
    const HeldFile atCopy = heldAt(copyPath);
    if (atCopy.known && !atCopy.exists)
        return answered(protocol::PutBack);
    const HeldFile atName = heldAt(filePath);
    if (!atName.known)
        return failure(Failure::Other, "The server does not say whether " + escapedPath(parts) + " holds a file");
    if (atName.exists) {
        // A file took the name again: the copy is an older one.
        if (!atName.plainFile && isFolder(filePath))
            return failure(Failure::IsFolder, "A folder stands under the name " + escapedPath(parts));
        const Outcome removed = removeFile(copyPath);
        return removed ? answered(protocol::PutBack) : answerOf(removed);
    }
    HeldFile held;
    std::string digestReply;
    std::vector<std::string> unreachable;
    const Outcome renamed = renameOver(copyPath, filePath, unreachable, false, std::string(), false, &held, &digestReply);
    return renamed ? answered(protocol::PutBack) : answerOf(renamed);
}

} // namespace ftptool
