#pragma once

// An FTP server's listing of names (NLST) as the tool reads it.

#include <string>
#include <vector>

namespace ftptool {

// The names a listing holds, a line each: a line's trailing "/" (some
// servers mark folders so) and anything up to its last "/" (some list
// paths) left out, empty lines skipped.
std::vector<std::string> namesOfListing(const std::string& text);

} // namespace ftptool
