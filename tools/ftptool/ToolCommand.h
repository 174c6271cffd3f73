#pragma once

// The program's command lines as the tool reads them (see
// publish/FtpToolProtocol.h): the verb and its argument, and the paths and
// values each command carries.

#include <string>
#include <vector>

namespace ftptool {

struct ToolCommand {
    std::string verb;
    std::string argument;

    // A line without its end ("\n", and one "\r" before it), split at its
    // first space.
    static ToolCommand read(std::string line);
};

// The paths of "PUT <path> <temporary path> [NEW]": the file's components
// and its temporary file's, a name of the program's drawing in the file's
// folder or a folder above it, and whether the name is new (`fresh`, when
// asked for); false for anything else. `lineEnds`: a name may hold a line
// end (the protocol carries one).
bool readPut(const std::string& argument, bool lineEnds, std::vector<std::string>* parts, std::vector<std::string>* temporary, bool* fresh = nullptr);
// The paths of "NEW <path> [<path> ...]", each as given (escaped), one
// space between them; false for anything else.
bool readNewPaths(const std::string& argument, bool lineEnds, std::vector<std::string>* paths);
// What shows a file the program's record holds on proof the site's: the
// MD5 digest (32 lowercase hexadecimal digits), size (-1: not known) and
// SHA-256 digest (64 lowercase hexadecimal digits; "" in a proof made
// before it was taken) of bytes a run sent to its name.
struct RemovalProof {
    std::string md5;
    long long size = -1;
    std::string sha256;
};
// The proofs of a DELETE or RESTORE: "<md5>:<size>[:<sha256>]" each, ","
// between them; false for anything else (a proof of another shape among
// them).
bool readProofs(const std::string& text, std::vector<RemovalProof>* proofs);
// The path of "DELETE <path> [<proofs> [<temporary path>]]" (the proofs
// as readProofs takes them; the temporary path a name of the
// program's drawing in the file's folder or a folder above it) or "DISCARD
// <path> [LISTED]" (a temporary file's name of the program's drawing;
// `listed` says whether "LISTED" follows); false for anything else.
bool readRemoval(const std::string& argument, bool discard, bool lineEnds, std::vector<std::string>* parts, bool* listed = nullptr,
    std::vector<RemovalProof>* proofs = nullptr, std::vector<std::string>* temporary = nullptr);
// The paths and proofs of "RESTORE <path> <temporary path> [<proofs>]",
// the temporary path as a DELETE's; false for anything else.
bool readRestore(const std::string& argument, bool lineEnds, std::vector<std::string>* parts, std::vector<std::string>* temporary,
    std::vector<RemovalProof>* proofs);
// The path of "MARK <path>", whose last name is the mark's.
bool readMarkPath(const std::string& argument, std::vector<std::string>* parts);
// The path, the id and the temporary path of "SETMARK <path> <id>
// <temporary path>", the temporary name one of the program's drawing in the
// mark's folder.
bool readSetMark(const std::string& argument, std::vector<std::string>* parts, std::string* id, std::vector<std::string>* temporary);
// The paths of "PUTBACK <copy> <path>": the copy a name an old file is
// moved aside to, in the file's folder or a folder above it.
bool readPutBack(const std::string& argument, bool lineEnds, std::vector<std::string>* copy, std::vector<std::string>* parts);

} // namespace ftptool
