#pragma once

#include "curl/RequestLine.h"
#include "curl/RequestSlot.h"
#include "curl/RunOptions.h"

#include <curl/curl.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace curltool {

// A run serving a whole publication ("--lines"): reads request lines from
// standard input, works on several at once over kept-alive connections,
// and writes each request's answer in the order the requests came, or as
// each ends, named by its number ("--as-answered";
// publish/WebDAVToolProtocol.h).
class RequestRun {
public:
    explicit RequestRun(const RunOptions& options);
    ~RequestRun();
    RequestRun(const RequestRun&) = delete;
    RequestRun& operator=(const RequestRun&) = delete;

    // Serves the requests of the input until it ends; the exit status.
    int run();

private:
    using Clock = std::chrono::steady_clock;

    void configure(RequestSlot& slot);
    bool anyBusy() const;
    void readInput();
    // The requests from now on take at most that many connections.
    void setMostConnections(long most);
    // "stop": nothing more starts, and what the server cannot have taken
    // ends now; every request so ended is answered as refused.
    void stop();
    void answerStopped(const RequestLine& request);
    // The multi handle opens no more connections than the slots that serve.
    void limitConnections();
    size_t usableSlots() const;
    bool makingFolder() const;
    bool addressBusy(const std::string& address) const;
    void startRequests();
    void start(RequestSlot& slot, const RequestLine& request, RequestSlot::Step step);
    void release(RequestSlot& slot);
    // Whether a request ended.
    bool finishRequests();
    // A DELETE of a file held on proof goes on, or is answered, once its
    // read-back, lock or unlock ended; false where its answer is told as
    // any request's.
    bool readBackDecided(RequestSlot& slot, CURLcode result, long code);
    void takeDueRetries();
    int pollMilliseconds() const;
    bool anotherServes(const RequestSlot& slot) const;
    size_t servingSlots() const;
    std::string answerOf(const RequestSlot& slot, CURLcode result, long code) const;
    void writeReplies();
    // The bytes of each PUT under way handed to its connection, where they
    // grew ("--as-answered").
    void tellSent();
    // The connections' sockets, as libcurl opens and closes them, and the
    // one whose end here has the port.
    static curl_socket_t openSocket(void* run, curlsocktype purpose, curl_sockaddr* address);
    static int closeSocket(void* run, curl_socket_t socket);
    curl_socket_t socketOnPort(long port) const;
    std::set<curl_socket_t> _sockets;

    const RunOptions& _options;
    CURLM* _multi = nullptr;
    std::vector<RequestSlot> _slots;
    // How many of the slots the requests may take ("connections <n>").
    size_t _mostSlots = 1;
    std::deque<RequestLine> _pending;
    std::deque<std::pair<Clock::time_point, RequestLine>> _retries;
    std::map<size_t, std::string> _replies;
    std::string _input;
    size_t _nextNumber = 0;
    // The first request not answered yet; with "--as-answered", the
    // requests answered past it, and those whose answers wait for every
    // request before them.
    size_t _nextReply = 0;
    std::set<size_t> _written;
    std::set<size_t> _afterThoseBefore;
    // Requests whose connection broke on the way and that go again: until
    // each is answered, no other failure on the way is told.
    std::set<size_t> _brokeUnanswered;
    bool _inputEnded = false;
    bool _stopped = false;
    // The server answered a request that changes something.
    bool _changeAnswered = false;
};

// Reads the account from the first line of standard input, then serves the
// requests of the rest; the exit status.
int serveLines(RunOptions options);

} // namespace curltool
