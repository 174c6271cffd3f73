// ftptool: the program's FTP and SFTP transfer tool, installed as "FTP" and
// "SFTP" (the name it is started under chooses the protocol).
//
// It reads one command per line on standard input and answers each with
// exactly one line on standard output, "+OK <command>" or "-ERR <libcurl
// code> <server reply> <words>", after a first "+OK <protocol>" line. The
// libcurl code is libcurl's result (0 for a failure of the tool's own); the
// server reply is the FTP reply code or the SFTP status (0 when there is
// none); the words are the server's own reply line, or libcurl's. A failed
// PUT or DELETE leaves the session as it was: the next command may go on.
// Progress of a transfer comes as "+STAT <percent>" lines before the
// answer. Standard error is free text.
//
//   HOST <host>[:<port>]   the server
//   USERNAME <name>        the account (read here, never from the command line)
//   PASSWORD <password>
//   BASEDIR <path>         the remote base folder, URL-escaped components
//   BASEDIRISROOT          the base folder is absolute (else below the login folder)
//   CONNECT                logs in. Over SFTP, a server whose host key is
//                          not known yet is not logged in to: the answer is
//                          "-ERR 0 0 NEWHOSTKEY <type> <key>", with the key's
//                          type as ssh names it (ED25519, ECDSA, RSA, DSA) and
//                          its blob in hexadecimal; nothing is stored.
//   TRUSTKEY <key>         the user trusts the key (hexadecimal, as NEWHOSTKEY
//                          gave it) the server offered in this session: it is
//                          added to the known-hosts file, and the next CONNECT
//                          goes through. Any other key is refused.
//   PUT <path>             sends the local file at <path> (URL-escaped, below
//                          the working folder) to the same path below the
//                          base folder, making missing folders. The file goes
//                          to a temporary name of the session's own in its
//                          folder (or over FTP the nearest folder above it an
//                          address can name): a random name that neither the
//                          working folder nor the server's folder holds (the
//                          folder is listed once a session, when the first
//                          file goes there). "+TEMP <path>" names it before
//                          the transfer starts; "+GONE <path>" says it was
//                          renamed over the file or removed. The file is
//                          renamed over the old one only once it arrived
//                          whole, and then its size on the server is read
//                          back in the same request (SIZE over FTP; over SFTP
//                          the file's attributes): "+OK PUT" only when the
//                          server holds the size sent. Otherwise the answer
//                          is "-ERR 0 0 unconfirmed: none" (no file under the
//                          name), "-ERR 0 0 unconfirmed: elsewhere <name>" (no
//                          file under the name, but its folder holds a name
//                          like it, URL-escaped, that the working folder does
//                          not), or "-ERR 0 0 unconfirmed: <n> bytes" (the
//                          file holds n bytes). A failed transfer removes its
//                          temporary file; one killed leaves it, and the
//                          program, which kept its name, discards it later.
//   DELETE <path>          removes the remote file, and nothing else; one
//                          already gone counts as removed
//   DISCARD <path>         the same for a temporary file an earlier session
//                          named in "+TEMP" and never said "+GONE" of
//   TEST                   lists the base folder: "+OK TEST", or "+OK TEST MISSING"
//                          when the login works but the base folder (or a
//                          folder above it) does not exist yet (PUT makes it)
//   QUIT                   answers and ends
//
// Paths holding "..", "." or empty components, NUL, or a line end over FTP,
// are refused. Bounds come from
// the environment: LUMENQUILL_STALL_SECONDS (a transfer that moves no byte
// that long ends, 60), LUMENQUILL_BASE_SECONDS and LUMENQUILL_SLOWEST_RATE
// (a request may take the base seconds, 120, plus its file's size at the
// slowest rate, 4096 bytes/s), LUMENQUILL_LISTING_BYTES and
// LUMENQUILL_LISTING_NAMES (a listing is read up to 8 MB and 100000
// names; a longer one is an error). SFTP host keys
// are checked against the file named by LUMENQUILL_KNOWN_HOSTS: a host seen
// for the first time is reported (NEWHOSTKEY) and added only once TRUSTKEY
// says the user trusts its key; a host whose key changed is refused. A
// known-hosts file that is no plain file of its own is left alone (see
// KnownHosts): CONNECT answers "-ERR 0 0 The known-hosts file … was left alone: …".
// A failed FTP command quotes the server's reply: of a reply of several
// lines, its first line, which carries the reply's message.
//
// PUT, DELETE and DISCARD may come without waiting for their answers: the
// first connection serves the run, and while files wait up to three more
// open (fewer when the server refuses them), each taking files as they
// come. Each such answer comes right after "+ITEM <verb> <path>"
// naming its command, in the order the commands end (see ItemQueue for
// the order kept). Every other command is answered once the files before it
// are. Each connection's requests run in libcurl's multi interface, driven
// by a loop of the tool's own that waits only on the sockets libcurl waits
// on (see perform): no step waits on a timer.

#include "CommandBatch.h"
#include "ItemQueue.h"
#include "KnownHosts.h"
#include "publish/FtpToolProtocol.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace protocol = lq::ftptool;

bool sftp = false;
std::string host;
std::string user;
std::string password;
std::vector<std::string> baseParts;
bool baseIsRoot = false;
// Each connection to the server is a session served by a thread of its
// own: what a session knows of its connection is its thread's.
thread_local std::string entryPath;   // the login folder, known after CONNECT
thread_local bool connected = false;
thread_local CURL* curl = nullptr;
thread_local CURLM* multi = nullptr;
thread_local char errorText[CURL_ERROR_SIZE];
thread_local int lastPercent = -1;
// The FTP control connection of the session's last request, while libcurl
// keeps it open; -1 when there is none.
thread_local int controlSocket = -1;

// The bounds of the run, read once from the environment.
long long bound(const char* name, long long fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return (*end == 0 && value > 0) ? value : fallback;
}
const long stallSeconds = static_cast<long>(bound("LUMENQUILL_STALL_SECONDS", 60));
const long long baseSeconds = bound("LUMENQUILL_BASE_SECONDS", 120);
const long long slowestRate = bound("LUMENQUILL_SLOWEST_RATE", 4096);
const size_t listingBytes = static_cast<size_t>(bound("LUMENQUILL_LISTING_BYTES", 8 * 1024 * 1024));
const size_t listingNames = static_cast<size_t>(bound("LUMENQUILL_LISTING_NAMES", 100000));

// The longest time one request with a body of the size may take.
long wholeSeconds(long long bytes)
{
    return static_cast<long>(std::min<long long>(baseSeconds + bytes / slowestRate, 1000000000LL));
}

// The lines of the sessions reach the program whole, one after another.
std::mutex output;

void replyLines(const std::vector<std::string>& lines)
{
    const std::lock_guard<std::mutex> lock(output);
    for (const std::string& line : lines)
        std::fputs((line + "\r\n").c_str(), stdout);
    std::fflush(stdout);
}

void reply(const std::string& line)
{
    replyLines({ line });
}

// "+OK <command>"
std::string answered(std::string_view command)
{
    return std::string(protocol::Ok) + " " + std::string(command);
}

