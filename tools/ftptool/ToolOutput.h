#pragma once

// The tool's lines to the program on standard output. The lines of the
// sessions reach the program whole, one after another.

#include <curl/curl.h>

#include <string>
#include <string_view>
#include <vector>

namespace ftptool {

void replyLines(const std::vector<std::string>& lines);
void reply(const std::string& line);
// "+OK <command>"
std::string answered(std::string_view command);
// A failure of the tool's own: "-ERR <libcurl code> 0 <words>".
std::string failure(CURLcode code, const std::string& words);

} // namespace ftptool
