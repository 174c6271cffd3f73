/*
 * Turns a failed transfer's outcome into the text the user reads and two choices: whether the run
 * stops and whether Retry can help. kindOf sorts the outcome into a Kind in a fixed order: the
 * server's words about encryption first, then the FTP or SFTP tool's own failure, then login
 * replies, and last the file reply for the protocol. The rows table maps each Kind to a
 * string-table key and its two flags. describeTransfer adjusts the key for the stage and details,
 * fills its {field} placeholders with filledText and adds the server's words. The other public
 * functions fill single string-table texts the same way.
 */
#include "publish/TransferMessages.h"

#include "platform/StringTable.h"
#include "publish/HostKey.h"
#include "publish/XmlD.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lq {

namespace {

// What went wrong, told apart by what the user can do about it.
enum class Kind {
    ServerNotFound,
    NoConnection,
    TimedOut,
    ConnectionLost,
    CertificateUntrusted,
    SecureConnectionFailed,
    LoginRefused,
    DigestNeeded,
    BasicNeeded,
    HostKeyChanged,
    NotSSH,
    EncryptionRequired,
    NotWebDAV,
    BadAddress,
    WriteRefused,
    NameRefused,
    RemoveRefused,
    FolderRefused,
    PlaceRefused,
    DiskFull,
    StoppedPartWay,
    Unreadable,
    MissingFolder,
    Conflict,
    NotAllowed,
    Redirect,
    ServerFailed,
    Rejected,
    Failed,
};

struct Row {
    Kind kind;
    const char* key;       // the text in the string table
    bool endsRun;          // the server or the account cannot be used: nothing more is tried
    // Whether describeTransfer sets a retry headline for this kind.
    bool retryHelps;
};

// The table: one row a kind. A kind that is about one file lets the others go on.
constexpr std::array rows {
    Row { Kind::ServerNotFound, "TransferServerNotFound", true, true },
    Row { Kind::NoConnection, "TransferNoConnection", true, true },
    Row { Kind::TimedOut, "TransferTimedOut", true, true },
    Row { Kind::ConnectionLost, "TransferConnectionLost", true, true },
    Row { Kind::CertificateUntrusted, "TransferCertificateUntrusted", true, false },
    Row { Kind::SecureConnectionFailed, "TransferSecureConnection", true, true },
    Row { Kind::LoginRefused, "TransferLoginRefused", true, true },
    Row { Kind::DigestNeeded, "TransferDigestNeeded", true, false },
    Row { Kind::BasicNeeded, "TransferBasicNeeded", true, false },
    // Retrying reaches the same key: the user has to accept it first.
    Row { Kind::HostKeyChanged, "TransferHostKeyChanged", true, false },
    // Another kind of server answers at that port, or an SSH server that
    // takes no more connections for now hung up.
    Row { Kind::NotSSH, "TransferNotSSH", true, true },
    // Only FTPS would do, which the program does not speak.
    Row { Kind::EncryptionRequired, "TransferEncryptionRequired", true, false },
    Row { Kind::NotWebDAV, "TransferNotWebDAV", true, false },
    Row { Kind::BadAddress, "TransferBadAddress", true, false },
    Row { Kind::WriteRefused, "TransferWriteRefused", false, true },
    // The server's rule on names does not change by trying again.
    Row { Kind::NameRefused, "TransferNameRefused", false, false },
    Row { Kind::RemoveRefused, "TransferRemoveRefused", false, true },
    Row { Kind::FolderRefused, "TransferFolderRefused", false, true },
    Row { Kind::PlaceRefused, "TransferPlaceRefused", true, true },
    Row { Kind::DiskFull, "TransferDiskFull", false, true },
    Row { Kind::StoppedPartWay, "TransferStoppedPartWay", false, true },
    Row { Kind::Unreadable, "TransferUnreadable", false, true },
    Row { Kind::MissingFolder, "TransferMissingFolder", false, true },
    Row { Kind::Conflict, "TransferConflict", false, true },
    Row { Kind::NotAllowed, "TransferNotAllowed", false, true },
    Row { Kind::Redirect, "TransferRedirect", false, true },
    Row { Kind::ServerFailed, "TransferServerFailed", false, true },
    Row { Kind::Rejected, "TransferRejected", false, true },
    Row { Kind::Failed, "TransferFailedFile", false, true },
};

// Linear search; a kind with no row gets the last row, Failed, which lets the run go on and offers
// Retry.
const Row& rowOf(Kind kind)
{
    for (const Row& row : rows)
        if (row.kind == kind)
            return row;
    return rows.back();
}

// SFTP statuses (draft-ietf-secsh-filexfer-02 and later).
enum SftpStatus {
    // Only the statuses kindOfFileReply tells apart; any other status is judged by its words, as
    // disk full or else Rejected.
    NoSuchFile = 2,
    PermissionDenied = 3,
    NoSpaceOnFilesystem = 14,
    QuotaExceeded = 15,
    WriteProtect = 12,
};

// An FTP server that takes no login without TLS: pure-ftpd's "Sorry,
// cleartext sessions are not accepted", vsftpd's "530 Non-anonymous
// sessions must use encryption", or a 534 (RFC 2228: refused by policy).
bool saysEncryptionRequired(const TransferOutcome& outcome)
{
    // Only FTP replies of 400 or above count. A 534 is enough by itself; otherwise any of TLS,
    // SSL, cleartext, encryption or encrypted, in any case, is enough. kindOf runs this before the
    // tool failure, so a login refused for lack of TLS comes out as EncryptionRequired and not
    // LoginRefused.
    if (outcome.protocol != TransferOutcome::Protocol::FTP || outcome.reply < 400)
        return false;
    if (outcome.reply == 534)
        return true;
    const QString& words = outcome.words;
    return words.contains(QStringLiteral("TLS"), Qt::CaseInsensitive) || words.contains(QStringLiteral("SSL"), Qt::CaseInsensitive)
        || words.contains(QStringLiteral("cleartext"), Qt::CaseInsensitive) || words.contains(QStringLiteral("encryption"), Qt::CaseInsensitive)
        || words.contains(QStringLiteral("encrypted"), Qt::CaseInsensitive);
}

bool wordsSayDiskFull(const QString& words)
{
    // Case-insensitive substring checks, used where the reply number alone does not say there is
    // no room: an unlisted SFTP status, an FTP reply other than 452 or 552, or an HTTP 413.
    return words.contains(QStringLiteral("No space left"), Qt::CaseInsensitive)
        || words.contains(QStringLiteral("disk full"), Qt::CaseInsensitive)
        || words.contains(QStringLiteral("quota"), Qt::CaseInsensitive);
}

// The kind of a refusal to do something to one file or folder.
Kind refusalFor(TransferOutcome::Operation operation)
{
    // A send, and any operation other than Remove or MakeFolder, falls to WriteRefused.
    switch (operation) {
    case TransferOutcome::Operation::Remove: return Kind::RemoveRefused;
    case TransferOutcome::Operation::MakeFolder: return Kind::FolderRefused;
    default: return Kind::WriteRefused;
    }
}

// The kind of a server's reply to a request for one file.
Kind kindOfFileReply(const TransferOutcome& outcome)
{
    // The reply's meaning depends on the protocol: an SFTP status, an FTP reply, or otherwise an
    // HTTP status from WebDAV.
    const int reply = outcome.reply;
    if (outcome.protocol == TransferOutcome::Protocol::SFTP) {
        switch (reply) {
        case NoSuchFile: return Kind::MissingFolder;
        case PermissionDenied:
        case WriteProtect: return refusalFor(outcome.operation);
        case NoSpaceOnFilesystem:
        case QuotaExceeded: return Kind::DiskFull;
        default: return wordsSayDiskFull(outcome.words) ? Kind::DiskFull : Kind::Rejected;
        }
    }
    if (outcome.protocol == TransferOutcome::Protocol::FTP) {
        // 452 and 552: no room (RFC 959); 550, 553, 532: not allowed there.
        if (reply == 452 || reply == 552 || wordsSayDiskFull(outcome.words))
            return Kind::DiskFull;
        if (reply == 550 || reply == 553 || reply == 532)
            return refusalFor(outcome.operation);
        return Kind::Rejected;
    }
    // From here the reply is an HTTP status. A 507 always means no room; a 413 means no room only
    // when the words say so, since it also answers a body that is too large for the server.
    if (reply == 507 || (reply == 413 && wordsSayDiskFull(outcome.words)))
        return Kind::DiskFull;
    if (reply == 403)
        return refusalFor(outcome.operation);
    // A 404 to a send means a folder on the path is missing; a 404 to a removal falls through to
    // Rejected.
    if (reply == 404 && outcome.operation == TransferOutcome::Operation::Send)
        return Kind::MissingFolder;
    // 409 to a PUT: a folder of the path is missing, or one stands where the file goes.
    if (reply == 409 && outcome.operation == TransferOutcome::Operation::Send)
        return Kind::Conflict;
    // A 405 or 501 while connecting or making a folder means the server does not take WebDAV
    // methods. For a removal or a send, only that file was not allowed: a MakeFolder answered 405
    // gives NotWebDAV, a Remove answered 405 gives NotAllowed.
    if (reply == 405 || reply == 501)
        return outcome.operation == TransferOutcome::Operation::Connect || outcome.operation == TransferOutcome::Operation::MakeFolder
            ? Kind::NotWebDAV
            : Kind::NotAllowed;
    if (reply >= 300 && reply < 400)
        return Kind::Redirect;
    // Any other 5xx is the server's own failure; what remains, such as 400, is Rejected.
    if (reply >= 500)
        return Kind::ServerFailed;
    return Kind::Rejected;
}

// The kind of a failure as the FTP and SFTP tool words it.
Kind kindOfToolFailure(ftptool::Failure failure, const TransferOutcome& outcome)
{
    using ftptool::Failure;
    // Most tool failures map straight to a kind, but AccessDenied, ServerRefused and
    // StoppedPartWay read the reply. Examples for AccessDenied: with reply 530 it is a refused
    // login, with an FTP 452 it is DiskFull, and with 550 on a removal it is RemoveRefused.
    switch (failure) {
    case Failure::Refused:
    case Failure::UnknownCommand: return Kind::BadAddress;
    case Failure::ServerNotFound: return Kind::ServerNotFound;
    case Failure::NoConnection: return Kind::NoConnection;
    case Failure::TimedOut: return Kind::TimedOut;
    case Failure::ConnectionLost: return Kind::ConnectionLost;
    case Failure::LoginRefused: return Kind::LoginRefused;
    case Failure::HostKeyChanged: return Kind::HostKeyChanged;
    case Failure::AccessDenied:
        if (outcome.reply == 530)
            return Kind::LoginRefused;
        return kindOfFileReply(outcome) == Kind::DiskFull ? Kind::DiskFull : refusalFor(outcome.operation);
    case Failure::ServerRefused: return kindOfFileReply(outcome);
    case Failure::DiskFull: return Kind::DiskFull;
    // Without a reply, the server stopped taking the file and answers again.
    case Failure::StoppedPartWay: return outcome.reply != 0 ? kindOfFileReply(outcome) : Kind::StoppedPartWay;
    case Failure::Missing: return Kind::MissingFolder;
    case Failure::NameRefused: return Kind::NameRefused;
    case Failure::Unreadable: return Kind::Unreadable;
    case Failure::CertificateRefused: return Kind::CertificateUntrusted;
    case Failure::SecureConnectionFailed: return Kind::SecureConnectionFailed;
    case Failure::NotSsh: return Kind::NotSSH;
    // These failures all share the generic Failed text, which does not end the run by itself and
    // offers Retry.
    case Failure::NotConnected:
    case Failure::NewHostKey:
    case Failure::RsaOnly:
    case Failure::KnownHostsUnusable:
    case Failure::WrongVersion:
    case Failure::IsFolder:
    case Failure::Undescribed:
    case Failure::Unconfirmed:
    case Failure::ListingUnbounded:
    case Failure::NotOurs:
    case Failure::NotReadBack:
    case Failure::Other: return Kind::Failed;
    }
    // Reached only for a value outside the enum, since every listed case returns.
    return Kind::Failed;
}

Kind kindOf(const TransferOutcome& outcome)
{
    // Whatever the request made of it (a refused login, a reply it did not
    // expect, a connection closed), the server's words tell.
    if (saysEncryptionRequired(outcome))
        return Kind::EncryptionRequired;
    // A tool failure wins over the reply; the reply is then read only inside kindOfToolFailure.
    if (outcome.toolFailure)
        return kindOfToolFailure(*outcome.toolFailure, outcome);
    // The request went through and the server answered no.
    if (outcome.protocol == TransferOutcome::Protocol::WebDAV && outcome.reply == 401) {
        // Only a one-sided offer the request did not use names a scheme to switch to. Digest alone
        // after Basic gives DigestNeeded, and Basic alone after Digest gives BasicNeeded. Both
        // offered, or the offered scheme already used, means the account itself was refused.
        const bool offersDigest = outcome.offeredAuth.contains(QStringLiteral("Digest"), Qt::CaseInsensitive);
        const bool offersBasic = outcome.offeredAuth.contains(QStringLiteral("Basic"), Qt::CaseInsensitive);
        if (offersDigest && !offersBasic && !outcome.usedDigest)
            return Kind::DigestNeeded;
        if (offersBasic && !offersDigest && outcome.usedDigest)
            return Kind::BasicNeeded;
        return Kind::LoginRefused;
    }
    // 530 is FTP's "not logged in" reply.
    if (outcome.protocol == TransferOutcome::Protocol::FTP && outcome.reply == 530)
        return Kind::LoginRefused;
    return kindOfFileReply(outcome);
}

// What the user does before Retry can help, said in the headline of the
// publication the failure stopped (the string table's "Retry..." texts).
QString retryKey(Kind kind)
{
    // Only kinds whose remedy differs get their own headline; every other kind gets RetryStopped.
    switch (kind) {
    case Kind::LoginRefused: return QStringLiteral("RetryAfterLogin");
    case Kind::ServerNotFound: return QStringLiteral("RetryAfterAddress");
    // The server answered: what it answered as is the question, not whether.
    case Kind::NotSSH: return QStringLiteral("RetryAfterAddressAndPort");
    case Kind::NoConnection:
    case Kind::TimedOut: return QStringLiteral("RetryOnceAnswering");
    case Kind::PlaceRefused:
    case Kind::WriteRefused:
    case Kind::RemoveRefused:
    case Kind::FolderRefused: return QStringLiteral("RetryOnceAllowed");
    case Kind::DiskFull: return QStringLiteral("RetryOnceRoom");
    default: return QStringLiteral("RetryStopped");
    }
}

// A kind that does not end the run counts as one file's failure; describeTransfer re-reads it when
// no file was involved.
bool isAboutOneFile(Kind kind)
{
    return !rowOf(kind).endsRun;
}

// The server's words for a message: one line, without the reply number
// it begins with, and not without end.
QString cleanWords(const QString& words, int reply)
{
    // simplified() folds line breaks and runs of blanks into single spaces. Reply 550 with
    // "550-Permission denied." gives "Permission denied": the number, the dash of a multi-line
    // reply and the final dots are removed. With reply 0 no number is stripped. A text longer than
    // 300 characters is cut to 300 and an ellipsis is added.
    QString clean = words.simplified();
    const QString number = QString::number(reply);
    if (reply != 0 && clean.startsWith(number))
        clean = clean.mid(number.size()).trimmed();
    while (clean.startsWith(QLatin1Char('-')))
        clean = clean.mid(1).trimmed();
    // The texts around the words end their own sentences.
    while (clean.endsWith(QLatin1Char('.')))
        clean.chop(1);
    constexpr qsizetype longest = 300;
    if (clean.size() > longest)
        clean = clean.left(longest) + QStringLiteral("…");
    return clean;
}

// A server as typed ("host", "host:port", "[::1]:port") as its host and
// its port ("" for none).
std::pair<QString, QString> serverAndPort(const QString& typed)
{
    // A port is split off only after the sole colon, or after the "]" of a bracketed host.
    // "host:21" gives ("host", "21") and "[::1]:22" gives ("::1", "22"). "::1" and "[::1]" have no
    // such colon, so they come back whole with an empty port.
    const qsizetype colon = typed.lastIndexOf(QLatin1Char(':'));
    const bool bracketed = typed.startsWith(QLatin1Char('['));
    if (colon < 0 || (!bracketed && typed.indexOf(QLatin1Char(':')) != colon) || (bracketed && typed.lastIndexOf(QLatin1Char(']')) != colon - 1))
        return { typed, QString() };
    QString host = typed.left(colon);
    if (bracketed)
        host = host.mid(1, host.size() - 2);
    return { host, typed.mid(colon + 1) };
}

} // namespace

