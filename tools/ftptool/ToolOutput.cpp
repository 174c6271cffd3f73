/*
 * Writes the tool's answers to standard output, each line ended by "\r\n" and flushed, under one
 * mutex so lines written from different threads never interleave.
 */
#include "ToolOutput.h"

#include <cstdio>
#include <mutex>

namespace ftptool {

namespace {

std::mutex output;

} // namespace

void replyLines(const std::vector<std::string>& lines)
{
    // The lock spans all the lines of one call, so a group of lines stays together.
    const std::lock_guard<std::mutex> lock(output);
    for (const std::string& line : lines)
        std::fputs((line + "\r\n").c_str(), stdout);
    std::fflush(stdout);
}

void reply(const std::string& line)
{
    replyLines({ line });
}

std::string answered(std::string_view command)
{
    return std::string(lq::ftptool::Ok) + " " + std::string(command);
}

std::string failure(lq::ftptool::Failure why, const std::string& words, int serverReply)
{
    // A server's words could hold a line end, which would end the answer.
    std::string line = words;
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    // Example: words "x\ny" with reply 550 end the answer as "550 x y".
    return std::string(lq::ftptool::Err) + " " + std::string(lq::ftptool::failureName(why)) + " " + std::to_string(serverReply) + " " + line;
}

} // namespace ftptool
