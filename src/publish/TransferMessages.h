#pragma once

#include "publish/FileFailure.h"
#include "publish/FtpToolProtocol.h"

#include <QString>

#include <optional>

struct HostKey;

namespace lq {

// What one request to a server came back with, as the transfer tools tell
// it: the tool's word for a failure, the server's reply and its own words.
struct TransferOutcome {
    enum class Protocol { WebDAV, FTP, SFTP };
    // What the request was for.
    enum class Operation { Connect, Send, Remove, MakeFolder };

    Protocol protocol = Protocol::WebDAV;
    Operation operation = Operation::Send;
    // The transfer tool's word for the request's failure; none when the
    // request itself went through (and the reply tells).
    std::optional<ftptool::Failure> toolFailure;
    int reply = 0;         // the HTTP status, FTP reply code or SFTP status; 0 for none
    QString words;         // the server's own words, else libcurl's
    QString file;          // the file or folder below the site the request was for ("" for none)
    QString host;          // the server as typed ("host" or "host:port")
    QString knownHosts;    // SFTP: the file that keeps the servers' host keys
    bool keptCopy = false;       // a send: the server keeps the copy it had, should this one fail
    bool usedDigest = false;     // WebDAV: the request used Digest authentication
    QString offeredAuth;         // WebDAV: the schemes a 401 reply offered ("Basic Digest")
};

// How to tell the user about an outcome, and what it means for the run.
struct TransferMessage {
    QString text;            // what happened, which file, what the server said
    bool endsRun = true;     // false: only this file failed, the others go on
    bool retryHelps = true;  // Retry may go through with the settings as they are
    // The headline of a publication this ended, when Retry is offered: what
    // to do first, if anything, and what Retry then does.
    QString retryHeadline;
};

// The headline of a publication that stopped with Retry offered, when
// nothing but Retry is needed: Retry sends what did not arrive.
QString retryHeadline();
// A headline of a stopped publication as its Retry goes with the run's send
// choice: after a run of "Every file", Retry sends every file again, and a
// headline that says Retry sends what did not arrive says that instead.
// Any other text comes back as it is.
QString retryHeadlineForChoice(const QString& headline, bool everyFile);

// The second line of a publication of only the changes that found none:
// what the record does not know of (a file changed or deleted at the
// destination by other means) goes again only with "Every file".
QString nothingChangedHint();

// The one table from the transfer tools' failures (WebDAV, FTP, SFTP), HTTP statuses, FTP replies and SFTP statuses to what the
// user reads. Texts come from the string table
// (keys "Transfer..."), with "{file}", "{host}", "{words}", "{reply}" and
// "{knownHosts}" filled in; the server's words follow every text that does
// not quote them, and a reply the table does not know still names the file
// and quotes the server.
TransferMessage describeTransfer(const TransferOutcome& outcome);

// The user did not trust a server's new host key: nothing was sent.
QString untrustedHostKeyMessage(const HostKey& key);
// The question to the user about a server's new host key: its title and its text.
QString hostKeyQuestionTitle(const HostKey& key);
QString hostKeyQuestion(const HostKey& key);
// An SFTP status (SSH_FX_*) in words ("permission denied"); "" for one unknown.
QString sftpStatusWords(int status);

// A file the listing of the generated folder could not take, and why.
QString unreadFileMessage(const FileFailure& unread);
// A file the copy into a destination folder could not make (its why is
// the file system's).
QString copyFailureMessage(const FileFailure& failed);
// A file the removal from a destination folder could not take away (its
// why is the file system's).
QString removalFailureMessage(const FileFailure& failed);
// A file whose name the protocol ("FTP") cannot carry: it holds a line break.
QString uncarriedNameMessage(const QString& file, const QString& protocol);
// A file the server said it stored, and that reading it back found
// otherwise, as the transfer tool tells it: "none" (nothing under its name),
// "elsewhere <name>" (a name like it instead, URL-escaped), "<n> bytes"
// (its name holds that many), "temporary <n> bytes" (the upload held that
// many before it was renamed), "not closed" (the server failed to close
// it), "other file" (its name holds another file of the same size),
// "digest" (the server's digest of it is not the file's) or "taken" (its
// temporary name was taken on the server: nothing was sent).
QString unconfirmedSendMessage(const QString& file, const QString& found);
// A removal of a path that is a folder on the server: it stays.
QString folderNotRemovedMessage(const QString& file);
// A removal of a path the server would not describe (`why`, the tool's
// words): it is left as it is.
QString undescribedNotRemovedMessage(const QString& file, const QString& why);
// A file held on proof that the destination showed was not the one sent
// (it may be someone else's): the Activity line that says it was left.
QString leftThereLine(const QString& file, const QString& destination);
// The words a run's line adds for the files left so.
QString leftThereSummary(const QStringList& files);
// A file held on proof whose bytes at the destination could not be read back
// whole (`why`, the tool's words), so that nothing tells whether they are
// the ones sent: it is left, and checked again at the next publication.
QString notReadBackMessage(const QString& file, const QString& destination, const QString& why);
// A file a removal moved to a name of ours to check it, and could not put
// back under its own name (it holds a file again): where it is kept until
// the next publication puts it back.
QString keptForRemovalLine(const QString& file, const QString& temporary);
// A file moved aside on the server that the server would not put back
// under its name: where its copy is kept.
QString keptAsideMessage(const QString& file, const QString& copy);
// An SSH server that offers only an RSA host key signed with SHA-2, which
// the transfer tool cannot check.
QString rsaOnlyServerMessage(const QString& host);
// The second status line after a run in which some files failed: how many,
// and the first reasons.
QString failureSummary(const FileFailures& failures);

// A text of the string table with its fields filled in, in one pass (a
// value holding "{file}" stays as it is).
QString filledText(const QString& key, const QList<std::pair<QString, QString>>& fields);

} // namespace lq
