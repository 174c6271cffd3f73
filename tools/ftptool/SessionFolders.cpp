// Listings, the test of the base folder, new folders and removals.

#include "Session.h"

#include "FolderNames.h"
#include "RemoteNames.h"
#include "ServerReplies.h"
#include "ToolOutput.h"
#include "ToolSettings.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>

namespace ftptool {

namespace protocol = lq::ftptool;

namespace {

// A listing as it arrives, read no further than its bounds.
struct Listing {
    std::string text;
    size_t names = 0;
    bool tooLong = false;
};

size_t collect(char* data, size_t size, size_t count, void* target)
{
    auto* listing = static_cast<Listing*>(target);
    const size_t bytes = size * count;
    listing->names += static_cast<size_t>(std::count(data, data + bytes, '\n'));
    if (listing->text.size() + bytes > listingBytes || listing->names > listingNames) {
        // Answering less than was given ends the transfer.
        listing->tooLong = true;
        return 0;
    }
    listing->text.append(data, bytes);
    return bytes;
}

} // namespace

// The names the folder (components below the base folder's root) holds;
// false, with the answer that says why, when it cannot be listed or its
// listing passes the bounds. Over FTP a listing is one request, its
// names and bytes bounded as it comes, and a stall ends it as any transfer's.
bool Session::listNames(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* why, bool* bounded)
{
    Listing listing;
    std::string passed;
    CURLcode code = CURLE_OK;
    names->clear();
    if (sftp) {
        if (!sftpReady(why))
            return false;
        code = sftpList(absoluteOf(folder), names, &passed);
    } else {
        prepare(addressIn(folder, {}, true));
        curl_easy_setopt(_curl, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(_curl, CURLOPT_WRITEDATA, &listing);
        code = perform();
        if (listing.tooLong)
            passed = "is longer than " + std::to_string(listingNames) + " names or " + std::to_string(listingBytes) + " bytes";
    }
    if (!passed.empty()) {
        if (bounded)
            *bounded = true;
        const std::string shown = folder.empty() ? std::string("The login folder") : "The folder " + escapedPath(folder);
        *why = failure(CURLE_WRITE_ERROR, shown + " cannot be listed: the server's listing " + passed + ", so it was not read further");
        return false;
    }
    if (code != CURLE_OK) {
        *why = failure(code);
        return false;
    }
    if (sftp)
        return true;
    for (std::string name : linesOf(listing.text)) {
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        // Some servers list folders as paths.
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        if (!name.empty())
            names->push_back(name);
    }
    return true;
}

std::string Session::test()
{
    if (!_connected) {
        return failure(CURLE_SEND_ERROR, "Not _connected");
    }
    // From the login (or root) folder down: a folder missing on the way
    // will be made by the first PUT; any other failure is the answer.
    std::vector<std::string> folder;
    std::vector<std::string> names;
    std::string why;
    if (!listNames(folder, &names, &why)) {
        return why;
    }
    for (const std::string& part : baseParts) {
        bool found = false;
        for (const std::string& name : names)
            found = found || name == part;
        if (!found) {
            return answered(std::string(protocol::Test) + " " + std::string(protocol::Missing));
        }
        folder.push_back(part);
        if (!listNames(folder, &names, &why)) {
            return why;
        }
    }
    return answered(protocol::Test);
}

// Makes the folder (components below the login or root folder) and the
// folders above it that are missing, over FTP.
void Session::makeFolders(const std::vector<std::string>& folder)
{
    std::vector<std::string> commands;
    for (size_t depth = 1; depth <= folder.size(); ++depth)
        commands.push_back("*MKD " + absoluteOf(std::vector<std::string>(folder.begin(), folder.begin() + static_cast<std::ptrdiff_t>(depth))));
    if (!commands.empty())
        runFtpCommands(commands);
}

// Whether the server's folder (components below the base folder) holds the
// name already (see FolderNames); a folder that cannot be listed (not made
// yet) holds nothing, and one whose listing passed a bound holds every
// name, `why` saying so. Over FTP a folder that lists nothing is made (some
// servers list a missing folder as an empty one). A name not held is taken
// for this session.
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
            if (bounded)
                listing.refusal = refusal;
            else if (!sftp && (!listed || listing.names.empty()))
                makeFolders(full);
            return listing;
        },
        why);
}

// Whether the server says it holds no file under the path (components
// below the base folder); false when it holds one or would not say.
bool Session::holdsNone(const std::vector<std::string>& parts)
{
    if (sftp) {
        const HeldFile held = sftpHeld(absolutePath(parts));
        return held.known && !held.exists;
    }
    if (!std::all_of(parts.begin(), parts.end(), addressable))
        return false;
    prepare(addressOf(parts, false));
    curl_easy_setopt(_curl, CURLOPT_NOBODY, 1L);
    const CURLcode probe = perform();
    return probe == CURLE_REMOTE_FILE_NOT_FOUND || probe == CURLE_FTP_COULDNT_RETR_FILE;
}

// Removes the file (DELETE) or a temporary file of an earlier session
// (DISCARD): that name only, and for a temporary file the name the file
// it was to replace was moved aside to. A file already gone counts as
// removed, so that a retry after a partial run can finish.
std::string Session::remove(const std::string& argument, const std::string& verb)
{
    std::vector<std::string> parts;
    // A temporary file is one of the names the program draws, and no other.
    if (!splitPath(argument, &parts, false, true) || (verb == protocol::Discard && !protocol::isTemporaryName(parts.back()))) {
        return failure(CURLE_URL_MALFORMAT, "Refused path: " + argument);
    }
    if (!_connected) {
        return failure(CURLE_SEND_ERROR, "Not _connected");
    }
    std::string why;
    if (sftp && !sftpReady(&why))
        return why;
    if (verb == protocol::Discard) {
        std::vector<std::string> aside = parts;
        aside.back() = protocol::asideName(parts.back());
        if (removeFile(absolutePath(aside)) != CURLE_OK && !holdsNone(aside))
            return failure(CURLcode(0), "The file moved aside to " + escapedPath(aside) + " could not be removed");
    }
    const CURLcode result = removeFile(absolutePath(parts));
    if (result == CURLE_OK) {
        return answered(verb);
    }
    why = failure(result);
    // A folder under the name stays, and is said to be one.
    // The session goes back to the folder it never leaves otherwise.
    if (!sftp && runFtpCommands({ "CWD " + absolutePath(parts), "*CWD " + _entryPath }) == CURLE_OK) {
        return failure(CURLcode(0), std::string(protocol::IsFolder));
    }
    return holdsNone(parts) ? answered(verb) : why;
}

} // namespace ftptool
