#pragma once

#include "curl/ReplyHeaders.h"

#include <string>

namespace curltool {

// Whether the reply to the GET that reads a file back before its removal
// holds the file's bytes, whole and as the server keeps them, so that what
// they are tells whether the file is the one a run sent: a 200, its body
// not coded in a way that was not asked for (gzip), not a part of the file
// (a 206, or any reply naming a range), and, where the server described the
// path with an entity tag and the reply gives one, the same tag (another
// tag is another file's answer, as a page a server gives for any path).
// "" when it does; else why not, in a few words.
std::string notTheFilesBytes(long code, const ReplyHeaders& headers, const std::string& describedEtag);

// Whether an entity tag is a strong one ("..."), which a DELETE's
// "If-Match" can name: not weak ("W/..."), not empty.
bool isStrongEtag(const std::string& etag);

} // namespace curltool
