/*
 * Reads PROPFIND multistatus answers by plain text search, without an XML parser. findTag finds
 * tags by local name whatever their namespace prefix; elementText takes the text up to the first
 * closing tag of that name; xmlText reads entities. PropfindAnswer gathers a Depth 0 answer up to
 * MostBytes through take, and about judges from it, the reply's code and a redirect's location
 * whether the path is a file, a folder, missing or undescribed. namesInListing draws member names
 * from a Depth 1 listing. Paths are compared after pathRead, which keeps an escaped "/" as "%2F".
 */
#include "curl/PropfindAnswer.h"

#include <string>

namespace curltool {

namespace {

// A character of an XML name: ASCII letters, digits, "-", "_", "." and
// every byte of a character beyond ASCII (UTF-8), which names and their
// namespace prefixes may hold in any script.
bool nameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'
        || static_cast<unsigned char>(c) >= 0x80;
}

// Where the next tag of the local name begins (its "<"), from the offset on:
// "<name", "<prefix:name", with "/" before the name for a closing tag.
size_t findTag(std::string_view text, std::string_view name, bool closing, size_t from)
{
    // Each "<" is tried in turn. For "<D:href>" and name "href", the name runs to ">", giving
    // "D:href", and the prefix is dropped; "<hrefx>" fails because its local name is "hrefx".
    for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
        size_t cursor = at + 1;
        if (closing) {
            if (cursor >= text.size() || text[cursor] != '/')
                continue;
            ++cursor;
        }
        size_t end = cursor;
        while (end < text.size() && (nameCharacter(text[end]) || text[end] == ':'))
            ++end;
        std::string_view qualified = text.substr(cursor, end - cursor);
        const size_t colon = qualified.rfind(':');
        if (colon != std::string_view::npos)
            qualified.remove_prefix(colon + 1);
        // A name that runs to the text's end is rejected, because the byte after it must show
        // where the tag's name ends.
        if (qualified != name || end >= text.size())
            continue;
        const char after = text[end];
        // Only ">", "/" (an empty element) or white space before attributes may follow, so a
        // longer name that merely starts with the one sought never matches.
        if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n')
            return at;
    }
    return std::string_view::npos;
}

// The text between the element's opening tag at `open` and its closing
// tag; false when either is missing or the element is empty ("<x/>").
bool elementText(std::string_view text, std::string_view name, size_t open, std::string_view* inside)
{
    // open points at a "<", so openEnd lies past it and openEnd - 1 stays inside the text; a "/"
    // just before ">" marks an empty element.
    const size_t openEnd = text.find('>', open);
    if (openEnd == std::string_view::npos || text[openEnd - 1] == '/')
        return false;
    // The search starts past the opening tag, so the first closing tag of that name ends the
    // element, even if another element of the same name is nested inside.
    const size_t close = findTag(text, name, true, openEnd);
    if (close == std::string_view::npos)
        return false;
    *inside = text.substr(openEnd + 1, close - openEnd - 1);
    return true;
}

// How often an element of the local name is opened in the text.
size_t countTags(std::string_view text, std::string_view name)
{
    size_t count = 0;
    // Each search resumes one byte past the last match, so each opening tag counts once; closing
    // tags never match, because "/" is not a name character.
    for (size_t at = findTag(text, name, false, 0); at != std::string_view::npos; at = findTag(text, name, false, at + 1))
        ++count;
    return count;
}

