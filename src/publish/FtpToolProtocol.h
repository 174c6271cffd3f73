#pragma once

// The line protocol between the program and its FTP and SFTP transfer tool
// ("FTP", "SFTP"): the words of both sides of the pipe, spelled once. The
// tool (tools/ftptool) and FTPRoad both include this header; it holds
// constants and checks of the standard library only, so that the tool needs
// nothing of the program's.
//
// The program writes one command a line; the tool answers each with exactly
// one line, "+OK <command>" or "-ERR <failure> <server reply> <words>" (the
// failure one of `Failure`'s names, the reply the FTP reply code or SFTP
// status, 0 for none), after a first "+OK <protocol>" line. Before the
// answer may come "+STAT <bytes> <how> <verb> <path>" (how far the transfer
// of a file under way is, the command named as in "+ITEM": how "confirmed",
// the bytes the server said it wrote (SFTP); "received", the bytes the
// server holds as far as the tool can tell; "sent", where nothing more is
// known, those handed to the connection: over FTP those its end of the
// data connection acknowledged, which may still wait unread in its socket
// buffer) and "+GONE <path>" (a
// temporary name given in a PUT, DELETE or RESTORE holds nothing of the
// tool's on the server).
//
// The commands on files (PUT, DELETE, DISCARD, RESTORE) may come one after another
// without waiting: the tool works on several at once, over up to
// `MostConnections` connections (fewer when the server refuses more), and
// answers each when it is done, in any order, with the line "+ITEM <verb>
// <path>" (the command's verb and its first path, as given) right before
// the answer. It keeps the order where it matters: a file goes only once
// the files before it on the same path, or on a folder above or below it,
// are answered, and the first file into a folder not yet known to be on
// the server makes it before others go there. Every other command waits
// until the files given before it are answered.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace lq::ftptool {

