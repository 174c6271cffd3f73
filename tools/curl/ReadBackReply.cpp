/*
 * Decides whether a read-back GET's reply holds the file's own bytes, using only its code and
 * headers. The checks run in order: a part of the file, a code other than 200, a coding, then a
 * tag other than the described one. The first check that applies gives the reason; "" means none
 * did.
 */
#include "curl/ReadBackReply.h"

namespace curltool {

namespace {

// A tag without its weakness: the same file's tag is the same quoted text.
std::string opaque(const std::string& etag)
{
    // "W/" is dropped, so W/"a1" and "a1" compare as the same tag.
    return etag.rfind("W/", 0) == 0 ? etag.substr(2) : etag;
}

bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::string notTheFilesBytes(long code, const ReplyHeaders& headers, const std::string& describedEtag)
{
    // A Content-Range header marks a part even when the code is 200.
    if (code == 206 || !headers.contentRange.empty())
        return "the server answered with a part of the file (" + std::to_string(code) + "), which was not asked for";
    if (code != 200)
        return "the server answered " + (headers.codeAndReason().empty() ? std::to_string(code) : headers.codeAndReason()) + " with no file";
    // "identity" in any letter case counts as uncoded.
    if (!headers.contentEncoding.empty() && !sameLetters(headers.contentEncoding, "identity"))
        return "the server sent it coded (" + headers.contentEncoding + "), which was not asked for";
    // Tags are compared only when both the description and the reply give one.
    if (!describedEtag.empty() && !headers.etag.empty() && opaque(describedEtag) != opaque(headers.etag))
        return "the server answered with the bytes of another file than the one it described (its tag " + headers.etag + " is not " + describedEtag + ")";
    return std::string();
}

bool isStrongEtag(const std::string& etag)
{
    // W/"x" fails because it opens with "W"; a lone quote is too short.
    return etag.size() >= 2 && etag.front() == '"' && etag.back() == '"';
}

} // namespace curltool
