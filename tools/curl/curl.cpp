// curl: the program's WebDAV request tool: one HTTP request per run, or
// (with "--lines") every request of a publication in one run, over kept-alive
// connections, as publish/WebDAVToolProtocol.h describes.
//
//   curl -u- [-X<method>] [-H<header>]... [-T<file>] [-s] [-v | -o<file>] [--digest]
//        [-y<seconds>] [-m<seconds>] <address>
//   curl -u- --lines [-c<connections>] [-v] [--digest] [-y<seconds>]
//
// "-u-" reads "user:password" from the first line of standard input, so that
// no credential ever stands on a command line. "-T<file>" sends the file
// (PUT); "-X" names another method (PROPFIND, MKCOL, DELETE). "-v" writes a
// trace of the exchange to standard output, with the Authorization header
// left out; "-o" writes the reply body to a file ("/dev/null": nowhere).
// "--digest" uses digest authentication instead of basic. Redirects are not
// followed; only http and https are spoken. "-y" ends a request that moved
// no byte for that many seconds (60 by default), "-m" one that took that
// many seconds in all (none by default); both give status 195. With "-v"
// the reply body is shown up to 64 kB; the rest is read and left out.
//
// Exit status (one rule for every caller):
//   0          a 2xx reply
//   3          bad address (malformed, or not http/https)
//   6          the host name could not be resolved
//   7          no connection to the host
//   9          403 Forbidden or 423 Locked
//   10         401 Unauthorized (wrong user name or password)
//   26         the local file to send could not be read
//   60         the server's certificate was refused
//   99         500 Internal Server Error
//   100        405 or 501 on PROPFIND or MKCOL (no WebDAV there)
//   195        time-out
//   198        507 Insufficient Storage
//   code - 199 other codes from 300 to 349 (302 gives 103)
//   code - 249 other codes from 400 to 439 (404 gives 155)
//   code - 304 other codes from 495 to 559 (503 gives 199)
//   22         any other reply
//   2          usage error; other libcurl failures give libcurl's own number
//              (always below 100)
//
// Standard error says what the exit status cannot: "reply: <code> <reason
// phrase>" with the server's last status line, "authenticate: <scheme>" for
// each scheme a 401 reply offers, and "curl: <libcurl code> <libcurl's
// words>" when the request itself failed.

#include "publish/WebDAVToolProtocol.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace protocol = lq::webdavtool;

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

int debugTrace(CURL*, curl_infotype type, char* data, size_t size, void* stream)
{
    FILE* out = stream ? static_cast<FILE*>(stream) : stdout;
    const char* mark = nullptr;
    switch (type) {
    case CURLINFO_TEXT: mark = "* "; break;
    case CURLINFO_HEADER_IN: mark = "< "; break;
    case CURLINFO_HEADER_OUT: mark = "> "; break;
    default: return 0;
    }
    std::string text(data, size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string lower = line;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (startsWith(lower, "authorization:") || startsWith(lower, "proxy-authorization:"))
            line = line.substr(0, line.find(':') + 1) + " (not shown)";
        if (!line.empty() || type == CURLINFO_HEADER_OUT || type == CURLINFO_HEADER_IN)
            std::fprintf(out, "%s%s\n", mark, line.c_str());
        start = end + 1;
    }
    return 0;
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// What the reply's headers tell of it: its status line and the schemes of
// authentication it offers.
struct ReplyHeaders {
    std::string statusLine;
    std::vector<std::string> schemes;
};

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

size_t readHeader(char* data, size_t size, size_t count, void* target)
{
    auto* headers = static_cast<ReplyHeaders*>(target);
    const std::string line = trimmed(std::string(data, size * count));
    std::string lower = line;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (startsWith(lower, "http/")) {
        // A new reply (after "100 Continue", or a retry with credentials).
        headers->statusLine = line;
        headers->schemes.clear();
    } else if (startsWith(lower, "www-authenticate:")) {
        std::string value = line.substr(std::strlen("www-authenticate:"));
        value.erase(0, value.find_first_not_of(' '));
        headers->schemes.push_back(value.substr(0, value.find(' ')));
    }
    return size * count;
}

// Where a reply body is shown, and how much of it was.
struct Shown {
    FILE* stream = stdout;
    size_t done = 0;
};

// Bytes as a line holds them: every byte but letters, digits and "-._~" as %XX.
std::string escapedBytes(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            line.push_back(c);
        } else {
            line.push_back('%');
            line.push_back(digits[byte >> 4]);
            line.push_back(digits[byte & 15]);
        }
    }
    return line;
}

