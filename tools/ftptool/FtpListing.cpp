/*
 * Reduces each NLST line to its last path component.
 */
#include "FtpListing.h"

#include "ServerReplies.h"

namespace ftptool {

std::vector<std::string> namesOfListing(const std::string& text)
{
    std::vector<std::string> names;
    for (std::string name : linesOf(text)) {
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        // For example, "pub/docs/" becomes "docs", and "a/b.txt" becomes "b.txt".
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

} // namespace ftptool
