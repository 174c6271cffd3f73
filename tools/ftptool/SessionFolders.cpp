// Listings, the test of the base folder, new folders and removals,
// whatever the protocol.

#include "Session.h"

#include "FolderNames.h"
#include "RemoteNames.h"
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolSettings.h"

#include <openssl/evp.h>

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

namespace {

// The MD5 digest of the bytes, in lowercase hexadecimal.
std::string md5Of(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 15]);
    }
    return text;
}

} // namespace

// Whether the file at the path holds the bytes of one of the proofs: its
// size first, then the digest of its bytes read back. "" when it does, else
// what it holds; a read that failed answers its failure in `failed`.
std::string Session::notTheOneSent(const std::vector<std::string>& parts, const std::vector<RemovalProof>& proofs, Outcome* failed)
{
    const HeldFile held = heldAt(absolutePath(parts));
    long long most = -1;
    bool sizeUnknown = false;
    for (const RemovalProof& proof : proofs) {
        sizeUnknown = sizeUnknown || proof.size < 0;
        most = std::max(most, proof.size);
    }
    if (held.known && held.exists && held.size >= 0 && !sizeUnknown
        && std::none_of(proofs.begin(), proofs.end(), [&](const RemovalProof& proof) { return proof.size == held.size; }))
        return "a file of " + std::to_string(held.size) + " bytes";
    // Read back no further than the largest proof (and one byte more).
    const size_t bound = sizeUnknown ? BytesReadForProof : static_cast<size_t>(std::min<long long>(most, BytesReadForProof)) + 1;
    std::string bytes;
    bool exists = false;
    if (const Outcome read = readSmall(absolutePath(parts), bound, &bytes, &exists); !read) {
        *failed = read;
        return "unread";
    }
    if (!exists)
        return std::string();
    const std::string md5 = md5Of(bytes);
    for (const RemovalProof& proof : proofs)
        if (proof.md5 == md5 && (proof.size < 0 || proof.size == static_cast<long long>(bytes.size())))
            return std::string();
    return bytes.size() >= BytesReadForProof ? "a file too large to read back" : "another file of " + std::to_string(bytes.size()) + " bytes";
}

// Removes the file (DELETE) or a temporary file of an earlier session
// (DISCARD): that name only, and for a temporary file the name the file
// it was to replace was moved aside to. A file already gone counts as
// removed, so that a retry after a partial run can finish. A file held on
// proof goes only where it holds the bytes of one of the proofs.
std::string Session::remove(const std::string& argument, const std::string& verb)
{
    std::vector<std::string> parts;
    bool listed = false;
    std::vector<RemovalProof> proofs;
    if (!readRemoval(argument, verb == protocol::Discard, carriesLineEnds(), &parts, &listed, &proofs))
        return failure(Failure::Refused, "Refused path: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    if (listed)
        return discardListed(parts);
    if (!proofs.empty()) {
        if (holdsNone(parts))
            return answered(verb);
        if (isFolder(absolutePath(parts)))
            return failure(Failure::IsFolder, "The path is a folder on the server");
        Outcome unread;
        const std::string other = notTheOneSent(parts, proofs, &unread);
        if (!unread)
            return answerOf(unread);
        if (!other.empty())
            return failure(Failure::NotOurs, "The server holds " + other + " there, not the one sent");
    }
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