// The reply body in the trace, up to a bound: a trace is for reading.
size_t showBounded(char* data, size_t size, size_t count, void* target)
{
    constexpr size_t bound = 64 * 1024;
    Shown& shown = *static_cast<Shown*>(target);
    const size_t bytes = size * count;
    if (shown.done < bound) {
        const size_t part = std::min(bytes, bound - shown.done);
        std::fwrite(data, 1, part, shown.stream);
        shown.done += part;
        if (shown.done == bound)
            std::fputs("\n* (the rest of the reply is left out)\n", shown.stream);
    }
    return bytes;
}

// The bounds on a listing's reply (PROPFIND), as the program gives them in
// the environment: its bytes and its entries.
size_t listingBound(const char* name, size_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return *end == 0 && value > 0 ? static_cast<size_t>(value) : fallback;
}

const size_t listingBytes = listingBound("LUMENQUILL_LISTING_BYTES", 8 * 1024 * 1024);
const size_t listingNames = listingBound("LUMENQUILL_LISTING_NAMES", 100000);

// A listing's reply read no further than its bounds: its bytes, and its
// entries, each a "response" element, whose name its opening and its
// closing tag both end with (two to an entry). Past a bound the reply is
// not read further and the request fails, saying why.
struct ListingBody {
    size_t bytes = 0;
    size_t tags = 0;
    // The last bytes of the block before, where a name cut in two begins.
    std::string tail;
    bool passed = false;
    // Where the reply goes besides (the trace, a file): none when null.
    size_t (*onward)(char*, size_t, size_t, void*) = nullptr;
    void* onwardData = nullptr;

    static constexpr std::string_view EntryEnd = "response>";

    void reset(size_t (*to)(char*, size_t, size_t, void*), void* data)
    {
        *this = ListingBody();
        onward = to;
        onwardData = data;
    }
    std::string refusal(const std::string& address) const
    {
        return "The server's listing of " + address + " is longer than " + std::to_string(listingNames) + " entries or " + std::to_string(listingBytes)
            + " bytes, so it was not read further";
    }
};

size_t boundedListing(char* data, size_t size, size_t count, void* target)
{
    auto& body = *static_cast<ListingBody*>(target);
    const size_t given = size * count;
    const std::string seen = body.tail + std::string(data, given);
    for (size_t at = seen.find(ListingBody::EntryEnd); at != std::string::npos; at = seen.find(ListingBody::EntryEnd, at + 1))
        ++body.tags;
    body.tail = seen.substr(seen.size() - std::min(seen.size(), ListingBody::EntryEnd.size() - 1));
    body.bytes += given;
    if (body.bytes > listingBytes || body.tags / 2 > listingNames) {
        // Answering less than was given ends the transfer.
        body.passed = true;
        return 0;
    }
    return body.onward ? body.onward(data, size, count, body.onwardData) : given;
}

using Clock = std::chrono::steady_clock;

// The HTTP code of a status line ("HTTP/1.1 200 OK"); 0 for none.
long codeOf(const std::string& statusLine)
{
    const size_t space = statusLine.find(' ');
    return space == std::string::npos ? 0 : std::strtol(statusLine.c_str() + space + 1, nullptr, 10);
}

// A GET's reply, read no further than the publication's mark can be: a 2xx
// reply up to MostBodyBytes, another reply's body up to MostOtherBodyBytes,
// and a reply that began (a first byte of it came, even of a status line
// that never ends) no longer than the stall bound after the request went
// out. Past a bound the reply is cut: the request ends at once (and its
// connection with it), and the answer says why.
struct SmallBody {
    CURL* easy = nullptr;
    const ReplyHeaders* headers = nullptr;
    std::string bytes;
    size_t otherBytes = 0;
    Clock::time_point asked;
    long stallSeconds = 60;
    // Why the reply was cut; "" while it was not.
    std::string cut;

