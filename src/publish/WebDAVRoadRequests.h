#pragma once

// The WebDAV road's requests as it names them to itself, and its reading of
// what the request tool said of one: shared by the road's run (WebDAVRoad.cpp)
// and its reading of the answers (WebDAVRoadAnswers.cpp).
#include "publish/FtpToolProtocol.h"
#include "publish/PublicationMark.h"
#include "publish/RoadStep.h"
#include "publish/WebDAVToolProtocol.h"

#include <QSet>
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
// The names a LIST's answer gives ("name:" lines), their escapes read.
QSet<QString> namesOfListing(const QString& said);

// The address of the folder above: the same scheme and host, the path less
// its last component; "" when no component is left.
QString parentAddress(const QString& address);

// A folder's address as the run keeps it: escaped one way, ending with "/".
QString folderKey(const QString& address);

// The requests of the road by the names it gives them.
inline constexpr RoadStep::Verb Verify = RoadStep::Verb::VerifyFolder;
inline constexpr RoadStep::Verb MakeFolder = RoadStep::Verb::MakeFolder;
// A folder verified as Verify does, and the names it holds read (a LIST):
// where a new name of the run's holds a file already.
inline constexpr RoadStep::Verb List = RoadStep::Verb::ListFolder;
inline constexpr RoadStep::Verb Remove = RoadStep::Verb::Remove;
inline constexpr RoadStep::Verb Send = RoadStep::Verb::Send;
// The GET of the destination's mark, and the PUT of the run's new id there.
inline constexpr RoadStep::Verb ReadMark = RoadStep::Verb::ReadMark;
inline constexpr RoadStep::Verb WriteMark = RoadStep::Verb::WriteMark;
// The new mark's way through its temporary name: made there (never over a
// file the server holds), read back, the mark read again, the temporary
// file moved over the mark, and a temporary name removed; one an earlier
// run left removed.
inline constexpr RoadStep::Verb WriteMarkAside = RoadStep::Verb::WriteMarkAside;
inline constexpr RoadStep::Verb ReadMarkAside = RoadStep::Verb::ReadMarkAside;
inline constexpr RoadStep::Verb ReadMarkAgain = RoadStep::Verb::ReadMarkAgain;
inline constexpr RoadStep::Verb MoveMark = RoadStep::Verb::MoveMark;
inline constexpr RoadStep::Verb RemoveMarkAside = RoadStep::Verb::RemoveMarkAside;
inline constexpr RoadStep::Verb RemoveLeftover = RoadStep::Verb::Discard;

// The request's name as the Activity log's lines give it ("verify", "send" …).
QString requestName(RoadStep::Verb verb);

bool isMarkAsideStep(RoadStep::Verb verb);

bool sameReading(const PublicationMark::Reading& one, const PublicationMark::Reading& other);

} // namespace lq::webdavroad
