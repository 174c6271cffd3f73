#include "publish/PublicationMark.h"

#include "publish/FtpToolProtocol.h"

#include <QRandomGenerator>

namespace {

constexpr qsizetype IdDigits = 32;

} // namespace

QString PublicationMark::fileName()
{
    return QString::fromLatin1(lq::ftptool::MarkName.data(), static_cast<qsizetype>(lq::ftptool::MarkName.size()));
}

QString PublicationMark::newId()
{
    QString id;
    for (int half = 0; half < 2; ++half)
        id += QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), IdDigits / 2, 16, QLatin1Char('0'));
    return id;
}

bool PublicationMark::isId(const QString& text)
{
    if (text.size() != IdDigits)
        return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

QByteArray PublicationMark::contents(const QString& id)
{
    return id.toLatin1() + '\n';
}

PublicationMark::Reading PublicationMark::read(const QByteArray& bytes)
{
    QByteArray text = bytes;
    if (text.endsWith('\n'))
        text.chop(1);
    const QString id = QString::fromLatin1(text);
    if (bytes.size() <= LongestMark && isId(id))
        return { Shown::Id, id };
    return { Shown::Other, QString() };
}

bool PublicationMark::confirms(const QString& recordId, const Reading& reading)
{
    return isId(recordId) && reading.shown == Shown::Id && reading.id == recordId;
}

QString PublicationMark::unconfirmedLine(const QString& destination, const QString& recordId, const Reading& reading)
{
    const QString outcome = QStringLiteral(": every file is sent and none is removed.");
    if (!isId(recordId))
        return QStringLiteral("The record of the last publication to ") + destination
            + QStringLiteral(" was kept by an earlier release, which left no mark there to show it still holds what the record says")
            + outcome;
    switch (reading.shown) {
    case Shown::None:
        return destination + QStringLiteral(" holds no mark of the last publication recorded here (it was emptied, made anew or "
                                            "changed by other means since)")
            + outcome;
    case Shown::Other:
        return QStringLiteral("The mark of the publications at ") + destination
            + QStringLiteral(" holds something this program did not write there, so it may not hold what the record of the last "
                             "publication says")
            + outcome;
    case Shown::Id: break;
    }
    return destination
        + QStringLiteral(" was published to since the last publication recorded here (by another copy of the site, another computer, "
                         "another account or the same place spelled another way)")
        + outcome;
}
