/*
 * Keeps decoded stored pictures, looked up by file name and exact bytes, behind one mutex so any
 * thread can share them. A thread that finds no usable decode leaves a placeholder marked as
 * decoding, decodes with the lock released, then fills the placeholder and wakes every waiter;
 * threads asking for the same bytes meanwhile sleep on the wait condition. Each lookup stamps a
 * decode with a rising use counter, and least-recently-stamped decodes are dropped once their
 * bytes and pixels pass the budget. A thread-local pointer, set by nested InUse scopes, says which
 * decodes the current thread should use.
 */
#include "model/imaging/StoredPictureDecodes.h"

#include "model/imaging/DetachedCanvasImage.h"
#include "platform/Image.h"

#include <QThread>

#include <algorithm>

namespace {

// Each InUse saves the value it replaces and puts it back on destruction, so scopes must end in
// the reverse order they began.
thread_local StoredPictureDecodes* decodesInUse = nullptr;

// Whether a decode of that size holds as much of the picture of the bytes
// as an image at most `scale` of the picture known needs.
bool largeEnough(const QSize& decoded, const QSize& whole, const QByteArray& bytes, const lq::Size& known, double scale)
{
    // A decode at the whole picture's size serves any scale.
    if (decoded == whole)
        return true;
    // A reduced decode is trusted only when the file's header confirms the whole size it was
    // reduced from; an unreadable or different header means decoding again.
    const QSize file = lq::headerPixelSize(bytes);
    if (!file.isValid() || file != whole)
        return false;
    const QSize least = DetachedCanvasImage::leastDecodedSize(file, known, scale);
    return decoded.width() >= least.width() && decoded.height() >= least.height();
}

} // namespace

StoredPictureDecodes::InUse::InUse(std::shared_ptr<StoredPictureDecodes> decodes)
    : _decodes(std::move(decodes))
    , _outer(decodesInUse)
{
    decodesInUse = _decodes.get();
}

StoredPictureDecodes::InUse::~InUse()
{
    decodesInUse = _outer;
}

StoredPictureDecodes* StoredPictureDecodes::inUse()
{
    return decodesInUse;
}

StoredPictureDecodes::StoredPictureDecodes(qint64 budget)
    : _budget(budget)
{
}

qint64 StoredPictureDecodes::defaultBudget()
{
    // For example, 8 ideal threads give 128 MB; a count of zero or less still yields one core's
    // share.
    return std::max(1, QThread::idealThreadCount()) * qint64(16 * 1024 * 1024);
}

qint64 StoredPictureDecodes::Decode::size() const
{
    // Both the source bytes and the decoded pixels count, since the decode keeps both alive.
    return bytes.size() + picture.image.toQImage().sizeInBytes();
}

int StoredPictureDecodes::decodes() const
{
    QMutexLocker locked(&_lock);
    return _made;
}

qint64 StoredPictureDecodes::held() const
{
    QMutexLocker locked(&_lock);
    return _held;
}

std::list<StoredPictureDecodes::Decode>::iterator StoredPictureDecodes::find(const QString& name, const QByteArray& bytes)
{
    // Compares the full bytes, so a replaced file of the same name never matches.
    return std::find_if(_decodes.begin(), _decodes.end(), [&](const Decode& decode) { return decode.name == name && decode.bytes == bytes; });
}

std::optional<StoredPictureDecodes::Picture> StoredPictureDecodes::picture(const QString& name, const QByteArray& bytes, const lq::Size& known,
                                                                           double scale)
{
    QMutexLocker locked(&_lock);
    auto found = find(name, bytes);
    // Another thread decoding the same bytes is waited for: its decode most
    // likely serves this image too.
    while (found != _decodes.end() && found->decoding) {
        // The wait releases the lock; the lookup is repeated because the placeholder may since
        // have been filled or erased.
        _decoded.wait(&_lock);
        found = find(name, bytes);
    }
    if (found != _decodes.end() && largeEnough(found->picture.image.toQImage().size(), found->picture.whole, bytes, known, scale)) {
        // The rising counter orders decodes by last use for keepWithinBudget.
        found->used = ++_uses;
        return found->picture;
    }
    // Decoded here: a decode held that is too small stands aside for this one.
    if (found != _decodes.end()) {
        _held -= found->size();
        _decodes.erase(found);
    }
    // The new entry starts with decoding set, so other threads asking for these bytes wait instead
    // of decoding too.
    _decodes.emplace_back();
    const auto made = std::prev(_decodes.end());
    made->name = name;
    made->bytes = bytes;
    ++_made;
    // The lock is dropped while decoding so other lookups and other files are not held up.
    locked.unlock();
    Picture picture;
    picture.image = DetachedCanvasImage::decodeStoredPicture(bytes, known, scale, &picture.whole);
    locked.relock();
    // Only this thread removes a decode marked as being decoded: it is still there.
    if (picture.image.isNull()) {
        // A failed decode leaves no entry: waiters then find none and try decoding themselves.
        _decodes.erase(made);
    } else {
        made->picture = picture;
        made->decoding = false;
        made->used = ++_uses;
        _held += made->size();
        // The decode just made is passed as kept, so it stays even if it alone exceeds the budget.
        keepWithinBudget(made);
    }
    // Waiters are woken on failure as well as success, or they would sleep on an entry that no
    // longer exists.
    _decoded.wakeAll();
    if (picture.image.isNull())
        return std::nullopt;
    return picture;
}

void StoredPictureDecodes::keepWithinBudget(std::list<Decode>::const_iterator kept)
{
    while (_held > _budget) {
        auto oldest = _decodes.end();
        for (auto it = _decodes.begin(); it != _decodes.end(); ++it)
            if (!it->decoding && it != kept && (oldest == _decodes.end() || it->used < oldest->used))
                oldest = it;
        // Only the kept decode and ones still decoding remain: the budget stays exceeded rather
        // than loop forever.
        if (oldest == _decodes.end())
            return;
        _held -= oldest->size();
        _decodes.erase(oldest);
    }
}
