#pragma once

// One connection to the server and the requests that run over it, in
// libcurl's multi interface driven by a loop of the session's own (see
// perform). A session serves one thread: what it knows of its connection
// (the login folder, the server's digest, the replies of the request that
// just ran) is its own.
//
// Session.cpp holds the requests themselves and the login;
// SessionUpload.cpp a file's sending and the proof of its arrival;
// SessionFolders.cpp listings, the test of the base folder and removals.

#include "CommandBatch.h"

#include <curl/curl.h>

#include <string>
#include <vector>

namespace ftptool {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Logs the session in: "+OK CONNECT", or the failure.
    std::string connect();
    // The answers to PUT, DELETE or DISCARD, and TEST.
    std::string put(const std::string& argument);
    std::string remove(const std::string& argument, const std::string& verb);
    std::string test();

private:
    // What the server holds under a file's name, as far as it told.
    struct Held {
        bool known = false;     // the server said whether it holds the file
        bool exists = false;
        long long size = -1;    // -1: the server tells no size
        std::string time;       // its modification time as the server tells it; "" unknown
        bool temporaryKept = false;   // the temporary name still holds a file after the rename
    };

    // libcurl's callbacks, each handed the session.
    static int progress(void* session, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow);
    static int hostKey(void* session, int type, const char* key, size_t length);
    static size_t readHeader(char* data, size_t size, size_t count, void* session);
    static int debugText(CURL*, curl_infotype type, char* data, size_t size, void* session);
    void showProgress(curl_off_t ultotal, curl_off_t ulnow);
    void readHeaderLine(std::string line);
    void readDebugText(curl_infotype type, std::string text);

    std::string absoluteOf(const std::vector<std::string>& all) const;
    std::string absolutePath(const std::vector<std::string>& parts) const;
    std::string replyTo(const std::string& command) const;

    CURLcode perform();
    void prepare(const std::string& url);
    // The answer to a failed request: "-ERR <libcurl code> <reply> <words>".
    std::string failure(CURLcode code);
    static std::string failure(CURLcode code, const std::string& words);
    CURLcode runCommandsAt(const std::string& address, const std::vector<std::string>& commands, bool fileTime = false);
    CURLcode runFtpCommands(const std::vector<std::string>& commands);
    CURLcode runCommands(const std::vector<std::string>& commands, const std::vector<std::string>& folder);

    // SessionFolders.cpp
    bool listNames(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* why);
    void makeFolders(const std::vector<std::string>& folder);
    bool nameTaken(const std::vector<std::string>& folder, const std::string& name);

    // SessionUpload.cpp
    bool lacksRoom(const std::vector<std::string>& folder, long long bytes);
    Held heldAfter(CURLcode result);
    CURLcode renameOver(const std::string& from, const std::vector<std::string>& parts, const std::vector<std::string>& folders, Held* held);
    void removeTemporary(const std::vector<std::string>& temporary);
    Held heldAtTemporary(const std::vector<std::string>& temporary);
    std::string confirmStored(const std::vector<std::string>& parts, const std::vector<std::string>& temporary, long long size, Held held, const Held& before);

    CURL* _curl = nullptr;
    CURLM* _multi = nullptr;
    std::string _entryPath;   // the login folder, known after CONNECT
    bool _connected = false;
    char _errorText[CURL_ERROR_SIZE] = {};
    int _lastPercent = -1;
    // The FTP control connection of the last request, while libcurl keeps
    // it open; -1 when there is none.
    int _controlSocket = -1;
    // Why the known-hosts file could not be used in the last handshake, or "".
    std::string _knownHostsTrouble;
    // The message of the server's last reply (FTP), and what an SFTP
    // "statvfs" told.
    std::string _serverLine;
    std::string _statvfsText;
    // The first line of a reply of several lines, until its last line comes.
    std::string _firstLine;
    // The last "213" reply of a request: the answer to SIZE.
    std::string _sizeLine;
    // What libcurl tells of a request besides its result: the FTP commands
    // it sent, each with the lines of the reply to it, and whether the SFTP
    // server refused to close a file (which libcurl only mentions, and
    // takes as done).
    std::vector<CommandBatch::Exchange> _exchanges;
    bool _closeFailed = false;
    // The digest command of the FTP server this session uses ("" for none).
    std::string _digestCommand;
};

} // namespace ftptool
