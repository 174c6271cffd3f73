/*
 * Builds the shared left-aligned tab-stop lists, resolves a paragraph's writing direction and maps
 * stored alignment codes to alignments.
 */
#include "platform/text/ParagraphStyle.h"

namespace lq {

namespace {
// Stop i sits at first + i·interval; for example, leftStops(12, 28, 28) gives 28, 56, … 336.
QList<TabStop> leftStops(int count, qreal first, qreal interval)
{
    QList<TabStop> stops;
    stops.reserve(count);
    for (int i = 0; i < count; ++i)
        stops.append(TabStop { TabStop::Type::Left, first + i * interval });
    return stops;
}
} // namespace

QList<TabStop> ParagraphStyle::defaultTabStops()
{
    // The list is built once; the copies returned afterwards share its data.
    static const QList<TabStop> stops = leftStops(12, 28.0, 28.0);
    return stops;
}

WritingDirection ParagraphStyle::resolvedDirection(QStringView paragraph) const
{
    // A set direction is kept as it is; only Natural is resolved from the text.
    if (baseWritingDirection != WritingDirection::Natural)
        return baseWritingDirection;
    return paragraph.isRightToLeft() ? WritingDirection::RightToLeft : WritingDirection::LeftToRight;
}

TextAlignment ParagraphStyle::alignmentFromCode(int code)
{
    // Codes 1–4 map to their alignments; 0 and any unknown code map to Left.
    switch (code) {
    case 1:
        return TextAlignment::Right;
    case 2:
        return TextAlignment::Center;
    case 3:
        return TextAlignment::Justified;
    case 4:
        return TextAlignment::Natural;
    default:
        return TextAlignment::Left;
    }
}

QList<TabStop> standardTabStops()
{
    // One list that every copy shares: the texts of a menu of many items
    // each hold the stops.
    static const QList<TabStop> stops = leftStops(36, 0.0, 28.0);
    // Each caller receives a copy of the same static list, at 0, 28, … 980.
    return stops;
}

} // namespace lq