std::string percentDecode(const std::string& text, bool* ok)
{
    std::string out;
    *ok = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() + 0 || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                *ok = false;
                return std::string();
            }
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The decoded components of a slash-separated, URL-escaped path; false for
// an empty path or one with empty, "." or ".." components, or a "/" or NUL
// hidden in an escape, or a line end (allowed only in a file's path over SFTP).
bool splitPath(const std::string& path, std::vector<std::string>* parts, bool allowEmpty, bool allowLineEnds = false)
{
    parts->clear();
    if (path.empty())
        return allowEmpty;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('/', start);
        const std::string raw = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        bool ok = false;
        const std::string part = percentDecode(raw, &ok);
        // FTP's commands are lines: a line end in a name would end one. SFTP
        // carries any file name; a folder typed for the base has none.
        const bool lineEnd = part.find('\n') != std::string::npos || part.find('\r') != std::string::npos;
        if (!ok || part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos
            || part.find('\0') != std::string::npos || (lineEnd && !(sftp && allowLineEnds)))
            return false;
        parts->push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::string escaped(const std::string& part)
{
    char* text = curl_easy_escape(curl, part.data(), static_cast<int>(part.size()));
    std::string out = text ? text : "";
    curl_free(text);
    return out;
}

// The address of a remote path (components below the folder `base`, whose
// components are below the login or root folder); a folder address ends
// with "/".
std::string addressIn(const std::vector<std::string>& base, const std::vector<std::string>& parts, bool folder)
{
    std::string url = (sftp ? "sftp://" : "ftp://") + host + "/";
    if (baseIsRoot) {
        if (!sftp)
            url += "%2F";
    } else if (sftp) {
        url += "~/";
    }
    std::vector<std::string> all = base;
    all.insert(all.end(), parts.begin(), parts.end());
    for (size_t i = 0; i < all.size(); ++i) {
        if (i)
            url += "/";
        url += escaped(all[i]);
    }
    if (folder && !all.empty())
        url += "/";
    if (!sftp && baseIsRoot && all.empty())
        url += "/";
    return url;
}

// The same below the base folder.
std::string addressOf(const std::vector<std::string>& parts, bool folder)
{
    return addressIn(baseParts, parts, folder);
}

// The plain remote path, absolute, for server commands, of a path whose
// components are below the login or root folder.
std::string absoluteOf(const std::vector<std::string>& all)
{
    std::string path;
    if (!baseIsRoot) {
        path = entryPath;
        while (!path.empty() && path.back() == '/')
            path.pop_back();
    }
    for (const std::string& part : all)
        path += "/" + part;
    return path;
}

// The same of a path below the base folder.
std::string absolutePath(const std::vector<std::string>& parts)
{
    std::vector<std::string> all = baseParts;
    all.insert(all.end(), parts.begin(), parts.end());
    return absoluteOf(all);
}

int progress(void*, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    if (ultotal > 0) {
        const int percent = static_cast<int>(ulnow * 100 / ultotal);
        if (percent != lastPercent) {
            lastPercent = percent;
            reply(std::string(protocol::Stat) + " " + std::to_string(percent));
        }
    }
    return 0;
}

// A key as the known-hosts file keeps it (see KnownHosts), in hexadecimal.
std::string hexOf(const char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

std::string hostName()
{
    return host.find(':') == std::string::npos ? host + ":22" : host;
}

// The key a server offered that the known-hosts file does not hold yet,
// and the one the user said to trust (both as hexadecimal blobs), shared
// by the sessions.
std::mutex keys;
int offeredType = -1;
std::string offeredKey;
int trustedType = -1;
std::string trustedKey;

// The key's type as ssh names it in its fingerprint lines.
const char* typeName(int type)
{
    switch (type) {
    case CURLKHTYPE_RSA1:
    case CURLKHTYPE_RSA: return "RSA";
    case CURLKHTYPE_DSS: return "DSA";
    case CURLKHTYPE_ECDSA: return "ECDSA";
    case CURLKHTYPE_ED25519: return "ED25519";
    default: return "UNKNOWN";
    }
}

// Why the known-hosts file could not be used in the last handshake, or "".
thread_local std::string knownHostsTrouble;

int hostKey(void*, int type, const char* key, size_t length)
{
    const char* file = std::getenv("LUMENQUILL_KNOWN_HOSTS");
    if (!file || !*file)
        return CURLKHMATCH_MISMATCH;
    const KnownHosts known(file);
    const std::string name = hostName();
    const std::string blob = hexOf(key, length);
    const std::string entry = std::to_string(type) + " " + blob;
    switch (known.check(name, entry, knownHostsTrouble)) {
    case KnownHosts::Match::Known: return CURLKHMATCH_OK;
    case KnownHosts::Match::Unusable: return CURLKHMATCH_MISMATCH;
    case KnownHosts::Match::Changed:
        std::fprintf(stderr, "ftptool: the host key of %s does not match the known one\n", name.c_str());
        return CURLKHMATCH_MISMATCH;
    case KnownHosts::Match::Unknown: break;
    }
    // A key seen for the first time is trusted only when the user said so.
    const std::lock_guard<std::mutex> lock(keys);
    if (!trustedKey.empty() && trustedKey == blob && trustedType == type) {
        if (!known.add(name, entry, knownHostsTrouble))
            return CURLKHMATCH_MISMATCH;
        std::fprintf(stderr, "ftptool: the host key of %s is now trusted\n", name.c_str());
        return CURLKHMATCH_OK;
    }
    offeredType = type;
    offeredKey = blob;
    std::fprintf(stderr, "ftptool: first connection to %s: its host key is not known yet\n", name.c_str());
    return CURLKHMATCH_MISMATCH;
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// The message of the server's last reply (FTP), and what an SFTP
// "statvfs" told.
thread_local std::string serverLine;
thread_local std::string statvfsText;
// The first line of a reply of several lines, until its last line comes.
thread_local std::string firstLine;

bool startsWithCode(const std::string& line)
{
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) && std::isdigit(static_cast<unsigned char>(line[1]))
        && std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

// The last "213" reply of a request: the answer to SIZE.
thread_local std::string sizeLine;

size_t readHeader(char* data, size_t size, size_t count, void*)
{
    std::string line(data, size * count);
    if (line.rfind("statvfs:", 0) == 0 || !statvfsText.empty()) {
        statvfsText += line;
        return size * count;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // A reply of several lines opens with "<code>-<message>" and closes
    // with "<code> <text>": the message is on its first line (the last one
    // may hold no more than timings), unless that line says nothing.
    if (!firstLine.empty()) {
        if (line.size() >= 4 && line.compare(0, 3, firstLine, 0, 3) == 0 && line[3] == ' ') {
            const bool saysNothing = firstLine.find_first_not_of(' ', 4) == std::string::npos;
            serverLine = saysNothing ? line : firstLine.substr(0, 3) + " " + firstLine.substr(4);
            firstLine.clear();
        }
        return size * count;
    }
    if (startsWithCode(line)) {
        if (line[3] == '-')
            firstLine = line;
        else
            serverLine = line;
    } else if (line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0]))) {
        serverLine = line;
    }
    if (line.rfind("213 ", 0) == 0)
        sizeLine = line;
    return size * count;
}

// What libcurl tells of a request besides its result: the FTP commands it
// sent, each with the lines of the reply to it, and whether the SFTP server
// refused to close a file (which libcurl only mentions, and takes as done).
using Exchange = CommandBatch::Exchange;
thread_local std::vector<Exchange> exchanges;
thread_local bool closeFailed = false;

// The digest command of the FTP server this session uses ("" for none).
thread_local std::string digestCommand;

int debugText(CURL*, curl_infotype type, char* data, size_t size, void*)
{
    std::string text(data, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (type == CURLINFO_TEXT && text.find("Failed to close libssh2 file") != std::string::npos)
        closeFailed = true;
    else if (type == CURLINFO_HEADER_OUT && !sftp)
        exchanges.push_back({ text.rfind("PASS ", 0) == 0 ? "PASS" : text, std::string() });
    else if (type == CURLINFO_HEADER_IN && !sftp && !exchanges.empty())
        exchanges.back().reply += text + "\n";
    return 0;
}

// The last line of the reply to the command in the request that just ran;
// "" when it was not sent.
std::string replyTo(const std::string& command)
{
    for (auto exchange = exchanges.rbegin(); exchange != exchanges.rend(); ++exchange) {
        if (exchange->command != command)
            continue;
        std::string reply = exchange->reply;
        while (!reply.empty() && reply.back() == '\n')
            reply.pop_back();
        const size_t last = reply.rfind('\n');
        return last == std::string::npos ? reply : reply.substr(last + 1);
    }
    return std::string();
}

// Whether a reply line is a success of the code's class ("2" for 2xx).
bool replied(const std::string& line, char kind)
{
    return startsWithCode(line) && line[0] == kind;
}

// Runs the request prepared on the session's handle to its end, and
// answers its result. The session's own loop waits on the sockets libcurl
// waits on, up to the timer libcurl asks for; where libcurl waits on no
// socket (as after some replies it has read whole, with no more than a
// distant deadline set), it goes on at once.
CURLcode perform()
{
    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    bool done = false;
    int idleRounds = 0;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                result = message->data.result;
                done = true;
                curl_socket_t socket = CURL_SOCKET_BAD;
                if (!sftp && curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
                    controlSocket = static_cast<int>(socket);
            }
        }
        if (done)
            break;
        fd_set reading;
        fd_set writing;
        fd_set failing;
        FD_ZERO(&reading);
        FD_ZERO(&writing);
        FD_ZERO(&failing);
        int highest = -1;
        long timeout = -1;
        curl_multi_fdset(multi, &reading, &writing, &failing, &highest);
        curl_multi_timeout(multi, &timeout);
        // Waiting on no socket, libcurl waits for nothing the server sends:
        // it has its next step to take now (after a reply it read whole it
        // may still set no more than a distant deadline). A few rounds go at
        // once; should it stay so, as for a pause of its own, the loop waits
        // a little at a time.
        long longest = 200;
        if (highest < 0) {
            if (++idleRounds <= 8)
                continue;
            longest = 10;
        } else {
            idleRounds = 0;
        }
        // A socket libcurl waits on wakes the loop.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(timeout < 0 ? longest : std::min(timeout, longest)), nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    return result;
}

void prepare(const std::string& url)
{
    curl_easy_reset(curl);
    errorText[0] = 0;
    serverLine.clear();
    firstLine.clear();
    statvfsText.clear();
    sizeLine.clear();
    exchanges.clear();
    closeFailed = false;
    controlSocket = -1;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugText);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, sftp ? "sftp" : "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(30L, stallSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    // Uploads set their own, scaled by the file's size.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, wholeSeconds(0));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // Every FTP request names its file or folder by its whole path: the
    // session never changes folder, and no request spends commands on it.
    if (!sftp)
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    if (sftp) {
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        const char* knownHosts = std::getenv("LUMENQUILL_KNOWN_HOSTS");
        if (knownHosts && *knownHosts)
            curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, hostKey);
    }
}

