// curl: the program's WebDAV request tool: one HTTP request per run, or
// (with "--lines") every request of a publication in one run, over kept-alive
// connections, as publish/WebDAVToolProtocol.h describes.
//
//   curl -u- [-X<method>] [-H<header>]... [-T<file>] [-s] [-v | -o<file>] [--digest]
//        [-y<seconds>] [-m<seconds>] <address>
//   curl -u- --lines [-c<connections>] [-v] [--digest] [-y<seconds>]
//
// "-u-" reads "user:password" from the first line of standard input, so that
// no credential ever stands on a command line. "-T<file>" sends the file
// (PUT); "-X" names another method (PROPFIND, MKCOL, DELETE). "-v" writes a
// trace of the exchange to standard output, with the Authorization header
// left out; "-o" writes the reply body to a file ("/dev/null": nowhere).
// "--digest" uses digest authentication instead of basic. Redirects are not
// followed; only http and https are spoken. "-y" ends a request that moved
// no byte for that many seconds (60 by default), "-m" one that took that
// many seconds in all (none by default); both give status 195. With "-v"
// the reply body is shown up to 64 kB; the rest is read and left out.
//
// Exit status (one rule for every caller):
//   0          a 2xx reply
//   3          bad address (malformed, or not http/https)
//   6          the host name could not be resolved
//   7          no connection to the host
//   9          403 Forbidden or 423 Locked
//   10         401 Unauthorized (wrong user name or password)
//   26         the local file to send could not be read
//   60         the server's certificate was refused
//   99         500 Internal Server Error
//   100        405 or 501 on PROPFIND or MKCOL (no WebDAV there)
//   195        time-out
//   198        507 Insufficient Storage
//   code - 199 other codes from 300 to 349 (302 gives 103)
//   code - 249 other codes from 400 to 439 (404 gives 155)
//   code - 304 other codes from 495 to 559 (503 gives 199)
//   22         any other reply
//   1          any other failure of the request itself
//   2          usage error
//
// Standard error says what the exit status cannot: "reply: <code> <reason
// phrase>" with the server's last status line, "authenticate: <scheme>" for
// each scheme a 401 reply offers, and "failure: <failure> <words>" when the
// request itself failed, in the transfer tools' words
// (publish/FtpToolProtocol.h).
//
// The jobs have files of their own: the command line (ToolArguments), one
// request (OneRequest), a run of request lines (RequestRun, RequestSlot),
// what libcurl's results mean (CurlFailures) and its trace (CurlTrace); what
// comes from a server or the program is read by the readers' library
// (ReplyHeaders, RequestLine, ListingBounds, MarkReply, PropfindAnswer,
// ReplyLines).

#include "curl/OneRequest.h"
#include "curl/RequestRun.h"
#include "curl/ToolArguments.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace curltool;
    const ToolArguments arguments = ToolArguments::read(argc, argv);
    if (!arguments.refusal.empty()) {
        std::fprintf(stderr, "curl: %s\n", arguments.refusal.c_str());
        return 2;
    }
    if (arguments.servesLines())
        return serveLines(
            { {}, {}, arguments.digest, arguments.verbose, arguments.stallSeconds, static_cast<int>(arguments.connections), arguments.asAnswered });
    if (!arguments.makesOneRequest()) {
        std::fputs("usage: curl -u- [-X<method>] [-H<header>] [-T<file>] [-s] [-v|-o<file>] [--digest] [-y<seconds>] [-m<seconds>] <address>\n"
                   "       curl -u- --lines [-c<connections>] [-v] [--digest] [-y<seconds>] [--as-answered]\n",
            stderr);
        return 2;
    }
    return makeOneRequest(arguments);
}
