#pragma once

// The words the WebDAV road and its request tool "curl" speak: the options
// that start a run serving a whole publication, the request lines the road
// writes to the tool's standard input, the reply lines the tool writes back,
// and the exit statuses both sides read. Plain C++ only: the tool is built
// without Qt.
//
// A run: "curl -u- --lines [-c<connections>] [-y<stall seconds>] [--digest]
// [-v]". The first line of input is "user:password"; every further line is
// one request:
//
//   <verb> <whole seconds> <address>[ <local file> | <destination address> | <proofs>]
//
// the verb one of the nine below, the whole time the request may take (0:
// no bound), the address fully URL-escaped and, for PUT and PUTNEW, the
// local file URL-escaped too (so that no name can end the line); for MOVE
// the address the file goes to, escaped as the first. PUTNEW is a PUT that
// makes a file only where the server holds none under its name ("If-None-
// Match: *"); MOVE renames a file over whatever the destination holds
// ("Overwrite: T"), and MOVENEW only where it holds nothing ("Overwrite:
// F": a server holding anything there, a folder among them, answers 412
// and changes nothing). A GET reads a small
// file (the publication's mark) and no more than one can hold: its answer
// holds a "body:" line with the bytes of a 2xx reply read to its end, or a
// "cut:" line when the tool ended the reply before its end. The tool works on
// several requests at once (up to the connections asked for, each kept
// alive and authenticated once; one until the server answered a first
// change, and one when the server refuses more) and
// answers each request with a block of lines, in the order the requests
// came: any "reply:", "authenticate:", "failure:", "body:" and "cut:" lines,
// then its "status" line. The road hands the tool nothing that depends on a
// request whose answer it has not read, but for the read-back of a file it
// has just written: a request to an address that one under way has too
// starts once that one was answered. A line "connections <n>" between
// requests lowers the connections the requests read after it may take to n
// (1 to the number asked for); it has no answer. The end of input ends the
// run once every request was answered; with "-v" the trace goes to
// standard error. A DELETE asks first what the path is (PROPFIND, Depth
// 0) and goes only where the server describes it as a file, in one answer
// about that very path: a folder is left as it is, answered with the
// failure "IsFolder"; a path the answer finds missing is answered as a
// DELETE that found nothing (status NotFound) without one; and a path the
// server will not describe (a refusal, an answer of another kind, one too
// long to be about one path or about another path) is left as it is,
// answered with the failure "Undescribed" and the words that say why. A
// DELETE may carry proofs ("<md5>:<size>:<sha256>", or "<md5>:<size>" as
// records of earlier versions hold them, "," between them, as the
// program's record holds a file a stopped run may have put there): the file
// the server describes is then read back (a GET, no further than the
// largest proof) and goes only where its bytes are those of one of them (by
// the SHA-256 of a proof that has one, else by its MD5);
// another file stays, answered with the failure "NotOurs", and one the
// read finds gone is answered as a DELETE that found nothing.
//
// With "--as-answered" the tool writes each answer as soon as the request
// ends, whatever the order: its block begins with "answer <n>", n the
// request's number (the request lines counted from 0, "connections" lines
// not counted), and between blocks it tells how far a PUT under way is,
// "sent <n> <bytes>": the bytes of its file the far end of the connection
// acknowledged, which a relay or the server's socket may still hold unread,
// so they are sent, not held by the server. A large file then holds back
// neither the answers of the requests beside it nor the requests that
// follow.

