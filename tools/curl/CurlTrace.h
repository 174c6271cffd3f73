#pragma once

#include <curl/curl.h>

#include <cstdio>

namespace curltool {

// libcurl's trace of an exchange written as lines ("* ", "< ", "> "), with
// the Authorization header left out; the stream is the debug data (none:
// standard output).
int debugTrace(CURL*, curl_infotype type, char* data, size_t size, void* stream);

// A reply body nobody reads.
size_t discard(char*, size_t size, size_t count, void*);

// Where a reply body is shown, and how much of it was.
struct Shown {
    FILE* stream = stdout;
    size_t done = 0;
};

// The reply body in the trace, up to a bound: a trace is for reading.
size_t showBounded(char* data, size_t size, size_t count, void* shown);

} // namespace curltool