// The answer to a failed command: "-ERR <libcurl code> <reply> <words>".
std::string failure(CURLcode code)
{
    std::string curlWords = errorText[0] ? errorText : curl_easy_strerror(code);
    while (!curlWords.empty() && (curlWords.back() == '\n' || curlWords.back() == '\r'))
        curlWords.pop_back();
    long replyCode = 0;
    std::string words = curlWords;
    if (sftp) {
        // libcurl ends the words of an SFTP failure with "(<status>/<libssh2 code>)".
        const size_t open = curlWords.rfind('(');
        const size_t slash = curlWords.find('/', open == std::string::npos ? curlWords.size() : open);
        if (open != std::string::npos && slash != std::string::npos)
            replyCode = std::strtol(curlWords.c_str() + open + 1, nullptr, 10);
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &replyCode);
        // libcurl ends at a 421 (the server closing) before it takes the
        // reply's code as the request's: the reply itself tells it.
        if (replyCode < 400 && serverLine.size() >= 3 && std::isdigit(static_cast<unsigned char>(serverLine[0]))) {
            const long lineCode = std::strtol(serverLine.substr(0, 3).c_str(), nullptr, 10);
            if (lineCode >= 400)
                replyCode = lineCode;
        }
        if (replyCode >= 400 && !serverLine.empty())
            words = serverLine;
        else if (replyCode < 400)
            replyCode = 0;
    }
    return std::string(protocol::Err) + " " + std::to_string(static_cast<int>(code)) + " " + std::to_string(replyCode) + " " + words;
}

// A failure of the tool's own, in the same form.
std::string failure(CURLcode code, const std::string& words)
{
    return std::string(protocol::Err) + " " + std::to_string(static_cast<int>(code)) + " 0 " + words;
}

// The algorithms of HASH this tool can check, by the names servers give them.
struct HashAlgorithm {
    const char* name;
    const EVP_MD* (*digest)();
};
constexpr HashAlgorithm HashAlgorithms[] = { { "SHA-256", EVP_sha256 }, { "SHA-512", EVP_sha512 }, { "SHA-1", EVP_sha1 }, { "MD5", EVP_md5 } };