// Replaces each {name} in the localized text with the value of the first pair of that name. A
// placeholder with no pair stays as written, and a { with no } after it ends the search, with the
// rest copied unchanged. Example: "Sending {file} to {server} {x}" with file "a.html" and server
// "h" gives "Sending a.html to h {x}".
QString filledText(const QString& key, const QList<std::pair<QString, QString>>& fields)
{
    const QString text = localized(key);
    QString filled;
    filled.reserve(text.size() + 64);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        const QStringView field = QStringView(text).sliced(open + 1, close - open - 1);
        const auto found = std::find_if(fields.cbegin(), fields.cend(), [&](const auto& pair) { return pair.first == field; });
        filled += QStringView(text).sliced(at, open - at);
        if (found != fields.cend())
            filled += found->second;
        else
            filled += QStringView(text).sliced(open, close - open + 1);
        at = close + 1;
    }
    // After the loop, at marks the first character not yet copied: 0 for a text without
    // placeholders, so the whole text is copied.
    filled += QStringView(text).sliced(std::min(at, text.size()));
    return filled;
}

TransferMessage describeTransfer(const TransferOutcome& outcome)
{
    Kind kind = kindOf(outcome);
    // Before any file (connecting, the folder the site goes to) a refusal
    // means the server or the account cannot be used at all.
    const bool connecting = outcome.operation == TransferOutcome::Operation::Connect || outcome.file.isEmpty();
    QString key = QString::fromLatin1(rowOf(kind).key);
    // A 403 on a send with no file known becomes PlaceRefused and ends the run. An FTP 452 while
    // connecting keeps DiskFull but uses the text without a file. A Conflict while connecting
    // falls to the generic TransferFailed text.
    if (connecting && isAboutOneFile(kind)) {
        switch (kind) {
        case Kind::WriteRefused:
        case Kind::RemoveRefused:
        case Kind::FolderRefused:
            kind = Kind::PlaceRefused;
            key = QString::fromLatin1(rowOf(kind).key);
            break;
        case Kind::DiskFull:
            key = QStringLiteral("TransferDiskFullNoFile");
            break;
        default:
            kind = Kind::Failed;
            key = QStringLiteral("TransferFailed");
            break;
        }
    }
    // The same kind uses a text naming the file when the connection dropped during one.
    if (kind == Kind::ConnectionLost && !outcome.file.isEmpty())
        key = QStringLiteral("TransferConnectionLostDuring");
    if (kind == Kind::StoppedPartWay && outcome.keptCopy)
        key = QStringLiteral("TransferStoppedPartWayKept");
    // A removal answered with a redirect removed nothing; nothing was to be stored.
    if (kind == Kind::Redirect && outcome.operation == TransferOutcome::Operation::Remove)
        key = QStringLiteral("TransferRedirectRemove");
    // An SFTP status is a number for programs: the words say it.
    if (kind == Kind::Rejected && (outcome.reply == 0 || outcome.protocol == TransferOutcome::Protocol::SFTP))
        key = QStringLiteral("TransferRejectedNoReply");
    // The row is read after the remapping, so retryHelps follows the kind finally chosen, such as
    // PlaceRefused rather than WriteRefused.
    const Row& row = rowOf(kind);
    const bool sftp = outcome.protocol == TransferOutcome::Protocol::SFTP;
    // Only an SFTP status from 1 to 21 yields words; 0 or another number gives none, and the
    // server's words are considered instead.
    const QString status = sftp ? sftpStatusWords(outcome.reply) : QString();
    const QString words = cleanWords(outcome.words, outcome.reply);
    // The {server} and {port} fields split the host the way serverAndPort does: "[::1]:22" fills
    // them with "::1" and "22", while {host} keeps it as typed.
    const QList<std::pair<QString, QString>> fields {
        { QStringLiteral("file"), XmlD::shownName(outcome.file) },
        { QStringLiteral("host"), outcome.host },
        { QStringLiteral("server"), serverAndPort(outcome.host).first },
        { QStringLiteral("port"), serverAndPort(outcome.host).second },
        { QStringLiteral("words"), words },
        { QStringLiteral("reply"), QString::number(outcome.reply) },
        { QStringLiteral("knownHosts"), outcome.knownHosts },
    };
    TransferMessage message;
    message.text = filledText(key, fields);
    // What the server answered goes with every message that does not quote
    // it already; libcurl's own words alone add nothing to the message. An
    // SFTP server answers with a status, said in words.
    if (!status.isEmpty())
        message.text += QLatin1Char(' ')
            + filledText(QStringLiteral("TransferSFTPStatus"), { { QStringLiteral("status"), status }, { QStringLiteral("reply"), QString::number(outcome.reply) } });
    else if (!localized(key).contains(QStringLiteral("{words}")) && !words.isEmpty() && outcome.reply != 0)
        message.text += QLatin1Char(' ') + filledText(QStringLiteral("TransferServerSaid"), fields);
    // A failure while connecting ends the run whatever its row says, such as a remapped Failed.
    message.endsRun = row.endsRun || connecting;
    message.retryHelps = row.retryHelps;
    // The headline is set only when Retry can help, so CertificateUntrusted or HostKeyChanged get
    // none.
    if (message.retryHelps)
        message.retryHeadline = localized(retryKey(kind));
    return message;
}

