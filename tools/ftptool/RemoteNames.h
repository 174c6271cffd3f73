#pragma once

// Remote paths as the tool reads, checks and writes them: the program's
// URL-escaped paths, addresses for libcurl, paths for server commands.

#include <string>
#include <vector>

namespace ftptool {

// The decoded components of a slash-separated, URL-escaped path; false for
// an empty path or one with empty, "." or ".." components, or a "/" or NUL
// hidden in an escape, or a line end (allowed only in a file's path over SFTP).
bool splitPath(const std::string& path, std::vector<std::string>* parts, bool allowEmpty, bool allowLineEnds = false);
std::string escaped(const std::string& part);
// A path below the base folder as the protocol's lines carry it: each
// component URL-escaped, joined with "/".
std::string escapedPath(const std::vector<std::string>& parts);
// The address of a remote path (components below the folder `base`, whose
// components are below the login or root folder); a folder address ends
// with "/".
std::string addressIn(const std::vector<std::string>& base, const std::vector<std::string>& parts, bool folder);
// The same below the base folder.
std::string addressOf(const std::vector<std::string>& parts, bool folder);
// Whether an address can name the component: over FTP libcurl refuses
// control characters in an address (a command can still carry them).
bool addressable(const std::string& part);
// The FTP command that removes the remote file; "*" first when it may fail.
std::string removeCommand(const std::string& path, bool mayFail);
// Whether the working folder (the site as it is sent) holds the path.
bool heldHere(const std::vector<std::string>& parts);
// Whether the server could have stored the name `sent` as `held`.
bool likeName(const std::string& sent, const std::string& held);
// Whether servers may store a name otherwise than it was sent.
bool mayBeChanged(const std::string& name);

} // namespace ftptool
