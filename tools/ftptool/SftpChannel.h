#pragma once

// One SSH connection to the server and its "sftp" subsystem channel, with
// the SFTP requests of the sessions that share it under way at once: each
// request goes out with an id of its own as soon as it is given, and its
// reply, whenever it comes, is handed to the one waiting for that id. A
// thread of the channel's own drives the connection (libssh2, non-blocking)
// from one poll over its socket: no request waits for another's reply.
//
// A connection that fails, or whose server stays silent the stall time
// while requests are under way, ends every request waiting on it.

#include "SftpReplies.h"
#include "publish/FtpToolProtocol.h"

#include <libssh2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace ftptool {

class SftpChannel {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Why a request went without its reply.
    enum class Loss {
        None,          // the reply came
        Connection,    // the connection failed or ended
        Time,          // the server stayed silent: the time given ran out, or the stall time
    };

    // A reply as it came: its type and what follows its id.
    struct Reply {
        Loss lost = Loss::None;
        uint8_t type = 0;
        std::string body;
        // A status reply's code, its own words; -1 for another reply.
        long status() const;
    };

    // Why a connection could not be opened: the tool's word for it and
    // the words, or the trouble with the known-hosts file (see HostKeyCheck).
    struct Refusal {
        lq::ftptool::Failure code = lq::ftptool::Failure::Other;
        std::string words;
        // The key exchange itself failed (not a silent server).
        bool keyExchangeFailed = false;
        std::string knownHostsTrouble;
        // The connection, when the server's host key was one not known yet:
        // held before the login, it serves no request, and a login once the
        // user trusted the key may go on over it instead of connecting anew.
        std::shared_ptr<SftpChannel> awaitingTrust;
    };

    // Connects to the run's host, checks its key, logs in and starts the
    // subsystem; null, with the refusal, when any of it fails. A connection
    // held for the key's trust is gone on with when given: its key checked
    // again, then the login and the subsystem; the check failing again holds
    // it again, and a connection the server dropped meanwhile is made anew.
    // A connection that `mayDrop` stops where it waits once the logins are
    // dropped (see LoginsDropped).
    static std::shared_ptr<SftpChannel> open(Refusal* refusal, std::shared_ptr<SftpChannel> awaitingTrust = nullptr, bool mayDrop = false);
    ~SftpChannel();
    SftpChannel(const SftpChannel&) = delete;
    SftpChannel& operator=(const SftpChannel&) = delete;

    // Sends a request (its type and the fields after its id) and answers
    // its id; the reply waits for `wait`.
    uint32_t send(uint8_t type, const std::string& fields);
    // The reply to the request, once it came, or the failure.
    Reply wait(uint32_t id, Deadline deadline);
    Reply request(uint8_t type, const std::string& fields, Deadline deadline) { return wait(send(type, fields), deadline); }

    bool alive() const;
    // Whether the connection is held for the trust of its host key.
    bool awaitsTrust() const { return _keyNew && !_driver.joinable(); }
    // Whether the server offers the "statvfs@openssh.com" request.
    bool offersStatvfs() const { return _offersStatvfs; }
    // Whether the server offers the "posix-rename@openssh.com" request,
    // a rename that takes the place of a file there in one step.
    bool offersPosixRename() const { return _offersPosixRename; }
    // Whether the server gives the MD5 digest of a file it holds, by the
    // "check-file" extension's "check-file-name" request, or by "md5-hash".
    bool offersCheckFile() const { return _offersCheckFile; }
    bool offersMd5Hash() const { return _offersMd5Hash; }

private:
    SftpChannel() = default;
    bool start(Refusal* refusal);
    bool connectSocket(Refusal* refusal, Deadline deadline);
    bool handshake(Refusal* refusal, Deadline deadline);
    bool checkKey(Refusal* refusal);
    bool login(Refusal* refusal, Deadline deadline);
    bool startSubsystem(Refusal* refusal, Deadline deadline);
    // Waits until the socket can go on in the direction libssh2 waits
    // for, up to the deadline.
    bool waitSocket(Deadline deadline);
    void drive();
    bool readIn(size_t* received);
    void end(Loss why);

    int _socket = -1;
    int _wake[2] = { -1, -1 };
    LIBSSH2_SESSION* _session = nullptr;
    LIBSSH2_CHANNEL* _channel = nullptr;
    bool _offersStatvfs = false;
    bool _offersPosixRename = false;
    bool _offersCheckFile = false;
    bool _offersMd5Hash = false;
    // The server's host key was one not known yet when it was checked.
    bool _keyNew = false;
    // The login stops once the logins are dropped.
    bool _mayDrop = false;

    mutable std::mutex _lock;
    uint32_t _nextId = 1;
    std::string _outgoing;
    // The server's packets as they come, read by the driver alone.
    SftpFrames _frames;
    // Requests waiting for their replies, and the replies come for them.
    std::set<uint32_t> _pending;
    std::map<uint32_t, Reply> _replies;
    // Who waits for which reply now: only that one is woken when it comes.
    std::map<uint32_t, std::condition_variable*> _waiters;
    // The driver sleeps in its poll: a new request wakes it.
    bool _asleep = false;
    // Why the connection ended; None while it serves.
    Loss _ended = Loss::None;
    bool _stopping = false;
    std::thread _driver;
};

} // namespace ftptool