// Picks the digest command of the FTP server's FEAT reply: XSHA256, then
// HASH, then XMD5.
void chooseDigest()
{
    std::string features;
    for (const Exchange& exchange : exchanges)
        if (exchange.command == "FEAT")
            features = exchange.reply;
    std::transform(features.begin(), features.end(), features.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    const auto offers = [&](const std::string& feature) {
        size_t at = 0;
        while ((at = features.find(feature, at)) != std::string::npos) {
            const bool starts = at > 0 && (features[at - 1] == ' ' || features[at - 1] == '\n');
            const size_t end = at + feature.size();
            if (starts && (end == features.size() || features[end] == '\n' || features[end] == ' ' || features[end] == '\r'))
                return true;
            at = end;
        }
        return false;
    };
    digestCommand.clear();
    const size_t hash = features.find(" HASH ");
    const std::string hashLine = hash == std::string::npos ? std::string() : features.substr(hash, features.find('\n', hash) - hash);
    const bool hashKnown = std::any_of(std::begin(HashAlgorithms), std::end(HashAlgorithms),
        [&](const HashAlgorithm& algorithm) { return hashLine.find(algorithm.name) != std::string::npos; });
    if (offers("XSHA256"))
        digestCommand = "XSHA256";
    else if (hashKnown)
        // HASH answers in the server's chosen algorithm and names it, so
        // each connection takes the server's default as it stands.
        digestCommand = "HASH";
    else if (offers("XMD5"))
        digestCommand = "XMD5";
}

// The algorithm of a digest reply (its words after the code): XSHA256 and
// XMD5 are their own; HASH names it ("SHA-1 0-49 <digest> <name>").
const EVP_MD* digestAlgorithm(const std::string& words)
{
    if (digestCommand == "XSHA256")
        return EVP_sha256();
    if (digestCommand == "XMD5")
        return EVP_md5();
    std::string name = words.substr(0, words.find_first_of(" \t"));
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    for (const HashAlgorithm& algorithm : HashAlgorithms) {
        if (name == algorithm.name)
            return algorithm.digest();
    }
    return nullptr;
}

// Whether the SSH server at the host offers only RSA host keys signed with
// SHA-2 ("rsa-sha2-256", "rsa-sha2-512"), which the SSH library cannot
// check: its key exchange offer (the first packet, sent in the clear) tells.
bool offersOnlyNewRsa()
{
    std::string name = host;
    std::string port = "22";
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos && name.find(']') == std::string::npos && name.find(':') == colon) {
        port = name.substr(colon + 1);
        name = name.substr(0, colon);
    } else if (!name.empty() && name.front() == '[') {
        const size_t close = name.find(']');
        if (close != std::string::npos && close + 1 < name.size() && name[close + 1] == ':')
            port = name.substr(close + 2);
        name = name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return false;
    const int fd = ::socket(found->ai_family, SOCK_STREAM, 0);
    const bool connected = fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    ::freeaddrinfo(found);
    std::string data;
    // Reads until the text holds the bytes wanted, a few seconds at most.
    const auto readUntil = [&](size_t wanted) {
        char buffer[4096];
        while (data.size() < wanted) {
            pollfd ready { fd, POLLIN, 0 };
            if (::poll(&ready, 1, 5000) <= 0)
                return false;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            data.append(buffer, static_cast<size_t>(got));
            if (data.size() > 65536)
                return false;
        }
        return true;
    };
    bool onlyNewRsa = false;
    if (connected) {
        const std::string banner = "SSH-2.0-lumenquill\r\n";
        if (::write(fd, banner.data(), banner.size()) == static_cast<ssize_t>(banner.size())) {
            // Lines before the server's version line, then the packet.
            size_t packet = std::string::npos;
            while (packet == std::string::npos && readUntil(data.size() + 1)) {
                const size_t version = data.find("SSH-");
                const size_t end = version == std::string::npos ? std::string::npos : data.find('\n', version);
                if (end != std::string::npos)
                    packet = end + 1;
            }
            const auto number = [&](size_t at) {
                return (static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24) | (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16)
                    | (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) | static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3]));
            };
            // uint32 length, byte padding, byte 20 (KEXINIT), 16 bytes of
            // cookie, the key exchange methods, the host key methods.
            if (packet != std::string::npos && readUntil(packet + 4)) {
                const size_t length = number(packet);
                if (length < 65536 && readUntil(packet + 4 + length) && static_cast<unsigned char>(data[packet + 5]) == 20) {
                    size_t at = packet + 6 + 16;
                    const size_t kexLength = number(at);
                    at += 4 + kexLength;
                    if (at + 4 <= data.size()) {
                        const size_t keysLength = number(at);
                        if (at + 4 + keysLength <= data.size()) {
                            const std::string keys = data.substr(at + 4, keysLength);
                            onlyNewRsa = !keys.empty();
                            size_t start = 0;
                            while (start <= keys.size()) {
                                size_t end = keys.find(',', start);
                                if (end == std::string::npos)
                                    end = keys.size();
                                const std::string method = keys.substr(start, end - start);
                                onlyNewRsa = onlyNewRsa && (method == "rsa-sha2-256" || method == "rsa-sha2-512");
                                start = end + 1;
                            }
                        }
                    }
                }
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    return onlyNewRsa;
}

// Logs the session in: "+OK CONNECT", or the failure.
std::string connect()
{
    if (host.empty())
        return failure(CURLE_URL_MALFORMAT, "No host given");
    const char* knownHosts = std::getenv("LUMENQUILL_KNOWN_HOSTS");
    if (sftp && !(knownHosts && *knownHosts))
        return failure(CURLE_SSH, "No known-hosts file to check the server's host key against");
    prepare((sftp ? "sftp://" : "ftp://") + host + (sftp ? "/~/" : "/"));
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // The FTP server's features tell the digests it offers.
    curl_slist* features = sftp ? nullptr : curl_slist_append(nullptr, "*FEAT");
    curl_easy_setopt(curl, CURLOPT_QUOTE, features);
    {
        const std::lock_guard<std::mutex> lock(keys);
        offeredType = -1;
        offeredKey.clear();
    }
    knownHostsTrouble.clear();
    const CURLcode result = perform();
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(features);
    if (result != CURLE_OK) {
        const std::lock_guard<std::mutex> lock(keys);
        if (!knownHostsTrouble.empty())
            return failure(CURLE_OK, knownHostsTrouble);
        if (sftp && !offeredKey.empty())
            return failure(CURLcode(0), std::string(protocol::NewHostKey) + " " + typeName(offeredType) + " " + offeredKey);
        // libcurl tells a failed key exchange as a failed start.
        if (sftp && (result == CURLE_SSH || result == CURLE_FAILED_INIT) && offersOnlyNewRsa())
            return failure(CURLcode(0), std::string(protocol::RsaOnly));
        return failure(result);
    }
    if (!sftp)
        chooseDigest();
    char* path = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_FTP_ENTRY_PATH, &path) == CURLE_OK && path)
        entryPath = path;
    if (entryPath.empty())
        entryPath = "/";
    connected = true;
    return answered(protocol::Connect);
}

// Whether an address can name the component: over FTP libcurl refuses
// control characters in an address (a command can still carry them).
bool addressable(const std::string& part)
{
    if (sftp)
        return true;
    return std::none_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// A remote path as an SFTP command's argument: in quotes, with quotes and
// backslashes escaped.
std::string quoted(const std::string& path)
{
    std::string text = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\')
            text.push_back('\\');
        text.push_back(c);
    }
    return text + "\"";
}

bool listNames(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* why);
void makeFolders(const std::vector<std::string>& folder);

// A path below the base folder as the protocol's lines carry it: each
// component URL-escaped, joined with "/".
std::string escapedPath(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts)
        path += (path.empty() ? "" : "/") + escaped(part);
    return path;
}

// The names each folder (components below the base folder) held when the
// session first put a file into it, with the temporary names it made there.
// Shared by the sessions.
std::map<std::vector<std::string>, std::set<std::string>> folderNames;
std::mutex folderNamesLock;

// Whether the working folder (the site as it is sent) holds the path.
bool heldHere(const std::vector<std::string>& parts)
{
    std::string local;
    for (const std::string& part : parts)
        local += (local.empty() ? "" : "/") + part;
    struct stat status {};
    return ::lstat(local.c_str(), &status) == 0;
}

// Whether the server's folder (components below the base folder) holds the
// name already, as its listing told when the session first put a file
// there, or as a temporary name of this session; a folder that cannot be
// listed (not made yet) holds nothing, and is made over FTP. A name not
// held is taken for this session.
bool nameTaken(const std::vector<std::string>& folder, const std::string& name)
{
    std::unique_lock<std::mutex> lock(folderNamesLock);
    auto known = folderNames.find(folder);
    if (known == folderNames.end()) {
        lock.unlock();
        std::vector<std::string> full = baseParts;
        full.insert(full.end(), folder.begin(), folder.end());
        std::vector<std::string> names;
        std::string why;
        if (!listNames(full, &names, &why) && !sftp)
            makeFolders(full);
        lock.lock();
        // Another session may have listed it meanwhile: the names are one set.
        known = folderNames.try_emplace(folder).first;
        known->second.insert(names.begin(), names.end());
    }
    return !known->second.insert(name).second;
}

// Runs the server commands (each may begin with "*": its failure is
// ignored) in a request for the address; answers libcurl's result.
CURLcode runCommandsAt(const std::string& address, const std::vector<std::string>& commands, bool fileTime = false)
{
    curl_slist* list = nullptr;
    for (const std::string& command : commands)
        list = curl_slist_append(list, command.c_str());
    prepare(address);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, list);
    curl_easy_setopt(curl, CURLOPT_FILETIME, fileTime ? 1L : 0L);
    const CURLcode result = perform();
    curl_slist_free_all(list);
    return result;
}

// The message of a reply of one or several lines, as the server's own
// words of a failure: the first line's, unless that one says nothing.
std::string messageOf(const std::string& reply)
{
    std::string first = reply.substr(0, reply.find('\n'));
    if (first.size() < 4 || first[3] != '-')
        return first;
    if (first.find_first_not_of(' ', 4) != std::string::npos)
        return first.substr(0, 3) + " " + first.substr(4);
    std::string last = reply;
    while (!last.empty() && last.back() == '\n')
        last.pop_back();
    return last.substr(last.rfind('\n') + 1);
}