// Returns -1 for any byte that is not a hex digit.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// XML text with its entities read (the five named ones and character
// references below 0x80); false for any other.
bool xmlText(std::string_view raw, std::string* text)
{
    // Named entities are tried first; an "&" that starts none of them must begin a numeric
    // reference.
    static const struct {
        std::string_view entity;
        char c;
    } named[] = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
    text->clear();
    for (size_t at = 0; at < raw.size();) {
        if (raw[at] != '&') {
            text->push_back(raw[at++]);
            continue;
        }
        bool read = false;
        for (const auto& entity : named) {
            if (raw.substr(at, entity.entity.size()) == entity.entity) {
                text->push_back(entity.c);
                at += entity.entity.size();
                read = true;
                break;
            }
        }
        if (read)
            continue;
        const size_t end = raw.find(';', at);
        // At least "&#" and a ";" two or more bytes later: "&#;" and "&nbsp;" are both refused.
        if (end == std::string_view::npos || end < at + 3 || raw[at + 1] != '#')
            return false;
        const bool hex = raw[at + 2] == 'x' || raw[at + 2] == 'X';
        unsigned value = 0;
        for (size_t i = at + (hex ? 3 : 2); i < end; ++i) {
            const int digit = hex ? hexDigit(raw[i]) : (raw[i] >= '0' && raw[i] <= '9' ? raw[i] - '0' : -1);
            // Checking the value before multiplying stops a long run of digits well before
            // unsigned overflow.
            if (digit < 0 || value > 0x7F)
                return false;
            value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        }
        // "&#65;" and "&#x41;" both give "A"; "&#0;", "&#128;" and "&#x;" (no digits) are refused.
        if (value == 0 || value > 0x7F || end == at + (hex ? 3 : 2))
            return false;
        text->push_back(static_cast<char>(value));
        at = end + 1;
    }
    return true;
}

// A path with its escapes read, but for an escaped "/", which stays
// escaped (in upper case), so that it never reads as a folder's end.
std::string pathRead(std::string_view path)
{
    std::string plain;
    for (size_t at = 0; at < path.size(); ++at) {
        // An escape needs two hex digits after "%", so "/a%2fb%20c" reads as "/a%2Fb c", while a
        // trailing "%2" or "%zz" stays as written.
        const int high = at + 2 < path.size() && path[at] == '%' ? hexDigit(path[at + 1]) : -1;
        const int low = high >= 0 ? hexDigit(path[at + 2]) : -1;
        if (low < 0) {
            plain.push_back(path[at]);
            continue;
        }
        const char c = static_cast<char>(high * 16 + low);
        plain += c == '/' ? std::string("%2F") : std::string(1, c);
        at += 2;
    }
    return plain;
}

// Folds only ASCII letters; other bytes must be equal.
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

// The path of a URL ("http://host:port/a/b" → "/a/b"), and its scheme and
// authority ("http://host:port"); a text that names no scheme is a path
// alone, with no authority.
void splitAddress(std::string_view address, std::string_view* origin, std::string_view* path)
{
    *origin = std::string_view();
    *path = address;
    const size_t scheme = address.find("://");
    if (scheme == std::string_view::npos || address.find('/') < scheme)
        return;
    const size_t slash = address.find('/', scheme + 3);
    *origin = address.substr(0, slash == std::string_view::npos ? address.size() : slash);
    *path = slash == std::string_view::npos ? std::string_view("/") : address.substr(slash);
}

