#pragma once

#include "publish/FtpToolProtocol.h"

#include <optional>
#include <string>
#include <vector>

namespace curltool {

// Text less the line ends and blanks at its end.
std::string trimmed(std::string text);
// A line of an answer, on one line whatever the words hold.
std::string oneLine(std::string text);
// Bytes as a line holds them: every byte but letters, digits and "-._~" as %XX.
std::string escapedBytes(const std::string& bytes);

// What the tool found for one request, as its block of answer lines tells
// it (publish/WebDAVToolProtocol.h).
struct RequestAnswer {
    // A status line came, and its "<code> <reason phrase>".
    bool replied = false;
    std::string reply;
    // The schemes a 401 reply offered.
    std::vector<std::string> schemes;
    bool unauthorized = false;
    // The request itself failed: how, and the words that say it.
    std::optional<lq::ftptool::Failure> failure;
    std::string failureWords;
    // Why the tool ended a GET's reply before its end; "" when it did not.
    std::string cut;
    // A GET's bytes, once read to their end.
    std::optional<std::string> body;
    // The members a LIST found in its folder, by their names.
    std::vector<std::string> names;
    int status = 0;

    // The block of lines, its "status" line last.
    std::string lines() const;
};

} // namespace curltool
