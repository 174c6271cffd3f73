#pragma once

// One line of work with the server, a file at a time: the face each
// protocol's sessions show the run (see Sessions), and what the tool does
// the same way whatever the protocol: a file's sending under a temporary
// name and the proof of its arrival (ArrivalProof), its rename into place
// without ever losing the file there, removals, the publication's mark and
// the test of the base folder. Each protocol is a class of its own below
// it, doing the requests its way: FtpSession (one connection and its
// requests in libcurl's multi interface) and SftpSession (requests over an
// SSH connection it may share, several under way at once). A session
// serves one thread: what it knows of its connection is its own.
//
// Session.cpp holds the paths and answers; SessionUpload.cpp a file's
// sending and the proof of its arrival; SessionFolders.cpp listings and the
// test of the base folder; SessionRemovals.cpp removals, and the check of a
// file held on proof before it goes (RemovalCheck); SessionMark.cpp the mark.

#include "ArrivalProof.h"
#include "RemovalCheck.h"
#include "ToolCommand.h"
#include "publish/FtpToolProtocol.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ftptool {

// How a request to the server ended: done, or why not, in the tool's words.
struct Outcome {
    bool done = true;
    lq::ftptool::Failure failure = lq::ftptool::Failure::Other;
    int reply = 0;   // the FTP reply code or the SFTP status; 0 for none
    std::string words;

    static Outcome failed(lq::ftptool::Failure failure, std::string words, int reply = 0)
    {
        return { false, failure, reply, std::move(words) };
    }
    explicit operator bool() const { return done; }
};

// What a file's upload left: what the server told of its temporary name
// and of the file's own name once it was sent, and what more it said.
struct Upload {
    HeldFile atTemporary;
    HeldFile old;
    // The server failed to close the file (SFTP).
    bool closeFailed = false;
    // The reply to the digest command of the upload ("" for none; FTP).
    std::string digestReply;
    // Whether the temporary name and the file's were read back: a session
    // sending to a new name (`Session::_freshName`) may leave both unread,
    // the arrival then proven under the file's name after the rename.
    bool readBack = true;
};

class Session {
public:
    virtual ~Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The answers to the program's commands: CONNECT ("+OK CONNECT", or
    // the failure), PUT, DELETE or DISCARD, TEST, MARK, SETMARK and PUTBACK.
    std::string connect();
    std::string put(const std::string& argument);
    std::string remove(const std::string& argument, const std::string& verb);
    std::string restore(const std::string& argument);
    std::string test();
    std::string mark(const std::string& argument);
    std::string setMark(const std::string& argument);
    std::string putBack(const std::string& argument);

    // The publication was cancelled (STOP): from then on no upload is
    // renamed into place, and one still writing stops at its next piece.
    // Every session of the run sees it; it is never undone.
    static void stopUploads();
    static bool uploadsStopped();

protected:
    // The first session logs in for the program; the others join it.
    explicit Session(bool first)
        : _first(first)
    {
    }