// Commands.
inline constexpr std::string_view Host = "HOST";
inline constexpr std::string_view Username = "USERNAME";
inline constexpr std::string_view Password = "PASSWORD";
inline constexpr std::string_view BaseDir = "BASEDIR";
inline constexpr std::string_view BaseDirIsRoot = "BASEDIRISROOT";
inline constexpr std::string_view Connect = "CONNECT";
// "LOCALFOLDER <path>": the folder the files to send are read from, from
// then on; an absolute path without its first "/", each component
// URL-escaped. The tool may start before the folder is made.
inline constexpr std::string_view LocalFolder = "LOCALFOLDER";
inline constexpr std::string_view TrustKey = "TRUSTKEY";
// "PUT <path> <temporary path> [NEW]": both URL-escaped, below the base
// folder; "NEW" at the end says of the path what a NEW command says.
inline constexpr std::string_view Put = "PUT";
// "NEW <path> [<path> ...]": the paths (URL-escaped, below the base folder,
// one space between them) are new to the destination: the record of the
// last publication, which the destination's mark confirmed, holds no file
// like any of them. A PUT of one of them that follows reads nothing of its
// name before the upload and leaves the upload's time as the server sets
// it; its arrival is proven under the file's name after the rename (the
// size, and the server's digest where it offers one). "+OK NEW". The
// program gives them before the files, at most `NewPathsPerLine` a line.
inline constexpr std::string_view New = "NEW";
inline constexpr std::size_t NewPathsPerLine = 64;
// "DELETE <path> [<proofs> [<temporary path>]]": removes the file. With
// proofs ("<md5>:<size>:<sha256>" each, or "<md5>:<size>" as records of
// earlier versions hold them, "," between them, as the program's record
// holds a file a stopped run may have put there) only where the file there
// holds the bytes of one of them (its size, then its MD5 digest: the
// server's where it offers one, else the digest of its bytes read back
// whole: the SHA-256 of a proof that has one, else the MD5);
// another file there stays, answered "-ERR NotOurs 0 <what it holds>", and
// one whose bytes could not be read back whole stays too, answered "-ERR
// NotReadBack 0 <why>" (the program keeps it on record and asks again at
// its next publication). With a temporary path (a name of the program's
// drawing beside the file, which its record of temporary names holds before
// the command goes) the file is first moved to that name, where no other
// hand puts a file, its bytes are checked there, and it is removed from
// there: a file that takes the name after that look is never the one
// removed. A file not shown to be the run's goes back under its name, only
// where that name holds nothing again; "+GONE <temporary path>" says the
// temporary name holds nothing of it any more (a name not said gone may
// still hold the file: see RESTORE). A file already gone counts as removed.
inline constexpr std::string_view Delete = "DELETE";
// The words of a DELETE's or RESTORE's failure that left the file under
// the temporary name (its own name holds a file again): "... it stays
// under the name of ours <temporary path>, ...".
inline constexpr std::string_view StaysUnder = "it stays under the name of ours ";
// "RESTORE <path> <temporary path> [<proofs>]": what a DELETE moved to its
// temporary name and was stopped before it removed it or put it back: the
// file there goes where it holds the bytes of one of the proofs, else goes
// back under its name where that holds nothing; "+GONE <temporary path>"
// once the temporary name holds nothing, then "+OK RESTORE". A file that
// can go neither way stays under the temporary name: "-ERR NotOurs 0
// <why>", and the program keeps the name on its record.
inline constexpr std::string_view Restore = "RESTORE";
// "DISCARD <path> [LISTED]": removes a temporary file of the program's
// naming, and the name an old file was moved aside to for it. With
// "LISTED" (a file a run through another address of the server left, which
// may reach another server) the file goes only where its folder's listing
// shows it, and its aside name never: "+OK DISCARD" once removed, "-ERR
// Missing" where the listing does not show it.
inline constexpr std::string_view Discard = "DISCARD";
inline constexpr std::string_view Listed = "LISTED";
inline constexpr std::string_view Test = "TEST";
inline constexpr std::string_view Quit = "QUIT";
// "MARK <path>": reads the publication mark at the path (URL-escaped, below
// the base folder, its last name `MarkName`), at most `MarkLongest` bytes
// of it. The answer is "+OK MARK NONE" (the server says no file is there),
// "+OK MARK <id>" (the file holds exactly an id, optionally followed by one
// "\n") or "+OK MARK OTHER" (a file holding anything else).
inline constexpr std::string_view Mark = "MARK";
// "SETMARK <path> <id> <temporary path>": writes "<id>\n" to the temporary
// name (one the program drew and recorded, in the mark's folder), reads it
// back, renames it over the mark as every upload is renamed into place
// (never writing through whatever the mark's name holds, a link among
// them) and reads the mark back; "+OK SETMARK" only when the read shows
// exactly that id. "+GONE <temporary path>" says the temporary name is free.
inline constexpr std::string_view SetMark = "SETMARK";
// "STOP": the publication was cancelled. The commands on files given and
// not begun yet are answered at once, each as not made ("-ERR Refused 0 not
// made: the publication was cancelled" after its "+ITEM"). A PUT under way
// sends no further piece and is never renamed into place: its temporary
// file is removed ("+GONE") and it is answered as not made too, or, where
// the removal failed, "-ERR StoppedPartWay" (the temporary name stays the
// program's). A PUT whose rename went already, and the other commands
// under way, go on to their answers. Every file given is thus answered
// soon, and only a file answered "+OK" may be in place. STOP itself has no
// answer.
inline constexpr std::string_view Stop = "STOP";
// "PUTBACK <copy> <path>": a file the tool kept aside ("+ASIDE") goes back
// under its name, unless the name holds a file again: the copy is then
// removed. "+OK PUTBACK" once the copy is no longer there.
inline constexpr std::string_view PutBack = "PUTBACK";

// The publication mark: one small file of ours at the top of the
// destination folder, holding a random id of `MarkIdDigits` lowercase
// hexadecimal digits and one "\n".
inline constexpr std::string_view MarkName = ".lq-publication";
inline constexpr std::size_t MarkIdDigits = 32;
inline constexpr std::size_t MarkLongest = 64;
inline constexpr std::string_view MarkNone = "NONE";
inline constexpr std::string_view MarkOther = "OTHER";

