#include "platform/ConfinedFolder.h"

#include "platform/ConfinedFolderPrivate.h"
#include "platform/DescriptorWalks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lq {

using namespace descriptors;
using namespace confined;

// --- The disk -------------------------------------------------------------------------

bool ConfinedFolder::sync(const QString& name, QString* error) const
{
    return sync(name, {}, error);
}

bool ConfinedFolder::sync(const QString& name, const std::function<bool(const QString&, const Status&)>& fileWanted, QString* error) const
{
    return sync(name, fileWanted, WriteWatch(), error);
}

namespace {

using EntryWanted = std::function<bool(const QByteArray& path, const struct stat& status)>;

// Forces the wanted files and folders of the tree, then the tree's own
// folder, onto the disk one by one: every file's writing is started before
// the first is waited for. Answers the first failure, or "".
QString forceOneByOne(int top, const EntryWanted& wanted)
{
    walkTree(top, [&](int folder, const QByteArray& entry, const QByteArray& path, const struct stat& status) {
        if (!S_ISREG(status.st_mode) || !wanted(path, status))
            return;
        const int file = ::openat(folder, entry.constData(), fileReading);
        if (file >= 0) {
            ::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(file);
        }
    });
    QString failure;
    walkTree(top, [&](int folder, const QByteArray& entry, const QByteArray& path, const struct stat& status) {
        if (!failure.isEmpty() || !wanted(path, status))
            return;
        const int file = ::openat(folder, entry.constData(), S_ISDIR(status.st_mode) ? folderReading : fileReading);
        if (file < 0)
            return;
        if (::fdatasync(file) != 0 && errno != EINVAL)
            failure = decoded(path) + QStringLiteral(": ") + systemReason(errno);
        ::close(file);
    });
    if (failure.isEmpty() && ::fsync(top) != 0 && errno != EINVAL)
        failure = systemReason(errno);
    return failure;
}

// What the walk that forces a tree meets of an entry.
struct Met {
    int folder;
    const QByteArray& name;
    const QByteArray& path;
    const ConfinedFolder::Status& status;
};
using MetVisit = std::function<void(const Met&)>;

// The names of the folder open at the descriptor (read from a descriptor of
// its own), sorted, each with the kind the folder's entry tells (DT_*);
// nothing when it cannot be read.
std::optional<std::vector<std::pair<QByteArray, unsigned char>>> namesWithKinds(int folder)
{
    // A descriptor of its own for the listing, which closes it.
    const int reading = ::openat(folder, ".", folderReading);
    if (reading < 0)
        return std::nullopt;
    std::vector<std::pair<QByteArray, unsigned char>> names;
    const int number = readEntries(reading, [&names](const char* name, unsigned char kind) { names.emplace_back(QByteArray(name), kind); });
    ::close(reading);
    if (number != 0)
        return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

// Visits every entry of the tree below the folder as walkTree does (each
// folder before its entries, links never entered), but a plain file whose
// state the caller knows is taken as known, without asking the file system.
void walkKnowing(int folder, const QByteArray& prefix, int depth, const ConfinedFolder::KnownState& known, const MetVisit& visit)
{
    constexpr int deepestTree = 256;
    for (const auto& [name, type] : namesWithKinds(folder).value_or(std::vector<std::pair<QByteArray, unsigned char>>())) {
        const QByteArray path = prefix + name;
        if (type == DT_REG && known) {
            if (const std::optional<ConfinedFolder::Status> status = known(decoded(path));
                status && status->kind == ConfinedFolder::Kind::File) {
                visit({ folder, name, path, *status });
                continue;
            }
        }
        struct stat status {};
        if (statAt(folder, name.constData(), status) != 0)
            continue;
        visit({ folder, name, path, statusOf(status) });
        if (!S_ISDIR(status.st_mode) || depth >= deepestTree)
            continue;
        const FileDescriptor below(::openat(folder, name.constData(), folderReading));
        if (below.isValid())
            walkKnowing(below.get(), path + '/', depth + 1, known, visit);
    }
}

} // namespace

ConfinedFolder::WriteWatch ConfinedFolder::watchWrites(const QString& name, QString* error) const
{
    WriteWatch watch;
    FileDescriptor folder = resolve(name, folderReading, 0, error, QStringLiteral("cannot watch the writing to the disk of "));
    struct stat status {};
    if (!folder.isValid())
        return watch;
    if (::fstat(folder.get(), &status) != 0) {
        fail(error, QStringLiteral("cannot watch the writing to the disk of ") + pathOf(name) + QStringLiteral(": ") + systemReason(errno));
        return watch;
    }
    // The descriptor is opened now: the file system reports through it the
    // failures that happen from this moment on.
    watch._folder = std::move(folder);
    watch._device = status.st_dev;
    return watch;
}

bool ConfinedFolder::sync(const QString& name, const std::function<bool(const QString&, const Status&)>& fileWanted, const WriteWatch& watch,
    QString* error, QList<Entry>* listed, const KnownState& knownState) const
{
    if (listed)
        listed->clear();
    const FileDescriptor top = resolve(name, fileReading, 0, error, QStringLiteral("cannot write to the disk "));
    if (!top.isValid())
        return false;
    const QString doing = QStringLiteral("cannot write ") + pathOf(name) + QStringLiteral(" to the disk: ");
    struct stat status {};
    const bool known = ::fstat(top.get(), &status) == 0;
    if (known && S_ISREG(status.st_mode)) {
        if (::fdatasync(top.get()) != 0 && errno != EINVAL)
            return fail(error, doing + systemReason(errno));
        return true;
    }
    const EntryWanted wanted = [&](const QByteArray& path, const struct stat& status) {
        return S_ISDIR(status.st_mode) || (S_ISREG(status.st_mode) && (!fileWanted || fileWanted(decoded(path), statusOf(status))));
    };
    // The tree as the walk meets it, when asked for.
    const auto note = [&](const QByteArray& path, const Status& status) {
        if (listed)
            listed->append({ decoded(path), status.kind, status });
    };
    const auto wantedMet = [&](const Met& met) {
        return met.status.kind == Kind::Folder || (met.status.kind == Kind::File && (!fileWanted || fileWanted(decoded(met.path), met.status)));
    };
    const auto listWhenNotMet = [&] {
        if (listed && listed->isEmpty())
            *listed = list(name, nullptr, true).value_or(QList<Entry>());
    };
    // Many files on the watched file system go to the disk in one call;
    // the kernel then answers for every one of them, failures included.
    // A few go one by one, met in a single walk: each wanted file's writing
    // is started as it is met, and it is waited for once all are started.
    if (watch.isSet() && known && status.st_dev == watch._device) {
        int together = 0;
        bool elsewhere = false;
        struct Opened {
            FileDescriptor descriptor;
            QByteArray path;
        };
        std::vector<Opened> opened;
        // A tree of many folders is forced with walks of its own rather
        // than hold a descriptor of each.
        constexpr std::size_t mostOpened = 4 * filesForcedOneByOne;
        bool oneWalk = true;
        walkKnowing(top.get(), QByteArray(), 0, knownState, [&](const Met& met) {
            note(met.path, met.status);
            const bool here = met.status.device == watch._device;
            if (!wantedMet(met))
                return;
            elsewhere = elsewhere || !here;
            const bool file = met.status.kind == Kind::File;
            if (here && file)
                ++together;
            if (!oneWalk || together > filesForcedOneByOne || opened.size() >= mostOpened) {
                oneWalk = false;
                opened.clear();
                return;
            }
            FileDescriptor descriptor(::openat(met.folder, met.name.constData(), file ? fileReading : folderReading));
            if (!descriptor.isValid())
                return;
            if (file)
                ::sync_file_range(descriptor.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
            opened.push_back({ std::move(descriptor), met.path });
        });
        if (oneWalk && together <= filesForcedOneByOne) {
            for (const Opened& entry : opened)
                if (::fdatasync(entry.descriptor.get()) != 0 && errno != EINVAL)
                    return fail(error, doing + decoded(entry.path) + QStringLiteral(": ") + systemReason(errno));
            if (::fsync(top.get()) != 0 && errno != EINVAL)
                return fail(error, doing + systemReason(errno));
            return true;
        }
        if (together > filesForcedOneByOne) {
            if (::syncfs(watch._folder.get()) != 0)
                return fail(error, doing + systemReason(errno));
            const QString failure = elsewhere ? forceOneByOne(top.get(), [&](const QByteArray& path, const struct stat& status) {
                return status.st_dev != watch._device && wanted(path, status);
            })
                                              : QString();
            return failure.isEmpty() || fail(error, doing + failure);
        }
    }
    listWhenNotMet();
    const QString failure = forceOneByOne(top.get(), wanted);
    return failure.isEmpty() || fail(error, doing + failure);
}

bool ConfinedFolder::forceFileSystem(const QString& name, QString* error) const
{
    // A descriptor of its own: the failures it takes in are this call's,
    // never those a watch keeps for whoever set it.
    const FileDescriptor folder = resolve(name, folderReading, 0, error, QStringLiteral("cannot write to the disk "));
    if (!folder.isValid())
        return false;
    if (::syncfs(folder.get()) != 0)
        return fail(error, QStringLiteral("cannot write ") + pathOf(name) + QStringLiteral(" to the disk: ") + systemReason(errno));
    return true;
}

void ConfinedFolder::syncFolder(const QString& name) const
{
    // File systems that cannot do it for folders are no failure.
    const FileDescriptor folder = resolve(name, folderReading, 0, nullptr, QString());
    if (folder.isValid())
        ::fsync(folder.get());
}

} // namespace lq
