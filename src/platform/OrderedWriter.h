#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lq {

// Writes on a thread of its own, one piece of work after the other in the
// order they were handed over, while the thread that hands them goes on: a
// build's pages, pictures and copies reach the disk there, and the window's
// thread never waits for the disk to take them.
//
// What waits to be written is held in memory: the work handed over names
// the bytes it holds, and hasRoom() tells whether more may be handed over
// without holding more than the writer was made for; whoever hands work over
// asks first and waits meanwhile without holding its own thread (the queue
// ends its slice and comes back). Each piece names the files it writes or
// reads, so that whoever is about to touch one of them can wait for that
// piece alone (waitFor). A piece that could not do its work tells why; the
// lines are kept, in order, until taken (finish, drop).
class OrderedWriter {
public:
    // One piece of work, run on the writer's thread: false, with the line
    // that tells what could not be written and why, when it failed.
    using Work = std::function<bool(QString* failure)>;

    // The bytes the work waiting may hold at once by default: a few dozen
    // pages of a large site, or a few web images.
    static constexpr qint64 defaultBytesAhead = 16 * 1024 * 1024;

    explicit OrderedWriter(qint64 bytesAhead = defaultBytesAhead);
    // Waits for every piece handed over (they were promised to the disk).
    ~OrderedWriter();
    OrderedWriter(const OrderedWriter&) = delete;
    OrderedWriter& operator=(const OrderedWriter&) = delete;

    // Hands the work over: it runs after every piece handed over before it.
    // `bytes`: what it holds in memory until it is done; `names`: the files
    // (or folders) it writes or reads, as their callers name them.
    void hand(Work work, qint64 bytes = 0, const QStringList& names = {});
    // Whether work holding that many more bytes may be handed over now: true
    // while what waits holds less than the writer was made for together with
    // it, and always when nothing waits.
    bool hasRoom(qint64 bytes = 0) const;
    // Whether any work handed over is not done yet.
    bool isBusy() const;
    // Whether work not done yet names the name.
    bool touches(const QString& name) const;
    // Waits until no work naming any of the names is left to do.
    void waitFor(const QStringList& names);
    // Waits until every piece handed over is done; the failures told since
    // they were last taken.
    QStringList finish();
    // Drops the pieces not begun yet and waits for the one under way; the
    // failures told since they were last taken.
    QStringList drop();
    // The failures told since they were last taken, without waiting.
    QStringList takeFailures();

    // Runs on the writer's thread before each piece (tests hold the writer
    // there, as a slow disk would); nothing: none.
    void setBeforeWork(std::function<void()> beforeWork);

private:
    struct Piece {
        Work work;
        qint64 bytes = 0;
        QStringList names;
    };
    void run();
    // Forgets the piece's names and bytes (with the lock held).
    void forget(const Piece& piece);

    const qint64 _bytesAhead;
    mutable std::mutex _lock;
    std::condition_variable _handed;
    std::condition_variable _done;
    std::deque<Piece> _waiting;
    // The piece under way, if any.
    bool _underWay = false;
    qint64 _bytesHeld = 0;
    // How many pieces not done name each name.
    QHash<QString, int> _names;
    QStringList _failures;
    std::function<void()> _beforeWork;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace lq
