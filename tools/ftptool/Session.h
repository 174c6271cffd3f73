#pragma once

// One line of work with the server, a file at a time. Over FTP it is one
// connection and the requests that run over it, in libcurl's multi
// interface driven by a loop of the session's own (see perform); over SFTP
// it sends its requests over a connection it may share with other sessions
// (see SftpConnections), several of them under way at once. A session
// serves one thread: what it knows of its connection (the login folder,
// the server's digest, the replies of the request that just ran) is its own.
//
// Session.cpp holds the FTP requests themselves and the login;
// SessionSftp.cpp the SFTP requests; SessionUpload.cpp a file's sending
// and the proof of its arrival; SessionFolders.cpp listings, the test of
// the base folder and removals.

#include "ArrivalProof.h"
#include "CommandBatch.h"
#include "SftpChannel.h"

#include <curl/curl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace ftptool {

class Session {
public:
    // The first session logs in for the program; the others join it.
    explicit Session(bool first);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Logs the session in: "+OK CONNECT", or the failure.
    std::string connect();
    // The answers to PUT, DELETE or DISCARD, and TEST.
    std::string put(const std::string& argument);
    std::string remove(const std::string& argument, const std::string& verb);
    std::string test();
    // The answers to MARK and SETMARK (see SessionMark.cpp).
    std::string mark(const std::string& argument);
    std::string setMark(const std::string& argument);

private:
    using Held = HeldFile;

    // libcurl's callbacks, each handed the session.
    static int progress(void* session, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow);
    static size_t readHeader(char* data, size_t size, size_t count, void* session);
    static int debugText(CURL*, curl_infotype type, char* data, size_t size, void* session);
    void showProgress(curl_off_t ultotal, curl_off_t ulnow);
    void readHeaderLine(std::string line);
    void readDebugText(curl_infotype type, std::string text);

    std::string absoluteOf(const std::vector<std::string>& all) const;
    std::string absolutePath(const std::vector<std::string>& parts) const;
    std::string replyTo(const std::string& command) const;
    std::string wholeReplyTo(const std::string& command) const;

    CURLcode perform();
    bool keptConnectionServes();
    void prepare(const std::string& url);
    // The answer to a failed request: "-ERR <libcurl code> <reply> <words>".
    std::string failure(CURLcode code);
    static std::string failure(CURLcode code, const std::string& words);
    CURLcode runCommandsAt(const std::string& address, const std::vector<std::string>& commands);
    CURLcode runFtpCommands(const std::vector<std::string>& commands);

    // SessionSftp.cpp: the same requests over SFTP. Each sets the words of
    // its failure as libcurl would, "<what>: <message> (<status>/-31)".
    std::string sftpConnect();
    // A connection that serves, the one the session has or a new one in
    // place of one that failed; false, with the answer, when there is none.
    bool sftpReady(std::string* why);
    SftpChannel::Deadline deadlineFor(long long bytes) const;
    CURLcode sftpFailure(const SftpChannel::Reply& reply, const std::string& what);
    CURLcode sftpList(const std::string& path, std::vector<std::string>* names, std::string* passed);
    Held sftpHeld(const std::string& path);
    CURLcode sftpRemove(const std::string& path);
    CURLcode sftpSend(std::FILE* file, long long size, const std::string& path, const std::vector<std::string>& folder, std::time_t sentAt,
        const std::string& filePath, HeldFile* atTemporary, HeldFile* old);
    // What a reply to STAT tells of its path.
    static HeldFile sftpHeldOf(const SftpChannel::Reply& reply);
    CURLcode sftpRenameOver(const std::string& from, const std::string& to, bool askTemporary, const std::string& aside, Held* held);
    bool sftpLacksRoom(const std::string& path, long long bytes);
    // SessionMark.cpp
    CURLcode readMark(const std::vector<std::string>& parts, std::string* bytes, bool* exists);
    // Removes a remote file, over either protocol.
    CURLcode removeFile(const std::string& path);

    // SessionFolders.cpp
    // `bounded`, when given, says the listing passed one of its bounds.
    bool listNames(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* why, bool* bounded = nullptr);
    void makeFolders(const std::vector<std::string>& folder);
    // Whether the folder holds the name; a folder whose listing passed a
    // bound holds every name, and `why` says so.
    bool nameTaken(const std::vector<std::string>& folder, const std::string& name, std::string* why);
    bool holdsNone(const std::vector<std::string>& parts);

    // SessionUpload.cpp
    std::vector<std::string> readingCommands(const std::string& path) const;
    Held heldIn(const std::string& path) const;
    CURLcode renameOver(const std::string& from, const std::vector<std::string>& parts, const std::vector<std::string>& folders, bool askTemporary,
        const std::string& aside, const std::string& digestCommand, HeldFile* held, std::string* digestReply);
    HeldFile markAgain(const std::string& temporaryPath, std::time_t time);
    void sayGone(const std::vector<std::string>& temporary);
    void removeTemporary(const std::vector<std::string>& temporary);
    std::string confirmStored(const std::vector<std::string>& parts, const std::vector<std::string>& temporary, HeldFile held, const ArrivalProof& proof);

    const bool _first;
    std::shared_ptr<SftpChannel> _channel;
    CURL* _curl = nullptr;
    CURLM* _multi = nullptr;
    std::string _entryPath;   // the login folder, known after CONNECT
    bool _connected = false;
    char _errorText[CURL_ERROR_SIZE] = {};
    int _lastPercent = -1;
    // The FTP control connection of the last request, while libcurl keeps
    // it open; -1 when there is none.
    int _controlSocket = -1;
    // The message of the server's last reply (FTP).
    std::string _serverLine;
    // The first line of a reply of several lines, until its last line comes.
    std::string _firstLine;
    // What libcurl tells of a request besides its result: the FTP commands
    // it sent, each with the lines of the reply to it.
    std::vector<CommandBatch::Exchange> _exchanges;
    // The SFTP server refused to close the file just sent.
    bool _closeFailed = false;
    // The file a PUT was to replace is aside under its temporary name's
    // aside name: the temporary name stays on the program's record.
    bool _asideKept = false;
    // The digest command of the FTP server this session uses ("" for none).
    std::string _digestCommand;
    // The FTP server tells a file's size and time in one reply, MLST's.
    bool _listsFacts = false;
    // The FTP server sets a file's time it is given (MFMT).
    bool _setsTimes = false;
    // A further session logs in: it stops once the logins are dropped.
    bool _loggingIn = false;
};

} // namespace ftptool
