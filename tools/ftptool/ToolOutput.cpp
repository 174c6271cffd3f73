#include "ToolOutput.h"

#include "publish/FtpToolProtocol.h"

#include <cstdio>
#include <mutex>

namespace ftptool {

namespace {

std::mutex output;

} // namespace

void replyLines(const std::vector<std::string>& lines)
{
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

std::string failure(CURLcode code, const std::string& words)
{
    return std::string(lq::ftptool::Err) + " " + std::to_string(static_cast<int>(code)) + " 0 " + words;
}

} // namespace ftptool
