// A file read back handed to its check on the digest's own thread: the
// bytes reach the digest whole and in their order over many blocks (each
// block reused once the digest took it), and a read past what may prove
// anything is ended.
#include "ftptool/ReadBackDigest.h"

#include "support/Md5Text.h"

#include <gtest/gtest.h>

#include <string>

using ftptool::ReadBackDigest;
using ftptool::RemovalCheck;
using Verdict = RemovalCheck::Verdict;

namespace {

// A file of many blocks whose every block differs, so that a block
// digested twice, skipped or out of its order changes the digest.
std::string fileOfBlocks(size_t blocks)
{
    std::string bytes(blocks * ReadBackDigest::BlockBytes + 12345, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    return bytes;
}

// Hands the bytes on in pieces of the sizes a connection gives: small
// ones, and ones larger than a block.
bool handOn(ReadBackDigest& digesting, const std::string& bytes)
{
    static const size_t pieces[] = { 16384, 1, 524288, 3 * ReadBackDigest::BlockBytes + 7, 65536, 999 };
    size_t at = 0;
    for (size_t turn = 0; at < bytes.size(); ++turn) {
        const size_t piece = std::min(pieces[turn % std::size(pieces)], bytes.size() - at);
        if (!digesting.take(bytes.data() + at, piece))
            return false;
        at += piece;
    }
    return true;
}

} // namespace

TEST(ReadBackDigest, EveryByteReachesTheDigestInItsOrderOverManyBlocks)
{
    const std::string sent = fileOfBlocks(3 * ReadBackDigest::MostBlocksWaiting + 5);
    const long long size = static_cast<long long>(sent.size());
    struct Case {
        const char* name;
        size_t changedAt; // the byte read back otherwise than sent; npos for none
        Verdict verdict;
    };
    const Case cases[] = {
        { "the bytes sent", std::string::npos, Verdict::Ours },
        { "a byte changed in the first block", 10, Verdict::NotOurs },
        { "a byte changed in a block after many", sent.size() - ReadBackDigest::BlockBytes - 77, Verdict::NotOurs },
        { "a byte changed in the last piece", sent.size() - 1, Verdict::NotOurs },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::string read = sent;
        if (row.changedAt != std::string::npos)
            read[row.changedAt] = static_cast<char>(read[row.changedAt] ^ 0x40);
        RemovalCheck check({ { md5Of(sent), size, {} } });
        ASSERT_EQ(check.bySize(size), Verdict::Unknown);
        ReadBackDigest digesting(check);
        ASSERT_TRUE(handOn(digesting, read));
        digesting.finish();
        EXPECT_EQ(check.bytesRead(), size);
        EXPECT_EQ(check.afterRead(true), row.verdict);
    }
}

TEST(ReadBackDigest, BytesPastTheSizeTheServerToldEndTheRead)
{
    const std::string sent = fileOfBlocks(2 * ReadBackDigest::MostBlocksWaiting);
    const long long size = static_cast<long long>(sent.size());
    RemovalCheck check({ { md5Of(sent), size, {} } });
    ASSERT_EQ(check.bySize(size), Verdict::Unknown);
    ReadBackDigest digesting(check);
    // The server sends the file, then goes on: the read is ended, and the
    // file is said not to have been read back.
    const std::string endless = sent + sent;
    EXPECT_FALSE(handOn(digesting, endless));
    digesting.finish();
    EXPECT_EQ(check.afterRead(true), Verdict::NotReadBack);
}