constexpr bool isMarkId(std::string_view id)
{
    if (id.size() != MarkIdDigits)
        return false;
    for (const char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The id a mark's bytes hold: the id, when they are exactly one, optionally
// followed by one "\n"; "" for anything else.
constexpr std::string_view markIdIn(std::string_view bytes)
{
    if (bytes.size() == MarkIdDigits + 1 && bytes.back() == '\n')
        bytes.remove_suffix(1);
    return isMarkId(bytes) ? bytes : std::string_view();
}

// Whether a path as the protocol carries it ends in the mark's name.
constexpr bool isMarkPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return (slash == std::string_view::npos ? path : path.substr(slash + 1)) == MarkName;
}

// The most connections a run opens at once.
inline constexpr int MostConnections = 4;

// Answers and the lines before them.
inline constexpr std::string_view Ok = "+OK";
inline constexpr std::string_view Err = "-ERR";
inline constexpr std::string_view Stat = "+STAT";
inline constexpr std::string_view StatConfirmed = "confirmed";
inline constexpr std::string_view StatReceived = "received";
inline constexpr std::string_view StatSent = "sent";
inline constexpr std::string_view Gone = "+GONE";
// "+ASIDE <copy> <path>": the file at the path was moved aside to the copy
// (both URL-escaped, below the base folder) and could not be put back, or
// may not have been: the copy may be its last one. It is never removed
// except by PUTBACK, which the program gives at its next publication.
inline constexpr std::string_view Aside = "+ASIDE";
// "+REPLACED PUT <path>": before its answer, the PUT's upload was renamed
// over a file the server held under the path (the old file read just
// before the rename, or for a new name the folder's listing read before
// the run's first upload into it).
inline constexpr std::string_view Replaced = "+REPLACED";
// "+ITEM <verb> <path>": the next line answers that command on a file.
inline constexpr std::string_view Item = "+ITEM";
// "+OK TEST MISSING": the login works, the base folder is not made yet.
inline constexpr std::string_view Missing = "MISSING";
// Why a command failed, the first word of its "-ERR" answer: the tool's
// own words for what went wrong, whatever the protocol. The server's reply
// after it tells more where there is one.
enum class Failure {
    Refused,            // a command, path or value the tool refuses
    UnknownCommand,
    NotConnected,       // a command on files before CONNECT went through
    ServerNotFound,     // the host name resolves to nothing
    NoConnection,       // nobody answers at the host and port
    TimedOut,           // the server stopped answering
    ConnectionLost,     // the connection broke off
    LoginRefused,       // the server refused the user name or password
    HostKeyChanged,     // the SSH host key is not the one known
    NewHostKey,         // an SSH host key not known yet: "<type> <key>"
    RsaOnly,            // the SSH server offers only an RSA key signed with SHA-2
    KnownHostsUnusable, // the known-hosts file was left alone: the words say why
    WrongVersion,       // the server speaks another version of SFTP than 3
    AccessDenied,       // the server refused access (a login, or the file: its reply tells)
    ServerRefused,      // the server refused the request: its reply tells why
    DiskFull,           // the server has no room for the file
    StoppedPartWay,     // the server stopped taking the file part way
    Missing,            // the server has no such file or folder
    Unreadable,         // the local file cannot be read
    IsFolder,           // DELETE or DISCARD: the path is a folder, and stays
    Undescribed,        // DELETE (WebDAV): the server would not say what the
                        // path is, and it stays: the words say why
    NameRefused,        // PUT: the server took the file into its folder under
                        // a temporary name and refused it the file's name
                        // (a rule on names): the reply and words say how
    Unconfirmed,        // PUT: the server said it stored the file, and holds
                        // otherwise: the words say what (see below)
    ListingUnbounded,   // a folder's listing passed a bound: the words say which
    CertificateRefused, // https: the server's certificate is not one this computer trusts
    SecureConnectionFailed, // https: no secure connection could be made
    NotOurs,            // DELETE with proofs: the path holds a file that is
                        // not the one the proofs name; it stays
    NotSsh,             // SFTP: the server at the port does not speak SSH: the words say what it did
    NotReadBack,        // DELETE with proofs: the bytes there could not be
                        // read back whole (the read failed, or the server's
                        // answer was not the file's bytes as they are), so
                        // nothing tells whether they are those sent; the
                        // file stays: the words say why
    Other,              // anything else: the words tell
};

inline constexpr std::string_view FailureNames[] = { "Refused", "UnknownCommand", "NotConnected", "ServerNotFound", "NoConnection", "TimedOut",
    "ConnectionLost", "LoginRefused", "HostKeyChanged", "NewHostKey", "RsaOnly", "KnownHostsUnusable", "WrongVersion", "AccessDenied", "ServerRefused",
    "DiskFull", "StoppedPartWay", "Missing", "Unreadable", "IsFolder", "Undescribed", "NameRefused", "Unconfirmed", "ListingUnbounded",
    "CertificateRefused", "SecureConnectionFailed", "NotOurs", "NotSsh", "NotReadBack", "Other" };
static_assert(std::size(FailureNames) == static_cast<std::size_t>(Failure::Other) + 1);

constexpr std::string_view failureName(Failure failure)
{
    return FailureNames[static_cast<std::size_t>(failure)];
}

// The failure of a name; Other for a name of none.
constexpr Failure failureNamed(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(FailureNames); ++i)
        if (FailureNames[i] == name)
            return static_cast<Failure>(i);
    return Failure::Other;
}

