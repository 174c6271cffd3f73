// The publication mark: one small file of ours at the top of the
// destination, read before a publication changes anything and written,
// directly over its name, before its first change.

#include "Session.h"

#include "RemoteNames.h"
#include "SftpPacket.h"
#include "ToolOutput.h"
#include "ToolSettings.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace ftptool {

namespace protocol = lq::ftptool;

namespace {

// One byte more than a mark may hold: that many bytes read say the file
// is no mark of ours.
constexpr size_t MarkReadBytes = protocol::MarkLongest + 1;

// Keeps the first bytes of a download and ends it once it holds more than
// a mark does.
size_t keepFirstBytes(char* data, size_t size, size_t count, void* target)
{
    auto* bytes = static_cast<std::string*>(target);
    const size_t given = size * count;
    bytes->append(data, std::min(given, MarkReadBytes - std::min(bytes->size(), MarkReadBytes)));
    // Answering less than was given ends the transfer.
    return bytes->size() >= MarkReadBytes ? 0 : given;
}

// The mark's path (components below the base folder) from the protocol's
// form; false for a path refused or one not ending in the mark's name.
bool markPath(const std::string& escaped, std::vector<std::string>* parts)
{
    return splitPath(escaped, parts, false) && parts->back() == protocol::MarkName && std::all_of(parts->begin(), parts->end(), addressable);
}

} // namespace

// Reads at most MarkReadBytes of the file (components below the base
// folder): CURLE_OK with its first bytes and `exists` set, or CURLE_OK
// without `exists` when the server says no file is there, or the failure.
CURLcode Session::readMark(const std::vector<std::string>& parts, std::string* bytes, bool* exists)
{
    bytes->clear();
    *exists = false;
    if (sftp) {
        _errorText[0] = 0;
        const SftpChannel::Deadline deadline = deadlineFor(0);
        const SftpChannel::Reply opened
            = _channel->request(sftpcode::Open, SftpPacket().text(absolutePath(parts)).number(sftpcode::OpenRead).number(0).bytes(), deadline);
        if (opened.lost == CURLE_OK && (opened.status() == static_cast<long>(sftpcode::NoSuchFile) || opened.status() == static_cast<long>(sftpcode::NoSuchPath)))
            return CURLE_OK;
        if (opened.lost != CURLE_OK || opened.type != sftpcode::Handle)
            return sftpFailure(opened, "The mark could not be opened");
        const std::string handle = SftpReader(opened.body).text();
        CURLcode result = CURLE_OK;
        while (bytes->size() < MarkReadBytes) {
            const SftpChannel::Reply read = _channel->request(sftpcode::Read,
                SftpPacket().text(handle).number64(bytes->size()).number(static_cast<uint32_t>(MarkReadBytes - bytes->size())).bytes(), deadline);
            if (read.status() == static_cast<long>(sftpcode::EndOfFile))
                break;
            if (read.lost != CURLE_OK || read.type != sftpcode::Data) {
                result = sftpFailure(read, "The mark could not be read");
                break;
            }
            SftpReader reader(read.body);
            const std::string data = reader.text();
            // A read that gives nothing and no end would never end.
            if (reader.failed() || data.empty() || data.size() > MarkReadBytes - bytes->size()) {
                std::snprintf(_errorText, sizeof _errorText, "The mark could not be read: an answer of the wrong kind");
                result = CURLE_SSH;
                break;
            }
            *bytes += data;
        }
        _channel->request(sftpcode::Close, SftpPacket().text(handle).bytes(), deadline);
        *exists = result == CURLE_OK;
        return result;
    }
    prepare(addressOf(parts, false));
    curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, keepFirstBytes);
    curl_easy_setopt(_curl, CURLOPT_WRITEDATA, bytes);
    const CURLcode result = perform();
    if (result == CURLE_REMOTE_FILE_NOT_FOUND)
        return CURLE_OK;
    // A download ended once it held more than a mark read all it needed.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && bytes->size() >= MarkReadBytes))
        return result;
    *exists = true;
    return CURLE_OK;
}

// "+OK MARK NONE", "+OK MARK <id>", "+OK MARK OTHER", or why it could not
// be read.
std::string Session::mark(const std::string& argument)
{
    std::vector<std::string> parts;
    if (!markPath(argument, &parts))
        return failure(CURLE_URL_MALFORMAT, "Refused path: " + argument);
    if (!_connected)
        return failure(CURLE_SEND_ERROR, "Not connected");
    if (std::string why; sftp && !sftpReady(&why))
        return why;
    std::string bytes;
    bool exists = false;
    if (const CURLcode result = readMark(parts, &bytes, &exists); result != CURLE_OK)
        return failure(result);
    const std::string_view id = protocol::markIdIn(bytes);
    const std::string_view held = !exists ? protocol::MarkNone : id.empty() ? protocol::MarkOther : id;
    return answered(std::string(protocol::Mark) + " " + std::string(held));
}

// Writes "<id>\n" over the mark, its folders made where missing, and reads
// it back: "+OK SETMARK" only when it holds exactly that id.
std::string Session::setMark(const std::string& argument)
{
    const size_t space = argument.find(' ');
    std::vector<std::string> parts;
    const std::string id = space == std::string::npos ? std::string() : argument.substr(space + 1);
    if (space == std::string::npos || !markPath(argument.substr(0, space), &parts) || !protocol::isMarkId(id))
        return failure(CURLE_URL_MALFORMAT, "Refused mark: " + argument);
    if (!_connected)
        return failure(CURLE_SEND_ERROR, "Not connected");
    if (std::string why; sftp && !sftpReady(&why))
        return why;
    std::string content = id + "\n";
    const auto contentFile = [&] { return std::unique_ptr<std::FILE, int (*)(std::FILE*)>(fmemopen(content.data(), content.size(), "rb"), std::fclose); };
    std::vector<std::string> folder = baseParts;
    folder.insert(folder.end(), parts.begin(), parts.end() - 1);
    CURLcode result = CURLE_OK;
    if (sftp) {
        const auto file = contentFile();
        HeldFile unread;
        result = file ? sftpSend(file.get(), static_cast<long long>(content.size()), absolutePath(parts), folder, 0, std::string(), &unread, &unread)
                      : CURLE_OUT_OF_MEMORY;
        if (result == CURLE_OK && _closeFailed) {
            std::snprintf(_errorText, sizeof _errorText, "The server failed to close the mark");
            result = CURLE_SSH;
        }
    } else {
        const auto store = [&] {
            const auto file = contentFile();
            if (!file)
                return CURLE_OUT_OF_MEMORY;
            prepare(addressOf(parts, false));
            curl_easy_setopt(_curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(_curl, CURLOPT_READDATA, file.get());
            curl_easy_setopt(_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(content.size()));
            return perform();
        };
        result = store();
        // The destination's folder is made at its first publication.
        if (result == CURLE_UPLOAD_FAILED || result == CURLE_REMOTE_FILE_NOT_FOUND || result == CURLE_REMOTE_ACCESS_DENIED) {
            makeFolders(folder);
            result = store();
        }
    }
    if (result != CURLE_OK)
        return failure(result);
    std::string bytes;
    bool exists = false;
    if (const CURLcode read = readMark(parts, &bytes, &exists); read != CURLE_OK)
        return failure(read);
    if (!exists || protocol::markIdIn(bytes) != id)
        return failure(CURLcode(0), "The mark read back does not hold the id written");
    return answered(protocol::SetMark);
}

} // namespace ftptool
