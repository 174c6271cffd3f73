#include "curl/RequestRun.h"

#include "curl/CurlFailures.h"
#include "curl/CurlTrace.h"
#include "curl/ReadBackReply.h"
#include "curl/ReplyLines.h"
#include "curl/RequestLimits.h"
#include "ftptool/CurlCodes.h"
#include "publish/WebDAVToolProtocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace curltool {

namespace {

namespace protocol = lq::webdavtool;
using lq::ftptool::Failure;

// How often a request goes out again on a connection that closed before any
// reply (after 100, 200, 400 and 800 ms).
constexpr int MostTries = 4;

// A connection that went, not one never made.
bool brokeOff(CURLcode result)
{
    return result == CURLE_GOT_NOTHING || result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR;
}

// The proofs of a DELETE ("<md5>:<size>[:<sha256>]", "," between them), as
// the check of a file's bytes takes them (ftptool::readProofs): a text of
// another shape gives none, and the file is then no one's the check can
// prove.
std::vector<ftptool::RemovalProof> proofsOf(const std::string& text)
{
    std::vector<ftptool::RemovalProof> proofs;
    if (!ftptool::readProofs(text, &proofs))
        proofs.clear();
    return proofs;
}

// The most bytes libcurl reads at once of a file read back (its largest).
constexpr long ReadBackBufferBytes = 512 * 1024;

// What a LOCK asks for: the file alone, written by nobody else for a minute
// (a run killed while it holds the lock leaves the file locked that long).
constexpr const char* LockBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
                                 "<D:locktype><D:write/></D:locktype><D:owner>Lumenquill</D:owner></D:lockinfo>\n";

// What a LIST asks of each member of the folder: its resource type alone,
// the least a server answers with its name.
constexpr const char* ListBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/></D:prop></D:propfind>\n";

// A lock token as a LOCK's reply gives it, "<...>", with nothing a header
// line could not carry.
bool isLockToken(const std::string& token)
{
    return token.size() > 2 && token.front() == '<' && token.back() == '>'
        && std::none_of(token.begin(), token.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

} // namespace

RequestRun::RequestRun(const RunOptions& options)
    : _options(options)
{
    _multi = curl_multi_init();
    curl_multi_setopt(_multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(options.connections));
    _slots.resize(static_cast<size_t>(options.connections));
    _mostSlots = _slots.size();
    for (RequestSlot& slot : _slots) {
        slot.easy = curl_easy_init();
        configure(slot);
    }
}

RequestRun::~RequestRun()
{
    for (RequestSlot& slot : _slots) {
        if (slot.busy)
            curl_multi_remove_handle(_multi, slot.easy);
        release(slot);
        curl_easy_cleanup(slot.easy);
    }
    curl_multi_cleanup(_multi);
}

int RequestRun::run()
{
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    for (;;) {
        readInput();
        takeDueRetries();
        startRequests();
        int running = 0;
        curl_multi_perform(_multi, &running);
        const bool finished = finishRequests();
        tellSent();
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

void RequestRun::configure(RequestSlot& slot)
{
    CURL* curl = slot.easy;
    limitRequest(curl, _options.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_USERNAME, _options.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, _options.password.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, _options.digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, RequestSlot::takeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &slot);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, slot.errorText);
    curl_easy_setopt(curl, CURLOPT_PRIVATE, &slot);
    // The run knows its connections, to tell how far a PUT's bytes went.
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
    slot.shows = _options.verbose;
    slot.stallSeconds = _options.stallSeconds;
    if (_options.verbose) {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugTrace);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, stderr);
    }
}

bool RequestRun::anyBusy() const
{
    return std::any_of(_slots.begin(), _slots.end(), [](const RequestSlot& slot) { return slot.busy; });
}

void RequestRun::readInput()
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
        if (line.rfind(protocol::ConnectionsLine, 0) == 0 && seconds(line.substr(std::strlen(protocol::ConnectionsLine))) > 0) {
            setMostConnections(seconds(line.substr(std::strlen(protocol::ConnectionsLine))));
            continue;
        }
        if (line == protocol::StopLine) {
            stop();
            continue;
        }
        const RequestLine request = RequestLine::read(line, _nextNumber++);
        if (_stopped)
            answerStopped(request);
        else
            _pending.push_back(request);
    }
}

