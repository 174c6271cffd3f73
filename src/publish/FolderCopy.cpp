#include "publish/FolderCopy.h"

#include "platform/ConfinedFolder.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "publish/XmlD.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <utility>

namespace {

// Copies the file beside its destination under its temporary name and then
// renames it into place, so that the old file stays until the new one is
// whole; both ends reached through their gateways, never through a link.
bool copyFileSafely(const lq::ConfinedFolder& source, lq::ConfinedFolder& destination, const QString& name, const QString& temporary,
    QString& why, const std::function<bool()>& stop)
{
    if (!source.copyTo(name, destination, temporary, &why, stop))
        return false;
    // Stopped once whole: it is not put in place.
    if (stop()) {
        QString ignored;
        destination.remove(temporary, &ignored);
        return false;
    }
    if (!destination.rename(temporary, name, lq::ConfinedFolder::Replace::Always, &why)) {
        QString ignored;
        destination.remove(temporary, &ignored);
        return false;
    }
    return true;
}

bool isBelow(const QString& path, const QString& folder)
{
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

} // namespace

void FolderCopy::Outcome::add(const Outcome& part)
{
    copied += part.copied;
    replaced += part.replaced;
    removed += part.removed;
    foldersLeft += part.foldersLeft;
    notOurs += part.notOurs;
    notReadBack += part.notReadBack;
    removalFailures += part.removalFailures;
    failures += part.failures;
    logLines += part.logLines;
}

FolderCopy::FolderCopy(std::shared_ptr<lq::ConfinedFolder> source, std::shared_ptr<lq::ConfinedFolder> destination, QList<Step> steps)
    : _source(std::move(source))
    , _destination(std::move(destination))
    , _steps(std::move(steps))
    , _blockPace(lq::services().folderCopyBlock)
{
}

int FolderCopy::filesToCopy() const
{
    int files = 0;
    for (const Step& step : _steps)
        if (step.kind == Step::Kind::File)
            ++files;
    return files;
}

FolderCopy::Outcome FolderCopy::runPart(int most, std::chrono::milliseconds time)
{
    Outcome outcome;
    // What the steps log is kept for the thread that takes the outcome in.
    const lq::ThreadLogSink kept([&outcome](const QString& line) { outcome.logLines.append(line); });
    QElapsedTimer timer;
    timer.start();
    for (int done = 0; !atEnd() && done < std::max(1, most) && !_stopping; ++done) {
        if (done > 0 && timer.elapsed() >= time.count())
            break;
        run(_steps[_next++], outcome);
    }
    return outcome;
}

FolderCopy::Outcome FolderCopy::runAll()
{
    Outcome outcome;
    while (!atEnd())
        outcome.add(runPart(stepCount(), std::chrono::hours(1)));
    return outcome;
}

void FolderCopy::run(const Step& step, Outcome& outcome)
{
    switch (step.kind) {
    case Step::Kind::Folder:
        makeFolder(step, outcome);
        break;
    case Step::Kind::File:
        copyAddition(step, outcome);
        break;
    case Step::Kind::Refused:
        // Such a name could lead out of the destination folder, or name another file there.
        lq::log(QStringLiteral("Refused to copy ") + XmlD::shownName(step.path) + QStringLiteral(": ") + step.why);
        outcome.failures.append({ step.path, step.why });
        break;
    case Step::Kind::RemoveFolder:
        // A link in the destination is never followed: what it leads to is not ours.
        if (_destination->status(step.path).kind != lq::ConfinedFolder::Kind::Folder)
            skipBelow(step.path, {});
        break;
    case Step::Kind::Remove:
        removeFile(step, outcome);
        break;
    case Step::Kind::RefuseRemove:
        lq::log(QStringLiteral("Refused to remove a file whose name leads out of the folder ") + _destination->pathOf(step.why));
        break;
    }
}

void FolderCopy::copyAddition(const Step& step, Outcome& outcome)
{
    QString why;
    // A file (or a link) at the name is replaced by the rename into place.
    const lq::ConfinedFolder::Kind before = _destination->status(step.path).kind;
    const bool held = before == lq::ConfinedFolder::Kind::File || before == lq::ConfinedFolder::Kind::Link;
    const auto stopped = [this] {
        if (_blockPace)
            _blockPace();
        return _stopping.load();
    };
    if (!copyFileSafely(*_source, *_destination, step.path, step.temporary, why, stopped)) {
        // Stopped part way: the file did not arrive, and did not fail; its
        // temporary copy went with the stop (or, where it could not, stays
        // on the record of the copy's temporary names).
        if (_stopping) {
            lq::log(QStringLiteral("Stopped copying ") + _destination->pathOf(step.path) + QStringLiteral(" part way: ")
                + (_destination->status(step.temporary).exists() ? QStringLiteral("its temporary copy stays on record")
                                                                 : QStringLiteral("its temporary copy was taken away")));
            return;
        }
        lq::log(QStringLiteral("Could not copy:") + _source->pathOf(step.path) + QStringLiteral(" to:") + _destination->pathOf(step.path)
            + QStringLiteral(": ") + why);
        outcome.failures.append({ step.path, why });
        return;
    }
    outcome.copied.append(step.path);
    if (held)
        outcome.replaced.append(step.path);
}

void FolderCopy::makeFolder(const Step& step, Outcome& outcome)
{
    // A folder is made where none is; a link or a file in its place stays
    // as it is, and nothing of the folder arrives.
    QString why;
    if (_destination->makeFolder(step.path, &why, false))
        return;
    lq::log(QStringLiteral("Could not copy the folder ") + step.path + QStringLiteral(": ") + why);
    skipBelow(step.path, [&](const Step& below) {
        if (below.kind == Step::Kind::File || below.kind == Step::Kind::Refused)
            outcome.failures.append({ below.path, QStringLiteral("its folder could not be made: ") + why });
    });
}

void FolderCopy::removeFile(const Step& step, Outcome& outcome)
{
    // A file's link is removed as the file would be.
    const lq::ConfinedFolder::Status there = _destination->status(step.path);
    const lq::ConfinedFolder::Kind kind = there.kind;
    if (kind == lq::ConfinedFolder::Kind::Folder) {
        outcome.foldersLeft.append(step.path);
        return;
    }
    // Gone already: that is what the removal was for.
    if (kind == lq::ConfinedFolder::Kind::Missing) {
        outcome.removed.append(step.path);
        return;
    }
    if (kind != lq::ConfinedFolder::Kind::File && kind != lq::ConfinedFolder::Kind::Link)
        return;
    // What a stopped run may have put there is the site's only where it
    // holds the bytes the run sent; anything else there may be someone's
    // own, and a file that could not be read stays as it is, on record.
    QString why;
    if (!step.proofs.isEmpty()) {
        const Held held = kind == lq::ConfinedFolder::Kind::File ? holdsOneOf(step.path, there.size, step.proofs, &why) : Held::Other;
        // Stopped while its bytes were read: neither removed nor told another's.
        if (held != Held::Ours && _stopping)
            return;
        if (held == Held::Unread) {
            lq::log(QStringLiteral("Left ") + _destination->pathOf(step.path) + QStringLiteral(": it could not be read: ") + why);
            outcome.notReadBack.append({ step.path, why });
            return;
        }
        if (held == Held::Other) {
            lq::log(QStringLiteral("Left ") + _destination->pathOf(step.path)
                + QStringLiteral(": it is not the file a publication of the site put there"));
            outcome.notOurs.append(step.path);
            return;
        }
    }
    if (_destination->remove(step.path, &why)) {
        outcome.removed.append(step.path);
        return;
    }
    // Not removed: it stays on record, and the run says why.
    lq::log(why);
    outcome.removalFailures.append({ step.path, why });
}

FolderCopy::Held FolderCopy::holdsOneOf(const QString& path, qint64 size, const FileProofs& proofs, QString* why) const
{
    if (std::none_of(proofs.cbegin(), proofs.cend(), [&](const FileProof& proof) { return proof.size < 0 || proof.size == size; }))
        return Held::Other;
    const lq::FileDescriptor file = _destination->openForReading(path, why);
    if (!file.isValid())
        return Held::Unread;
    lq::ContentDigest digest;
    QByteArray block(1 << 16, Qt::Uninitialized);
    qint64 read = 0;
    for (;;) {
        // Stopped part way: not shown to be the run's, so not removed.
        if (_stopping)
            return Held::Unread;
        const ssize_t got = ::read(file.get(), block.data(), static_cast<size_t>(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return Held::Unread;
        }
        if (got == 0)
            break;
        read += got;
        digest.addData(QByteArrayView(block.constData(), got));
    }
    const lq::ContentDigest::Hex digests = digest.result();
    return std::any_of(proofs.cbegin(), proofs.cend(), [&](const FileProof& proof) { return lq::proves(proof, digests, read); })
        ? Held::Ours
        : Held::Other;
}

void FolderCopy::skipBelow(const QString& folder, const std::function<void(const Step&)>& passed)
{
    while (!atEnd() && isBelow(_steps[_next].path, folder)) {
        if (passed)
            passed(_steps[_next]);
        ++_next;
    }
}