// Runs FTP server commands (each may begin with "*": its failure is
// ignored) as a request does, the reply to each in the exchanges: sent
// together over the session's control connection, else in a request of
// libcurl's. Answers CURLE_QUOTE_ERROR, with the server's words, when a
// command not to be ignored failed.
CURLcode runFtpCommands(const std::vector<std::string>& commands)
{
    if (controlSocket < 0)
        return runCommandsAt(addressOf({}, true), commands);
    std::vector<std::string> sent;
    for (const std::string& command : commands)
        sent.push_back(command.rfind('*', 0) == 0 ? command.substr(1) : command);
    errorText[0] = 0;
    serverLine.clear();
    exchanges.clear();
    CommandBatch batch(controlSocket, static_cast<int>(std::min(stallSeconds, 1000000L) * 1000));
    if (!batch.run(sent, &exchanges)) {
        controlSocket = -1;
        std::snprintf(errorText, sizeof errorText, "The server stopped answering its commands part way");
        return CURLE_RECV_ERROR;
    }
    for (size_t i = 0; i < commands.size() && i < exchanges.size(); ++i) {
        const std::string& reply = exchanges[i].reply;
        if (commands[i].rfind('*', 0) != 0 && (reply.empty() || reply[0] == '4' || reply[0] == '5')) {
            serverLine = messageOf(reply);
            return CURLE_QUOTE_ERROR;
        }
    }
    return CURLE_OK;
}

// The same in the folder's session (components below the base folder).
CURLcode runCommands(const std::vector<std::string>& commands, const std::vector<std::string>& folder)
{
    if (!sftp)
        return runFtpCommands(commands);
    std::vector<std::string> whole = baseParts;
    whole.insert(whole.end(), folder.begin(), folder.end());
    return runCommandsAt(addressIn(whole, {}, true), commands);
}

// Makes the folder (components below the login or root folder) and the
// folders above it that are missing, over FTP.
void makeFolders(const std::vector<std::string>& folder)
{
    std::vector<std::string> commands;
    for (size_t depth = 1; depth <= folder.size(); ++depth)
        commands.push_back("*MKD " + absoluteOf(std::vector<std::string>(folder.begin(), folder.begin() + static_cast<std::ptrdiff_t>(depth))));
    if (!commands.empty())
        runFtpCommands(commands);
}

std::string removeCommand(const std::string& path, bool mayFail)
{
    return std::string(mayFail ? "*" : "") + (sftp ? "rm " + quoted(path) : "DELE " + path);
}

// Whether a failed upload left the session able to take commands.
bool sessionAlive(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_PEER_FAILED_VERIFICATION:
        return false;
    default:
        return true;
    }
}

// Whether the folder (components below the base folder) has fewer than
// the bytes free, as the SFTP server's "statvfs" tells; false when it
// cannot tell.
bool lacksRoom(const std::vector<std::string>& folder, long long bytes)
{
    runCommands({ "statvfs " + quoted(absolutePath(folder)) }, {});
    const auto field = [](const char* name) -> long long {
        const size_t at = statvfsText.find(std::string(name) + ": ");
        return at == std::string::npos ? -1 : std::strtoll(statvfsText.c_str() + at + std::strlen(name) + 2, nullptr, 10);
    };
    const long long available = field("f_bavail");
    const long long fragment = field("f_frsize");
    return available >= 0 && fragment > 0 && available * fragment < std::max(bytes, 1LL);
}

// What the server holds under a file's name, as far as it told.
struct Held {
    bool known = false;     // the server said whether it holds the file
    bool exists = false;
    long long size = -1;    // -1: the server tells no size
    std::string time;       // its modification time as the server tells it; "" unknown
    bool temporaryKept = false;   // the temporary name still holds a file after the rename
};

// What the request that just ran told of the file: the SIZE reply among
// its commands (FTP), or the file's attributes it read (SFTP).
Held heldAfter(CURLcode result)
{
    Held held;
    if (sftp) {
        if (result == CURLE_REMOTE_FILE_NOT_FOUND) {
            held.known = true;
        } else if (result == CURLE_OK) {
            curl_off_t length = -1;
            curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // libcurl tells an empty file as no size.
            held = { true, true, length < 0 ? 0 : static_cast<long long>(length), std::string() };
            curl_off_t time = -1;
            if (curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &time) == CURLE_OK && time >= 0)
                held.time = std::to_string(static_cast<long long>(time));
        }
    } else if (!sizeLine.empty()) {
        held = { true, true, std::strtoll(sizeLine.c_str() + 4, nullptr, 10), std::string() };
    }
    return held;
}

// Renames the temporary file over the file (components below the base
// folder) and reads what the server then holds under the file's name, in
// the same request: at once where the server replaces a file on rename,
// else (OpenSSH's SFTP server does not) once the old file is gone. Folders
// an address could not name are made first.
CURLcode renameOver(const std::string& from, const std::vector<std::string>& parts, const std::vector<std::string>& folders, Held* held)
{
    const std::string to = absolutePath(parts);
    std::vector<std::string> commands;
    for (const std::string& folder : folders)
        commands.push_back(sftp ? "*mkdir " + quoted(folder) : "*MKD " + folder);
    const std::vector<std::string> rename = sftp ? std::vector<std::string> { "rename " + quoted(from) + " " + quoted(to) }
                                                 : std::vector<std::string> { "RNFR " + from, "RNTO " + to, "*SIZE " + to, "*MDTM " + to, "*SIZE " + from };
    // Over SFTP the request for the file itself reads its attributes once
    // the commands ran.
    const std::string address = addressOf(parts, false);
    std::vector<std::string> first = commands;
    first.insert(first.end(), rename.begin(), rename.end());
    CURLcode result = sftp ? runCommandsAt(address, first, true) : runFtpCommands(first);
    // Over SFTP only a refused command is the rename's failure; what comes
    // after it is the reading of the renamed file.
    if (result != CURLE_OK && (result == CURLE_QUOTE_ERROR || !sftp)) {
        std::vector<std::string> second { removeCommand(to, true) };
        second.insert(second.end(), rename.begin(), rename.end());
        result = sftp ? runCommandsAt(address, second, true) : runFtpCommands(second);
    }
    if (result == CURLE_QUOTE_ERROR || (result != CURLE_OK && !sftp))
        return result;
    if (sftp && result != CURLE_OK && result != CURLE_REMOTE_FILE_NOT_FOUND)
        return CURLE_OK;   // renamed; the attributes could not be read
    *held = heldAfter(result);
    if (!sftp) {
        // The replies to the commands after the rename: the file's size and
        // time, and whether the temporary name is free again.
        const std::string size = replyTo("SIZE " + to);
        held->known = held->exists = replied(size, '2');
        held->size = held->exists ? std::strtoll(size.c_str() + 4, nullptr, 10) : -1;
        if (!held->exists && !replied(size, '5'))
            held->known = false;
        const std::string time = replyTo("MDTM " + to);
        if (replied(time, '2'))
            held->time = time.substr(4);
        held->temporaryKept = replied(replyTo("SIZE " + from), '2');
    }
    return CURLE_OK;
}

// Whether the server could have stored the name `sent` as `held`: a name of
// the same length that differs from it only in letter case, or where
// `sent` has a character servers replace (a control character, a space, a
// byte of a character beyond ASCII, or a mark some file systems refuse).
bool likeName(const std::string& sent, const std::string& held)
{
    if (held == sent || held.size() != sent.size())
        return false;
    for (size_t i = 0; i < sent.size(); ++i) {
        const auto a = static_cast<unsigned char>(sent[i]);
        const auto b = static_cast<unsigned char>(held[i]);
        if (a == b || std::tolower(a) == std::tolower(b))
            continue;
        if (a < 0x20 || a >= 0x7F || std::strchr(" \"*:<>?\\|", a))
            continue;
        return false;
    }
    return true;
}

// Whether servers may store a name otherwise than it was sent: it holds a
// control character, a byte beyond ASCII (an encoding the server may
// change) or a mark some file systems refuse.
bool mayBeChanged(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x7F || std::strchr("\\:*?\"<>|", byte);
    });
}

