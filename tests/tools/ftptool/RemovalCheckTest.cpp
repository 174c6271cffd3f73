// What a removal of a file held on proof finds the file to be, from what
// the server tells of it: its size, its own MD5 digest, or its bytes read
// back whole, which are taken as they come and never held.
#include "ftptool/RemovalCheck.h"

#include "support/Md5Text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using ftptool::RemovalCheck;
using ftptool::RemovalProof;
using Verdict = RemovalCheck::Verdict;

namespace {

// Feeds the bytes in pieces of the size given; whether every piece was taken.
bool feed(RemovalCheck& check, const std::string& bytes, size_t piece)
{
    for (size_t at = 0; at < bytes.size(); at += piece)
        if (!check.take(bytes.data() + at, std::min(piece, bytes.size() - at)))
            return false;
    return true;
}

} // namespace

TEST(RemovalCheck, TheBytesReadBackWholeDecideAndAnythingElseTellsNothing)
{
    const std::string sent = "the page a stopped run sent";
    const std::string other = "the owner's page, same size";
    ASSERT_EQ(sent.size(), other.size());
    const std::vector<RemovalProof> proofs { { md5Of(sent), static_cast<long long>(sent.size()), {} } };
    const long long size = static_cast<long long>(sent.size());
    const struct {
        const char* what;
        long long sizeTold;
        std::string bytes;
        bool whole;
        Verdict verdict;
        std::string words;
    } cases[] = {
        { "the bytes sent, their size told", size, sent, true, Verdict::Ours, "" },
        { "the bytes sent, no size told", -1, sent, true, Verdict::Ours, "" },
        { "other bytes of the size", size, other, true, Verdict::NotOurs, "another file of 27 bytes" },
        // The server said how many bytes the file holds, and sent others:
        // its answer is not the file, which may still be the one sent.
        { "fewer bytes than told", size, sent.substr(0, 10), true, Verdict::NotReadBack, "the server sent 10 bytes of the 27 it says the file holds" },
        { "more bytes than told", size, sent + "and more", true, Verdict::NotReadBack,
            "the server sent more bytes than the 27 it says the file holds" },
        { "a read that failed part way", size, sent.substr(0, 20), false, Verdict::NotReadBack,
            "its bytes could not be read back: the connection broke" },
        // With no size told, a file longer than every proof is another.
        { "more bytes than any proof, no size told", -1, sent + "x", true, Verdict::NotOurs, "a file of more than 27 bytes" },
    };
    for (const auto& c : cases) {
        for (const size_t piece : { size_t(1), size_t(7), size_t(4096) }) {
            RemovalCheck check(proofs);
            EXPECT_EQ(check.bySize(c.sizeTold), Verdict::Unknown) << c.what;
            feed(check, c.bytes, piece);
            EXPECT_EQ(check.afterRead(c.whole, c.whole ? std::string() : std::string("the connection broke")), c.verdict) << c.what << " in pieces of " << piece;
            EXPECT_EQ(check.words(), c.words) << c.what;
        }
    }
}

TEST(RemovalCheck, ASizeNoProofHasRulesTheFileOutAndTheServersDigestDecidesWithoutARead)
{
    const std::string sent = "sent bytes";
    const std::string resent = "sent bytes, second";
    const std::vector<RemovalProof> proofs { { md5Of(sent), 10, {} }, { md5Of(resent), 18, {} } };
    {
        RemovalCheck check(proofs);
        EXPECT_EQ(check.bySize(11), Verdict::NotOurs);
        EXPECT_EQ(check.words(), "a file of 11 bytes");
    }
    {
        RemovalCheck check(proofs);
        EXPECT_EQ(check.bySize(18), Verdict::Unknown);
        EXPECT_EQ(check.byServerDigest(md5Of(resent)), Verdict::Ours);
    }
    {
        // The digest of one proof at the size of another is neither.
        RemovalCheck check(proofs);
        EXPECT_EQ(check.bySize(18), Verdict::Unknown);
        EXPECT_EQ(check.byServerDigest(md5Of(sent)), Verdict::NotOurs);
    }
    {
        RemovalCheck check(proofs);
        check.bySize(10);
        // A server's words that name no digest tell nothing; in capitals, one does.
        EXPECT_EQ(check.byServerDigest("not a digest"), Verdict::Unknown);
        EXPECT_EQ(check.byServerDigest(std::string(31, 'a')), Verdict::Unknown);
        std::string upper = md5Of(sent);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(check.byServerDigest(upper), Verdict::Ours);
    }
    {
        // A proof of a size not known is held against any size.
        RemovalCheck check({ { md5Of(sent), -1, {} } });
        EXPECT_EQ(check.bySize(123456), Verdict::Unknown);
        EXPECT_EQ(check.byServerDigest(md5Of(sent)), Verdict::Ours);
    }
}