// An "-ERR" answer taken apart: "<failure> <reply> <words>" as it follows
// "-ERR ". A text of another shape is Other, its whole text the words.
struct FailureAnswer {
    Failure failure = Failure::Other;
    int reply = 0;
    std::string_view words;
};

constexpr FailureAnswer readFailure(std::string_view rest)
{
    FailureAnswer answer;
    answer.words = rest;
    const std::size_t first = rest.find(' ');
    if (first == std::string_view::npos)
        return answer;
    const std::string_view name = rest.substr(0, first);
    const Failure failure = failureNamed(name);
    if (failure == Failure::Other && name != failureName(Failure::Other))
        return answer;
    const std::size_t second = rest.find(' ', first + 1);
    const std::string_view number = rest.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    if (number.empty() || number.size() > 9)
        return answer;
    int reply = 0;
    for (const char c : number) {
        if (c < '0' || c > '9')
            return answer;
        reply = reply * 10 + (c - '0');
    }
    answer.failure = failure;
    answer.reply = reply;
    answer.words = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
    return answer;
}

// The words of an Unconfirmed failure: what the server holds under the
// file's name after a PUT it said it stored: "none", "elsewhere <name>",
// "<n> bytes", "temporary <n> bytes" (the upload held n bytes at its
// temporary name), "not closed" (the server failed to close the file),
// "other file" (the name holds a file of the same size that is not the one
// sent), "digest" (the server's digest of the file is not the sent file's),
// "taken" (the temporary name was already on the server: nothing was sent),
// "unshown" (a new name holds a file of the upload's size, which may be the
// one it held before the run: the server would not show the upload's
// temporary name free).
inline constexpr std::string_view HeldElsewhere = "elsewhere ";
inline constexpr std::string_view HeldNone = "none";
inline constexpr std::string_view HeldBytes = " bytes";
inline constexpr std::string_view HeldTemporary = "temporary ";
inline constexpr std::string_view NotClosed = "not closed";
inline constexpr std::string_view OtherFile = "other file";
inline constexpr std::string_view OtherDigest = "digest";
inline constexpr std::string_view TemporaryTaken = "taken";
inline constexpr std::string_view RenameUnshown = "unshown";

// A temporary file's name: ".lq-", sixteen lowercase hexadecimal digits,
// ".tmp". The program draws them; the tool uses no other.
inline constexpr std::string_view TemporaryPrefix = ".lq-";
inline constexpr std::string_view TemporarySuffix = ".tmp";
inline constexpr std::size_t TemporaryDigits = 16;

constexpr bool isTemporaryName(std::string_view name)
{
    if (name.size() != TemporaryPrefix.size() + TemporaryDigits + TemporarySuffix.size() || name.substr(0, TemporaryPrefix.size()) != TemporaryPrefix
        || name.substr(name.size() - TemporarySuffix.size()) != TemporarySuffix)
        return false;
    for (const char c : name.substr(TemporaryPrefix.size(), TemporaryDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Where a server refuses to rename an upload over the file it holds, the
// tool moves that file aside first, to the name of the upload's temporary
// file with ".old" in place of ".tmp", and puts it back when the rename
// still fails; one it could not put back it names ("+ASIDE"). DISCARD of a
// temporary file removes its aside name too: the program gives none for a
// temporary file whose aside name holds a copy it was told of.
inline constexpr std::string_view AsideSuffix = ".old";

inline std::string asideName(std::string_view temporaryName)
{
    return std::string(temporaryName.substr(0, temporaryName.size() - TemporarySuffix.size())) + std::string(AsideSuffix);
}

// Whether the name is one an old file is moved aside to: a temporary
// name with ".old" in place of ".tmp".
constexpr bool isAsideName(std::string_view name)
{
    if (name.size() < AsideSuffix.size() || name.substr(name.size() - AsideSuffix.size()) != AsideSuffix)
        return false;
    const std::string_view stem = name.substr(0, name.size() - AsideSuffix.size());
    if (stem.size() != TemporaryPrefix.size() + TemporaryDigits || stem.substr(0, TemporaryPrefix.size()) != TemporaryPrefix)
        return false;
    for (const char c : stem.substr(TemporaryPrefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Whether a path as the protocol carries it (URL-escaped components joined
// with "/") ends in a temporary file's name. The name has no character an
// escape would change, so its escaped form is the name itself.
constexpr bool isTemporaryPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return isTemporaryName(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace lq::ftptool
