/*
 * Reads and extends a known-hosts file through a descriptor of its folder. open vets the name,
 * check scans for the host's first line, and add copies the old bytes into a new file beside it
 * and renames that over the name. Each call opens the folder and file anew, and Closing shuts both
 * on every return. A missing file counts as Unknown for check and as empty for add.
 */
#include "KnownHosts.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes.
struct Closing {
    int descriptor = -1;
    ~Closing()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

// Why an entry of that status is no known-hosts file to use, or "".
std::string unfit(const struct stat& status)
{
    // A plain file passes only with a single link; whatever is not plain, pipe, socket or folder
    // is named a device.
    if (S_ISREG(status.st_mode))
        return status.st_nlink > 1 ? "it has another link, so it may be another file, which is never read or written through" : "";
    if (S_ISFIFO(status.st_mode))
        return "it is a pipe";
    if (S_ISSOCK(status.st_mode))
        return "it is a socket";
    if (S_ISDIR(status.st_mode))
        return "it is a folder";
    return "it is a device";
}

// Calls `line` with each line of the file from its start, without its
// line end; a line longer than the bound is passed over whole. False with
// why when a read fails.
bool forEachLine(int file, const std::function<bool(const std::string&)>& line, std::string& why)
{
    std::string current;
    bool tooLong = false;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(file, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = std::string("it cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        offset += got;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                // A false answer from the callback stops early, yet counts as a read that
                // succeeded.
                if (!tooLong && !line(current))
                    return true;
                current.clear();
                tooLong = false;
            } else if (!tooLong) {
                current.push_back(buffer[i]);
                // One past longestLine, so a line of longestLine characters plus a trailing "\r"
                // is still gathered, the "\r" stripped later; a longer one is skipped up to its
                // newline.
                if (current.size() > KnownHosts::longestLine + 1) {
                    tooLong = true;
                    current.clear();
                }
            }
        }
    }
    // A last line without a newline is still passed on.
    if (!tooLong && !current.empty())
        line(current);
    return true;
}

