// The WebDAV tool's bounds on a listing's reply: its entries and bytes,
// however the bytes come.
#include "curl/ListingBounds.h"

#include <gtest/gtest.h>

using namespace curltool;

namespace {

// Builds a multistatus reply of count response elements, each with its own href; at about 55 bytes
// a response, entries(4) stays far under the 4096-byte bound, so only its count passes.
std::string entries(int count)
{
    std::string text = "<D:multistatus xmlns:D=\"DAV:\">";
    for (int i = 0; i < count; ++i)
        text += "<D:response><D:href>/site/f" + std::to_string(i) + ".html</D:href></D:response>";
    return text + "</D:multistatus>";
}

} // namespace

TEST(ListingBounds, AListingPastItsEntriesOrBytesIsNotReadFurtherHoweverItsBytesCome)
{
    const struct {
        const char* what;
        std::string reply;
        size_t entries;
        bool passed;
    } cases[] = {
        { "within both", entries(3), 3, false },
        { "one entry too many", entries(4), 4, true },
        { "past the bytes", std::string(5000, ' ') + entries(1), 0, true },
        { "a tag's name alone is no entry", "<D:response <response <x:response>", 0, false },
        { "another prefix, or none", "<response></response><a:response></a:response>", 2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each reply is handed over in pieces of 1, 5 and 100000 bytes, the last larger than any
        // reply, so a tag split across calls must count the same as one taken whole.
        for (const size_t piece : { size_t(1), size_t(5), size_t(100000) }) {
            // With bounds of 3 entries and 4096 bytes, entries(4) passes at its fourth response
            // and 5000 leading blanks pass the byte bound before the one entry is reached.
            ListingBounds bounds(3, 4096);
            bool taken = true;
            // Feeding stops at the first take that returns false, so taken ends false exactly when
            // a bound was passed.
            for (size_t at = 0; at < c.reply.size() && taken; at += piece)
                taken = bounds.take(std::string_view(c.reply).substr(at, piece));
            EXPECT_EQ(bounds.passed(), c.passed) << piece;
            EXPECT_EQ(taken, !c.passed) << piece;
            // The count is checked only within bounds, since a passed listing stops being fed and
            // its count depends on where it stopped.
            if (!c.passed)
                EXPECT_EQ(bounds.entries(), c.entries) << piece;
        }
    }
    ListingBounds bounds(3, 4096);
    // The refusal names the address it is given and both bounds the constructor was given.
    EXPECT_EQ(bounds.refusal("http://h/site/"), "The server's listing of http://h/site/ is longer than 3 entries or 4096 bytes, so it was not read further");
}

TEST(ListingBounds, ABoundFromTheEnvironmentIsAWholePositiveNumber)
{
    // Only a whole positive decimal is taken; a null, empty, zero, negative or partly numeric
    // value gives the default, here 7.
    EXPECT_EQ(ListingBounds::boundOf(nullptr, 7), 7u);
    EXPECT_EQ(ListingBounds::boundOf("", 7), 7u);
    EXPECT_EQ(ListingBounds::boundOf("250", 7), 250u);
    EXPECT_EQ(ListingBounds::boundOf("0", 7), 7u);
    EXPECT_EQ(ListingBounds::boundOf("-3", 7), 7u);
    EXPECT_EQ(ListingBounds::boundOf("12kB", 7), 7u);
}