// A proof that carries a SHA-256 is checked by it alone, one without by its
// MD5 (a record written before proofs carried one), whichever the others
// carry: bytes are the run's only where the digest their proof is checked
// by matches. The proofs here are crafted so that the digest not checked
// says the opposite of the one checked.
TEST(RemovalCheck, EachProofIsCheckedByItsSha256WhereItHasOneElseByItsMd5)
{
    const std::string sent = "the page a stopped run sent";
    const std::string other = "the owner's page, same size";
    ASSERT_EQ(sent.size(), other.size());
    const long long size = static_cast<long long>(sent.size());
    const RemovalProof withSha256 { md5Of(other), size, sha256Of(sent) };
    const RemovalProof md5OnlyRight { md5Of(sent), size, sha256Of(other) };
    const RemovalProof oldForm { md5Of(sent), size, std::string() };
    const RemovalProof otherSize { md5Of(other), size + 1, std::string() };
    const struct {
        const char* what;
        std::vector<RemovalProof> proofs;
        Verdict verdict;
    } cases[] = {
        { "a SHA-256 of the bytes, whatever its MD5", { withSha256 }, Verdict::Ours },
        { "the MD5 of the bytes, a SHA-256 of others", { md5OnlyRight }, Verdict::NotOurs },
        { "a proof of the MD5 alone", { oldForm }, Verdict::Ours },
        { "proofs mixed, the old one of the bytes", { md5OnlyRight, oldForm }, Verdict::Ours },
        { "proofs mixed, the new one of the bytes", { { md5Of(other), size, std::string() }, withSha256 }, Verdict::Ours },
        { "proofs mixed, neither of the bytes", { md5OnlyRight, { md5Of(other), size, std::string() } }, Verdict::NotOurs },
        // A proof the size rules out does not bring its digest in.
        { "a SHA-256 of the bytes beside an old proof of another size", { withSha256, otherSize }, Verdict::Ours },
    };
    for (const auto& c : cases) {
        for (const long long told : { size, -1LL }) {
            RemovalCheck check(c.proofs);
            EXPECT_EQ(check.bySize(told), Verdict::Unknown) << c.what;
            feed(check, sent, 5);
            EXPECT_EQ(check.afterRead(true), c.verdict) << c.what << (told < 0 ? ", no size told" : "");
        }
    }
    // An empty file is checked the same way.
    RemovalCheck empty({ { md5Of("x"), 0, sha256Of("") } });
    EXPECT_EQ(empty.bySize(0), Verdict::Unknown);
    EXPECT_EQ(empty.afterRead(true), Verdict::Ours);
}

// The proofs of a DELETE or RESTORE line: the SHA-256 after the size where
// the proof has one; a field of another shape anywhere gives none.
// The server's SHA-256 decides only where every proof of the size told
// carries one: a proof of MD5 alone could still be the file's.
TEST(RemovalCheck, TheServersSha256DecidesWhereEveryProofOfTheSizeCarriesOne)
{
    const std::string sent = "the bytes a stopped run sent";
    const std::string other = "the bytes an owner put there";
    ASSERT_EQ(sent.size(), other.size());
    const long long size = static_cast<long long>(sent.size());
    const RemovalProof ours { md5Of(sent), size, sha256Of(sent) };
    const RemovalProof md5Only { md5Of(sent), size, {} };
    const RemovalProof ofAnotherSize { md5Of("short"), 5, {} };
    std::string capitals = sha256Of(sent);
    for (char& c : capitals)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        const char* what;
        std::vector<RemovalProof> proofs;
        std::string digest;
        bool provenBySha256;
        Verdict verdict;
    } cases[] = {
        { "its bytes", { ours }, sha256Of(sent), true, Verdict::Ours },
        { "its bytes, in capitals", { ours }, capitals, true, Verdict::Ours },
        { "other bytes", { ours }, sha256Of(other), true, Verdict::NotOurs },
        { "a proof of another size without one is ruled out by the size", { ours, ofAnotherSize }, sha256Of(other), true, Verdict::NotOurs },
        { "a proof of MD5 alone of that size", { ours, md5Only }, sha256Of(other), false, Verdict::Unknown },
        { "a digest of another length", { ours }, md5Of(sent), true, Verdict::Unknown },
        { "no digest", { ours }, std::string(64, 'z'), true, Verdict::Unknown },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        RemovalCheck check(row.proofs);
        ASSERT_EQ(check.bySize(size), Verdict::Unknown);
        EXPECT_EQ(check.provenBySha256(), row.provenBySha256);
        EXPECT_EQ(check.byServerSha256(row.digest), row.verdict);
    }
}

