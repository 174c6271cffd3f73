#pragma once

// FTP commands whose replies the next one does not wait for, sent back to
// back over the control connection libcurl keeps open between requests,
// and the reply to each read in order. libcurl sends a request's commands
// one at a time, a round trip each; a batch costs one. libcurl has read
// every reply of its own request when it ends, and the batch reads every
// reply of its commands, so the connection is left as libcurl knows it.
// A connection the batch could not finish is shut down: libcurl finds it
// dead and logs in again for its next request.

#include "ServerReplies.h"

#include <string>
#include <vector>

namespace ftptool {

class CommandBatch {
public:
    // A command sent and the lines of the server's reply to it.
    struct Exchange {
        std::string command;
        std::string reply;
    };

    CommandBatch(int socket, int stallMilliseconds);

    // Sends the commands and reads one reply to each, adding both to the
    // exchanges; false when the connection failed or stayed silent the
    // stall time before every reply came.
    bool run(const std::vector<std::string>& commands, std::vector<Exchange>* exchanges);

private:
    bool sendAll(const std::string& bytes);
    bool readReply(std::string* reply);

    int _socket;
    int _stallMilliseconds;
    FtpReplyReader _replies;
};

} // namespace ftptool
