// The WebDAV tool's judgement of the reply to the GET that reads a file
// back before its removal: whether it holds the file's bytes, whole and as
// the server keeps them, and whether its tag can make the DELETE remove
// only that file.
#include "curl/ReadBackReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace curltool;

namespace {

ReplyHeaders headersOf(const std::vector<std::string>& lines)
{
    ReplyHeaders headers;
    for (const std::string& line : lines)
        headers.take(line + "\r\n");
    return headers;
}

} // namespace

TEST(ReadBackReply, OnlyTheWholeFileAsTheServerDescribedItIsItsBytes)
{
    const std::string tag = "\"6400000-5f3e2a1b2c3d4\"";
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string described;
        std::string why;
    } cases[] = {
        { "apache's 200", { "HTTP/1.1 200 OK", "ETag: " + tag, "Content-Length: 104857600" }, tag, "" },
        { "a weak tag of the same file", { "HTTP/1.1 200 OK", "ETag: W/" + tag }, tag, "" },
        { "no tag described", { "HTTP/1.1 200 OK", "ETag: " + tag }, "", "" },
        { "no tag in the reply", { "HTTP/1.1 200 OK" }, tag, "" },
        { "coded as it was not asked", { "HTTP/1.1 200 OK", "Content-Encoding: gzip" }, tag, "the server sent it coded (gzip), which was not asked for" },
        { "coded as itself", { "HTTP/1.1 200 OK", "content-encoding: Identity" }, tag, "" },
        { "a part of it", { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 0-99/104857600" }, tag,
            "the server answered with a part of the file (206), which was not asked for" },
        { "a range under a 200", { "HTTP/1.1 200 OK", "Content-Range: bytes 0-99/200" }, tag,
            "the server answered with a part of the file (200), which was not asked for" },
        { "another file's bytes", { "HTTP/1.1 200 OK", "ETag: \"1f-5f3e2a1b2c3d4\"" }, tag,
            "the server answered with the bytes of another file than the one it described (its tag \"1f-5f3e2a1b2c3d4\" is not " + tag + ")" },
        { "no content", { "HTTP/1.1 204 No Content" }, tag, "the server answered 204 No Content with no file" },
        { "a redirect", { "HTTP/1.1 302 Found", "Location: /elsewhere" }, tag, "the server answered 302 Found with no file" },
        { "a refusal", { "HTTP/1.1 403 Forbidden" }, tag, "the server answered 403 Forbidden with no file" },
    };
    for (const auto& c : cases) {
        const ReplyHeaders headers = headersOf(c.lines);
        EXPECT_EQ(notTheFilesBytes(headers.code(), headers, c.described), c.why) << c.what;
    }
    // A reply that came after a first one keeps none of the first's headers.
    const ReplyHeaders again = headersOf({ "HTTP/1.1 401 Unauthorized", "Content-Encoding: gzip", "ETag: \"x\"", "HTTP/1.1 200 OK" });
    EXPECT_EQ(notTheFilesBytes(again.code(), again, tag), "");
    EXPECT_EQ(again.etag, "");
}

TEST(ReadBackReply, OnlyAStrongTagCanNameTheFileRemoved)
{
    EXPECT_TRUE(isStrongEtag("\"abc\""));
    EXPECT_TRUE(isStrongEtag("\"\""));
    EXPECT_FALSE(isStrongEtag("W/\"abc\""));
    EXPECT_FALSE(isStrongEtag("abc"));
    EXPECT_FALSE(isStrongEtag("\""));
    EXPECT_FALSE(isStrongEtag(""));
}
