/*
 * Gives access to a folder tree through a descriptor of its root. Each name is relative, checked
 * by unsafeName and opened beneath the root by openBeneath; a failure is told as a link on the way
 * or a way leading outside the folder. Most operations open the parent of the name's last part
 * afresh and act on that last part from there. Only status, inside a FolderLookups scope, reuses
 * parent folders kept open, and those are dropped whenever the program-wide namesMoved count shows
 * that a move or removal began or ended. Writes go through a temporary name or O_EXCL, and reads
 * can be noted per thread by ReadsNoted.
 */
#include "platform/ConfinedFolder.h"

#include "platform/ConfinedFolderPrivate.h"
#include "platform/DescriptorWalks.h"
#include "platform/InputLimits.h"
#include "platform/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStringTokenizer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace lq {

using namespace descriptors;
using namespace confined;

namespace {

// Moves and removals through every gateway of the program: each drops the
// folders any gateway keeps open (see FolderLookups).
std::atomic<quint64> namesMoved { 0 };

// Counts a move or removal before and after it: a folder opened while it
// is under way is kept under a count it no longer has once it is done.
class NamesMoving {
public:
    // Counted when the move starts and again when it ends, so a lookup that read the count before
    // or during the move sees another number after it and keeps nothing.
    NamesMoving() { ++namesMoved; }
    ~NamesMoving() { ++namesMoved; }
    NamesMoving(const NamesMoving&) = delete;
    NamesMoving& operator=(const NamesMoving&) = delete;
};

// Starts writing the file's bytes back to the disk without waiting for
// them; a file system that cannot is no failure (the later forcing waits).
void startWriteBack(int file)
{
    ::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace

qint64 fileSystemTime()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // Nanoseconds since the epoch from the coarse clock, which is cheap to read but only as fine
    // as the clock's tick.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 fileSystemTimeSteps(qint64 modifiedNanoseconds, qint64 changedNanoseconds)
{
    // When both times fall on a whole second, the file system is taken to store whole seconds and
    // a step of two seconds is answered, else a tenth of a second: times of 5'000'000'000 and
    // 7'000'000'000 answer 2'000'000'000, while 5'250'000'000 and 7'000'000'000 answer
    // 100'000'000.
    constexpr qint64 fine = 100'000'000;
    constexpr qint64 coarse = 2'000'000'000;
    return modifiedNanoseconds % 1000000000 == 0 && changedNanoseconds % 1000000000 == 0 ? coarse : fine;
}

struct ConfinedFolder::KeptFolders {
    std::mutex lock;
    // How many FolderLookups on this folder are alive; folders are kept only while it is above
    // zero.
    int scopes = 0;
    // The count of moves the folders were opened under.
    quint64 moved = 0;
    // Parent folders opened, under their names relative to the root.
    QHash<QString, std::shared_ptr<FileDescriptor>> folders;
};

// --- Opening --------------------------------------------------------------------------

ConfinedFolder::ConfinedFolder(int root, QString path)
    : _root(root)
    , _path(std::move(path))
    , _kept(std::make_unique<KeptFolders>())
{
}

// The root descriptor belongs to the object and is closed here.
ConfinedFolder::~ConfinedFolder()
{
    if (_root >= 0)
        ::close(_root);
}

// --- Folders kept open ----------------------------------------------------------------

ConfinedFolder::FolderLookups::FolderLookups(std::shared_ptr<const ConfinedFolder> folder)
    : _folder(std::move(folder))
{
    // A scope without a folder does nothing, now or when it ends.
    if (!_folder)
        return;
    std::lock_guard lock(_folder->_kept->lock);
    ++_folder->_kept->scopes;
}

ConfinedFolder::FolderLookups::~FolderLookups()
{
    if (!_folder)
        return;
    std::lock_guard lock(_folder->_kept->lock);
    // The last scope to end drops every kept folder.
    if (--_folder->_kept->scopes == 0)
        _folder->_kept->folders.clear();
}

int ConfinedFolder::foldersKept() const
{
    std::lock_guard lock(_kept->lock);
    return static_cast<int>(_kept->folders.size());
}

std::shared_ptr<FileDescriptor> ConfinedFolder::keptParent(const QString& name, QString& last) const
{
    // Only a name resolve() would open the same way: relative, with no
    // empty, "." or ".." part.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || !unsafeName(name).isEmpty())
        return nullptr;
    const QString parent = name.left(slash);
    std::unique_lock lock(_kept->lock);
    if (_kept->scopes == 0)
        return nullptr;
    // The count is read before the folder is opened and compared again after it, under the lock.
    const quint64 moved = namesMoved.load();
    // A move since the folders were kept may have put other folders under their names, so all of
    // them are dropped.
    if (_kept->moved != moved) {
        _kept->folders.clear();
        _kept->moved = moved;
    }
    std::shared_ptr<FileDescriptor> folder = _kept->folders.value(parent);
    if (!folder) {
        // The lock is let go while the folder is opened, so other threads' lookups go on
        // meanwhile.
        lock.unlock();
        const int opened = openBeneath(_root, native(parent), folderPath);
        if (opened < 0)
            return nullptr;
        folder = std::make_shared<FileDescriptor>(opened);
        lock.lock();
        // Kept only when no move began since the count was read.
        if (_kept->scopes == 0 || _kept->moved != moved || namesMoved.load() != moved)
            return nullptr;
        _kept->folders.insert(parent, folder);
    }
    // last is set only when a folder is answered: "a/b/c.jpg" answers the folder kept under "a/b"
    // and last "c.jpg".
    last = name.mid(slash + 1);
    return folder;
}

std::shared_ptr<ConfinedFolder> ConfinedFolder::open(const QString& pathGiven, QString* error)
{
    QString path = pathGiven;
    // Trailing slashes go, but a lone slash stays: "/site//" opens "/site", and "/" opens "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty()) {
        fail(error, QStringLiteral("no folder was given"));
        return nullptr;
    }
    // The given path itself is opened as any open would; only names beneath it are held to the
    // folder.
    const int root = ::open(native(path).constData(), folderPath);
    if (root < 0) {
        fail(error, QStringLiteral("cannot open the folder ") + path + QStringLiteral(": ") + systemReason(errno));
        return nullptr;
    }
    return std::shared_ptr<ConfinedFolder>(new ConfinedFolder(root, path));
}

std::shared_ptr<ConfinedFolder> ConfinedFolder::folder(const QString& name, QString* error) const
{
    FileDescriptor opened = resolve(name, folderPath, 0, error, QStringLiteral("cannot open the folder "));
    if (!opened.isValid())
        return nullptr;
    // The new folder takes over the descriptor, under this folder's path joined with the name.
    return std::shared_ptr<ConfinedFolder>(new ConfinedFolder(opened.release(), pathOf(name)));
}

std::optional<QString> ConfinedFolder::nameOf(const QString& fullPath) const
{
    QString path = fullPath;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The folder itself answers the empty name.
    if (path == _path)
        return QString();
    // The prefix ends in a slash, so "/site2/x" is no name under "/site" and answers nothing,
    // while "/site/x" answers "x".
    const QString prefix = _path.endsWith(QLatin1Char('/')) ? _path : _path + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path.mid(prefix.size());
}

QString ConfinedFolder::pathOf(const QString& name) const
{
    // The slash is added only when the path lacks one: "/" with "a" gives "/a", and "/site" with
    // "a" gives "/site/a".
    if (name.isEmpty())
        return _path;
    return _path.endsWith(QLatin1Char('/')) ? _path + name : _path + QLatin1Char('/') + name;
}

QString ConfinedFolder::unsafeName(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("it is an absolute name");
    if (name.contains(QChar(u'\0')))
        return QStringLiteral("it holds a NUL character");
    // The empty name, the folder itself, passes.
    if (name.isEmpty())
        return QString();
    // Each part between slashes is looked at: "a//b" and "a/" have an empty part, "a/./b" and
    // "../x" are refused, and "a/b" passes.
    for (const QStringView component : QStringView(name).tokenize(u'/')) {
        if (component.isEmpty())
            return QStringLiteral("it has an empty part");
        if (component == u"." || component == u"..")
            return QStringLiteral("it has a part \"") + component.toString() + QStringLiteral("\", which is never followed");
    }
    return QString();
}

FileDescriptor ConfinedFolder::resolve(const QString& name, int flags, mode_t mode, QString* error, const QString& doing) const
{
    // A refused name fails with EINVAL, so a caller that looks at errno tells it apart from a
    // missing entry.
    if (const QString unsafe = unsafeName(name); !unsafe.isEmpty()) {
        fail(error, doing + pathOf(name) + QStringLiteral(": ") + unsafe);
        errno = EINVAL;
        return FileDescriptor();
    }
    const int descriptor = openBeneath(_root, native(name), flags, mode);
    if (descriptor >= 0)
        return FileDescriptor(descriptor);
    // errno is saved at once, because the look for a link below makes calls of its own.
    int number = errno;
    QString why;
    // A link opened as a folder answers "no folder": which entry on the way
    // is a link is looked for then too.
    if (number == ELOOP || number == EXDEV || number == ENOTDIR) {
        // Which entry on the way is the link, for the message.
        QString on;
        // Each leading part of the name is looked at in its own parent in turn: for "a/b/c", "a"
        // in the root, then "b" in "a", then "c" in "a/b", and the first link found is named.
        for (const QString& component : name.split(QLatin1Char('/'))) {
            on = on.isEmpty() ? component : on + QLatin1Char('/') + component;
            struct stat status {};
            // A part with no slash is looked at in the root, through a copy of the root
            // descriptor, so that it can be closed like the others.
            const int parent = on.contains(QLatin1Char('/')) ? openBeneath(_root, native(on.section(QLatin1Char('/'), 0, -2)), folderPath) : ::dup(_root);
            const bool link = parent >= 0 && statAt(parent, native(on.section(QLatin1Char('/'), -1)).constData(), status) == 0 && S_ISLNK(status.st_mode);
            if (parent >= 0)
                ::close(parent);
            if (link) {
                why = pathOf(on) + QStringLiteral(" is a link, which is never followed");
                // A link found turns ENOTDIR or EXDEV into ELOOP, which status then answers as
                // refused.
                number = ELOOP;
                break;
            }
        }
        // With no link found, ENOTDIR is told as the system tells it, EXDEV as a way outside the
        // folder, and ELOOP as a link on the way.
        if (why.isEmpty() && number == ENOTDIR)
            why = systemReason(number);
        else if (why.isEmpty())
            why = number == EXDEV ? QStringLiteral("it leads outside ") + _path : QStringLiteral("a link is on the way, which is never followed");
    } else {
        why = systemReason(number);
    }
    fail(error, doing + pathOf(name) + QStringLiteral(": ") + why);
    // errno is set again after the message is made, for callers that look at it.
    errno = number;
    return FileDescriptor();
}

FileDescriptor ConfinedFolder::openParent(const QString& name, QString& last, QString* error, const QString& doing) const
{
    // The folder itself has no parent within the folder, so it is refused with EINVAL.
    if (name.isEmpty()) {
        fail(error, doing + _path + QStringLiteral(": it is the folder itself"));
        errno = EINVAL;
        return FileDescriptor();
    }
    if (const QString unsafe = unsafeName(name); !unsafe.isEmpty()) {
        fail(error, doing + pathOf(name) + QStringLiteral(": ") + unsafe);
        errno = EINVAL;
        return FileDescriptor();
    }
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    // For "a/b/c", last is "c" and "a/b" is opened; for "c", last is "c" and resolve is given the
    // empty name.
    last = name.mid(slash + 1);
    return resolve(slash < 0 ? QString() : name.left(slash), folderPath, 0, error, doing);
}

// --- Questions ------------------------------------------------------------------------

ConfinedFolder::Status ConfinedFolder::status(const QString& name, QString* error) const
{
    struct stat status {};
    // The empty name answers the root's own status, through its descriptor.
    if (name.isEmpty()) {
        if (::fstat(_root, &status) != 0)
            return Status();
        return statusOf(status);
    }
    QString last;
    // Inside a lookup scope, a kept parent answers without opening the way to it again.
    if (const std::shared_ptr<FileDescriptor> kept = keptParent(name, last)) {
        if (statAt(kept->get(), native(last).constData(), status) == 0)
            return statusOf(status);
        // A missing entry needs no second look: it answers the default Status, with the reason in
        // error.
        if (errno == ENOENT) {
            if (error)
                *error = QStringLiteral("cannot look at ") + pathOf(name) + QStringLiteral(": ") + systemReason(errno);
            return Status();
        }
        // Anything else is answered the way every question is.
    }
    const FileDescriptor parent = openParent(name, last, error, QStringLiteral("cannot look at "));
    if (!parent.isValid()) {
        Status refused;
        // A name refused as unsafe, as having a link on the way or as leading outside answers
        // Kind::Refused; any other failure to reach the parent, such as a missing one, answers the
        // default Status.
        if (errno == ELOOP || errno == EXDEV || errno == EINVAL)
            refused.kind = Kind::Refused;
        return refused;
    }
    if (statAt(parent.get(), native(last).constData(), status) != 0) {
        if (error)
            *error = QStringLiteral("cannot look at ") + pathOf(name) + QStringLiteral(": ") + systemReason(errno);
        return Status();
    }
    return statusOf(status);
}

std::optional<QList<ConfinedFolder::Entry>> ConfinedFolder::list(const QString& name, QString* error, bool wholeTree) const
{
    const FileDescriptor folder = resolve(name, folderReading, 0, error, QStringLiteral("cannot list "));
    if (!folder.isValid())
        return std::nullopt;
    QList<Entry> entries;
    // One level: each name is looked at in the folder, and an entry that is gone by the time it is
    // looked at is left out.
    if (!wholeTree) {
        int number = 0;
        const std::optional<QList<QByteArray>> names = entriesOf(folder.get(), number);
        if (!names) {
            fail(error, QStringLiteral("cannot list ") + pathOf(name) + QStringLiteral(": ") + systemReason(number));
            return std::nullopt;
        }
        for (const QByteArray& entry : *names) {
            struct stat status {};
            if (statAt(folder.get(), entry.constData(), status) == 0)
                entries.append({ decoded(entry), kindOf(status.st_mode), statusOf(status) });
        }
        return entries;
    }
    // The whole tree is walked, and the entries are sorted after it by their full relative names.
    walkTree(folder.get(), [&](int, const QByteArray&, const QByteArray& path, const struct stat& status) {
        entries.append({ decoded(path), kindOf(status.st_mode), statusOf(status) });
    });
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

QStringList ConfinedFolder::names(const QString& name, bool wholeTree) const
{
    QStringList answer;
    if (!wholeTree) {
        // The names alone need no look at each entry.
        const FileDescriptor folder = resolve(name, folderReading, 0, nullptr, QStringLiteral("cannot list "));
        int number = 0;
        // A folder that cannot be opened or read answers an empty list, just as an empty folder
        // does.
        const std::optional<QList<QByteArray>> names = folder.isValid() ? entriesOf(folder.get(), number) : std::nullopt;
        for (const QByteArray& entry : names.value_or(QList<QByteArray>()))
            answer.append(decoded(entry));
        return answer;
    }
    // The whole tree goes through list, so the names come back sorted.
    for (const Entry& entry : list(name, nullptr, wholeTree).value_or(QList<Entry>()))
        answer.append(entry.name);
    return answer;
}

// --- Reading --------------------------------------------------------------------------

namespace {

// The innermost ReadsNoted scope of this thread, which links to the scope it was made inside.
thread_local ConfinedFolder::ReadsNoted* readsNoted = nullptr;

} // namespace

ConfinedFolder::ReadsNoted::ReadsNoted()
    : _outer(readsNoted)
{
    // Scopes nest: a read is noted in this scope and in every scope around it on the same thread.
    readsNoted = this;
}

ConfinedFolder::ReadsNoted::~ReadsNoted()
{
    // Scopes must end in the reverse order of their making, as objects on the stack do.
    readsNoted = _outer;
}

void ConfinedFolder::noteRead(const QString& name, qint64 bytes, bool start) const
{
    // Each scope open on the thread gets the full path, the bytes read (or -1 when the file was
    // only opened) and whether only the start was read.
    for (ReadsNoted* noted = readsNoted; noted; noted = noted->_outer)
        noted->_reads.append({ pathOf(name), bytes, start });
}

FileDescriptor ConfinedFolder::openPlainFile(const QString& name, qint64& size, QString* error) const
{
    // One look at what it is for both the kind and the size.
    FileDescriptor file = resolve(name, fileReading, 0, error, QStringLiteral("cannot read "));
    if (!file.isValid())
        return file;
    struct stat status {};
    // A folder, pipe or device found under the name is refused here, judged from the descriptor
    // already opened.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        fail(error, QStringLiteral("cannot read ") + pathOf(name) + QStringLiteral(": it is no plain file"));
        return FileDescriptor();
    }
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    size = static_cast<qint64>(status.st_size);
    return file;
}

FileDescriptor ConfinedFolder::openForReading(const QString& name, QString* error) const
{
    // A file opened for the caller is noted with -1 bytes, since what is read from it later is not
    // counted here.
    if (readsNoted)
        noteRead(name, -1);
    qint64 size = 0;
    return openPlainFile(name, size, error);
}

std::optional<QByteArray> ConfinedFolder::readFile(const QString& name, qint64 bound, QString* error) const
{
    qint64 size = 0;
    const FileDescriptor file = openPlainFile(name, size, error);
    if (!file.isValid())
        return std::nullopt;
    const auto tooLarge = [&](qint64 size) {
        fail(error, QStringLiteral("cannot read ") + pathOf(name) + QStringLiteral(": it holds ") + describeSize(size)
                + QStringLiteral(", more than the ") + describeSize(bound) + QStringLiteral(" it may have"));
        return std::nullopt;
    };
    // A bound below zero means no bound; a file already over the bound when opened is refused
    // before a byte is read.
    if (bound >= 0 && size > bound)
        return tooLarge(size);
    // Read straight into a buffer of the file's size and one byte more,
    // taken once: the byte over tells the end without another buffer. A
    // file that grows while it is read gets more room a piece at a time,
    // and is held to the bound all the same.
    constexpr qsizetype piece = 64 * 1024;
    // A 100-byte file gets a buffer of 101 bytes: the first read returns 100 and the next returns
    // 0 into the spare byte, so the loop ends with filled at 100 and no second buffer.
    QByteArray bytes(static_cast<qsizetype>(size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer means the file grew past its size when opened, so 64 KiB more room is
        // added.
        if (filled == bytes.size())
            bytes.resize(filled + piece);
        const ssize_t got = ::read(file.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        // A read cut short by a signal is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            fail(error, QStringLiteral("cannot read ") + pathOf(name) + QStringLiteral(": ") + systemReason(errno));
            return std::nullopt;
        }
        if (got == 0)
            break;
        // The bound is checked before filled grows, and the message tells the size read so far.
        if (bound >= 0 && filled + got > bound)
            return tooLarge(filled + got);
        filled += got;
    }
    // The buffer is cut to what was read, which drops the spare byte and any room left over.
    bytes.truncate(filled);
    // Only a whole read that succeeded is noted, with its byte count.
    if (readsNoted)
        noteRead(name, filled);
    return bytes;
}

std::optional<QByteArray> ConfinedFolder::readFileStart(const QString& name, qint64 length, QString* error) const
{
    qint64 size = 0;
    const FileDescriptor file = openPlainFile(name, size, error);
    if (!file.isValid())
        return std::nullopt;
    // At most length bytes, and never more than the file held when opened; a negative length reads
    // nothing. A length of 4096 on a 1000-byte file reads 1000 bytes.
    QByteArray bytes(static_cast<qsizetype>(std::max<qint64>(0, std::min(length, size))), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            fail(error, QStringLiteral("cannot read ") + pathOf(name) + QStringLiteral(": ") + systemReason(errno));
            return std::nullopt;
        }
        // A file that shrank since it was opened ends early, and the answer is then shorter.
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    // Noted as a read of the start only, with the bytes it got.
    if (readsNoted)
        noteRead(name, filled, true);
    return bytes;
}

// --- Writing --------------------------------------------------------------------------

bool ConfinedFolder::writeFileAtomically(const QString& name, const QByteArray& bytes, QString* error, WriteOptions options)
{
    const QString doing = QStringLiteral("cannot write ");
    QString last;
    const FileDescriptor parent = openParent(name, last, error, doing);
    if (!parent.isValid())
        return false;
    const auto failed = [&](int number) { return fail(error, doing + pathOf(name) + QStringLiteral(": ") + systemReason(number)); };
    const QByteArray target = native(last);
    struct stat existing {};
    // What is at the name now decides both whether the write is refused and which permissions the
    // new file takes.
    const bool exists = statAt(parent.get(), target.constData(), existing) == 0;
    // A folder in the way is never replaced.
    if (exists && S_ISDIR(existing.st_mode))
        return failed(EISDIR);
    QByteArray temporary;
    int file = -1;
    // The temporary name sits beside the target, hidden by a leading dot and made unique by 64
    // random bits in hex, so "pic.jpg" becomes ".pic.jpg.lqtmp-" followed by the hex. A taken name
    // is tried again, up to 100 times, while any other failure ends the write at once.
    for (int attempt = 0; attempt < 100 && file < 0; ++attempt) {
        temporary = '.' + target + ".lqtmp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        file = ::openat(parent.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
            options.ownerOnly ? 0600 : 0666);
        if (file < 0 && errno != EEXIST)
            return failed(errno);
    }
    // Every one of the 100 names was taken, so the write fails with EEXIST.
    if (file < 0)
        return failed(EEXIST);
    int number = 0;
    bool written = true;
    // A replaced file keeps its permissions, unless the file is the owner's alone.
    if (options.ownerOnly)
        written = ::fchmod(file, 0600) == 0 || (number = errno, false);
    else if (exists && S_ISREG(existing.st_mode))
        ::fchmod(file, existing.st_mode & 07777);
    // Each later step runs only when all before it succeeded, and the first error number is kept
    // in number.
    written = written && writeAll(file, bytes.constData(), bytes.size(), number);
    // durable waits until the bytes are on disk and fails the write when fsync fails, while
    // startWriting only starts the write-back.
    if (written && options.durable && ::fsync(file) != 0)
        number = errno, written = false;
    else if (written && options.startWriting)
        startWriteBack(file);
    // options.written, when given, receives the new file's status as written, before the rename
    // puts it under the name.
    if (written && options.written && ::fstat(file, options.written) != 0)
        number = errno, written = false;
    // The close is checked too, so an error the system reports only at close fails the write.
    if (const int closed = closeChecked(file); closed != 0 && written)
        number = closed, written = false;
    // The rename replaces a link at the name, never what it points at.
    if (written && ::renameat(parent.get(), temporary.constData(), parent.get(), target.constData()) != 0)
        number = errno, written = false;
    // On any failure the temporary file is removed, and whatever was under the name stays as it
    // was.
    if (!written) {
        ::unlinkat(parent.get(), temporary.constData(), 0);
        return failed(number);
    }
    // durable also syncs the folder, so that the rename itself reaches the disk; a failure there
    // is not reported.
    if (options.durable) {
        const int folder = ::openat(parent.get(), ".", folderReading);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return true;
}

bool ConfinedFolder::writeNewFile(const QString& name, const QByteArray& bytes, QString* error, bool* existed, WriteOptions options)
{
    if (existed)
        *existed = false;
    const QString doing = QStringLiteral("cannot write ");
    QString last;
    const FileDescriptor parent = openParent(name, last, error, doing);
    if (!parent.isValid())
        return false;
    const QByteArray target = native(last);
    // O_EXCL makes the file only where no entry is, so an existing file, folder or link under the
    // name fails the write.
    const int file = ::openat(parent.get(), target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        options.ownerOnly ? 0600 : 0666);
    if (file < 0) {
        const int number = errno;
        // existed tells the caller that the name was taken, as opposed to any other failure.
        if (number == EEXIST && existed)
            *existed = true;
        return fail(error, doing + pathOf(name) + QStringLiteral(": ") + systemReason(number));
    }
    int number = 0;
    bool written = writeAll(file, bytes.constData(), bytes.size(), number);
    if (written && options.durable && ::fsync(file) != 0)
        number = errno, written = false;
    else if (written && options.startWriting)
        startWriteBack(file);
    if (written && options.written && ::fstat(file, options.written) != 0)
        number = errno, written = false;
    if (const int closed = closeChecked(file); closed != 0 && written)
        number = closed, written = false;
    // A file made but not fully written is removed again, so nothing half-written stays under the
    // name.
    if (!written) {
        ::unlinkat(parent.get(), target.constData(), 0);
        return fail(error, doing + pathOf(name) + QStringLiteral(": ") + systemReason(number));
    }
    return true;
}

bool ConfinedFolder::makeFolder(const QString& name, QString* error, bool parents, mode_t mode)
{
    const QString doing = QStringLiteral("cannot make the folder ");
    // The empty name is the folder itself, which is already there.
    if (name.isEmpty())
        return true;
    if (const QString unsafe = unsafeName(name); !unsafe.isEmpty())
        return fail(error, doing + pathOf(name) + QStringLiteral(": ") + unsafe);
    const QStringList components = name.split(QLatin1Char('/'));
    // Each level is made in the one opened before it, and opened from there
    // without following a link: nothing is made through a link.
    FileDescriptor at;
    qsizetype first = 0;
    // With parents, every level from the root is made as needed; without it, only the last level
    // is made, in a parent that must already exist.
    if (parents) {
        at = FileDescriptor(::dup(_root));
    } else {
        QString last;
        at = openParent(name, last, error, doing);
        if (!at.isValid())
            return false;
        first = components.size() - 1;
    }
    for (qsizetype i = first; i < components.size(); ++i) {
        const QByteArray component = native(components[i]);
        const QString done = components.mid(0, i + 1).join(QLatin1Char('/'));
        // An entry already there is no failure here; whether it is a folder is found when it is
        // opened next.
        if (::mkdirat(at.get(), component.constData(), mode) != 0 && errno != EEXIST)
            return fail(error, doing + pathOf(done) + QStringLiteral(": ") + systemReason(errno));
        const int next = openBeneath(at.get(), component, folderPath);
        if (next < 0) {
            const int number = errno;
            struct stat status {};
            const bool link = statAt(at.get(), component.constData(), status) == 0 && S_ISLNK(status.st_mode);
            return fail(error, doing + pathOf(name) + QStringLiteral(": ") + pathOf(done)
                    + (link ? QStringLiteral(" is a link, which is never followed")
                            : number == ENOTDIR ? QStringLiteral(" is no folder") : QStringLiteral(": ") + systemReason(number)));
        }
        // The next level is made inside the one just opened.
        at = FileDescriptor(next);
    }
    return true;
}

bool ConfinedFolder::makeNewFolder(const QString& name, QString* error, bool* existed)
{
    if (existed)
        *existed = false;
    const QString doing = QStringLiteral("cannot make the folder ");
    QString last;
    const FileDescriptor parent = openParent(name, last, error, doing);
    if (!parent.isValid())
        return false;
    // Unlike in makeFolder, an entry already there fails here and sets existed; the mode 0777 is
    // then cut by the umask.
    if (::mkdirat(parent.get(), native(last).constData(), 0777) != 0) {
        if (errno == EEXIST && existed)
            *existed = true;
        return fail(error, doing + pathOf(name) + QStringLiteral(": ") + systemReason(errno));
    }
    return true;
}

bool ConfinedFolder::isWritable(const QString& name) const
{
    // AT_EACCESS asks with the effective ids, and the root is asked as ".".
    if (name.isEmpty())
        return ::faccessat(_root, ".", W_OK, AT_EACCESS) == 0;
    QString last;
    const FileDescriptor parent = openParent(name, last, nullptr, QString());
    // The entry's own permission is asked, not that of a link's target; a name whose parent cannot
    // be reached answers false.
    return parent.isValid() && ::faccessat(parent.get(), native(last).constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<QString> ConfinedFolder::makeTemporaryFolder(const QString& prefix, QString* error)
{
    const QString doing = QStringLiteral("cannot make a private folder ");
    QString last;
    const FileDescriptor parent = openParent(prefix, last, error, doing);
    if (!parent.isValid())
        return std::nullopt;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // With the prefix "tmp/build-", a folder named "build-" followed by 64 random bits in hex
        // is made in "tmp" with mode 0700, and a taken name is tried again up to 100 times.
        const QString name = last + QString::number(QRandomGenerator::global()->generate64(), 16);
        if (::mkdirat(parent.get(), native(name).constData(), 0700) == 0) {
            const qsizetype slash = prefix.lastIndexOf(QLatin1Char('/'));
            // The answer is the new folder's name relative to this folder, such as "tmp/build-"
            // followed by the hex.
            return slash < 0 ? name : prefix.left(slash + 1) + name;
        }
        if (errno != EEXIST) {
            fail(error, doing + pathOf(prefix) + QStringLiteral("...: ") + systemReason(errno));
            return std::nullopt;
        }
    }
    fail(error, doing + pathOf(prefix) + QStringLiteral("...: ") + systemReason(EEXIST));
    return std::nullopt;
}

namespace {

unsigned int renameFlags(ConfinedFolder::Replace replace)
{
    // Never fails when the target exists, Exchange swaps the two entries, and Always replaces the
    // target.
    switch (replace) {
    case ConfinedFolder::Replace::Never:
        return RENAME_NOREPLACE;
    case ConfinedFolder::Replace::Exchange:
        return RENAME_EXCHANGE;
    case ConfinedFolder::Replace::Always:
        break;
    }
    return 0;
}

} // namespace

bool ConfinedFolder::rename(const QString& from, const QString& to, Replace replace, QString* error)
{
    return moveTo(from, *this, to, replace, error);
}

bool ConfinedFolder::moveTo(const QString& from, const ConfinedFolder& target, const QString& to, Replace replace, QString* error) const
{
    // Counted as a move from start to end, so the kept folders of every ConfinedFolder are dropped
    // after it.
    const NamesMoving moving;
    const QString doing = QStringLiteral("cannot move ");
    QString fromLast;
    QString toLast;
    const FileDescriptor source = openParent(from, fromLast, error, doing);
    if (!source.isValid())
        return false;
    // The target's parent is opened in the target's own root, so each side of the move stays
    // beneath its own folder.
    const FileDescriptor destination = target.openParent(to, toLast, error, QStringLiteral("cannot move ") + pathOf(from) + QStringLiteral(" to "));
    if (!destination.isValid())
        return false;
    // Both sides are named from their parent descriptors, so neither path is looked up again.
    if (::renameat2(source.get(), native(fromLast).constData(), destination.get(), native(toLast).constData(), renameFlags(replace)) != 0)
        return fail(error, doing + pathOf(from) + QStringLiteral(" to ") + target.pathOf(to) + QStringLiteral(": ") + systemReason(errno));
    return true;
}

bool ConfinedFolder::remove(const QString& name, QString* error)
{
    const NamesMoving moving;
    const QString doing = QStringLiteral("cannot remove ");
    QString last;
    const FileDescriptor parent = openParent(name, last, error, doing);
    if (!parent.isValid()) {
        // Nothing on the way means nothing there.
        if (errno != ENOENT)
            return false;
        // A missing parent counts as removed, and the message the attempt left in error is
        // cleared.
        if (error)
            error->clear();
        return true;
    }
    const QByteArray entry = native(last);
    struct stat status {};
    if (statAt(parent.get(), entry.constData(), status) != 0)
        return errno == ENOENT || fail(error, doing + pathOf(name) + QStringLiteral(": ") + systemReason(errno));
    int number = 0;
    // A folder goes with everything under it through removeTree; anything else is unlinked by
    // name.
    const bool removed = S_ISDIR(status.st_mode) ? removeTree(parent.get(), entry.constData(), number)
                                                 : (::unlinkat(parent.get(), entry.constData(), 0) == 0 || errno == ENOENT || (number = errno, false));
    return removed || fail(error, doing + pathOf(name) + QStringLiteral(": ") + systemReason(number));
}

bool ConfinedFolder::setMode(const QString& name, mode_t mode, QString* error)
{
    const QString doing = QStringLiteral("cannot set the permissions of ");
    // A descriptor of the entry itself, reached through no link: the change
    // lands on it whatever its name points to by then.
    FileDescriptor entry = resolve(name, O_PATH | O_CLOEXEC, 0, error, doing);
    if (!entry.isValid())
        return false;
    struct stat status {};
    if (::fstat(entry.get(), &status) != 0 || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)))
        return fail(error, doing + pathOf(name) + QStringLiteral(": it is neither a file nor a folder"));
    // No file that is already there is changed in place but by its mode:
    // writes put a new file under the name, copies make new files. A
    // file's mode is the same under each of its links, so a file with
    // another link (a hard link to a file anywhere on the disk would carry
    // the change there) keeps the mode it has.
    if (const QString unchangeable = S_ISREG(status.st_mode) ? notChangedInPlace(status) : QString(); !unchangeable.isEmpty())
        return fail(error, doing + pathOf(name) + QStringLiteral(": ") + unchangeable);
    // fchmod needs a descriptor opened for reading or writing; the one of
    // the path above names the same entry through the process's own table.
    const FileDescriptor opened(::openat(AT_FDCWD, native(entry.procPath()).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // When the open for reading fails, fchmodat changes the same entry through its path in the
    // process's table.
    const int changed = opened.isValid() ? ::fchmod(opened.get(), mode)
                                         : ::fchmodat(AT_FDCWD, native(entry.procPath()).constData(), mode, 0);
    if (changed != 0)
        return fail(error, doing + pathOf(name) + QStringLiteral(": ") + systemReason(errno));
    return true;
}

// --- Copies ---------------------------------------------------------------------------

bool ConfinedFolder::copyIn(const QString& source, const QString& name, QString* error)
{
    const QString doing = QStringLiteral("cannot copy ") + source + QStringLiteral(" to ");
    QString last;
    const FileDescriptor target = openParent(name, last, error, doing);
    if (!target.isValid())
        return false;
    const QFileInfo from(source);
    // The source lies outside any confined folder: its folder is opened by its absolute path, and
    // only its last part is handed to copyEntry.
    const FileDescriptor sourceFolder(::open(native(from.absolutePath()).constData(), folderPath));
    if (!sourceFolder.isValid())
        return fail(error, doing + pathOf(name) + QStringLiteral(": ") + systemReason(errno));
    QString why;
    const QByteArray sourceName = native(from.fileName());
    const QByteArray targetName = native(last);
    if (!copyEntry(sourceFolder.get(), sourceName.constData(), target.get(), targetName.constData(), why)) {
        return fail(error, doing + pathOf(name) + QStringLiteral(": ") + why);
    }
    return true;
}

bool ConfinedFolder::copyTo(const QString& name, ConfinedFolder& target, const QString& targetName, QString* error,
    const std::function<bool()>& stop) const
{
    const QString doing = QStringLiteral("cannot copy ") + pathOf(name) + QStringLiteral(" to ");
    QString sourceLast;
    QString targetLast;
    const FileDescriptor source = openParent(name, sourceLast, error, QStringLiteral("cannot copy "));
    if (!source.isValid())
        return false;
    const FileDescriptor into = target.openParent(targetName, targetLast, error, doing);
    if (!into.isValid())
        return false;
    const QByteArray from = native(sourceLast);
    const QByteArray to = native(targetLast);
    // The copy looks at the source itself, and says why it could not be copied.
    QString why;
    // stop is passed on to copyEntry.
    if (!copyEntry(source.get(), from.constData(), into.get(), to.constData(), why, stop)) {
        return fail(error, doing + target.pathOf(targetName) + QStringLiteral(": ") + why);
    }
    return true;
}

bool ConfinedFolder::copyOut(const QString& name, const QString& targetPath, QString* error) const
{
    const QString doing = QStringLiteral("cannot copy ") + pathOf(name) + QStringLiteral(" to ") + targetPath + QStringLiteral(": ");
    QString sourceLast;
    const FileDescriptor source = openParent(name, sourceLast, error, QStringLiteral("cannot copy "));
    if (!source.isValid())
        return false;
    const QFileInfo to(targetPath);
    // The target is a plain path outside the folder, so only the source is held to it.
    const FileDescriptor into(::open(native(to.absolutePath()).constData(), folderPath));
    if (!into.isValid())
        return fail(error, doing + systemReason(errno));
    const QByteArray from = native(sourceLast);
    const QByteArray target = native(to.fileName());
    struct stat status {};
    // The source must be there before the copy starts, and a failure to look at it is reported
    // with the system's reason.
    if (statAt(source.get(), from.constData(), status) != 0)
        return fail(error, doing + systemReason(errno));
    QString why;
    if (!copyEntry(source.get(), from.constData(), into.get(), target.constData(), why)) {
        return fail(error, doing + why);
    }
    return true;
}

} // namespace lq
