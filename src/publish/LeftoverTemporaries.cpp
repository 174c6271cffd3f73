#include "publish/LeftoverTemporaries.h"

#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"

namespace {

constexpr auto Record = DestinationRecords::Temporaries::Server;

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
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QLatin1StringView head(".lq-");
    const QLatin1StringView tail(".tmp");
    constexpr qsizetype digits = 16;
    return name.size() == head.size() + digits + tail.size() && name.startsWith(head) && name.endsWith(tail)
        && isLowerHex(name.mid(head.size(), digits));
}

void LeftoverTemporaries::read(const std::shared_ptr<lq::ConfinedFolder>& site)
{
    if (!site)
        return;
    _site = site;
    _entries.clear();
    _changed = false;
    _refusal.clear();
    const std::optional<QByteArray> bytes = DestinationRecords(site).temporaries(Record, QString(), &_refusal);
    if (!bytes)
        return;
    for (const QByteArray& line : bytes->split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space <= 0 || space + 1 >= line.size())
            continue;
        const QString path = QString::fromUtf8(line.left(space));
        if (isTemporaryPath(path))
            _entries.append({ QString::fromUtf8(line.mid(space + 1)), path });
    }
}

QStringList LeftoverTemporaries::at(const QString& destination) const
{
    QStringList paths;
    for (const auto& [where, path] : _entries)
        if (where == destination)
            paths.append(path);
    return paths;
}

void LeftoverTemporaries::add(const QString& destination, const QString& path)
{
    // A line end or space would break the record's lines; the tool escapes both.
    if (path.isEmpty() || path.contains(QLatin1Char(' ')) || path.contains(QLatin1Char('\n')) || destination.contains(QLatin1Char('\n'))
        || !isTemporaryPath(path))
        return;
    if (_entries.contains({ destination, path }))
        return;
    _entries.append({ destination, path });
    _changed = true;
}

void LeftoverTemporaries::remove(const QString& destination, const QString& path)
{
    if (_entries.removeAll({ destination, path }) > 0)
        _changed = true;
}

bool LeftoverTemporaries::write(QString* why)
{
    if (!_changed || !_site)
        return true;
    QByteArray text;
    for (const auto& [where, path] : _entries)
        text += path.toUtf8() + ' ' + where.toUtf8() + '\n';
    const bool written = DestinationRecords(_site).storeTemporaries(Record, QString(), text, why);
    if (written)
        _changed = false;
    return written;
}

QString LeftoverTemporaries::plainPath(const QString& escaped)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(escaped.toUtf8()));
}
