// The scripts of the pages kept for the sessions to come (see WrittenPages.h).
#include "pipeline/WrittenPages.h"

#include "model/site/XmlAlbum.h"
#include "pipeline/BuildRecordSeal.h"
#include "pipeline/BuildSteps.h"
#include "pipeline/ElementPlaces.h"
#include "platform/Log.h"
#include "theme/XmlTheme.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

// fromStoredText rejects any text that does not start with this exact first line.
const QByteArray storedHeading = QByteArrayLiteral("lumenquill page script 1\n");
// Sealing and opening both pass this kind together with the hex name of the inputs.
const QString sealKind = QStringLiteral("page script");
// A page's script without its page files' texts is a few kilobytes; one of
// a page of thousands of photos, a few megabytes.
constexpr qint64 storedBound = 64 * 1024 * 1024;
constexpr qsizetype uuidLength = 16;

bool isUUIDText(QStringView text)
{
    if (text.size() != uuidLength)
        return false;
    // Only the digits and upper-case A to F count, so a lower-case value is not taken as a UUID.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); });
}

// The places of the UUIDs an attribute's value holds in the text: each
// whole value of sixteen upper-case hexadecimal digits.
std::vector<qsizetype> uuidPlaces(const QString& text)
{
    std::vector<qsizetype> places;
    // Each `="` starts an attribute value, and a place counts only when exactly sixteen such
    // digits are followed by a quote. For `id="0123456789ABCDEF"`, the place is the index just
    // after `="`.
    for (qsizetype at = text.indexOf(QStringLiteral("=\"")); at >= 0; at = text.indexOf(QStringLiteral("=\""), at + 2)) {
        const qsizetype from = at + 2;
        if (from + uuidLength < text.size() && text.at(from + uuidLength) == u'"' && isUUIDText(QStringView(text).mid(from, uuidLength)))
            places.push_back(from);
    }
    return places;
}

QByteArray encoded(const QString& text)
{
    // Percent-encoding turns spaces and line breaks into escapes, so a name cannot break the
    // space-separated fields of a line.
    return text.toUtf8().toPercentEncoding();
}

QString decoded(const QByteArray& text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Reads the stored text line by line; the script is what follows its heading.
class StoredLines {
public:
    explicit StoredLines(const QByteArray& text)
        : _text(text)
    {
    }
    std::optional<QByteArray> next()
    {
        // Without a further line break the result is nothing. The unterminated tail is reached
        // only through rest().
        const qsizetype end = _text.indexOf('\n', _at);
        if (end < 0)
            return std::nullopt;
        const QByteArray line = _text.mid(_at, end - _at);
        _at = end + 1;
        return line;
    }
    // The count of the section of that heading ("<heading> <count>"), or -1.
    qsizetype count(const char* heading)
    {
        const std::optional<QByteArray> line = next();
        const QList<QByteArray> fields = line ? line->split(' ') : QList<QByteArray>();
        bool number = false;
        // "records 2" gives 2. A wrong heading, a third field, a non-number or a negative value
        // gives -1.
        const qsizetype value = fields.size() == 2 && fields[0] == heading ? fields[1].toLongLong(&number) : -1;
        return number && value >= 0 ? value : -1;
    }
    QByteArray rest() const { return _text.mid(_at); }

private:
    // This is a reference, so the text must outlive the reader.
    const QByteArray& _text;
    qsizetype _at = 0;
};

} // namespace

QString WrittenPages::folderName()
{
    return QStringLiteral("homepage.scripts");
}

QString WrittenPages::storedName(const QByteArray& inputs)
{
    // The same inputs always give the same name, so a page with unchanged inputs finds its earlier
    // file.
    return folderName() + QLatin1Char('/') + QString::fromLatin1(inputs.toHex());
}