void RequestRun::stop()
{
    _stopped = true;
    for (const RequestLine& request : _pending)
        answerStopped(request);
    _pending.clear();
    for (const auto& retry : _retries)
        answerStopped(retry.second);
    _retries.clear();
    for (RequestSlot& slot : _slots) {
        if (!slot.busy)
            continue;
        // Nothing is changed before the DELETE itself: a lock taken on the
        // way lapses within its minute.
        bool untaken = slot.step == RequestSlot::Step::AskingForFolder || slot.step == RequestSlot::Step::ReadingBack
            || slot.step == RequestSlot::Step::Locking || slot.step == RequestSlot::Step::ReadingBackLocked;
        if (slot.source) {
            // A PUT: the server keeps nothing of a body that did not wholly come.
            struct stat file {};
            curl_off_t sent = 0;
            untaken = curl_easy_getinfo(slot.easy, CURLINFO_SIZE_UPLOAD_T, &sent) != CURLE_OK
                || ::fstat(::fileno(slot.source), &file) != 0 || sent < static_cast<curl_off_t>(file.st_size);
        }
        if (!untaken)
            continue;
        curl_multi_remove_handle(_multi, slot.easy);
        slot.busy = false;
        release(slot);
        answerStopped(slot.request);
    }
}

void RequestRun::answerStopped(const RequestLine& request)
{
    RequestAnswer answer;
    answer.failure = Failure::Refused;
    answer.failureWords = "not made: the publication was cancelled";
    answer.status = protocol::Failed;
    _replies[request.number] = answer.lines();
}

void RequestRun::setMostConnections(long most)
{
    _mostSlots = static_cast<size_t>(std::clamp<long>(most, 1, static_cast<long>(_slots.size())));
    limitConnections();
}

void RequestRun::limitConnections()
{
    curl_multi_setopt(_multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(std::max<size_t>(1, servingSlots())));
}

// How many slots may work at once: one until the server answered a request
// that changes something, so that the first request authenticates alone
// and the first change is made alone (a server may set up its record of
// locks then: apache makes its lock database, and a change beside the one
// making it waits a second); then all it takes.
size_t RequestRun::usableSlots() const
{
    return _changeAnswered ? _mostSlots : 1;
}

// A folder is made alone: the requests before it end first, and those after
// it wait, so that no file goes into a folder still being made (and the
// server's lock on its tree is never fought over).
bool RequestRun::makingFolder() const
{
    return std::any_of(_slots.begin(), _slots.end(),
        [](const RequestSlot& slot) { return slot.busy && slot.request.verb == protocol::MakeCollection; });
}

// Whether a request under way has the address: one to the same address
// waits for its answer (the read-back of a file just written).
bool RequestRun::addressBusy(const std::string& address) const
{
    return std::any_of(_slots.begin(), _slots.end(), [&](const RequestSlot& slot) { return slot.busy && slot.request.address == address; });
}

void RequestRun::startRequests()
{
    const size_t usable = usableSlots();
    for (size_t i = 0; i < usable && !_pending.empty(); ++i) {
        RequestSlot& slot = _slots[i];
        if (slot.busy || slot.retired)
            continue;
        if (makingFolder() || (_pending.front().verb == protocol::MakeCollection && anyBusy()) || addressBusy(_pending.front().address))
            break;
        RequestLine request = _pending.front();
        _pending.pop_front();
        start(slot, request, request.verb == protocol::Delete ? RequestSlot::Step::AskingForFolder : RequestSlot::Step::Plain);
    }
}