    void reset(CURL* handle, const ReplyHeaders* replyHeaders, long stall)
    {
        *this = SmallBody();
        easy = handle;
        headers = replyHeaders;
        stallSeconds = stall;
        asked = Clock::now();
    }
    // The HTTP code of the reply; 0 while its status line has not come.
    long code() const { return codeOf(headers->statusLine); }
    // Whether any byte of a reply came.
    bool began() const
    {
        curl_off_t firstByte = 0;
        return code() != 0 || (curl_easy_getinfo(easy, CURLINFO_STARTTRANSFER_TIME_T, &firstByte) == CURLE_OK && firstByte > 0);
    }
};

size_t keepSmallBody(char* data, size_t size, size_t count, void* target)
{
    auto& body = *static_cast<SmallBody*>(target);
    const size_t given = size * count;
    const long code = body.code();
    if (code >= 200 && code < 300) {
        constexpr size_t most = protocol::MostBodyBytes;
        body.bytes.append(data, std::min(given, most + 1 - std::min(body.bytes.size(), most + 1)));
        if (body.bytes.size() > most) {
            body.cut = "the reply is longer than " + std::to_string(most) + " bytes, so it was not read further";
            // Answering less than was given ends the transfer.
            return 0;
        }
    } else if ((body.otherBytes += given) > static_cast<size_t>(protocol::MostOtherBodyBytes)) {
        body.cut = "the reply's body is longer than " + std::to_string(protocol::MostOtherBodyBytes) + " bytes, so it was not read further";
        return 0;
    }
    return given;
}

// Called while the request runs, at least once a second when nothing moves.
int watchSmallBody(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& body = *static_cast<SmallBody*>(target);
    if (Clock::now() - body.asked < std::chrono::seconds(body.stallSeconds) || !body.began())
        return 0;
    body.cut = "the reply did not end within " + std::to_string(body.stallSeconds) + " seconds";
    // Non-zero ends the transfer.
    return 1;
}

// A whole number of seconds from an argument's text; -1 when it is none.
long seconds(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stol(text);
}

int statusOfHTTP(long code, const std::string& method)
{
    return protocol::statusOfHTTP(code, method == protocol::Propfind || method == protocol::MakeCollection);
}

int statusOfCurl(CURLcode code)
{
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return 3;
    case CURLE_COULDNT_RESOLVE_HOST:
        return 6;
    case CURLE_COULDNT_CONNECT:
        return 7;
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
        return 26;
    case CURLE_OPERATION_TIMEDOUT:
        return 195;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return 60;
    default:
        return code < 100 ? static_cast<int>(code) : 22;
    }
}

// ---- A run serving a whole publication ("--lines") ----

// What a run keeps for all its requests.
struct RunOptions {
    std::string user;
    std::string password;
    bool digest = false;
    bool verbose = false;
    long stallSeconds = 60;
    int connections = 1;
};

// One request line: "<verb> <whole seconds> <address>[ <local file>]".
struct Request {
    size_t number = 0;
    std::string verb;
    long wholeSeconds = 0;
    std::string address;
    std::string local;
    bool valid = false;
    // Times it went out on a connection that closed before any reply.
    int tries = 0;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%2F" and the like back to their bytes; other text as it is.
std::string unescaped(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            plain.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            plain.push_back(text[i]);
        }
    }
    return plain;
}

Request parseRequest(const std::string& line, size_t number)
{
    Request request;
    request.number = number;
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= line.size() && fields.size() < 4) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() < 3)
        return request;
    request.verb = fields[0];
    const long whole = seconds(fields[1]);
    request.wholeSeconds = whole < 0 ? 0 : whole;
    request.address = fields[2];
    const bool put = request.verb == protocol::Put;
    if (put && fields.size() == 4)
        request.local = unescaped(fields[3]);
    request.valid = whole >= 0 && !request.address.empty() && (put ? fields.size() == 4 : fields.size() == 3)
        && (put || request.verb == protocol::Propfind || request.verb == protocol::MakeCollection || request.verb == protocol::Delete
            || request.verb == protocol::Get);
    return request;
}