// The text describeTransfer uses for every kind without a headline of its own.
QString retryHeadline()
{
    return localized(QStringLiteral("RetryStopped"));
}

// A headline matches only if it equals the localized text of one of the four keys. With everyFile
// true, the RetryOnceRoom text becomes the RetryOnceRoomEveryFile text. RetryAfterLogin and
// RetryAfterAddress texts come back unchanged, as does any headline when everyFile is false.
QString retryHeadlineForChoice(const QString& headline, bool everyFile)
{
    if (!everyFile)
        return headline;
    // Each headline that promises what did not arrive, and its words after "Every file".
    for (const char* key : { "RetryStopped", "RetryOnceAnswering", "RetryOnceAllowed", "RetryOnceRoom" }) {
        const QString changesOnly = QString::fromLatin1(key);
        if (headline == localized(changesOnly))
            return localized(changesOnly + QStringLiteral("EveryFile"));
    }
    return headline;
}

QString nothingChangedHint()
{
    return localized(QStringLiteral("NothingChangedHint"));
}

// Status 1 is words[0], "end of file". Status 0 and numbers past the 21 entries give an empty
// string, which describeTransfer takes as no status to add.
QString sftpStatusWords(int status)
{
    // SSH_FX_* of draft-ietf-secsh-filexfer, by number from 1.
    static const char* const words[] = {
        "end of file", "no such file", "permission denied", "failure", "bad message", "no connection", "connection lost",
        "operation not supported", "invalid handle", "no such path", "file already exists", "write protected", "no media in drive",
        "disk full", "quota exceeded", "unknown principal", "lock conflict", "folder not empty", "not a folder", "invalid file name",
        "link loop",
    };
    if (status < 1 || status > static_cast<int>(std::size(words)))
        return QString();
    return QString::fromLatin1(words[status - 1]);
}

