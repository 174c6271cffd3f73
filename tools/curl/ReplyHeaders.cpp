/*
 * Gathers what a reply's header lines tell, one line at a time. Each line is trimmed and matched
 * without regard to letter case against the few header names that matter. A status line clears
 * every field, so the fields always describe the latest reply, such as the one after a 100
 * Continue or after a retry with the account.
 */
#include "curl/ReplyHeaders.h"

#include "curl/ReplyLines.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace curltool {

namespace {

// Only the text's letters are folded, so prefix must be given in lower case.
bool startsWithFolded(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

void ReplyHeaders::take(std::string_view given)
{
    const std::string line = trimmed(std::string(given));
    if (startsWithFolded(line, "http/")) {
        statusLine = line;
        schemes.clear();
        location.clear();
        etag.clear();
        contentEncoding.clear();
        contentRange.clear();
        lockToken.clear();
        return;
    }
    // The value follows the name with leading spaces and tabs dropped; trimmed already removed
    // trailing spaces and line ends.
    for (const auto& [name, value] : { std::pair<std::string_view, std::string*> { "etag:", &etag }, { "content-encoding:", &contentEncoding },
             { "content-range:", &contentRange }, { "lock-token:", &lockToken } }) {
        if (startsWithFolded(line, name)) {
            *value = line.substr(name.size());
            value->erase(0, value->find_first_not_of(" \t"));
            return;
        }
    }
    constexpr std::string_view redirect = "location:";
    if (startsWithFolded(line, redirect)) {
        location = line.substr(redirect.size());
        // Only spaces are dropped before a location.
        location.erase(0, location.find_first_not_of(' '));
        return;
    }
    constexpr std::string_view authenticate = "www-authenticate:";
    if (startsWithFolded(line, authenticate)) {
        // The scheme is the token the value opens with.
        std::string value = line.substr(authenticate.size());
        value.erase(0, value.find_first_not_of(" \t"));
        // "Digest realm=..." gives "Digest". Each such line adds a scheme, even an empty one.
        size_t end = 0;
        while (end < value.size() && (std::isalnum(static_cast<unsigned char>(value[end])) || value[end] == '-' || value[end] == '_' || value[end] == '.'))
            ++end;
        schemes.push_back(value.substr(0, end));
    }
}

long ReplyHeaders::code() const
{
    return codeOf(statusLine);
}

std::string ReplyHeaders::codeAndReason() const
{
    // Everything after the first space: "HTTP/1.1 404 Not Found" gives "404 Not Found".
    const size_t space = statusLine.find(' ');
    return space == std::string::npos ? std::string() : statusLine.substr(space + 1);
}

long codeOf(std::string_view statusLine)
{
    const size_t space = statusLine.find(' ');
    if (space == std::string_view::npos)
        return 0;
    long code = 0;
    size_t at = space + 1;
    // Three digits at most: a longer number is no status.
    for (int digits = 0; at < statusLine.size() && statusLine[at] >= '0' && statusLine[at] <= '9'; ++at, ++digits) {
        if (digits == 3)
            return 0;
        code = code * 10 + (statusLine[at] - '0');
    }
    return code;
}

} // namespace curltool
