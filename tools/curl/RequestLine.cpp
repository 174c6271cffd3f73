/*
 * Parses a run's request lines into RequestLine values: fields split on single spaces, the second
 * read as whole seconds, and the fourth unescaped, kept as a destination or checked as DELETE
 * proofs, depending on the verb. A line is valid only with a known verb and the fields it needs.
 */
#include "curl/RequestLine.h"

#include "publish/WebDAVToolProtocol.h"

#include <vector>

namespace curltool {

namespace protocol = lq::webdavtool;

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

long seconds(const std::string& text)
{
    // At most nine digits, so the value fits a long and stol cannot throw; signs, spaces and empty
    // text give -1.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stol(text);
}

std::string unescaped(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" followed by two hex digits becomes one byte (e.g. "%2F" gives 47, "/"); a "%"
        // without them is kept as it is.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            plain.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            plain.push_back(text[i]);
        }
    }
    return plain;
}

RequestLine RequestLine::read(const std::string& line, size_t number)
{
    RequestLine request;
    request.number = number;
    std::vector<std::string> fields;
    size_t start = 0;
    // Splitting stops at four fields, so the fourth keeps any spaces in it; "start <= size" lets a
    // trailing space yield an empty last field.
    while (start <= line.size() && fields.size() < 4) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() < 3)
        return request;
    request.verb = fields[0];
    const long whole = seconds(fields[1]);
    // A bad time still records 0, but valid below stays false.
    request.wholeSeconds = whole < 0 ? 0 : whole;
    request.address = fields[2];
    const bool put = request.verb == protocol::Put || request.verb == protocol::PutNew;
    const bool move = request.verb == protocol::Move || request.verb == protocol::MoveNew;
    if (put && fields.size() == 4)
        request.local = unescaped(fields[3]);
    if (move && fields.size() == 4)
        request.destination = fields[3];
    // A DELETE may carry proofs: digits, hexadecimal digits, ":", "," and "-".
    const bool proven = request.verb == protocol::Delete && fields.size() == 4 && !fields[3].empty()
        && fields[3].find_first_not_of("0123456789abcdef:,-") == std::string::npos;
    if (proven)
        request.proofs = fields[3];
    const bool fourth = put || move;
    // PUT and MOVE verbs need a nonempty fourth field; the others take exactly three fields, or
    // four for a DELETE with proofs.
    request.valid = whole >= 0 && !request.address.empty() && (fourth ? fields.size() == 4 && !fields[3].empty() : (fields.size() == 3 || proven))
        && (fourth || request.verb == protocol::Propfind || request.verb == protocol::MakeCollection || request.verb == protocol::Delete
            || request.verb == protocol::Get || request.verb == protocol::List);
    return request;
}

} // namespace curltool
