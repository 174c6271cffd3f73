/*
 * Tracks one send run's progress for the panel: begin resets it, addFile and addRemoval list what
 * the run will do, and started, moved and answered follow each entry as the server works on it.
 * Entries are keyed by path with a send or removal prefix, so one path can be both sent and
 * removed. Bytes still in flight count toward percent but not toward arrivedPercent. detail names
 * one open entry, preferring a file being sent over a removal.
 */
#include "publish/SendProgress.h"

#include "publish/XmlD.h"

#include <algorithm>
#include <iterator>

// Assigning a fresh object drops every entry and counter of the previous run before the measure is
// set.
void SendProgress::begin(Measure measure)
{
    *this = SendProgress();
    _measure = measure;
}

QString SendProgress::key(const QString& path, bool removal)
{
    // The prefix keeps "+ a.html" and "- a.html" apart, so a page that is both sent and removed
    // has two entries.
    return (removal ? QStringLiteral("- ") : QStringLiteral("+ ")) + path;
}

void SendProgress::addFile(const QString& path, qint64 bytes)
{
    File& file = _files[key(path, false)];
    file.path = path;
    // A negative size counts as zero, so it can never lower the total to send.
    file.bytes = std::max<qint64>(bytes, 0);
    _bytesToSend += file.bytes;
    ++_total;
}

void SendProgress::addRemoval(const QString& path)
{
    File& file = _files[key(path, true)];
    file.path = path;
    file.removal = true;
    ++_total;
}

void SendProgress::started(const QString& path, bool removal)
{
    const QString name = key(path, removal);
    const auto file = _files.find(name);
    // Unknown keys, entries already open and entries already answered are ignored, so a repeated
    // start never lists a name twice in _open.
    if (file == _files.end() || file->open || file->answered)
        return;
    file->open = true;
    _open.append(name);
    if (_named.isEmpty())
        _named = name;
}

void SendProgress::moved(const QString& path, qint64 bytes, Measure measure)
{
    const QString name = key(path, false);
    const auto file = _files.find(name);
    if (file == _files.end() || !file->open)
        return;
    // Within a run the measure only moves forward in Measure's order; a report with an earlier
    // measure keeps the words already shown.
    _measure = std::max(_measure, measure);
    // Reports are clamped to the file's size, and only the change since the last report is added
    // to _bytesMoving; for a 600-byte file, reports of 300 then 800 add 300, then 300.
    const qint64 now = std::clamp<qint64>(bytes, 0, file->bytes);
    _bytesMoving += now - file->moved;
    file->moved = now;
    _lastMoved = name;
    // A send takes the shown name over a removal, but not over another send already named.
    if (_named.isEmpty() || _files.value(_named).removal)
        _named = name;
}

void SendProgress::answered(const QString& path, bool removal, bool arrived)
{
    const QString name = key(path, removal);
    const auto file = _files.find(name);
    if (file == _files.end() || file->answered)
        return;
    file->answered = true;
    file->open = false;
    _open.removeOne(name);
    // The in-flight bytes leave _bytesMoving; a file that arrived then counts with its full size,
    // a failed one with none, yet both are answered and no longer left.
    _bytesMoving -= file->moved;
    file->moved = 0;
    ++_answered;
    if (arrived) {
        ++_arrived;
        _bytesArrived += file->bytes;
    }
    if (_lastMoved == name)
        _lastMoved.clear();
    if (_named == name)
        _named = nextNamed();
}

QString SendProgress::nextNamed() const
{
    // The file that moved last is shown while it is still open, then the first open send, then any
    // open removal.
    if (!_lastMoved.isEmpty() && _files.value(_lastMoved).open)
        return _lastMoved;
    // A file sent before a removal: its share is what the text tells.
    for (const QString& name : _open)
        if (!_files.value(name).removal)
            return name;
    return _open.isEmpty() ? QString() : _open.first();
}

int SendProgress::share(qint64 doneBytes, int doneFiles) const
{
    // With bytes to send the share is by bytes, e.g. 500 of 2000 gives 25; with only empty files
    // it is arrived files of the total, e.g. 3 of 4 gives 75.
    if (_bytesToSend > 0)
        return static_cast<int>(std::clamp<qint64>(doneBytes * 100 / _bytesToSend, 0, 100));
    if (_total > 0)
        return std::clamp(doneFiles * 100 / _total, 0, 100);
    return 0;
}

int SendProgress::percent() const
{
    return share(_bytesArrived + _bytesMoving, _arrived);
}

int SendProgress::arrivedPercent() const
{
    return share(_bytesArrived, _arrived);
}

int SendProgress::filesLeft() const
{
    return _total - _answered;
}

QString SendProgress::stage() const
{
    return QString::number(filesLeft()) + QStringLiteral(" file(s) left");
}

QString SendProgress::detail() const
{
    if (_named.isEmpty())
        return QString();
    const File file = _files.value(_named);
    if (file.removal)
        return QStringLiteral("Removing ") + XmlD::shownName(file.path);
    const QString sending = QStringLiteral("Sending ") + XmlD::shownName(file.path) + QStringLiteral("; ") + QString::number(percent());
    // Without a byte to send (empty files) the share is of the files the server answered.
    if (_bytesToSend == 0)
        return sending + QStringLiteral("% of ") + QString::number(_total) + QStringLiteral(" files confirmed by the server");
    return sending + QStringLiteral("% of ") + shownSize(_bytesToSend) + QLatin1Char(' ') + measureWords(_measure);
}

QString SendProgress::measureWords(Measure measure)
{
    switch (measure) {
    case Measure::Confirmed: return QStringLiteral("confirmed by the server");
    case Measure::Received: return QStringLiteral("received by the server");
    case Measure::Sent: return QStringLiteral("sent");
    }
    return QString();
}

QString SendProgress::shownSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static const char* const units[] = { "KB", "MB", "GB", "TB" };
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // Divides by 1024 until the value is below 1024 or the unit is TB; 1536 bytes gives "1.5 KB".
    while (value >= 1024 && unit + 1 < static_cast<int>(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}