namespace {
// The four fields shared by the host key texts; the port goes in as a decimal number.
QList<std::pair<QString, QString>> hostKeyFields(const HostKey& key)
{
    return { { QStringLiteral("host"), key.host }, { QStringLiteral("port"), QString::number(key.port) }, { QStringLiteral("type"), key.type },
        { QStringLiteral("fingerprint"), key.fingerprint() } };
}
} // namespace

QString untrustedHostKeyMessage(const HostKey& key)
{
    return filledText(QStringLiteral("TransferHostKeyNotTrusted"), hostKeyFields(key));
}

QString hostKeyQuestionTitle(const HostKey& key)
{
    return filledText(QStringLiteral("HostKeyQuestionTitle"), hostKeyFields(key));
}

QString hostKeyQuestion(const HostKey& key)
{
    return filledText(QStringLiteral("HostKeyQuestion"), hostKeyFields(key));
}

// This and the following builders fill one string-table text with the file's shown name; the
// reason goes in as given, not cleaned.
QString unreadFileMessage(const FileFailure& unread)
{
    return filledText(QStringLiteral("TransferUnreadable"),
        { { QStringLiteral("file"), XmlD::shownName(unread.path) }, { QStringLiteral("words"), unread.why } });
}

QString copyFailureMessage(const FileFailure& failed)
{
    return filledText(QStringLiteral("TransferCopyFailed"),
        { { QStringLiteral("file"), XmlD::shownName(failed.path) }, { QStringLiteral("words"), failed.why } });
}

