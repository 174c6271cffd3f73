#pragma once

// The tool's lines to the program on standard output. The lines of the
// sessions reach the program whole, one after another.

#include "publish/FtpToolProtocol.h"

#include <string>
#include <string_view>
#include <vector>

namespace ftptool {

void replyLines(const std::vector<std::string>& lines);
void reply(const std::string& line);
// "+OK <command>"
std::string answered(std::string_view command);
// "-ERR <failure> <reply> <words>", the words on one line.
std::string failure(lq::ftptool::Failure why, const std::string& words, int serverReply = 0);

} // namespace ftptool