void RequestRun::start(RequestSlot& slot, const RequestLine& request, RequestSlot::Step step)
{
    if (!request.valid) {
        RequestAnswer answer;
        answer.failure = Failure::Refused;
        answer.failureWords = "request line not understood";
        answer.status = protocol::UsageError;
        _replies[request.number] = answer.lines();
        return;
    }
    CURL* curl = slot.easy;
    const bool put = request.verb == protocol::Put || request.verb == protocol::PutNew;
    long long size = 0;
    if (put) {
        slot.source = std::fopen(request.local.c_str(), "rb");
        if (!slot.source || std::fseek(slot.source, 0, SEEK_END) != 0 || (size = std::ftell(slot.source)) < 0) {
            RequestAnswer answer;
            answer.failure = Failure::Unreadable;
            answer.failureWords = std::strerror(errno);
            answer.status = protocol::Unreadable;
            release(slot);
            _replies[request.number] = answer.lines();
            return;
        }
        std::rewind(slot.source);
    }
    // A DELETE asks first whether the path is a folder: a PROPFIND of it
    // alone; a file held on proof is read back before it goes, under a lock
    // where the reply gave no strong tag for the DELETE to name.
    const bool asking = step == RequestSlot::Step::AskingForFolder;
    const bool readingBack = step == RequestSlot::Step::ReadingBack || step == RequestSlot::Step::ReadingBackLocked;
    const bool locking = step == RequestSlot::Step::Locking;
    const bool unlocking = step == RequestSlot::Step::Unlocking;
    const bool listing = request.verb == protocol::List;
    const std::string verb = asking || listing ? std::string(protocol::Propfind)
        : readingBack                           ? std::string(protocol::Get)
        : locking                               ? std::string("LOCK")
        : unlocking                             ? std::string("UNLOCK")
        : put                                   ? std::string(protocol::Put)
        : request.verb == protocol::MoveNew     ? std::string(protocol::Move)
                                                : request.verb;
    slot.request = request;
    slot.step = step;
    slot.replyHeaders = ReplyHeaders();
    slot.shown.done = 0;
    slot.listing = ListingBounds::fromEnvironment();
    slot.listed.clear();
    slot.mark = MarkReply();
    slot.folderAnswer = PropfindAnswer();
    slot.folderReading = PropfindAnswer::Reading();
    // A DELETE's own state lasts from its question to its answer.
    if (asking || request.verb != protocol::Delete) {
        slot.describedSize = -1;
        slot.describedEtag.clear();
        slot.ifMatch.clear();
        slot.lockToken.clear();
        slot.leftFailure.reset();
        slot.leftWords.clear();
        slot.check.reset();
    }
    // Each read back is checked afresh, against the size described.
    slot.readBackEnded = false;
    slot.digesting.reset();
    if (readingBack) {
        slot.check = std::make_unique<ftptool::RemovalCheck>(proofsOf(request.proofs));
        slot.check->bySize(slot.describedSize);
        slot.digesting = std::make_unique<ftptool::ReadBackDigest>(*slot.check);
    }
    slot.asked = Clock::now();
    slot.errorText[0] = '\0';
    slot.toldSent = 0;
    slot.toldAt = slot.asked;
    curl_easy_setopt(curl, CURLOPT_URL, request.address.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.wholeSeconds);
    // A file read back comes in large reads, few turns of the run's loop.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, readingBack ? ReadBackBufferBytes : static_cast<long>(CURL_MAX_WRITE_SIZE));
    // No body goes but a PUT's file and a LOCK's request.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, put ? 1L : 0L);
    if (locking || listing) {
        const char* body = locking ? LockBody : ListBody;
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(body)));
    }
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, put ? nullptr : verb.c_str());
    slot.sourceRead = 0;
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, RequestSlot::readSource);
    curl_easy_setopt(curl, CURLOPT_READDATA, &slot);
    curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, RequestSlot::seekSource);
    curl_easy_setopt(curl, CURLOPT_SEEKDATA, &slot);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(put ? size : -1));
    if (verb == protocol::Propfind)
        slot.headerList = curl_slist_append(slot.headerList, listing ? "Depth: 1" : "Depth: 0");
    // A read-back asks the server itself, past any cache, for the bytes as
    // they are.
    if (readingBack) {
        slot.headerList = curl_slist_append(slot.headerList, "Cache-Control: no-cache");
        slot.headerList = curl_slist_append(slot.headerList, "Pragma: no-cache");
        slot.headerList = curl_slist_append(slot.headerList, "Accept-Encoding: identity");
    }
    if (locking || listing)
        slot.headerList = curl_slist_append(slot.headerList, "Content-Type: application/xml; charset=utf-8");
    if (locking) {
        slot.headerList = curl_slist_append(slot.headerList, "Depth: 0");
        slot.headerList = curl_slist_append(slot.headerList, "Timeout: Second-60");
    }
    if (unlocking)
        slot.headerList = curl_slist_append(slot.headerList, ("Lock-Token: " + slot.lockToken).c_str());
    // A DELETE of a file held on proof removes only the file that was read
    // back: the one of the tag it had then, or the one under its lock.
    if (request.verb == protocol::Delete && step == RequestSlot::Step::Plain) {
        if (!slot.ifMatch.empty())
            slot.headerList = curl_slist_append(slot.headerList, ("If-Match: " + slot.ifMatch).c_str());
        // The lock's token tagged with the file it is of: a token without
        // its resource stands for the folder above too, which holds no lock.
        if (!slot.lockToken.empty())
            slot.headerList = curl_slist_append(slot.headerList, ("If: <" + request.address + "> (" + slot.lockToken + ")").c_str());
    }
    // No wait for "100 Continue": the account went with the first request already.
    if (put)
        slot.headerList = curl_slist_append(slot.headerList, "Expect:");
    // A file made only where the server holds none under its name.
    if (request.verb == protocol::PutNew)
        slot.headerList = curl_slist_append(slot.headerList, "If-None-Match: *");
    // MOVENEW takes the destination only where it holds nothing.
    if (request.verb == protocol::Move || request.verb == protocol::MoveNew) {
        slot.headerList = curl_slist_append(slot.headerList, ("Destination: " + request.destination).c_str());
        slot.headerList = curl_slist_append(slot.headerList, request.verb == protocol::Move ? "Overwrite: T" : "Overwrite: F");
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, slot.headerList);
    if (asking) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, RequestSlot::takeFolderAnswer);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot);
    } else if (readingBack) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, RequestSlot::takeReadBack);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot);
    } else if (listing) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, RequestSlot::takeFolderListing);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot);
    } else if (verb == protocol::Propfind) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, RequestSlot::takeListing);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot);
    } else if (verb == protocol::Get) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, RequestSlot::takeMarkReply);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot);
    } else if (_options.verbose) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, showBounded);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &slot.shown);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    }
    const bool get = verb == protocol::Get && !readingBack;
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, get ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, get ? RequestSlot::watchMarkReply : nullptr);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, get ? &slot : nullptr);
    slot.busy = true;
    curl_multi_add_handle(_multi, curl);
}

