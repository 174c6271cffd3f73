// Removals, whatever the protocol: a file of the site, a temporary file of
// an earlier run, and a file the program's record holds on proof, which goes
// only where its bytes are shown to be the ones a run sent (RemovalCheck),
// checked under a name of ours so that nothing that takes its name after
// the look is ever what goes.

#include "Session.h"

#include "ReadBackDigest.h"
#include "RemoteNames.h"
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolSettings.h"

#include <algorithm>

namespace ftptool {

namespace protocol = lq::ftptool;
using protocol::Failure;

namespace {

// A failure that leaves the connection unable to go on: the run's, not
// the file's.
bool connectionFailed(const Outcome& outcome)
{
    return !outcome && (outcome.failure == Failure::ConnectionLost || outcome.failure == Failure::TimedOut || outcome.failure == Failure::NoConnection
        || outcome.failure == Failure::NotConnected);
}

} // namespace

// Removes the file (DELETE) or a temporary file of an earlier session
// (DISCARD): that name only, and for a temporary file the name the file
// it was to replace was moved aside to. A file already gone counts as
// removed, so that a retry after a partial run can finish. A file held on
// proof goes only where it holds the bytes of one of the proofs.
std::string Session::remove(const std::string& argument, const std::string& verb)
{
    std::vector<std::string> parts;
    bool listed = false;
    std::vector<RemovalProof> proofs;
    std::vector<std::string> temporary;
    if (!readRemoval(argument, verb == protocol::Discard, carriesLineEnds(), &parts, &listed, &proofs, &temporary)
        || !std::all_of(temporary.begin(), temporary.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused path: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    if (listed)
        return discardListed(parts);
    if (!proofs.empty())
        return removeOnProof(parts, proofs, temporary);
    if (verb == protocol::Discard) {
        std::vector<std::string> aside = parts;
        aside.back() = protocol::asideName(parts.back());
        if (!removeFile(absolutePath(aside)) && !holdsNone(aside))
            return failure(Failure::Other, "The file moved aside to " + escapedPath(aside) + " could not be removed");
    }
    const Outcome removed = removeFile(absolutePath(parts));
    if (removed)
        return answered(verb);
    // A folder under the name stays, and is said to be one.
    if (isFolder(absolutePath(parts)))
        return failure(Failure::IsFolder, "The path is a folder on the server");
    return holdsNone(parts) ? answered(verb) : answerOf(removed);
}

std::string Session::removeOnProof(const std::vector<std::string>& parts, const std::vector<RemovalProof>& proofs, const std::vector<std::string>& temporary)
{
    _asideKept = false;
    const std::string path = absolutePath(parts);
    const bool reached = std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); });
    const HeldFile held = reached ? heldAt(path) : HeldFile();
    // A folder under the name is the user's, and stays with what it holds.
    if (!held.plainFile && isFolder(path))
        return failure(Failure::IsFolder, "The path is a folder on the server");
    const auto saidFree = [&] {
        if (!temporary.empty())
            sayGone(temporary);
    };
    if (held.known && !held.exists) {
        saidFree();
        return answered(protocol::Delete);
    }
    RemovalCheck check(proofs);
    // A size no proof has rules the file out where it is: it is not moved.
    if (held.exists && check.bySize(held.size) == RemovalCheck::Verdict::NotOurs) {
        saidFree();
        return failure(Failure::NotOurs, "The server holds " + check.words() + " there, not the one sent");
    }
    // Without a name of ours to check it under, the file is checked where it is.
    if (temporary.empty()) {
        bool gone = false;
        Outcome failed;
        const RemovalCheck::Verdict verdict = judge(path, held.exists ? held.size : -1, check, &gone, &failed);
        if (!failed)
            return answerOf(failed);
        if (gone)
            return answered(protocol::Delete);
        if (verdict != RemovalCheck::Verdict::Ours)
            return leftAnswer(verdict, check, true, temporary);
        const Outcome removed = removeFile(path);
        return removed || holdsNone(parts) ? answered(protocol::Delete) : answerOf(removed);
    }
    // The file goes to a name of ours, where no other hand puts a file,
    // and is checked there: what takes its name after this is never the
    // file removed. A name of ours the server holds already is no name of
    // ours (the program drops it from its record): the file stays, to be
    // checked again at the next publication.
    const std::string temporaryPath = absolutePath(temporary);
    const HeldFile atTemporary = heldAt(temporaryPath);
    if (atTemporary.exists || !atTemporary.known) {
        if (atTemporary.exists)
            sayGone(temporary);
        return failure(Failure::NotReadBack, "The name of ours " + escapedPath(temporary) + " that it was to be checked under is "
                + (atTemporary.exists ? "taken on the server" : "one the server would not tell about"));
    }
    if (const Outcome moved = moveTo(path, temporaryPath); !moved) {
        if (connectionFailed(moved))
            return answerOf(moved);
        // Nothing was moved where the server says so; else the name stays on record.
        const HeldFile after = heldAt(temporaryPath);
        if (after.known && !after.exists)
            sayGone(temporary);
        if (after.exists)
            return putBackFrom(temporary, parts) ? answerOf(moved) : leftAnswer(RemovalCheck::Verdict::NotReadBack, check, false, temporary);
        Outcome refused = moved;
        refused.failure = Failure::NotReadBack;
        refused.words = "The server would not move it to a name of ours, where it is checked before it goes"
            + (moved.words.empty() ? std::string() : ": " + moved.words);
        return answerOf(refused);
    }
    const HeldFile moved = heldAt(temporaryPath);
    bool gone = false;
    Outcome failed;
    RemovalCheck::Verdict verdict = RemovalCheck::Verdict::Unknown;
    if (moved.exists)
        verdict = check.bySize(moved.size);
    if (verdict == RemovalCheck::Verdict::Unknown)
        verdict = judge(temporaryPath, moved.exists ? moved.size : -1, check, &gone, &failed);
    if (gone) {
        sayGone(temporary);
        return answered(protocol::Delete);
    }
    if (verdict == RemovalCheck::Verdict::Ours) {
        const Outcome removed = removeFile(temporaryPath);
        if (removed || holdsNone(temporary)) {
            sayGone(temporary);
            return answered(protocol::Delete);
        }
        // The run's bytes stay under the name of ours, which the program
        // keeps on record and removes at its next publication.
        return answerOf(removed);
    }
    const bool putBack = putBackFrom(temporary, parts);
    if (!failed)
        return answerOf(failed);
    return leftAnswer(verdict, check, putBack, temporary);
}