// The digest of the local file in lowercase hexadecimal; "" when it cannot
// be read.
std::string fileDigest(const std::string& path, const EVP_MD* algorithm)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, algorithm, nullptr);
    std::vector<char> buffer(1 << 16);
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        EVP_DigestUpdate(context, buffer.data(), read);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (!whole)
        return std::string();
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// The digest a reply names (a word of hexadecimal digits of the digest's
// length), in lowercase; "" when it names none.
std::string digestIn(const std::string& reply, size_t length)
{
    size_t start = 0;
    while (start < reply.size()) {
        size_t end = reply.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = reply.size();
        std::string word = reply.substr(start, end - start);
        if (word.size() == length && std::all_of(word.begin(), word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            std::transform(word.begin(), word.end(), word.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
            return word;
        }
        start = end + 1;
    }
    return std::string();
}

// A time as libcurl reads it in a command ("Sat, 12 Dec 2026 03:08:00 GMT").
std::string dateOf(std::time_t time)
{
    std::tm parts {};
    ::gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// The answer a PUT's failure to prove its arrival gives.
std::string unconfirmed(const std::string& what)
{
    return failure(CURLcode(0), std::string(protocol::Unconfirmed) + what);
}

// "+GONE <path>": the temporary file is no longer on the server.
void sayGone(const std::vector<std::string>& temporary)
{
    reply(std::string(protocol::Gone) + " " + escapedPath(temporary));
}

// Removes the temporary file, saying "+GONE" once it is gone.
void removeTemporary(const std::vector<std::string>& temporary)
{
    if (runCommands({ removeCommand(absolutePath(temporary), false) }, {}) == CURLE_OK)
        sayGone(temporary);
}

// What the temporary file holds before it is renamed: read over FTP by the
// upload's own commands after the transfer, over SFTP by a request of its own.
Held heldAtTemporary(const std::vector<std::string>& temporary)
{
    if (!sftp) {
        const std::string path = absolutePath(temporary);
        Held held;
        const std::string size = replyTo("SIZE " + path);
        held.known = replied(size, '2') || replied(size, '5');
        held.exists = replied(size, '2');
        held.size = held.exists ? std::strtoll(size.c_str() + 4, nullptr, 10) : -1;
        const std::string time = replyTo("MDTM " + path);
        if (replied(time, '2'))
            held.time = time.substr(4);
        return held;
    }
    prepare(addressOf(temporary, false));
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
    const CURLcode result = perform();
    return result == CURLE_OK || result == CURLE_REMOTE_FILE_NOT_FOUND ? heldAfter(result) : Held();
}

// The answer to a PUT the server said it stored: "+OK PUT" when it holds
// the size sent under the file's name, the temporary name is free again,
// the file's time is the temporary file's (a rename keeps it: another time
// is another file), and a name servers may change is in its folder's
// listing as sent. Anything else is found out from more requests, which
// only an unconfirmed file costs. The temporary file, if the server kept
// it, is removed; "+GONE" says when it is gone.
std::string confirmStored(const std::vector<std::string>& parts, const std::vector<std::string>& temporary, long long size, Held held, const Held& before)
{
    const bool addressed = std::all_of(parts.begin(), parts.end(), addressable);
    if (!held.known && addressed) {
        // A server that would not answer SIZE among the commands (one in
        // ASCII mode) may in a request of its own.
        prepare(addressOf(parts, false));
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        const CURLcode probe = perform();
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (probe == CURLE_REMOTE_FILE_NOT_FOUND || probe == CURLE_FTP_COULDNT_RETR_FILE)
            held = { true, false, -1, std::string(), held.temporaryKept };
        else if (probe == CURLE_OK && length >= 0)
            held = { true, true, static_cast<long long>(length), std::string(), held.temporaryKept };
    }
    // The old file, kept where the new one should be: the rename was not done.
    const bool otherFile = held.exists && (held.temporaryKept || (!held.time.empty() && !before.time.empty() && held.time != before.time));
    if (otherFile) {
        if (held.temporaryKept)
            removeTemporary(temporary);
        else
            sayGone(temporary);
        return held.size == size ? unconfirmed(std::string(protocol::OtherFile)) : unconfirmed(std::to_string(held.size) + std::string(protocol::HeldBytes));
    }
    // A name a server may change is proven by its folder's listing (a
    // listing's lines cannot show a name holding a line end, and over FTP
    // no address names a folder holding a control character).
    const std::string& name = parts.back();
    const std::vector<std::string> folder(parts.begin(), parts.end() - 1);
    const bool listed = mayBeChanged(name) && name.find_first_of("\r\n") == std::string::npos && std::all_of(folder.begin(), folder.end(), addressable);
    std::vector<std::string> names;
    bool namesRead = false;
    bool namesListed = false;
    std::string why;
    const auto listFolder = [&] {
        if (!namesRead) {
            namesRead = true;
            std::vector<std::string> whole = baseParts;
            whole.insert(whole.end(), folder.begin(), folder.end());
            namesListed = std::all_of(folder.begin(), folder.end(), addressable) && listNames(whole, &names, &why);
        }
        return namesListed;
    };
    const auto holds = [&](const std::string& item) { return std::find(names.begin(), names.end(), item) != names.end(); };
    if (held.known && held.exists && held.size == size && (!listed || (listFolder() && holds(name)))) {
        sayGone(temporary);
        return answered(protocol::Put);
    }
    // The folder's listing tells the rest: whether the temporary file is
    // still there, and a name like the file's.
    const bool listable = listFolder();
    if (!held.known && listable && holds(name))
        held = { true, true, -1, std::string(), false };
    // A server that tells no size at all is taken at its listing.
    if (held.exists && held.size < 0) {
        sayGone(temporary);
        return answered(protocol::Put);
    }
    // Where the listing cannot tell, the program keeps the temporary name
    // and discards it at its next publication.
    if (listable && std::vector<std::string>(temporary.begin(), temporary.end() - 1) == folder
        && (!holds(temporary.back()) || runCommands({ removeCommand(absolutePath(temporary), false) }, {}) == CURLE_OK))
        sayGone(temporary);
    for (const std::string& item : names) {
        std::vector<std::string> local = folder;
        local.push_back(item);
        if (likeName(name, item) && !heldHere(local))
            return unconfirmed(std::string(protocol::HeldElsewhere) + escaped(item));
    }
    if (held.exists && held.size != size)
        return unconfirmed(std::to_string(held.size) + std::string(protocol::HeldBytes));
    return unconfirmed(std::string(protocol::HeldNone));
}

std::string put(const std::string& argument)
{
    // "<path> <temporary path>"
    const size_t space = argument.find(' ');
    std::vector<std::string> parts;
    std::vector<std::string> temporary;
    if (space == std::string::npos || !splitPath(argument.substr(0, space), &parts, false, true)
        || !splitPath(argument.substr(space + 1), &temporary, false, true) || !protocol::isTemporaryName(temporary.back())) {
        return failure(CURLE_URL_MALFORMAT, "Refused path: " + argument);
    }
    // The temporary file goes into the file's folder, or over FTP into a
    // folder above it an address can name; the folders below that are
    // made by commands.
    const std::vector<std::string> folders(parts.begin(), parts.end() - 1);
    const std::vector<std::string> temporaryFolder(temporary.begin(), temporary.end() - 1);
    if (temporaryFolder.size() > folders.size() || !std::equal(temporaryFolder.begin(), temporaryFolder.end(), folders.begin())
        || !std::all_of(temporaryFolder.begin(), temporaryFolder.end(), addressable)) {
        return failure(CURLE_URL_MALFORMAT, "Refused path: " + argument);
    }
    if (!connected) {
        return failure(CURLE_SEND_ERROR, "Not connected");
    }
    std::string local;
    for (const std::string& part : parts)
        local += (local.empty() ? "" : "/") + part;
    FILE* file = std::fopen(local.c_str(), "rb");
    long long size = -1;
    if (file && std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (!file || size < 0) {
        const std::string why = std::strerror(errno);
        if (file)
            std::fclose(file);
        return failure(CURLE_READ_ERROR, why);
    }
    std::rewind(file);
    // A name the server's folder holds is never written over: not ours.
    if (nameTaken(temporaryFolder, temporary.back())) {
        std::fclose(file);
        return unconfirmed(std::string(protocol::TemporaryTaken));
    }
    std::vector<std::string> unreachable;
    for (size_t i = temporaryFolder.size(); i < folders.size(); ++i)
        unreachable.push_back(absolutePath(std::vector<std::string>(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i) + 1)));

    const std::string temporaryPath = absolutePath(temporary);
    prepare(addressOf(temporary, false));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, file);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, wholeSeconds(size));
    // Over FTP the file's folder was made when it was first listed.
    if (sftp)
        curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    // Over SFTP the server acknowledged every write and the close; the
    // temporary file then takes the second of its sending as its time, in
    // the same request, a mark the file renamed into place must bear.
    const std::time_t sentAt = std::time(nullptr);
    curl_slist* after = sftp ? curl_slist_append(nullptr, ("mtime \"" + dateOf(sentAt) + "\" " + quoted(temporaryPath)).c_str()) : nullptr;
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after);
    lastPercent = -1;
    CURLcode result = perform();
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(after);
    std::fclose(file);
    // A server that keeps no time set on its files tells what it holds in
    // a request of its own.
    const bool marked = sftp && result == CURLE_OK;
    if (sftp && result == CURLE_QUOTE_ERROR)
        result = CURLE_OK;
    // Over FTP commands sent together read back what arrived, and the
    // server's digest of it where it offers one.
    if (result == CURLE_OK && !sftp) {
        std::vector<std::string> after { "*SIZE " + temporaryPath, "*MDTM " + temporaryPath };
        if (!digestCommand.empty())
            after.push_back("*" + digestCommand + " " + temporaryPath);
        result = runFtpCommands(after);
    }
    if (result == CURLE_OK) {
        // An SFTP server that failed to close the file may not hold it.
        if (closeFailed) {
            removeTemporary(temporary);
            return unconfirmed(std::string(protocol::NotClosed));
        }
        const std::string digestReply = digestCommand.empty() ? std::string() : replyTo(digestCommand + " " + temporaryPath);
        const Held before = marked ? Held { true, true, size, std::to_string(static_cast<long long>(sentAt)) } : heldAtTemporary(temporary);
        if (before.known && (!before.exists || before.size != size)) {
            if (before.exists)
                removeTemporary(temporary);
            else
                sayGone(temporary);
            return unconfirmed(before.exists ? std::string(protocol::HeldTemporary) + std::to_string(before.size) + std::string(protocol::HeldBytes)
                                            : std::string(protocol::HeldNone));
        }
        const EVP_MD* algorithm = replied(digestReply, '2') ? digestAlgorithm(digestReply.substr(4)) : nullptr;
        if (algorithm) {
            const std::string held = digestIn(digestReply.substr(4), static_cast<size_t>(EVP_MD_get_size(algorithm)) * 2);
            if (!held.empty() && held != fileDigest(local, algorithm)) {
                removeTemporary(temporary);
                return unconfirmed(std::string(protocol::OtherDigest));
            }
        }
        Held held;
        result = renameOver(temporaryPath, parts, unreachable, &held);
        if (result == CURLE_OK) {
            return confirmStored(parts, temporary, size, held, before);
        }
    }
    std::string answer = failure(result);
    const std::string words = errorText[0] ? errorText : curl_easy_strerror(result);
    if (sessionAlive(result)) {
        // What did not arrive whole goes; the old file was never touched.
        const std::vector<std::string> folder(temporary.begin(), temporary.end() - 1);
        const CURLcode removal = runCommands({ removeCommand(absolutePath(temporary), false) }, {});
        if (removal == CURLE_OK)
            sayGone(temporary);
        const bool answers = removal == CURLE_OK || removal == CURLE_QUOTE_ERROR;
        // OpenSSH's SFTP server says no more than "Failure" when its disk
        // is full: the free room of the folder tells.
        if (sftp && result != CURLE_REMOTE_ACCESS_DENIED && lacksRoom(folder, size))
            answer = failure(CURLE_REMOTE_DISK_FULL, "");
        // An FTP server that closes the data connection part way (as one
        // whose disk is full does) is never heard out; when it answers
        // again, it was this file it would not take.
        else if (answers && (result == CURLE_SEND_ERROR || result == CURLE_RECV_ERROR || result == CURLE_GOT_NOTHING))
            answer = failure(CURLE_PARTIAL_FILE, words);
    }
    return answer;
}

