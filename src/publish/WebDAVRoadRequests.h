#pragma once

// The WebDAV road's requests as it names them to itself, and its reading of
// what the request tool said of one: shared by the road's run (WebDAVRoad.cpp)
// and its reading of the answers (WebDAVRoadAnswers.cpp).
#include "publish/FtpToolProtocol.h"
#include "publish/PublicationMark.h"
#include "publish/WebDAVToolProtocol.h"

#include <QString>

#include <optional>

namespace lq::webdavroad {

namespace protocol = lq::webdavtool;

using protocol::httpCodeOfStatus;

// Whether the tool's exit status is one its contract names; any other
// turns on the traces of the next requests, for a bug report.
bool isKnownStatus(int status);

// What the request tool said of one request: its "reply:",
// "authenticate:" and "failure:" lines.
struct ToolReport {
    std::optional<lq::ftptool::Failure> failure;
    int reply = 0;
    QString words;
    QString offeredAuth;
};

ToolReport readToolReport(const QString& said, int status);

// The address of the folder above: the same scheme and host, the path less
// its last component; "" when no component is left.
QString parentAddress(const QString& address);

// A folder's address as the run keeps it: escaped one way, ending with "/".
QString folderKey(const QString& address);

inline const QString Verify = QStringLiteral("verify");
inline const QString MakeFolder = QStringLiteral("mkloc");
inline const QString Remove = QStringLiteral("remove");
inline const QString Send = QStringLiteral("send");
// The GET of the destination's mark, and the PUT of the run's new id there.
inline const QString ReadMark = QStringLiteral("readmark");
inline const QString WriteMark = QStringLiteral("writemark");
// The new mark's way through its temporary name: made there (never over a
// file the server holds), read back, the mark read again, the temporary
// file moved over the mark, and a temporary name removed; one an earlier
// run left removed.
inline const QString WriteMarkAside = QStringLiteral("writemarkaside");
inline const QString ReadMarkAside = QStringLiteral("readmarkaside");
inline const QString ReadMarkAgain = QStringLiteral("readmarkagain");
inline const QString MoveMark = QStringLiteral("movemark");
inline const QString RemoveMarkAside = QStringLiteral("removemarkaside");
inline const QString RemoveLeftover = QStringLiteral("removeleftover");

bool isMarkAsideStep(const QString& function);

bool sameReading(const PublicationMark::Reading& one, const PublicationMark::Reading& other);

} // namespace lq::webdavroad