void RequestRun::release(RequestSlot& slot)
{
    if (slot.source)
        std::fclose(slot.source);
    slot.source = nullptr;
    curl_slist_free_all(slot.headerList);
    slot.headerList = nullptr;
}

bool RequestRun::finishRequests()
{
    bool ended = false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        ended = true;
        RequestSlot* slot = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(_multi, message->easy_handle);
        slot->busy = false;
        release(*slot);
        long code = 0;
        curl_easy_getinfo(slot->easy, CURLINFO_RESPONSE_CODE, &code);
        // libcurl sends a request again on a new connection where the kept
        // one died under it: a PUT whose file went out in part, then found
        // no server, went out on a connection that broke.
        if (result == CURLE_COULDNT_CONNECT && slot->sourceRead > 0)
            slot->request.broke = true;
        if (refusedConnection(result, code) && anotherServes(*slot)) {
            // The server takes fewer connections at once: this slot stops,
            // and its request goes to one that serves. (The slots share
            // their connections, so a slot that served before may be the
            // one whose new connection is refused.)
            slot->retired = true;
            limitConnections();
            RequestLine again = slot->request;
            again.broke = again.broke || brokeOff(result);
            if (again.broke)
                _brokeUnanswered.insert(again.number);
            if (_stopped)
                answerStopped(again);
            else
                _pending.push_front(again);
            if (_options.verbose)
                std::fprintf(stderr, "* connection refused; %zu connection(s) go on\n", servingSlots());
            continue;
        }
        if (refusedConnection(result, code) && slot->proven && slot->replyHeaders.statusLine.empty() && slot->request.tries < MostTries) {
            // The connection closed before any reply: a kept-alive one the
            // server ended as the request went out, or a new one it turned
            // away while it still counted the old. The request goes again
            // after a pause that doubles each time.
            RequestLine again = slot->request;
            again.tries += 1;
            again.broke = again.broke || brokeOff(result);
            if (again.broke)
                _brokeUnanswered.insert(again.number);
            if (_stopped) {
                answerStopped(again);
                continue;
            }
            _retries.push_back({ Clock::now() + std::chrono::milliseconds(50 << again.tries), again });
            if (_options.verbose)
                std::fprintf(stderr, "* connection closed before a reply; %s %s goes again\n", again.verb.c_str(), again.address.c_str());
            continue;
        }
        if (slot->step == RequestSlot::Step::AskingForFolder && result == CURLE_OK) {
            if (code != 0)
                slot->proven = true;
            // Only a path the server describes as a file is deleted; a
            // folder stays with what it holds, nothing there is gone
            // already, and a path the server would not describe (a refusal,
            // an answer of another kind, too long, or about another path)
            // is left as it is.
            slot->folderReading
                = slot->folderAnswer.about(code, slot->replyHeaders.codeAndReason(), slot->request.address, slot->replyHeaders.location);
            if (slot->folderReading.kind == PropfindAnswer::Kind::File && _stopped) {
                answerStopped(slot->request);
                continue;
            }
            if (slot->folderReading.kind == PropfindAnswer::Kind::File && !slot->request.proofs.empty()) {
                // A size no proof has rules the file out without a byte read.
                slot->describedSize = slot->folderReading.size;
                slot->describedEtag = slot->folderReading.etag;
                ftptool::RemovalCheck sized(proofsOf(slot->request.proofs));
                if (sized.bySize(slot->describedSize) == ftptool::RemovalCheck::Verdict::NotOurs) {
                    slot->leftFailure = Failure::NotOurs;
                    slot->leftWords = "the server holds " + sized.words() + " there, not the one sent";
                    _replies[slot->request.number] = answerOf(*slot, result, code);
                    continue;
                }
            }
            if (slot->folderReading.kind == PropfindAnswer::Kind::File) {
                start(*slot, slot->request, slot->request.proofs.empty() ? RequestSlot::Step::Plain : RequestSlot::Step::ReadingBack);
                continue;
            }
        }
        if (readBackDecided(*slot, result, code))
            continue;
        if (slot->request.verb == protocol::Get && result == CURLE_OPERATION_TIMEDOUT && slot->mark.cut().empty() && slot->replyBegan())
            slot->mark.cutFor("the reply did not end within the time a request may take");
        if (code != 0) {
            slot->proven = true;
            if (slot->request.verb != protocol::Propfind && slot->request.verb != protocol::Get && slot->request.verb != protocol::List)
                _changeAnswered = true;
        }
        _replies[slot->request.number] = answerOf(*slot, result, code);
        // The request whose connection broke tells why the run stops: its
        // answer goes at once, and another that failed on its way waits.
        if (result != CURLE_OK && !slot->request.broke && !brokeOff(result))
            _afterThoseBefore.insert(slot->request.number);
    }
    return ended;
}

