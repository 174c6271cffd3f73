#include "FtpSession.h"

#include "CurlCodes.h"
#include "FtpListing.h"
#include "LoginsDropped.h"
#include "RemoteNames.h"
#include "ServerDigest.h"
#include "ServerReplies.h"
#include "Sessions.h"
#include "ToolSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace ftptool {

namespace protocol = lq::ftptool;
using protocol::Failure;

namespace {

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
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

// The first bytes of a download, up to a bound; the download ends once it
// holds them.
struct FirstBytes {
    std::string bytes;
    size_t most = 0;
};

size_t keepFirstBytes(char* data, size_t size, size_t count, void* target)
{
    auto* kept = static_cast<FirstBytes*>(target);
    const size_t given = size * count;
    kept->bytes.append(data, std::min(given, kept->most - std::min(kept->bytes.size(), kept->most)));
    return kept->bytes.size() >= kept->most ? 0 : given;
}

Session* make(bool first)
{
    return new FtpSession(first);
}

} // namespace

const Protocol& FtpSession::protocol()
{
    static const Protocol ftp { "FTP", 1, false, false, make, nullptr };
    return ftp;
}

FtpSession::FtpSession(bool first)
    : Session(first)
    , _curl(curl_easy_init())
    , _multi(curl_multi_init())
{
}

FtpSession::~FtpSession()
{
    curl_multi_cleanup(_multi);
    curl_easy_cleanup(_curl);
}

int FtpSession::progress(void* session, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    // FTP confirms nothing before the file's end. The bytes handed to the
    // connection less those still queued on it are those the server's end
    // of the data connection acknowledged: they may still wait in its
    // socket buffer, unread by the server, so they count as sent, never as
    // held by the server. Once the connection closed, the rest waits for
    // the server's answer.
    auto* self = static_cast<FtpSession*>(session);
    // A cancelled publication stops the upload under way.
    if (self->_uploading && uploadsStopped())
        return 1;
    if (self->_dataClosed)
        return 0;
    if (self->_dataSocket < 0) {
        if (ulnow > 0)
            self->showProgress(ultotal, ulnow, lq::ftptool::StatSent);
        return 0;
    }
    // libcurl closes the data connection without a word: the descriptor
    // may be gone, or be another socket's by now.
    struct stat now {};
    int queued = 0;
    if (::fstat(self->_dataSocket, &now) != 0 || now.st_ino != self->_dataSocketNode || now.st_dev != self->_dataSocketDevice
        || ::ioctl(self->_dataSocket, SIOCOUTQ, &queued) != 0) {
        self->_dataSocket = -1;
        self->_dataClosed = true;
        return 0;
    }
    self->showProgress(ultotal, std::max<curl_off_t>(ulnow - queued, 0), lq::ftptool::StatSent);
    return 0;
}

int FtpSession::noteSocket(void* session, curl_socket_t socket, curlsocktype purpose)
{
    auto* self = static_cast<FtpSession*>(session);
    struct stat made {};
    if (purpose == CURLSOCKTYPE_IPCXN && ::fstat(socket, &made) == 0) {
        self->_dataSocket = static_cast<int>(socket);
        self->_dataSocketNode = made.st_ino;
        self->_dataSocketDevice = made.st_dev;
    }
    return CURL_SOCKOPT_OK;
}

size_t FtpSession::readHeader(char* data, size_t size, size_t count, void* session)
{
    static_cast<FtpSession*>(session)->readHeaderLine(std::string(data, size * count));
    return size * count;
}

void FtpSession::readHeaderLine(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // A reply of several lines opens with "<code>-<message>" and closes
    // with "<code> <text>": the message is on its first line (the last one
    // may hold no more than timings), unless that line says nothing.
    if (!_firstLine.empty()) {
        if (line.size() >= 4 && line.compare(0, 3, _firstLine, 0, 3) == 0 && line[3] == ' ') {
            const bool saysNothing = _firstLine.find_first_not_of(' ', 4) == std::string::npos;
            _serverLine = saysNothing ? line : _firstLine.substr(0, 3) + " " + _firstLine.substr(4);
            _firstLine.clear();
        }
        return;
    }
    if (startsWithCode(line)) {
        if (line[3] == '-')
            _firstLine = line;
        else
            _serverLine = line;
    } else if (line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0]))) {
        _serverLine = line;
    }
}