std::optional<QByteArray> WrittenPages::storedText(const Written& written, XmlAlbum& page, XmlTheme& theme)
{
    const lq::PageScript& script = written.script;
    // The places in the script hold for the text read back only when it
    // is the same text.
    const QByteArray scriptText = script.script.toUtf8();
    // The offsets are taken in the QString, and they hold for the text read back only when the
    // UTF-8 form gives back exactly that string. The page files must also be settled, with one
    // digest each.
    if (script.filesMadeFrom.size() != script.files.size() || QString::fromUtf8(scriptText) != script.script)
        return std::nullopt;
    // The layout is the heading, then counted sections for records, menus, files and elements, one
    // item per line, then a line "script" followed by the script text to the end.
    QByteArray text = storedHeading;
    text += "records " + QByteArray::number(written.records.size()) + '\n';
    for (const FontRecord& record : written.records)
        text += encoded(record.box) + ' ' + encoded(record.name) + '\n';
    text += "menus " + QByteArray::number(script.menuWidths.size()) + '\n';
    for (const lq::PageScript::MenuWidth& width : script.menuWidths)
        text += encoded(width.menu) + ' ' + QByteArray::number(width.stored) + ' ' + QByteArray::number(width.laidOut) + '\n';
    text += "files " + QByteArray::number(script.files.size()) + '\n';
    for (std::size_t i = 0; i < script.files.size(); ++i) {
        // A page file's step names no element.
        if (!uuidPlaces(script.files[i].attributes).empty())
            return std::nullopt;
        // The line holds the file's offset, the hex digest it was made from, and its encoded
        // attributes. The file's html is not stored.
        text += QByteArray::number(script.files[i].at) + ' ' + script.filesMadeFrom[i].toHex() + ' ' + encoded(script.files[i].attributes) + '\n';
    }
    // Each element the script names by UUID, by its place.
    ElementPlaces places(&page, theme);
    QByteArray elements;
    qsizetype count = 0;
    for (const qsizetype at : uuidPlaces(script.script)) {
        const XmlBasePtr element = XmlBase::UUID(script.script.mid(at, uuidLength));
        // What no element of this session answers names none in any other.
        if (!element)
            continue;
        const std::optional<QString> place = places.of(*element);
        // If one element has no place in the page or the theme, nothing is stored for the script.
        if (!place)
            return std::nullopt;
        elements += QByteArray::number(at) + ' ' + encoded(*place) + '\n';
        ++count;
    }
    // The count comes after the loop because skipped UUIDs take no line.
    text += "elements " + QByteArray::number(count) + '\n' + elements;
    // The script needs no escaping, because reading takes everything after this line as the
    // script.
    text += "script\n" + scriptText;
    return text;
}

