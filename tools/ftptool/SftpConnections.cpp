#include "SftpConnections.h"

#include "LoginsDropped.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace ftptool {

namespace {

struct Shared {
    std::shared_ptr<SftpChannel> channel;
    int sessions = 0;
};

std::mutex lock;
// Told when a connection being opened is open or refused, and when a
// session leaves one.
std::condition_variable settled;
std::vector<Shared> connections;
int opening = 0;
bool refused = false;
int most = 0;

// Adds a connection just opened, with its first session; under the lock.
void keep(const std::shared_ptr<SftpChannel>& channel)
{
    connections.push_back({ channel, 1 });
    most = std::max(most, static_cast<int>(connections.size()));
}

// Forgets the connections that failed (each closed its socket as it
// failed), so that they count no more among those open; under the lock.
// Their sessions leave them later, or replace them.
void forgetFailed()
{
    std::erase_if(connections, [](const Shared& shared) { return !shared.channel->alive(); });
}

} // namespace

std::shared_ptr<SftpChannel> SftpConnections::join(bool first, SftpChannel::Refusal* refusal, std::shared_ptr<SftpChannel> awaitingTrust)
{
    std::unique_lock<std::mutex> held(lock);
    while (true) {
        forgetFailed();
        // Once no file needs a further session, none joins.
        if (!first && LoginsDropped::dropped())
            break;
        if (first || (!refused && static_cast<int>(connections.size()) + opening < lq::ftptool::MostConnections)) {
            ++opening;
            held.unlock();
            std::shared_ptr<SftpChannel> channel = SftpChannel::open(refusal, first ? std::move(awaitingTrust) : nullptr, !first);
            held.lock();
            --opening;
            settled.notify_all();
            if (channel) {
                keep(channel);
                return channel;
            }
            if (first)
                return nullptr;
            if (LoginsDropped::dropped())
                break;
            // The server takes no more: the connections open serve the run.
            refused = true;
            std::fprintf(stderr, "ftptool: the server took no further connection: %s\n", refusal->words.c_str());
        }
        Shared* fewest = nullptr;
        for (Shared& shared : connections)
            if (shared.channel->alive() && shared.sessions < SessionsPerConnection && (!fewest || shared.sessions < fewest->sessions))
                fewest = &shared;
        if (fewest) {
            ++fewest->sessions;
            return fewest->channel;
        }
        // The connections open are full while others are still being
        // opened: the session waits for one of those, or for the refusal.
        if (opening == 0)
            break;
        settled.wait(held);
    }
    if (refusal->words.empty()) {
        refusal->code = lq::ftptool::Failure::NoConnection;
        refusal->words = "No connection to share";
    }
    return nullptr;
}

std::shared_ptr<SftpChannel> SftpConnections::replace(const std::shared_ptr<SftpChannel>& failed, SftpChannel::Refusal* refusal)
{
    // A new connection only where the run has room for one; else a share
    // of one open, as for a further session.
    leave(failed);
    return join(false, refusal);
}

void SftpConnections::leave(const std::shared_ptr<SftpChannel>& channel)
{
    if (!channel)
        return;
    std::shared_ptr<SftpChannel> last;
    const std::lock_guard<std::mutex> held(lock);
    const auto found = std::find_if(connections.begin(), connections.end(), [&](const Shared& shared) { return shared.channel == channel; });
    if (found != connections.end() && --found->sessions == 0) {
        last = found->channel;
        connections.erase(found);
    }
    settled.notify_all();
}

int SftpConnections::mostOpen()
{
    const std::lock_guard<std::mutex> held(lock);
    return most;
}

} // namespace ftptool