// What a file held on proof is, once its bytes were read back (or a lock
// or an unlock was answered): the run's bytes go, under the tag the reply
// gave or under a lock; a file that stays is answered, unlocked first where
// it was locked. False where the request's answer is told as any other's
// (a file gone, a connection that failed).
bool RequestRun::readBackDecided(RequestSlot& slot, CURLcode result, long code)
{
    using Verdict = ftptool::RemovalCheck::Verdict;
    const auto leave = [&](Failure failure, std::string words) {
        slot.leftFailure = failure;
        slot.leftWords = std::move(words);
        if (!slot.lockToken.empty() && !_stopped) {
            start(slot, slot.request, RequestSlot::Step::Unlocking);
            return true;
        }
        _replies[slot.request.number] = answerOf(slot, result, code);
        return true;
    };
    // Every byte read was taken by the check before it is asked.
    if (slot.digesting) {
        slot.digesting->finish();
        slot.digesting.reset();
    }
    switch (slot.step) {
    case RequestSlot::Step::Unlocking:
        // Whatever the unlock found, the lock lapses within its minute.
        _replies[slot.request.number] = answerOf(slot, result, code);
        return true;
    case RequestSlot::Step::Locking:
        if (result != CURLE_OK || code == 404)
            return false;
        if ((code == 200 || code == 201) && isLockToken(slot.replyHeaders.lockToken)) {
            slot.lockToken = slot.replyHeaders.lockToken;
            if (_stopped)
                return leave(Failure::Refused, "not made: the publication was cancelled");
            start(slot, slot.request, RequestSlot::Step::ReadingBackLocked);
            return true;
        }
        return leave(Failure::NotReadBack,
            "the server gave no strong tag by which it is removed only as it was read back, and "
                + (code == 423 ? std::string("another holds a lock on it") : "would not lock it (" + slot.replyHeaders.codeAndReason() + ")"));
    case RequestSlot::Step::ReadingBack:
    case RequestSlot::Step::ReadingBackLocked:
        break;
    default:
        return false;
    }
    // Gone since it was described, or a connection that failed: told as
    // the request's own answer.
    if (code == 404 || (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && slot.readBackEnded) && (brokeOff(result) || code == 0)))
        return false;
    if (const std::string garbled = notTheFilesBytes(code, slot.replyHeaders, slot.describedEtag); !garbled.empty())
        return leave(Failure::NotReadBack, garbled);
    const bool whole = result == CURLE_OK || (result == CURLE_WRITE_ERROR && slot.readBackEnded);
    const Verdict verdict = slot.check->afterRead(whole, slot.errorText[0] ? slot.errorText : curl_easy_strerror(result));
    if (verdict == Verdict::NotOurs)
        return leave(Failure::NotOurs, "the server holds " + slot.check->words() + " there, not the one sent");
    if (verdict != Verdict::Ours)
        return leave(Failure::NotReadBack, slot.check->words());
    // The run's bytes: the DELETE goes, naming what was read.
    if (_stopped)
        return leave(Failure::Refused, "not made: the publication was cancelled");
    if (slot.step == RequestSlot::Step::ReadingBack && isStrongEtag(slot.replyHeaders.etag)) {
        slot.ifMatch = slot.replyHeaders.etag;
        start(slot, slot.request, RequestSlot::Step::Plain);
    } else if (slot.step == RequestSlot::Step::ReadingBack) {
        start(slot, slot.request, RequestSlot::Step::Locking);
    } else {
        start(slot, slot.request, RequestSlot::Step::Plain);
    }
    return true;
}

