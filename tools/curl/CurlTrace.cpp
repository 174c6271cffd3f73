/*
 * Callbacks handed to libcurl for its trace and for reply bodies. debugTrace writes text and
 * header lines, marked by kind, with authorization values hidden. discard drops a body, and
 * showBounded copies at most 64 KiB of one into the Shown it is given, keeping its count between
 * calls.
 */
#include "curl/CurlTrace.h"

#include "ftptool/ServerReplies.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace curltool {

int debugTrace(CURL*, curl_infotype type, char* data, size_t size, void* stream)
{
    // With no stream set, the trace goes to standard output.
    FILE* out = stream ? static_cast<FILE*>(stream) : stdout;
    const char* mark = nullptr;
    switch (type) {
    case CURLINFO_TEXT: mark = "* "; break;
    case CURLINFO_HEADER_IN: mark = "< "; break;
    case CURLINFO_HEADER_OUT: mark = "> "; break;
    // Data and other kinds are skipped; libcurl expects 0 back from the debug callback.
    default: return 0;
    }
    for (std::string line : ftptool::linesOf(std::string(data, size))) {
        std::string lower = line;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The prefix is tested on a lowercased copy, so "AUTHORIZATION:" is caught too. The header
        // name and colon stay, as in "Authorization: (not shown)".
        if (lower.rfind("authorization:", 0) == 0 || lower.rfind("proxy-authorization:", 0) == 0)
            line = line.substr(0, line.find(':') + 1) + " (not shown)";
        // Empty text lines are dropped, but an empty header line is kept, since it marks where the
        // headers end.
        if (!line.empty() || type == CURLINFO_HEADER_OUT || type == CURLINFO_HEADER_IN)
            std::fprintf(out, "%s%s\n", mark, line.c_str());
    }
    return 0;
}

size_t discard(char*, size_t size, size_t count, void*)
{
    // Reporting every byte as taken lets libcurl go on with the transfer.
    return size * count;
}

size_t showBounded(char* data, size_t size, size_t count, void* target)
{
    constexpr size_t bound = 64 * 1024;
    Shown& shown = *static_cast<Shown*>(target);
    const size_t bytes = size * count;
    if (shown.done < bound) {
        // With 65,000 bytes already shown, a piece of 1,000 writes only 536, reaching the bound.
        const size_t part = std::min(bytes, bound - shown.done);
        std::fwrite(data, 1, part, shown.stream);
        shown.done += part;
        // The notice is written once, at the moment the bound is reached exactly.
        if (shown.done == bound)
            std::fputs("\n* (the rest of the reply is left out)\n", shown.stream);
    }
    // All bytes are reported as taken even when not written, so the transfer is not stopped.
    return bytes;
}

} // namespace curltool
