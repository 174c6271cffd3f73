#include "pipeline/PhotoImportAhead.h"

#include "platform/ImageFiles.h"
#include "platform/MemoryBudget.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

int cores()
{
    return std::max(1, QThread::idealThreadCount());
}

// The cores that make imports ready: one pool for every import of the run,
// so that what a cancelled import still makes never holds up the import
// that follows, and nothing waits for it.
QThreadPool& importCores()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(cores());
        return true;
    }();
    (void)sized;
    return pool;
}

// The memory of every import's files made ready.
lq::MemoryBudget& importMemory()
{
    static lq::MemoryBudget budget(PhotoImportAhead::memoryBudget());
    return budget;
}

} // namespace

struct PhotoImportAhead::Shared {
    QMutex mutex;
    QStringList files;
    // What was made ready for each position, once made, and the memory it holds.
    std::vector<std::optional<PreparedPhoto>> ready;
    std::vector<qint64> held;
    // Whom to tell when the file of a position is made.
    std::vector<std::function<void()>> told;
    // The first position not started yet.
    int next = 0;
    // The positions below were taken or passed.
    std::atomic<int> taken = 0;
    // Nothing more is started, and what is made is dropped.
    std::atomic<bool> ended = false;
    // Under the memory budget's lock: the files take memory in the order of
    // their steps, so that a file never waits for the memory of one its step
    // takes after it. `turn` is the first position that has not had its
    // turn yet; `hadTurn` the positions that had theirs (they end out of order).
    int turn = 0;
    std::vector<bool> hadTurn;
};

PhotoImportAhead::PhotoImportAhead(QStringList files)
    : _shared(std::make_shared<Shared>())
{
    const auto count = static_cast<std::size_t>(files.size());
    _shared->ready.resize(count);
    _shared->held.resize(count, 0);
    _shared->told.resize(count);
    _shared->hadTurn.resize(count, false);
    _shared->files = std::move(files);
}

PhotoImportAhead::~PhotoImportAhead()
{
    stop();
}

int PhotoImportAhead::filesAhead()
{
    return 2 * cores();
}

qint64 PhotoImportAhead::memoryBudget()
{
    return cores() * bytesPerCore;
}

qint64 PhotoImportAhead::memoryHeld()
{
    return importMemory().held();
}

void PhotoImportAhead::tellWaiting()
{
    importMemory().change({});
}

void PhotoImportAhead::startMore(const std::shared_ptr<Shared>& shared)
{
    // Called with the mutex held.
    const int last = std::min(static_cast<int>(shared->files.size()), shared->taken + filesAhead());
    for (; shared->next < last; ++shared->next) {
        const int position = shared->next;
        importCores().start([shared, position, file = shared->files.at(position)] { makeReady(shared, position, file); });
    }
}

void PhotoImportAhead::makeReady(const std::shared_ptr<Shared>& shared, int position, const QString& file)
{
    const auto unwanted = [&] { return shared->ended || position < shared->taken; };
    bool turnOver = false;
    const auto endTurn = [&] {
        if (std::exchange(turnOver, true))
            return;
        importMemory().change([&] {
            shared->hadTurn[static_cast<std::size_t>(position)] = true;
            while (shared->turn < static_cast<int>(shared->hadTurn.size()) && shared->hadTurn[static_cast<std::size_t>(shared->turn)])
                ++shared->turn;
        });
    };
    if (unwanted()) {
        endTurn();
        return;
    }
    PreparedPhoto prepared;
    qint64 reading = 0;
    try {
        // Its first bytes tell whether it is a picture at all, and how much
        // it will hold once read and decoded.
        lq::PictureFile picture(file);
        if (picture.refusal()) {
            endTurn();
            prepared = XmlPhoto::preparedImport(lq::PictureFileBytes { QByteArray(), picture.refusal() });
        } else {
            reading = importMemory().take(
                picture.size() + picture.decodedBytes(), [&] { return shared->turn == position; }, unwanted);
            endTurn();
            if (reading == 0)
                return;
            prepared = XmlPhoto::preparedImport(picture.readWhole());
        }
    } catch (...) {
        // A file that could not be made ready is made by its step, in turn.
        endTurn();
        prepared = PreparedPhoto();
    }
    // What it was made into counts until its step takes it.
    const qint64 keeps = prepared.heldBytes();
    importMemory().hold(keeps);
    importMemory().giveBack(reading);
    std::function<void()> tell;
    bool kept = false;
    {
        const QMutexLocker lock(&shared->mutex);
        if (!unwanted()) {
            const auto at = static_cast<std::size_t>(position);
            shared->ready[at] = std::move(prepared);
            shared->held[at] = keeps;
            tell = std::exchange(shared->told[at], {});
            kept = true;
        }
    }
    if (!kept) {
        importMemory().giveBack(keeps);
        return;
    }
    if (tell)
        tell();
}

qint64 PhotoImportAhead::dropUpTo(Shared& shared, int end)
{
    // Called with the mutex held.
    qint64 released = 0;
    for (int passed = shared.taken; passed < end; ++passed) {
        const auto at = static_cast<std::size_t>(passed);
        shared.ready[at].reset();
        released += std::exchange(shared.held[at], 0);
        shared.told[at] = {};
    }
    return released;
}

bool PhotoImportAhead::whenMade(int position, std::function<void()> made)
{
    qint64 released = 0;
    bool ready = true;
    {
        const QMutexLocker lock(&_shared->mutex);
        if (position < _shared->taken || position >= static_cast<int>(_shared->files.size()) || _shared->ended)
            return true;
        released = dropUpTo(*_shared, position);
        // The position itself stays wanted while it is made; those after it start.
        _shared->taken = position;
        startMore(_shared);
        const auto at = static_cast<std::size_t>(position);
        ready = _shared->ready[at].has_value();
        _shared->told[at] = ready ? std::function<void()>() : std::move(made);
    }
    importMemory().giveBack(released);
    tellWaiting();
    return ready;
}

std::optional<PreparedPhoto> PhotoImportAhead::take(int position)
{
    std::optional<PreparedPhoto> taken;
    qint64 released = 0;
    {
        const QMutexLocker lock(&_shared->mutex);
        if (position < _shared->taken || position >= static_cast<int>(_shared->files.size()))
            return std::nullopt;
        released = dropUpTo(*_shared, position);
        const auto at = static_cast<std::size_t>(position);
        taken = std::exchange(_shared->ready[at], std::nullopt);
        released += std::exchange(_shared->held[at], 0);
        _shared->told[at] = {};
        _shared->taken = position + 1;
        if (!_shared->ended)
            startMore(_shared);
    }
    importMemory().giveBack(released);
    tellWaiting();
    return taken;
}

void PhotoImportAhead::pass(int position)
{
    qint64 released = 0;
    {
        const QMutexLocker lock(&_shared->mutex);
        if (position < _shared->taken || position >= static_cast<int>(_shared->files.size()))
            return;
        released = dropUpTo(*_shared, position + 1);
        _shared->taken = position + 1;
        if (!_shared->ended)
            startMore(_shared);
    }
    importMemory().giveBack(released);
    tellWaiting();
}

void PhotoImportAhead::stop()
{
    qint64 released = 0;
    {
        const QMutexLocker lock(&_shared->mutex);
        _shared->ended = true;
        for (std::size_t at = 0; at < _shared->ready.size(); ++at) {
            _shared->ready[at].reset();
            released += std::exchange(_shared->held[at], 0);
            _shared->told[at] = {};
        }
    }
    importMemory().giveBack(released);
    tellWaiting();
}
