#include "document/GeneratedSiteFolder.h"

#include "platform/ConfinedFolder.h"
#include "platform/DescriptorWalks.h"
#include "platform/FileDescriptor.h"
#include "platform/Log.h"
#include "platform/Strings.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Kind = lq::ConfinedFolder::Kind;

QString below(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

// The entries of the folder by name, with their status as listed; nothing
// when it cannot be read.
std::optional<QMap<QString, lq::ConfinedFolder::Status>> entriesIn(const lq::ConfinedFolder& site, const QString& folder)
{
    const std::optional<QList<lq::ConfinedFolder::Entry>> entries = site.list(folder);
    if (!entries)
        return std::nullopt;
    QMap<QString, lq::ConfinedFolder::Status> found;
    for (const lq::ConfinedFolder::Entry& entry : *entries)
        found.insert(entry.name, entry.status);
    return found;
}

// The bytes of all the plain files listed.
qint64 bytesBelow(const std::optional<QList<lq::ConfinedFolder::Entry>>& entries)
{
    qint64 bytes = 0;
    for (const lq::ConfinedFolder::Entry& entry : entries.value_or(QList<lq::ConfinedFolder::Entry>()))
        if (entry.kind == Kind::File)
            bytes += entry.status.size;
    return bytes;
}

// Whether a plain file lies anywhere below the folder (links not entered):
// the folders are read one by one, nearest first, until one holds a file
// (a generated site holds its pages at the top). The kinds the folder's
// entries give are enough; only where the file system does not give them
// are the entries looked at.
bool holdsAFile(const lq::ConfinedFolder& site, const QString& folder)
{
    QStringList waiting { folder };
    while (!waiting.isEmpty()) {
        const QString next = waiting.takeFirst();
        const std::shared_ptr<lq::ConfinedFolder> opened = site.folder(next);
        const lq::FileDescriptor reading(opened ? ::openat(opened->descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
        if (!reading.isValid())
            continue;
        bool file = false;
        bool untold = false;
        QStringList folders;
        lq::descriptors::readEntries(reading.get(), [&](const char* name, unsigned char type) {
            if (type == DT_REG)
                file = true;
            else if (type == DT_DIR)
                folders.append(below(next, lq::fileNameFromUtf8(name)));
            else if (type == DT_UNKNOWN)
                untold = true;
        });
        if (file)
            return true;
        if (untold) {
            folders.clear();
            for (const lq::ConfinedFolder::Entry& entry : site.list(next).value_or(QList<lq::ConfinedFolder::Entry>())) {
                if (entry.kind == Kind::File)
                    return true;
                if (entry.kind == Kind::Folder)
                    folders.append(below(next, entry.name));
            }
        }
        waiting.append(folders);
    }
    return false;
}

// Whether the disk holding the site has room for a build of that size
// beside the one that waits aside, with room to spare: where it has not,
// the last build goes first, as it always did.
bool roomBeside(const lq::ConfinedFolder& site, qint64 bytes)
{
    struct statvfs disk {};
    if (::fstatvfs(site.descriptor(), &disk) != 0)
        return false;
    constexpr qint64 spare = 64 * 1024 * 1024;
    const qint64 free = static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
    return free >= 2 * bytes + spare;
}

// Reads exactly `count` bytes; a short file or an error counts as a difference.
bool readFully(int descriptor, char* data, qsizetype count)
{
    while (count > 0) {
        const ssize_t got = ::read(descriptor, data, static_cast<size_t>(count));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        count -= got;
    }
    return true;
}

// Whether the two plain files hold the same bytes.
bool sameBytes(const lq::ConfinedFolder& site, const QString& one, const QString& other, qint64 size)
{
    const lq::FileDescriptor first = site.openForReading(one);
    const lq::FileDescriptor second = first.isValid() ? site.openForReading(other) : lq::FileDescriptor();
    if (!second.isValid())
        return false;
    constexpr qsizetype chunk = 256 * 1024;
    QByteArray a(chunk, Qt::Uninitialized);
    QByteArray b(chunk, Qt::Uninitialized);
    bool same = true;
    for (qint64 left = size; same && left > 0;) {
        const qsizetype count = static_cast<qsizetype>(std::min<qint64>(left, chunk));
        same = readFully(first.get(), a.data(), count) && readFully(second.get(), b.data(), count)
            && std::memcmp(a.constData(), b.constData(), count) == 0;
        left -= count;
    }
    // Both must end where their size said.
    char extra = 0;
    return same && ::read(first.get(), &extra, 1) == 0 && ::read(second.get(), &extra, 1) == 0;
}

// Whether the old entry may stay in place of the new one: both plain files
// with the same permissions and the same bytes.
bool mayStay(const lq::ConfinedFolder& site, const QString& newName, const lq::ConfinedFolder::Status& newEntry,
    const QString& oldName, const lq::ConfinedFolder::Status& oldEntry)
{
    return newEntry.kind == Kind::File && oldEntry.kind == Kind::File && newEntry.size == oldEntry.size
        && newEntry.mode == oldEntry.mode && sameBytes(site, newName, oldName, newEntry.size);
}

// The last build's folders as setAside listed them: each folder (by its
// name below the generated site, "" for the top) with its state and its
// entries by name.
struct ListedFolders {
    QHash<QString, lq::ConfinedFolder::Status> states;
    QHash<QString, QMap<QString, lq::ConfinedFolder::Status>> entries;
    qint64 listedAt = 0;
};

ListedFolders foldersOf(const std::optional<QList<lq::ConfinedFolder::Entry>>& listed, qint64 listedAt)
{
    ListedFolders folders;
    folders.listedAt = listedAt;
    if (!listed)
        return folders;
    folders.entries.insert(QString(), {});
    for (const lq::ConfinedFolder::Entry& entry : *listed) {
        const qsizetype slash = entry.name.lastIndexOf(QLatin1Char('/'));
        folders.entries[slash < 0 ? QString() : entry.name.left(slash)].insert(entry.name.mid(slash + 1), entry.status);
        if (entry.kind == Kind::Folder) {
            folders.states.insert(entry.name, entry.status);
            folders.entries.insert(entry.name, {});
        }
    }
    return folders;
}

// The entries of the last build's folder (`below`: its name below the
// generated site, "" for the top), as listed when it still is in the state
// it was listed in; otherwise read now. A folder changed in the same step
// of the clock as the listing may have changed again since without showing
// it: it holds the entries listed when it still holds their names and
// kinds, and no other. Either way an entry may have been changed in place
// since (its state is looked at again where it counts).
std::optional<QMap<QString, lq::ConfinedFolder::Status>> lastEntriesIn(const lq::ConfinedFolder& site, const QString& folder,
    const QString& below, const ListedFolders& listed)
{
    const auto state = listed.states.constFind(below);
    if (!below.isEmpty() && state != listed.states.cend()) {
        const lq::ConfinedFolder::Status now = site.status(folder);
        const qint64 latest = std::max(now.modifiedNanoseconds, now.changedNanoseconds);
        if (now.kind == Kind::Folder && now.modifiedNanoseconds == state->modifiedNanoseconds
            && now.changedNanoseconds == state->changedNanoseconds && now.inode == state->inode && now.device == state->device
            && now.mode == state->mode) {
            const QMap<QString, lq::ConfinedFolder::Status> entries = listed.entries.value(below);
            if (latest < listed.listedAt - lq::fileSystemTimeSteps(now.modifiedNanoseconds, now.changedNanoseconds))
                return entries;
            QList<lq::ConfinedFolder::Entry> named;
            named.reserve(entries.size());
            for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
                named.append({ entry.key(), entry->kind, *entry });
            if (GeneratedSiteFolder::holdsTheSameNames(site, folder, named))
                return entries;
        }
    }
    return entriesIn(site, folder);
}

// Makes the old folder hold what the new one holds, leaving in place every
// old file that may stay, and those the build took over (`kept`, names below
// the generated site from `prefix` on), and moving everything else over
// from the new one.
bool mergeInto(lq::ConfinedFolder& site, const QString& fresh, const QString& last, QString* error, const QString& prefix,
    const std::function<bool(const QString&)>& kept, const ListedFolders& listed, GeneratedSiteFolder::Met* met)
{
    const std::optional<QMap<QString, lq::ConfinedFolder::Status>> freshEntries = entriesIn(site, fresh);
    const std::optional<QMap<QString, lq::ConfinedFolder::Status>> lastFolder
        = lastEntriesIn(site, last, prefix.isEmpty() ? QString() : prefix.chopped(1), listed);
    if (!freshEntries || !lastFolder) {
        if (error)
            *error = QStringLiteral("cannot read the folder ") + site.pathOf(freshEntries ? last : fresh);
        return false;
    }
    const QMap<QString, lq::ConfinedFolder::Status>& lastEntries = *lastFolder;
    for (auto entry = freshEntries->cbegin(); entry != freshEntries->cend(); ++entry) {
        const QString& name = entry.key();
        const QString newName = below(fresh, name);
        const QString oldName = below(last, name);
        const lq::ConfinedFolder::Status& newEntry = entry.value();
        if (!newEntry.exists())
            continue;
        if (met)
            met->listed.append({ prefix + name, newEntry.kind, newEntry });
        // What the new build puts in place of an old entry is compared
        // with that entry as it is now, not as it was listed.
        const lq::ConfinedFolder::Status oldEntry = lastEntries.contains(name) ? site.status(oldName) : lq::ConfinedFolder::Status();
        if (newEntry.kind == Kind::Folder && oldEntry.kind == Kind::Folder) {
            if (newEntry.mode != oldEntry.mode && !site.setMode(oldName, newEntry.mode, error))
                return false;
            if (!mergeInto(site, newName, oldName, error, prefix + name + QLatin1Char('/'), kept, listed, met))
                return false;
            continue;
        }
        if (mayStay(site, newName, newEntry, oldName, oldEntry))
            continue;
        // A rename puts a file in place of a file or a link at once; where
        // a folder is on either side, the old entry goes first.
        if (oldEntry.exists() && (oldEntry.kind == Kind::Folder || newEntry.kind == Kind::Folder) && !site.remove(oldName, error))
            return false;
        if (!site.rename(newName, oldName, lq::ConfinedFolder::Replace::Always, error))
            return false;
        if (met && newEntry.kind == Kind::Folder)
            met->movedWhole.append(prefix + name);
    }
    for (auto entry = lastEntries.cbegin(); entry != lastEntries.cend(); ++entry)
        if (!freshEntries->contains(entry.key()) && !(kept && kept(prefix + entry.key())) && !site.remove(below(last, entry.key()), error))
            return false;
    return true;
}

} // namespace

GeneratedSiteFolder::GeneratedSiteFolder(lq::ConfinedFolder& site)
    : _site(site)
{
}

bool GeneratedSiteFolder::holdsTheSameNames(const lq::ConfinedFolder& site, const QString& folder, const QList<lq::ConfinedFolder::Entry>& entries)
{
    const std::shared_ptr<lq::ConfinedFolder> opened = site.folder(folder);
    if (!opened)
        return false;
    const lq::FileDescriptor reading(::openat(opened->descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!reading.isValid())
        return false;
    QHash<QString, Kind> found;
    bool told = true;
    const int failed = lq::descriptors::readEntries(reading.get(), [&](const char* name, unsigned char type) {
        Kind kind = Kind::Other;
        switch (type) {
        case DT_REG: kind = Kind::File; break;
        case DT_DIR: kind = Kind::Folder; break;
        case DT_LNK: kind = Kind::Link; break;
        case DT_UNKNOWN: told = false; break;
        default: break;
        }
        found.insert(lq::fileNameFromUtf8(name), kind);
    });
    if (failed != 0 || !told || found.size() != entries.size())
        return false;
    for (const lq::ConfinedFolder::Entry& entry : entries) {
        const auto there = found.constFind(entry.name.mid(entry.name.lastIndexOf(QLatin1Char('/')) + 1));
        if (there == found.cend() || *there != entry.kind)
            return false;
    }
    return true;
}

QString GeneratedSiteFolder::homepage()
{
    return QStringLiteral("homepage");
}

QString GeneratedSiteFolder::lastBuild()
{
    return QStringLiteral("temp/last-homepage");
}

QString GeneratedSiteFolder::newBuild()
{
    return QStringLiteral("temp/new-homepage");
}

bool GeneratedSiteFolder::setAside(QString* error, std::optional<QList<lq::ConfinedFolder::Entry>>* setAsideEntries,
    const std::optional<QList<lq::ConfinedFolder::Entry>>& listed)
{
    if (setAsideEntries)
        setAsideEntries->reset();
    // What a stopped putting-in-place left behind is of no use.
    QString why;
    if (!_site.remove(newBuild(), &why))
        lq::log(QStringLiteral("The last build's leftovers stay: ") + why);
    const lq::ConfinedFolder::Status home = _site.status(homepage());
    if (home.kind == Kind::Folder && _site.status(lastBuild()).kind == Kind::Missing) {
        // The listing measures the build, and goes on to whoever takes its files over.
        std::optional<QList<lq::ConfinedFolder::Entry>> entries = listed ? listed : _site.list(homepage(), nullptr, true);
        if (roomBeside(_site, bytesBelow(entries))) {
            if (_site.makeFolder(QStringLiteral("temp"), &why)
                && _site.rename(homepage(), lastBuild(), lq::ConfinedFolder::Replace::Never, &why)) {
                if (setAsideEntries)
                    *setAsideEntries = std::move(entries);
                return true;
            }
            lq::log(QStringLiteral("The last build was not set aside: ") + why);
        }
    }
    return _site.remove(homepage(), error);
}

bool GeneratedSiteFolder::settle(QString* error, const std::function<bool(const QString&)>& kept,
    const std::optional<QList<lq::ConfinedFolder::Entry>>& lastListed, qint64 listedAt, Met* met)
{
    if (met)
        *met = Met();
    const lq::ConfinedFolder::Status last = _site.status(lastBuild());
    if (last.kind == Kind::Missing)
        return true;
    // With nothing worth keeping (the first build of a site), the new build simply stays.
    if (last.kind != Kind::Folder || _site.status(homepage()).kind != Kind::Folder || !holdsAFile(_site, lastBuild()))
        return _site.remove(lastBuild(), error);
    QString why;
    _site.remove(newBuild(), &why);
    if (!_site.rename(homepage(), newBuild(), lq::ConfinedFolder::Replace::Never, error))
        return false;
    if (!_site.rename(lastBuild(), homepage(), lq::ConfinedFolder::Replace::Never, error)) {
        // The new build goes back where it was, whole.
        if (!_site.rename(newBuild(), homepage(), lq::ConfinedFolder::Replace::Never, &why))
            return false;
        return _site.remove(lastBuild(), error);
    }
    if (met)
        met->merged = true;
    if (!mergeInto(_site, newBuild(), homepage(), error, QString(), kept, foldersOf(lastListed, listedAt), met))
        return false;
    return _site.remove(newBuild(), error);
}
