#pragma once

// Remote paths as the program's lines carry them: URL-escaped components
// joined with "/", read into their plain names and written back, and the
// names a server may store otherwise than they were sent.

#include <string>
#include <vector>

namespace ftptool {

// The decoded components of a slash-separated, URL-escaped path; false for
// an empty path (unless `allowEmpty`) or one with empty, "." or ".."
// components, a "/" or NUL hidden in an escape, a malformed escape, or a
// line end (unless `allowLineEnds`: a file's name over SFTP may hold one).
bool splitPath(const std::string& path, std::vector<std::string>* parts, bool allowEmpty, bool allowLineEnds = false);
// A name URL-escaped: every byte but letters, digits and "-._~" as "%XX".
std::string escaped(const std::string& part);
// A path below the base folder as the protocol's lines carry it: each
// component URL-escaped, joined with "/".
std::string escapedPath(const std::vector<std::string>& parts);
// Whether the server could have stored the name `sent` as `held`.
bool likeName(const std::string& sent, const std::string& held);
// Whether servers may store a name otherwise than it was sent.
bool mayBeChanged(const std::string& name);
// Whether a server may store the name as another one like it (likeName)
// otherwise than in letter case: it holds a character servers replace.
bool mayBeStoredOtherwise(const std::string& name);

} // namespace ftptool
