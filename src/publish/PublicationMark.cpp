/*
 * Turns the ftp tool's mark constants and id checks into the Qt strings and readings a publication
 * uses, and words the Activity lines for a mark that does not confirm the record or for a folder
 * left alone. Ids come from the system random source. A record's ids are one id, or two different
 * ids joined by a space, and a reading confirms a record only when it shows one of them. Every
 * function is static and keeps no state.
 */
#include "publish/PublicationMark.h"

#include "publish/FtpToolProtocol.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {

QString word(std::string_view text)
{
    // Latin-1 conversion of the tool's byte text; the size is passed, so the view needs no
    // terminating zero.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The program's read limit must equal the tool's, so both stop reading a mark at the same length.
static_assert(PublicationMark::LongestMark == lq::ftptool::MarkLongest);

QString PublicationMark::fileName()
{
    return word(lq::ftptool::MarkName);
}

QString PublicationMark::newId()
{
    constexpr int digits = static_cast<int>(lq::ftptool::MarkIdDigits);
    QString id;
    for (int half = 0; half < 2; ++half)
        id += QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), digits / 2, 16, QLatin1Char('0'));
    return id;
}

bool PublicationMark::isId(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // Text whose Latin-1 bytes are not as many as its characters is refused before the tool's
    // check sees it.
    return text.size() == bytes.size() && lq::ftptool::isMarkId(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QByteArray PublicationMark::contents(const QString& id)
{
    return id.toLatin1() + '\n';
}

PublicationMark::Reading PublicationMark::read(const QByteArray& bytes)
{
    const std::string_view id = lq::ftptool::markIdIn(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!id.empty())
        return { Shown::Id, word(id) };
    return { Shown::Other, QString() };
}

PublicationMark::Reading PublicationMark::fromToolAnswer(const QString& answer)
{
    // The tool's none answer becomes the default reading: Shown::None with an empty id.
    if (answer == word(lq::ftptool::MarkNone))
        return {};
    if (isId(answer))
        return { Shown::Id, answer };
    return { Shown::Other, QString() };
}

QString PublicationMark::ids(const QString& newId, const QString& replacedId)
{
    // For example, new id A and replaced id B give "A B"; a missing, malformed or equal replaced
    // id gives A alone.
    return isId(replacedId) && replacedId != newId ? newId + QLatin1Char(' ') + replacedId : newId;
}

bool PublicationMark::areRecordIds(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    // Empty text splits into one empty part, which is no id; three or more parts are refused
    // below.
    if (parts.size() == 1)
        return isId(parts[0]);
    return parts.size() == 2 && isId(parts[0]) && isId(parts[1]) && parts[0] != parts[1];
}

bool PublicationMark::confirms(const QString& recordIds, const Reading& reading)
{
    return areRecordIds(recordIds) && reading.shown == Shown::Id && isId(reading.id)
        && recordIds.split(QLatin1Char(' ')).contains(reading.id);
}

QString PublicationMark::unconfirmedLine(const QString& destination, const QString& recordId, const Reading& reading)
{
    const QString outcome = QStringLiteral(": every file is sent and none is removed.");
    // A record without valid ids is told first, whatever the mark shows.
    if (!areRecordIds(recordId))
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
    // A mark showing an id the record lacks falls through to the line that another publication
    // wrote there.
    case Shown::Id: break;
    }
    return destination
        + QStringLiteral(" was published to since the last publication recorded here (by another copy of the site, another computer, "
                         "another account or the same place spelled another way)")
        + outcome;
}

QString PublicationMark::leftAloneLine(const QString& destination, const QString& folder)
{
    return QStringLiteral("The folder ") + folder + QStringLiteral(" at ") + destination
        + QStringLiteral(" holds the mark of another publication, so this publication left it and everything in it as it is.");
}
