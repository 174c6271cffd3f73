#include "ServerReplies.h"

#include <cctype>

namespace ftptool {

bool startsWithCode(const std::string& line)
{
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) && std::isdigit(static_cast<unsigned char>(line[1]))
        && std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

bool replied(const std::string& line, char kind)
{
    return startsWithCode(line) && line[0] == kind;
}

std::string messageOf(const std::string& reply)
{
    std::string first = reply.substr(0, reply.find('\n'));
    if (first.size() < 4 || first[3] != '-')
        return first;
    if (first.find_first_not_of(' ', 4) != std::string::npos)
        return first.substr(0, 3) + " " + first.substr(4);
    std::string last = reply;
    while (!last.empty() && last.back() == '\n')
        last.pop_back();
    return last.substr(last.rfind('\n') + 1);
}

} // namespace ftptool
