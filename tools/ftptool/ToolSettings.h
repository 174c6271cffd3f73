#pragma once

// What a run of the tool works with: the server, the account and the base
// folder the program's first commands give (set before the first CONNECT,
// read by every session after), and the bounds read once from the
// environment. The protocol is the sessions' own (see Protocol).

#include <string>
#include <vector>

struct addrinfo;

namespace ftptool {

extern std::string host;
extern std::string user;
extern std::string password;
extern std::vector<std::string> baseParts;
extern bool baseIsRoot;

extern const long stallSeconds;
extern const long long baseSeconds;
extern const long long slowestRate;
extern const size_t listingBytes;
extern const size_t listingNames;
extern const size_t listingRequests;

// The addresses of the host (port 22 when it names none), from "<name>",
// "<name>:<port>" or "[<address>]:<port>", for freeaddrinfo; null when the
// name resolves to none. `name` and `port` are the host's parts.
::addrinfo* hostAddresses(std::string* name, std::string* port);

// The longest time one request with a body of the size may take.
long wholeSeconds(long long bytes);

} // namespace ftptool