void RequestRun::takeDueRetries()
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
int RequestRun::pollMilliseconds() const
{
    long long wait = 1000;
    const Clock::time_point now = Clock::now();
    for (const auto& retry : _retries)
        wait = std::min<long long>(wait, std::chrono::duration_cast<std::chrono::milliseconds>(retry.first - now).count() + 1);
    return static_cast<int>(std::max<long long>(wait, 0));
}

bool RequestRun::anotherServes(const RequestSlot& slot) const
{
    return std::any_of(_slots.begin(), _slots.end(), [&](const RequestSlot& other) { return &other != &slot && other.proven && !other.retired; });
}

// The slots that may serve: those within the most connections that the
// server did not refuse.
size_t RequestRun::servingSlots() const
{
    size_t count = 0;
    for (size_t i = 0; i < _mostSlots; ++i)
        count += _slots[i].retired ? 0 : 1;
    return count;
}

std::string RequestRun::answerOf(const RequestSlot& slot, CURLcode result, long code) const
{
    RequestAnswer answer;
    const bool asking = slot.step == RequestSlot::Step::AskingForFolder;
    const bool readingBack = slot.step == RequestSlot::Step::ReadingBack || slot.step == RequestSlot::Step::ReadingBackLocked;
    // The question's reply is not the DELETE's: only its answer is told;
    // nor are the read-back's and the lock's.
    answer.replied = !slot.replyHeaders.statusLine.empty() && !(asking && result == CURLE_OK) && (slot.step == RequestSlot::Step::Plain || asking);
    answer.reply = slot.replyHeaders.codeAndReason();
    answer.unauthorized = code == 401;
    answer.schemes = slot.replyHeaders.schemes;
    const bool get = slot.request.verb == protocol::Get;
    // A file held on proof that stays: it is not the one sent, or nothing
    // told whether it is.
    const bool provenDelete = slot.request.verb == protocol::Delete && slot.step == RequestSlot::Step::Plain
        && (!slot.ifMatch.empty() || !slot.lockToken.empty()) && result == CURLE_OK;
    if (slot.leftFailure) {
        answer.failure = slot.leftFailure;
        answer.failureWords = slot.leftWords;
        answer.status = protocol::Failed;
    } else if (provenDelete && (code == 412 || code == 423)) {
        // The file changed, or another holds it locked, after it was read back.
        answer.failure = Failure::NotReadBack;
        answer.failureWords = code == 412 ? "it changed on the server after it was read back, so it was left as it is"
                                          : "another holds a lock on it on the server, so it was left as it is";
        answer.status = protocol::Failed;
    } else if (get && !slot.mark.cut().empty()) {
        // Cut by the tool: answered as far as the server's status goes (none
        // came: what came is no mark either), with why.
        answer.cut = slot.mark.cut();
        const long status = slot.replyHeaders.code();
        answer.status = status == 0 ? protocol::Success : statusOfReply(status, slot.request.verb);
    } else if ((readingBack || slot.step == RequestSlot::Step::Locking) && code == 404) {
        // Gone since it was described: nothing is left to remove.
        answer.status = statusOfReply(404, slot.request.verb);
    } else if (result != CURLE_OK) {
        const bool passed = (slot.request.verb == protocol::Propfind || slot.request.verb == protocol::List) && slot.listing.passed();
        // A request that went out on a connection that broke, and whose
        // next try found no server, lost its connection on the way.
        answer.failure = passed ? Failure::ListingUnbounded
            : (result == CURLE_COULDNT_CONNECT && slot.request.broke) ? Failure::ConnectionLost
                                                                       : ftptool::failureOfCurlCode(result);
        answer.failureWords = passed ? slot.listing.refusal(slot.request.address) : slot.errorText[0] ? slot.errorText : curl_easy_strerror(result);
        answer.status = statusOf(*answer.failure);
    } else if (asking && slot.folderReading.kind == PropfindAnswer::Kind::Missing) {
        answer.status = statusOfReply(404, slot.request.verb);
    } else if (asking && slot.folderReading.kind == PropfindAnswer::Kind::Folder) {
        // A folder: it stays, and so does what it holds.
        answer.failure = Failure::IsFolder;
        answer.failureWords = "the path is a folder on the server";
        answer.status = protocol::Failed;
    } else if (asking) {
        answer.failure = Failure::Undescribed;
        answer.failureWords = slot.folderReading.why;
        answer.status = protocol::Failed;
    } else if (slot.request.verb == protocol::List) {
        // As a PROPFIND of the folder, and the names its members have.
        answer.status = statusOfReply(code, protocol::Propfind);
        if (answer.status == protocol::Success)
            answer.names = namesInListing(slot.listed, slot.request.address);
    } else {
        answer.status = statusOfReply(code, slot.request.verb);
        if (answer.status == protocol::Success && get)
            answer.body = slot.mark.bytes();
    }
    if (_options.verbose)
        std::fprintf(stderr, "* %s %s: HTTP %ld, status %d\n", slot.request.verb.c_str(), slot.request.address.c_str(), code, answer.status);
    return answer.lines();
}