// A path compared without the "/" a folder's ends with.
std::string withoutFolderEnd(std::string path)
{
    // A lone "/" is kept, so the root never becomes empty.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string trimmedSpace(std::string text)
{
    // Spaces, tabs and line ends go from both ends; a text of only these becomes "".
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string shownBriefly(std::string_view text)
{
    std::string shown;
    // At most 200 bytes, with control bytes and DEL shown as spaces, so a server's words stay on
    // one line; "..." marks a longer text.
    for (const char c : text.substr(0, 200))
        shown.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    return text.size() > 200 ? shown + "..." : shown;
}

} // namespace

PropfindAnswer::Reading PropfindAnswer::about(long code, const std::string& reply, const std::string& address, const std::string& location) const
{
    const auto undescribed = [](std::string why) { return Reading { Kind::Undescribed, std::move(why) }; };
    if (code == 404)
        return { Kind::Missing, std::string() };
    // A server may answer for a folder named without its "/" by sending
    // the request there.
    const std::string name = address.substr(address.rfind('/') + 1);
    const std::string folder = "/" + name + "/";
    if (code >= 300 && code < 400 && !name.empty() && location.size() >= folder.size()
        && location.compare(location.size() - folder.size(), folder.size(), folder) == 0)
        return { Kind::Folder, std::string() };
    // The server's own words when it sent any, else only the code.
    const std::string answered = reply.empty() ? std::to_string(code) : shownBriefly(reply);
    if (code != 207)
        return undescribed("the server answered the question what the path is with \"" + answered + "\", not with its description");
    // A cut answer is never judged, even when its code is 207.
    if (_passed)
        return undescribed("the server's description of the path is longer than " + std::to_string(MostBytes / 1024) + " KB");
    const std::string_view text = _bytes;
    // Exactly one multistatus, one response and one href, so the answer cannot describe several
    // paths.
    if (countTags(text, "multistatus") != 1 || countTags(text, "response") != 1 || countTags(text, "href") != 1)
        return undescribed("the server's answer is not one description of one path");
    std::string_view rawHref;
    std::string href;
    if (!elementText(text, "href", findTag(text, "href", false, 0), &rawHref) || !xmlText(rawHref, &href))
        return undescribed("the server's answer names no path it describes");
    while (!href.empty() && (href.front() == ' ' || href.front() == '\t' || href.front() == '\r' || href.front() == '\n'))
        href.erase(href.begin());
    while (!href.empty() && (href.back() == ' ' || href.back() == '\t' || href.back() == '\r' || href.back() == '\n'))
        href.pop_back();
    std::string_view askedOrigin, askedPath, hrefOrigin, hrefPath;
    splitAddress(address, &askedOrigin, &askedPath);
    splitAddress(href, &hrefOrigin, &hrefPath);
    // An href may be a bare path or carry an origin that equals the asked one, letters folded.
    // Paths are compared with escapes read and any final "/" dropped, so "/a/b/" matches "/a/%62".
    if ((!hrefOrigin.empty() && !sameLetters(hrefOrigin, askedOrigin)) || hrefPath.empty() || hrefPath.front() != '/'
        || withoutFolderEnd(pathRead(hrefPath)) != withoutFolderEnd(pathRead(askedPath)))
        return undescribed("the server's answer describes another path, \"" + shownBriefly(href) + "\"");
    // The resource type, in a property block the server answered with a 2xx status.
    const size_t type = findTag(text, "resourcetype", false, 0);
    // A second resourcetype would leave it unclear which one counts.
    if (type == std::string_view::npos || countTags(text, "resourcetype") != 1)
        return undescribed("the server's answer does not say what kind of resource the path is");
    std::string_view inBlock, status;
    bool inside = false;
    // Walks the propstat blocks that open before the resourcetype tag and stops at the first whose
    // text reaches past it, so the status read is the one of the block holding the type.
    for (size_t at = findTag(text, "propstat", false, 0); at != std::string_view::npos && at < type && !inside;
         at = findTag(text, "propstat", false, at + 1)) {
        inside = elementText(text, "propstat", at, &inBlock) && type < static_cast<size_t>(inBlock.data() - text.data()) + inBlock.size();
    }
    if (!inside || !elementText(inBlock, "status", findTag(inBlock, "status", false, 0), &status))
        return undescribed("the server's answer does not say what kind of resource the path is");
    // From "HTTP/1.1 200 OK", the byte after the first space following "HTTP/" must be "2".
    const size_t version = status.find("HTTP/");
    const size_t space = version == std::string_view::npos ? std::string_view::npos : status.find(' ', version);
    if (space == std::string_view::npos || space + 1 >= status.size() || status[space + 1] != '2')
        return undescribed("the server's answer does not say what kind of resource the path is");
    // This looks at the first resourcetype, which is the only one after the count check.
    if (resourceTypeIsCollection(text))
        return { Kind::Folder, std::string() };
    Reading file { Kind::File, std::string() };
    // Its size and entity tag, where the description gives each once.
    std::string_view raw;
    std::string value;
    // At most 18 digits, so stoll cannot overflow a long long: "  1024 " becomes 1024, while a
    // sign or a "1e3" leaves the size at -1.
    if (countTags(text, "getcontentlength") == 1 && elementText(text, "getcontentlength", findTag(text, "getcontentlength", false, 0), &raw)
        && xmlText(raw, &value)) {
        value = trimmedSpace(value);
        if (!value.empty() && value.size() <= 18 && value.find_first_not_of("0123456789") == std::string::npos)
            file.size = std::stoll(value);
    }
    // The tag keeps its quotes and any "W/", as read-back and If-Match need them.
    if (countTags(text, "getetag") == 1 && elementText(text, "getetag", findTag(text, "getetag", false, 0), &raw) && xmlText(raw, &value))
        file.etag = trimmedSpace(value);
    return file;
}

std::vector<std::string> namesInListing(std::string_view text, const std::string& address)
{
    std::vector<std::string> names;
    std::string_view askedOrigin, askedPath;
    splitAddress(address, &askedOrigin, &askedPath);
    // Every response path below is compared with this one, its escapes read and any final "/"
    // dropped.
    const std::string folder = withoutFolderEnd(pathRead(askedPath));
    for (size_t at = findTag(text, "response", false, 0); at != std::string_view::npos; at = findTag(text, "response", false, at + 1)) {
        std::string_view response, rawHref;
        std::string href;
        if (!elementText(text, "response", at, &response)
            || !elementText(response, "href", findTag(response, "href", false, 0), &rawHref) || !xmlText(rawHref, &href))
            continue;
        href = trimmedSpace(href);
        std::string_view hrefOrigin, hrefPath;
        splitAddress(href, &hrefOrigin, &hrefPath);
        // Responses from another server, or with no absolute path, are skipped.
        if ((!hrefOrigin.empty() && !sameLetters(hrefOrigin, askedOrigin)) || hrefPath.empty() || hrefPath.front() != '/')
            continue;
        const std::string path = withoutFolderEnd(pathRead(hrefPath));
        const size_t slash = path.rfind('/');
        // The parent must equal the folder: for folder "/d", "/d/x%20y/" gives "x y", "/d" itself
        // and "/d/x/z" are skipped; for "/" the parent is "", so "/x" gives "x".
        if (path == folder || slash == std::string::npos || path.substr(0, slash) != (folder == "/" ? std::string() : folder))
            continue;
        std::string name = path.substr(slash + 1);
        // An escaped "/" within a name is that byte of the name.
        for (size_t escape = name.find("%2F"); escape != std::string::npos; escape = name.find("%2F", escape + 1))
            name.replace(escape, 3, "/");
        // A name left empty is not listed.
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

bool PropfindAnswer::take(std::string_view piece)
{
    if (_passed)
        return false;
    // A piece that would take the answer past MostBytes is not kept, and every later piece is
    // refused.
    if (_bytes.size() + piece.size() > MostBytes) {
        _passed = true;
        return false;
    }
    _bytes.append(piece);
    return true;
}

bool PropfindAnswer::namesFolder() const
{
    // A cut answer never counts as naming a folder.
    return !_passed && resourceTypeIsCollection(_bytes);
}

bool resourceTypeIsCollection(std::string_view answer)
{
    const size_t open = findTag(answer, "resourcetype", false, 0);
    if (open == std::string_view::npos)
        return false;
    const size_t openEnd = answer.find('>', open);
    // "<D:resourcetype/>": no type, a plain file.
    if (openEnd == std::string_view::npos || answer[openEnd - 1] == '/')
        return false;
    const size_t close = findTag(answer, "resourcetype", true, openEnd);
    if (close == std::string_view::npos)
        return false;
    // The search for "collection" is bounded by the resourcetype's own closing tag:
    // "<D:resourcetype><D:collection/></D:resourcetype>" is true.
    return findTag(answer.substr(0, close), "collection", false, openEnd) != std::string_view::npos;
}

} // namespace curltool
