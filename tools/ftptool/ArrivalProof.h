#pragma once

// The proof that a file sent under a temporary name and renamed over its
// own arrived, from what the server tells at each step, whatever the
// protocol: the size at the temporary name before the rename and under the
// file's name after it; a time that tells the upload from the file it
// replaces, where the server is seen to keep one; the server's digest
// where it offers one. No proof rests on the server's clock agreeing with
// ours: a time counts only as read back from the server.
//
// What each proof covers:
//   - the size at the temporary name: the server holds as many bytes as
//     were sent under the upload's own name (none lost or added);
//   - the digest there (FTP servers that offer XSHA256, HASH or XMD5):
//     those bytes are the file's;
//   - the size under the file's name after the rename: a file of that size
//     is there;
//   - the time: the upload's time, read back at its temporary name, is not
//     the old file's, and the file's name bears it after the rename, so the
//     file there is the upload, not the old file kept (where the old file's
//     time would equal it, another time is set first where the server keeps
//     times: SFTP's SETSTAT, FTP's MFMT);
//   - the temporary name free after the rename (asked where the time tells
//     nothing): the upload left it;
//   - where the time tells nothing, the digest under the file's name after
//     the rename (where offered): the file there holds the bytes sent;
//   - to a name the program's confirmed record holds no file at ("PUT ...
//     NEW"), nothing is read before the rename (FTP), and the size under
//     the file's name after it, or the server's digest there where
//     offered, is the proof, with what shows the file there is not one
//     the name held before the run: the folder's listing, read in the run
//     before the upload, without the name, or else the temporary name
//     asked about with the rename and found free (a server that answers
//     the rename as done and keeps the upload aside would otherwise have a
//     file of the owner's of that size taken for it). An upload cut short
//     is then found under the file's name, not before it.
// A same-size edit on a server that keeps no time of ours, whose own time
// for the upload equals the old file's, and that offers no digest, is
// proven by sizes and the freed temporary name alone: a server that said
// it renamed the upload and dropped it, keeping the old file, would pass.

#include <string>

namespace ftptool {

// What the server told of one name at one moment.
struct HeldFile {
    bool known = false;    // the server said whether it holds a file there
    bool exists = false;
    long long size = -1;   // -1: the server tells no size
    std::string time;      // its modification time as the server tells it; "" unknown
    bool plainFile = false;   // the server said it is a plain file, not a folder
    // After a rename: the temporary name still holds a file.
    bool temporaryKept = false;
    // After a rename: the temporary name was not asked about.
    bool temporaryUnasked = false;
    // After a rename: the server said the temporary name holds no file.
    bool temporaryGone = false;
    // After a rename: the server's digest of the file's name is not the
    // upload's.
    bool digestDiffers = false;
};

class ArrivalProof {
public:
    explicit ArrivalProof(long long size)
        : _size(size)
    {
    }
    long long sent() const { return _size; }

    // What the temporary name held once the upload and any time set on it
    // were done, and what the file's name held before the rename.
    void setBeforeRename(const HeldFile& temporary, const HeldFile& old)
    {
        _temporary = temporary;
        _old = old;
    }
    const HeldFile& temporary() const { return _temporary; }
    const HeldFile& old() const { return _old; }

    // An upload to a name the confirmed record holds no file at, nothing
    // read back before its rename; `mayHaveBeenHeld` says whether the name
    // may have held a file before the run: the folder's listing, read in
    // the run before the upload, held it, or none was read whole.
    void setNewName(bool mayHaveBeenHeld)
    {
        _newName = true;
        _mayHaveBeenHeld = mayHaveBeenHeld;
    }

    // Why the upload is not taken as arrived at its temporary name, in the
    // words of the protocol's "unconfirmed" answers ("none", "temporary <n>
    // bytes"); "" when the server holds its size there, or tells nothing.
    std::string temporaryRefusal() const;

    // Whether the upload's time, read back at its temporary name, tells it
    // from the file it replaces (none there, or one of another time).
    bool timeTells() const;

    // What the file's name holds after the rename, against the upload:
    // the upload, as far as the proofs go; another file than the upload
    // (the temporary name still holds it, or the file bears another time
    // or digest: the rename was not done); a file of another size; nothing
    // the server would tell; or, under a new name that may have held a
    // file before the run, a file of the upload's size while nothing
    // showed the temporary name free: it may be the file that was there.
    enum class Verdict { Arrived, NotRenamed, OtherSize, Untold, Unproven };
    Verdict afterRename(const HeldFile& named) const;

private:
    long long _size;
    HeldFile _temporary;
    HeldFile _old;
    bool _newName = false;
    bool _mayHaveBeenHeld = false;
};

} // namespace ftptool
