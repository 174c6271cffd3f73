#pragma once

// The sessions: the first serves the commands of the whole run (CONNECT,
// TEST) and files; when more files wait than sessions are free, more
// sessions start, each taking files as they come: over FTP each a
// connection of its own, up to the most the protocol allows; over SFTP
// several to a connection (see SftpConnections). A connection the server
// refuses closes its session, and no more are tried.

#include "ItemQueue.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ftptool {

class Session;

// What sets one protocol's sessions apart for the run.
struct Protocol {
    // The name the tool is started under, and says first ("FTP", "SFTP").
    const char* name;
    // The sessions that share one connection at most.
    int sessionsPerConnection;
    // Whether the server's host key is checked, and TRUSTKEY taken.
    bool checksHostKeys;
    // Whether a file's name may hold a line end.
    bool carriesLineEnds;
    // A new session; the first logs in for the program.
    Session* (*make)(bool first);
    // The most connections open at once in the run, where the protocol
    // counts them itself (null: one a session).
    int (*mostOpen)();
};

class Sessions {
public:
    explicit Sessions(const Protocol& protocol);
    // Answers what is under way, drops the logins still in progress (no
    // file needs them), then closes every session.
    ~Sessions();
    Sessions(const Sessions&) = delete;
    Sessions& operator=(const Sessions&) = delete;

    // Runs the command in the first session once every file given before
    // it is answered, and answers its result.
    std::string runInFirst(std::function<std::string(Session&)> job);

    void loggedIn();

    // Queues a file's command; another session opens when more files wait
    // than sessions are free to take them.
    void add(const std::string& verb, const std::string& argument, std::vector<std::string> path);

    // Waits until every file given is answered.
    void drain();
    // The run was cancelled: every file given and not begun is answered at
    // once as not made; an upload under way stops (at its next piece, or
    // before its rename) and is answered as not made, unless its rename
    // went already; the other files under way go on to their answers.
    void stopWaiting();
    // The name "+ITEM" gives a command on a file: its verb and first path.
    static std::string itemKey(const std::string& verb, const std::string& argument);

private:
    int mostSessions() const;
    void serve(bool first);
    // Logs a further session in; false when the server refuses it.
    bool openMore(Session& session);
    void takeWork(Session& session, bool first);

    const Protocol& _protocol;
    std::mutex _lock;
    std::condition_variable _changed;
    ItemQueue _items;
    std::function<std::string(Session&)> _job;
    std::string _jobAnswer;
    bool _jobDone = false;
    bool _loggedIn = false;
    // Sessions waiting for work, and sessions logging in.
    int _free = 0;
    int _connecting = 0;
    // A further session was refused: no more are tried.
    bool _refused = false;
    bool _closing = false;
    int _open = 1;
    int _mostOpen = 1;
    std::vector<std::thread> _threads;
};

} // namespace ftptool
