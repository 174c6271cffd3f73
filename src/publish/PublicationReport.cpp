/*
 * Builds the one-line summaries and the per-file lines that describe a publication. begin restarts
 * the clock and clears the run's state, then count walks the change set's removals and additions
 * into _changes with their local sizes. count may run again mid-run without touching the clock,
 * the waited time or the replaced list. setLeft, replaced and waitedForAnswer gather during the
 * run what the lines must add. The line, cancelledLine and fileLines functions then read _changes
 * against the failed, left, sent or removed paths, and sentence joins the counts with the worked
 * time.
 */
#include "publish/PublicationReport.h"

#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString counted(qint64 count, const QString& one, const QString& many)
{
    // Singular only for exactly one: "0 files", "1 file", "2 files".
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString someFiles(qint64 count)
{
    return counted(count, QStringLiteral("file"), QStringLiteral("files"));
}

QSet<QString> pathsOf(const FileFailures& failed)
{
    QSet<QString> paths;
    for (const FileFailure& failure : failed)
        paths.insert(failure.path);
    return paths;
}

} // namespace

void PublicationReport::begin(XmlBom* bom, const QString& localFolder)
{
    _clock.start();
    _left.clear();
    _waited = 0;
    _replacedUnpublished.clear();
    // The clock starts before counting, so reading the local sizes is part of the time told.
    count(bom, localFolder);
}

void PublicationReport::replaced(const QString& path, const XmlD* record)
{
    // Without a record every replaced path counts as unpublished; a path already listed is not
    // added twice.
    if ((!record || !record->fileAt(path)) && !_replacedUnpublished.contains(path))
        _replacedUnpublished.append(path);
}

void PublicationReport::waitedForAnswer(qint64 nanoseconds)
{
    _waited += std::max<qint64>(nanoseconds, 0);
}

void PublicationReport::count(XmlBom* bom, const QString& localFolder)
{
    _files = _removals = 0;
    _bytes = 0;
    _changes.clear();
    if (bom && bom->removeFiles()) {
        // Removals are appended before additions, so per-file lines list every removal first;
        // entries without a file are skipped.
        bom->removeFiles()->forEachEntry([&](const DigestEntry& entry) {
            if (!entry.file)
                return;
            ++_removals;
            _changes.append({ entry.path, true, 0 });
        });
    }
    if (bom && bom->addFiles()) {
        bom->addFiles()->forEachEntry([&](const DigestEntry& entry) {
            if (!entry.file)
                return;
            ++_files;
            // The size is read from the local file when counting; a missing file counts as 0
            // bytes.
            const qint64 size = QFileInfo(localFolder + QLatin1Char('/') + entry.path).size();
            _bytes += size;
            _changes.append({ entry.path, false, size });
        });
    }
}

QString PublicationReport::shownTime(qint64 nanoseconds)
{
    // Tenths of a second from a tenth on; below, milliseconds, so that a
    // quick copy never reads "0.0 s".
    if (nanoseconds >= 100'000'000)
        return QString::number(static_cast<double>(nanoseconds) / 1e9, 'f', 1) + QStringLiteral(" s");
    // For example, 1,234,000,000 ns shows as "1.2 s", 37,500,000 as "37 ms" and 99,999,999 as "99
    // ms".
    if (nanoseconds >= 1'000'000)
        return QString::number(nanoseconds / 1'000'000) + QStringLiteral(" ms");
    return QStringLiteral("under 1 ms");
}

QString PublicationReport::sentence(const QString& destination, int files, qint64 bytes, int removals) const
{
    const qint64 elapsed = _clock.isValid() ? _clock.nsecsElapsed() : 0;
    // Waiting is capped at the elapsed time, so the worked time is never negative; an unstarted
    // clock gives 0.
    const qint64 waited = std::min(_waited, elapsed);
    QString time = shownTime(elapsed - waited);
    if (waited > 0)
        time += QStringLiteral(" (not counting ") + shownTime(waited) + QStringLiteral(" waiting for your answer)");
    if (files == 0)
        return QStringLiteral("Removed ") + someFiles(removals) + QStringLiteral(" from ") + destination + QStringLiteral(" in ") + time;
    return QStringLiteral("Published ") + someFiles(files) + QStringLiteral(" (") + counted(bytes, QStringLiteral("byte"), QStringLiteral("bytes"))
        + QStringLiteral(") to ") + destination
        + (removals == 0 ? QString() : QStringLiteral(" and removed ") + someFiles(removals) + QStringLiteral(" there"))
        + QStringLiteral(" in ") + time + replacedWords();
}