TEST(RemovalCheck, ProofsAreReadWithOrWithoutTheirSha256AndAMalformedOneGivesNone)
{
    const std::string md5 = md5Of("a");
    const std::string sha256 = sha256Of("a");
    std::vector<RemovalProof> proofs;
    ASSERT_TRUE(ftptool::readProofs(md5 + ":1:" + sha256 + "," + md5 + ":-1", &proofs));
    ASSERT_EQ(proofs.size(), 2u);
    EXPECT_EQ(proofs[0].md5, md5);
    EXPECT_EQ(proofs[0].size, 1);
    EXPECT_EQ(proofs[0].sha256, sha256);
    EXPECT_EQ(proofs[1].size, -1);
    EXPECT_EQ(proofs[1].sha256, "");
    std::string upper = sha256;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& text : { md5 + ":1:", md5 + ":1:" + sha256.substr(1), md5 + ":1:" + sha256 + "0", md5 + ":1:" + upper,
             md5 + ":1:" + sha256 + ":" + sha256, md5 + ":1:" + std::string(63, 'a') + "g", md5 + ":1:" + sha256 + "," + md5 + ":1:x" }) {
        std::vector<RemovalProof> none;
        EXPECT_FALSE(ftptool::readProofs(text, &none)) << text;
    }
}

// A file of far more than any size held in memory is read through the
// digest as it comes: 100 MB in pieces, ours, and the same with one byte
// changed at its end.
TEST(RemovalCheck, AFileOfAnySizeIsReadThroughTheDigestAsItComes)
{
    const long long size = 100LL * 1024 * 1024 + 3;
    std::string piece(1 << 16, '\0');
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<char>(i * 131 % 251);
    EVP_MD_CTX* whole = EVP_MD_CTX_new();
    EVP_DigestInit_ex(whole, EVP_md5(), nullptr);
    for (long long at = 0; at < size; at += static_cast<long long>(piece.size()))
        EVP_DigestUpdate(whole, piece.data(), static_cast<size_t>(std::min<long long>(static_cast<long long>(piece.size()), size - at)));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(whole, digest, &length);
    EVP_MD_CTX_free(whole);
    std::string md5;
    for (unsigned int i = 0; i < length; ++i) {
        static const char hex[] = "0123456789abcdef";
        md5.push_back(hex[digest[i] >> 4]);
        md5.push_back(hex[digest[i] & 15]);
    }
    for (const bool changed : { false, true }) {
        RemovalCheck check({ { md5, size, {} } });
        ASSERT_EQ(check.bySize(size), Verdict::Unknown);
        EXPECT_EQ(check.mostBytes(), size);
        for (long long at = 0; at < size; at += static_cast<long long>(piece.size())) {
            const size_t bytes = static_cast<size_t>(std::min<long long>(static_cast<long long>(piece.size()), size - at));
            std::string given = piece.substr(0, bytes);
            if (changed && at + static_cast<long long>(bytes) == size)
                given.back() = static_cast<char>(given.back() ^ 1);
            ASSERT_TRUE(check.take(given.data(), given.size()));
        }
        EXPECT_EQ(check.bytesRead(), size);
        EXPECT_EQ(check.afterRead(true), changed ? Verdict::NotOurs : Verdict::Ours);
    }
}