std::optional<WrittenPages::Written> WrittenPages::fromStoredText(const QByteArray& text, const QByteArray& inputs, XmlAlbum& page, XmlTheme& theme)
{
    if (!text.startsWith(storedHeading))
        return std::nullopt;
    StoredLines lines(text);
    // This skips the heading line, which was already checked.
    lines.next();
    Written written;
    written.inputs = inputs;
    const qsizetype records = lines.count("records");
    for (qsizetype i = 0; i < records; ++i) {
        const std::optional<QByteArray> line = lines.next();
        const QList<QByteArray> fields = line ? line->split(' ') : QList<QByteArray>();
        if (fields.size() != 2)
            return std::nullopt;
        written.records.push_back({ decoded(fields[0]), decoded(fields[1]) });
    }
    // A section is read only when the one before it parsed. A -1 stops every later loop and is
    // rejected at the check for the "script" line.
    const qsizetype menus = records < 0 ? -1 : lines.count("menus");
    for (qsizetype i = 0; i < menus; ++i) {
        const std::optional<QByteArray> line = lines.next();
        const QList<QByteArray> fields = line ? line->split(' ') : QList<QByteArray>();
        bool stored = false;
        bool laidOut = false;
        // A field that does not parse as a number leaves its flag false and rejects the text.
        const int held = fields.size() == 3 ? fields[1].toInt(&stored) : 0;
        const int taken = fields.size() == 3 ? fields[2].toInt(&laidOut) : 0;
        if (!stored || !laidOut)
            return std::nullopt;
        written.script.menuWidths.push_back({ decoded(fields[0]), held, taken });
    }
    const qsizetype files = menus < 0 ? -1 : lines.count("files");
    std::vector<std::pair<qsizetype, QString>> places;
    for (qsizetype i = 0; i < files; ++i) {
        const std::optional<QByteArray> line = lines.next();
        const QList<QByteArray> fields = line ? line->split(' ') : QList<QByteArray>();
        bool number = false;
        const qsizetype at = fields.size() == 3 ? fields[0].toLongLong(&number) : -1;
        const QByteArray madeFrom = fields.size() == 3 ? QByteArray::fromHex(fields[1]) : QByteArray();
        // A digest field that decodes to nothing rejects the text, since settle never keeps an
        // empty note.
        if (!number || at < 0 || madeFrom.isEmpty())
            return std::nullopt;
        // The html stays empty because the text was never stored.
        written.script.files.push_back({ at, decoded(fields[2]), QString() });
        written.script.filesMadeFrom.push_back(madeFrom);
    }
    const qsizetype elements = files < 0 ? -1 : lines.count("elements");
    for (qsizetype i = 0; i < elements; ++i) {
        const std::optional<QByteArray> line = lines.next();
        const QList<QByteArray> fields = line ? line->split(' ') : QList<QByteArray>();
        bool number = false;
        const qsizetype at = fields.size() == 2 ? fields[0].toLongLong(&number) : -1;
        if (!number || at < 0)
            return std::nullopt;
        places.emplace_back(at, decoded(fields[1]));
    }
    // The line after the element places must be exactly "script".
    if (elements < 0 || lines.next() != QByteArray("script"))
        return std::nullopt;
    written.script.script = QString::fromUtf8(lines.rest());
    // The page files stand in the script, in order; each element named
    // stands where a UUID does, and is named by its UUID of this session.
    qsizetype last = 0;
    // File offsets must never decrease and must stay within the script.
    for (const XmlStyleSheet::PageFile& file : written.script.files) {
        if (file.at < last || file.at > written.script.script.size())
            return std::nullopt;
        last = file.at;
    }
    ElementPlaces resolve(&page, theme);
    // Each place must resolve to an element of this session, and the sixteen characters at its
    // offset must still be UUID text. Those characters are then replaced by the element's current
    // UUID.
    for (const auto& [at, place] : places) {
        XmlBase* element = resolve.at(place);
        if (!element || at + uuidLength > written.script.script.size()
            || !isUUIDText(QStringView(written.script.script).mid(at, uuidLength)))
            return std::nullopt;
        written.script.script.replace(at, uuidLength, element->UUID());
    }
    // Every font record's box and every menu must also resolve, or the script is not used.
    for (const FontRecord& record : written.records)
        if (!resolve.at(record.box))
            return std::nullopt;
    for (const lq::PageScript::MenuWidth& width : written.script.menuWidths)
        if (!resolve.at(width.menu))
            return std::nullopt;
    return written;
}

const QSet<QString>& WrittenPages::storedNames()
{
    // The folder is listed once and cached until begin meets another folder. Only files count, and
    // a folder that cannot be listed gives an empty set.
    if (!_stored) {
        _stored.emplace();
        const std::optional<QList<lq::ConfinedFolder::Entry>> entries = _site ? _site->list(folderName()) : std::nullopt;
        for (const lq::ConfinedFolder::Entry& entry : entries.value_or(QList<lq::ConfinedFolder::Entry>()))
            if (entry.kind == lq::ConfinedFolder::Kind::File)
                _stored->insert(folderName() + QLatin1Char('/') + entry.name);
    }
    return *_stored;
}