// A line of the reply, on one line whatever the words hold.
std::string oneLine(std::string text)
{
    text = trimmed(text);
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

// One connection's worth of work: an easy handle kept for the whole run, so
// that its connection and its authentication serve request after request.
struct Slot {
    CURL* easy = nullptr;
    bool busy = false;
    // A reply came through this slot: the server takes its connection.
    bool proven = false;
    // The server refused this slot's connection while another served.
    bool retired = false;
    Request request;
    FILE* source = nullptr;
    curl_slist* headerList = nullptr;
    ReplyHeaders replyHeaders;
    Shown shown { stderr, 0 };
    ListingBody listing;
    // A GET's reply.
    SmallBody small;
    char errorText[CURL_ERROR_SIZE] = {};
};

// Failures of a connection itself, before any reply: a server that takes
// fewer connections at once than asked for answers so.
bool refusedConnection(CURLcode result, long code)
{
    switch (result) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return true;
    case CURLE_OK:
        return code == 503 || code == 429;
    default:
        return false;
    }
}

// How often a request goes out again on a connection that closed before any
// reply (after 100, 200, 400 and 800 ms).
constexpr int MostTries = 4;

class Run {
public:
    explicit Run(const RunOptions& options)
        : _options(options)
    {
        _multi = curl_multi_init();
        curl_multi_setopt(_multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(options.connections));
        _slots.resize(static_cast<size_t>(options.connections));
        _mostSlots = _slots.size();
        for (Slot& slot : _slots) {
            slot.easy = curl_easy_init();
            configure(slot);
        }
    }

    ~Run()
    {
        for (Slot& slot : _slots) {
            if (slot.busy)
                curl_multi_remove_handle(_multi, slot.easy);
            release(slot);
            curl_easy_cleanup(slot.easy);
        }
        curl_multi_cleanup(_multi);
    }

