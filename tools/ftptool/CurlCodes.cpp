/*
 * Maps libcurl's result codes onto the tools' shared failure words, and several codes can share
 * one word.
 */
#include "CurlCodes.h"

namespace ftptool {

using lq::ftptool::Failure;

Failure failureOfCurlCode(CURLcode code)
{
    switch (code) {
    // A malformed address and an unsupported protocol are both reported as Refused.
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return Failure::Refused;
    case CURLE_COULDNT_RESOLVE_HOST: return Failure::ServerNotFound;
    case CURLE_COULDNT_CONNECT: return Failure::NoConnection;
    case CURLE_OPERATION_TIMEDOUT: return Failure::TimedOut;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return Failure::ConnectionLost;
    case CURLE_SSL_CONNECT_ERROR: return Failure::SecureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return Failure::CertificateRefused;
    case CURLE_LOGIN_DENIED: return Failure::LoginRefused;
    case CURLE_REMOTE_ACCESS_DENIED: return Failure::AccessDenied;
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_RETR_FILE: return Failure::ServerRefused;
    case CURLE_REMOTE_DISK_FULL: return Failure::DiskFull;
    case CURLE_PARTIAL_FILE: return Failure::StoppedPartWay;
    case CURLE_REMOTE_FILE_NOT_FOUND: return Failure::Missing;
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE: return Failure::Unreadable;
    // Every code not named above, CURLE_OK among them, becomes Other.
    default: return Failure::Other;
    }
}

} // namespace ftptool
