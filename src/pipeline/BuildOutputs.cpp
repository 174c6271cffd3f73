#include "pipeline/BuildOutputs.h"

#include "model/site/XmlPhoto.h"
#include "platform/ConfinedFolder.h"
#include "platform/ContentDigest.h"
#include "platform/ImageFiles.h"
#include "platform/Log.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>
#include <utility>

#include <QSet>

namespace {

using Kind = lq::ConfinedFolder::Kind;

const QByteArray recordHeading = QByteArrayLiteral("lumenquill build outputs 3\n");
const QString generatedFolder = QStringLiteral("homepage");

// Whether the name is one the site folder's gateway takes: no NUL and no
// empty, "." or ".." part (lq::ConfinedFolder::unsafeName, without words).
bool isPlainName(QStringView name)
{
    if (name.contains(QChar(u'\0')))
        return false;
    for (const QStringView part : name.tokenize(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    return true;
}

// The name below "homepage" of a name below the site folder; "" for one outside it.
QString belowGenerated(const QString& name)
{
    const qsizetype prefix = generatedFolder.size() + 1;
    if (name.size() <= prefix || !name.startsWith(generatedFolder) || name.at(prefix - 1) != QLatin1Char('/') || !isPlainName(name))
        return QString();
    return name.mid(prefix);
}

// The state of a plain file as a changed file always changes it: size,
// permissions, times, device and inode ("" for anything but a plain file).
QByteArray stateText(const lq::ConfinedFolder::Status& status)
{
    if (status.kind != Kind::File)
        return QByteArray();
    return QByteArray::number(status.size) + '.' + QByteArray::number(status.mode) + '.'
        + QByteArray::number(status.modifiedNanoseconds) + '.' + QByteArray::number(static_cast<qint64>(status.device)) + '.'
        + QByteArray::number(static_cast<qint64>(status.inode)) + '.' + QByteArray::number(status.changedNanoseconds);
}

} // namespace

BuildOutputs::Inputs::Inputs(const QByteArray& run, const QString& step)
{
    add(run);
    add(step);
}

BuildOutputs::Inputs& BuildOutputs::Inputs::add(const QByteArray& value)
{
    // Each value with its length, so that no two sequences of values give the same bytes.
    _digest.addData(QByteArray::number(value.size()) + ':');
    _digest.addData(value);
    return *this;
}

BuildOutputs::Inputs& BuildOutputs::Inputs::addFile(const lq::ConfinedFolder& site, const QString& name)
{
    return addFile(name, site.status(name));
}

BuildOutputs::Inputs& BuildOutputs::Inputs::addFile(const QString& name, const lq::ConfinedFolder::Status& status)
{
    add(name);
    return add(stateText(status));
}

BuildOutputs::Inputs& BuildOutputs::Inputs::addFile(const lq::ConfinedFolder& site, const QString& name, const BuildOutputs& outputs)
{
    const std::optional<lq::ConfinedFolder::Status> looked = outputs.lookedStatus(name);
    return addFile(name, looked ? *looked : site.status(name));
}

BuildOutputs::Inputs& BuildOutputs::Inputs::addPhotoFiles(const lq::ConfinedFolder& site, const XmlPhoto& photo, const BuildOutputs* outputs)
{
    const int number = photo.imageSeqNumber();
    for (const QString& name : { photo.pictureName(), XmlPhoto::thumbnailName(number), XmlPhoto::fullSizeName(number), XmlPhoto::iconName(number) })
        outputs ? addFile(site, name, *outputs) : addFile(site, name);
    return *this;
}

BuildOutputs::BuildOutputs()
{
    _pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

BuildOutputs::~BuildOutputs()
{
    finishWrites();
}

QString BuildOutputs::fileName()
{
    return QStringLiteral("homepage.outputs");
}

void BuildOutputs::begin(std::shared_ptr<lq::ConfinedFolder> site, const QString& lastBuild, const QByteArray& run,
    const std::optional<QList<lq::ConfinedFolder::Entry>>& lastBuildEntries)
{
    abandon();
    _made.clear();
    _takenOver.clear();
    if (!site || run.isEmpty())
        return;
    _site = std::move(site);
    _lastBuild = lastBuild;
    _run = run;
    _decodes = std::make_shared<StoredPictureDecodes>();
    constexpr qint64 bound = 64 * 1024 * 1024;
    if (_site->status(_lastBuild).kind != Kind::Folder)
        return;
    if (lastBuildEntries)
        _lastStates = statesOf(*lastBuildEntries);
    const std::optional<QByteArray> record = _site->readFile(fileName(), bound);
    if (!record || !record->startsWith(recordHeading))
        return;
    const QList<QByteArray> lines = record->mid(recordHeading.size()).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue;
        const QByteArray inputs = QByteArray::fromHex(fields[0]);
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
        if (inputs.isEmpty() || fields[1].isEmpty() || belowGenerated(generatedFolder + QLatin1Char('/') + name).isEmpty())
            continue;
        _last[inputs].push_back({ name, fields[1] });
    }
}

void BuildOutputs::abandon()
{
    // What the writer has not begun of a build abandoned is not written.
    _writer.drop();
    finishWrites();
    {
        // Nothing of a build abandoned is made any more.
        QMutexLocker locked(&_lock);
        _leftInTurn.clear();
    }
    _site.reset();
    _decodes.reset();
    _lastBuild.clear();
    _run.clear();
    _last.clear();
    _lastStates.reset();
    _next.clear();
    _kept.clear();
    _writers.clear();
    _changedInputs.clear();
    _copies.clear();
    _supportFiles.clear();
    _photoShares.clear();
    _sharesAhead.clear();
    _outputsAhead.clear();
    _lastNames.reset();
    _noNewBuildAhead.reset();
    _named.clear();
    _looked.reset();
    _foldersInPlace.clear();
    _filesWritten = 0;
    _forcedAside = false;
    _wakeHanded = false;
    QMutexLocker locked(&_lock);
    _writtenFiles.clear();
}

BuildOutputs::Inputs BuildOutputs::inputs(const QString& step) const
{
    return Inputs(_run, step);
}

std::optional<BuildOutputs::PhotoShare> BuildOutputs::takePhotoShare(const QString& photo, const std::pair<quint64, quint64>& changes)
{
    // A share handed on by the photo's last step, else one worked out ahead.
    QHash<QString, PhotoShare>& kept = _photoShares.contains(photo) ? _photoShares : _sharesAhead;
    const auto found = kept.find(photo);
    if (found == kept.end())
        return std::nullopt;
    PhotoShare share = std::move(*found);
    kept.erase(found);
    if (share.changes != changes)
        return std::nullopt;
    return share;
}

void BuildOutputs::keepPhotoShare(const QString& photo, PhotoShare share)
{
    if (isBuilding())
        _photoShares.insert(photo, std::move(share));
}

void BuildOutputs::keepPhotoShareAhead(const QString& photo, PhotoShare share)
{
    if (isBuilding())
        _sharesAhead.insert(photo, std::move(share));
}

void BuildOutputs::takeLook(const std::optional<QList<lq::ConfinedFolder::Entry>>& inputs)
{
    _looked.reset();
    if (!isBuilding() || !inputs)
        return;
    QHash<QString, lq::ConfinedFolder::Status> states;
    states.reserve(inputs->size());
    for (const lq::ConfinedFolder::Entry& entry : *inputs)
        states.insert(entry.name, entry.status);
    _looked = std::move(states);
}

std::optional<lq::ConfinedFolder::Status> BuildOutputs::lookedStatus(const QString& name) const
{
    if (!_looked)
        return std::nullopt;
    const auto found = _looked->constFind(name);
    if (found != _looked->cend())
        return *found;
    lq::ConfinedFolder::Status missing;
    missing.kind = Kind::Missing;
    return missing;
}

void BuildOutputs::photoFilesMayChange()
{
    _looked.reset();
    _sharesAhead.clear();
}

void BuildOutputs::lookAtOutputsAhead(const QStringList& names)
{
    if (!_site || _last.isEmpty())
        return;
    if (!_lastNames) {
        QSet<QString> last;
        for (const std::vector<Output>& outputs : std::as_const(_last))
            for (const Output& output : outputs)
                last.insert(output.name);
        _lastNames = std::move(last);
    }
    // The new build's folder goes aside as the build begins, and is made
    // again as the site's files are copied into it.
    if (!_noNewBuildAhead)
        _noNewBuildAhead = _site->status(generatedFolder).kind == Kind::Missing;
    for (const QString& name : names) {
        const QString below = belowGenerated(name);
        if (below.isEmpty() || !_lastNames->contains(below))
            continue;
        _outputsAhead.insert(below, { stateText(_site->status(_lastBuild + QLatin1Char('/') + below)), *_noNewBuildAhead && !_named.contains(below) });
    }
}

void BuildOutputs::noteNamed(const QString& name)
{
    // Only what comes after a look ahead is told from it.
    if (!_noNewBuildAhead)
        return;
    if (const QString below = belowGenerated(name); !below.isEmpty())
        _named.insert(below);
}

bool BuildOutputs::canTakeOver(const QByteArray& inputs) const
{
    if (!_site)
        return false;
    const auto found = _last.constFind(inputs);
    if (found == _last.cend() || found->empty())
        return false;
    for (const Output& output : *found) {
        if (_kept.value(output.name) == output.state)
            continue;
        const auto ahead = _outputsAhead.constFind(output.name);
        const QByteArray state
            = ahead != _outputsAhead.cend() ? ahead->state : stateText(_site->status(_lastBuild + QLatin1Char('/') + output.name));
        if (state != output.state)
            return false;
    }
    return true;
}

bool BuildOutputs::takeOver(const QByteArray& inputs)
{
    if (!canTakeOver(inputs))
        return false;
    const auto found = _last.constFind(inputs);
    // Whatever the writer is still to put under their names in the new
    // build goes there first, and goes too.
    QStringList targets;
    for (const Output& output : *found)
        targets.append(generatedFolder + QLatin1Char('/') + output.name);
    _writer.waitFor(targets);
    // The outputs stay where they are, untouched (their state on disk, and
    // the digests kept for it, stay valid), and are put in place with the
    // rest of the last build; whatever the new build holds under their
    // names goes, and their folders are made in it.
    for (const Output& output : *found) {
        const QString target = generatedFolder + QLatin1Char('/') + output.name;
        QString why;
        const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
        const QString folder = target.left(slash);
        // A folder of the new build is looked at (or made) once.
        const bool folderThere = _foldersInPlace.contains(folder) || _site->status(folder).kind == Kind::Folder
            || _site->makeFolder(folder, &why);
        // Nothing is under the name in the new build when there was nothing
        // as the build looked ahead and the build put nothing there since.
        const auto ahead = _outputsAhead.constFind(output.name);
        const bool nothingThere = ahead != _outputsAhead.cend() && ahead->nothingInPlace && !_named.contains(output.name);
        if (!folderThere || (!nothingThere && _site->status(target).exists() && !_site->remove(target, &why))) {
            lq::log(QStringLiteral("The last build's ") + output.name + QStringLiteral(" is made again: ") + why);
            return false;
        }
        _foldersInPlace.insert(folder);
    }
    keep(inputs, *found);
    return true;
}

void BuildOutputs::keep(const QByteArray& inputs, const std::vector<Output>& outputs)
{
    std::vector<Output> taken;
    for (const Output& output : outputs) {
        _kept.insert(output.name, output.state);
        taken.push_back({ output.name, QByteArray() });
        _takenOver.append(output.name);
    }
    noteWriter(inputs, taken);
}

void BuildOutputs::noteMade(const QByteArray& inputs, const QStringList& names, bool written)
{
    if (!_site)
        return;
    std::vector<Output> claimed;
    std::vector<Output> made;
    for (const QString& name : names) {
        const QString below = belowGenerated(name);
        if (below.isEmpty())
            continue;
        _made.append(below);
        // What was kept under the name is written over.
        _kept.remove(below);
        claimed.push_back({ below, QByteArray() });
        // What the step did not write it does not make from these inputs;
        // what it handed to the writer it makes.
        if (written || _writer.touches(name) || _site->isFile(name))
            made.push_back(claimed.back());
    }
    noteWriter(inputs, claimed);
    _next[inputs] = std::move(made);
}

void BuildOutputs::noteInputsChangedByStep(const QByteArray& inputs, std::function<std::optional<QByteArray>()> inputsAfter)
{
    if (_site && inputsAfter)
        _changedInputs.emplace_back(inputs, std::move(inputsAfter));
}

void BuildOutputs::noteInputsAsChanged()
{
    for (auto& [inputs, inputsAfter] : std::exchange(_changedInputs, {})) {
        const auto noted = _next.constFind(inputs);
        if (noted == _next.cend())
            continue;
        const std::optional<QByteArray> after = inputsAfter();
        if (!after || *after == inputs || _next.contains(*after))
            continue;
        std::vector<Output> outputs = _next.take(inputs);
        for (const Output& output : outputs)
            if (_writers.value(output.name) == inputs)
                _writers.insert(output.name, *after);
        _next.insert(*after, std::move(outputs));
    }
}

void BuildOutputs::noteWriter(const QByteArray& inputs, const std::vector<Output>& outputs)
{
    for (const Output& output : outputs) {
        if (_noNewBuildAhead)
            _named.insert(output.name);
        // Outputs another step wrote over (or took away) are not what that
        // step's inputs make.
        const auto writer = _writers.constFind(output.name);
        if (writer != _writers.cend() && *writer != inputs)
            _next.remove(*writer);
        _writers.insert(output.name, inputs);
    }
    _next[inputs] = outputs;
}

bool BuildOutputs::writeImageAside(const QByteArray& inputs, const QString& name, const QImage& image, double jpegFactor)
{
    return makeImageAside(inputs, name, [image] { return image; }, jpegFactor);
}

bool BuildOutputs::makeImageAside(const QByteArray& inputs, const QString& name, std::function<QImage()> make, double jpegFactor,
                                  std::function<void()> inTurn)
{
    return makeImageAside(inputs, QStringList { name }, std::move(make), jpegFactor, {}, std::move(inTurn));
}

bool BuildOutputs::makeImageAside(const QByteArray& inputs, const QStringList& names, std::function<QImage()> make,
                                  double jpegFactor, std::function<void()> done, std::function<void()> inTurn)
{
    if (!_site || names.isEmpty())
        return false;
    {
        // A few images wait for a core at most, so that the pictures of a
        // large site are never all held (or decoded) at once.
        QMutexLocker locked(&_lock);
        while (_pending >= aheadLimit())
            _written.wait(&_lock);
        ++_pending;
    }
    _filesWritten += static_cast<int>(names.size());
    for (const QString& name : names)
        noteNamed(name);
    _pool.start([this, site = _site, names, make = std::move(make), jpegFactor, done = std::move(done), inTurn = std::move(inTurn)] {
        QString why;
        const QImage image = make();
        if (image.isNull() && inTurn) {
            // Made in turn on the main thread, from what the model knows then.
            if (done)
                done();
            QMutexLocker locked(&_lock);
            _leftInTurn.append(inTurn);
            --_pending;
            _written.wakeAll();
            return;
        }
        // The bytes follow the first name's extension.
        const QByteArray bytes = lq::imageFileData(image, names.first(), jpegFactor);
        bool written = !bytes.isEmpty();
        if (!written)
            why = QStringLiteral("the picture cannot be encoded");
        QString failed = names.first();
        // Forced to the disk with the whole generated site at the build's end.
        struct stat state {};
        lq::WriteOptions options;
        options.startWriting = true;
        options.written = &state;
        for (const QString& name : names) {
            const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
            written = written && (slash <= 0 || site->makeFolder(name.left(slash), &why))
                && site->writeFileAtomically(name, bytes, &why, options);
            if (!written) {
                failed = name;
                break;
            }
            noteWritten(name, bytes, state);
        }
        if (done)
            done();
        QMutexLocker locked(&_lock);
        if (!written)
            _writeFailures.append(QStringLiteral("error saving file: cannot write ") + site->pathOf(failed) + QStringLiteral(": ") + why);
        --_pending;
        _written.wakeAll();
    });
    // What the step noted before stays noted with what it writes here.
    std::vector<Output> noted = _next.value(inputs);
    for (const QString& name : names) {
        const QString below = belowGenerated(name);
        if (below.isEmpty())
            continue;
        _made.append(below);
        _kept.remove(below);
        noteWriter(inputs, { { below, QByteArray() } });
        std::erase_if(noted, [&](const Output& output) { return output.name == below; });
        noted.push_back({ below, QByteArray() });
        _next[inputs] = noted;
    }
    return true;
}

bool BuildOutputs::writeFileAside(const std::shared_ptr<lq::ConfinedFolder>& folder, const QByteArray& inputs, const QString& name,
    QByteArray bytes, const QString& failure)
{
    if (!_site || !folder)
        return false;
    const qint64 size = bytes.size();
    ++_filesWritten;
    _writer.hand(
        [this, site = folder, name, bytes = std::move(bytes), failure](QString* why) {
            // A build starts its site afresh: most files are new and are
            // written in one go; one already there is replaced whole or not
            // at all. A link on the way, or in the file's place, is never
            // written through. The generated site is forced to the disk at
            // the build's end: its files start on their way as they are
            // written.
            QString reason;
            bool existed = false;
            struct stat state {};
            lq::WriteOptions options;
            options.startWriting = true;
            options.written = &state;
            if (site->writeNewFile(name, bytes, &reason, &existed, options)
                || (existed && site->writeFileAtomically(name, bytes, &reason, options))) {
                noteWritten(name, bytes, state);
                return true;
            }
            *why = failure + QStringLiteral(": ") + reason;
            return false;
        },
        size, { name });
    noteMade(inputs, { name }, true);
    return true;
}

bool BuildOutputs::copyAside(const QString& source, const QString& target, const QString& failure)
{
    if (!_site)
        return false;
    ++_filesWritten;
    noteNamed(target);
    _writer.hand(
        [site = _site, source, target, failure](QString* why) {
            QString reason;
            const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
            if ((slash <= 0 || site->makeFolder(target.left(slash), &reason)) && site->remove(target, &reason)
                && (!site->isFile(source) || site->copyTo(source, *site, target, &reason)))
                return true;
            *why = failure + QStringLiteral(": ") + reason;
            return false;
        },
        0, { source, target });
    return true;
}

bool BuildOutputs::copySupportFileAside(const std::shared_ptr<lq::ConfinedFolder>& folder, const QString& source, const QString& name,
    const QString& failure)
{
    if (!_site || !folder)
        return false;
    const QString placed = placeOf(name);
    ++_filesWritten;
    noteNamed(name);
    _writer.hand(
        [site = folder, source, name, placed, failure](QString* why) {
            // What is there already stays; a link there is never written through.
            QString reason;
            if (site->status(placed).exists() || site->copyIn(source, name, &reason))
                return true;
            *why = failure + QStringLiteral(": ") + reason;
            return false;
        },
        0, { name, placed });
    noteSupportFileInPlace(name);
    return true;
}

void BuildOutputs::noteSupportFileInPlace(const QString& name)
{
    if (!_site)
        return;
    _supportFiles.insert(name);
    noteNamed(name);
}

bool BuildOutputs::keeps(const QString& name) const
{
    return _kept.contains(name);
}

bool BuildOutputs::takenOverInPlace(const QList<lq::ConfinedFolder::Entry>& placed) const
{
    qsizetype found = 0;
    for (const lq::ConfinedFolder::Entry& entry : placed)
        if (entry.kind == Kind::File && _kept.contains(entry.name))
            ++found;
    return found == _kept.size();
}

bool BuildOutputs::isTakenOverFile(const QString& name, const lq::ConfinedFolder::Status& status) const
{
    const auto kept = _kept.constFind(name);
    return kept != _kept.cend() && !kept->isEmpty() && stateText(status) == *kept;
}

bool BuildOutputs::copySiteFiles(const QString& files, QString* error)
{
    if (!_site)
        return false;
    const std::optional<QList<lq::ConfinedFolder::Entry>> entries = _site->list(files, error, true);
    return entries && copySiteFiles(files, *entries, error);
}

bool BuildOutputs::copySiteFiles(const QString& files, const QList<lq::ConfinedFolder::Entry>& entries, QString* error)
{
    if (!_site)
        return false;
    // A folder with an entry listed was read; the others are read again below.
    if (entries.isEmpty() && !_site->list(files, error))
        return false;
    QSet<QString> read;
    for (const lq::ConfinedFolder::Entry& entry : entries)
        if (const qsizetype slash = entry.name.lastIndexOf(QLatin1Char('/')); slash > 0)
            read.insert(entry.name.left(slash));
    // Folders take their permissions once they are filled, as a copy gives them.
    std::vector<std::pair<QString, mode_t>> folders { { generatedFolder, _site->status(files).mode } };
    if (!_site->makeFolder(generatedFolder, error))
        return false;
    // The state of each file of the last build, read in one walk.
    const QHash<QString, QByteArray> last = _lastStates ? *std::exchange(_lastStates, std::nullopt) : statesBelow(_lastBuild);
    for (const lq::ConfinedFolder::Entry& entry : entries) {
        const QString source = files + QLatin1Char('/') + entry.name;
        const QString target = generatedFolder + QLatin1Char('/') + entry.name;
        if (entry.kind == Kind::Folder) {
            // A folder whose files cannot be read fails the copy, as it
            // fails a copy of the whole folder.
            noteNamed(target);
            if ((!read.contains(entry.name) && !_site->list(source, error)) || !_site->makeFolder(target, error))
                return false;
            folders.emplace_back(target, entry.status.mode);
            continue;
        }
        // Links, pipes and devices are left out, as a copy leaves them.
        if (entry.kind != Kind::File)
            continue;
        const QByteArray inputs = this->inputs(QStringLiteral("files")).addFile(source, entry.status).result();
        // Nothing is in the new build yet, and the copy's folder is made:
        // an unchanged copy is simply kept.
        const auto found = _last.constFind(inputs);
        if (found != _last.cend() && found->size() == 1 && found->front().name == entry.name
            && found->front().state == last.value(entry.name)) {
            keep(inputs, *found);
            _copies.insert(entry.name, { inputs, QByteArray() });
            continue;
        }
        noteNamed(target);
        if (!_site->copyTo(source, *_site, target, error))
            return false;
        // One look at the copy tells what it is and the state it is noted with.
        const lq::ConfinedFolder::Status copied = _site->status(target);
        noteMade(inputs, { target }, copied.kind == Kind::File);
        _copies.insert(entry.name, { inputs, stateText(copied) });
    }
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder)
        if (!_site->setMode(folder->first, folder->second & 0777, error))
            return false;
    return true;
}

QHash<QString, QByteArray> BuildOutputs::statesBelow(const QString& folder) const
{
    return statesOf(_site->list(folder, nullptr, true).value_or(QList<lq::ConfinedFolder::Entry>()));
}

QHash<QString, QByteArray> BuildOutputs::statesOf(const QList<lq::ConfinedFolder::Entry>& entries)
{
    QHash<QString, QByteArray> states;
    for (const lq::ConfinedFolder::Entry& entry : entries)
        states.insert(entry.name, stateText(entry.status));
    return states;
}

void BuildOutputs::forgetOverwrittenCopies()
{
    if (!_site || _copies.isEmpty())
        return;
    forgetOverwrittenCopies(_site->list(generatedFolder, nullptr, true).value_or(QList<lq::ConfinedFolder::Entry>()));
}

void BuildOutputs::forgetOverwrittenCopies(const QList<lq::ConfinedFolder::Entry>& built)
{
    if (!_site || _copies.isEmpty())
        return;
    const QHash<QString, QByteArray> placed = statesOf(built);
    for (auto copy = _copies.cbegin(); copy != _copies.cend(); ++copy) {
        // A copy kept from the last build has nothing under its name in this one.
        const bool untouched = copy->state.isEmpty() ? !placed.contains(copy.key()) && _kept.contains(copy.key())
                                                     : placed.value(copy.key()) == copy->state;
        if (!untouched)
            _next.remove(copy->inputs);
    }
}

QString BuildOutputs::placeOf(const QString& name) const
{
    const QString below = belowGenerated(name);
    return !below.isEmpty() && _kept.contains(below) ? _lastBuild + QLatin1Char('/') + below : name;
}

bool BuildOutputs::hasRoomAside(int images) const
{
    if (!_writer.hasRoom())
        return false;
    QMutexLocker locked(&_lock);
    return _pending + images <= aheadLimit();
}

bool BuildOutputs::isWritingAside() const
{
    if (_writer.isBusy())
        return true;
    QMutexLocker locked(&_lock);
    return _pending > 0 || !_leftInTurn.isEmpty();
}

std::function<void()> BuildOutputs::takeLeftInTurn()
{
    QMutexLocker locked(&_lock);
    if (_leftInTurn.isEmpty())
        return std::function<void()>();
    // Made with the decodes of the build's other images.
    return [make = _leftInTurn.takeFirst(), decodes = _decodes] {
        const StoredPictureDecodes::InUse inUse(decodes);
        make();
    };
}

QStringList BuildOutputs::finishWrites()
{
    QStringList failures = _writer.finish();
    QMutexLocker locked(&_lock);
    while (_pending > 0)
        _written.wait(&_lock);
    return std::exchange(_writeFailures, QStringList()) + failures;
}

void BuildOutputs::noteWritten(const QString& name, const QByteArray& bytes, const struct stat& state)
{
    const QString below = belowGenerated(name);
    if (below.isEmpty())
        return;
    Written written;
    lq::ContentDigest::Hex digests = lq::ContentDigest::of(bytes);
    written.md5 = std::move(digests.md5);
    written.sha256 = std::move(digests.sha256);
    written.size = state.st_size;
    written.modifiedNanoseconds = qint64(state.st_mtim.tv_sec) * 1000000000 + state.st_mtim.tv_nsec;
    written.device = state.st_dev;
    written.inode = state.st_ino;
    QMutexLocker locked(&_lock);
    _writtenFiles.insert(below, std::move(written));
}

lq::ContentDigest::Hex BuildOutputs::writtenDigests(const QString& name, const lq::ConfinedFolder::Status& found) const
{
    QMutexLocker locked(&_lock);
    const auto written = _writtenFiles.constFind(name);
    if (written == _writtenFiles.cend() || found.kind != Kind::File || found.size != written->size || found.inode != written->inode
        || found.device != written->device || found.modifiedNanoseconds != written->modifiedNanoseconds)
        return {};
    return { written->md5, written->sha256 };
}

void BuildOutputs::forceAside()
{
    if (!_site || _forcedAside || _filesWritten <= lq::ConfinedFolder::filesForcedOneByOne)
        return;
    _forcedAside = true;
    _writer.hand([this, site = _site](QString* why) {
        {
            // The cores' images go with the writer's files.
            QMutexLocker locked(&_lock);
            while (_pending > 0)
                _written.wait(&_lock);
        }
        QString reason;
        if (site->forceFileSystem(generatedFolder, &reason))
            return true;
        *why = QStringLiteral("error writing the generated site to the disk: ") + reason;
        return false;
    });
}

void BuildOutputs::whenWrittenAside(std::function<void()> wake)
{
    if (!_site || _wakeHanded || !wake)
        return;
    _wakeHanded = true;
    // After everything handed to the writer before it.
    _writer.hand([this, wake = std::move(wake)](QString*) {
        {
            QMutexLocker locked(&_lock);
            while (_pending > 0)
                _written.wait(&_lock);
        }
        wake();
        return true;
    });
}

QStringList BuildOutputs::takeWriteFailures()
{
    QStringList failures = _writer.takeFailures();
    QMutexLocker locked(&_lock);
    return std::exchange(_writeFailures, QStringList()) + failures;
}

QByteArray BuildOutputs::line(const QByteArray& inputs, const Output& output)
{
    return inputs.toHex() + ' ' + output.state + ' ' + output.name.toUtf8().toPercentEncoding("/") + '\n';
}

bool BuildOutputs::record(QString* error)
{
    return record(_site ? _site->list(generatedFolder, nullptr, true) : std::nullopt, error);
}

bool BuildOutputs::record(const std::optional<QList<lq::ConfinedFolder::Entry>>& listed, QString* error)
{
    const std::optional<Record> taken = takeRecord(listed);
    return !taken || writeRecord(*taken, error);
}

std::optional<BuildOutputs::Record> BuildOutputs::takeRecord(const std::optional<QList<lq::ConfinedFolder::Entry>>& listed)
{
    if (!_site)
        return std::nullopt;
    noteInputsAsChanged();
    Record record { _site, std::move(_next), _kept, listed.value_or(QList<lq::ConfinedFolder::Entry>()) };
    abandon();
    return record;
}

qint64 BuildOutputs::Record::heldBytes() const
{
    // A line names the inputs' digest, the state and the name.
    constexpr qint64 aboutALine = 200;
    qint64 lines = 0;
    for (const std::vector<Output>& entry : outputs)
        lines += static_cast<qint64>(entry.size());
    return lines * aboutALine + placed.size() * static_cast<qint64>(sizeof(lq::ConfinedFolder::Entry));
}

QByteArray BuildOutputs::Record::text() const
{
    QByteArray text = recordHeading;
    const QHash<QString, QByteArray> states = statesOf(placed);
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
        // Each output with its state in place; an entry one of whose
        // outputs is gone is left out.
        QByteArray lines;
        bool whole = !it->empty();
        for (const Output& output : *it) {
            const QByteArray state = states.value(output.name);
            // An output taken over is in place in the state it was taken
            // over in, or it changed while the build ran.
            const auto found = kept.constFind(output.name);
            whole = whole && !state.isEmpty() && (found == kept.cend() || found->isEmpty() || *found == state);
            lines += line(it.key(), { output.name, state });
        }
        if (whole)
            text += lines;
    }
    return text;
}

bool BuildOutputs::writeRecord(const Record& record, QString* error)
{
    lq::WriteOptions options;
    options.durable = true;
    return record.site && record.site->writeFileAtomically(fileName(), record.text(), error, options);
}