    int run()
    {
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        for (;;) {
            readInput();
            takeDueRetries();
            startRequests();
            int running = 0;
            curl_multi_perform(_multi, &running);
            const bool finished = finishRequests();
            writeReplies();
            if (_inputEnded && _pending.empty() && _retries.empty() && !anyBusy() && _replies.empty())
                return 0;
            // A slot that came free takes the next request at once.
            if (finished && !_pending.empty())
                continue;
            curl_waitfd input { STDIN_FILENO, CURL_WAIT_POLLIN, 0 };
            curl_multi_poll(_multi, _inputEnded ? nullptr : &input, _inputEnded ? 0 : 1, pollMilliseconds(), nullptr);
        }
    }

private:
    void configure(Slot& slot)
    {
        CURL* curl = slot.easy;
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(30L, _options.stallSeconds));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, _options.stallSeconds);
        curl_easy_setopt(curl, CURLOPT_USERNAME, _options.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, _options.password.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, _options.digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &slot.replyHeaders);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, slot.errorText);
        curl_easy_setopt(curl, CURLOPT_PRIVATE, &slot);
        if (_options.verbose) {
            curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugTrace);
            curl_easy_setopt(curl, CURLOPT_DEBUGDATA, stderr);
        }
    }

    bool anyBusy() const
    {
        for (const Slot& slot : _slots) {
            if (slot.busy)
                return true;
        }
        return false;
    }

    void readInput()
    {
        char buffer[16384];
        while (!_inputEnded) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) {
                _input.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (got < 0 && errno == EINTR)
                continue;
            _inputEnded = true;
        }
        size_t end;
        while ((end = _input.find('\n')) != std::string::npos) {
            std::string line = _input.substr(0, end);
            _input.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (startsWith(line, protocol::ConnectionsLine) && seconds(line.substr(std::strlen(protocol::ConnectionsLine))) > 0) {
                setMostConnections(seconds(line.substr(std::strlen(protocol::ConnectionsLine))));
                continue;
            }
            _pending.push_back(parseRequest(line, _nextNumber++));
        }
    }

    // The requests from now on take at most that many connections.
    void setMostConnections(long most)
    {
        _mostSlots = static_cast<size_t>(std::clamp<long>(most, 1, static_cast<long>(_slots.size())));
        limitConnections();
    }

    // The multi handle opens no more connections than the slots that serve.
    void limitConnections()
    {
        curl_multi_setopt(_multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(std::max<size_t>(1, servingSlots())));
    }

    // How many slots may work at once: one until the server answered a
    // request that changes something, so that the first request
    // authenticates alone and the first change is made alone (a server may
    // set up its record of locks then: apache makes its lock database, and
    // a change beside the one making it waits a second); then all it takes.
    size_t usableSlots() const
    {
        return _changeAnswered ? _mostSlots : 1;
    }

    // A folder is made alone: the requests before it end first, and those
    // after it wait, so that no file goes into a folder still being made
    // (and the server's lock on its tree is never fought over).
    bool makingFolder() const
    {
        for (const Slot& slot : _slots) {
            if (slot.busy && slot.request.verb == protocol::MakeCollection)
                return true;
        }
        return false;
    }

    // Whether a request under way has the address: one to the same address
    // waits for its answer (the read-back of a file just written).
    bool addressBusy(const std::string& address) const
    {
        for (const Slot& slot : _slots) {
            if (slot.busy && slot.request.address == address)
                return true;
        }
        return false;
    }

    void startRequests()
    {
        const size_t usable = usableSlots();
        for (size_t i = 0; i < usable && !_pending.empty(); ++i) {
            Slot& slot = _slots[i];
            if (slot.busy || slot.retired)
                continue;
            if (makingFolder() || (_pending.front().verb == protocol::MakeCollection && anyBusy()) || addressBusy(_pending.front().address))
                break;
            Request request = _pending.front();
            _pending.pop_front();
            start(slot, request);
        }
    }

    void start(Slot& slot, const Request& request)
    {
        if (!request.valid) {
            _replies[request.number] = std::string(protocol::CurlLine) + std::to_string(static_cast<int>(CURLE_URL_MALFORMAT))
                + " request line not understood\n" + protocol::StatusLine + std::to_string(protocol::UsageError) + "\n";
            return;
        }
        CURL* curl = slot.easy;
        const bool put = request.verb == protocol::Put;
        long long size = 0;
        if (put) {
            slot.source = std::fopen(request.local.c_str(), "rb");
            if (!slot.source || std::fseek(slot.source, 0, SEEK_END) != 0 || (size = std::ftell(slot.source)) < 0) {
                const std::string why = std::strerror(errno);
                release(slot);
                _replies[request.number] = std::string(protocol::CurlLine) + std::to_string(static_cast<int>(CURLE_READ_ERROR)) + " " + oneLine(why)
                    + "\n" + protocol::StatusLine + std::to_string(protocol::Unreadable) + "\n";
                return;
            }
            std::rewind(slot.source);
        }
        slot.request = request;
        slot.replyHeaders = ReplyHeaders();
        slot.shown.done = 0;
        slot.small.reset(curl, &slot.replyHeaders, _options.stallSeconds);
        slot.errorText[0] = '\0';
        curl_easy_setopt(curl, CURLOPT_URL, request.address.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.wholeSeconds);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, put ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, put ? nullptr : request.verb.c_str());
        curl_easy_setopt(curl, CURLOPT_READDATA, slot.source);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(put ? size : -1));
        if (request.verb == protocol::Propfind)
            slot.headerList = curl_slist_append(slot.headerList, "Depth: 0");
        // No wait for "100 Continue": the account went with the first request already.
        if (put)
            slot.headerList = curl_slist_append(slot.headerList, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, slot.headerList);
        if (request.verb == protocol::Propfind) {
            slot.listing.reset(_options.verbose ? showBounded : nullptr, &slot.shown);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, boundedListing);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot.listing);
        } else if (request.verb == protocol::Get) {
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepSmallBody);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot.small);
        } else if (_options.verbose) {
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, showBounded);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot.shown);
        } else {
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        }
        const bool get = request.verb == protocol::Get;
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, get ? 0L : 1L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, get ? watchSmallBody : nullptr);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, get ? &slot.small : nullptr);
        slot.busy = true;
        curl_multi_add_handle(_multi, curl);
    }

    void release(Slot& slot)
    {
        if (slot.source)
            std::fclose(slot.source);
        slot.source = nullptr;
        curl_slist_free_all(slot.headerList);
        slot.headerList = nullptr;
    }

    // Whether a request ended.
    bool finishRequests()
    {
        bool ended = false;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            ended = true;
            Slot* slot = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(_multi, message->easy_handle);
            slot->busy = false;
            release(*slot);
            long code = 0;
            curl_easy_getinfo(slot->easy, CURLINFO_RESPONSE_CODE, &code);
            if (refusedConnection(result, code) && anotherServes(*slot)) {
                // The server takes fewer connections at once: this slot
                // stops, and its request goes to one that serves. (The
                // slots share their connections, so a slot that served
                // before may be the one whose new connection is refused.)
                slot->retired = true;
                limitConnections();
                _pending.push_front(slot->request);
                if (_options.verbose)
                    std::fprintf(stderr, "* connection refused; %zu connection(s) go on\n", servingSlots());
                continue;
            }
            if (refusedConnection(result, code) && slot->proven && slot->replyHeaders.statusLine.empty()
                && slot->request.tries < MostTries) {
                // The connection closed before any reply: a kept-alive one
                // the server ended as the request went out, or a new one it
                // turned away while it still counted the old. The request
                // goes again after a pause that doubles each time.
                Request again = slot->request;
                again.tries += 1;
                _retries.push_back({ Clock::now() + std::chrono::milliseconds(50 << again.tries), again });
                if (_options.verbose)
                    std::fprintf(stderr, "* connection closed before a reply; %s %s goes again\n", again.verb.c_str(), again.address.c_str());
                continue;
            }
            if (slot->request.verb == protocol::Get && result == CURLE_OPERATION_TIMEDOUT && slot->small.cut.empty() && slot->small.began())
                slot->small.cut = "the reply did not end within the time a request may take";
            if (code != 0) {
                slot->proven = true;
                if (slot->request.verb != protocol::Propfind && slot->request.verb != protocol::Get)
                    _changeAnswered = true;
            }
            _replies[slot->request.number] = replyOf(*slot, result, code);
        }
        return ended;
    }

    // Requests whose pause is over go first.
    void takeDueRetries()
    {
        const Clock::time_point now = Clock::now();
        for (auto retry = _retries.begin(); retry != _retries.end();) {
            if (retry->first <= now) {
                _pending.push_front(retry->second);
                retry = _retries.erase(retry);
            } else {
                ++retry;
            }
        }
    }

    // The poll ends by the next retry's time, at most after a second.
    int pollMilliseconds() const
    {
        long long wait = 1000;
        const Clock::time_point now = Clock::now();
        for (const auto& retry : _retries)
            wait = std::min<long long>(wait, std::chrono::duration_cast<std::chrono::milliseconds>(retry.first - now).count() + 1);
        return static_cast<int>(std::max<long long>(wait, 0));
    }

    bool anotherServes(const Slot& slot) const
    {
        for (const Slot& other : _slots) {
            if (&other != &slot && other.proven && !other.retired)
                return true;
        }
        return false;
    }

    // The slots that may serve: those within the most connections that the
    // server did not refuse.
    size_t servingSlots() const
    {
        size_t count = 0;
        for (size_t i = 0; i < _mostSlots; ++i)
            count += _slots[i].retired ? 0 : 1;
        return count;
    }

    std::string replyOf(const Slot& slot, CURLcode result, long code) const
    {
        std::string reply;
        const ReplyHeaders& headers = slot.replyHeaders;
        if (!headers.statusLine.empty()) {
            const size_t space = headers.statusLine.find(' ');
            reply += protocol::ReplyLine + oneLine(space == std::string::npos ? std::string() : headers.statusLine.substr(space + 1)) + "\n";
            if (code == 401) {
                for (const std::string& scheme : headers.schemes)
                    reply += protocol::AuthenticateLine + oneLine(scheme) + "\n";
            }
        }
        int status;
        const bool get = slot.request.verb == protocol::Get;
        if (get && !slot.small.cut.empty()) {
            // Cut by the tool: answered as far as the server's status goes
            // (none came: what came is no mark either), with why.
            reply += protocol::CutLine + oneLine(slot.small.cut) + "\n";
            status = slot.small.code() == 0 ? protocol::Success : statusOfHTTP(slot.small.code(), slot.request.verb);
        } else if (result != CURLE_OK) {
            const bool passed = slot.request.verb == protocol::Propfind && slot.listing.passed;
            reply += protocol::CurlLine + std::to_string(static_cast<int>(result)) + " "
                + oneLine(passed ? slot.listing.refusal(slot.request.address) : slot.errorText[0] ? slot.errorText : curl_easy_strerror(result)) + "\n";
            status = statusOfCurl(result);
        } else {
            status = statusOfHTTP(code, slot.request.verb);
            if (status == protocol::Success && get)
                reply += protocol::BodyLine + escapedBytes(slot.small.bytes) + "\n";
        }
        if (_options.verbose)
            std::fprintf(stderr, "* %s %s: HTTP %ld, status %d\n", slot.request.verb.c_str(), slot.request.address.c_str(), code, status);
        return reply + protocol::StatusLine + std::to_string(status) + "\n";
    }

    // The answers go out in the order of the requests.
    void writeReplies()
    {
        bool wrote = false;
        for (auto next = _replies.find(_nextReply); next != _replies.end(); next = _replies.find(_nextReply)) {
            std::fputs(next->second.c_str(), stdout);
            _replies.erase(next);
            ++_nextReply;
            wrote = true;
        }
        if (wrote)
            std::fflush(stdout);
    }

    const RunOptions& _options;
    CURLM* _multi = nullptr;
    std::vector<Slot> _slots;
    // How many of the slots the requests may take ("connections <n>").
    size_t _mostSlots = 1;
    std::deque<Request> _pending;
    std::deque<std::pair<Clock::time_point, Request>> _retries;
    std::map<size_t, std::string> _replies;
    std::string _input;
    size_t _nextNumber = 0;
    size_t _nextReply = 0;
    bool _inputEnded = false;
    // The server answered a request that changes something.
    bool _changeAnswered = false;
};

