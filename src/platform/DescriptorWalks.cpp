/*
 * Works on the file system through folder descriptors and names relative to them: openBeneath
 * resolves paths below a folder with openat2 and refuses every link, readEntries and entriesOf
 * list a folder through getdents64, and the tree helpers walk, copy and remove recursively on top
 * of them. statAt never follows a final link, so the tree helpers see links as links and never
 * enter them. Recursion stops at a depth of 256. Failures come back as errno numbers through an
 * int reference, or as text built by systemReason.
 */
#include "platform/DescriptorWalks.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <dirent.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lq::descriptors {

namespace {

// Beneath the descriptor, through no link of any kind.
constexpr unsigned long long confined = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
// Past this depth a tree is taken for a damaged one: no site nests so deep.
constexpr int deepestTree = 256;

// Opens the folder, unlinks each entry (recursing into folders), then removes the folder itself;
// number keeps the errno of the latest failure, and an entry already gone counts as removed.
bool removeTreeAt(int parent, const char* name, int depth, int& number)
{
    const int folder = ::openat(parent, name, folderReading);
    if (folder < 0) {
        // Swapped for a link or a file meanwhile: removed as what it now is.
        if ((errno == ELOOP || errno == ENOTDIR) && (::unlinkat(parent, name, 0) == 0 || errno == ENOENT))
            return true;
        if (errno == ENOENT)
            return true;
        number = errno;
        return false;
    }
    // Past the depth cap nothing below is touched: number becomes ELOOP, removed is false, and the
    // loop runs over no names.
    bool removed = depth < deepestTree || (number = ELOOP, false);
    const std::optional<QList<QByteArray>> names = removed ? entriesOf(folder, number) : std::nullopt;
    removed = removed && names.has_value();
    for (const QByteArray& entry : names.value_or(QList<QByteArray>())) {
        // Each entry is unlinked as it is (a link itself, never what it
        // points to); only a folder refuses, and is emptied first. Nothing
        // needs a look at the entry but a refusal that may be a folder's.
        bool gone = ::unlinkat(folder, entry.constData(), 0) == 0 || errno == ENOENT;
        if (!gone) {
            struct stat status {};
            const int refusal = errno;
            // A folder may be refused with EPERM instead of EISDIR; only then is the entry looked
            // at, to tell a folder from a file that may not be removed.
            if (refusal == EISDIR || (refusal == EPERM && statAt(folder, entry.constData(), status) == 0 && S_ISDIR(status.st_mode)))
                gone = removeTreeAt(folder, entry.constData(), depth + 1, number);
            else
                number = refusal;
        }
        // A failure does not end the loop: later entries are still removed, but the folder itself
        // is then kept.
        removed = gone && removed;
    }
    ::close(folder);
    if (removed && ::unlinkat(parent, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
        number = errno;
        removed = false;
    }
    return removed;
}

// Creates the target with O_EXCL, so an existing target is never overwritten; once created, any
// later failure unlinks it again.
bool copyFile(int sourceFolder, const char* sourceName, int targetFolder, const char* targetName, QString& why, const CopyStop& stop)
{
    const int input = ::openat(sourceFolder, sourceName, fileReading);
    if (input < 0) {
        why = systemReason(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(input, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(input);
        why = QStringLiteral("it is no plain file");
        return false;
    }
    ::fcntl(input, F_SETFL, ::fcntl(input, F_GETFL) & ~O_NONBLOCK);
    const int output = ::openat(targetFolder, targetName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, status.st_mode & 0777);
    if (output < 0) {
        why = systemReason(errno);
        ::close(input);
        return false;
    }
    int number = 0;
    bool copied = copyBytes(input, output, number, stop);
    ::close(input);
    // The bits the creation's mask took away come back.
    if (copied && ::fchmod(output, status.st_mode & 0777) != 0)
        number = errno, copied = false;
    // A failing close counts only when everything before it succeeded, so the first reason is the
    // one reported.
    if (const int closed = closeChecked(output); closed != 0 && copied)
        number = closed, copied = false;
    if (!copied) {
        ::unlinkat(targetFolder, targetName, 0);
        why = systemReason(number);
    }
    return copied;
}

// made: set once the folder at the target was made by this copy.
bool copyEntryAt(int sourceFolder, const char* sourceName, int targetFolder, const char* targetName, int depth, QString& why, bool* made = nullptr,
    const CopyStop& stop = {})
{
    // Plain files are copied, folders recursed into, and anything else, links included, is skipped
    // and counted as success.
    struct stat status {};
    if (statAt(sourceFolder, sourceName, status) != 0) {
        why = systemReason(errno);
        return false;
    }
    if (S_ISREG(status.st_mode))
        return copyFile(sourceFolder, sourceName, targetFolder, targetName, why, stop);
    if (!S_ISDIR(status.st_mode))
        return true;
    if (depth >= deepestTree) {
        why = QStringLiteral("the folders nest too deep");
        return false;
    }
    const int source = ::openat(sourceFolder, sourceName, folderReading);
    if (source < 0) {
        // Swapped for a link meanwhile: left out, as links are.
        if (errno == ELOOP || errno == ENOTDIR)
            return true;
        why = systemReason(errno);
        return false;
    }
    if (::mkdirat(targetFolder, targetName, 0777) != 0) {
        why = systemReason(errno);
        ::close(source);
        return false;
    }
    if (made)
        *made = true;
    const int target = ::openat(targetFolder, targetName, folderReading);
    if (target < 0) {
        why = systemReason(errno);
        ::close(source);
        return false;
    }
    int number = 0;
    const std::optional<QList<QByteArray>> names = entriesOf(source, number);
    bool copied = names.has_value() || (why = systemReason(number), false);
    // The first failing entry stops the copy, and each level adds its name: a failure at c inside
    // b reads "b: c: reason".
    for (const QByteArray& name : names.value_or(QList<QByteArray>())) {
        if (!copied)
            break;
        copied = copyEntryAt(source, name.constData(), target, name.constData(), depth + 1, why, nullptr, stop);
        if (!copied)
            why = QFile::decodeName(name) + QStringLiteral(": ") + why;
    }
    ::fchmod(target, status.st_mode & 0777);
    ::close(source);
    ::close(target);
    return copied;
}

// Names come sorted, each entry is visited before its folder is entered, entries that vanish or
// cannot be looked at are skipped, and folders at the depth cap are visited but not entered.
void walkTreeAt(int folder, const QByteArray& prefix, int depth, const TreeVisit& visit)
{
    int number = 0;
    for (const QByteArray& name : entriesOf(folder, number).value_or(QList<QByteArray>())) {
        struct stat status {};
        if (statAt(folder, name.constData(), status) != 0)
            continue;
        const QByteArray path = prefix + name;
        visit(folder, name, path, status);
        if (!S_ISDIR(status.st_mode) || depth >= deepestTree)
            continue;
        const int below = ::openat(folder, name.constData(), folderReading);
        if (below >= 0) {
            walkTreeAt(below, path + '/', depth + 1, visit);
            ::close(below);
        }
    }
}

} // namespace

QString systemReason(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// An empty name opens the folder itself as "."; the mode is passed only with O_CREAT, since
// openat2 refuses a nonzero mode without it.
int openBeneath(int folder, const QByteArray& name, int flags, mode_t mode)
{
    struct open_how how {};
    how.flags = static_cast<unsigned long long>(flags);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = confined;
    // Retried when interrupted, or when the kernel saw a rename on the way
    // (it then refuses rather than guess).
    for (int attempt = 0; attempt < 100; ++attempt) {
        const long descriptor = ::syscall(SYS_openat2, folder, name.isEmpty() ? "." : name.constData(), &how, sizeof how);
        if (descriptor >= 0)
            return static_cast<int>(descriptor);
        if (errno != EINTR && errno != EAGAIN)
            return -1;
    }
    // After 100 interrupted or refused attempts it gives up, and errno keeps the last EINTR or
    // EAGAIN.
    return -1;
}

int statAt(int folder, const char* name, struct stat& status)
{
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW);
}

std::optional<QList<QByteArray>> entriesOf(int folder, int& number)
{
    // A descriptor of its own for the listing, read from its start.
    const int copy = ::openat(folder, ".", folderReading);
    if (copy < 0) {
        number = errno;
        return std::nullopt;
    }
    QList<QByteArray> names;
    number = readEntries(copy, [&names](const char* name, unsigned char) { names.append(QByteArray(name)); });
    ::close(copy);
    if (number != 0)
        return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

int readEntries(int folder, const std::function<void(const char* name, unsigned char kind)>& entry)
{
    // The records of getdents64: inode, offset, length, kind, then the name.
    alignas(8) char buffer[32 * 1024];
    for (;;) {
        // Reads records in batches until getdents64 returns 0 at the end; the return value is 0 or
        // the errno of the failed read.
        const long read = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return errno;
        if (read == 0)
            return 0;
        for (long at = 0; at < read;) {
            unsigned short length = 0;
            // Field positions come from the dirent64 layout, and memcpy reads the record length
            // without going through a dirent64 pointer; d_reclen steps to the next record, padding
            // included.
            std::memcpy(&length, buffer + at + offsetof(struct dirent64, d_reclen), sizeof length);
            const unsigned char kind = static_cast<unsigned char>(buffer[at + offsetof(struct dirent64, d_type)]);
            const char* name = buffer + at + offsetof(struct dirent64, d_name);
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                entry(name, kind);
            at += length;
        }
    }
}

// Loops over partial writes, retrying EINTR; a size of 0 returns true at once.
bool writeAll(int descriptor, const char* data, qint64 size, int& number)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            number = errno;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Stop is asked before each read of up to 64 KiB, so a stop takes effect within one buffer and
// reports ECANCELED.
bool copyBytes(int input, int output, int& number, const CopyStop& stop)
{
    char buffer[64 * 1024];
    for (;;) {
        if (stop && stop()) {
            number = ECANCELED;
            return false;
        }
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            number = errno;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(output, buffer, got, number))
            return false;
    }
}

// An empty answer means the file may be changed in place; a file with more than one hard link is
// refused because writing would change every name for it.
QString notChangedInPlace(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is no plain file");
    if (status.st_nlink > 1)
        return QStringLiteral("it has another link, which is never written through");
    return QString();
}

// EINTR is not reported, so a caller sees only close failures other than an interrupted call.
int closeChecked(int descriptor)
{
    if (::close(descriptor) != 0 && errno != EINTR)
        return errno;
    return 0;
}

bool removeTree(int parent, const char* name, int& number)
{
    return removeTreeAt(parent, name, 0, number);
}

bool copyEntry(int sourceFolder, const char* sourceName, int targetFolder, const char* targetName, QString& why, const CopyStop& stop)
{
    // A failed file copy removes its file itself; a folder this copy made
    // goes with what was copied into it, and nothing that was there before.
    bool made = false;
    if (copyEntryAt(sourceFolder, sourceName, targetFolder, targetName, 0, why, &made, stop))
        return true;
    int number = 0;
    if (made)
        removeTreeAt(targetFolder, targetName, 0, number);
    return false;
}

void walkTree(int folder, const TreeVisit& visit)
{
    walkTreeAt(folder, QByteArray(), 0, visit);
}

} // namespace lq::descriptors
