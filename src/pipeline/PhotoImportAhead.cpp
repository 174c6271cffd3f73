#include "pipeline/PhotoImportAhead.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The cores that make imports ready: one pool for every import of the run,
// so that what a cancelled import still makes never holds up the import
// that follows, and nothing waits for it.
QThreadPool& importCores()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return true;
    }();
    (void)sized;
    return pool;
}

} // namespace

struct PhotoImportAhead::Shared {
    QMutex mutex;
    QWaitCondition made;
    QStringList files;
    // What was made ready for each position, once made.
    std::vector<std::optional<PreparedPhoto>> ready;
    // The first position not started yet.
    int next = 0;
    // The positions below were taken or passed.
    int taken = 0;
    // Nothing more is started, and what is made is dropped.
    bool ended = false;
};

PhotoImportAhead::PhotoImportAhead(QStringList files)
    : _shared(std::make_shared<Shared>())
{
    _shared->ready.resize(static_cast<std::size_t>(files.size()));
    _shared->files = std::move(files);
}

PhotoImportAhead::~PhotoImportAhead()
{
    const QMutexLocker lock(&_shared->mutex);
    _shared->ended = true;
    for (std::optional<PreparedPhoto>& made : _shared->ready)
        made.reset();
}

int PhotoImportAhead::filesAhead()
{
    return 2 * std::max(1, QThread::idealThreadCount());
}

void PhotoImportAhead::startMore(const std::shared_ptr<Shared>& shared)
{
    // Called with the mutex held.
    const int last = std::min(static_cast<int>(shared->files.size()), shared->taken + filesAhead());
    for (; shared->next < last; ++shared->next) {
        const int position = shared->next;
        importCores().start([shared, position, file = shared->files.at(position)] {
            {
                const QMutexLocker lock(&shared->mutex);
                if (shared->ended || position < shared->taken)
                    return;
            }
            // A file that could not be made ready is made by its step, in turn.
            PreparedPhoto prepared;
            try {
                prepared = XmlPhoto::preparedImport(file);
            } catch (...) {
                prepared = PreparedPhoto();
            }
            const QMutexLocker lock(&shared->mutex);
            if (shared->ended || position < shared->taken)
                return;
            shared->ready[static_cast<std::size_t>(position)] = std::move(prepared);
            shared->made.wakeAll();
        });
    }
}

std::optional<PreparedPhoto> PhotoImportAhead::take(int position)
{
    QMutexLocker lock(&_shared->mutex);
    if (position < _shared->taken || position >= static_cast<int>(_shared->files.size()))
        return std::nullopt;
    for (int passed = _shared->taken; passed < position; ++passed)
        _shared->ready[static_cast<std::size_t>(passed)].reset();
    // The position itself stays wanted while it is made; those after it start.
    _shared->taken = position;
    startMore(_shared);
    std::optional<PreparedPhoto>& made = _shared->ready[static_cast<std::size_t>(position)];
    while (!made)
        _shared->made.wait(&_shared->mutex);
    std::optional<PreparedPhoto> taken = std::exchange(made, std::nullopt);
    _shared->taken = position + 1;
    startMore(_shared);
    return taken;
}

void PhotoImportAhead::pass(int position)
{
    const QMutexLocker lock(&_shared->mutex);
    if (position < _shared->taken || position >= static_cast<int>(_shared->files.size()))
        return;
    for (int passed = _shared->taken; passed <= position; ++passed)
        _shared->ready[static_cast<std::size_t>(passed)].reset();
    _shared->taken = position + 1;
    startMore(_shared);
}
