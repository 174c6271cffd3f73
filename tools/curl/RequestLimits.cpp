/*
 * Applies to one curl handle the limits that every request of the tool shares.
 */
#include "curl/RequestLimits.h"

#include <algorithm>

namespace curltool {

void limitRequest(CURL* curl, long stallSeconds)
{
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(30L, stallSeconds));
    // Below one byte a second for stallSeconds seconds, libcurl ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
}

} // namespace curltool
