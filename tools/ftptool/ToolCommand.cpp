/*
 * Reads the program's command lines: read splits a line into verb and argument, and each reader
 * takes one verb's argument apart at its single spaces, passes every path to splitPath and checks
 * temporary, aside and mark names with the protocol's predicates. The readers that take a
 * temporary or aside name also require its folders to be the file's own or a leading part of them,
 * so the name sits in the file's folder or one above it. Each reader returns false for any shape
 * it does not take.
 */
#include "ToolCommand.h"

#include "RemoteNames.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>

namespace ftptool {

namespace protocol = lq::ftptool;

ToolCommand ToolCommand::read(std::string line)
{
    // The "\n" goes first so that a "\r\n" ending loses both; a "\r" anywhere else in the line
    // stays.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const size_t space = line.find(' ');
    // A line without a space is all verb: "QUIT" gives the verb "QUIT" and an empty argument.
    if (space == std::string::npos)
        return { line, std::string() };
    return { line.substr(0, space), line.substr(space + 1) };
}

bool readPut(const std::string& argument, bool lineEnds, std::vector<std::string>* parts, std::vector<std::string>* temporary, bool* fresh)
{
    const size_t space = argument.find(' ');
    if (space == std::string::npos)
        return false;
    // An escaped path holds no space: a second one comes before the flag.
    const size_t second = argument.find(' ', space + 1);
    const bool isNew = second != std::string::npos;
    // Only the flag itself may follow the second space: "a b NEW" passes, while "a b c" and "a b
    // NEW x" are refused.
    if (isNew && argument.substr(second + 1) != protocol::New)
        return false;
    if (fresh)
        *fresh = isNew;
    // The temporary path ends at the second space when the flag follows, else it runs to the end
    // of the argument.
    if (!splitPath(argument.substr(0, space), parts, false, lineEnds)
        || !splitPath(argument.substr(space + 1, isNew ? second - space - 1 : std::string::npos), temporary, false, lineEnds)
        || !protocol::isTemporaryName(temporary->back()))
        return false;
    // The temporary file goes into the file's folder, or a folder above it.
    const size_t folders = parts->size() - 1;
    const size_t temporaryFolders = temporary->size() - 1;
    // Example: parts a/b/f and temporary a/t give 1 folder against 2, and "a" matches the file's
    // first folder, so it passes; c/t fails the comparison, and a/b/c/t has more folders than the
    // file.
    return temporaryFolders <= folders && std::equal(temporary->begin(), temporary->end() - 1, parts->begin());
}

bool readNewPaths(const std::string& argument, bool lineEnds, std::vector<std::string>* paths)
{
    paths->clear();
    size_t start = 0;
    while (true) {
        const size_t end = argument.find(' ', start);
        // Each path is only checked by splitPath and kept as given, still escaped; the last one
        // runs to the end of the argument.
        std::string path = argument.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<std::string> parts;
        if (!splitPath(path, &parts, false, lineEnds)) {
            // One refused path refuses the whole line and leaves the list empty.
            paths->clear();
            return false;
        }
        paths->push_back(std::move(path));
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool readProofs(const std::string& text, std::vector<RemovalProof>* proofs)
{
    size_t start = 0;
    // The loop runs once more when the text ends in ",", so that empty last proof is read and
    // refused, as is an empty text.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        const size_t colon = part.find(':');
        // The colon must come after exactly 32 characters, the MD5 digest's length; a proof with
        // no colon gives npos and is refused too.
        if (colon != 32)
            return false;
        RemovalProof proof;
        proof.md5 = part.substr(0, colon);
        if (proof.md5.find_first_not_of("0123456789abcdef") != std::string::npos)
            return false;
        const size_t second = part.find(':', colon + 1);
        // The size runs from the first colon to a second one, or to the proof's end when no
        // SHA-256 digest follows.
        const std::string size = part.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
        if (second != std::string::npos) {
            proof.sha256 = part.substr(second + 1);
            if (proof.sha256.size() != 64 || proof.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
                return false;
        }
        if (size == "-1") {
            proof.size = -1;
        } else {
            // At most 18 digits keep std::stoll within long long's range; "1024" gives 1024, while
            // "", "+5" or "-5" are refused, "-1" being the only sign taken.
            if (size.empty() || size.size() > 18 || size.find_first_not_of("0123456789") != std::string::npos)
                return false;
            proof.size = std::stoll(size);
        }
        proofs->push_back(proof);
        start = end + 1;
    }
    // The vector is appended to, not cleared, and a proof read before a refused one stays in it.
    return !proofs->empty();
}

namespace {

// Whether the path is a temporary name of the program's drawing in the
// file's folder or a folder above it.
bool temporaryBeside(const std::string& path, bool lineEnds, const std::vector<std::string>& parts, std::vector<std::string>* temporary)
{
    if (!splitPath(path, temporary, false, lineEnds) || !protocol::isTemporaryName(temporary->back()))
        return false;
    const size_t folders = parts.size() - 1;
    const size_t temporaryFolders = temporary->size() - 1;
    return temporaryFolders <= folders && std::equal(temporary->begin(), temporary->end() - 1, parts.begin());
}

} // namespace

bool readRemoval(const std::string& argument, bool discard, bool lineEnds, std::vector<std::string>* parts, bool* listed,
    std::vector<RemovalProof>* proofs, std::vector<std::string>* temporary)
{
    // An escaped path holds no space: one comes only before what follows it,
    // "LISTED" after a temporary file's, the proofs after a file's, and a
    // temporary name after the proofs.
    const size_t space = argument.find(' ');
    // Only a DISCARD reads its first space as the start of "LISTED"; a DELETE reads it as the
    // start of its proofs.
    const bool isListed = discard && space != std::string::npos;
    if (isListed && argument.substr(space + 1) != protocol::Listed)
        return false;
    const size_t second = discard || space == std::string::npos ? std::string::npos : argument.find(' ', space + 1);
    // Proofs in a DELETE need a vector to go to: without one the line is refused.
    if (!discard && space != std::string::npos
        && (!proofs || !readProofs(argument.substr(space + 1, second == std::string::npos ? std::string::npos : second - space - 1), proofs)))
        return false;
    if (listed)
        *listed = isListed;
    // A temporary file is one of the names the program draws, and no other.
    if (!splitPath(argument.substr(0, space), parts, false, lineEnds) || (discard && !protocol::isTemporaryName(parts->back())))
        return false;
    if (second == std::string::npos)
        return true;
    // A temporary path with no vector to take it refuses the line.
    return temporary && temporaryBeside(argument.substr(second + 1), lineEnds, *parts, temporary);
}

bool readRestore(const std::string& argument, bool lineEnds, std::vector<std::string>* parts, std::vector<std::string>* temporary,
    std::vector<RemovalProof>* proofs)
{
    const size_t space = argument.find(' ');
    // A RESTORE always needs its temporary path, so a path alone is refused.
    if (space == std::string::npos || !splitPath(argument.substr(0, space), parts, false, lineEnds))
        return false;
    const size_t second = argument.find(' ', space + 1);
    if (!temporaryBeside(argument.substr(space + 1, second == std::string::npos ? std::string::npos : second - space - 1), lineEnds, *parts, temporary))
        return false;
    // The proofs are optional, but a space after the temporary path must be followed by proofs
    // readProofs takes.
    return second == std::string::npos || readProofs(argument.substr(second + 1), proofs);
}

bool readMarkPath(const std::string& argument, std::vector<std::string>* parts)
{
    // No line-end flag is passed here, so splitPath's default applies to mark paths.
    return splitPath(argument, parts, false) && parts->back() == protocol::MarkName;
}

bool readSetMark(const std::string& argument, std::vector<std::string>* parts, std::string* id, std::vector<std::string>* temporary)
{
    const size_t space = argument.find(' ');
    const size_t second = space == std::string::npos ? std::string::npos : argument.find(' ', space + 1);
    // Both spaces are required: the id lies between them and the temporary path after the second.
    if (second == std::string::npos || !readMarkPath(argument.substr(0, space), parts))
        return false;
    *id = argument.substr(space + 1, second - space - 1);
    if (!protocol::isMarkId(*id) || !splitPath(argument.substr(second + 1), temporary, false) || !protocol::isTemporaryName(temporary->back()))
        return false;
    // The temporary name is the mark's neighbour.
    return temporary->size() == parts->size() && std::equal(temporary->begin(), temporary->end() - 1, parts->begin());
}

bool readPutBack(const std::string& argument, bool lineEnds, std::vector<std::string>* copy, std::vector<std::string>* parts)
{
    const size_t space = argument.find(' ');
    if (space == std::string::npos || !splitPath(argument.substr(0, space), copy, false, lineEnds)
        || !splitPath(argument.substr(space + 1), parts, false, lineEnds) || !protocol::isAsideName(copy->back()))
        return false;
    const size_t folders = parts->size() - 1;
    const size_t copyFolders = copy->size() - 1;
    // The copy must sit in the file's folder or one above it, checked as for a PUT's temporary
    // name.
    return copyFolders <= folders && std::equal(copy->begin(), copy->end() - 1, parts->begin());
}

} // namespace ftptool
