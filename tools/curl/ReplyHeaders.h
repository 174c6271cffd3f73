#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace curltool {

// What a reply's header lines tell of it, read line by line as they come:
// its status line, the schemes of authentication it offers, where a
// redirect sends the request, and what a read-back of a file and a lock of
// it need: the entity tag, the body's coding and range, the lock's token. A new
// status line (after "100 Continue", or a second try with the account)
// starts a new reply.
struct ReplyHeaders {
    std::string statusLine;
    std::vector<std::string> schemes;
    // Where a redirect sends the request ("" for none).
    std::string location;
    // The reply's entity tag, the coding of its body and the part of the
    // file it holds, as the header lines give them ("" for none), and the
    // token of a lock a LOCK granted.
    std::string etag;
    std::string contentEncoding;
    std::string contentRange;
    std::string lockToken;

    // Takes one header line as it came (its line end too).
    void take(std::string_view line);
    // The HTTP code of the status line ("HTTP/1.1 200 OK"); 0 for none.
    long code() const;
    // The status line less its version: "<code> <reason phrase>".
    std::string codeAndReason() const;
};

// The HTTP code of a status line; 0 for none.
long codeOf(std::string_view statusLine);

} // namespace curltool
