// The proof that an upload renamed over its own file arrived, judged from
// what the server told at each step: the size at the temporary name, the
// time that tells the upload from the old file, and what the file's name
// holds after the rename.
#include "ftptool/ArrivalProof.h"

#include <gtest/gtest.h>

using namespace ftptool;

namespace {

// The server answered and nothing is at the name; a HeldFile left as built is one the server told
// nothing of.
HeldFile absent()
{
    HeldFile file;
    file.known = true;
    return file;
}

// A plain file the server told of; a size of -1 stands for a size it does not tell, an empty time
// for a time untold.
HeldFile held(long long size, std::string time = std::string())
{
    HeldFile file;
    file.known = true;
    file.exists = true;
    file.plainFile = true;
    file.size = size;
    file.time = std::move(time);
    return file;
}

} // namespace

TEST(ArrivalProof, TheTemporaryNameMustHoldTheBytesSentWhereTheServerTellsIt)
{
    const struct {
        const char* what;
        HeldFile temporary;
        std::string refusal;
    } cases[] = {
        { "the size sent", held(300), "" },
        { "a size the server does not tell", held(-1), "" },
        { "nothing the server would tell", HeldFile(), "" },
        { "fewer bytes", held(120), "temporary 120 bytes" },
        { "more bytes", held(301), "temporary 301 bytes" },
        { "no file there", absent(), "none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The proof is built with the 300 bytes sent.
        ArrivalProof proof(300);
        // The old name is absent, so only the temporary name decides the refusal.
        proof.setBeforeRename(c.temporary, absent());
        // The refusal is empty when the size matches, is untold, or nothing is known; otherwise it
        // gives the size at the temporary name, or "none" where no file is there.
        EXPECT_EQ(proof.temporaryRefusal(), c.refusal);
    }
}

TEST(ArrivalProof, ATimeTellsTheUploadFromTheOldFileOnlyAsReadBackAndNotTheOldFilesOwn)
{
    const struct {
        const char* what;
        HeldFile temporary;
        HeldFile old;
        bool tells;
    } cases[] = {
        { "no old file", held(300, "20261212101010"), absent(), true },
        { "an old file of another time", held(300, "20261212101010"), held(300, "20261212101009"), true },
        { "an old file of the same time", held(300, "20261212101010"), held(300, "20261212101010"), false },
        { "an old file whose time is untold", held(300, "20261212101010"), held(300), false },
        { "the upload's time untold", held(300), held(300, "20261212101009"), false },
        { "the old name not asked", held(300, "20261212101010"), HeldFile(), false },
        { "no upload there", absent(), absent(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArrivalProof proof(300);
        proof.setBeforeRename(c.temporary, c.old);
        // The time tells only when the upload's time is known and the old name was asked and held
        // nothing, or held a file of another known time.
        EXPECT_EQ(proof.timeTells(), c.tells);
    }
}

TEST(ArrivalProof, AfterTheRenameTheNameMustHoldTheUploadNotTheOldFileKept)
{
    // The two times are one second apart, so either one tells the upload from the old file.
    const std::string uploadTime = "20261212101010";
    const std::string oldTime = "20261212101009";
    // Marks the temporary name as still holding a file after the rename.
    auto kept = [](HeldFile file) {
        file.temporaryKept = true;
        return file;
    };
    // Marks the server's digest as differing from the bytes sent.
    auto otherDigest = [](HeldFile file) {
        file.digestDiffers = true;
        return file;
    };
    using Verdict = ArrivalProof::Verdict;
    const struct {
        const char* what;
        HeldFile old;          // the file's name before the rename
        HeldFile named;        // the file's name after it
        Verdict verdict;
    } cases[] = {
        { "the upload's size and time", held(300, oldTime), held(300, uploadTime), Verdict::Arrived },
        { "the old file's time kept", held(300, oldTime), held(300, oldTime), Verdict::NotRenamed },
        { "the upload still at its temporary name", held(300, oldTime), kept(held(300, uploadTime)), Verdict::NotRenamed },
        { "other bytes by the server's digest", held(300, oldTime), otherDigest(held(300, uploadTime)), Verdict::NotRenamed },
        { "another size", held(300, oldTime), held(299, uploadTime), Verdict::OtherSize },
        { "a size the server does not tell", held(300, oldTime), held(-1, uploadTime), Verdict::Arrived },
        { "nothing there", held(300, oldTime), absent(), Verdict::Untold },
        { "nothing the server would tell", held(300, oldTime), HeldFile(), Verdict::Untold },
        { "no old file, and a file of another time than the upload's", absent(), held(300, oldTime), Verdict::NotRenamed },
        { "no old file, and the upload", absent(), held(300, uploadTime), Verdict::Arrived },
        // Where the upload's time equals the old file's, the time proves
        // nothing: the size and the freed temporary name are all there is.
        { "the old file's own time, equal to the upload's", held(300, uploadTime), held(300, uploadTime), Verdict::Arrived },
        { "the same, with the temporary name still held", held(300, uploadTime), kept(held(300, uploadTime)), Verdict::NotRenamed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArrivalProof proof(300);
        proof.setBeforeRename(held(300, uploadTime), c.old);
        // Where the time tells, the name must hold the upload's time, free the temporary name and
        // show no other digest; another size is OtherSize, an untold size passes, and an absent or
        // unknown name is Untold.
        EXPECT_EQ(proof.afterRename(c.named), c.verdict);
    }
}

TEST(ArrivalProof, UnderANewNameAFileOfTheUploadsSizeIsItOnlyWhereItCannotBeOneThatWasThere)
{
    // Gives the name's read-back after the rename, with the temporary name kept, gone, or not
    // asked when neither.
    auto after = [](HeldFile file, bool kept, bool gone) {
        file.temporaryKept = kept;
        file.temporaryGone = gone;
        file.temporaryUnasked = !kept && !gone;
        return file;
    };
    using Verdict = ArrivalProof::Verdict;
    const struct {
        const char* what;
        bool mayHaveBeenHeld;   // the folder's listing before the upload held the name, or was not read
        HeldFile named;         // the file's name after the rename
        Verdict verdict;
    } cases[] = {
        { "not listed before, the upload's size", false, after(held(300), false, false), Verdict::Arrived },
        { "not listed before, the upload still at its temporary name", false, after(held(300), true, false), Verdict::NotRenamed },
        { "listed before, the temporary name free", true, after(held(300), false, true), Verdict::Arrived },
        { "listed before, the upload still at its temporary name", true, after(held(300), true, false), Verdict::NotRenamed },
        { "listed before, the temporary name untold", true, after(held(300), false, false), Verdict::Unproven },
        { "listed before, a size the server does not tell and the temporary name untold", true, after(held(-1), false, false), Verdict::Unproven },
        { "listed before, another size", true, after(held(96), false, false), Verdict::OtherSize },
        { "listed before, nothing there", true, after(absent(), false, true), Verdict::Untold },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing read back before the rename.
        ArrivalProof proof(300);
        // No times were read back, so the size and the temporary name are all the proof has.
        proof.setNewName(c.mayHaveBeenHeld);
        // A name not listed before passes on the upload's size alone; one that was listed needs
        // the temporary name gone, and is Unproven when that is untold, though another size is
        // OtherSize and an absent name Untold before that.
        EXPECT_EQ(proof.afterRename(c.named), c.verdict);
    }
}
