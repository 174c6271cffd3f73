/*
 * Frames the bytes of an FTP control connection into whole replies and pulls facts out of reply
 * and FEAT texts. FtpReplyReader buffers what feed appends and cuts it into lines in nextLine.
 * next assembles those lines, keeping a reply of several lines in _partial across feeds until its
 * closing line arrives. The free functions work on finished texts: linesOf splits them, and the
 * feature and fact readers match names in any case on lines that open with a space.
 */
#include "ServerReplies.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace ftptool {

bool startsWithCode(const std::string& line)
{
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) && std::isdigit(static_cast<unsigned char>(line[1]))
        && std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

bool FtpReplyReader::nextLine(std::string* line)
{
    // With no line end yet, a buffer already past the bound can never yield a short enough line,
    // so the reader fails instead of waiting.
    const size_t end = _received.find('\n');
    if (end == std::string::npos) {
        if (_received.size() > LongestLine)
            _failed = true;
        return false;
    }
    if (end > LongestLine) {
        _failed = true;
        return false;
    }
    *line = _received.substr(0, end);
    _received.erase(0, end + 1);
    // Stripping the "\r" of a "\r\n" end makes lines compare alike either way.
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return true;
}

// A reply of one line, "<code> <text>", or of several, from "<code>-<text>"
// to a line "<code> <text>" of the same code.
bool FtpReplyReader::next(std::string* reply)
{
    std::string line;
    while (!_failed && nextLine(&line)) {
        if (_partial.empty()) {
            // A reply must open with a code. Stray text between replies fails the reader for good,
            // since every later call sees _failed.
            if (!startsWithCode(line)) {
                _failed = true;
                return false;
            }
            if (line[3] == ' ') {
                *reply = line + "\n";
                return true;
            }
            _partial = line + "\n";
            continue;
        }
        _partial += line + "\n";
        // This bounds the whole reply, not just each line, so a reply that never closes cannot
        // grow without end.
        if (_partial.size() > LongestLine) {
            _failed = true;
            return false;
        }
        // Only the opening code followed by a space closes the reply. Lines between, even "211-"
        // ones or lines with no code, are kept. Example: "211-Features:\n MDTM\n211 End\n" is one
        // reply of three lines.
        if (line.size() >= 4 && line.compare(0, 3, _partial, 0, 3) == 0 && line[3] == ' ') {
            *reply = std::move(_partial);
            _partial.clear();
            return true;
        }
    }
    // Running out of whole lines returns false with _partial kept, so the next feed resumes the
    // same reply.
    return false;
}

bool replied(const std::string& line, char kind)
{
    return startsWithCode(line) && line[0] == kind;
}

std::string messageOf(const std::string& reply)
{
    std::string first = reply.substr(0, reply.find('\n'));
    // A one-line reply, or any first line without "-", is returned whole.
    if (first.size() < 4 || first[3] != '-')
        return first;
    // Example: "550-No such file" gives "550 No such file".
    if (first.find_first_not_of(' ', 4) != std::string::npos)
        return first.substr(0, 3) + " " + first.substr(4);
    std::string last = reply;
    while (!last.empty() && last.back() == '\n')
        last.pop_back();
    // When the first line says nothing after "-", the last line is used instead. Example:
    // "530-\n530 Login incorrect.\n" gives "530 Login incorrect.". With a single line, rfind gives
    // npos, and npos + 1 wraps to 0, the whole text.
    return last.substr(last.rfind('\n') + 1);
}

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

} // namespace

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        // A text ending in "\n" yields no empty last line; empty lines inside are kept.
        start = end + 1;
    }
    return lines;
}

bool listsSizeAndTime(const std::string& features)
{
    for (const std::string& line : linesOf(features)) {
        // " MLST type*;size*;modify*;" (RFC 3659): a feature line opens with a space.
        const std::string words = lowered(line);
        if (words.rfind(" mlst ", 0) != 0)
            continue;
        // Wrapping in ";" lets the first and last facts match like the others. Example: " MLST
        // type*;size*;modify*;" becomes ";type*;size*;modify*;;". A fact without "*" does not
        // count, and the first MLST line found decides.
        const std::string facts = ";" + words.substr(6) + ";";
        return facts.find(";size*;") != std::string::npos && facts.find(";modify*;") != std::string::npos;
    }
    return false;
}

bool offersFeature(const std::string& features, const std::string& feature)
{
    const std::string wanted = lowered(feature);
    for (const std::string& line : linesOf(features)) {
        // A feature line opens with a space; the codes of the reply's first
        // and last lines do not.
        if (line.empty() || line[0] != ' ')
            continue;
        const std::string words = lowered(line.substr(1));
        // The feature must equal the line or be followed by a space: "REST" matches " REST
        // STREAM", but "MFMT" does not match " MFMTX".
        if (words == wanted || words.rfind(wanted + " ", 0) == 0)
            return true;
    }
    return false;
}

std::string ftpTime(std::time_t time)
{
    std::tm parts {};
    if (!::gmtime_r(&time, &parts))
        return std::string();
    char text[32];
    // Any length but 14, as for a year of more than four digits, gives "" rather than a malformed
    // time.
    if (std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts) != 14)
        return std::string();
    return text;
}

std::string factOf(const std::string& reply, const std::string& fact)
{
    for (const std::string& line : linesOf(reply)) {
        if (line.empty() || line[0] != ' ')
            continue;
        // The facts end at the first space after them; the path follows.
        const size_t end = line.find(' ', 1);
        const std::string facts = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        size_t start = 0;
        while (start < facts.size()) {
            size_t stop = facts.find(';', start);
            if (stop == std::string::npos)
                stop = facts.size();
            const std::string item = facts.substr(start, stop - start);
            const size_t equals = item.find('=');
            if (equals != std::string::npos && lowered(item.substr(0, equals)) == lowered(fact))
                return item.substr(equals + 1);
            start = stop + 1;
        }
    }
    return std::string();
}

} // namespace ftptool
