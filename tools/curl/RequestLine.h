#pragma once

#include <string>

namespace curltool {

// One request line of a run: "<verb> <whole seconds> <address>[ <local file>
// | <destination address>]"
// (publish/WebDAVToolProtocol.h).
struct RequestLine {
    size_t number = 0;
    std::string verb;
    long wholeSeconds = 0;
    std::string address;
    // PUT and PUTNEW: the local file, its escapes undone.
    std::string local;
    // MOVE: the address the file goes to.
    std::string destination;
    // DELETE of a file held on proof: "<md5>:<size>[:<sha256>]" each, ","
    // between them; the file goes only where it holds the bytes of one of them.
    std::string proofs;
    bool valid = false;
    // Times it went out on a connection that closed before any reply.
    int tries = 0;
    // A try went out whole or in part on a connection that then broke.
    bool broke = false;

    // The request of the line, numbered; not valid when the line is none.
    static RequestLine read(const std::string& line, size_t number);
};

// A whole number of seconds from an argument's text; -1 when it is none.
long seconds(const std::string& text);
// "%2F" and the like back to their bytes; other text as it is.
std::string unescaped(const std::string& text);

} // namespace curltool
