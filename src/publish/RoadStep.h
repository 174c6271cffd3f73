#pragma once

#include <QString>

// One step a road hands its transfer tool: what it does (its verb) and what
// it acts on (its fields). The FTP and SFTP road and the WebDAV road keep
// their work as lists of these; each writes a step as its tool's line once,
// as it goes, and reads the tool's answer by the step it went with, never
// by parsing or comparing its line again.
struct RoadStep {
    enum class Verb {
        // The FTP and SFTP tool's session: the log-in (`value`: the host,
        // user, password, base folder, local folder or a host key trusted),
        // the test of a connection, the end.
        Host,
        Username,
        Password,
        BaseDir,
        BaseDirIsRoot,
        LocalFolder,
        TrustKey,
        Connect,
        Test,
        Quit,
        // The destination's mark (or a folder's) read, at `address`.
        ReadMark,
        // Over FTP and SFTP the mark written in one command: `value` the
        // id, `temporary` the name of ours it goes to first.
        SetMark,
        // Over WebDAV: the mark written in place (where the server will not
        // move a file over it), or by way of a temporary name of ours: the
        // file written there, read back, the mark read again, the file
        // moved over the mark (`value`: the mark's address), and the
        // temporary name removed.
        WriteMark,
        WriteMarkAside,
        ReadMarkAside,
        ReadMarkAgain,
        MoveMark,
        RemoveMarkAside,
        // A folder (WebDAV) verified, or made; or verified and listed, to
        // tell which of the new names the run sends there hold a file.
        VerifyFolder,
        MakeFolder,
        ListFolder,
        // A file of the site sent (`local`; over FTP and SFTP to `temporary`
        // first) or removed.
        Send,
        Remove,
        // A copy kept aside (`temporary`) put back under its name.
        PutBack,
        // A temporary name of ours an earlier run left, removed.
        Discard,
        // Over FTP and SFTP, what a removal an earlier run stopped part way
        // left under its temporary name (`temporary`): removed where its
        // bytes are those of one of the proofs (`proof`), else put back
        // under its name (`address`).
        Restore,
        // Over FTP the files that are new to the destination (the
        // confirmed record holds no file like them), named before they are
        // sent: `value` their addresses, one space between them.
        NewNames,
    };

    Verb verb = Verb::Quit;
    // What it acts on at the destination, as the tool takes it (escaped).
    QString address;
    // The site's file or folder it is about, plainly ("" for none).
    QString path;
    // The digest the file is recorded with once it arrived.
    QString md5;
    // A removal of a file held on proof: what shows the file there the
    // site's (lq::proofText), without which it is left.
    QString proof;
    // The name of ours the file goes to first (over FTP and SFTP a removal
    // on proof's too); a put-back's copy.
    QString temporary;
    // A command's value (a host, a user, the mark's id, a move's target).
    QString value;
    // The local file sent (WebDAV).
    QString local;
    // What the panel says while it runs (WebDAV).
    QString status;
    // A move goes only where its target holds nothing.
    bool ontoNothing = false;
};
