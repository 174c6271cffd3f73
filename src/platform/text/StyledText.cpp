/*
 * Keeps a string together with a vector of runs, each holding a start offset and the attributes
 * that apply until the next run's start or the end of the text. An edit first checks its range and
 * raises an exception before changing anything. It then splits runs at the range's edges, changes
 * or replaces the runs between them, and merges neighbours whose attributes have become equal.
 * Each successful change takes a new revision from one counter shared by all texts. The paragraph
 * and line queries scan the string for terminators and treat CR LF as a single terminator.
 */
#include "platform/text/StyledText.h"

#include "platform/Exception.h"

#include <atomic>

namespace lq {

namespace {

// A single process-wide counter, so no two changes, even in different texts, ever receive the same
// revision.
std::atomic<quint64> revisionCounter { 0 };

// Font, colour, underline and paragraph style are compared through their own fields; every other
// key is compared through the generic value lookup.
bool sameAttribute(const TextAttributes& a, const TextAttributes& b, QStringView key)
{
    if (key == TextKey::font)
        return a.font == b.font;
    if (key == TextKey::foregroundColour)
        return a.foregroundColour == b.foregroundColour;
    if (key == TextKey::underlineStyle)
        return a.underlineStyle == b.underlineStyle;
    if (key == TextKey::paragraphStyle)
        return a.paragraphStyle == b.paragraphStyle;
    return a.value(key) == b.value(key);
}

QString rangeText(Range range)
{
    return QStringLiteral("{%1, %2}").arg(QString::number(range.location), QString::number(range.length));
}

} // namespace

StyledText::StyledText(const QString& text, const TextAttributes& attributes)
{
    append(text, attributes);
}

void StyledText::touch()
{
    _revision = ++revisionCounter;
}

void StyledText::checkRange(Range range, const char* operation) const
{
    if (range.end() > length())
        raise(QStringLiteral("NSRangeException"),
            QStringLiteral("%1: range %2 out of bounds; string length %3")
                .arg(QLatin1String(operation), rangeText(range), QString::number(length())));
}

void StyledText::checkIndex(quint32 index, const char* operation) const
{
    if (index >= length())
        raise(QStringLiteral("NSRangeException"),
            QStringLiteral("%1: index %2 out of bounds; string length %3")
                .arg(QLatin1String(operation), QString::number(index), QString::number(length())));
}

// Finds the first run that starts after the position and steps back one; the caller must ensure
// runs exist (the range checks do this).
std::size_t StyledText::runIndexAt(quint32 position) const
{
    auto it = std::upper_bound(_runs.begin(), _runs.end(), position,
        [](quint32 pos, const Run& run) { return pos < run.start; });
    return std::size_t(it - _runs.begin()) - 1;
}

quint32 StyledText::runEnd(std::size_t index) const
{
    return index + 1 < _runs.size() ? _runs[index + 1].start : length();
}

// Returns the index of the run that starts at the position, inserting a copy of the covering run
// when needed; positions at or past the end return the run count.
std::size_t StyledText::splitAt(quint32 position)
{
    if (position >= length())
        return _runs.size();
    const std::size_t index = runIndexAt(position);
    if (_runs[index].start == position)
        return index;
    _runs.insert(_runs.begin() + std::ptrdiff_t(index) + 1, Run { position, _runs[index].attributes });
    return index + 1;
}

std::pair<std::size_t, std::size_t> StyledText::splitRange(Range range)
{
    // The end is split first. Example: with runs starting at 0 and 5 in a text of length 10, the
    // range {2,4} splits at 6 to give [0,5,6] (last=2), then at 2 to give [0,2,5,6]. That makes
    // first 1 and end 3.
    const std::size_t last = splitAt(quint32(range.end()));
    const std::size_t before = _runs.size();
    const std::size_t first = splitAt(range.location);
    // Splitting at the start may have put a run in front of the end's.
    return { first, last + (_runs.size() - before) };
}

void StyledText::coalesce(std::size_t first, std::size_t last)
{
    if (_runs.empty())
        return;
    // Each index i is compared with run i−1, so the boundaries from first up to last are checked;
    // going backwards keeps the indices still to be checked valid after an erase.
    first = std::max<std::size_t>(first, 1);
    last = std::min(last, _runs.size() - 1);
    for (std::size_t i = last; i >= first && i > 0; --i) {
        if (_runs[i].attributes == _runs[i - 1].attributes)
            _runs.erase(_runs.begin() + std::ptrdiff_t(i));
    }
}

void StyledText::append(const QString& text, const TextAttributes& attributes)
{
    if (text.isEmpty())
        return;
    // A run is added only when the attributes differ from the last run's, so equal appends extend
    // the existing run.
    if (_runs.empty() || !(_runs.back().attributes == attributes))
        _runs.push_back(Run { length(), attributes });
    _string.append(text);
    touch();
}

void StyledText::append(const StyledText& text)
{
    replace({ length(), 0 }, text);
}

void StyledText::replace(Range range, const QString& text)
{
    checkRange(range, "replace");
    TextAttributes attributes;
    if (!_runs.empty()) {
        // New text takes the attributes of the first replaced character, or, for an insertion,
        // those of the character before it; at position 0 it takes the first run's.
        if (range.length > 0)
            attributes = _runs[runIndexAt(range.location)].attributes;
        else if (range.location > 0)
            attributes = _runs[runIndexAt(range.location - 1)].attributes;
        else
            attributes = _runs.front().attributes;
    }
    replace(range, StyledText(text, attributes));
}

void StyledText::replace(Range range, const StyledText& text)
{
    checkRange(range, "replace");
    if (range.length == 0 && text.isEmpty())
        return;
    // Copy first: the text may be this very object.
    const std::vector<Run> inserted = text._runs;
    const QString insertedString = text._string;

    // The runs in [first, end) cover the replaced range exactly and are removed; the runs after
    // them are then shifted by the change in length.
    const auto [first, end] = splitRange(range);
    _runs.erase(_runs.begin() + std::ptrdiff_t(first), _runs.begin() + std::ptrdiff_t(end));

    _string.replace(qsizetype(range.location), qsizetype(range.length), insertedString);
    // Example: replacing 4 characters with 1 gives a delta of −3, so a following run at 10 moves
    // to 7.
    const qint64 delta = qint64(insertedString.size()) - qint64(range.length);
    for (std::size_t i = first; i < _runs.size(); ++i)
        _runs[i].start = quint32(qint64(_runs[i].start) + delta);

    std::vector<Run> shifted;
    shifted.reserve(inserted.size());
    for (const Run& run : inserted)
        shifted.push_back(Run { run.start + range.location, run.attributes });
    _runs.insert(_runs.begin() + std::ptrdiff_t(first), shifted.begin(), shifted.end());
    // The inserted runs are placed at first with their starts offset by the range's location. Only
    // the two seams are merged: first against first−1, and the last inserted run against the one
    // after it (when nothing is inserted, the two sides of the deletion).
    coalesce(first, first + shifted.size());
    touch();
}

void StyledText::setAttributes(const TextAttributes& attributes, Range range)
{
    checkRange(range, "setAttributes");
    if (range.length == 0)
        return;
    const auto [first, end] = splitRange(range);
    // The range's runs collapse into the first one, which takes the new attributes, and then both
    // of its edges are merged.
    _runs.erase(_runs.begin() + std::ptrdiff_t(first) + 1, _runs.begin() + std::ptrdiff_t(end));
    _runs[first].attributes = attributes;
    coalesce(first, first + 1);
    touch();
}

void StyledText::addAttributes(const TextAttributes& attributes, Range range)
{
    changeRuns(range, "addAttributes", [&](TextAttributes& run) { run.merge(attributes); });
}

void StyledText::resolveNaturalDirections()
{
    quint32 position = 0;
    // Each pass covers at least the character at position, so the loop always advances; each
    // paragraph's Natural direction is resolved from that paragraph's own text.
    while (position < length()) {
        const Range paragraph = paragraphRangeForRange({ position, 0 });
        const QStringView text = QStringView(_string).mid(qsizetype(paragraph.location), qsizetype(paragraph.length));
        changeRuns(paragraph, "resolveNaturalDirections", [&](TextAttributes& run) {
            if (run.paragraphStyle && run.paragraphStyle->baseWritingDirection == WritingDirection::Natural)
                run.paragraphStyle->baseWritingDirection = run.paragraphStyle->resolvedDirection(text);
        });
        position = quint32(paragraph.end());
    }
}

void StyledText::addAttribute(QStringView key, const QVariant& value, Range range)
{
    TextAttributes attributes;
    attributes.setValue(key, value);
    addAttributes(attributes, range);
}

void StyledText::removeAttribute(QStringView key, Range range)
{
    changeRuns(range, "removeAttribute", [&](TextAttributes& run) { run.remove(key); });
}

// The change is applied to every run in the range, after the range has been split out, so text
// outside the range keeps its attributes.
void StyledText::changeRuns(Range range, const char* operation, const std::function<void(TextAttributes&)>& change)
{
    checkRange(range, operation);
    if (range.length == 0)
        return;
    const auto [first, end] = splitRange(range);
    for (std::size_t i = first; i < end; ++i)
        change(_runs[i].attributes);
    coalesce(first, end);
    touch();
}

TextAttributes StyledText::attributesAt(quint32 index, Range* effectiveRange) const
{
    checkIndex(index, "attributesAt");
    const std::size_t run = runIndexAt(index);
    // The effective range is the whole run, which may extend outside any range the caller was
    // interested in.
    if (effectiveRange)
        *effectiveRange = { _runs[run].start, runEnd(run) - _runs[run].start };
    return _runs[run].attributes;
}

TextAttributes StyledText::attributesAt(quint32 index, Range* effectiveRange, Range within) const
{
    checkRange(within, "attributesAt");
    Range range;
    TextAttributes attributes = attributesAt(index, &range);
    if (effectiveRange)
        *effectiveRange = range.intersection(within);
    return attributes;
}

Range StyledText::longestEffectiveRange(QStringView key, quint32 index) const
{
    return longestEffectiveRange(key, index, { 0, length() });
}

Range StyledText::longestEffectiveRange(QStringView key, quint32 index, Range within) const
{
    checkIndex(index, "longestEffectiveRange");
    checkRange(within, "longestEffectiveRange");
    const std::size_t run = runIndexAt(index);
    const TextAttributes& attributes = _runs[run].attributes;
    std::size_t first = run;
    // Grows outward while the neighbouring run has an equal value for the key, and stops once a
    // run edge reaches the edge of within; the result is then clipped to within.
    while (first > 0 && _runs[first].start > within.location
        && sameAttribute(_runs[first - 1].attributes, attributes, key))
        --first;
    std::size_t last = run;
    while (last + 1 < _runs.size() && runEnd(last) < within.end()
        && sameAttribute(_runs[last + 1].attributes, attributes, key))
        ++last;
    const Range found { _runs[first].start, runEnd(last) - _runs[first].start };
    return found.intersection(within);
}

void StyledText::forEachRun(Range range, const std::function<void(Range, const TextAttributes&)>& visit) const
{
    checkRange(range, "runs");
    if (range.length == 0)
        return;
    // Starts from the run holding the range's start, and clips each run to the range before
    // visiting it.
    for (std::size_t i = runIndexAt(range.location); i < _runs.size() && _runs[i].start < range.end(); ++i) {
        const Range run { _runs[i].start, runEnd(i) - _runs[i].start };
        visit(run.intersection(range), _runs[i].attributes);
    }
}

std::vector<AttributeRun> StyledText::runs(Range range) const
{
    std::vector<AttributeRun> result;
    forEachRun(range, [&](Range run, const TextAttributes& attributes) { result.push_back({ run, attributes }); });
    return result;
}

StyledText StyledText::substring(Range range) const
{
    StyledText result;
    forEachRun(range, [&](Range run, const TextAttributes& attributes) {
        // Appending merges adjacent pieces with equal attributes, so the result's runs are
        // coalesced as well.
        result.append(_string.mid(qsizetype(run.location), qsizetype(run.length)), attributes);
    });
    return result;
}

Range StyledText::paragraphRangeForRange(Range range) const
{
    return terminatedRangeForRange(range, "paragraphRangeForRange", isParagraphTerminator);
}

Range StyledText::lineRangeForRange(Range range) const
{
    return terminatedRangeForRange(range, "lineRangeForRange", isLineTerminator);
}

Range StyledText::lineContentsRangeForRange(Range range) const
{
    const Range lines = lineRangeForRange(range);
    quint32 end = quint32(lines.end());
    // Drops the trailing terminator, both characters for CR LF; a final line without a terminator
    // is returned unchanged.
    if (end > lines.location && isLineTerminator(_string.at(end - 1))) {
        const bool crlf = end - 1 > lines.location && _string.at(end - 1) == QLatin1Char('\n')
            && _string.at(end - 2) == QLatin1Char('\r');
        end -= crlf ? 2 : 1;
    }
    return { lines.location, end - lines.location };
}

Range StyledText::terminatedRangeForRange(Range range, const char* operation, bool (*isTerminator)(QChar)) const
{
    checkRange(range, operation);
    const qsizetype size = _string.size();
    qsizetype start = range.location;
    // The "\n" of "\r\n" belongs to the piece that the "\r" ends.
    if (start > 0 && start < size && _string.at(start) == QLatin1Char('\n') && _string.at(start - 1) == QLatin1Char('\r'))
        --start;
    while (start > 0 && !isTerminator(_string.at(start - 1)))
        --start;
    // An empty range is searched from its location; a non-empty one is searched from its last
    // character.
    qsizetype last = range.length > 0 ? qsizetype(range.end()) - 1 : qsizetype(range.location);
    while (last < size && !isTerminator(_string.at(last)))
        ++last;
    const bool crlf = last + 1 < size && _string.at(last) == QLatin1Char('\r') && _string.at(last + 1) == QLatin1Char('\n');
    // When no terminator is found, the piece runs to the end of the text; otherwise it includes
    // its terminator, two characters for CR LF.
    const qsizetype end = last < size ? last + (crlf ? 2 : 1) : size;
    return { quint32(start), quint32(end - start) };
}

bool isParagraphTerminator(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

bool isLineTerminator(QChar c)
{
    // Adds U+2028 LINE SEPARATOR and U+0085 NEXT LINE to the paragraph terminators.
    return isParagraphTerminator(c) || c == QChar::LineSeparator || c == QChar(0x0085);
}

qsizetype paragraphTerminatorLength(const QString& text, qsizetype index)
{
    // Returns 0 outside the text or off a terminator, 2 for CR LF, and 1 for any other terminator.
    if (index < 0 || index >= text.size() || !isParagraphTerminator(text.at(index)))
        return 0;
    const bool crlf = text.at(index) == QLatin1Char('\r') && index + 1 < text.size() && text.at(index + 1) == QLatin1Char('\n');
    return crlf ? 2 : 1;
}

bool operator==(const StyledText& a, const StyledText& b)
{
    // Compares the string and the runs only; the revisions are ignored, so separately built equal
    // texts compare equal.
    if (a._string != b._string || a._runs.size() != b._runs.size())
        return false;
    for (std::size_t i = 0; i < a._runs.size(); ++i) {
        if (a._runs[i].start != b._runs[i].start || !(a._runs[i].attributes == b._runs[i].attributes))
            return false;
    }
    return true;
}

} // namespace lq
