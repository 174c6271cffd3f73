/*
 * Holds the run's settings as globals and reads its bounds from the environment during static
 * initialization; hostAddresses splits the host setting into name and port and resolves it, and
 * wholeSeconds turns a body's size into a time limit.
 */
#include "ToolSettings.h"

#include <algorithm>
#include <cstdlib>

#include <netdb.h>

namespace ftptool {

namespace {

// The bounds of the run, read once from the environment.
long long bound(const char* name, long long fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // Only a whole decimal number above zero is taken: "30" gives 30, while "30s", "0" or "-5"
    // fall back.
    return (*end == 0 && value > 0) ? value : fallback;
}

} // namespace

std::string host;
std::string user;
std::string password;
std::vector<std::string> baseParts;
bool baseIsRoot = false;

const long stallSeconds = static_cast<long>(bound("LUMENQUILL_STALL_SECONDS", 60));
const long long baseSeconds = bound("LUMENQUILL_BASE_SECONDS", 120);
const long long slowestRate = bound("LUMENQUILL_SLOWEST_RATE", 4096);
const size_t listingBytes = static_cast<size_t>(bound("LUMENQUILL_LISTING_BYTES", 8 * 1024 * 1024));
const size_t listingNames = static_cast<size_t>(bound("LUMENQUILL_LISTING_NAMES", 100000));
const size_t listingRequests = static_cast<size_t>(bound("LUMENQUILL_LISTING_REQUESTS", 100000));

addrinfo* hostAddresses(std::string* name, std::string* port)
{
    *name = host;
    *port = "22";
    const size_t colon = name->rfind(':');
    // One colon and no bracket mean "<name>:<port>", as "example.org:2222"; a bare IPv6 address,
    // with several colons, stays whole on port 22.
    if (colon != std::string::npos && name->find(']') == std::string::npos && name->find(':') == colon) {
        *port = name->substr(colon + 1);
        *name = name->substr(0, colon);
    } else if (!name->empty() && name->front() == '[') {
        const size_t close = name->find(']');
        // For "[::1]:2200" the name becomes "::1" and the port "2200"; without "]:" the port stays
        // 22.
        if (close != std::string::npos && close + 1 < name->size() && (*name)[close + 1] == ':')
            *port = name->substr(close + 2);
        *name = name->substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name->c_str(), port->c_str(), &hints, &found) != 0)
        return nullptr;
    return found;
}

long wholeSeconds(long long bytes)
{
    // Example: with the defaults, a 1 MiB body gets 120 + 1048576 / 4096 = 376 seconds; the cap
    // keeps the result within a long.
    return static_cast<long>(std::min<long long>(baseSeconds + bytes / slowestRate, 1000000000LL));
}

} // namespace ftptool
