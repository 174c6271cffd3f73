#pragma once

#include <string>

namespace curltool {

// What a run serving a whole publication keeps for all its requests.
struct RunOptions {
    std::string user;
    std::string password;
    bool digest = false;
    bool verbose = false;
    long stallSeconds = 60;
    int connections = 1;
    // Each answer as its request ends, and the bytes of each PUT under way.
    bool asAnswered = false;
};

} // namespace curltool
