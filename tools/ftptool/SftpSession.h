#pragma once

// A session over SFTP: the tool speaks the protocol itself over an SSH
// connection it may share with other sessions (see SftpConnections), each
// request a packet of its own, several under way at once where one does
// not wait for another's answer.

#include "Session.h"
#include "SftpChannel.h"

#include <memory>

namespace ftptool {

struct Protocol;

class SftpSession final : public Session {
public:
    explicit SftpSession(bool first);
    ~SftpSession() override;

    // What the run takes of the protocol.
    static const Protocol& protocol();

private:
    Outcome logIn() override;
    Outcome ready() override;
    bool carriesLineEnds() const override { return true; }
    Outcome list(const std::vector<std::string>& folder, std::vector<std::string>* names, std::string* passed) override;
    Outcome removeFile(const std::string& path) override;
    HeldFile heldAt(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    Outcome send(std::FILE* file, long long size, const std::vector<std::string>& temporary, const std::string& filePath, std::time_t mark,
        Upload* upload) override;
    std::string timeText(std::time_t time) const override { return std::to_string(static_cast<long long>(time)); }
    bool setsTimes() const override { return true; }
    HeldFile markAgain(const std::string& temporaryPath, std::time_t time) override;
    Outcome renameOver(const std::string& from, const std::string& to, const std::vector<std::string>& unreachable, bool askTemporary,
        const std::string& aside, bool digestAfter, HeldFile* held, std::string* digestReply) override;
    Outcome explainFailedUpload(const Outcome& failed, bool removalAnswered, const std::string& folder, long long size) override;
    Outcome readSmall(const std::string& path, size_t most, std::string* bytes, bool* exists) override;
    Outcome readBack(const std::string& path, long long size, const std::function<bool(const char*, size_t)>& take, bool* exists) override;
    std::string md5Of(const std::string& path, long long size) override;
    Outcome moveTo(const std::string& from, const std::string& to) override;
    Outcome writeSmall(const std::string& path, const std::vector<std::string>& folder, const std::string& content) override;

    SftpChannel::Deadline deadlineFor(long long bytes) const;
    // The outcome of a reply that failed: the status the server gave, or
    // the connection's failure, with the words of what was asked.
    static Outcome fault(const SftpChannel::Reply& reply, const std::string& what);
    // What a reply to STAT tells of its path.
    static HeldFile heldOf(const SftpChannel::Reply& reply);
    // Writes the file under the path (its folders, components below the
    // login or root folder, made where missing) and closes it; its time
    // set to `mark` (none for 0) and, for a `filePath`, the path and the
    // file's own name read back, all asked before the last writes are answered.
    Outcome write(std::FILE* file, long long size, const std::string& path, const std::vector<std::string>& folder, std::time_t mark,
        const std::string& filePath, Upload* upload);
    // Whether the folder has fewer than the bytes free, as the server's
    // "statvfs@openssh.com" tells; false when it cannot tell.
    bool lacksRoom(const std::string& path, long long bytes);

    std::shared_ptr<SftpChannel> _channel;
};

} // namespace ftptool
