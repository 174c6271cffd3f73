#pragma once

// The SSH connections of a run and the sessions that share them. Each
// session is one line of work (a file at a time); several share one
// connection, their requests under way together over it. The first
// session opens the first connection; later ones open further connections,
// up to the most the protocol allows, while the server takes them, and
// otherwise share the connection with the fewest sessions. A connection
// the server refuses is not tried again. Shared by the sessions.

#include "SftpChannel.h"

#include <memory>

namespace ftptool {

class SftpConnections {
public:
    // The sessions that share one connection at most.
    static constexpr int SessionsPerConnection = 4;

    // A connection for a session: a new one for the first session (the
    // login the program asked for, over the connection held for the host
    // key's trust when there is one), else a new one or a share of one open.
    // Null, with the refusal, when there is none.
    static std::shared_ptr<SftpChannel> join(bool first, SftpChannel::Refusal* refusal, std::shared_ptr<SftpChannel> awaitingTrust = nullptr);
    // A connection in place of one that failed, for the session that had
    // it: a new one while the run has fewer open than the most, else a
    // share of one open. Failed connections count no more.
    static std::shared_ptr<SftpChannel> replace(const std::shared_ptr<SftpChannel>& failed, SftpChannel::Refusal* refusal);
    // The session is done with its connection; the last one closes it.
    static void leave(const std::shared_ptr<SftpChannel>& channel);
    // The most connections open at once in the run.
    static int mostOpen();
};

} // namespace ftptool
