/*
 * Turns the outcomes of libcurl requests into the exit statuses of lq::webdavtool's protocol:
 * lq::ftptool failures, HTTP reply codes, and which results count as a refused connection.
 */
#include "curl/CurlFailures.h"

#include "publish/WebDAVToolProtocol.h"

#include <string>

namespace curltool {

namespace protocol = lq::webdavtool;
using lq::ftptool::Failure;

int statusOf(Failure failure)
{
    switch (failure) {
    case Failure::Refused: return protocol::BadAddress;
    case Failure::ServerNotFound: return protocol::UnknownHost;
    case Failure::NoConnection: return protocol::NoConnection;
    case Failure::Unreadable: return protocol::Unreadable;
    case Failure::TimedOut: return protocol::TimedOut;
    case Failure::CertificateRefused: return protocol::CertificateRefused;
    // Any failure not listed above becomes the general Failed status.
    default: return protocol::Failed;
    }
}

int statusOfReply(long code, const std::string& method)
{
    // Replies to PROPFIND and to MakeCollection are flagged to statusOfHTTP, which may read their
    // codes differently.
    return protocol::statusOfHTTP(code, method == protocol::Propfind || method == protocol::MakeCollection);
}

bool refusedConnection(CURLcode result, long code)
{
    switch (result) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return true;
    case CURLE_OK:
        // A reply counts as a refusal only for 503 or 429, the codes a server gives when it takes
        // fewer connections at once.
        return code == 503 || code == 429;
    default:
        return false;
    }
}

} // namespace curltool