QString removalFailureMessage(const FileFailure& failed)
{
    return filledText(QStringLiteral("TransferRemoveFailed"),
        { { QStringLiteral("file"), XmlD::shownName(failed.path) }, { QStringLiteral("words"), failed.why } });
}

QString uncarriedNameMessage(const QString& file, const QString& protocol)
{
    return filledText(QStringLiteral("TransferNameNotCarried"), { { QStringLiteral("file"), XmlD::shownName(file) }, { QStringLiteral("protocol"), protocol } });
}

// A short code from the transfer tool decides the text. "elsewhere <percent-encoded name>" and
// five fixed codes select their own texts. "temporary <n> bytes" and "<n> bytes" give the size
// held. Anything else gives TransferNotHeld.
QString unconfirmedSendMessage(const QString& file, const QString& what)
{
    const QString shown = XmlD::shownName(file);
    const QString elsewhere = QStringLiteral("elsewhere ");
    if (what.startsWith(elsewhere)) {
        // The name is percent-decoded as UTF-8 before it is shown.
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(what.mid(elsewhere.size()).toUtf8()));
        return filledText(QStringLiteral("TransferHeldElsewhere"), { { QStringLiteral("file"), shown }, { QStringLiteral("name"), XmlD::shownName(name) } });
    }
    for (const auto& [found, key] : { std::pair { QStringLiteral("not closed"), QStringLiteral("TransferNotClosed") },
             std::pair { QStringLiteral("other file"), QStringLiteral("TransferHeldOtherFile") }, std::pair { QStringLiteral("digest"), QStringLiteral("TransferOtherDigest") },
             std::pair { QStringLiteral("taken"), QStringLiteral("TransferTemporaryTaken") },
             std::pair { QStringLiteral("unshown"), QStringLiteral("TransferRenameUnshown") } })
        if (found == what)
            return filledText(key, { { QStringLiteral("file"), shown } });
    const QString temporary = QStringLiteral("temporary ");
    const QString bytes = QStringLiteral(" bytes");
    // "temporary 512 bytes" fills {held} with "512" as text, unparsed, ahead of the bare-size
    // check below.
    if (what.startsWith(temporary) && what.endsWith(bytes))
        return filledText(QStringLiteral("TransferTemporaryOtherSize"), { { QStringLiteral("file"), shown },
            { QStringLiteral("held"), what.mid(temporary.size()).chopped(bytes.size()) } });
    bool counted = false;
    // "2048 bytes" gives held 2048. "x bytes", or a code without " bytes", leaves counted false
    // and falls to TransferNotHeld.
    const qint64 held = what.endsWith(bytes) ? what.chopped(bytes.size()).toLongLong(&counted) : -1;
    if (counted)
        return filledText(QStringLiteral("TransferHeldOtherSize"), { { QStringLiteral("file"), shown }, { QStringLiteral("held"), QString::number(held) } });
    return filledText(QStringLiteral("TransferNotHeld"), { { QStringLiteral("file"), shown } });
}

