/*
 * Sends a batch of FTP commands in one write over an open control socket, then reads one reply per
 * command through the reply reader. Each command is recorded beside its reply. Writes and reads
 * that would block wait in poll for up to the stall time. A batch left short, or with bytes beyond
 * its last reply, shuts the socket down both ways.
 */
#include "CommandBatch.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace ftptool {

CommandBatch::CommandBatch(int socket, int stallMilliseconds)
    : _socket(socket)
    , _stallMilliseconds(stallMilliseconds)
{
}

bool CommandBatch::run(const std::vector<std::string>& commands, std::vector<Exchange>* exchanges)
{
    std::string bytes;
    for (const std::string& command : commands)
        bytes += command + "\r\n";
    // A negative socket fails the run at once: nothing is sent, no reply is read, and no shutdown
    // is attempted.
    bool whole = _socket >= 0 && sendAll(bytes);
    for (size_t i = 0; whole && i < commands.size(); ++i) {
        std::string reply;
        whole = readReply(&reply);
        // A PASS command is recorded only as "PASS", so the password never enters the exchanges.
        exchanges->push_back({ commands[i].rfind("PASS ", 0) == 0 ? "PASS" : commands[i], reply });
    }
    // Replies still owed, or bytes past the last one, would be taken by
    // libcurl for the replies to its own commands.
    if (!whole || _replies.holdsMore()) {
        if (_socket >= 0)
            ::shutdown(_socket, SHUT_RDWR);
        return false;
    }
    return true;
}

bool CommandBatch::sendAll(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t wrote = ::send(_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote > 0) {
            sent += static_cast<size_t>(wrote);
            continue;
        }
        // A zero write, EAGAIN, EWOULDBLOCK or EINTR falls through to wait for the socket to
        // become writable; any other error fails.
        if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        pollfd ready { _socket, POLLOUT, 0 };
        // A poll that times out after the stall time, or that fails, ends the send as failed.
        if (::poll(&ready, 1, _stallMilliseconds) <= 0)
            return false;
    }
    return true;
}

// The next reply as the reader takes it from what the server sends.
bool CommandBatch::readReply(std::string* reply)
{
    // The reader may already hold a whole reply from an earlier recv, so the socket is read only
    // while it has none ready.
    while (!_replies.next(reply)) {
        if (_replies.failed())
            return false;
        char buffer[4096];
        const ssize_t got = ::recv(_socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            _replies.feed(buffer, static_cast<size_t>(got));
            continue;
        }
        // Zero bytes from recv means the server closed the connection, which is a failure like any
        // hard error.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        pollfd ready { _socket, POLLIN, 0 };
        if (::poll(&ready, 1, _stallMilliseconds) <= 0)
            return false;
    }
    return true;
}

} // namespace ftptool