QString PublicationReport::replacedWords() const
{
    if (_replacedUnpublished.isEmpty())
        return QString();
    // A few by name; the Details name every file sent.
    constexpr qsizetype named = 5;
    QStringList names;
    for (const QString& path : _replacedUnpublished.mid(0, named))
        names.append(XmlD::shownName(path));
    // For example, seven paths give five names and "2 files more"; three give "a, b and c"; one
    // gives the name alone.
    const qsizetype more = _replacedUnpublished.size() - names.size();
    QString list;
    if (more > 0)
        list = names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + someFiles(more) + QStringLiteral(" more");
    else if (names.size() == 1)
        list = names.first();
    else
        list = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
    return QStringLiteral("; replaced ") + list + QStringLiteral(", which this site had not published there");
}

QString PublicationReport::line(const QString& destination) const
{
    // Left removals were counted by count but did not happen, so they come off: 3 removals with 1
    // left tell 2.
    const int removals = _removals - static_cast<int>(_left.size());
    const QString left = _left.isEmpty() ? QString() : QStringLiteral(". ") + lq::leftThereSummary(_left);
    // Only when removals were left does the empty case say nothing was removed rather than nothing
    // changed.
    if (_files == 0 && removals == 0)
        return (_left.isEmpty() ? QStringLiteral("Nothing changed since the last publication") : QStringLiteral("Nothing was removed from ") + destination)
            + left;
    return sentence(destination, _files, _bytes, removals) + left;
}

QString PublicationReport::line(const QString& destination, const FileFailures& failed) const
{
    if (failed.isEmpty())
        return line(destination);
    // Counts are rebuilt from _changes rather than taken from the totals, skipping each failed
    // path and each removal that was left.
    const QSet<QString> failedPaths = pathsOf(failed);
    int files = 0;
    int removals = 0;
    qint64 bytes = 0;
    for (const Change& change : _changes) {
        if (failedPaths.contains(change.path) || (change.removal && _left.contains(change.path)))
            continue;
        if (change.removal) {
            ++removals;
        } else {
            ++files;
            bytes += change.size;
        }
    }
    const QString arrived = files == 0 && removals == 0 ? QStringLiteral("Nothing was published to ") + destination
                                                        : sentence(destination, files, bytes, removals);
    const QString left = _left.isEmpty() ? QString() : QLatin1Char(' ') + lq::leftThereSummary(_left);
    // Here the left summary follows the failure summary after a space, not after ". " as in the
    // line without failures.
    return arrived + QStringLiteral(". ") + lq::failureSummary(failed) + left;
}

QString PublicationReport::fileLine(const Change& change)
{
    return change.removal ? QStringLiteral("removed ") + change.path
                          : QStringLiteral("sent ") + change.path + QStringLiteral(" (")
            + counted(change.size, QStringLiteral("byte"), QStringLiteral("bytes")) + QLatin1Char(')');
}

QStringList PublicationReport::fileLines(const FileFailures& failed) const
{
    const QSet<QString> failedPaths = pathsOf(failed);
    QStringList lines;
    for (const Change& change : _changes) {
        // A left removal is told as left even when its path also failed; other failed paths get no
        // line.
        if (change.removal && _left.contains(change.path))
            lines.append(QStringLiteral("left ") + change.path);
        else if (!failedPaths.contains(change.path))
            lines.append(fileLine(change));
    }
    return lines;
}

bool PublicationReport::arrived(const Change& change, const QSet<QString>& sent, const QSet<QString>& removed)
{
    // A path counts only in the set of its own kind: a path in sent does not make a removal of it
    // arrived.
    return (change.removal ? removed : sent).contains(change.path);
}

QString PublicationReport::cancelledLine(const QString& destination, const QSet<QString>& sent, const QSet<QString>& removed) const
{
    int files = 0;
    int removals = 0;
    for (const Change& change : _changes) {
        if (arrived(change, sent, removed))
            ++(change.removal ? removals : files);
    }
    const auto were = [](int count) { return someFiles(count) + (count == 1 ? QStringLiteral(" was") : QStringLiteral(" were")); };
    // Four wordings: nothing, removals only, sends only, or both with the removals as a bare
    // number.
    if (files == 0 && removals == 0)
        return QStringLiteral("Cancelled: nothing was sent to ") + destination + QLatin1Char('.');
    if (files == 0)
        return QStringLiteral("Cancelled: ") + were(removals) + QStringLiteral(" removed from ") + destination
            + QStringLiteral("; nothing more was sent or removed.");
    if (removals == 0)
        return QStringLiteral("Cancelled: ") + were(files) + QStringLiteral(" sent to ") + destination + QStringLiteral("; nothing more was sent.");
    return QStringLiteral("Cancelled: ") + were(files) + QStringLiteral(" sent to ") + destination + QStringLiteral(" and ")
        + QString::number(removals) + QStringLiteral(" removed there; nothing more was sent or removed.");
}

QStringList PublicationReport::arrivedFileLines(const QSet<QString>& sent, const QSet<QString>& removed) const
{
    QStringList lines;
    // Left paths are not treated apart here: a change is listed only when its path is in sent or
    // removed.
    for (const Change& change : _changes) {
        if (arrived(change, sent, removed))
            lines.append(fileLine(change));
    }
    return lines;
}
