#include "CommandBatch.h"

#include <cctype>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace {

bool opensReply(const std::string& line)
{
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) && std::isdigit(static_cast<unsigned char>(line[1]))
        && std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

} // namespace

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
    bool whole = _socket >= 0 && sendAll(bytes);
    for (size_t i = 0; whole && i < commands.size(); ++i) {
        std::string reply;
        whole = readReply(&reply);
        exchanges->push_back({ commands[i].rfind("PASS ", 0) == 0 ? "PASS" : commands[i], reply });
    }
    // Replies still owed, or bytes past the last one, would be taken by
    // libcurl for the replies to its own commands.
    if (!whole || !_received.empty()) {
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
        if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        pollfd ready { _socket, POLLOUT, 0 };
        if (::poll(&ready, 1, _stallMilliseconds) <= 0)
            return false;
    }
    return true;
}

// A reply of one line, "<code> <text>", or of several, from "<code>-<text>"
// to a line "<code> <text>" of the same code; its lines end with "\n".
bool CommandBatch::readReply(std::string* reply)
{
    std::string line;
    if (!readLine(&line) || !opensReply(line))
        return false;
    *reply = line + "\n";
    if (line[3] == ' ')
        return true;
    const std::string closing = line.substr(0, 3) + " ";
    do {
        if (!readLine(&line))
            return false;
        *reply += line + "\n";
    } while (line.compare(0, 4, closing) != 0);
    return true;
}

bool CommandBatch::readLine(std::string* line)
{
    size_t end = 0;
    while ((end = _received.find('\n')) == std::string::npos) {
        // A server that sends a line without end is not one to wait for.
        if (_received.size() > 65536)
            return false;
        char buffer[4096];
        const ssize_t got = ::recv(_socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            _received.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        pollfd ready { _socket, POLLIN, 0 };
        if (::poll(&ready, 1, _stallMilliseconds) <= 0)
            return false;
    }
    *line = _received.substr(0, end);
    _received.erase(0, end + 1);
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return true;
}