    // --- What each protocol does its own way ---------------------------------
    // Logs in, and learns the login folder (`_entryPath`).
    virtual Outcome logIn() = 0;
    // A connection that serves: the one the session has, or one in place
    // of one that failed.
    virtual Outcome ready() { return {}; }
    // Whether a request can name a path with this component (FTP's
    // addresses cannot hold a control character).
    virtual bool reachable(const std::string&) const { return true; }
    // Whether a file's name may hold a line end (SFTP carries any name).
    virtual bool carriesLineEnds() const = 0;
    // The names the folder (components below the login or root folder)
    // holds, read no further than the listing's bounds; past one,
    // `passed` says which.
    virtual Outcome list(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* passed) = 0;
    // A folder that lists nothing may not be made yet (FTP makes it and
    // those above; SFTP makes missing folders as a file opens).
    virtual void makeFolders(const std::vector<std::string>&) { }
    virtual Outcome removeFile(const std::string& path) = 0;
    // What the server holds under the path, asked on its own.
    virtual HeldFile heldAt(const std::string& path) = 0;
    virtual bool isFolder(const std::string& path) = 0;
    // Sends the file under the temporary path (components below the base
    // folder) and sets its time to `mark` where the server keeps the times
    // it is given; in the same exchange reads back what the temporary name
    // and the file's name (`filePath`) hold.
    virtual Outcome send(std::FILE* file, long long size, const std::vector<std::string>& temporary, const std::string& filePath, std::time_t mark,
        Upload* upload) = 0;
    // A time as the server tells it back.
    virtual std::string timeText(std::time_t time) const = 0;
    // Whether the server keeps times it is given.
    virtual bool setsTimes() const = 0;
    // Sets the upload's time anew and reads back what its name holds.
    virtual HeldFile markAgain(const std::string& temporaryPath, std::time_t time) = 0;
    // The command of the digest the server offers of its files ("" for none).
    virtual std::string digestCommand() const { return std::string(); }
    // The server's reply to its digest command about the path, asked on
    // its own ("" for none).
    virtual std::string digestReplyOf(const std::string&) { return std::string(); }
    // Renames the upload over the file and reads what the file's name then
    // holds, in the same exchange where it can; `unreachable` are the
    // folders between the two no address names (FTP). The temporary name
    // is asked about after the rename when `askTemporary` says so, and the
    // digest of the file's name taken when `digestAfter` does. A server
    // that refuses the rename has the old file moved aside to `aside`
    // ("" for none) and put back should the rename still fail; where the
    // put-back was refused, or may not have been done, `_lastCopyAside`
    // says the file aside may be the only copy left.
    virtual Outcome renameOver(const std::string& from, const std::string& to, const std::vector<std::string>& unreachable, bool askTemporary,
        const std::string& aside, bool digestAfter, HeldFile* held, std::string* digestReply)
        = 0;
    // What a failed upload tells, its temporary file removed (or the
    // removal answered) or not: FTP a transfer cut off by a server that
    // answers again, SFTP a folder without room.
    virtual Outcome explainFailedUpload(const Outcome& failed, bool removalAnswered, const std::string&, long long)
    {
        (void)removalAnswered;
        return failed;
    }
    // The first bytes of a small file, at most `most`; `exists` false when
    // the server says no file is there.
    virtual Outcome readSmall(const std::string& path, size_t most, std::string* bytes, bool* exists) = 0;
    // Reads the file's bytes back as they come, each piece handed to
    // `take` and none kept; a false from `take` ends the read there (the
    // outcome is then done). `size` is what the server told of the file
    // (-1: nothing), by which the read's time is bounded; `exists` false
    // when the server says no file is there (over FTP, with its words, as
    // a server says of a file it will not send).
    virtual Outcome readBack(const std::string& path, long long size, const std::function<bool(const char*, size_t)>& take, bool* exists) = 0;
    // The server's own MD5 digest of the whole file at the path, of `size`
    // bytes, where it offers one (32 hexadecimal digits); "" otherwise.
    virtual std::string md5Of(const std::string&, long long) { return std::string(); }
    // The server's own SHA-256 digest of the whole file at the path (FTP's
    // XSHA256), in lowercase; "" where it offers none.
    virtual std::string sha256Of(const std::string&) { return std::string(); }
    // Renames the file to a name that holds nothing, as the caller made
    // sure it holds (over SFTP the server itself refuses a name that holds
    // one).
    virtual Outcome moveTo(const std::string& from, const std::string& to) = 0;
    // Writes a small file directly over the path, its folder (components
    // below the login or root folder) made where missing.
    virtual Outcome writeSmall(const std::string& path, const std::vector<std::string>& folder, const std::string& content) = 0;

    // --- What the protocols share --------------------------------------------
    // The plain remote path, absolute, of components below the login or
    // root folder; the same of components below the base folder.
    std::string absoluteOf(const std::vector<std::string>& all) const;
    std::string absolutePath(const std::vector<std::string>& parts) const;
    // "-ERR <failure> <reply> <words>".
    static std::string answerOf(const Outcome& outcome);
    // "+STAT <bytes> <how> PUT <path>" as the transfer of the file the PUT
    // under way sends goes, at each percent of it: `now` bytes, counted as
    // `how` says (lq::ftptool::StatConfirmed, StatReceived or StatSent).
    void showProgress(long long total, long long now, std::string_view how);

