#include "curl/PropfindAnswer.h"

namespace curltool {

namespace {

bool nameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// Where the next tag of the local name begins (its "<"), from the offset on:
// "<name", "<prefix:name", with "/" before the name for a closing tag.
size_t findTag(std::string_view text, std::string_view name, bool closing, size_t from)
{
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
        if (qualified != name || end >= text.size())
            continue;
        const char after = text[end];
        if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n')
            return at;
    }
    return std::string_view::npos;
}

} // namespace

bool PropfindAnswer::take(std::string_view piece)
{
    if (_passed)
        return false;
    if (_bytes.size() + piece.size() > MostBytes) {
        _passed = true;
        return false;
    }
    _bytes.append(piece);
    return true;
}

bool PropfindAnswer::namesFolder() const
{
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
    return findTag(answer.substr(0, close), "collection", false, openEnd) != std::string_view::npos;
}

} // namespace curltool
