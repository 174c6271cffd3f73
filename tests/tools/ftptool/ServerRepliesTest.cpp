// The transfer tool's readers of an FTP server's words: its replies as
// their bytes come, the message a failure quotes, the facts of MLST, the
// features of FEAT, its listings of names and its digests.
#include "ftptool/FtpListing.h"
#include "ftptool/ReadInPieces.h"
#include "ftptool/ServerDigest.h"
#include "ftptool/ServerReplies.h"

#include <gtest/gtest.h>

using namespace ftptool;

namespace {

// readInPieces is handed the bytes and the size of each piece; the cases below expect the same
// replies and the same failure flag whatever that size is.
std::vector<std::string> repliesOf(const std::string& bytes, size_t piece, bool* failed)
{
    return readInPieces<FtpReplyReader, std::string>(bytes, piece, failed);
}

} // namespace

TEST(ServerReplies, RepliesAreReadWholeHoweverTheirBytesCome)
{
    // Each case names what it tries, gives the bytes as the server sends them, the replies
    // expected with each line ended by "\n" alone, and whether the reader gives up.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> replies;
        bool failed;
    };
    // A reply opened by "226-" runs until a line that starts "226 ", so " 226 here too" (led by a
    // space) and "200 not the end" stay inside it; in "213 5\r\n213-more" the second reply has no
    // closing line yet and is neither given nor a failure.
    const Case cases[] = {
        { "one line each", "350 Ready\r\n250 Renamed\r\n", { "350 Ready\n", "250 Renamed\n" }, false },
        { "several lines, the last of the same code", "211-Features:\r\n MLST size*;modify*;\r\n211 End\r\n213 5\r\n",
            { "211-Features:\n MLST size*;modify*;\n211 End\n", "213 5\n" }, false },
        { "a line of another code inside", "226-Done\r\n 226 here too\r\n200 not the end\r\n226 End\r\n", { "226-Done\n 226 here too\n200 not the end\n226 End\n" },
            false },
        { "a reply not ended yet", "213 5\r\n213-more", { "213 5\n" }, false },
        { "words where a reply opens", "hello\r\n", {}, true },
        { "a line without end past the bound", std::string(FtpReplyReader::LongestLine + 10, 'x'), {}, true },
        { "line ends alone", "250 ok\n", { "250 ok\n" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of one byte split every "\r\n" apart, while 100000 takes all in one go, so the
        // reader must keep a part line between calls.
        for (const size_t piece : { size_t(1), size_t(7), size_t(100000) }) {
            bool failed = false;
            EXPECT_EQ(repliesOf(c.bytes, piece, &failed), c.replies) << piece;
            EXPECT_EQ(failed, c.failed) << piece;
        }
    }
}

TEST(ServerReplies, AFailureQuotesTheMessageOfItsReply)
{
    const struct {
        const char* reply;
        const char* message;
    } cases[] = {
        { "550 No such file.\n", "550 No such file." },
        { "552-Disk full - please upload later\n552 0.003 seconds (measured here)\n", "552 Disk full - please upload later" },
        { "530-   \n530 Login incorrect.\n", "530 Login incorrect." },
        { "", "" },
    };
    // The message is the first line with the "-" after its code made a space, as the 552 case
    // shows; a first line holding only blanks, as after "530-", gives way to the next line, and an
    // empty reply gives "".
    for (const auto& c : cases)
        EXPECT_EQ(messageOf(c.reply), c.message) << c.reply;
    // replied checks the reply's class digit; "22 done" gives false although it starts with '2'.
    EXPECT_TRUE(replied("226 done", '2'));
    EXPECT_FALSE(replied("22 done", '2'));
    EXPECT_FALSE(replied("550 no", '2'));
}

TEST(ServerReplies, FeaturesAndFactsAreReadFromTheirOwnLines)
{
    // Inside a 211 reply each feature stands on its own line led by a space.
    const std::string features = "211-Features supported:\n MDTM\n MFMT\n MLST type*;size*;modify*;\n SIZE\n XSHA256\n211 End FEAT.\n";
    EXPECT_TRUE(listsSizeAndTime(features));
    // Here "size" lacks its "*", so MLST does not list both size and modify, and the answer is
    // false.
    EXPECT_FALSE(listsSizeAndTime("211-Features:\n MLST type*;size;modify*;\n211 End\n"));
    EXPECT_TRUE(offersFeature(features, "MFMT"));
    EXPECT_TRUE(offersFeature(features, "mfmt"));
    EXPECT_FALSE(offersFeature(features, "MFF"));
    // A code's line names no feature.
    EXPECT_FALSE(offersFeature("211 MFMT\n", "MFMT"));
    // HASH is taken over XMD5 where both are offered, and a word that merely begins with a known
    // name, like "XSHA256EXTRA", counts as none.
    EXPECT_EQ(chooseDigest(features), "XSHA256");
    EXPECT_EQ(chooseDigest("211-Features:\n HASH SHA-1*;SHA-256\n XMD5\n211 End\n"), "HASH");
    EXPECT_EQ(chooseDigest("211-Features:\n XMD5\n211 End\n"), "XMD5");
    EXPECT_EQ(chooseDigest("211-Features:\n XSHA256EXTRA\n211 End\n"), "");

    // A fact is found by its name in any case of letters, and "" comes back where the line has no
    // such fact.
    const std::string mlst = "250-Listing\n type=file;size=1234;modify=20260102030405.123; /www/a.html\n250 End\n";
    EXPECT_EQ(factOf(mlst, "size"), "1234");
    EXPECT_EQ(factOf(mlst, "MODIFY"), "20260102030405.123");
    EXPECT_EQ(factOf(mlst, "perm"), "");
    // ftpTime writes seconds since 1970 as fourteen digits in the form of MLST's modify fact:
    // 1767323045 gives the modify value above without its ".123".
    EXPECT_EQ(ftpTime(0), "19700101000000");
    EXPECT_EQ(ftpTime(1767323045), "20260102030405");
}

TEST(ServerReplies, ADigestIsTheWordOfItsLengthInTheReply)
{
    // digestIn takes the word that is exactly the length given and all hex digits, returned in
    // lower case, so 64 'A's come back as 64 'a's.
    const std::string sha256(64, 'a');
    EXPECT_EQ(digestIn("SHA-256 0-9 " + sha256 + " a.html", 64), sha256);
    EXPECT_EQ(digestIn(std::string(64, 'A'), 64), sha256);
    // A digest of another algorithm's length is none of this one's.
    EXPECT_EQ(digestIn(std::string(32, 'a'), 64), "");
    EXPECT_EQ(digestIn(std::string(63, 'a') + "g", 64), "");
    EXPECT_NE(digestAlgorithm("HASH", "SHA-1 0-4 abc a"), nullptr);
    EXPECT_EQ(digestAlgorithm("HASH", "CRC32 0-4 abc a"), nullptr);
}

// A record's proofs name MD5 digests: only a server's MD5 of the whole file
// can stand for its bytes read back.
TEST(ServerReplies, TheServersMd5OfAWholeFileIsTakenFromXmd5OrHashAskedForIt)
{
    // XMD5 is taken, and HASH only where its list names MD5, in either case and with or without
    // its "*".
    EXPECT_EQ(chooseMd5Digest("211-Features:\n XSHA256\n XMD5\n211 End\n"), "XMD5");
    EXPECT_EQ(chooseMd5Digest("211-Features:\r\n HASH SHA-1*;SHA-256;MD5\r\n211 End\r\n"), "HASH");
    EXPECT_EQ(chooseMd5Digest("211-Features:\n HASH SHA-256;md5*\n211 End\n"), "HASH");
    // Digests of other algorithms cannot be held against an MD5 proof.
    EXPECT_EQ(chooseMd5Digest("211-Features:\n HASH SHA-1*;SHA-256\n XSHA256\n XSHA1\n211 End\n"), "");
    EXPECT_EQ(chooseMd5Digest("211-Features:\n XMD5SUM\n211 End\n"), "");

    const std::string md5(32, 'c');
    const struct {
        std::string command;
        std::string reply;
        long long size;
        std::string digest;
    } cases[] = {
        { "XMD5", "250 " + md5, 10, md5 },
        { "XMD5", "250 " + std::string(32, 'C'), 10, md5 },
        { "XMD5", "500 Command not understood", 10, "" },
        { "XMD5", "250 not a digest", 10, "" },
        { "HASH", "213 MD5 0-9 " + md5 + " a.html", 10, md5 },
        { "HASH", "213 MD5 0-9 " + md5 + " name with spaces.html", 10, md5 },
        { "HASH", "213 md5 0-0 " + md5 + " empty.html", 0, md5 },
        // Another algorithm, part of the file, or a failure: no MD5 of it.
        { "HASH", "213 SHA-1 0-9 " + std::string(40, 'c') + " a.html", 10, "" },
        { "HASH", "213 MD5 0-4 " + md5 + " a.html", 10, "" },
        { "HASH", "213 MD5 5-9 " + md5 + " a.html", 10, "" },
        { "HASH", "556 Unable to hash the file", 10, "" },
    };
    // A HASH reply stands for the whole file only where its range is 0 to size minus one: for 10
    // bytes "0-9" is taken, while "0-4" and "5-9" give "", and an empty file's "0-0" is taken at
    // size 0.
    for (const auto& c : cases)
        EXPECT_EQ(md5InReply(c.command, c.reply, c.size), c.digest) << c.command << " " << c.reply;
}

TEST(FtpListing, NamesAreTheLastPartOfEachLine)
{
    const struct {
        const char* listing;
        std::vector<std::string> names;
    } cases[] = {
        { "a.html\r\nb c.html\r\n", { "a.html", "b c.html" } },
        { "photos/\nsite/index.html\n", { "photos", "index.html" } },
        { "\n\r\n/\n", {} },
        { "last without end", { "last without end" } },
    };
    // Each line gives the part after its last "/", with "\r" and a closing "/" dropped, so
    // "photos/" gives "photos"; lines left empty give no name, and a last line without an end
    // still gives one.
    for (const auto& c : cases)
        EXPECT_EQ(namesOfListing(c.listing), c.names) << c.listing;
}
