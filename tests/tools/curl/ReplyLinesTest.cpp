// The WebDAV tool's answer lines: one block a request, each line one line
// whatever the server's words hold, the status last.
#include "curl/ReplyLines.h"

#include <gtest/gtest.h>

using namespace curltool;
using lq::ftptool::Failure;

TEST(ReplyLines, EachAnswerIsOneBlockOfLinesEndingWithItsStatus)
{
    // Fills a RequestAnswer through the lambda given and returns its block of lines.
    const auto answer = [](auto fill) {
        RequestAnswer made;
        fill(made);
        return made.lines();
    };
    const struct {
        const char* what;
        std::string block;
        std::string expected;
    } cases[] = {
        { "a reply", answer([](RequestAnswer& a) { a.replied = true; a.reply = "201 Created"; }), "reply: 201 Created\nstatus 0\n" },
        { "a 401 with its schemes", answer([](RequestAnswer& a) {
              a.replied = true;
              a.reply = "401 Unauthorized";
              a.unauthorized = true;
              a.schemes = { "Digest", "Basic" };
              a.status = 10;
          }),
            "reply: 401 Unauthorized\nauthenticate: Digest\nauthenticate: Basic\nstatus 10\n" },
        { "a failure in the tools' words, its words on one line", answer([](RequestAnswer& a) {
              a.failure = Failure::ConnectionLost;
              // The CR LF inside the words becomes two blanks and the trailing line break is left
              // out, so the words stay on the failure's one line after the failure's name.
              a.failureWords = "Recv failure:\r\nConnection reset by peer\n";
              a.status = 1;
          }),
            "failure: ConnectionLost Recv failure:  Connection reset by peer\nstatus 1\n" },
        { "a folder left alone", answer([](RequestAnswer& a) {
              a.failure = Failure::IsFolder;
              a.failureWords = "the path is a folder on the server";
              a.status = 1;
          }),
            "failure: IsFolder the path is a folder on the server\nstatus 1\n" },
        { "a mark's bytes, escaped", answer([](RequestAnswer& a) {
              a.replied = true;
              a.reply = "200 OK";
              // The body is escaped so its blank and line break cannot split the line: blank as
              // %20, newline as %0A.
              a.body = "lq-publication ab\n";
          }),
            "reply: 200 OK\nbody: lq-publication%20ab%0A\nstatus 0\n" },
        { "a cut reply holds no body", answer([](RequestAnswer& a) {
              a.replied = true;
              a.reply = "200 OK";
              a.cut = "the reply is longer than 64 bytes";
              // A body is set, yet once the reply is cut no body line is written, only the cut's
              // words.
              a.body = "x";
          }),
            "reply: 200 OK\ncut: the reply is longer than 64 bytes\nstatus 0\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.block, c.expected);
    }
}
