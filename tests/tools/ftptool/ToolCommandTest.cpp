// The transfer tool's reading of the program's command lines: the verb and
// its argument, and the paths and values each command carries, refused
// where they would lead out of the base folder or name what is not ours.
#include "ftptool/RemoteNames.h"
#include "ftptool/ToolCommand.h"

#include <gtest/gtest.h>

using namespace ftptool;

TEST(ToolCommand, ALineIsItsVerbAndTheRestWhateverItsEnd)
{
    const struct {
        const char* line;
        const char* verb;
        const char* argument;
    } cases[] = {
        { "PUT a.html .lq-0000000000000001.tmp\r\n", "PUT", "a.html .lq-0000000000000001.tmp" },
        { "QUIT\n", "QUIT", "" },
        { "QUIT", "QUIT", "" },
        { "PASSWORD with spaces \r", "PASSWORD", "with spaces " },
        { " leading", "", "leading" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        const ToolCommand command = ToolCommand::read(c.line);
        EXPECT_EQ(command.verb, c.verb) << c.line;
        EXPECT_EQ(command.argument, c.argument) << c.line;
    }
}

// "NEW" after the two paths says the record holds no file at the path; any
// other word there, or more than the one, refuses the command.
TEST(ToolCommand, APutToANewNameSaysSoInOneWordAfterItsPaths)
{
    const std::string temporary = ".lq-00112233445566ff.tmp";
    struct Case {
        std::string argument;
        bool taken;
        bool fresh;
    };
    const Case cases[] = {
        { "a.html " + temporary, true, false },
        { "a.html " + temporary + " NEW", true, true },
        { "photos/my%20photo.jpg photos/" + temporary + " NEW", true, true },
        { "a.html " + temporary + " new", false, false },
        { "a.html " + temporary + " NEWS", false, false },
        { "a.html " + temporary + " NEW NEW", false, false },
        { "a.html " + temporary + "  NEW", false, false },
        { "a.html " + temporary + " ", false, false },
        { "a.html NEW", false, false },
        { "a.html NEW " + temporary, false, false },
        { "a.html other/" + temporary + " NEW", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<std::string> parts;
        std::vector<std::string> temporaryParts;
        bool fresh = !c.fresh;
        EXPECT_EQ(readPut(c.argument, false, &parts, &temporaryParts, &fresh), c.taken);
        if (c.taken) {
            EXPECT_EQ(fresh, c.fresh);
            EXPECT_EQ(temporaryParts.back(), temporary);
        }
    }
}

// NEW names paths below the base folder, one space between them, as
// escaped; one path refused refuses the line.
TEST(ToolCommand, NewPathsAreTakenAsEscapedOnlyBelowTheBaseFolder)
{
    struct Case {
        std::string argument;
        bool lineEnds;
        bool taken;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        { "a.html", false, true, { "a.html" } },
        { "a.html photos/my%20photo.jpg", false, true, { "a.html", "photos/my%20photo.jpg" } },
        { "", false, false, {} },
        { "a.html ", false, false, {} },
        { " a.html", false, false, {} },
        { "a.html  b.html", false, false, {} },
        { "a.html ../b.html", false, false, {} },
        { "a/%2E%2E/b", false, false, {} },
        { "a//b", false, false, {} },
        { "two%0Alines.html", false, false, {} },
        { "two%0Alines.html", true, true, { "two%0Alines.html" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<std::string> paths { "left over" };
        EXPECT_EQ(readNewPaths(c.argument, c.lineEnds, &paths), c.taken);
        EXPECT_EQ(paths, c.paths);
    }
}

TEST(ToolCommand, PathsAreTakenOnlyBelowTheBaseFolderAndTemporaryNamesOnlyOfOurs)
{
    const std::string temporary = ".lq-00112233445566ff.tmp";
    struct Case {
        std::string argument;
        bool lineEnds;
        bool taken;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        { "a.html " + temporary, false, true, { "a.html" } },
        { "photos/my%20photo.jpg photos/" + temporary, false, true, { "photos", "my photo.jpg" } },
        // The temporary file in a folder above the file's, as over FTP.
        { "photos/tab%09name/a.jpg photos/" + temporary, false, true, { "photos", "tab\tname", "a.jpg" } },
        { "photos/a.jpg other/" + temporary, false, false, {} },
        { "a.html b/" + temporary, false, false, {} },
        { "a.html .lq-00112233445566FF.tmp", false, false, {} },
        { "a.html a.html", false, false, {} },
        { "a.html", false, false, {} },
        { "../escape.txt " + temporary, false, false, {} },
        { "a/%2E%2E/b " + temporary, false, false, {} },
        { "a/%2F/b " + temporary, false, false, {} },
        { "a%00b " + temporary, false, false, {} },
        { "a%2 " + temporary, false, false, {} },
        { "a//b " + temporary, false, false, {} },
        { "two%0Alines.html " + temporary, false, false, {} },
        { "two%0Alines.html " + temporary, true, true, { "two\nlines.html" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<std::string> parts;
        std::vector<std::string> temporaryParts;
        EXPECT_EQ(readPut(c.argument, c.lineEnds, &parts, &temporaryParts), c.taken);
        if (c.taken) {
            EXPECT_EQ(parts, c.parts);
            EXPECT_EQ(temporaryParts.back(), temporary);
        }
    }
    std::vector<std::string> parts;
    EXPECT_TRUE(readRemoval("old%20page.html", false, false, &parts));
    EXPECT_EQ(parts, std::vector<std::string>({ "old page.html" }));
    // DISCARD takes a temporary name of ours and nothing else.
    EXPECT_FALSE(readRemoval("index.html", true, false, &parts));
    EXPECT_TRUE(readRemoval("files/" + temporary, true, false, &parts));
}

TEST(ToolCommand, TheMarkIsOnlyOurNameItsIdOnlyOfItsShapeAndItsTemporaryNameOursBesideIt)
{
    const std::string id = "0123456789abcdef0123456789abcdef";
    const std::string temporary = ".lq-00112233445566ff.tmp";
    const struct {
        std::string argument;
        bool setMark;
        bool taken;
    } cases[] = {
        { ".lq-publication", false, true },
        { "sub/.lq-publication", false, true },
        { "index.html", false, false },
        { "../.lq-publication", false, false },
        { ".lq-publication " + id + " " + temporary, true, true },
        { "sub/.lq-publication " + id + " sub/" + temporary, true, true },
        // No temporary name, or one not of ours, not beside the mark, or leading out.
        { ".lq-publication " + id, true, false },
        { ".lq-publication " + id + " ", true, false },
        { ".lq-publication " + id + " index.html", true, false },
        { ".lq-publication " + id + " .lq-00112233445566ff.old", true, false },
        { "sub/.lq-publication " + id + " " + temporary, true, false },
        { ".lq-publication " + id + " sub/" + temporary, true, false },
        { ".lq-publication " + id + " ../" + temporary, true, false },
        { ".lq-publication " + id + " " + temporary + " more", true, false },
        { ".lq-publication 0123456789ABCDEF0123456789ABCDEF " + temporary, true, false },
        { ".lq-publication " + id.substr(1) + " " + temporary, true, false },
        { "index.html " + id + " " + temporary, true, false },
        { ".lq-publication", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<std::string> parts;
        std::string read;
        std::vector<std::string> temporaryParts;
        EXPECT_EQ(c.setMark ? readSetMark(c.argument, &parts, &read, &temporaryParts) : readMarkPath(c.argument, &parts), c.taken);
        if (c.setMark && c.taken) {
            EXPECT_EQ(read, id);
            EXPECT_EQ(temporaryParts.back(), temporary);
        }
    }
}

// A copy kept aside goes back only from a name of the aside shape, in the
// file's folder or one above it.
TEST(ToolCommand, APutBackTakesOnlyAnAsideCopyOfOursInOrAboveTheFilesFolder)
{
    const std::string copy = ".lq-00112233445566ff.old";
    const struct {
        std::string argument;
        bool lineEnds;
        bool taken;
        std::vector<std::string> copyParts;
        std::vector<std::string> parts;
    } cases[] = {
        { copy + " prices.html", false, true, { copy }, { "prices.html" } },
        { "shop/" + copy + " shop/prices.html", false, true, { "shop", copy }, { "shop", "prices.html" } },
        { copy + " shop/prices.html", false, true, { copy }, { "shop", "prices.html" } },
        { copy + " tab%09x.txt", false, true, { copy }, { "tab\tx.txt" } },
        { copy + " two%0Alines.txt", true, true, { copy }, { "two\nlines.txt" } },
        { copy + " two%0Alines.txt", false, false, {}, {} },
        { "shop/" + copy + " prices.html", false, false, {}, {} },
        { "other/" + copy + " shop/prices.html", false, false, {}, {} },
        { ".lq-00112233445566ff.tmp prices.html", false, false, {}, {} },
        { "prices.html prices.html", false, false, {}, {} },
        { ".lq-00112233445566FF.old prices.html", false, false, {}, {} },
        { copy + " ../prices.html", false, false, {}, {} },
        { copy, false, false, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        std::vector<std::string> copyParts;
        std::vector<std::string> parts;
        ASSERT_EQ(readPutBack(c.argument, c.lineEnds, &copyParts, &parts), c.taken);
        if (c.taken) {
            EXPECT_EQ(copyParts, c.copyParts);
            EXPECT_EQ(parts, c.parts);
        }
    }
}

TEST(RemoteNames, AnEscapedPathReadsBackAsItsNames)
{
    const std::vector<std::vector<std::string>> paths = {
        { "a.html" },
        { "my photo.jpg" },
        { "caf\xC3\xA9 & co", "100%.txt" },
        { "tab\tname", "~-._" },
        { "two\nlines" },
    };
    for (const std::vector<std::string>& parts : paths) {
        std::vector<std::string> read;
        EXPECT_TRUE(splitPath(escapedPath(parts), &read, false, true)) << escapedPath(parts);
        EXPECT_EQ(read, parts);
    }
    EXPECT_EQ(escaped("a b/c~"), "a%20b%2Fc~");
    std::vector<std::string> read;
    EXPECT_TRUE(splitPath("", &read, true));
    EXPECT_FALSE(splitPath("", &read, false));
}

// A removal of a file held on proof carries its proofs, and over FTP and
// SFTP the name of ours it is moved to for its check: one of the names the
// program draws, in the file's folder or a folder above it. What a
// stopped one left there is restored by the same names.
TEST(ToolCommand, ARemovalOnProofTakesOurNameBesideTheFileAndItsRestoreTheSame)
{
    const std::string proof = std::string(32, 'a') + ":12";
    const std::string proofs = proof + "," + std::string(32, 'b') + ":-1";
    const std::string temporary = ".lq-00112233445566ff.tmp";
    const struct {
        std::string argument;
        bool taken;
        size_t proofsRead;
        std::vector<std::string> temporary;
    } deletes[] = {
        { "page.html", true, 0, {} },
        { "page.html " + proof, true, 1, {} },
        { "page.html " + proofs, true, 2, {} },
        { "page.html " + proof + " " + temporary, true, 1, { temporary } },
        { "sub/page.html " + proof + " sub/" + temporary, true, 1, { "sub", temporary } },
        { "sub/page.html " + proof + " " + temporary, true, 1, { temporary } },
        // Not a name of ours, below the file's folder, out of the base, or no proofs before it.
        { "page.html " + proof + " other.tmp", false, 0, {} },
        { "page.html " + proof + " .lq-00112233445566ff.old", false, 0, {} },
        { "page.html " + proof + " sub/" + temporary, false, 0, {} },
        { "page.html " + proof + " ../" + temporary, false, 0, {} },
        { "page.html " + temporary, false, 0, {} },
        { "page.html " + proof + " " + temporary + " more", false, 0, {} },
    };
    for (const auto& c : deletes) {
        std::vector<std::string> parts;
        std::vector<ftptool::RemovalProof> read;
        std::vector<std::string> taken;
        EXPECT_EQ(ftptool::readRemoval(c.argument, false, false, &parts, nullptr, &read, &taken), c.taken) << c.argument;
        if (!c.taken)
            continue;
        EXPECT_EQ(read.size(), c.proofsRead) << c.argument;
        EXPECT_EQ(taken, c.temporary) << c.argument;
    }
    const struct {
        std::string argument;
        bool taken;
        size_t proofsRead;
    } restores[] = {
        { "page.html " + temporary, true, 0 },
        { "page.html " + temporary + " " + proofs, true, 2 },
        { "sub/page.html sub/" + temporary + " " + proof, true, 1 },
        { "page.html", false, 0 },
        { "page.html index.html " + proof, false, 0 },
        { "page.html sub/" + temporary, false, 0 },
        { "../page.html " + temporary, false, 0 },
        { "page.html " + temporary + " not-a-proof", false, 0 },
    };
    for (const auto& c : restores) {
        std::vector<std::string> parts;
        std::vector<std::string> taken;
        std::vector<ftptool::RemovalProof> read;
        EXPECT_EQ(ftptool::readRestore(c.argument, false, &parts, &taken, &read), c.taken) << c.argument;
        if (c.taken)
            EXPECT_EQ(read.size(), c.proofsRead) << c.argument;
    }
}
