#include "RemoteNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ftptool {

namespace {

// The bytes of an escaped component; false for a "%" not followed by two
// hexadecimal digits.
bool percentDecode(const std::string& text, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) || !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        out->push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
        i += 2;
    }
    return true;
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
        std::string part;
        const bool ok = percentDecode(path.substr(start, end == std::string::npos ? std::string::npos : end - start), &part);
        const bool lineEnd = part.find_first_of("\r\n") != std::string::npos;
        if (!ok || part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos || part.find('\0') != std::string::npos
            || (lineEnd && !allowLineEnds)) {
            parts->clear();
            return false;
        }
        parts->push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::string escaped(const std::string& part)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || (byte != 0 && std::strchr("-._~", byte))) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 15]);
        }
    }
    return out;
}

std::string escapedPath(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts)
        path += (path.empty() ? "" : "/") + escaped(part);
    return path;
}

// A name of the same length that differs from the one sent only in letter
// case, or where the one sent has a character servers replace (a control
// character, a space, a byte of a character beyond ASCII, or a mark some
// file systems refuse).
namespace {

bool replacedByServers(unsigned char c)
{
    return c < 0x20 || c >= 0x7F || (c != 0 && std::strchr(" \"*:<>?\\|", c));
}

} // namespace

bool likeName(const std::string& sent, const std::string& held)
{
    if (held == sent || held.size() != sent.size())
        return false;
    for (size_t i = 0; i < sent.size(); ++i) {
        const auto a = static_cast<unsigned char>(sent[i]);
        const auto b = static_cast<unsigned char>(held[i]);
        if (a == b || (a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b)))
            continue;
        if (replacedByServers(a))
            continue;
        return false;
    }
    return true;
}

bool mayBeStoredOtherwise(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) { return replacedByServers(static_cast<unsigned char>(c)); });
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
