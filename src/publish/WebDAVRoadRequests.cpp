/*
 * Turns what the request tool wrote, and its exit statuses, into the road's terms: one request's
 * report, a listing's names, folder addresses in a single form, request names for the log, and
 * comparisons of mark readings. readToolReport reads a request's lines first and falls back on the
 * exit status only when they gave neither a failure nor a reply. parentAddress and folderKey both
 * parse strictly and write the path back fully encoded, so the keys they give compare as strings.
 */
#include "publish/WebDAVRoadRequests.h"

#include <QUrl>

namespace lq::webdavroad {

bool isKnownStatus(int status)
{
    // Success (0) and the other unnamed statuses up to 101 give false; any status above 101 is one
    // httpCodeOfStatus maps to an HTTP code, e.g. NotFound, 155, to 155 + 249 = 404.
    switch (status) {
    case protocol::Failed: case protocol::BadAddress: case protocol::UnknownHost: case protocol::NoConnection: case protocol::Forbidden:
    case protocol::Unauthorized: case protocol::OtherReply: case protocol::Unreadable: case protocol::CertificateRefused: case protocol::ServerError:
    case protocol::NoWebDAV: case protocol::TimedOut: case protocol::DiskFull:
        return true;
    default:
        return status > 101;
    }
}

ToolReport readToolReport(const QString& said, int status)
{
    ToolReport report;
    QString failureWords;
    // A later "reply:" or "failure:" line replaces an earlier one; each "authenticate:" scheme is
    // appended with a trailing space.
    for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String(protocol::ReplyLine))) {
            const QString rest = line.mid(qstrlen(protocol::ReplyLine)).trimmed();
            // "reply: 401 Unauthorized" gives reply 401 and words "Unauthorized"; a code that is
            // not a number reads as 0.
            report.reply = rest.section(QLatin1Char(' '), 0, 0).toInt();
            report.words = rest.section(QLatin1Char(' '), 1);
        } else if (line.startsWith(QLatin1String(protocol::AuthenticateLine))) {
            report.offeredAuth += line.mid(qstrlen(protocol::AuthenticateLine)).trimmed() + QLatin1Char(' ');
        } else if (line.startsWith(QLatin1String(protocol::FailureLine))) {
            const QString rest = line.mid(qstrlen(protocol::FailureLine)).trimmed();
            report.failure = lq::ftptool::failureNamed(rest.section(QLatin1Char(' '), 0, 0).toStdString());
            failureWords = rest.section(QLatin1Char(' '), 1);
        }
    }
    // A tool that said nothing: its exit status is all there is.
    if (!report.failure && report.reply == 0) {
        using lq::ftptool::Failure;
        // Named statuses become a failure or a stand-for reply; any other goes through
        // httpCodeOfStatus, e.g. 130 to 329, and one that maps to 0 (such as 2) is Failure::Other.
        switch (status) {
        case protocol::BadAddress: report.failure = Failure::Refused; break;
        case protocol::UnknownHost: report.failure = Failure::ServerNotFound; break;
        case protocol::NoConnection: report.failure = Failure::NoConnection; break;
        case protocol::Unreadable: report.failure = Failure::Unreadable; break;
        case protocol::CertificateRefused: report.failure = Failure::CertificateRefused; break;
        case protocol::TimedOut: report.failure = Failure::TimedOut; break;
        case protocol::Forbidden: report.reply = 403; break;
        case protocol::Unauthorized: report.reply = 401; break;
        case protocol::ServerError: report.reply = 500; break;
        case protocol::NoWebDAV: report.reply = 405; break;
        case protocol::DiskFull: report.reply = 507; break;
        case protocol::OtherReply: report.reply = 400; break;
        default:
            if (const int code = httpCodeOfStatus(status); code != 0)
                report.reply = code;
            else
                report.failure = Failure::Other;
        }
    }
    // With a failure, the reply's phrase gives way to the failure's words, which stay empty when
    // the failure came from the exit status.
    if (report.failure)
        report.words = failureWords;
    return report;
}

QSet<QString> namesOfListing(const QString& said)
{
    QSet<QString> names;
    for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String(protocol::NameLine)))
            names.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(qstrlen(protocol::NameLine)).trimmed().toUtf8())));
    return names;
}

QString parentAddress(const QString& address)
{
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        return QString();
    path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (path.isEmpty())
        path = QStringLiteral("/");
    url.setPath(path, QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString folderKey(const QString& address)
{
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return address;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString requestName(RoadStep::Verb verb)
{
    switch (verb) {
    case Verify: return QStringLiteral("verify");
    case List: return QStringLiteral("list");
    case MakeFolder: return QStringLiteral("mkloc");
    case Remove: return QStringLiteral("remove");
    case Send: return QStringLiteral("send");
    case ReadMark: return QStringLiteral("readmark");
    case WriteMark: return QStringLiteral("writemark");
    case WriteMarkAside: return QStringLiteral("writemarkaside");
    case ReadMarkAside: return QStringLiteral("readmarkaside");
    case ReadMarkAgain: return QStringLiteral("readmarkagain");
    case MoveMark: return QStringLiteral("movemark");
    case RemoveMarkAside: return QStringLiteral("removemarkaside");
    case RemoveLeftover: return QStringLiteral("removeleftover");
    // A verb the road does not name gives an empty string.
    default: return QString();
    }
}

bool isMarkAsideStep(RoadStep::Verb verb)
{
    return verb == WriteMarkAside || verb == ReadMarkAside || verb == ReadMarkAgain || verb == MoveMark || verb == RemoveMarkAside
        || verb == RemoveLeftover;
}

bool sameReading(const PublicationMark::Reading& one, const PublicationMark::Reading& other)
{
    // The ids count only when both readings are shown as Id; any other pair of readings with the
    // same shown matches whatever their ids hold.
    return one.shown == other.shown && (one.shown != PublicationMark::Shown::Id || one.id == other.id);
}

} // namespace lq::webdavroad