QString folderNotRemovedMessage(const QString& file)
{
    return filledText(QStringLiteral("TransferFolderNotRemoved"), { { QStringLiteral("file"), XmlD::shownName(file) } });
}

QString undescribedNotRemovedMessage(const QString& file, const QString& why)
{
    // The reason is cleaned as server words with no reply number, so it fits on one line of at
    // most 300 characters.
    return filledText(QStringLiteral("TransferUndescribedNotRemoved"), { { QStringLiteral("file"), XmlD::shownName(file) }, { QStringLiteral("why"), cleanWords(why, 0) } });
}

QString leftThereLine(const QString& file, const QString& destination)
{
    return filledText(QStringLiteral("TransferLeftThere"), { { QStringLiteral("file"), XmlD::shownName(file) }, { QStringLiteral("destination"), destination } });
}

// An empty list gives an empty string. One file uses the single-file text; more files list every
// shown name, joined by ", ", with their count.
QString leftThereSummary(const QStringList& files)
{
    if (files.isEmpty())
        return QString();
    QStringList shown;
    for (const QString& file : files)
        shown.append(XmlD::shownName(file));
    if (files.size() == 1)
        return filledText(QStringLiteral("TransferLeftOne"), { { QStringLiteral("files"), shown.first() } });
    return filledText(QStringLiteral("TransferLeftMany"),
        { { QStringLiteral("count"), QString::number(files.size()) }, { QStringLiteral("files"), shown.join(QStringLiteral(", ")) } });
}

