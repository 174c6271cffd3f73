#include "SftpChannel.h"

#include "HostKeyCheck.h"
#include "LoginsDropped.h"
#include "SftpPacket.h"
#include "ToolSettings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ftptool {

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(SftpChannel::Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000000));
}

// The key's type as the known-hosts file numbers it.
HostKeyCheck::KeyType keyType(int type)
{
    switch (type) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return HostKeyCheck::KeyType::Rsa;
    case LIBSSH2_HOSTKEY_TYPE_DSS: return HostKeyCheck::KeyType::Dss;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return HostKeyCheck::KeyType::Ecdsa;
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return HostKeyCheck::KeyType::Ed25519;
    default: return HostKeyCheck::KeyType::Unknown;
    }
}

// Answers every prompt of a keyboard-interactive login with the password.
void answerPrompts(const char*, int, const char*, int, int count, const LIBSSH2_USERAUTH_KBDINT_PROMPT*, LIBSSH2_USERAUTH_KBDINT_RESPONSE* responses, void**)
{
    for (int i = 0; i < count; ++i) {
        responses[i].text = static_cast<char*>(std::malloc(password.size() + 1));
        if (!responses[i].text)
            continue;
        std::memcpy(responses[i].text, password.c_str(), password.size() + 1);
        responses[i].length = static_cast<unsigned int>(password.size());
    }
}

std::string libssh2Words(LIBSSH2_SESSION* session)
{
    char* text = nullptr;
    int length = 0;
    const int code = libssh2_session_last_error(session, &text, &length, 0);
    return std::to_string(code) + ", " + (text ? std::string(text, static_cast<size_t>(length)) : std::string());
}

} // namespace

long SftpChannel::Reply::status() const
{
    uint32_t code = 0;
    std::string message;
    if (lost != Loss::None || type != sftpcode::Status || !readStatus(body, &code, &message))
        return -1;
    return static_cast<long>(code);
}

std::shared_ptr<SftpChannel> SftpChannel::open(Refusal* refusal, std::shared_ptr<SftpChannel> awaitingTrust, bool mayDrop)
{
    std::shared_ptr<SftpChannel> channel;
    if (awaitingTrust) {
        const Deadline deadline = Clock::now() + std::chrono::seconds(std::min(30L, stallSeconds));
        if (!awaitingTrust->checkKey(refusal)) {
            if (awaitingTrust->_keyNew)
                refusal->awaitingTrust = std::move(awaitingTrust);
            return nullptr;
        }
        if (awaitingTrust->login(refusal, deadline) && awaitingTrust->startSubsystem(refusal, deadline)) {
            channel = std::move(awaitingTrust);
        } else {
            *refusal = Refusal();
            awaitingTrust.reset();
        }
    }
    if (!channel) {
        channel.reset(new SftpChannel());
        channel->_mayDrop = mayDrop;
        if (!channel->start(refusal)) {
            if (channel->_keyNew)
                refusal->awaitingTrust = std::move(channel);
            return nullptr;
        }
    }
    {
        const std::lock_guard<std::mutex> lock(channel->_lock);
        channel->_ended = Loss::None;
    }
    channel->_driver = std::thread([raw = channel.get()] { raw->drive(); });
    return channel;
}

