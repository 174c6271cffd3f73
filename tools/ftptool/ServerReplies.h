#pragma once

// Reading FTP replies: "<code> <text>", or several lines from
// "<code>-<text>" to "<code> <text>".

#include <ctime>
#include <string>
#include <vector>

namespace ftptool {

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
