/*
 * Works out which picture names the revert snapshots of a site still use. `of` lists the ".qvzip"
 * entries of "revert" and starts at most one thread per core. Each thread takes the next index
 * from a shared atomic counter, so every snapshot is read by one thread only, and calls
 * `ofSnapshot`, which reads the site and theme members of that archive and hands their text to the
 * element reader. Results are merged under one mutex. The first snapshot that cannot be read sets
 * a shared flag, which stops further reading and turns the whole answer into nothing.
 */
#include "document/SnapshotPictures.h"

#include "document/SitePictures.h"
#include "model/core/ElementFiles.h"
#include "model/core/ElementRegistry.h"
#include "model/site/XmlSite.h"
#include "platform/ConfinedFolder.h"
#include "platform/InputLimits.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Zip.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The pictures of one document file of a snapshot, read by the element
// reader as a revert reads it. Nothing when it is no tree, or, for the
// site, no site.
std::optional<QSet<QString>> picturesOfText(const QByteArray& text, bool isSite)
{
    const XmlBasePtr tree = lq::createWithData(text, QString());
    // Only the site's text must be an XmlSite; any tree will do for the theme's.
    if (!tree || (isSite && !XmlSite::cast(tree.get())))
        return std::nullopt;
    return SitePictures::picturesOfTrees(*tree, nullptr);
}

} // namespace

SnapshotPictures::Outcome SnapshotPictures::ofSnapshot(const lq::ConfinedFolder& folder, const QString& entry)
{
    Outcome outcome;
    // Every failure leaves through here, so `names` is cleared and the caller gets nothing rather
    // than a partial set, with `why` naming the snapshot's entry.
    const auto unreadable = [&](const QString& why) {
        outcome.names.reset();
        outcome.why = QStringLiteral("The pictures of the snapshot \"") + entry + QStringLiteral("\" cannot be told: ") + why;
        return outcome;
    };
    QString why;
    const lq::FileDescriptor archive = folder.openForReading(QStringLiteral("revert/") + entry, &why);
    if (!archive.isValid())
        return unreadable(why);
    QFile file;
    // With DontCloseHandle, closing the QFile leaves the descriptor open, so `archive` stays its
    // owner.
    if (!file.open(archive.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return unreadable(file.errorString());
    // The same bound holds for the site member and the theme member.
    const qint64 bound = lq::inputLimits().documentTextBytes;
    const lq::ZipMemberRead site = lq::readZipMember(file, QByteArrayLiteral("site.xmlbase"), bound);
    if (site.outcome == lq::ZipMemberRead::Outcome::Missing)
        return unreadable(QStringLiteral("it holds no site.xmlbase"));
    if (site.outcome == lq::ZipMemberRead::Outcome::Refused)
        return unreadable(site.why);
    std::optional<QSet<QString>> names = picturesOfText(site.bytes, true);
    if (!names)
        return unreadable(QStringLiteral("its site.xmlbase is no site this program reads"));
    // Only a theme that is there can name pictures.
    const lq::ZipMemberRead theme = lq::readZipMember(file, QByteArrayLiteral("theme.xmlbase"), bound);
    // A theme that is missing is passed over, but one that is refused fails the whole snapshot.
    if (theme.outcome == lq::ZipMemberRead::Outcome::Refused)
        return unreadable(theme.why);
    if (theme.outcome == lq::ZipMemberRead::Outcome::Read) {
        const std::optional<QSet<QString>> ofTheme = picturesOfText(theme.bytes, false);
        if (!ofTheme)
            return unreadable(QStringLiteral("its theme.xmlbase cannot be read"));
        // Names from the site and the theme go into one set, so a picture both name counts once.
        names->unite(*ofTheme);
    }
    outcome.names = std::move(names);
    return outcome;
}

SnapshotPictures::Outcome SnapshotPictures::of(const lq::ConfinedFolder& folder)
{
    QStringList entries;
    // Entries of "revert" that are not ".qvzip" archives are ignored.
    for (const QString& entry : folder.names(QStringLiteral("revert")))
        if (entry.endsWith(QStringLiteral(".qvzip")))
            entries.append(entry);
    Outcome outcome;
    // Set to an empty set, so that a folder with no snapshots answers "none used" rather than
    // nothing.
    outcome.names = QSet<QString>();
    std::mutex gathered;
    std::atomic<qsizetype> next { 0 };
    std::atomic<bool> unreadable { false };
    const auto work = [&] {
        // The thread's own elements, and no hook of the interface.
        const ElementRegistry::ThreadScope registry;
        lq::Services none;
        const lq::ThreadServicesScope quiet(none);
        QStringList logged;
        const lq::ThreadLogSink kept([&logged](const QString& line) { logged.append(line); });
        // Each `next++` hands out one index. The loop ends when the entries run out or another
        // thread has found an unreadable snapshot, but a snapshot already being read when the flag
        // is set is still finished.
        for (qsizetype at = next++; at < entries.size() && !unreadable; at = next++) {
            const Outcome one = ofSnapshot(folder, entries.at(at));
            const std::lock_guard lock(gathered);
            // The lines this thread caught since its last snapshot are moved over under the lock,
            // so each snapshot's lines stay together.
            outcome.logged += std::exchange(logged, {});
            if (!one.names) {
                // The first found is the one told; the others stop.
                if (!unreadable.exchange(true))
                    outcome.why = one.why;
                continue;
            }
            if (outcome.names)
                outcome.names->unite(*one.names);
        }
    };
    // For example, 20 snapshots with an ideal count of 8 give 8 threads, and 3 give 3. With no
    // snapshots no thread starts and the empty set stands. The max with 1 keeps the upper bound
    // above zero.
    const int threads = std::clamp<int>(static_cast<int>(entries.size()), 0, std::max(1, QThread::idealThreadCount()));
    std::vector<std::thread> readers;
    readers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t)
        readers.emplace_back(work);
    // The workers capture locals by reference, so all of them must end before `outcome` is read or
    // returned.
    for (std::thread& reader : readers)
        reader.join();
    if (unreadable)
        outcome.names.reset();
    return outcome;
}
