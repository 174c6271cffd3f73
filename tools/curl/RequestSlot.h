#pragma once

#include "curl/CurlTrace.h"
#include "curl/ListingBounds.h"
#include "curl/MarkReply.h"
#include "curl/PropfindAnswer.h"
#include "curl/ReplyHeaders.h"
#include "curl/RequestLine.h"
#include "ftptool/ReadBackDigest.h"
#include "ftptool/RemovalCheck.h"
#include "publish/FtpToolProtocol.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace curltool {

// One connection's worth of work in a run: an easy handle kept for the
// whole run, so that its connection and its authentication serve request
// after request, and what the request under way has read so far.
struct RequestSlot {
    using Clock = std::chrono::steady_clock;

    // The steps of a DELETE: it asks first whether the path is a folder,
    // and for a file held on proof reads its bytes back; where the reply
    // gave no strong entity tag for the DELETE to name, it locks the file,
    // reads it back again under the lock and removes it with the lock's
    // token, or unlocks it where it stays.
    enum class Step { Plain, AskingForFolder, ReadingBack, Locking, ReadingBackLocked, Unlocking };

    CURL* easy = nullptr;
    bool busy = false;
    // A reply came through this slot: the server takes its connection.
    bool proven = false;
    // The server refused this slot's connection while another served.
    bool retired = false;
    RequestLine request;
    Step step = Step::Plain;
    FILE* source = nullptr;
    curl_slist* headerList = nullptr;
    ReplyHeaders replyHeaders;
    // A reply body is shown in the trace.
    bool shows = false;
    Shown shown { stderr, 0 };
    ListingBounds listing = ListingBounds::fromEnvironment();
    // A LIST's answer as it came, no longer than its bounds.
    std::string listed;
    // A GET's reply, and when it was asked for, against the stall bound.
    MarkReply mark;
    Clock::time_point asked;
    long stallSeconds = 60;
    // The answer to a DELETE's question whether the path is a folder, and
    // what it told once read.
    PropfindAnswer folderAnswer;
    PropfindAnswer::Reading folderReading;
    // A DELETE of a file held on proof: the size and tag the server's
    // description gave, the check of the bytes read back (and whether it
    // ended the read), the tag the DELETE names ("If-Match") or the lock
    // whose token it gives, and, for a file that stays, why.
    long long describedSize = -1;
    std::string describedEtag;
    std::unique_ptr<ftptool::RemovalCheck> check;
    std::unique_ptr<ftptool::ReadBackDigest> digesting;
    bool readBackEnded = false;
    std::string ifMatch;
    std::string lockToken;
    std::optional<lq::ftptool::Failure> leftFailure;
    std::string leftWords;
    char errorText[CURL_ERROR_SIZE] = {};
    // The bytes of a PUT's file libcurl read, over every connection the
    // request tried.
    long long sourceRead = 0;
    // The bytes of a PUT's file told as handed to the connection, and when.
    long long toldSent = 0;
    Clock::time_point toldAt;

    // Whether any byte of a reply came.
    bool replyBegan() const;

    // libcurl's callbacks, each with the slot as its data.
    static size_t takeHeader(char* data, size_t size, size_t count, void* slot);
    static size_t takeListing(char* data, size_t size, size_t count, void* slot);
    static size_t takeFolderListing(char* data, size_t size, size_t count, void* slot);
    static size_t takeMarkReply(char* data, size_t size, size_t count, void* slot);
    static size_t takeFolderAnswer(char* data, size_t size, size_t count, void* slot);
    static size_t takeReadBack(char* data, size_t size, size_t count, void* slot);
    // A PUT's file, read and rewound (for a request sent again) for libcurl.
    static size_t readSource(char* data, size_t size, size_t count, void* slot);
    static int seekSource(void* slot, curl_off_t offset, int origin);
    // Called while a GET runs, at least once a second when nothing moves:
    // a reply that began ends within the stall bound after it was asked.
    static int watchMarkReply(void* slot, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

} // namespace curltool