// Reads the account, then serves the requests of the input until it ends.
int serveLines(RunOptions options)
{
    std::string line;
    char c;
    ssize_t got;
    while ((got = ::read(STDIN_FILENO, &c, 1)) == 1 && c != '\n')
        line.push_back(c);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const size_t colon = line.find(':');
    options.user = line.substr(0, colon);
    options.password = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    // Replies are written whole, request by request.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status;
    {
        Run run(options);
        status = run.run();
    }
    curl_global_cleanup();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::string method;
    std::vector<std::string> headers;
    std::string upload;
    std::string output;
    std::string address;
    bool verbose = false;
    bool digest = false;
    bool credentialFromInput = false;
    long stallSeconds = 60;
    long wholeSeconds = 0;
    bool lines = false;
    long connections = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-u-")
            credentialFromInput = true;
        else if (startsWith(arg, "-u")) {
            std::fputs("curl: credentials are read from standard input (-u-), never from the command line\n", stderr);
            return 2;
        } else if (startsWith(arg, "-X") && arg.size() > 2)
            method = arg.substr(2);
        else if (startsWith(arg, "-H") && arg.size() > 2)
            headers.push_back(arg.substr(2));
        else if (startsWith(arg, "-T") && arg.size() > 2)
            upload = arg.substr(2);
        else if (startsWith(arg, "-o") && arg.size() > 2)
            output = arg.substr(2);
        else if (arg == "-s")
            ;
        else if (arg == "-v")
            verbose = true;
        else if (arg == "--digest")
            digest = true;
        else if (arg == protocol::LinesOption)
            lines = true;
        else if (startsWith(arg, protocol::ConnectionsOption) && seconds(arg.substr(2)) > 0)
            connections = std::min<long>(protocol::MostConnections, seconds(arg.substr(2)));
        else if ((startsWith(arg, "-y") || startsWith(arg, "-m")) && seconds(arg.substr(2)) > 0)
            (arg[1] == 'y' ? stallSeconds : wholeSeconds) = seconds(arg.substr(2));
        else if (!startsWith(arg, "-") && address.empty())
            address = arg;
        else {
            std::fprintf(stderr, "curl: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (lines && credentialFromInput && address.empty() && method.empty() && headers.empty() && upload.empty() && output.empty())
        return serveLines({ {}, {}, digest, verbose, stallSeconds, static_cast<int>(connections) });
    if (address.empty() || lines) {
        std::fputs("usage: curl -u- [-X<method>] [-H<header>] [-T<file>] [-s] [-v|-o<file>] [--digest] [-y<seconds>] [-m<seconds>] <address>\n"
                   "       curl -u- --lines [-c<connections>] [-v] [--digest] [-y<seconds>]\n", stderr);
        return 2;
    }
    std::string user;
    std::string password;
    if (credentialFromInput) {
        std::string line;
        int c;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        user = line.substr(0, colon);
        password = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    }

    FILE* source = nullptr;
    long long sourceSize = 0;
    if (!upload.empty()) {
        source = std::fopen(upload.c_str(), "rb");
        if (!source || std::fseek(source, 0, SEEK_END) != 0 || (sourceSize = std::ftell(source)) < 0) {
            std::fprintf(stderr, "curl: %d %s\n", static_cast<int>(CURLE_READ_ERROR), std::strerror(errno));
            if (source)
                std::fclose(source);
            return 26;
        }
        std::rewind(source);
    }
    FILE* sink = nullptr;
    if (!output.empty() && output != "/dev/null") {
        sink = std::fopen(output.c_str(), "wb");
        if (!sink) {
            std::fprintf(stderr, "curl: %d %s\n", static_cast<int>(CURLE_WRITE_ERROR), std::strerror(errno));
            if (source)
                std::fclose(source);
            return 23;
        }
    }

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(30L, stallSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    if (wholeSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, wholeSeconds);
    if (credentialFromInput) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
    }
    curl_slist* headerList = nullptr;
    for (const std::string& header : headers)
        headerList = curl_slist_append(headerList, header.c_str());
    if (headerList)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    if (source) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READDATA, source);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(sourceSize));
    }
    if (!method.empty())
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    ReplyHeaders replyHeaders;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &replyHeaders);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    Shown shown;
    ListingBody listing;
    const auto toSink = [](char* data, size_t size, size_t count, void* file) { return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size; };
    if (method == protocol::Propfind) {
        if (sink)
            listing.reset(toSink, sink);
        else
            listing.reset(verbose ? showBounded : nullptr, &shown);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, boundedListing);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    } else if (sink) {
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
    } else if (!verbose) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, showBounded);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &shown);
    }
    if (verbose) {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugTrace);
    }

    const CURLcode result = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    int status;
    if (!replyHeaders.statusLine.empty()) {
        // "HTTP/1.1 507 Insufficient Storage": the code and the server's words.
        const size_t space = replyHeaders.statusLine.find(' ');
        std::fprintf(stderr, "reply: %s\n", space == std::string::npos ? "" : replyHeaders.statusLine.substr(space + 1).c_str());
        if (code == 401)
            for (const std::string& scheme : replyHeaders.schemes)
                std::fprintf(stderr, "authenticate: %s\n", scheme.c_str());
    }
    if (result != CURLE_OK) {
        const std::string words = listing.passed ? listing.refusal(address) : trimmed(errorText[0] ? errorText : curl_easy_strerror(result));
        std::fprintf(stderr, "curl: %d %s\n", static_cast<int>(result), words.c_str());
        status = statusOfCurl(result);
    } else {
        status = statusOfHTTP(code, method.empty() ? (source ? "PUT" : "GET") : method);
    }
    if (verbose)
        std::printf("* HTTP %ld, exit status %d\n", code, status);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    if (source)
        std::fclose(source);
    if (sink)
        std::fclose(sink);
    return status;
}