std::optional<WrittenPages::Written> WrittenPages::stored(const QByteArray& inputs, XmlAlbum& page, XmlTheme& theme)
{
    // Nothing is looked up without a folder, a seal or an inputs digest.
    if (!_site || !_seal || inputs.isEmpty())
        return std::nullopt;
    const QString name = storedName(inputs);
    // The cached listing spares reading a file that is not there.
    if (!storedNames().contains(name))
        return std::nullopt;
    // The read is bounded at 64 MiB.
    const std::optional<QByteArray> record = _site->readFile(name, storedBound);
    // The text is opened with the same kind and hex name it was sealed with.
    const std::optional<QByteArray> text = record ? _seal->open(sealKind, QString::fromLatin1(inputs.toHex()), *record) : std::nullopt;
    std::optional<Written> written = text ? fromStoredText(*text, inputs, page, theme) : std::nullopt;
    if (!written) {
        // It goes, so that the script written in its place is stored.
        lq::log(QStringLiteral("The stored script ") + _site->pathOf(name)
            + QStringLiteral(" is not one this user's copy of the program stored whole for the page, and is not used"));
        // The name leaves the listing only when the file was really removed.
        if (_site->remove(name))
            _stored->remove(name);
    }
    return written;
}

void WrittenPages::store(XmlTheme* theme, const std::function<QByteArray(const QString&)>& treeNow)
{
    // Without a theme, nothing is stored and nothing is removed.
    if (!_site || !_seal || !theme)
        return;
    // What the scripts name is worked out here, where the elements are; they
    // are sealed and written on a thread of their own meanwhile.
    QSet<QString> names = storedNames();
    QSet<QString> keep;
    std::vector<std::pair<QByteArray, QByteArray>> texts;
    for (auto it = _kept.cbegin(); it != _kept.cend(); ++it) {
        const QString name = storedName(it->inputs);
        // A file with this name already holds a script of the same inputs, so it is kept as it is
        // and not written again.
        if (names.contains(name)) {
            keep.insert(name);
            continue;
        }
        // The places of a script's elements are those of the page it was
        // written from: a page changed since keeps its script in memory only.
        XmlAlbum* page = lq::registered<XmlAlbum>(it.key());
        // The page must still be registered, and its tree digest must be known and equal to the
        // digest now.
        if (!page || it->tree.isEmpty() || treeNow(it.key()) != it->tree)
            continue;
        if (std::optional<QByteArray> text = storedText(*it, *page, *theme)) {
            texts.emplace_back(it->inputs, std::move(*text));
            keep.insert(name);
        }
    }
    // Stale files are the stored ones that no script kept now claims.
    QStringList stale;
    for (const QString& name : names)
        if (!keep.contains(name))
            stale.append(name);
    if (texts.empty() && stale.isEmpty())
        return;
    // The listing is set now to the names the job will leave, so the next build does not list the
    // folder again.
    _stored = keep;
    // The job works on copies of the folder, seal and texts, and never touches `this`.
    _storing.start([site = _site, seal = _seal, texts = std::move(texts), stale] {
        QString why;
        // The folder is created with mode 0700 if it is missing. If it cannot be made, every seal
        // is skipped and the first text stops the loop with makeFolder's reason.
        bool made = site->isFolder(folderName()) || site->makeFolder(folderName(), &why, false, 0700);
        for (const auto& [inputs, text] : texts) {
            const QString hex = QString::fromLatin1(inputs.toHex());
            const QByteArray sealed = made ? seal->seal(sealKind, hex, text) : QByteArray();
            // The first failure stops writing the rest of the scripts, but stale files are still
            // removed.
            if (sealed.isEmpty() || !site->writeFileAtomically(folderName() + QLatin1Char('/') + hex, sealed, &why)) {
                // An empty reason after a failure means sealing gave nothing, since makeFolder and
                // writeFileAtomically are each given `why` for their own reasons.
                if (why.isEmpty())
                    why = QStringLiteral("the user's key cannot seal them");
                break;
            }
        }
        for (const QString& name : stale)
            site->remove(name);
        if (!why.isEmpty())
            lq::log(QStringLiteral("The scripts of the pages were not all kept for the next session: ") + why);
    });
}
