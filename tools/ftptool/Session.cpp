#include "Session.h"

#include "LoginsDropped.h"
#include "SftpConnections.h"
#include "RemoteNames.h"
#include "ServerDigest.h"
#include "ServerReplies.h"
#include "ToolOutput.h"
#include "ToolSettings.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <poll.h>

namespace ftptool {

namespace protocol = lq::ftptool;

namespace {

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

} // namespace

Session::Session(bool first)
    : _first(first)
    , _curl(curl_easy_init())
    , _multi(curl_multi_init())
{
}

Session::~Session()
{
    SftpConnections::leave(_channel);
    curl_multi_cleanup(_multi);
    curl_easy_cleanup(_curl);
}

int Session::progress(void* session, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    static_cast<Session*>(session)->showProgress(ultotal, ulnow);
    return 0;
}

void Session::showProgress(curl_off_t ultotal, curl_off_t ulnow)
{
    if (ultotal > 0) {
        const int percent = static_cast<int>(ulnow * 100 / ultotal);
        if (percent != _lastPercent) {
            _lastPercent = percent;
            reply(std::string(protocol::Stat) + " " + std::to_string(percent));
        }
    }
}

size_t Session::readHeader(char* data, size_t size, size_t count, void* session)
{
    static_cast<Session*>(session)->readHeaderLine(std::string(data, size * count));
    return size * count;
}

void Session::readHeaderLine(std::string line)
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

int Session::debugText(CURL*, curl_infotype type, char* data, size_t size, void* session)
{
    static_cast<Session*>(session)->readDebugText(type, std::string(data, size));
    return 0;
}

void Session::readDebugText(curl_infotype type, std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (type == CURLINFO_HEADER_OUT)
        _exchanges.push_back({ text.rfind("PASS ", 0) == 0 ? "PASS" : text, std::string() });
    else if (type == CURLINFO_HEADER_IN && !_exchanges.empty())
        _exchanges.back().reply += text + "\n";
}

// The plain remote path, absolute, for server commands, of a path whose
// components are below the login or root folder.
std::string Session::absoluteOf(const std::vector<std::string>& all) const
{
    std::string path;
    if (!baseIsRoot) {
        path = _entryPath;
        while (!path.empty() && path.back() == '/')
            path.pop_back();
    }
    for (const std::string& part : all)
        path += "/" + part;
    return path;
}

// The same of a path below the base folder.
std::string Session::absolutePath(const std::vector<std::string>& parts) const
{
    std::vector<std::string> all = baseParts;
    all.insert(all.end(), parts.begin(), parts.end());
    return absoluteOf(all);
}

// The lines of the reply to the command in the request that just ran; ""
// when it was not sent.
std::string Session::wholeReplyTo(const std::string& command) const
{
    for (auto exchange = _exchanges.rbegin(); exchange != _exchanges.rend(); ++exchange) {
        if (exchange->command == command)
            return exchange->reply;
    }
    return std::string();
}

// The last line of the same.
std::string Session::replyTo(const std::string& command) const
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
CURLcode Session::perform()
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
bool Session::keptConnectionServes()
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

void Session::prepare(const std::string& url)
{
    keptConnectionServes();
    curl_easy_reset(_curl);
    _errorText[0] = 0;
    _serverLine.clear();
    _firstLine.clear();
    _exchanges.clear();
    _closeFailed = false;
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
    // Every FTP request names its file or folder by its whole path: the
    // session never changes folder, and no request spends commands on it.
    curl_easy_setopt(_curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
}

// The answer to a failed command: "-ERR <libcurl code> <reply> <words>".
std::string Session::failure(CURLcode code)
{
    std::string curlWords = _errorText[0] ? _errorText : curl_easy_strerror(code);
    while (!curlWords.empty() && (curlWords.back() == '\n' || curlWords.back() == '\r'))
        curlWords.pop_back();
    long replyCode = 0;
    std::string words = curlWords;
    if (sftp) {
        // The words of an SFTP failure end with "(<status>/<libssh2 code>)".
        const size_t open = curlWords.rfind('(');
        const size_t slash = curlWords.find('/', open == std::string::npos ? curlWords.size() : open);
        if (open != std::string::npos && slash != std::string::npos)
            replyCode = std::strtol(curlWords.c_str() + open + 1, nullptr, 10);
    } else {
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
    }
    return std::string(protocol::Err) + " " + std::to_string(static_cast<int>(code)) + " " + std::to_string(replyCode) + " " + words;
}

// Logs the session in: "+OK CONNECT", or the failure.
std::string Session::connect()
{
    if (host.empty())
        return failure(CURLE_URL_MALFORMAT, "No host given");
    if (sftp)
        return sftpConnect();
    prepare("ftp://" + host + "/");
    curl_easy_setopt(_curl, CURLOPT_NOBODY, 1L);
    // The FTP server's features tell the digests it offers.
    curl_slist* features = curl_slist_append(nullptr, "*FEAT");
    curl_easy_setopt(_curl, CURLOPT_QUOTE, features);
    _loggingIn = !_first;
    const CURLcode result = perform();
    _loggingIn = false;
    curl_easy_setopt(_curl, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(features);
    if (result != CURLE_OK)
        return failure(result);
    std::string offered;
    for (const CommandBatch::Exchange& exchange : _exchanges)
        if (exchange.command == "FEAT")
            offered = exchange.reply;
    _digestCommand = chooseDigest(offered);
    _listsFacts = listsSizeAndTime(offered);
    _setsTimes = offersFeature(offered, "MFMT");
    char* path = nullptr;
    if (curl_easy_getinfo(_curl, CURLINFO_FTP_ENTRY_PATH, &path) == CURLE_OK && path)
        _entryPath = path;
    if (_entryPath.empty())
        _entryPath = "/";
    _connected = true;
    return answered(protocol::Connect);
}

// Runs the server commands (each may begin with "*": its failure is
// ignored) in a request for the address; answers libcurl's result.
CURLcode Session::runCommandsAt(const std::string& address, const std::vector<std::string>& commands)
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
CURLcode Session::runFtpCommands(const std::vector<std::string>& commands)
{
    if (!keptConnectionServes())
        return runCommandsAt(addressOf({}, true), commands);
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

// Removes a remote file (its plain absolute path).
CURLcode Session::removeFile(const std::string& path)
{
    return sftp ? sftpRemove(path) : runFtpCommands({ removeCommand(path, false) });
}

std::string Session::failure(CURLcode code, const std::string& words)
{
    return ftptool::failure(code, words);
}

} // namespace ftptool
