#pragma once

// A session over FTP: one control connection and the requests that run
// over it, in libcurl's multi interface driven by a loop of the session's
// own (see perform), and commands that need no data connection sent
// together over the control connection libcurl keeps (see CommandBatch).
// Every request names its file or folder by its whole path: the session
// never changes folder.
//
// FtpSession.cpp holds the connection, the requests and the listings;
// FtpSessionFiles.cpp a file's sending, its rename and the reading back of
// what the server holds.

#include "CommandBatch.h"
#include "Session.h"

#include <curl/curl.h>

namespace ftptool {

struct Protocol;

class FtpSession final : public Session {
public:
    explicit FtpSession(bool first);
    ~FtpSession() override;

    // What the run takes of the protocol.
    static const Protocol& protocol();

private:
    Outcome logIn() override;
    bool reachable(const std::string& part) const override;
    bool carriesLineEnds() const override { return false; }
    Outcome list(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* passed) override;
    void makeFolders(const std::vector<std::string>& folder) override;
    Outcome removeFile(const std::string& path) override;
    HeldFile heldAt(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    Outcome send(std::FILE* file, long long size, const std::vector<std::string>& temporary, const std::string& filePath, std::time_t mark,
        Upload* upload) override;
    std::string timeText(std::time_t time) const override;
    bool setsTimes() const override { return _setsTimes; }
    HeldFile markAgain(const std::string& temporaryPath, std::time_t time) override;
    std::string digestCommand() const override { return _digestCommand; }
    std::string digestReplyOf(const std::string& path) override;
    Outcome renameOver(const std::string& from, const std::string& to, const std::vector<std::string>& unreachable, bool askTemporary,
        const std::string& aside, bool digestAfter, HeldFile* held, std::string* digestReply) override;
    Outcome explainFailedUpload(const Outcome& failed, bool removalAnswered, const std::string& folder, long long size) override;
    Outcome readSmall(const std::string& path, size_t most, std::string* bytes, bool* exists) override;
    Outcome readBack(const std::string& path, long long size, const std::function<bool(const char*, size_t)>& take, bool* exists) override;
    std::string md5Of(const std::string& path, long long size) override;
    std::string sha256Of(const std::string& path) override;
    Outcome moveTo(const std::string& from, const std::string& to) override;
    Outcome writeSmall(const std::string& path, const std::vector<std::string>& folder, const std::string& content) override;

    // libcurl's callbacks, each handed the session.
    static int progress(void* session, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow);
    // The sockets of an upload: the last one made is its data connection.
    static int noteSocket(void* session, curl_socket_t socket, curlsocktype purpose);
    static size_t readHeader(char* data, size_t size, size_t count, void* session);
    static int debugText(CURL*, curl_infotype type, char* data, size_t size, void* session);
    void readHeaderLine(std::string line);
    void readDebugText(curl_infotype type, std::string text);

    // The address of a plain absolute path; a folder's ends with "/".
    std::string addressOf(const std::string& path, bool folder) const;
    std::string replyTo(const std::string& command) const;
    std::string wholeReplyTo(const std::string& command) const;

    CURLcode perform();
    bool keptConnectionServes();
    void prepare(const std::string& url);
    // The outcome of a failed request: libcurl's result and the server's
    // reply in the tool's words.
    Outcome fault(CURLcode code);
    CURLcode runCommandsAt(const std::string& address, const std::vector<std::string>& commands);
    CURLcode runFtpCommands(const std::vector<std::string>& commands);

    // FtpSessionFiles.cpp
    // The commands that read what the server holds under a path: its size
    // and time, in MLST's one reply where the server gives both there.
    std::vector<std::string> readingCommands(const std::string& path) const;
    // What the replies to those commands, in the request that just ran, told.
    HeldFile heldIn(const std::string& path) const;

    CURL* _curl = nullptr;
    CURLM* _multi = nullptr;
    char _errorText[CURL_ERROR_SIZE] = {};
    // The FTP control connection of the last request, while libcurl keeps
    // it open; -1 when there is none.
    int _controlSocket = -1;
    // The data connection of the upload under way (-1 for none; its
    // socket's node, to tell it from a later socket of the same number),
    // and whether it closed: its bytes still queued are then out of sight.
    int _dataSocket = -1;
    unsigned long long _dataSocketNode = 0;
    unsigned long long _dataSocketDevice = 0;
    bool _dataClosed = false;
    // An upload's transfer is under way (the only one Cancel stops part way).
    bool _uploading = false;
    // The message of the server's last reply.
    std::string _serverLine;
    // The first line of a reply of several lines, until its last line comes.
    std::string _firstLine;
    // What libcurl tells of a request besides its result: the FTP commands
    // it sent, each with the lines of the reply to it.
    std::vector<CommandBatch::Exchange> _exchanges;
    // The digest command of the server ("" for none), and the one that
    // gives a file's MD5 digest ("" for none).
    std::string _digestCommand;
    std::string _md5Command;
    // HASH was asked for MD5 on this connection ("OPTS HASH MD5").
    bool _hashIsMd5 = false;
    // The server tells a file's size and time in one reply, MLST's.
    bool _listsFacts = false;
    // The server sets a file's time it is given (MFMT).
    bool _setsTimes = false;
    // A further session logs in: it stops once the logins are dropped.
    bool _loggingIn = false;
    // A listing (in ASCII mode) came after the last upload (in binary).
    bool _listedSinceUpload = false;
};

} // namespace ftptool
