#pragma once

// What libcurl's results mean, in the transfer tools' words: both tools
// drive libcurl (this one for FTP, the WebDAV tool for HTTP), and a result
// means the same in each.

#include "publish/FtpToolProtocol.h"

#include <curl/curl.h>

namespace ftptool {

// The tools' word for a request libcurl ended with the result.
lq::ftptool::Failure failureOfCurlCode(CURLcode code);

} // namespace ftptool
