/*
 * Turns reply text into the protocol's lines. trimmed and oneLine keep free text to one line, and
 * escapedBytes makes bytes printable. RequestAnswer::lines assembles a request's whole block,
 * ending with its status line.
 */
#include "curl/ReplyLines.h"

#include "publish/WebDAVToolProtocol.h"

#include <cctype>

namespace curltool {

namespace protocol = lq::webdavtool;

std::string trimmed(std::string text)
{
    // Only the end is trimmed; leading bytes stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string oneLine(std::string text)
{
    text = trimmed(text);
    // Inner line breaks become spaces, so the text cannot start a false protocol line.
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

std::string escapedBytes(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Unreserved bytes stay and the rest become "%XX" in upper case: "a b/" gives "a%20b%2F".
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            line.push_back(c);
        } else {
            line.push_back('%');
            line.push_back(digits[byte >> 4]);
            line.push_back(digits[byte & 15]);
        }
    }
    return line;
}

std::string RequestAnswer::lines() const
{
    std::string block;
    // The reply line and its schemes come first. Then at most one of cut, failure or body, with a
    // cut winning over the other two. Names follow, and the status line always ends the block.
    if (replied) {
        block += protocol::ReplyLine + oneLine(reply) + "\n";
        if (unauthorized) {
            for (const std::string& scheme : schemes)
                block += protocol::AuthenticateLine + oneLine(scheme) + "\n";
        }
    }
    if (!cut.empty())
        block += protocol::CutLine + oneLine(cut) + "\n";
    else if (failure)
        block += std::string(protocol::FailureLine) + std::string(lq::ftptool::failureName(*failure)) + " " + oneLine(failureWords) + "\n";
    else if (body)
        block += protocol::BodyLine + escapedBytes(*body) + "\n";
    for (const std::string& name : names)
        block += protocol::NameLine + escapedBytes(name) + "\n";
    return block + protocol::StatusLine + std::to_string(status) + "\n";
}

} // namespace curltool