bool SftpChannel::start(Refusal* refusal)
{
    const Deadline deadline = Clock::now() + std::chrono::seconds(std::min(30L, stallSeconds));
    if (::pipe2(_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        refusal->code = lq::ftptool::Failure::Other;
        refusal->words = std::strerror(errno);
        return false;
    }
    return connectSocket(refusal, deadline) && handshake(refusal, deadline) && checkKey(refusal) && login(refusal, deadline)
        && startSubsystem(refusal, deadline);
}

bool SftpChannel::connectSocket(Refusal* refusal, Deadline deadline)
{
    std::string name;
    std::string port;
    addrinfo* found = hostAddresses(&name, &port);
    if (!found) {
        refusal->code = lq::ftptool::Failure::ServerNotFound;
        refusal->words = "Could not resolve host: " + name;
        return false;
    }
    std::string why = "Connection refused";
    for (addrinfo* address = found; address && _socket < 0; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        bool connected = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS) {
            pollfd ready[2] = { { fd, POLLOUT, 0 }, { _mayDrop ? LoginsDropped::wakeDescriptor() : -1, POLLIN, 0 } };
            int error = 0;
            socklen_t size = sizeof error;
            if (::poll(ready, 2, millisecondsUntil(deadline)) <= 0 || !(ready[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
                error = ETIMEDOUT;
            } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
                error = errno;
            }
            connected = error == 0;
            if (!connected)
                why = std::strerror(error);
        } else if (!connected) {
            why = std::strerror(errno);
        }
        if (connected) {
            // Requests and window adjustments are small packets: the system
            // would hold one back until the server acknowledged the one
            // before, and a server with nothing to answer to a window
            // adjustment acknowledges it only after its delay (40 ms on Linux),
            // all the while the reads behind it wait to go.
            const int noDelay = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            _socket = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (_socket < 0) {
        refusal->code = Clock::now() >= deadline ? lq::ftptool::Failure::TimedOut : lq::ftptool::Failure::NoConnection;
        refusal->words = "Failed to connect to " + name + " port " + port + ": " + why;
        return false;
    }
    return true;
}

bool SftpChannel::waitSocket(Deadline deadline)
{
    const int directions = _session ? libssh2_session_block_directions(_session) : 0;
    short events = 0;
    if (directions & LIBSSH2_SESSION_BLOCK_INBOUND)
        events |= POLLIN;
    if (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND)
        events |= POLLOUT;
    if (!events)
        events = POLLIN;
    // A login that no file needs any more stops here.
    pollfd ready[2] = { { _socket, events, 0 }, { _mayDrop ? LoginsDropped::wakeDescriptor() : -1, POLLIN, 0 } };
    const bool woken = ::poll(ready, 2, millisecondsUntil(deadline)) > 0;
    if (_mayDrop && LoginsDropped::dropped())
        return false;
    return woken || Clock::now() < deadline;
}

bool SftpChannel::handshake(Refusal* refusal, Deadline deadline)
{
    // The server speaks first: the SSH library takes the connection once it
    // did, so that a login dropped while the server is silent leaves
    // nothing of it half made.
    if (!waitSocket(deadline) || (_mayDrop && LoginsDropped::dropped())) {
        if (_mayDrop && LoginsDropped::dropped()) {
            refusal->code = lq::ftptool::Failure::TimedOut;
            refusal->words = "Failure establishing ssh session: the server did not greet";
        } else {
            // An SSH server greets at once; one of another protocol (a web
            // server, say) waits for the client to speak.
            refusal->code = lq::ftptool::Failure::NotSsh;
            refusal->words = "it took the connection and said nothing, where an SSH server greets at once";
        }
        return false;
    }
    // An SSH server greets with its version line, "SSH-…": a server that
    // greets otherwise, or hangs up without a word, is told as such, with
    // what it said, before the SSH library reads it.
    char greeting[256];
    ssize_t peeked = -1;
    do {
        peeked = ::recv(_socket, greeting, sizeof greeting, MSG_PEEK | MSG_DONTWAIT);
    } while (peeked < 0 && errno == EINTR);
    if (peeked == 0) {
        refusal->code = lq::ftptool::Failure::NotSsh;
        // (as another server does, or an SSH server taking no more
        // connections for now)
        refusal->words = "it closed the connection without a word";
        return false;
    }
    if (peeked > 0) {
        const std::string_view said(greeting, static_cast<size_t>(peeked));
        const std::string_view ssh = "SSH-";
        if (said.substr(0, std::min(said.size(), ssh.size())) != ssh.substr(0, std::min(said.size(), ssh.size()))) {
            std::string line;
            for (const char c : said.substr(0, said.find_first_of("\r\n"))) {
                if (line.size() >= 80) {
                    line += "...";
                    break;
                }
                line += (c >= 0x20 && c < 0x7f) ? c : '?';
            }
            refusal->code = lq::ftptool::Failure::NotSsh;
            refusal->words = "it greeted with \"" + line + "\", where an SSH server greets with \"SSH-\"";
            return false;
        }
    }
    _session = libssh2_session_init_ex(nullptr, nullptr, nullptr, nullptr);
    if (!_session) {
        refusal->code = lq::ftptool::Failure::Other;
        refusal->words = "Failure establishing ssh session";
        return false;
    }
    libssh2_session_set_blocking(_session, 0);
    int result = 0;
    while ((result = libssh2_session_handshake(_session, _socket)) == LIBSSH2_ERROR_EAGAIN && waitSocket(deadline)) { }
    if (result != 0) {
        refusal->code = result == LIBSSH2_ERROR_EAGAIN ? lq::ftptool::Failure::TimedOut : lq::ftptool::Failure::Other;
        refusal->keyExchangeFailed = result != LIBSSH2_ERROR_EAGAIN;
        refusal->words = "Failure establishing ssh session: " + libssh2Words(_session);
        return false;
    }
    return true;
}

// Holds the server's host key against the known ones; a key not known yet
// leaves the connection waiting, serving nothing, for the user's word.
bool SftpChannel::checkKey(Refusal* refusal)
{
    size_t length = 0;
    int type = 0;
    const char* key = libssh2_session_hostkey(_session, &length, &type);
    _keyNew = false;
    if (!key || !HostKeyCheck::check(keyType(type), key, length, refusal->knownHostsTrouble)) {
        _keyNew = key && refusal->knownHostsTrouble.empty() && !HostKeyCheck::offered().empty();
        refusal->code = lq::ftptool::Failure::HostKeyChanged;
        refusal->words = "The server's host key is not the one known";
        const std::lock_guard<std::mutex> lock(_lock);
        _ended = Loss::Connection;
        return false;
    }
    return true;
}

bool SftpChannel::login(Refusal* refusal, Deadline deadline)
{
    int result = 0;
    const auto userLength = static_cast<unsigned int>(user.size());
    const char* methods = nullptr;
    while (!(methods = libssh2_userauth_list(_session, user.c_str(), userLength)) && libssh2_session_last_errno(_session) == LIBSSH2_ERROR_EAGAIN
        && waitSocket(deadline)) { }
    if (!methods && libssh2_userauth_authenticated(_session))
        return true;
    const std::string offered = methods ? methods : "";
    result = LIBSSH2_ERROR_AUTHENTICATION_FAILED;
    if (offered.find("password") != std::string::npos) {
        while ((result = libssh2_userauth_password_ex(_session, user.c_str(), userLength, password.c_str(), static_cast<unsigned int>(password.size()), nullptr))
                == LIBSSH2_ERROR_EAGAIN
            && waitSocket(deadline)) { }
    }
    if (result != 0 && offered.find("keyboard-interactive") != std::string::npos) {
        while ((result = libssh2_userauth_keyboard_interactive_ex(_session, user.c_str(), userLength, answerPrompts)) == LIBSSH2_ERROR_EAGAIN && waitSocket(deadline)) { }
    }
    if (result != 0) {
        refusal->code = result == LIBSSH2_ERROR_EAGAIN ? lq::ftptool::Failure::TimedOut : lq::ftptool::Failure::LoginRefused;
        refusal->words = "Authentication failure";
        return false;
    }
    return true;
}

bool SftpChannel::startSubsystem(Refusal* refusal, Deadline deadline)
{
    const auto fail = [&](const std::string& what) {
        refusal->code = Clock::now() >= deadline ? lq::ftptool::Failure::TimedOut : lq::ftptool::Failure::Other;
        refusal->words = what + ": " + libssh2Words(_session);
        return false;
    };
    while (!(_channel = libssh2_channel_open_session(_session)) && libssh2_session_last_errno(_session) == LIBSSH2_ERROR_EAGAIN && waitSocket(deadline)) { }
    if (!_channel)
        return fail("Failure initializing sftp session");
    int result = 0;
    while ((result = libssh2_channel_subsystem(_channel, "sftp")) == LIBSSH2_ERROR_EAGAIN && waitSocket(deadline)) { }
    if (result != 0)
        return fail("Failure initializing sftp session");
    // INIT, version 3; the server answers VERSION and its extensions.
    std::string frame = SftpPacket().number(5).bytes();
    frame.push_back(static_cast<char>(sftpcode::Init));
    frame += SftpPacket().number(3).bytes();
    size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t wrote = libssh2_channel_write(_channel, frame.data() + sent, frame.size() - sent);
        if (wrote >= 0)
            sent += static_cast<size_t>(wrote);
        else if (wrote != LIBSSH2_ERROR_EAGAIN || !waitSocket(deadline))
            return fail("Failure initializing sftp session");
    }
    // The first packet the server sends is VERSION.
    SftpFrame first;
    while (!_frames.next(&first)) {
        char buffer[4096];
        const ssize_t got = libssh2_channel_read(_channel, buffer, sizeof buffer);
        if (got > 0)
            _frames.feed(buffer, static_cast<size_t>(got));
        else if (_frames.failed() || (got != LIBSSH2_ERROR_EAGAIN && got != 0) || libssh2_channel_eof(_channel) || !waitSocket(deadline))
            return fail("Failure initializing sftp session");
    }
    SftpVersion version;
    if (first.type != sftpcode::Version || !readVersion(first.fields, &version))
        return fail("Failure initializing sftp session");
    // The requests and replies this tool reads are version 3's: a server
    // that answers with another speaks what the tool does not.
    if (version.version != 3) {
        refusal->code = lq::ftptool::Failure::WrongVersion;
        refusal->words = "The server answered in SFTP version " + std::to_string(version.version) + ", and this program speaks version 3 only";
        return false;
    }
    _offersStatvfs = version.offers("statvfs@openssh.com");
    _offersPosixRename = version.offers("posix-rename@openssh.com");
    _offersCheckFile = version.offers("check-file") || version.offers("check-file-name");
    _offersMd5Hash = version.offers("md5-hash");
    return true;
}

SftpChannel::~SftpChannel()
{
    {
        const std::lock_guard<std::mutex> lock(_lock);
        _stopping = true;
    }
    if (_wake[1] >= 0)
        (void)!::write(_wake[1], "x", 1);
    if (_driver.joinable())
        _driver.join();
    if (_session) {
        // A server that no longer answers is not waited for long.
        libssh2_session_set_timeout(_session, 2000);
        libssh2_session_set_blocking(_session, 1);
        if (_channel)
            libssh2_channel_free(_channel);
        libssh2_session_disconnect(_session, "done");
        libssh2_session_free(_session);
    }
    if (_socket >= 0)
        ::close(_socket);
    for (const int fd : _wake)
        if (fd >= 0)
            ::close(fd);
}

uint32_t SftpChannel::send(uint8_t type, const std::string& fields)
{
    uint32_t id = 0;
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(_lock);
        id = _nextId++;
        _pending.insert(id);
        SftpPacket head;
        head.number(static_cast<uint32_t>(fields.size() + 5));
        _outgoing += head.bytes();
        _outgoing.push_back(static_cast<char>(type));
        _outgoing += SftpPacket().number(id).bytes();
        _outgoing += fields;
        // A driver awake takes the request on its next round by itself.
        wake = _asleep;
        _asleep = false;
    }
    if (wake)
        (void)!::write(_wake[1], "x", 1);
    return id;
}

SftpChannel::Reply SftpChannel::wait(uint32_t id, Deadline deadline)
{
    std::unique_lock<std::mutex> lock(_lock);
    if (!_replies.contains(id) && _ended == Loss::None) {
        std::condition_variable arrived;
        _waiters[id] = &arrived;
        arrived.wait_until(lock, deadline, [&] { return _replies.contains(id) || _ended != Loss::None; });
        _waiters.erase(id);
    }
    Reply reply;
    if (const auto found = _replies.find(id); found != _replies.end()) {
        reply = std::move(found->second);
        _replies.erase(found);
    } else {
        reply.lost = _ended != Loss::None ? _ended : Loss::Time;
    }
    // A reply that comes after its time ran out is dropped.
    _pending.erase(id);
    return reply;
}

bool SftpChannel::alive() const
{
    const std::lock_guard<std::mutex> lock(_lock);
    return _ended == Loss::None;
}

void SftpChannel::end(Loss why)
{
    const std::lock_guard<std::mutex> lock(_lock);
    if (_ended == Loss::None)
        _ended = why;
    // The connection closes as it fails: one put in its place is never one
    // more open at once.
    if (_socket >= 0)
        ::shutdown(_socket, SHUT_RDWR);
    for (const auto& [id, waiter] : _waiters)
        waiter->notify_one();
}

// The driver's loop: what waits to go is written, what came is read and
// handed out, and then it sleeps until the socket or a new request wakes it.
void SftpChannel::drive()
{
    auto lastMoved = Clock::now();
    std::string sending;
    while (true) {
        bool waiting = false;
        {
            const std::lock_guard<std::mutex> lock(_lock);
            if (_stopping || _ended != Loss::None)
                return;
            sending += _outgoing;
            _outgoing.clear();
            waiting = !_pending.empty();
        }
        size_t sent = 0;
        bool failed = false;
        while (sent < sending.size()) {
            const ssize_t wrote = libssh2_channel_write(_channel, sending.data() + sent, sending.size() - sent);
            if (wrote > 0) {
                sent += static_cast<size_t>(wrote);
                lastMoved = Clock::now();
            } else if (wrote != LIBSSH2_ERROR_EAGAIN) {
                failed = wrote < 0;
                break;
            } else {
                break;
            }
        }
        sending.erase(0, sent);
        size_t received = 0;
        if (failed || !readIn(&received)) {
            end(Loss::Connection);
            return;
        }
        if (received > 0 || !waiting)
            lastMoved = Clock::now();
        const int directions = libssh2_session_block_directions(_session);
        pollfd ready[2] = { { _socket, POLLIN, 0 }, { _wake[0], POLLIN, 0 } };
        if ((directions & LIBSSH2_SESSION_BLOCK_OUTBOUND) || !sending.empty())
            ready[0].events |= POLLOUT;
        // Every byte libssh2 held was read above: the loop sleeps until the
        // server sends, the socket takes more, or a request is given (a
        // second at most, to watch for a stall). A request given since the
        // round began is taken at once.
        int sleep = 1000;
        {
            const std::lock_guard<std::mutex> lock(_lock);
            if (_outgoing.empty())
                _asleep = true;
            else
                sleep = 0;
        }
        ::poll(ready, 2, sleep);
        {
            const std::lock_guard<std::mutex> lock(_lock);
            _asleep = false;
        }
        if (ready[1].revents & POLLIN) {
            char drained[256];
            while (::read(_wake[0], drained, sizeof drained) > 0) { }
        }
        if (waiting && Clock::now() - lastMoved > std::chrono::seconds(stallSeconds)) {
            end(Loss::Time);
            return;
        }
    }
}

// Reads what the channel holds and hands out every whole reply, adding
// the bytes read to `received`; false when the connection failed or ended.
bool SftpChannel::readIn(size_t* received)
{
    char buffer[65536];
    while (true) {
        const ssize_t got = libssh2_channel_read(_channel, buffer, sizeof buffer);
        if (got == LIBSSH2_ERROR_EAGAIN)
            break;
        if (got < 0)
            return false;
        if (got == 0) {
            if (libssh2_channel_eof(_channel))
                return false;
            break;
        }
        _frames.feed(buffer, static_cast<size_t>(got));
        *received += static_cast<size_t>(got);
    }
    // Every answer after the version holds its request id.
    SftpFrame frame;
    while (_frames.next(&frame)) {
        Reply reply;
        reply.type = frame.type;
        uint32_t id = 0;
        if (!readReplyId(std::move(frame.fields), &id, &reply.body))
            return false;
        const std::lock_guard<std::mutex> lock(_lock);
        if (_pending.contains(id)) {
            _replies[id] = std::move(reply);
            if (const auto waiter = _waiters.find(id); waiter != _waiters.end())
                waiter->second->notify_one();
        }
    }
    return !_frames.failed();
}

} // namespace ftptool
