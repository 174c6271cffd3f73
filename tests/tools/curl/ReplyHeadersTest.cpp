// The WebDAV tool's reader of a reply's header lines: the last status line
// and the schemes of authentication a reply offers.
#include "curl/ReplyHeaders.h"

#include <gtest/gtest.h>

using namespace curltool;

TEST(ReplyHeaders, TheLastStatusLineAndItsOfferedSchemesAreKept)
{
    // Each case gives the header lines in order and what the headers should hold after the last of
    // them: code, code with reason, offered schemes and Location.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        long code;
        std::string codeAndReason;
        std::vector<std::string> schemes;
        std::string location = "";
    } cases[] = {
        { "one reply", { "HTTP/1.1 201 Created\r\n", "Content-Length: 0\r\n", "\r\n" }, 201, "201 Created", {} },
        { "after 100 Continue", { "HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 507 Insufficient Storage\r\n" }, 507, "507 Insufficient Storage", {} },
        { "schemes of a 401, in any case", { "HTTP/1.1 401 Unauthorized\r\n", "WWW-Authenticate: Digest realm=\"x\", nonce=\"y\"\r\n",
              "www-authenticate:   Basic realm=\"x\"\r\n" },
            401, "401 Unauthorized", { "Digest", "Basic" } },
        { "a second try forgets the first's schemes", { "HTTP/1.1 401 Unauthorized\r\n", "WWW-Authenticate: Basic\r\n", "HTTP/1.1 204 No Content\r\n" },
            204, "204 No Content", {} },
        { "no status line", { "Server: x\r\n" }, 0, "", {} },
        { "a scheme is a token, whatever follows it", { "HTTP/1.1 401 Unauthorized\r\n", "WWW-Authenticate: Digest\r\x8a realm\r\n",
              "WWW-Authenticate:\tNegotiate,Basic\r\n" },
            401, "401 Unauthorized", { "Digest", "Negotiate" } },
        { "a redirect", { "HTTP/1.1 301 Moved Permanently\r\n", "Location:  http://h/site/gone.txt/\r\n" }, 301, "301 Moved Permanently", {},
            "http://h/site/gone.txt/" },
        { "a second reply forgets the first's redirect", { "HTTP/1.1 301 Moved\r\n", "Location: /a/\r\n", "HTTP/1.1 200 OK\r\n" }, 200, "200 OK", {} },
        { "a status of more than three digits", { "HTTP/1.1 2000 Odd\r\n" }, 0, "2000 Odd", {} },
        { "a status line without a code", { "HTTP/1.1\r\n" }, 0, "", {} },
        { "words where the code goes", { "http/1.0 OK fine\n" }, 0, "OK fine", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyHeaders headers;
        // Each line is handed over with its own line ending, as one header line at a time.
        for (const std::string& line : c.lines)
            headers.take(line);
        // The code is 0 without a status line, or where the word after the version is not a
        // three-digit number, as "2000" and "OK" show; codeAndReason still keeps whatever follows
        // the version.
        EXPECT_EQ(headers.code(), c.code);
        EXPECT_EQ(headers.codeAndReason(), c.codeAndReason);
        // A scheme is the first token of each WWW-Authenticate line, whatever the case of the
        // header's name, ending at a comma, blank or control byte; a new status line drops the
        // schemes of the reply before.
        EXPECT_EQ(headers.schemes, c.schemes);
        // Location is kept without the blanks after the colon, and a new status line clears it.
        EXPECT_EQ(headers.location, c.location);
    }
}

// What a read-back and a lock need of a reply's headers, in any case of
// their names, and none of an earlier reply's.
TEST(ReplyHeaders, TheTagCodingRangeAndLockTokenOfTheLastReplyAreKept)
{
    ReplyHeaders headers;
    // One reply's headers with the case of their names varied, each ending in CR LF.
    for (const char* line : { "HTTP/1.1 200 OK\r\n", "etag:  \"abc\"\r\n", "Content-Encoding: gzip\r\n", "CONTENT-RANGE: bytes 0-1/9\r\n",
             "Lock-Token: <opaquelocktoken:1234>\r\n" })
        headers.take(line);
    // The tag is kept without the blanks after the colon and with its quotes.
    EXPECT_EQ(headers.etag, "\"abc\"");
    EXPECT_EQ(headers.contentEncoding, "gzip");
    EXPECT_EQ(headers.contentRange, "bytes 0-1/9");
    EXPECT_EQ(headers.lockToken, "<opaquelocktoken:1234>");
    // A new status line clears all four values, so a read-back or a lock never reads an earlier
    // reply's tag, coding, range or token.
    headers.take("HTTP/1.1 204 No Content\r\n");
    EXPECT_EQ(headers.etag, "");
    EXPECT_EQ(headers.contentEncoding, "");
    EXPECT_EQ(headers.contentRange, "");
    EXPECT_EQ(headers.lockToken, "");
}
