#pragma once

// Reading FTP replies: "<code> <text>", or several lines from
// "<code>-<text>" to "<code> <text>".

#include <ctime>
#include <string>
#include <vector>

namespace ftptool {

// The replies of an FTP control connection as its bytes come: each whole
// reply, of one line or of several, once its last line is in. A line longer
// than `LongestLine`, or one that opens no reply where one must open, is
// no FTP: the reader fails, and stays failed.
class FtpReplyReader {
public:
    static constexpr size_t LongestLine = 65536;

    void feed(const char* data, size_t size) { _received.append(data, size); }
    // The next whole reply (its lines, each ended by "\n"); false when none
    // is whole yet, or the reader failed.
    bool next(std::string* reply);
    bool failed() const { return _failed; }
    // Bytes received past the last whole reply.
    bool holdsMore() const { return !_received.empty() || !_partial.empty(); }

private:
    bool nextLine(std::string* line);

    std::string _received;
    std::string _partial;   // the lines of a reply of several, so far
    bool _failed = false;
};

// Whether the line opens a reply: three digits, then a space or "-".
bool startsWithCode(const std::string& line);
// Whether a reply line is a success of the code's class ("2" for 2xx).
bool replied(const std::string& line, char kind);
// The message of a reply of one or several lines, as the server's own
// words of a failure: the first line's, unless that one says nothing.
std::string messageOf(const std::string& reply);
// The lines of a text, without their ends ("\n" or "\r\n").
std::vector<std::string> linesOf(const std::string& text);
// Whether a FEAT reply offers MLST with a file's size and modification
// time among the facts it gives unasked ("size*", "modify*").
bool listsSizeAndTime(const std::string& features);
// Whether a FEAT reply offers the feature ("MFMT"): a line of its own
// that names it first, in any case.
bool offersFeature(const std::string& features, const std::string& feature);
// A time as MFMT takes it and MDTM tells it: "YYYYMMDDHHMMSS", UTC.
std::string ftpTime(std::time_t time);
// The value of a fact ("size", "modify") in a reply to MLST, whose facts
// line opens with a space: "<name>=<value>;" each; "" when it holds none.
std::string factOf(const std::string& reply, const std::string& fact);

} // namespace ftptool
