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
};

} // namespace curltool