namespace lq::webdavtool {

inline constexpr const char* LinesOption = "--lines";
// "-c<n>": up to n connections at once.
inline constexpr const char* ConnectionsOption = "-c";
inline constexpr int MostConnections = 4;
// Answers as the requests end, each named by its request's number, and the
// bytes of each PUT under way.
inline constexpr const char* AsAnsweredOption = "--as-answered";
// "answer <n>": the block that follows answers request n.
inline constexpr const char* AnswerLine = "answer ";
// "sent <n> <bytes>": request n, a PUT, has that many bytes of its file
// acknowledged by the far end of its connection so far.
inline constexpr const char* SentLine = "sent ";

inline constexpr const char* Propfind = "PROPFIND";
inline constexpr const char* MakeCollection = "MKCOL";
inline constexpr const char* Delete = "DELETE";
inline constexpr const char* Put = "PUT";
inline constexpr const char* Get = "GET";
inline constexpr const char* PutNew = "PUTNEW";
inline constexpr const char* Move = "MOVE";
inline constexpr const char* MoveNew = "MOVENEW";
// "LIST": a PROPFIND of a folder and what it holds (Depth 1, asking only
// each member's resource type), answered as a PROPFIND of the folder is,
// with a "name:" line for each member the answer names.
inline constexpr const char* List = "LIST";

// "reply: <code> <reason phrase>": the server's last status line.
inline constexpr const char* ReplyLine = "reply: ";
// "authenticate: <scheme>": a scheme a 401 reply offers.
inline constexpr const char* AuthenticateLine = "authenticate: ";
// "failure: <failure> <words>": the request itself failed (no connection,
// a connection broken, a time-out, a file that cannot be read, a listing
// past its bounds, a folder where a file was to be removed), the failure
// one of lq::ftptool::Failure's names.
inline constexpr const char* FailureLine = "failure: ";
// "body: <bytes>": what a 2xx reply to a GET held, URL-escaped, once read
// to its end: at most MostBodyBytes.
inline constexpr const char* BodyLine = "body: ";
inline constexpr int MostBodyBytes = 64;
// "name: <bytes>": a member of a folder a LIST found there, its name's
// bytes URL-escaped; a line each, in the answer's order.
inline constexpr const char* NameLine = "name: ";
// "cut: <why>": the tool ended a GET's reply before its end: a 2xx reply
// longer than MostBodyBytes, another reply's body longer than
// MostOtherBodyBytes, or a reply that began and had not ended once the
// stall bound ("-y") passed since the request went out. The status line is
// still that of the server's status (0 for a 2xx reply, and for a reply
// whose status line never ended), and no "body:" line comes: what the reply
// held is no mark.
inline constexpr const char* CutLine = "cut: ";
inline constexpr int MostOtherBodyBytes = 64 * 1024;
// "connections <n>": the most connections for the requests read after it.
inline constexpr const char* ConnectionsLine = "connections ";
// "stop": the publication was cancelled. No request starts any more, and
// those not started are answered as failed ("failure: Refused"). A PUT
// whose file has not wholly gone and a DELETE still asking what the path is
// end at once, answered so too: the server keeps nothing of them. Every
// other request under way (its bytes all gone, the server may act on it
// whatever the tool does) goes on to its answer, so that the caller learns
// each change the server made; the tool then ends once its input ends.
inline constexpr const char* StopLine = "stop";
// "status <exit status>": the request's outcome; it ends the block.
inline constexpr const char* StatusLine = "status ";

// The exit statuses (in a run: the status lines) that name an outcome.
enum Status : int {
    Success = 0,
    // A failure of the request with no status of its own: its "failure:" line tells.
    Failed = 1,
    UsageError = 2,
    BadAddress = 3,
    UnknownHost = 6,
    NoConnection = 7,
    Forbidden = 9,
    Unauthorized = 10,
    OtherReply = 22,
    Unreadable = 26,
    CertificateRefused = 60,
    ServerError = 99,
    NoWebDAV = 100,
    NotFound = 155,
    TimedOut = 195,
    DiskFull = 198,
};

// The exit status of an HTTP reply to the method.
constexpr int statusOfHTTP(long code, bool propfindOrMakeCollection)
{
    if (code >= 200 && code < 300)
        return Success;
    if (code == 401)
        return Unauthorized;
    if (code == 403 || code == 423)
        return Forbidden;
    if ((code == 405 || code == 501) && propfindOrMakeCollection)
        return NoWebDAV;
    if (code == 500)
        return ServerError;
    if (code == 507)
        return DiskFull;
    if (code >= 300 && code <= 349)
        return static_cast<int>(code - 199);
    if (code >= 400 && code <= 439)
        return static_cast<int>(code - 249);
    if (code >= 495 && code <= 559)
        return static_cast<int>(code - 304);
    return OtherReply;
}

// The HTTP code an exit status stands for; 0 for success or a failure of
// the tool itself.
constexpr int httpCodeOfStatus(int status)
{
    if (status <= 101)
        return 0;
    if (status <= 150)
        return status + 199;
    if (status <= 190)
        return status + 249;
    return status + 304;
}

} // namespace lq::webdavtool
