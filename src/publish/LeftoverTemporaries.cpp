/*
 * Keeps the record of leftover temporary names, removal names and copies kept aside in memory and
 * stores it through DestinationRecords as one line per entry. read binds the site and rebuilds
 * _entries, _files and _removalProofs from the stored text. The mutators change those containers
 * and set _changed, and write turns them back into the same line forms that read parses, clearing
 * _changed only once storing succeeds. Each entry is keyed by destination and path, and an aside
 * entry's path holds "<copy> <path>" joined by a space.
 */
#include "publish/LeftoverTemporaries.h"

#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"
#include "publish/PublishDestination.h"

namespace {

constexpr auto Record = DestinationRecords::Temporaries::Server;

// Between a temporary name and the file it was for, or the file a
// removal moved to it, and between that file and its proofs; an address
// never holds them unescaped.
constexpr QLatin1Char ForFile('>');
constexpr QLatin1Char ForRemoval('<');
constexpr QLatin1Char WithProofs('|');

// An empty view counts as hex; only digits and lowercase a–f pass, so uppercase digits fail the
// shape.
bool isLowerHex(QStringView text)
{
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

} // namespace

bool LeftoverTemporaries::isTemporaryPath(const QString& path)
{
    return hasOurShape(path, QLatin1StringView(".tmp"));
}

bool LeftoverTemporaries::isAsidePath(const QString& path)
{
    return hasOurShape(path, QLatin1StringView(".old"));
}

bool LeftoverTemporaries::hasOurShape(const QString& path, QLatin1StringView tail)
{
    // With no slash, lastIndexOf gives -1, so the whole path is taken as the name.
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QLatin1StringView head(".lq-");
    constexpr qsizetype digits = 16;
    // The name must be exactly 4 + 16 + 4 = 24 characters long, as in ".lq-0123456789abcdef.tmp".
    return name.size() == head.size() + digits + tail.size() && name.startsWith(head) && name.endsWith(tail)
        && isLowerHex(name.mid(head.size(), digits));
}

// Without a site, nothing is cleared and the previous state and site stay as they were.
void LeftoverTemporaries::read(const std::shared_ptr<lq::ConfinedFolder>& site)
{
    if (!site)
        return;
    _site = site;
    _entries.clear();
    _files.clear();
    _removalProofs.clear();
    _changed = false;
    _refusal.clear();
    // When the record is missing or refused, the object stays empty, and _refusal holds why when
    // the record was refused.
    const std::optional<QByteArray> bytes = DestinationRecords(site).temporaries(Record, QString(), &_refusal);
    if (!bytes)
        return;
    for (const QByteArray& line : bytes->split('\n')) {
        const qsizetype space = line.indexOf(' ');
        // This skips lines with no path before the first space or nothing after it.
        if (space <= 0 || space + 1 >= line.size())
            continue;
        QString path = QString::fromUtf8(line.left(space));
        QString file;
        // A marker at position 0 is not taken as a split.
        if (const qsizetype removal = path.indexOf(ForRemoval); removal > 0) {
            // "<path><<file>|<proofs>": a removal's.
            const QString rest = path.mid(removal + 1);
            path.truncate(removal);
            const qsizetype bar = rest.indexOf(WithProofs);
            file = rest.left(bar);
            const QString proofs = bar > 0 ? rest.mid(bar + 1) : QString();
            // Removal lines are kept only when the file and proofs are present and fit the record
            // and the name has the temporary shape; otherwise the whole line is dropped.
            if (bar <= 0 || !fitsRecord(file) || proofs.isEmpty() || !fitsRecord(proofs) || !isTemporaryPath(path))
                continue;
            const QString destination = QString::fromUtf8(line.mid(space + 1));
            _entries.append({ destination, path });
            _files.insert({ destination, path }, file);
            _removalProofs.insert({ destination, path }, proofs);
            continue;
        }
        if (const qsizetype mark = path.indexOf(ForFile); mark > 0) {
            file = path.mid(mark + 1);
            path.truncate(mark);
            if (!fitsRecord(file))
                continue;
        }
        // For a plain temporary name, the file is remembered only when the line carried one.
        if (isTemporaryPath(path)) {
            const QString destination = QString::fromUtf8(line.mid(space + 1));
            _entries.append({ destination, path });
            if (!file.isEmpty())
                _files.insert({ destination, path }, file);
        } else if (!file.isEmpty()) {
            // A file marker on a name without the temporary shape is not trusted, so the line is
            // dropped.
            continue;
        } else if (isAsidePath(path)) {
            // "<copy> <path> <destination>".
            const qsizetype second = line.indexOf(' ', space + 1);
            if (second > space + 1 && second + 1 < line.size())
                _entries.append({ QString::fromUtf8(line.mid(second + 1)), QString::fromUtf8(line.left(second)) });
        }
    }
}

QStringList LeftoverTemporaries::at(const QString& destination) const
{
    QStringList paths;
    // Entries whose path holds a space are aside copies, and they are left out here. fitsRecord
    // keeps spaces out of temporary paths.
    for (const auto& [where, path] : _entries)
        if (where == destination && !path.contains(QLatin1Char(' ')))
            paths.append(path);
    return paths;
}

QList<std::pair<QString, QString>> LeftoverTemporaries::elsewhere(const QString& destination) const
{
    QList<std::pair<QString, QString>> left;
    // When the destination has no folder without its server, nothing is reported.
    const QString folder = PublishDestination::named(destination).withoutServer();
    if (folder.isEmpty())
        return left;
    // A removal's name may hold a file that is someone else's: it is never
    // discarded as a temporary file.
    for (const auto& [where, path] : _entries)
        if (where != destination && !path.contains(QLatin1Char(' ')) && PublishDestination::named(where).withoutServer() == folder
            && !_removalProofs.contains({ where, path }))
            left.append({ where, path });
    return left;
}

QList<std::pair<QString, QString>> LeftoverTemporaries::keptAside(const QString& destination) const
{
    QList<std::pair<QString, QString>> kept;
    // The part before the first space is the copy, and the rest is the path it goes back to.
    for (const auto& [where, path] : _entries)
        if (where == destination && path.contains(QLatin1Char(' ')))
            kept.append({ path.section(QLatin1Char(' '), 0, 0), path.section(QLatin1Char(' '), 1) });
    return kept;
}

void LeftoverTemporaries::keepAside(const QString& destination, const QString& copy, const QString& path)
{
    // A space or line end in any field would make the line ambiguous when read back.
    if (!isAsidePath(copy) || copy.contains(QLatin1Char(' ')) || path.isEmpty() || path.contains(QLatin1Char(' ')) || path.contains(QLatin1Char('\n'))
        || destination.contains(QLatin1Char('\n')))
        return;
    // Dropping any earlier entry for this copy keeps one entry per copy and destination.
    forgetAside(destination, copy);
    _entries.append({ destination, copy + QLatin1Char(' ') + path });
    _changed = true;
}

void LeftoverTemporaries::forgetAside(const QString& destination, const QString& copy)
{
    const qsizetype removed = _entries.removeIf([&](const std::pair<QString, QString>& entry) {
        // Matching the copy followed by a space finds only this copy's entry.
        return entry.first == destination && entry.second.startsWith(copy + QLatin1Char(' '));
    });
    if (removed > 0)
        _changed = true;
}

bool LeftoverTemporaries::fitsRecord(const QString& path)
{
    // A line end or space would break the record's lines; the tool escapes both.
    return !path.isEmpty() && !path.contains(QLatin1Char(' ')) && !path.contains(QLatin1Char('\n')) && !path.contains(ForFile)
        && !path.contains(ForRemoval) && !path.contains(WithProofs);
}

void LeftoverTemporaries::add(const QString& destination, const QString& path, const QString& file)
{
    if (!fitsRecord(path) || destination.contains(QLatin1Char('\n')) || !isTemporaryPath(path))
        return;
    // The file is replaced only when it differs, so an unchanged add leaves _changed false.
    if (!file.isEmpty() && fitsRecord(file) && _files.value({ destination, path }) != file) {
        _files.insert({ destination, path }, file);
        _changed = true;
    }
    // A duplicate pair is not appended twice.
    if (_entries.contains({ destination, path }))
        return;
    _entries.append({ destination, path });
    _changed = true;
}

void LeftoverTemporaries::addRemoval(const QString& destination, const QString& path, const QString& file, const QString& proofs)
{
    if (!fitsRecord(path) || !fitsRecord(file) || !fitsRecord(proofs) || destination.contains(QLatin1Char('\n')) || !isTemporaryPath(path))
        return;
    // Any earlier file and proofs for this name are replaced.
    _files.insert({ destination, path }, file);
    _removalProofs.insert({ destination, path }, proofs);
    if (!_entries.contains({ destination, path }))
        _entries.append({ destination, path });
    _changed = true;
}

bool LeftoverTemporaries::isRemoval(const QString& destination, const QString& path) const
{
    return _removalProofs.contains({ destination, path });
}

QString LeftoverTemporaries::proofsOf(const QString& destination, const QString& path) const
{
    return _removalProofs.value({ destination, path });
}

void LeftoverTemporaries::remove(const QString& destination, const QString& path)
{
    _files.remove({ destination, path });
    _removalProofs.remove({ destination, path });
    // Maps are cleared even for a pair that has no entry; only a removed entry marks a change.
    if (_entries.removeAll({ destination, path }) > 0)
        _changed = true;
}

QString LeftoverTemporaries::fileOf(const QString& destination, const QString& path) const
{
    return _files.value({ destination, path });
}

bool LeftoverTemporaries::write(QString* why)
{
    // An unchanged record, or one with no site, counts as written without storing anything.
    if (!_changed || !_site)
        return true;
    QByteArray text;
    for (const auto& [where, path] : _entries) {
        const QString file = _files.value({ where, path });
        const QString proofs = _removalProofs.value({ where, path });
        // An aside entry has no file or proofs, so it is written as "<copy> <path> <destination>",
        // which read's aside branch parses.
        if (!proofs.isEmpty())
            text += path.toUtf8() + ForRemoval.toLatin1() + file.toUtf8() + WithProofs.toLatin1() + proofs.toUtf8() + ' ' + where.toUtf8() + '\n';
        else
            text += path.toUtf8() + (file.isEmpty() ? QByteArray() : QByteArray(1, ForFile.toLatin1()) + file.toUtf8()) + ' ' + where.toUtf8() + '\n';
    }
    const bool written = DestinationRecords(_site).storeTemporaries(Record, QString(), text, why);
    // On failure _changed stays set, so a later write tries again.
    if (written)
        _changed = false;
    return written;
}

QString LeftoverTemporaries::plainPath(const QString& escaped)
{
    // The tool's URL escaping is undone by percent-decoding the UTF-8 bytes.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(escaped.toUtf8()));
}