// The line without a carriage return at its end.
std::string withoutReturn(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool writeAll(int file, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(file, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

} // namespace

KnownHosts::KnownHosts(std::string path)
    : _path(std::move(path))
{
    // "hosts" gives folder "." and name "hosts", "/hosts" gives "/" and "hosts", and "dir/" an
    // empty name, which open refuses.
    const size_t slash = _path.rfind('/');
    _folder = slash == std::string::npos ? "." : slash == 0 ? "/" : _path.substr(0, slash);
    _name = slash == std::string::npos ? _path : _path.substr(slash + 1);
}

bool KnownHosts::open(int& folder, int& file, std::string& why) const
{
    file = -1;
    // O_PATH yields a base for openat, renameat and unlinkat, so every later step works in this
    // one folder.
    folder = ::open(_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || _name.empty()) {
        why = "The known-hosts file " + _path + " cannot be used: its folder cannot be opened";
        return false;
    }
    const auto leftAlone = [&](const std::string& what) {
        why = "The known-hosts file " + _path + " was left alone: " + what
            + ". Remove it and connect again: the server's key is then asked about again";
        return false;
    };
    // O_NOFOLLOW makes a link fail with ELOOP, O_NONBLOCK opens a pipe without waiting for a
    // writer, and a socket fails with ENXIO.
    file = ::openat(folder, _name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        if (errno == ENOENT)
            return true;
        if (errno == ELOOP)
            return leftAlone("it is a link, which is never followed");
        if (errno == ENXIO)
            return leftAlone("it is a socket");
        return leftAlone(std::string("it cannot be opened: ") + std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return leftAlone(std::string("it cannot be read: ") + std::strerror(errno));
    // The type is judged from the opened descriptor, so it describes the object actually opened.
    const std::string reason = unfit(status);
    if (!reason.empty())
        return leftAlone(reason);
    return true;
}

KnownHosts::Match KnownHosts::check(const std::string& host, const std::string& entry, std::string& why) const
{
    Closing folder;
    Closing file;
    if (!open(folder.descriptor, file.descriptor, why))
        return Match::Unusable;
    if (file.descriptor < 0)
        return Match::Unknown;
    Match match = Match::Unknown;
    const bool read = forEachLine(
        file.descriptor,
        [&](const std::string& raw) {
            const std::string line = withoutReturn(raw);
            const size_t space = line.find(' ');
            // The host must be the whole text before the first space: for "h:22", "h:222 ..."
            // fails the length test.
            if (space == std::string::npos || line.compare(0, space, host) != 0 || space != host.size())
                return true;
            // The rest of the line must equal entry exactly; false stops the scan at the host's
            // first line.
            match = line.compare(space + 1, std::string::npos, entry) == 0 ? Match::Known : Match::Changed;
            return false;
        },
        why);
    if (!read) {
        why = "The known-hosts file " + _path + " was left alone: " + why;
        return Match::Unusable;
    }
    return match;
}

bool KnownHosts::add(const std::string& host, const std::string& entry, std::string& why) const
{
    Closing folder;
    Closing old;
    // The same vetting as check, so a link, pipe or file with other links is never replaced.
    if (!open(folder.descriptor, old.descriptor, why))
        return false;
    // A name of the tool's own beside the file, made where nothing is.
    std::random_device random;
    std::string temporary;
    Closing file;
    bool made = false;
    // Up to 16 random names; O_EXCL creates only where nothing is, and any error but EEXIST ends
    // the tries.
    for (int attempt = 0; attempt < 16 && file.descriptor < 0; ++attempt) {
        temporary = "." + _name + "." + std::to_string(random()) + ".tmp";
        file.descriptor = ::openat(folder.descriptor, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.descriptor < 0 && errno != EEXIST)
            break;
    }
    const auto failed = [&](const std::string& what) {
        why = "The host key could not be added to " + _path + ": " + what;
        if (made)
            ::unlinkat(folder.descriptor, temporary.c_str(), 0);
        return false;
    };
    // failed reads made by reference and removes the temporary file only when one was made.
    made = file.descriptor >= 0;
    if (!made)
        return failed(std::string("no file could be made beside it: ") + std::strerror(errno));
    // The old lines, every one as it was (a line too long to be an entry
    // included), then the new one.
    bool endsWithLine = true;
    if (old.descriptor >= 0) {
        char buffer[65536];
        off_t offset = 0;
        for (;;) {
            const ssize_t got = ::pread(old.descriptor, buffer, sizeof buffer, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return failed(std::string("it cannot be read: ") + std::strerror(errno));
            if (got == 0)
                break;
            offset += got;
            if (!writeAll(file.descriptor, buffer, static_cast<size_t>(got)))
                return failed(std::strerror(errno));
            // Only the last byte read counts: an old file ending in "a b" gets a "\n" before the
            // new line; an empty one needs none.
            endsWithLine = buffer[got - 1] == '\n';
        }
    }
    const std::string line = (endsWithLine ? "" : "\n") + host + " " + entry + "\n";
    // The bytes reach the disk before the name points at them.
    if (!writeAll(file.descriptor, line.data(), line.size()) || ::fsync(file.descriptor) != 0)
        return failed(std::strerror(errno));
    const int closed = ::close(file.descriptor);
    // Cleared so Closing does not close it again.
    file.descriptor = -1;
    if (closed != 0)
        return failed(std::strerror(errno));
    // The rename replaces the name in one step; on failure the old file stays.
    if (::renameat(folder.descriptor, temporary.c_str(), folder.descriptor, _name.c_str()) != 0)
        return failed(std::strerror(errno));
    // The folder's new entry reaches the disk too.
    const int synced = ::openat(folder.descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A fresh descriptor because the O_PATH one cannot be synced; a failure here is ignored, the
    // rename being done.
    if (synced >= 0) {
        ::fsync(synced);
        ::close(synced);
    }
    return true;
}