// The answers go out in the order of the requests, or as they come, each
// named by its request.
void RequestRun::writeReplies()
{
    bool wrote = false;
    if (_options.asAnswered) {
        // A request that failed on its way (no connection, a refusal) is
        // answered after those before it, and after every request whose
        // connection broke and that went again: a server gone is told by
        // the first request it broke off, not by one that came later and
        // found nothing there.
        for (auto next = _replies.begin(); next != _replies.end();) {
            if (_afterThoseBefore.count(next->first) && (next->first != _nextReply || !_brokeUnanswered.empty())) {
                ++next;
                continue;
            }
            const size_t number = next->first;
            std::fputs((protocol::AnswerLine + std::to_string(number) + "\n").c_str(), stdout);
            std::fputs(next->second.c_str(), stdout);
            wrote = true;
            _afterThoseBefore.erase(number);
            const bool brokeTold = _brokeUnanswered.erase(number) > 0;
            _written.insert(number);
            _replies.erase(next);
            const size_t before = _nextReply;
            while (_written.erase(_nextReply))
                ++_nextReply;
            // A request answered at the front, or one whose connection
            // broke, may free one held for it.
            next = _nextReply != before || brokeTold ? _replies.begin() : _replies.upper_bound(number);
        }
        if (wrote)
            std::fflush(stdout);
        return;
    }
    for (auto next = _replies.find(_nextReply); next != _replies.end(); next = _replies.find(_nextReply)) {
        std::fputs(next->second.c_str(), stdout);
        _replies.erase(next);
        ++_nextReply;
        wrote = true;
    }
    if (wrote)
        std::fflush(stdout);
}

