// The C library's status calls, each noted while a StatusLooks lives, before
// it goes on to the library's own. Defined in the test program, they stand
// in front of the library's for every caller.
#include "support/StatusLooks.h"

#include "platform/ThreadName.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checked before any lock, so each status call made while no StatusLooks lives returns from note
// at once.
std::atomic<bool> counting { false };
std::mutex guard;
// Made by the constructor and deleted by the destructor; every reading or writing of it holds
// guard.
QHash<QString, int>* looks = nullptr;
// The threads of this name whose looks are not counted; none when empty.
QString leftOut;

// The next definition of the call after this program's own (RTLD_NEXT), which is the C library's,
// so a noted call still does its real work.
template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The path a descriptor is open at, read from its /proc/self/fd link; AT_FDCWD stands for the
// current folder. Nothing when the link cannot be read.
QString pathOfDescriptor(int descriptor)
{
    if (descriptor == AT_FDCWD)
        return QDir::currentPath();
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, static_cast<int>(length))) : QString();
}

// Counts one look at the path that folder and name make together: an absolute name alone, a
// missing or empty name the folder's own path, and otherwise the folder's path joined to the name.
// For example AT_FDCWD with "a/../b" in /tmp/x is counted at "/tmp/x/b".
void note(int folder, const char* name)
{
    if (!counting.load())
        return;
    {
        // leftOut may be changed from another thread by leaveOutThreadsNamed, so it is read under
        // the lock.
        const std::lock_guard<std::mutex> lock(guard);
        if (!leftOut.isEmpty() && lq::thisThreadsName() == leftOut)
            return;
    }
    QString path;
    if (name && name[0] == '/')
        path = QFile::decodeName(name);
    else if (!name || !name[0])
        path = pathOfDescriptor(folder);
    else
        path = pathOfDescriptor(folder) + QLatin1Char('/') + QFile::decodeName(name);
    // The destructor may have run since counting was read; looks is null then and the look is
    // dropped.
    const std::lock_guard<std::mutex> lock(guard);
    if (looks)
        ++(*looks)[QDir::cleanPath(path)];
}

} // namespace

StatusLooks::StatusLooks()
{
    // A new hash each time, so the counts of one StatusLooks start from zero.
    const std::lock_guard<std::mutex> lock(guard);
    looks = new QHash<QString, int>;
    // Set only once looks exists, so no note finds counting on before there is a hash to count in.
    counting = true;
}

StatusLooks::~StatusLooks()
{
    // Turned off before the hash goes, so new calls stop at the check in note.
    counting = false;
    const std::lock_guard<std::mutex> lock(guard);
    delete looks;
    looks = nullptr;
    // The next StatusLooks counts every thread again.
    leftOut.clear();
}

void StatusLooks::leaveOutThreadsNamed(const QString& name)
{
    const std::lock_guard<std::mutex> lock(guard);
    leftOut = name;
}

QHash<QString, int> StatusLooks::byPath() const
{
    const std::lock_guard<std::mutex> lock(guard);
    // A copy, taken under the lock, so the caller reads it while other threads go on counting.
    return looks ? *looks : QHash<QString, int>();
}

int StatusLooks::at(const QString& path) const
{
    const std::lock_guard<std::mutex> lock(guard);
    // Cleaned as note cleans, so a path given with a trailing slash still matches.
    return looks ? looks->value(QDir::cleanPath(path)) : 0;
}

extern "C" {

// Each wrapper takes the C library's name and signature, notes the path, then forwards; the real
// function is looked up once, on its first call.
#define LQ_NOTED_PATH(name, status_type)                                                                                           \
    int name(const char* path, struct status_type* status) noexcept                                                               \
    {                                                                                                                              \
        note(AT_FDCWD, path);                                                                                                      \
        static const auto forward = real<int (*)(const char*, struct status_type*)>(#name);                                      \
        return forward(path, status);                                                                                              \
    }

LQ_NOTED_PATH(stat, stat)
LQ_NOTED_PATH(stat64, stat64)
LQ_NOTED_PATH(lstat, stat)
LQ_NOTED_PATH(lstat64, stat64)

#define LQ_NOTED_DESCRIPTOR(name, status_type)                                                                                     \
    int name(int descriptor, struct status_type* status) noexcept                                                                  \
    {                                                                                                                              \
        note(descriptor, nullptr);                                                                                                 \
        static const auto forward = real<int (*)(int, struct status_type*)>(#name);                                               \
        return forward(descriptor, status);                                                                                        \
    }

LQ_NOTED_DESCRIPTOR(fstat, stat)
LQ_NOTED_DESCRIPTOR(fstat64, stat64)

#define LQ_NOTED_AT(name, status_type)                                                                                             \
    int name(int folder, const char* path, struct status_type* status, int flags) noexcept                                        \
    {                                                                                                                              \
        note(folder, path);                                                                                                        \
        static const auto forward = real<int (*)(int, const char*, struct status_type*, int)>(#name);                             \
        return forward(folder, path, status, flags);                                                                               \
    }

LQ_NOTED_AT(fstatat, stat)
LQ_NOTED_AT(fstatat64, stat64)

int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* status) noexcept
{
    // statx has a signature of its own, so it is written out rather than made by a macro.
    note(folder, path);
    static const auto forward = real<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    return forward(folder, path, flags, mask, status);
}

} // extern "C"
