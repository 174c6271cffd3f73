// The transfer tool's readers of an SFTP server's packets: frames as their
// bytes come, and the fields of the replies it takes apart, whole or not.
#include "ftptool/ReadInPieces.h"
#include "ftptool/SftpPacket.h"
#include "ftptool/SftpReplies.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ftptool;

namespace {

// A packet as a server sends it: its length, its type and its fields.
std::string framed(uint8_t type, const std::string& fields)
{
    // The length SFTP puts first counts the type byte as well as the fields, hence one more than
    // the fields' size.
    return SftpPacket().number(static_cast<uint32_t>(fields.size() + 1)).bytes() + std::string(1, static_cast<char>(type)) + fields;
}

std::vector<SftpFrame> framesOf(const std::string& bytes, size_t piece, bool* failed)
{
    return readInPieces<SftpFrames, SftpFrame>(bytes, piece, failed);
}

} // namespace

TEST(SftpReplies, FramesAreReadWholeHoweverTheirBytesComeAndNoSFTPStopsTheReader)
{
    // The status holds request id 7, code 0, message "OK" and language "en"; the handle reply
    // holds id 8 and handle "h1".
    const std::string status = SftpPacket().number(7).number(0).text("OK").text("en").bytes();
    const std::string handle = SftpPacket().number(8).text("h1").bytes();
    const std::string two = framed(sftpcode::Status, status) + framed(sftpcode::Handle, handle);
    struct Case {
        const char* what;
        std::string bytes;
        size_t frames;
        bool failed;
    };
    // A second packet one byte short gives no frame and no failure, as its bytes may still come; a
    // length of 0 cannot hold even the type byte, so the reader fails and gives no frames at all,
    // though two whole packets follow.
    const Case cases[] = {
        { "two packets", two, 2, false },
        { "the second cut short", two.substr(0, two.size() - 1), 1, false },
        { "a length past the bound", SftpPacket().number(static_cast<uint32_t>(SftpFrames::LongestPacket + 1)).bytes() + "x", 0, true },
        { "a packet without a type", SftpPacket().number(0).bytes() + two, 0, true },
        { "no bytes", std::string(), 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of one and three bytes split the four-byte length itself across calls.
        for (const size_t piece : { size_t(1), size_t(3), size_t(4096) }) {
            bool failed = false;
            const std::vector<SftpFrame> frames = framesOf(c.bytes, piece, &failed);
            EXPECT_EQ(frames.size(), c.frames) << piece;
            EXPECT_EQ(failed, c.failed) << piece;
        }
    }
    // A frame's fields are what follows its type byte, so the first frame's fields equal the
    // status built above.
    bool failed = false;
    const std::vector<SftpFrame> frames = framesOf(two, 5, &failed);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, sftpcode::Status);
    EXPECT_EQ(frames[0].fields, status);
    uint32_t id = 0;
    std::string body;
    // readReplyId takes the four-byte id off the front and leaves the rest as the body; "abc" is
    // too short to hold an id and fails.
    ASSERT_TRUE(readReplyId(frames[1].fields, &id, &body));
    EXPECT_EQ(id, 8u);
    EXPECT_EQ(SftpReader(body).text(), "h1");
    EXPECT_FALSE(readReplyId("abc", &id, &body));
}

TEST(SftpReplies, TheServersVersionAndWhatItOffersReadOnlyWhole)
{
    // A version reply is the version number followed by pairs of extension name and data.
    const std::string offered
        = SftpPacket().number(3).text("posix-rename@openssh.com").text("1").text("statvfs@openssh.com").text("2").bytes();
    SftpVersion version;
    ASSERT_TRUE(readVersion(offered, &version));
    EXPECT_EQ(version.version, 3u);
    EXPECT_TRUE(version.offers("posix-rename@openssh.com"));
    EXPECT_TRUE(version.offers("statvfs@openssh.com"));
    EXPECT_FALSE(version.offers("fsync@openssh.com"));
    ASSERT_TRUE(readVersion(SftpPacket().number(6).bytes(), &version));
    EXPECT_EQ(version.version, 6u);
    EXPECT_TRUE(version.extensions.empty());
    // An extension's data cut short, or no version at all.
    EXPECT_FALSE(readVersion(offered.substr(0, offered.size() - 1), &version));
    EXPECT_FALSE(readVersion("ab", &version));
}