curl_socket_t RequestRun::openSocket(void* run, curlsocktype, curl_sockaddr* address)
{
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        static_cast<RequestRun*>(run)->_sockets.insert(socket);
    return socket;
}

int RequestRun::closeSocket(void* run, curl_socket_t socket)
{
    static_cast<RequestRun*>(run)->_sockets.erase(socket);
    return ::close(socket);
}

curl_socket_t RequestRun::socketOnPort(long port) const
{
    for (const curl_socket_t socket : _sockets) {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            continue;
        const long local = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port)
            : address.ss_family == AF_INET                ? ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port)
                                                          : -1;
        if (local == port)
            return socket;
    }
    return CURL_SOCKET_BAD;
}

void RequestRun::tellSent()
{
    if (!_options.asAnswered)
        return;
    // A few lines a second at most for each file: enough for a bar.
    constexpr auto every = std::chrono::milliseconds(200);
    const Clock::time_point now = Clock::now();
    bool wrote = false;
    for (RequestSlot& slot : _slots) {
        if (!slot.busy || !slot.source || now - slot.toldAt < every)
            continue;
        curl_off_t sent = 0;
        if (curl_easy_getinfo(slot.easy, CURLINFO_SIZE_UPLOAD_T, &sent) != CURLE_OK)
            continue;
        // Of the bytes handed to the connection, those still queued on it
        // have not left this computer. Where its connection is not known,
        // nothing is told: never more than left.
        long port = 0;
        int queued = 0;
        const curl_socket_t socket = curl_easy_getinfo(slot.easy, CURLINFO_LOCAL_PORT, &port) == CURLE_OK ? socketOnPort(port) : CURL_SOCKET_BAD;
        if (socket == CURL_SOCKET_BAD || ::ioctl(socket, SIOCOUTQ, &queued) != 0)
            continue;
        sent = std::max<curl_off_t>(sent - queued, 0);
        if (sent <= slot.toldSent)
            continue;
        slot.toldSent = sent;
        slot.toldAt = now;
        std::fputs((protocol::SentLine + std::to_string(slot.request.number) + " " + std::to_string(sent) + "\n").c_str(), stdout);
        wrote = true;
    }
    if (wrote)
        std::fflush(stdout);
}

int serveLines(RunOptions options)
{
    std::string line;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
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
        RequestRun run(options);
        status = run.run();
    }
    curl_global_cleanup();
    return status;
}

} // namespace curltool
