// Listings, the test of the base folder and new folders, whatever the
// protocol.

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

} // namespace ftptool
