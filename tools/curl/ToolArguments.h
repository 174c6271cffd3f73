#pragma once

#include <string>
#include <vector>

namespace curltool {

// The tool's command line, read:
//
//   curl -u- [-X<method>] [-H<header>]... [-T<file>] [-s] [-v | -o<file>] [--digest]
//        [-y<seconds>] [-m<seconds>] <address>
//   curl -u- --lines [-c<connections>] [-v] [--digest] [-y<seconds>] [--as-answered]
struct ToolArguments {
    std::string method;
    std::vector<std::string> headers;
    std::string upload;
    std::string output;
    std::string address;
    bool verbose = false;
    bool digest = false;
    bool credentialFromInput = false;
    long stallSeconds = 60;
    long wholeSeconds = 0;
    bool lines = false;
    bool asAnswered = false;
    long connections = 1;
    // Why the arguments are refused; "" when they are not.
    std::string refusal;

    static ToolArguments read(int argc, char** argv);
    // A run serving a whole publication, as asked.
    bool servesLines() const;
    // One request, as asked.
    bool makesOneRequest() const { return !address.empty() && !lines; }
};

} // namespace curltool
