// The transfer tool's readers of an FTP server's words: its replies read
// as their bytes come (in pieces of any size), the message a failure
// quotes, MLST's facts, FEAT's features and digests, and listings of names.
#include "FuzzSupport.h"

#include "ftptool/FtpListing.h"
#include "ftptool/ReadInPieces.h"
#include "ftptool/ServerDigest.h"
#include "ftptool/ServerReplies.h"

#include <string>
#include <vector>

namespace {

// Latin-1 turns each byte into one character, so bytes that are not valid UTF-8 still show one for
// one in a failure report.
QString shown(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void fuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte only chooses the piece size, so an empty input leaves nothing to read.
    if (size == 0)
        return;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    using Reader = ftptool::FtpReplyReader;
    bool failedWhole = false;
    // A piece size one past the length hands the reader every byte in a single piece, the reading
    // the split one is held to.
    const std::vector<std::string> whole = ftptool::readInPieces<Reader, std::string>(bytes, bytes.size() + 1, &failedWhole);
    bool failedInPieces = false;
    // The piece size runs from 1 to 17: a first byte of 0x07 gives 7 % 17 + 1 = 8, and 0x01 gives
    // 2.
    const std::vector<std::string> pieces = ftptool::readInPieces<Reader, std::string>(bytes, 1 + data[0] % 17, &failedInPieces);
    if (whole != pieces || failedWhole != failedInPieces)
        fuzz::fail("the replies read depend on how the bytes came", shown(bytes));
    for (const std::string& reply : whole) {
        const std::vector<std::string> lines = ftptool::linesOf(reply);
        // Every reply the reader yields must open with a code and end on a line feed.
        if (lines.empty() || !ftptool::startsWithCode(lines.front()) || reply.back() != '\n')
            fuzz::fail("a reply read does not open with a code", shown(reply));
        // A reply whose first line has a hyphen after the code must close on a line with the same
        // three digits and a space, as "211-Features" closes with "211 End FEAT.".
        if (lines.front()[3] == '-' && (lines.back().size() < 4 || lines.back().compare(0, 3, lines.front(), 0, 3) != 0 || lines.back()[3] != ' '))
            fuzz::fail("a reply of several lines read before its last line", shown(reply));
        if (ftptool::messageOf(reply).find('\n') != std::string::npos)
            fuzz::fail("a reply's message holds a line end", shown(reply));
    }
    for (const std::string& name : ftptool::namesOfListing(bytes))
        if (name.empty() || name.find_first_of("/\n") != std::string::npos)
            fuzz::fail("a listing's name is empty or holds a path or line end", shown(bytes), shown(name));
    const std::string digest = ftptool::chooseDigest(bytes);
    if (!digest.empty() && digest != "XSHA256" && digest != "HASH" && digest != "XMD5")
        fuzz::fail("a digest command no server offers", shown(bytes), shown(digest));
    const std::string held = ftptool::digestIn(bytes, 64);
    if (!held.empty() && (held.size() != 64 || held.find_first_not_of("0123456789abcdef") != std::string::npos))
        fuzz::fail("a digest read is not 64 lowercase hexadecimal digits", shown(bytes), shown(held));
    // These results go unchecked; the calls run only so that every input passes through them too.
    ftptool::listsSizeAndTime(bytes);
    ftptool::offersFeature(bytes, "MFMT");
    ftptool::factOf(bytes, "size");
    ftptool::digestAlgorithm("HASH", bytes);
}