    const bool _first;
    // The login folder, known after CONNECT.
    std::string _entryPath;
    bool _connected = false;
    // The file a PUT was to replace is aside under its temporary name's
    // aside name: the temporary name stays on the program's record.
    bool _asideKept = false;
    // The last rename left the file it was to replace aside, maybe as its
    // only copy: the aside name is named ("+ASIDE") and never discarded.
    bool _lastCopyAside = false;
    // The PUT under way is to a name the program's confirmed record holds
    // no file at ("NEW"): the old name's state and the upload's time prove
    // nothing there, so a session may skip asking for them.
    bool _freshName = false;

private:
    // SessionFolders.cpp
    // The names the folder (components below the login or root folder)
    // holds; false, with the answer that says why, when it cannot be
    // listed or its listing passes a bound (`bounded`).
    bool listNames(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* why, bool* bounded = nullptr);
    // Whether the folder holds the name; a folder whose listing passed a
    // bound holds every name, and `why` says so.
    bool nameTaken(const std::vector<std::string>& folder, const std::string& name, std::string* why);
    bool holdsNone(const std::vector<std::string>& parts);

    // SessionRemovals.cpp
    // "DISCARD <path> LISTED": the temporary file removed only where its
    // folder's listing shows it.
    std::string discardListed(const std::vector<std::string>& parts);
    // A DELETE with proofs (see DELETE): the file moved to the temporary
    // name (none: checked where it is), checked there, and removed or put
    // back.
    std::string removeOnProof(const std::vector<std::string>& parts, const std::vector<RemovalProof>& proofs, const std::vector<std::string>& temporary);
    // What the file at the path (of the size the server told, -1 for none)
    // is by the check: the size, the server's digest where it offers one,
    // else its bytes read back. `gone` when the read found nothing there;
    // `failed` the read's failure where the connection failed under it.
    RemovalCheck::Verdict judge(const std::string& path, long long size, RemovalCheck& check, bool* gone, Outcome* failed);
    // Moves the file at the temporary name back under its own name, only
    // where that holds nothing; "+GONE" once the temporary name is free.
    bool putBackFrom(const std::vector<std::string>& temporary, const std::vector<std::string>& parts);
    // The answer to a check that did not find the run's bytes: the file is
    // back under its name, or stays under the temporary name (said so).
    std::string leftAnswer(RemovalCheck::Verdict verdict, const RemovalCheck& check, bool putBack, const std::vector<std::string>& temporary);

    // SessionUpload.cpp
    void sayGone(const std::vector<std::string>& temporary);
    // "+ASIDE <copy> <path>" when the last rename left the file aside as
    // maybe its only copy; the temporary name is then said gone as any.
    void sayKeptAside(const std::vector<std::string>& aside, const std::vector<std::string>& parts);
    // Whether the server says it holds nothing under the path, asked on its own.
    bool freeName(const std::vector<std::string>& parts);
    void removeTemporary(const std::vector<std::string>& temporary);
    // The answer to a PUT stopped by STOP before its rename: the file's
    // name was never touched. The temporary file goes; once it is gone the
    // PUT is answered as not made, else as stopped part way (the program
    // keeps the temporary name on its record).
    std::string stoppedBeforeRename(const std::vector<std::string>& temporary);
    std::string confirmStored(const std::vector<std::string>& parts, const std::vector<std::string>& temporary, HeldFile held, const ArrivalProof& proof,
        const std::vector<std::string>* namesBefore);
    // Whether a name the server shows beside the file's, after the upload,
    // holds it: a name its folder's listing did not hold before the run's
    // first upload into it, whose size (and the server's digest, where it
    // offers one) is the upload's (`local`, of `size` bytes).
    bool storedUnder(const std::vector<std::string>& other, const std::string& local, long long size);

    int _lastPercent = -1;
    // The PUT under way, as "+ITEM" names it.
    std::string _progressItem;
};

} // namespace ftptool