// Removes the file (DELETE) or a temporary file of an earlier session
// (DISCARD): that name only.
std::string remove(const std::string& argument, const std::string& verb)
{
    std::vector<std::string> parts;
    // A temporary file is one of the names the program draws, and no other.
    if (!splitPath(argument, &parts, false, true) || (verb == protocol::Discard && !protocol::isTemporaryName(parts.back()))) {
        return failure(CURLE_URL_MALFORMAT, "Refused path: " + argument);
    }
    if (!connected) {
        return failure(CURLE_SEND_ERROR, "Not connected");
    }
    const CURLcode result = runCommands({ removeCommand(absolutePath(parts), false) }, {});
    if (result == CURLE_OK) {
        return answered(verb);
    }
    const std::string why = failure(result);
    // A folder under the name stays, and is said to be one.
    // The session goes back to the folder it never leaves otherwise.
    if (!sftp && runFtpCommands({ "CWD " + absolutePath(parts), "*CWD " + entryPath }) == CURLE_OK) {
        return failure(CURLcode(0), std::string(protocol::IsFolder));
    }
    // A file that is not there any more counts as removed, so that a retry
    // after a partial run can finish.
    if (std::all_of(parts.begin(), parts.end(), addressable)) {
        prepare(addressOf(parts, false));
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        const CURLcode probe = perform();
        if (probe == CURLE_REMOTE_FILE_NOT_FOUND || probe == CURLE_FTP_COULDNT_RETR_FILE) {
            return answered(verb);
        }
    }
    return why;
}

// A listing as it arrives, read no further than its bounds.
struct Listing {
    std::string text;
    size_t names = 0;
    bool tooLong = false;
};

size_t collect(char* data, size_t size, size_t count, void* target)
{
    auto* listing = static_cast<Listing*>(target);
    const size_t bytes = size * count;
    listing->names += static_cast<size_t>(std::count(data, data + bytes, '\n'));
    if (listing->text.size() + bytes > listingBytes || listing->names > listingNames) {
        // Answering less than was given ends the transfer.
        listing->tooLong = true;
        return 0;
    }
    listing->text.append(data, bytes);
    return bytes;
}

// The names the folder (components below the base folder's root) holds;
// false, with the answer that says why, when it cannot be listed or its
// listing passes the bounds.
bool listNames(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* why)
{
    prepare(addressIn(folder, {}, true));
    Listing listing;
    curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    const CURLcode code = perform();
    names->clear();
    if (listing.tooLong) {
        *why = failure(CURLE_WRITE_ERROR, "The base folder cannot be listed: the server's listing is longer than " + std::to_string(listingNames)
                + " names or " + std::to_string(listingBytes) + " bytes, so it was not read further");
        return false;
    }
    if (code != CURLE_OK) {
        *why = failure(code);
        return false;
    }
    const std::string& text = listing.text;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(start, end - start);
        while (!name.empty() && (name.back() == '\r' || name.back() == '/'))
            name.pop_back();
        // Some servers list folders as paths.
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        if (!name.empty())
            names->push_back(name);
        start = end + 1;
    }
    return true;
}

std::string test()
{
    if (!connected) {
        return failure(CURLE_SEND_ERROR, "Not connected");
    }
    // From the login (or root) folder down: a folder missing on the way
    // will be made by the first PUT; any other failure is the answer.
    std::vector<std::string> folder;
    std::vector<std::string> names;
    std::string why;
    if (!listNames(folder, &names, &why)) {
        return why;
    }
    for (const std::string& part : baseParts) {
        bool found = false;
        for (const std::string& name : names)
            found = found || name == part;
        if (!found) {
            return answered(std::string(protocol::Test) + " " + std::string(protocol::Missing));
        }
        folder.push_back(part);
        if (!listNames(folder, &names, &why)) {
            return why;
        }
    }
    return answered(protocol::Test);
}

