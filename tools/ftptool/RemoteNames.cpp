#include "RemoteNames.h"

#include "ToolSettings.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <sys/stat.h>

namespace ftptool {

namespace {

std::string percentDecode(const std::string& text, bool* ok)
{
    std::string out;
    *ok = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() + 0 || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                || !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                *ok = false;
                return std::string();
            }
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

bool splitPath(const std::string& path, std::vector<std::string>* parts, bool allowEmpty, bool allowLineEnds)
{
    parts->clear();
    if (path.empty())
        return allowEmpty;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('/', start);
        const std::string raw = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        bool ok = false;
        const std::string part = percentDecode(raw, &ok);
        // FTP's commands are lines: a line end in a name would end one. SFTP
        // carries any file name; a folder typed for the base has none.
        const bool lineEnd = part.find('\n') != std::string::npos || part.find('\r') != std::string::npos;
        if (!ok || part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos
            || part.find('\0') != std::string::npos || (lineEnd && !(sftp && allowLineEnds)))
            return false;
        parts->push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::string escaped(const std::string& part)
{
    char* text = curl_easy_escape(nullptr, part.data(), static_cast<int>(part.size()));
    std::string out = text ? text : "";
    curl_free(text);
    return out;
}

std::string escapedPath(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts)
        path += (path.empty() ? "" : "/") + escaped(part);
    return path;
}

std::string addressIn(const std::vector<std::string>& base, const std::vector<std::string>& parts, bool folder)
{
    std::string url = (sftp ? "sftp://" : "ftp://") + host + "/";
    if (baseIsRoot) {
        if (!sftp)
            url += "%2F";
    } else if (sftp) {
        url += "~/";
    }
    std::vector<std::string> all = base;
    all.insert(all.end(), parts.begin(), parts.end());
    for (size_t i = 0; i < all.size(); ++i) {
        if (i)
            url += "/";
        url += escaped(all[i]);
    }
    if (folder && !all.empty())
        url += "/";
    if (!sftp && baseIsRoot && all.empty())
        url += "/";
    return url;
}

std::string addressOf(const std::vector<std::string>& parts, bool folder)
{
    return addressIn(baseParts, parts, folder);
}

bool addressable(const std::string& part)
{
    if (sftp)
        return true;
    return std::none_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string removeCommand(const std::string& path, bool mayFail)
{
    return std::string(mayFail ? "*" : "") + "DELE " + path;
}

bool heldHere(const std::vector<std::string>& parts)
{
    std::string local;
    for (const std::string& part : parts)
        local += (local.empty() ? "" : "/") + part;
    struct stat status {};
    return ::lstat(local.c_str(), &status) == 0;
}

// A name of the same length that differs from the one sent only in letter
// case, or where the one sent has a character servers replace (a control
// character, a space, a byte of a character beyond ASCII, or a mark some
// file systems refuse).
bool likeName(const std::string& sent, const std::string& held)
{
    if (held == sent || held.size() != sent.size())
        return false;
    for (size_t i = 0; i < sent.size(); ++i) {
        const auto a = static_cast<unsigned char>(sent[i]);
        const auto b = static_cast<unsigned char>(held[i]);
        if (a == b || std::tolower(a) == std::tolower(b))
            continue;
        if (a < 0x20 || a >= 0x7F || std::strchr(" \"*:<>?\\|", a))
            continue;
        return false;
    }
    return true;
}

// It holds a control character, a byte beyond ASCII (an encoding the
// server may change) or a mark some file systems refuse.
bool mayBeChanged(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x7F || std::strchr("\\:*?\"<>|", byte);
    });
}

} // namespace ftptool