RemovalCheck::Verdict Session::judge(const std::string& path, long long size, RemovalCheck& check, bool* gone, Outcome* failed)
{
    // The server's digest of the file, where it offers one, tells without
    // reading a byte back: its SHA-256 where the proofs carry theirs, else
    // its MD5.
    if (check.provenBySha256())
        if (const std::string digest = sha256Of(path); !digest.empty())
            if (const RemovalCheck::Verdict verdict = check.byServerSha256(digest); verdict != RemovalCheck::Verdict::Unknown)
                return verdict;
    if (const std::string digest = md5Of(path, size); !digest.empty())
        if (const RemovalCheck::Verdict verdict = check.byServerDigest(digest); verdict != RemovalCheck::Verdict::Unknown)
            return verdict;
    // The digest takes the bytes on a thread of its own while the next come.
    bool exists = false;
    ReadBackDigest digesting(check);
    const Outcome read = readBack(path, size, [&](const char* data, size_t bytes) { return digesting.take(data, bytes); }, &exists);
    digesting.finish();
    // A read refused as of a file not there (FTP's 550 says both) proves
    // the file gone only where the server then says it holds nothing there.
    if (!exists) {
        const HeldFile after = heldAt(path);
        if (after.known && !after.exists) {
            *gone = true;
            return RemovalCheck::Verdict::Unknown;
        }
        return check.afterRead(false, "the server would not send it" + (read.words.empty() ? std::string() : " (" + read.words + ")"));
    }
    if (connectionFailed(read))
        *failed = read;
    return check.afterRead(read.done, read.words);
}