QString notReadBackMessage(const QString& file, const QString& destination, const QString& why)
{
    // The reason is cleaned to one line, as in undescribedNotRemovedMessage.
    return filledText(QStringLiteral("TransferNotReadBack"),
        { { QStringLiteral("file"), XmlD::shownName(file) }, { QStringLiteral("destination"), destination }, { QStringLiteral("why"), cleanWords(why, 0) } });
}

QString keptForRemovalLine(const QString& file, const QString& temporary)
{
    return filledText(QStringLiteral("TransferKeptForRemoval"),
        { { QStringLiteral("file"), XmlD::shownName(file) }, { QStringLiteral("copy"), XmlD::shownName(temporary) } });
}

QString keptAsideMessage(const QString& file, const QString& copy)
{
    return filledText(QStringLiteral("TransferKeptAside"), { { QStringLiteral("file"), XmlD::shownName(file) }, { QStringLiteral("copy"), XmlD::shownName(copy) } });
}

QString rsaOnlyServerMessage(const QString& host)
{
    return filledText(QStringLiteral("TransferRsaOnlyServer"), { { QStringLiteral("host"), host } });
}

// Gives the count, then the reasons of the first three failures, each after a space, then a note
// for the rest. Five failures give three reasons and "more" with count 2; an empty list gives an
// empty string.
QString failureSummary(const FileFailures& failures)
{
    if (failures.isEmpty())
        return QString();
    QString summary = filledText(QStringLiteral("TransferFilesFailed"), { { QStringLiteral("count"), QString::number(failures.size()) } });
    constexpr qsizetype shown = 3;
    for (qsizetype i = 0; i < std::min(shown, failures.size()); ++i)
        summary += QLatin1Char(' ') + failures.at(i).why;
    if (failures.size() > shown)
        summary += QLatin1Char(' ') + filledText(QStringLiteral("TransferMoreFailed"), { { QStringLiteral("count"), QString::number(failures.size() - shown) } });
    return summary;
}

} // namespace lq
