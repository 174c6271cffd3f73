// Listings, the test of the base folder, new folders and removals,
// whatever the protocol.

#include "Session.h"

#include "FolderNames.h"
#include "RemoteNames.h"
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolSettings.h"

#include <algorithm>

namespace ftptool {

namespace protocol = lq::ftptool;
using protocol::Failure;

bool Session::listNames(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* why, bool* bounded)
{
    names->clear();
    if (const Outcome serving = ready(); !serving) {
        *why = answerOf(serving);
        return false;
    }
    std::string passed;
    const Outcome listed = list(folder, names, &passed);
    if (!passed.empty()) {
        if (bounded)
            *bounded = true;
        const std::string shown = folder.empty() ? std::string("The login folder") : "The folder " + escapedPath(folder);
        *why = failure(Failure::ListingUnbounded, shown + " cannot be listed: the server's listing " + passed + ", so it was not read further");
        return false;
    }
    if (!listed) {
        *why = answerOf(listed);
        return false;
    }
    return true;
}

std::string Session::test()
{
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    // From the login (or root) folder down: a folder missing on the way
    // will be made by the first PUT; any other failure is the answer.
    std::vector<std::string> folder;
    std::vector<std::string> names;
    std::string why;
    if (!listNames(folder, &names, &why))
        return why;
    for (const std::string& part : baseParts) {
        if (std::find(names.begin(), names.end(), part) == names.end())
            return answered(std::string(protocol::Test) + " " + std::string(protocol::Missing));
        folder.push_back(part);
        if (!listNames(folder, &names, &why))
            return why;
    }
    return answered(protocol::Test);
}

// Whether the server's folder (components below the base folder) holds the
// name already (see FolderNames); a folder that cannot be listed (not made
// yet) holds nothing, and one whose listing passed a bound holds every
// name, `why` saying so. A folder that lists nothing may not be made yet
// (some FTP servers list a missing folder as an empty one): the protocol
// makes it where it must. A name not held is taken for this session.
bool Session::nameTaken(const std::vector<std::string>& folder, const std::string& name, std::string* why)
{
    return FolderNames::taken(
        folder, name,
        [&] {
            std::vector<std::string> full = baseParts;
            full.insert(full.end(), folder.begin(), folder.end());
            FolderNames::Listing listing;
            std::string refusal;
            bool bounded = false;
            const bool listed = listNames(full, &listing.names, &refusal, &bounded);
            listing.read = listed;
            if (bounded)
                listing.refusal = refusal;
            else if (!listed || listing.names.empty())
                makeFolders(full);
            return listing;
        },
        why);
}

// Whether the server says it holds no file under the path (components
// below the base folder); false when it holds one or would not say.
bool Session::holdsNone(const std::vector<std::string>& parts)
{
    if (!std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); }))
        return false;
    const HeldFile held = heldAt(absolutePath(parts));
    return held.known && !held.exists;
}

// Removes the file (DELETE) or a temporary file of an earlier session
// (DISCARD): that name only, and for a temporary file the name the file
// it was to replace was moved aside to. A file already gone counts as
// removed, so that a retry after a partial run can finish.
std::string Session::remove(const std::string& argument, const std::string& verb)
{
    std::vector<std::string> parts;
    bool listed = false;
    if (!readRemoval(argument, verb == protocol::Discard, carriesLineEnds(), &parts, &listed))
        return failure(Failure::Refused, "Refused path: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    if (listed)
        return discardListed(parts);
    if (verb == protocol::Discard) {
        std::vector<std::string> aside = parts;
        aside.back() = protocol::asideName(parts.back());
        if (!removeFile(absolutePath(aside)) && !holdsNone(aside))
            return failure(Failure::Other, "The file moved aside to " + escapedPath(aside) + " could not be removed");
    }
    const Outcome removed = removeFile(absolutePath(parts));
    if (removed)
        return answered(verb);
    // A folder under the name stays, and is said to be one.
    if (isFolder(absolutePath(parts)))
        return failure(Failure::IsFolder, "The path is a folder on the server");
    return holdsNone(parts) ? answered(verb) : answerOf(removed);
}

// A temporary file a run through another address of the server left:
// that address may reach another server, so the file goes only where the
// folder's listing here shows it; the name an old file was moved aside to
// for it stays (a copy there may be a file's last; a run through that
// address puts it back).
std::string Session::discardListed(const std::vector<std::string>& parts)
{
    const std::vector<std::string> folder(parts.begin(), parts.end() - 1);
    if (!std::all_of(folder.begin(), folder.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused path: " + escapedPath(parts));
    std::vector<std::string> whole = baseParts;
    whole.insert(whole.end(), folder.begin(), folder.end());
    std::vector<std::string> names;
    std::string why;
    if (!listNames(whole, &names, &why))
        return why;
    if (std::find(names.begin(), names.end(), parts.back()) == names.end())
        return failure(Failure::Missing, "The folder's listing here does not show the temporary file");
    const Outcome removed = removeFile(absolutePath(parts));
    if (removed)
        return answered(protocol::Discard);
    return holdsNone(parts) ? answered(protocol::Discard) : answerOf(removed);
}

} // namespace ftptool