int FtpSession::debugText(CURL*, curl_infotype type, char* data, size_t size, void* session)
{
    // Only the commands and replies are read: a transfer's bytes pass by.
    if (type == CURLINFO_HEADER_OUT || type == CURLINFO_HEADER_IN)
        static_cast<FtpSession*>(session)->readDebugText(type, std::string(data, size));
    return 0;
}

void FtpSession::readDebugText(curl_infotype type, std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (type == CURLINFO_HEADER_OUT)
        _exchanges.push_back({ text.rfind("PASS ", 0) == 0 ? "PASS" : text, std::string() });
    else if (type == CURLINFO_HEADER_IN && !_exchanges.empty())
        _exchanges.back().reply += text + "\n";
}

bool FtpSession::reachable(const std::string& part) const
{
    // libcurl refuses control characters in an address; a command can
    // still carry them.
    return std::none_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string FtpSession::addressOf(const std::string& path, bool folder) const
{
    // The path's components, escaped; over an absolute base the address
    // names the root as "%2F".
    std::string url = "ftp://" + host + "/";
    std::string rest = path;
    if (baseIsRoot) {
        url += "%2F";
    } else {
        // Below the login folder: the path without the login folder.
        std::string entry = _entryPath;
        while (!entry.empty() && entry.back() == '/')
            entry.pop_back();
        rest = path.substr(std::min(entry.size(), path.size()));
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t end = rest.find('/', start);
        const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i)
        url += (i ? "/" : "") + escaped(parts[i]);
    if (folder && !parts.empty())
        url += "/";
    if (baseIsRoot && parts.empty())
        url += "/";
    return url;
}

// The lines of the reply to the command in the request that just ran; ""
// when it was not sent.
std::string FtpSession::wholeReplyTo(const std::string& command) const
{
    for (auto exchange = _exchanges.rbegin(); exchange != _exchanges.rend(); ++exchange) {
        if (exchange->command == command)
            return exchange->reply;
    }
    return std::string();
}

// The last line of the same.
std::string FtpSession::replyTo(const std::string& command) const
{
    std::string reply = wholeReplyTo(command);
    while (!reply.empty() && reply.back() == '\n')
        reply.pop_back();
    const size_t last = reply.rfind('\n');
    return last == std::string::npos ? reply : reply.substr(last + 1);
}

// Runs the request prepared on the session's handle to its end, and
// answers its result. The session's own loop waits on the sockets libcurl
// waits on, up to the timer libcurl asks for; where libcurl waits on no
// socket (as after some replies it has read whole, with no more than a
// distant deadline set), it goes on at once.
CURLcode FtpSession::perform()
{
    curl_multi_add_handle(_multi, _curl);
    CURLcode result = CURLE_OK;
    bool done = false;
    int idleRounds = 0;
    // A further session's login stops once no file needs it.
    curl_waitfd wake { LoginsDropped::wakeDescriptor(), CURL_WAIT_POLLIN, 0 };
    const bool mayDrop = _loggingIn && wake.fd >= 0;
    while (!done) {
        if (mayDrop && LoginsDropped::dropped()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(_multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == _curl) {
                result = message->data.result;
                done = true;
                curl_socket_t socket = CURL_SOCKET_BAD;
                if (curl_easy_getinfo(_curl, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
                    _controlSocket = static_cast<int>(socket);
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
        curl_multi_fdset(_multi, &reading, &writing, &failing, &highest);
        curl_multi_timeout(_multi, &timeout);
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
        curl_multi_poll(_multi, mayDrop ? &wake : nullptr, mayDrop ? 1 : 0, static_cast<int>(timeout < 0 ? longest : std::min(timeout, longest)), nullptr);
    }
    curl_multi_remove_handle(_multi, _curl);
    return result;
}

// Whether the control connection libcurl keeps between requests can take
// commands. It owes no reply then: one that can be read holds what the
// server said unasked, as when it closes a connection left idle while the
// site was built. libcurl would take that for the reply to its next
// command; the connection is let go instead, and the next request logs in
// again.
bool FtpSession::keptConnectionServes()
{
    if (_controlSocket < 0)
        return false;
    pollfd ready { _controlSocket, POLLIN, 0 };
    if (::poll(&ready, 1, 0) == 0)
        return true;
    _controlSocket = -1;
    curl_multi_cleanup(_multi);
    _multi = curl_multi_init();
    return false;
}

void FtpSession::prepare(const std::string& url)
{
    keptConnectionServes();
    curl_easy_reset(_curl);
    _errorText[0] = 0;
    _serverLine.clear();
    _firstLine.clear();
    _exchanges.clear();
    _controlSocket = -1;
    curl_easy_setopt(_curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(_curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(_curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(_curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(_curl, CURLOPT_DEBUGFUNCTION, debugText);
    curl_easy_setopt(_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(_curl, CURLOPT_ERRORBUFFER, _errorText);
    curl_easy_setopt(_curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(_curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(_curl, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(_curl, CURLOPT_CONNECTTIMEOUT, std::min(30L, stallSeconds));
    curl_easy_setopt(_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(_curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    // Uploads set their own, scaled by the file's size.
    curl_easy_setopt(_curl, CURLOPT_TIMEOUT, wholeSeconds(0));
    curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, discard);
    // Every request names its file or folder by its whole path: the session
    // never changes folder, and no request spends commands on it.
    curl_easy_setopt(_curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
}

Outcome FtpSession::fault(CURLcode code)
{
    std::string curlWords = _errorText[0] ? _errorText : curl_easy_strerror(code);
    while (!curlWords.empty() && (curlWords.back() == '\n' || curlWords.back() == '\r'))
        curlWords.pop_back();
    long replyCode = 0;
    std::string words = curlWords;
    curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &replyCode);
    // libcurl ends at a 421 (the server closing) before it takes the
    // reply's code as the request's: the reply itself tells it.
    if (replyCode < 400 && _serverLine.size() >= 3 && std::isdigit(static_cast<unsigned char>(_serverLine[0]))) {
        const long lineCode = std::strtol(_serverLine.substr(0, 3).c_str(), nullptr, 10);
        if (lineCode >= 400)
            replyCode = lineCode;
    }
    if (replyCode >= 400 && !_serverLine.empty())
        words = _serverLine;
    else if (replyCode < 400)
        replyCode = 0;
    return Outcome::failed(failureOfCurlCode(code), words, static_cast<int>(replyCode));
}

// Logs in; the server's features tell the digests it offers, whether MLST
// gives a file's size and time at once, and whether it sets a time given.
Outcome FtpSession::logIn()
{
    prepare("ftp://" + host + "/");
    curl_easy_setopt(_curl, CURLOPT_NOBODY, 1L);
    curl_slist* features = curl_slist_append(nullptr, "*FEAT");
    curl_easy_setopt(_curl, CURLOPT_QUOTE, features);
    _loggingIn = !_first;
    const CURLcode result = perform();
    _loggingIn = false;
    curl_easy_setopt(_curl, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(features);
    if (result != CURLE_OK)
        return fault(result);
    std::string offered;
    for (const CommandBatch::Exchange& exchange : _exchanges)
        if (exchange.command == "FEAT")
            offered = exchange.reply;
    _digestCommand = chooseDigest(offered);
    _md5Command = chooseMd5Digest(offered);
    _hashIsMd5 = false;
    _listsFacts = listsSizeAndTime(offered);
    _setsTimes = offersFeature(offered, "MFMT");
    char* path = nullptr;
    if (curl_easy_getinfo(_curl, CURLINFO_FTP_ENTRY_PATH, &path) == CURLE_OK && path)
        _entryPath = path;
    return Outcome();
}

// Runs the server commands (each may begin with "*": its failure is
// ignored) in a request for the address; answers libcurl's result.
CURLcode FtpSession::runCommandsAt(const std::string& address, const std::vector<std::string>& commands)
{
    curl_slist* list = nullptr;
    for (const std::string& command : commands)
        list = curl_slist_append(list, command.c_str());
    prepare(address);
    curl_easy_setopt(_curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(_curl, CURLOPT_QUOTE, list);
    const CURLcode result = perform();
    curl_slist_free_all(list);
    return result;
}

// Runs FTP server commands (each may begin with "*": its failure is
// ignored) as a request does, the reply to each in the exchanges: sent
// together over the session's control connection, else in a request of
// libcurl's. Answers CURLE_QUOTE_ERROR, with the server's words, when a
// command not to be ignored failed.
CURLcode FtpSession::runFtpCommands(const std::vector<std::string>& commands)
{
    if (!keptConnectionServes())
        return runCommandsAt(addressOf(absoluteOf({}), true), commands);
    std::vector<std::string> sent;
    for (const std::string& command : commands)
        sent.push_back(command.rfind('*', 0) == 0 ? command.substr(1) : command);
    _errorText[0] = 0;
    _serverLine.clear();
    _exchanges.clear();
    CommandBatch batch(_controlSocket, static_cast<int>(std::min(stallSeconds, 1000000L) * 1000));
    if (!batch.run(sent, &_exchanges)) {
        _controlSocket = -1;
        std::snprintf(_errorText, sizeof _errorText, "The server stopped answering its commands part way");
        return CURLE_RECV_ERROR;
    }
    for (size_t i = 0; i < commands.size() && i < _exchanges.size(); ++i) {
        const std::string& reply = _exchanges[i].reply;
        if (commands[i].rfind('*', 0) != 0 && (reply.empty() || reply[0] == '4' || reply[0] == '5')) {
            _serverLine = messageOf(reply);
            return CURLE_QUOTE_ERROR;
        }
    }
    return CURLE_OK;
}

Outcome FtpSession::removeFile(const std::string& path)
{
    const CURLcode result = runFtpCommands({ "DELE " + path });
    return result == CURLE_OK ? Outcome() : fault(result);
}

// The names the folder holds: one request, its names and bytes bounded as
// they come, and a stall ends it as any transfer's.
Outcome FtpSession::list(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* passed)
{
    Listing listing;
    prepare(addressOf(absoluteOf(folder), true));
    curl_easy_setopt(_curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(_curl, CURLOPT_WRITEDATA, &listing);
    const CURLcode result = perform();
    _listedSinceUpload = true;
    if (listing.tooLong) {
        *passed = "is longer than " + std::to_string(listingNames) + " names or " + std::to_string(listingBytes) + " bytes";
        return Outcome::failed(Failure::ListingUnbounded, *passed);
    }
    if (result != CURLE_OK)
        return fault(result);
    *names = namesOfListing(listing.text);
    return Outcome();
}

// Makes the folder (components below the login or root folder) and the
// folders above it that are missing.
void FtpSession::makeFolders(const std::vector<std::string>& folder)
{
    std::vector<std::string> commands;
    for (size_t depth = 1; depth <= folder.size(); ++depth)
        commands.push_back("*MKD " + absoluteOf(std::vector<std::string>(folder.begin(), folder.begin() + static_cast<std::ptrdiff_t>(depth))));
    if (!commands.empty())
        runFtpCommands(commands);
}

// A request of its own: a file's size, or the server's word that none is there.
HeldFile FtpSession::heldAt(const std::string& path)
{
    HeldFile held;
    prepare(addressOf(path, false));
    curl_easy_setopt(_curl, CURLOPT_NOBODY, 1L);
    const CURLcode probe = perform();
    curl_off_t length = -1;
    curl_easy_getinfo(_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (probe == CURLE_REMOTE_FILE_NOT_FOUND || probe == CURLE_FTP_COULDNT_RETR_FILE) {
        held.known = true;
    } else if (probe == CURLE_OK && length >= 0) {
        held.known = held.exists = held.plainFile = true;
        held.size = static_cast<long long>(length);
    }
    return held;
}

// The session goes back to the folder it never leaves otherwise.
bool FtpSession::isFolder(const std::string& path)
{
    return runFtpCommands({ "CWD " + path, "*CWD " + _entryPath }) == CURLE_OK;
}

Outcome FtpSession::readSmall(const std::string& path, size_t most, std::string* bytes, bool* exists)
{
    FirstBytes kept;
    kept.most = most;
    prepare(addressOf(path, false));
    curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, keepFirstBytes);
    curl_easy_setopt(_curl, CURLOPT_WRITEDATA, &kept);
    const CURLcode result = perform();
    *exists = false;
    *bytes = kept.bytes;
    if (result == CURLE_REMOTE_FILE_NOT_FOUND)
        return Outcome();
    // A download ended once it held all it needed.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && kept.bytes.size() >= most))
        return fault(result);
    *exists = true;
    return Outcome();
}

namespace {

// The most bytes libcurl reads at once of a file read back (its largest).
constexpr long ReadBackBufferBytes = 512 * 1024;

// A download's bytes handed on as they come; the download ends where the
// taker says so.
struct Handed {
    const std::function<bool(const char*, size_t)>* take = nullptr;
    bool ended = false;
};

size_t handOn(char* data, size_t size, size_t count, void* target)
{
    auto* handed = static_cast<Handed*>(target);
    const size_t given = size * count;
    if (!(*handed->take)(data, given)) {
        handed->ended = true;
        return 0;
    }
    return given;
}

} // namespace

Outcome FtpSession::readBack(const std::string& path, long long size, const std::function<bool(const char*, size_t)>& take, bool* exists)
{
    Handed handed { &take, false };
    prepare(addressOf(path, false));
    // Large reads, few turns of the loop: the file comes at the link's pace.
    curl_easy_setopt(_curl, CURLOPT_BUFFERSIZE, ReadBackBufferBytes);
    curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, handOn);
    curl_easy_setopt(_curl, CURLOPT_WRITEDATA, &handed);
    // The read takes as long as a file of its size may.
    curl_easy_setopt(_curl, CURLOPT_TIMEOUT, wholeSeconds(std::max(size, 0LL)));
    const CURLcode result = perform();
    // A 550 says the file is not there, or that it is and will not be
    // sent: the reply's words go with it.
    *exists = result != CURLE_REMOTE_FILE_NOT_FOUND;
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && handed.ended))
        return Outcome();
    return fault(result);
}

// The server's MD5 digest of the file: XMD5, or HASH once asked for MD5 on
// this connection.
std::string FtpSession::md5Of(const std::string& path, long long size)
{
    if (_md5Command.empty())
        return std::string();
    std::vector<std::string> commands;
    if (_listedSinceUpload)
        commands.push_back("*TYPE I");
    if (_md5Command == "HASH" && !_hashIsMd5)
        commands.push_back("*OPTS HASH MD5");
    commands.push_back("*" + _md5Command + " " + path);
    if (runFtpCommands(commands) != CURLE_OK)
        return std::string();
    if (_md5Command == "HASH")
        _hashIsMd5 = _hashIsMd5 || replied(replyTo("OPTS HASH MD5"), '2');
    return md5InReply(_md5Command, replyTo(_md5Command + " " + path), size);
}

// The server's SHA-256 digest of the file, where its FEAT offers XSHA256.
std::string FtpSession::sha256Of(const std::string& path)
{
    if (_digestCommand != "XSHA256")
        return std::string();
    std::vector<std::string> commands;
    if (_listedSinceUpload)
        commands.push_back("*TYPE I");
    commands.push_back("*XSHA256 " + path);
    if (runFtpCommands(commands) != CURLE_OK)
        return std::string();
    const std::string reply = replyTo("XSHA256 " + path);
    if (reply.size() < 4 || reply[0] != '2')
        return std::string();
    return digestIn(reply.substr(4), 64);
}

Outcome FtpSession::moveTo(const std::string& from, const std::string& to)
{
    const CURLcode result = runFtpCommands({ "RNFR " + from, "RNTO " + to });
    return result == CURLE_OK ? Outcome() : fault(result);
}

Outcome FtpSession::writeSmall(const std::string& path, const std::vector<std::string>& folder, const std::string& content)
{
    std::string bytes = content;
    const auto store = [&] {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(bytes.data(), bytes.size(), "rb"), std::fclose);
        if (!file)
            return CURLE_OUT_OF_MEMORY;
        prepare(addressOf(path, false));
        curl_easy_setopt(_curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(_curl, CURLOPT_READDATA, file.get());
        curl_easy_setopt(_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        return perform();
    };
    CURLcode result = store();
    // The destination's folder is made at its first publication.
    if (result == CURLE_UPLOAD_FAILED || result == CURLE_REMOTE_FILE_NOT_FOUND || result == CURLE_REMOTE_ACCESS_DENIED) {
        makeFolders(folder);
        result = store();
    }
    return result == CURLE_OK ? Outcome() : fault(result);
}

} // namespace ftptool
