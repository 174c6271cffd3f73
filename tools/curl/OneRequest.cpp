/*
 * Runs one HTTP request through libcurl as the tool's arguments ask. It can read an account from
 * standard input and upload a file, and it sends the reply body to a file, to nowhere or to the
 * trace; a PROPFIND's body first passes the listing bounds. Header lines are gathered in
 * ReplyHeaders while the transfer runs. Afterwards the last status line and, for a 401, each
 * offered scheme go to standard error, and either a failure line or the reply's code decides the
 * exit status. Everything opened is released before the status is returned.
 */
#include "curl/OneRequest.h"

#include "curl/CurlFailures.h"
#include "curl/CurlTrace.h"
#include "curl/ListingBounds.h"
#include "curl/ReplyHeaders.h"
#include "curl/ReplyLines.h"
#include "curl/RequestLimits.h"
#include "ftptool/CurlCodes.h"
#include "publish/WebDAVToolProtocol.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace curltool {

namespace {

namespace protocol = lq::webdavtool;
using lq::ftptool::Failure;

// A listing's reply, kept within its bounds, and where it goes besides
// (the trace, a file; nowhere when onward is null).
struct BoundedListing {
    // The bounds see every piece before it goes onward; after the transfer, passed() tells a
    // listing cut here apart from any other curl failure.
    ListingBounds bounds = ListingBounds::fromEnvironment();
    size_t (*onward)(char*, size_t, size_t, void*) = nullptr;
    void* onwardData = nullptr;
};

// Each piece goes to the bounds first, and a refused piece answers 0, so curl ends the transfer
// with a write error. With no onward target the whole size is answered, so the body is dropped
// while still being bounded.
size_t takeListing(char* data, size_t size, size_t count, void* target)
{
    auto& listing = *static_cast<BoundedListing*>(target);
    // Answering less than was given ends the transfer.
    if (!listing.bounds.take(std::string_view(data, size * count)))
        return 0;
    return listing.onward ? listing.onward(data, size, count, listing.onwardData) : size * count;
}

size_t takeHeader(char* data, size_t size, size_t count, void* target)
{
    static_cast<ReplyHeaders*>(target)->take(std::string_view(data, size * count));
    return size * count;
}

// fwrite counts whole items, so multiplying by size gives bytes; a short write answers less than
// curl gave, and the transfer ends.
size_t toSink(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// The failure line of standard error, and its exit status.
int failed(Failure failure, const std::string& words)
{
    // The failure's name and its words, flattened to one line by oneLine, follow the protocol's
    // failure prefix, so standard error gets one line per failure.
    std::fprintf(stderr, "%s%s %s\n", protocol::FailureLine, std::string(lq::ftptool::failureName(failure)).c_str(), oneLine(words).c_str());
    return statusOf(failure);
}

// "user:password" from the first line of standard input.
void readAccount(std::string& user, std::string& password)
{
    std::string line;
    int c;
    // Reads up to the first newline or the end of input, so an empty input leaves both user and
    // password empty.
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Splits at the first colon, so the password may hold colons: "ann:a:b" gives user "ann" and
    // password "a:b"; with no colon the whole line is the user.
    const size_t colon = line.find(':');
    user = line.substr(0, colon);
    password = colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

} // namespace

int makeOneRequest(const ToolArguments& arguments)
{
    std::string user;
    std::string password;
    if (arguments.credentialFromInput)
        readAccount(user, password);

    FILE* source = nullptr;
    long long sourceSize = 0;
    if (!arguments.upload.empty()) {
        source = std::fopen(arguments.upload.c_str(), "rb");
        // The size comes from seeking to the end; an ftell of -1 counts as unreadable. The
        // assignment only runs once fopen and fseek have succeeded.
        if (!source || std::fseek(source, 0, SEEK_END) != 0 || (sourceSize = std::ftell(source)) < 0) {
            // errno is read before fclose, which could change it.
            const std::string why = std::strerror(errno);
            if (source)
                std::fclose(source);
            return failed(Failure::Unreadable, why);
        }
        std::rewind(source);
    }
    FILE* sink = nullptr;
    // "/dev/null" counts as no output, so the body takes the branches for no sink: discarded, or
    // shown when verbose.
    if (!arguments.output.empty() && arguments.output != "/dev/null") {
        sink = std::fopen(arguments.output.c_str(), "wb");
        if (!sink) {
            const std::string why = std::strerror(errno);
            if (source)
                std::fclose(source);
            return failed(Failure::Other, arguments.output + ": " + why);
        }
    }

    // Global init comes before any easy handle, and its cleanup after the handle's own.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, arguments.address.c_str());
    limitRequest(curl, arguments.stallSeconds);
    if (arguments.wholeSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, arguments.wholeSeconds);
    if (arguments.credentialFromInput) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, arguments.digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
    }
    // The list stays alive until after the transfer, because curl reads it while the request is
    // sent.
    curl_slist* headerList = nullptr;
    for (const std::string& header : arguments.headers)
        headerList = curl_slist_append(headerList, header.c_str());
    if (headerList)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    if (source) {
        // With CURLOPT_UPLOAD and no read function, curl freads the FILE*; the known size lets
        // curl announce the body's length.
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READDATA, source);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(sourceSize));
    }
    if (!arguments.method.empty())
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, arguments.method.c_str());
    ReplyHeaders replyHeaders;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &replyHeaders);
    // Zeroed, so a nonzero first byte later shows that curl wrote a message.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    Shown shown;
    BoundedListing listing;
    // A PROPFIND always goes through takeListing, so the bounds hold whether the body goes to the
    // file, to the trace or nowhere.
    if (arguments.method == protocol::Propfind) {
        if (sink) {
            listing.onward = toSink;
            listing.onwardData = sink;
        } else if (arguments.verbose) {
            listing.onward = showBounded;
            listing.onwardData = &shown;
        }
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeListing);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    } else if (sink) {
        // No write function is set here, so curl's default writes the body to the FILE*.
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink);
    } else if (!arguments.verbose) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, showBounded);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &shown);
    }
    if (arguments.verbose) {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugTrace);
    }

    const CURLcode result = curl_easy_perform(curl);
    // Stays 0 when no reply came.
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    int status;
    // ReplyHeaders keeps only the last reply, so a 100 Continue or a first 401 before a retry is
    // not reported.
    if (!replyHeaders.statusLine.empty()) {
        // "HTTP/1.1 507 Insufficient Storage": the code and the server's words.
        std::fprintf(stderr, "%s%s\n", protocol::ReplyLine, replyHeaders.codeAndReason().c_str());
        if (code == 401)
            for (const std::string& scheme : replyHeaders.schemes)
                std::fprintf(stderr, "%s%s\n", protocol::AuthenticateLine, scheme.c_str());
    }
    if (result != CURLE_OK) {
        // A bounds refusal turns curl's write error into ListingUnbounded with the bounds' own
        // words; otherwise curl's message is used, or curl_easy_strerror when the buffer stayed
        // empty.
        const bool passed = listing.bounds.passed();
        status = failed(passed ? Failure::ListingUnbounded : ftptool::failureOfCurlCode(result),
            passed ? listing.bounds.refusal(arguments.address) : errorText[0] ? errorText : curl_easy_strerror(result));
    } else {
        // The method named for the reply is the one sent: the explicit one, else PUT for an
        // upload, else GET.
        status = statusOfReply(code, arguments.method.empty() ? (source ? "PUT" : "GET") : arguments.method);
    }
    if (arguments.verbose)
        std::printf("* HTTP %ld, exit status %d\n", code, status);
    // The header list is freed only after the transfer that used it has finished.
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    if (source)
        std::fclose(source);
    if (sink)
        std::fclose(sink);
    return status;
}

} // namespace curltool
