#pragma once

#include "publish/FtpToolProtocol.h"

#include <curl/curl.h>

namespace curltool {

// The exit status of a request that failed (publish/WebDAVToolProtocol.h).
int statusOf(lq::ftptool::Failure failure);
// The exit status of an HTTP reply to the method.
int statusOfReply(long code, const std::string& method);
// Failures of a connection itself, before any reply: a server that takes
// fewer connections at once than asked for answers so.
bool refusedConnection(CURLcode result, long code);

} // namespace curltool
