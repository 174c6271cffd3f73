// The WebDAV tool's reader of the program's request lines, and the escapes
// both sides write.
#include "curl/ReplyLines.h"
#include "curl/RequestLine.h"

#include <gtest/gtest.h>

using namespace curltool;

TEST(RequestLine, OnlyTheProtocolsVerbsInTheirShapesAreTaken)
{
    // Each case gives a line, whether it is valid, and the fields it should fill: verb, seconds,
    // address, local path and destination.
    const struct {
        const char* line;
        bool valid;
        std::string verb;
        long wholeSeconds;
        std::string address;
        std::string local;
        std::string destination = "";
    } cases[] = {
        { "PUT 30 http://h/site/a%20b.html /home/me/a%20b%0A.html", true, "PUT", 30, "http://h/site/a%20b.html", "/home/me/a b\n.html" },
        { "GET 0 http://h/site/.lq-publication", true, "GET", 0, "http://h/site/.lq-publication", "" },
        { "DELETE 5 http://h/site/gone.txt", true, "DELETE", 5, "http://h/site/gone.txt", "" },
        { "MKCOL 0 http://h/site/photos/", true, "MKCOL", 0, "http://h/site/photos/", "" },
        { "PROPFIND 0 http://h/site/", true, "PROPFIND", 0, "http://h/site/", "" },
        { "LIST 0 http://h/site/", true, "LIST", 0, "http://h/site/", "" },
        { "LIST 0 http://h/site/ /etc/passwd", false, "LIST", 0, "http://h/site/", "" },
        { "PUTNEW 5 http://h/site/.lq-0123456789abcdef.tmp /home/me/mark", true, "PUTNEW", 5, "http://h/site/.lq-0123456789abcdef.tmp", "/home/me/mark" },
        { "MOVE 0 http://h/site/.lq-0123456789abcdef.tmp http://h/site/.lq-publication", true, "MOVE", 0, "http://h/site/.lq-0123456789abcdef.tmp", "",
            "http://h/site/.lq-publication" },
        { "MOVE 0 http://h/site/a", false, "MOVE", 0, "http://h/site/a", "" },
        { "PUT 30 http://h/site/a.html", false, "PUT", 30, "http://h/site/a.html", "" },
        { "PUT 30 http://h/site/a.html ", false, "PUT", 30, "http://h/site/a.html", "" },
        { "GET 0 http://h/a /etc/passwd", false, "GET", 0, "http://h/a", "" },
        { "COPY 0 http://h/a", false, "COPY", 0, "http://h/a", "" },
        { "GET -1 http://h/a", false, "GET", 0, "http://h/a", "" },
        { "GET 1234567890 http://h/a", false, "GET", 0, "http://h/a", "" },
        { "GET 0 ", false, "GET", 0, "", "" },
        { "GET 0", false, "", 0, "", "" },
        { "", false, "", 0, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The number given is kept whatever the line holds, valid or not.
        const RequestLine request = RequestLine::read(c.line, 4);
        EXPECT_EQ(request.valid, c.valid);
        EXPECT_EQ(request.number, 4u);
        EXPECT_EQ(request.verb, c.verb);
        EXPECT_EQ(request.wholeSeconds, c.wholeSeconds);
        EXPECT_EQ(request.address, c.address);
        EXPECT_EQ(request.local, c.local);
        EXPECT_EQ(request.destination, c.destination);
    }
}

TEST(RequestLine, EscapedBytesReadBackAsThemselves)
{
    // Covers the empty text, bytes needing no escape, blanks, control and high bytes with URL
    // delimiters, and a NUL, kept by giving the length.
    const std::string bytes[] = { "", "plain-name_1.~", "a b\n\r%\x01\xff/:?#", std::string("nul\0inside", 10) };
    for (const std::string& text : bytes) {
        const std::string escaped = escapedBytes(text);
        // The escaped text holds no blank or line break, so it can stand as one field of one line.
        EXPECT_EQ(escaped.find_first_of(" \n\r"), std::string::npos) << escaped;
        EXPECT_EQ(unescaped(escaped), text) << escaped;
    }
    // An escape cut short, or of no hexadecimal digits, stays as it is.
    EXPECT_EQ(unescaped("100%"), "100%");
    EXPECT_EQ(unescaped("%zz%4"), "%zz%4");
    // seconds reads decimal digits, a leading zero included, and gives -1 for any other byte, as
    // the letter O here.
    EXPECT_EQ(seconds("060"), 60);
    EXPECT_EQ(seconds("6O"), -1);
}