TEST(SftpReplies, StatusesAndNamesReadAsTheyAreOrNotAtAll)
{
    // The code starts at 99 so that a read can be seen to set it.
    uint32_t code = 99;
    std::string message;
    EXPECT_TRUE(readStatus(SftpPacket().number(4).text("Failure").text("").bytes(), &code, &message));
    EXPECT_EQ(code, 4u);
    EXPECT_EQ(message, "Failure");
    // Version 3's first servers give the code alone.
    EXPECT_TRUE(readStatus(SftpPacket().number(2).bytes(), &code, &message));
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(message, "");
    EXPECT_FALSE(readStatus("ab", &code, &message));
    // The count of 100 is the message's length, and no such message follows, so the read fails.
    EXPECT_FALSE(readStatus(SftpPacket().number(4).number(100).bytes(), &code, &message));

    // An entry of a NAME reply: the name, a long form of it, and attributes carrying only a size
    // of 5.
    const auto entry = [](const std::string& name) {
        return SftpPacket().text(name).text("-rw-r--r-- 1 u g 5 Jan 1 " + name).number(sftpcode::AttrSize).number64(5).bytes();
    };
    struct Case {
        const char* what;
        std::string body;
        bool read;
        std::vector<std::string> names;
    };
    // Where a read fails, the names read before the failure stay: three said and one given leaves
    // "a.html"; a count of the largest uint32 with nothing after, or a name cut to seven bytes
    // (its four-byte length and three letters), leaves none.
    const Case cases[] = {
        { "two names", SftpPacket().number(2).bytes() + entry("a.html") + entry("b c.html"), true, { "a.html", "b c.html" } },
        { "no names", SftpPacket().number(0).bytes(), true, {} },
        { "more names said than given", SftpPacket().number(3).bytes() + entry("a.html"), false, { "a.html" } },
        { "a count without end", SftpPacket().number(std::numeric_limits<uint32_t>::max()).bytes(), false, {} },
        { "a name cut short", SftpPacket().number(1).bytes() + entry("a.html").substr(0, 7), false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        EXPECT_EQ(readNames(c.body, &names), c.read);
        EXPECT_EQ(names, c.names);
    }
}

TEST(SftpReplies, AttributesReadTheFieldsTheirFlagsName)
{
    // Size and modified read -1 where their flag is not set; failed is what the reader reports
    // after the attributes are read.
    struct Case {
        const char* what;
        std::string fields;
        long long size;
        long long modified;
        bool hasPermissions;
        bool failed;
    };
    // The fields follow their flags in order: a 64-bit size, the two owner ids, the permissions
    // (octal 0100644), then two times of which the second, 1700000000, becomes modified.
    const Case cases[] = {
        { "size, owners, permissions, times", SftpPacket()
                                                   .number(sftpcode::AttrSize | sftpcode::AttrOwners | sftpcode::AttrPermissions | sftpcode::AttrTimes)
                                                   .number64(300)
                                                   .number(1000)
                                                   .number(1000)
                                                   .number(0100644)
                                                   .number(1)
                                                   .number(1700000000)
                                                   .bytes(),
            300, 1700000000, true, false },
        { "nothing", SftpPacket().number(0).bytes(), -1, -1, false, false },
        { "a size past what a file holds", SftpPacket().number(sftpcode::AttrSize).number64(std::numeric_limits<uint64_t>::max()).bytes(), -1, -1, false,
            false },
        { "extended pairs said and not given", SftpPacket().number(sftpcode::AttrExtended).number(1000000).bytes(), -1, -1, false, true },
        { "times cut short", SftpPacket().number(sftpcode::AttrTimes).number(1).bytes(), -1, 0, false, true },
    };
    // The failure is read from the reader after attributes() returns: "times cut short" gives
    // modified 0, not -1, with the reader marked failed, and a size past what a file holds gives
    // -1 without failing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SftpReader reader(c.fields);
        const SftpAttributes attributes = reader.attributes();
        EXPECT_EQ(attributes.size, c.size);
        EXPECT_EQ(attributes.modified, c.modified);
        EXPECT_EQ(attributes.hasPermissions, c.hasPermissions);
        EXPECT_EQ(reader.failed(), c.failed);
    }
}