// The sessions: the first serves the commands of the whole run (CONNECT,
// TEST) and files; when more files wait than sessions are free, more
// connections open, up to the most the protocol allows, each taking files
// as they come. A connection the server refuses closes its session, and no
// more are tried.
class Sessions {
public:
    Sessions()
        : _threads()
    {
        _threads.emplace_back([this] { serve(true); });
    }

    // Runs the command in the first session once every file given before
    // it is answered, and answers its result.
    std::string runInFirst(std::function<std::string()> job)
    {
        std::unique_lock<std::mutex> lock(_lock);
        _changed.wait(lock, [&] { return _items.empty(); });
        _job = std::move(job);
        _jobDone = false;
        _changed.notify_all();
        _changed.wait(lock, [&] { return _jobDone; });
        return _jobAnswer;
    }

    void loggedIn() { _loggedIn = true; }

    // Queues a file's command; another session opens when more files wait
    // than sessions are free to take them.
    void add(const std::string& verb, const std::string& argument, std::vector<std::string> path)
    {
        const std::lock_guard<std::mutex> lock(_lock);
        _items.add(verb, argument, std::move(path), verb == protocol::Put);
        if (_loggedIn && !_refused && static_cast<int>(_threads.size()) < protocol::MostConnections
            && _items.waiting() > static_cast<size_t>(_free + _connecting)) {
            ++_connecting;
            _threads.emplace_back([this] { serve(false); });
        }
        _changed.notify_all();
    }

    // Waits until every file given is answered.
    void drain()
    {
        std::unique_lock<std::mutex> lock(_lock);
        _changed.wait(lock, [&] { return _items.empty(); });
    }

    // Answers what is under way, lets the sessions logging in finish (a
    // login cut off part way is not closed cleanly), then closes every
    // session.
    ~Sessions()
    {
        {
            std::unique_lock<std::mutex> lock(_lock);
            _changed.wait(lock, [&] { return _items.empty() && _connecting == 0; });
            _closing = true;
            _changed.notify_all();
        }
        for (std::thread& thread : _threads)
            thread.join();
        if (_threads.size() > 1)
            std::fprintf(stderr, "ftptool: connections open at once: %d\n", _mostOpen);
    }

    Sessions(const Sessions&) = delete;
    Sessions& operator=(const Sessions&) = delete;

private:
    void serve(bool first)
    {
        curl = curl_easy_init();
        multi = curl_multi_init();
        if (first || openMore())
            takeWork(first);
        curl_multi_cleanup(multi);
        curl_easy_cleanup(curl);
    }

    // Logs a further session in; false when the server refuses it.
    bool openMore()
    {
        const std::string answer = connect();
        const std::lock_guard<std::mutex> lock(_lock);
        --_connecting;
        _changed.notify_all();
        if (answer.rfind(protocol::Ok, 0) != 0) {
            // The server takes no more: the sessions open serve the run.
            _refused = true;
            std::fprintf(stderr, "ftptool: the server took no further connection: %s\n", answer.c_str());
            return false;
        }
        _mostOpen = std::max(_mostOpen, ++_open);
        return true;
    }

    void takeWork(bool first)
    {
        std::unique_lock<std::mutex> lock(_lock);
        while (true) {
            ++_free;
            _changed.wait(lock, [&] { return _closing || (first && _job) || _items.hasReady(); });
            --_free;
            if (first && _job) {
                const std::function<std::string()> job = std::move(_job);
                _job = nullptr;
                lock.unlock();
                const std::string answer = job();
                lock.lock();
                _jobAnswer = answer;
                _jobDone = true;
                _changed.notify_all();
            } else if (std::optional<ItemQueue::Item> item = _items.takeReady()) {
                lock.unlock();
                const std::string answer = item->verb == protocol::Put ? put(item->argument) : remove(item->argument, item->verb);
                const std::string key = item->verb == protocol::Put ? item->argument.substr(0, item->argument.find(' ')) : item->argument;
                replyLines({ std::string(protocol::Item) + " " + item->verb + " " + key, answer });
                lock.lock();
                _items.finish(item->number, answer.rfind(protocol::Ok, 0) == 0);
                _changed.notify_all();
            } else if (_closing) {
                return;
            }
        }
    }

    std::mutex _lock;
    std::condition_variable _changed;
    ItemQueue _items;
    std::function<std::string()> _job;
    std::string _jobAnswer;
    bool _jobDone = false;
    bool _loggedIn = false;
    // Sessions waiting for work, and sessions logging in.
    int _free = 0;
    int _connecting = 0;
    // A further session was refused: no more are tried.
    bool _refused = false;
    bool _closing = false;
    int _open = 1;
    int _mostOpen = 1;
    std::vector<std::thread> _threads;
};

} // namespace

int main(int argc, char** argv)
{
    const char* name = argc > 0 ? argv[0] : "FTP";
    const char* slash = std::strrchr(name, '/');
    const std::string program = slash ? slash + 1 : name;
    sftp = program == "SFTP" || program == "sftp";
    if (argc > 1) {
        std::fputs("ftptool takes no arguments: commands come on standard input\n", stderr);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    reply(answered(sftp ? "SFTP" : "FTP"));
    int status = 1;
    {
        Sessions sessions;
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t space = line.find(' ');
            const std::string verb = line.substr(0, space);
            const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
            if (verb == protocol::Put || verb == protocol::Delete || verb == protocol::Discard) {
                // The path orders the file among the others; one refused is
                // answered in its turn.
                std::vector<std::string> path;
                if (!splitPath(argument.substr(0, verb == protocol::Put ? argument.find(' ') : std::string::npos), &path, false, true))
                    path.clear();
                sessions.add(verb, argument, std::move(path));
                continue;
            }
            // The other commands wait for every file given before them.
            sessions.drain();
            if (verb == protocol::Host) {
                host = argument;
                reply(answered(protocol::Host));
            } else if (verb == protocol::Username) {
                user = argument;
                reply(answered(protocol::Username));
            } else if (verb == protocol::Password) {
                password = argument;
                reply(answered(protocol::Password));
            } else if (verb == protocol::BaseDir) {
                if (!splitPath(argument, &baseParts, true))
                    reply(failure(CURLE_URL_MALFORMAT, "Refused folder: " + argument));
                else
                    reply(answered(protocol::BaseDir));
            } else if (verb == protocol::BaseDirIsRoot) {
                baseIsRoot = true;
                reply(answered(protocol::BaseDirIsRoot));
            } else if (verb == protocol::Connect) {
                const std::string answer = sessions.runInFirst([] { return connect(); });
                if (answer.rfind(protocol::Ok, 0) == 0)
                    sessions.loggedIn();
                reply(answer);
            } else if (verb == protocol::TrustKey) {
                // Only the key this session's server offered, as the user saw it.
                const std::lock_guard<std::mutex> lock(keys);
                if (!sftp || offeredKey.empty() || argument != offeredKey) {
                    reply(failure(CURLE_PEER_FAILED_VERIFICATION, "Not the key the server offered"));
                } else {
                    trustedKey = argument;
                    trustedType = offeredType;
                    reply(answered(protocol::TrustKey));
                }
            } else if (verb == protocol::Test) {
                reply(sessions.runInFirst([] { return test(); }));
            } else if (verb == protocol::Quit) {
                reply(answered(protocol::Quit));
                status = 0;
                break;
            } else {
                reply(failure(CURLE_UNSUPPORTED_PROTOCOL, "Unknown command " + verb));
            }
        }
    }
    curl_global_cleanup();
    return status;
}
