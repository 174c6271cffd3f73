#include "curl/CurlFailures.h"

#include "publish/WebDAVToolProtocol.h"

#include <string>

namespace curltool {

namespace protocol = lq::webdavtool;
using lq::ftptool::Failure;

Failure failureOf(CURLcode code)
{
    switch (code) {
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
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE: return Failure::Unreadable;
    case CURLE_REMOTE_DISK_FULL: return Failure::DiskFull;
    case CURLE_PARTIAL_FILE: return Failure::StoppedPartWay;
    case CURLE_REMOTE_FILE_NOT_FOUND: return Failure::Missing;
    case CURLE_REMOTE_ACCESS_DENIED: return Failure::AccessDenied;
    case CURLE_UPLOAD_FAILED: return Failure::ServerRefused;
    default: return Failure::Other;
    }
}

int statusOf(Failure failure)
{
    switch (failure) {
    case Failure::Refused: return protocol::BadAddress;
    case Failure::ServerNotFound: return protocol::UnknownHost;
    case Failure::NoConnection: return protocol::NoConnection;
    case Failure::Unreadable: return protocol::Unreadable;
    case Failure::TimedOut: return protocol::TimedOut;
    case Failure::CertificateRefused: return protocol::CertificateRefused;
    default: return protocol::Failed;
    }
}

int statusOfReply(long code, const std::string& method)
{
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
        return code == 503 || code == 429;
    default:
        return false;
    }
}

} // namespace curltool