bool Session::putBackFrom(const std::vector<std::string>& temporary, const std::vector<std::string>& parts)
{
    if (!freeName(parts))
        return false;
    if (!moveTo(absolutePath(temporary), absolutePath(parts)))
        return false;
    sayGone(temporary);
    return true;
}

std::string Session::leftAnswer(RemovalCheck::Verdict verdict, const RemovalCheck& check, bool putBack, const std::vector<std::string>& temporary)
{
    const Failure failed = verdict == RemovalCheck::Verdict::NotOurs ? Failure::NotOurs : Failure::NotReadBack;
    const std::string what = verdict == RemovalCheck::Verdict::NotOurs ? "The server holds " + check.words() + " there, not the one sent"
                                                                        : "It was left as it is: " + check.words();
    if (putBack)
        return failure(failed, what);
    return failure(failed, what + "; " + std::string(protocol::StaysUnder) + escapedPath(temporary) + ", since its own name holds a file again");
}

// "RESTORE <path> <temporary> [<proofs>]": what an earlier DELETE moved to
// the temporary name and never removed or put back.
std::string Session::restore(const std::string& argument)
{
    std::vector<std::string> parts;
    std::vector<std::string> temporary;
    std::vector<RemovalProof> proofs;
    if (!readRestore(argument, carriesLineEnds(), &parts, &temporary, &proofs)
        || !std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); })
        || !std::all_of(temporary.begin(), temporary.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused path: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    _asideKept = false;
    const std::string temporaryPath = absolutePath(temporary);
    const HeldFile held = heldAt(temporaryPath);
    if (held.known && !held.exists) {
        sayGone(temporary);
        return answered(protocol::Restore);
    }
    if (!held.known)
        return failure(Failure::Other, "The server does not say whether " + escapedPath(temporary) + " holds a file");
    RemovalCheck check(proofs);
    RemovalCheck::Verdict verdict = RemovalCheck::Verdict::NotReadBack;
    Outcome failed;
    if (!proofs.empty()) {
        bool gone = false;
        verdict = check.bySize(held.size);
        if (verdict == RemovalCheck::Verdict::Unknown)
            verdict = judge(temporaryPath, held.size, check, &gone, &failed);
        if (gone) {
            sayGone(temporary);
            return answered(protocol::Restore);
        }
        if (!failed)
            return answerOf(failed);
    }
    if (verdict == RemovalCheck::Verdict::Ours) {
        const Outcome removed = removeFile(temporaryPath);
        if (!removed && !holdsNone(temporary))
            return answerOf(removed);
        sayGone(temporary);
        return answered(protocol::Restore);
    }
    if (putBackFrom(temporary, parts))
        return answered(protocol::Restore);
    return failure(Failure::NotOurs, "Its own name " + escapedPath(parts) + " holds a file again, or would not take it back; "
            + std::string(protocol::StaysUnder) + escapedPath(temporary));
}

// A temporary file a run through another address of the server left:
// that address may reach another server, so the file goes only where the
// folder's listing here shows it; the name an old file was moved aside to
// for it stays (a copy there may be a file's last; a run through that
// address puts it back).
std::string Session::discardListed(const std::vector<std::string>& parts)
{
    const std::vector<std::string> folder(parts.begin(), parts.end() - 1);
    if (!std::all_of(folder.begin(), folder.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused path: " + escapedPath(parts));
    std::vector<std::string> whole = baseParts;
    whole.insert(whole.end(), folder.begin(), folder.end());
    std::vector<std::string> names;
    std::string why;
    if (!listNames(whole, &names, &why))
        return why;
    if (std::find(names.begin(), names.end(), parts.back()) == names.end())
        return failure(Failure::Missing, "The folder's listing here does not show the temporary file");
    const Outcome removed = removeFile(absolutePath(parts));
    if (removed)
        return answered(protocol::Discard);
    return holdsNone(parts) ? answered(protocol::Discard) : answerOf(removed);
}

} // namespace ftptool
