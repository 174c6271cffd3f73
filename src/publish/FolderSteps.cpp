#include "publish/FolderSteps.h"

#include "model/core/DocumentBase.h"
#include "platform/ConfinedFolder.h"
#include "platform/Log.h"
#include "publish/DestinationRecords.h"
#include "publish/FolderExport.h"
#include "publish/PublicationMark.h"
#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

#include <optional>

namespace lq {

namespace {

// What the folder's mark (or the mark of the folder below it at `below`)
// shows; nothing, with why, when it cannot be read.
std::optional<PublicationMark::Reading> markOf(const ConfinedFolder& folder, QString& error, const QString& below = QString())
{
    const QString name = below.isEmpty() ? PublicationMark::fileName() : below + QLatin1Char('/') + PublicationMark::fileName();
    const ConfinedFolder::Status there = folder.status(name, &error);
    switch (there.kind) {
    case ConfinedFolder::Kind::Missing: return PublicationMark::Reading();
    case ConfinedFolder::Kind::File: break;
    case ConfinedFolder::Kind::Refused: return std::nullopt;
    default: return PublicationMark::Reading { PublicationMark::Shown::Other, QString() };
    }
    if (there.size > PublicationMark::LongestMark)
        return PublicationMark::Reading { PublicationMark::Shown::Other, QString() };
    const std::optional<QByteArray> bytes = folder.readFile(name, PublicationMark::LongestMark, &error);
    if (!bytes)
        return std::nullopt;
    return PublicationMark::read(*bytes);
}

} // namespace

FolderSteps::FolderSteps(PublicationRun& run, DocumentBase* document, const QString& source, const QString& destination,
    const PublishDestination& identity)
    : _run(run)
    , _document(document)
    , _source(source)
    , _destination(destination)
    , _identity(identity)
{
}

FolderSteps::~FolderSteps() = default;

FolderCopy* FolderSteps::copy() const
{
    return _export ? _export->copy() : nullptr;
}

void FolderSteps::stop(const QString& error)
{
    log(error);
    stopped(error);
    _run.end({ .how = PublicationRun::How::Stopped, .message = error, .retryHelps = false });
}

void FolderSteps::readMark()
{
    _export.reset();
    if (!_run.changes().bom) {
        stop(QStringLiteral("Nothing to export"));
        return;
    }
    QString error;
    _folder = XmlBom::openDestination(_destination, error);
    if (!_folder) {
        stop(error);
        return;
    }
    // The record stands only while the folder shows the mark it was kept with.
    const std::optional<PublicationMark::Reading> reading = markOf(*_folder, error);
    if (!reading) {
        stop(QStringLiteral("The mark of the publications in ") + _destination + QStringLiteral(" cannot be read, so nothing was changed: ") + error);
        return;
    }
    _run.markRead(*reading);
}

void FolderSteps::readFolderMarks(const QList<ChangeSet::Folder>& folders)
{
    QHash<QString, PublicationMark::Reading> marks;
    for (const ChangeSet::Folder& below : folders) {
        QString unread;
        if (const std::optional<PublicationMark::Reading> shown = markOf(*_folder, unread, below.path))
            marks.insert(below.path, *shown);
    }
    _run.folderMarksRead(marks);
}

PublicationRun::Road::Preparation FolderSteps::prepareChanges()
{
    // Nothing to change (and no copy a killed export left to take away):
    // the folder and the record stay as they are.
    if (_run.changes().isEmpty()
        && !(_document && DestinationRecords(_document->siteFolder()).hasTemporaries(DestinationRecords::Temporaries::Export)))
        return Preparation::Nothing;
    _export = std::make_unique<FolderExport>(_document, _run.changes().bom, _source, _destination, _folder, _identity);
    _export->setUp();
    return Preparation::Ready;
}

void FolderSteps::writeMark(const QString& id)
{
    // Written as every file arrives and read back: the folder must show it.
    const QString name = PublicationMark::fileName();
    QString error;
    const ConfinedFolder::Kind there = _folder->status(name, &error).kind;
    bool written = false;
    if (there != ConfinedFolder::Kind::Missing && there != ConfinedFolder::Kind::File && there != ConfinedFolder::Kind::Link) {
        error = _folder->pathOf(name) + QStringLiteral(" is no file of this program's, so it is left as it is");
    } else if (_export->placeFile(name, PublicationMark::contents(id), error)) {
        const std::optional<PublicationMark::Reading> back = markOf(*_folder, error);
        written = back && back->shown == PublicationMark::Shown::Id && back->id == id;
        if (back && !written)
            error = _folder->pathOf(name) + QStringLiteral(" does not hold what was written to it");
    }
    if (!written) {
        stop(QStringLiteral("The mark of the publications in ") + _destination + QStringLiteral(" cannot be written, so nothing was changed: ")
            + error);
        return;
    }
    // The folders themselves failed: the record stored before stays.
    if (const QString refused = _export->begin(); !refused.isEmpty()) {
        stop(refused);
        return;
    }
    _outcome = FolderCopy::Outcome();
    _run.markShown();
}

void FolderSteps::endUnchanged()
{
    _run.end({});
}

void FolderSteps::takeOutcome(const FolderCopy::Outcome& part)
{
    _outcome.add(part);
    for (const QString& path : part.copied)
        _run.arrived(path, _export->digestOf(path));
    for (const QString& path : part.removed)
        _run.removed(path);
    // A copy that failed left its name as it was: the file goes beside its
    // place first and is renamed there whole or not at all, and every
    // failure comes before that rename or is its own.
    for (const FileFailure& failure : part.failures) {
        _run.failed(failure.path, false, copyFailureMessage(failure));
        _run.untouched(failure.path);
    }
    // A folder where a dropped file was is the user's: it stays, and is said.
    for (const QString& path : part.foldersLeft)
        _run.failed(path, true, folderNotRemovedMessage(path));
    for (const QString& path : part.notOurs)
        _run.notOurs(path);
    for (const FileFailure& unread : part.notReadBack)
        _run.notReadBack(unread.path, unread.why);
    for (const FileFailure& refused : part.removalFailures)
        _run.failed(refused.path, true, removalFailureMessage(refused));
}

void FolderSteps::endCopy()
{
    if (_export && _export->copy())
        _export->end(_outcome);
}

namespace {

// The folder road's steps at once, the copy whole, without a window.
class ExportAtOnce final : public FolderSteps {
public:
    using FolderSteps::FolderSteps;
    QString error;

protected:
    void changesSettled(const ChangeSet&, bool) override { }
    void stopped(const QString& why) override { error = why; }
    void applyChanges(const ChangeSet&) override
    {
        // Every file may be copied or removed from now on, as the folder
        // road says of each part before it copies it.
        for (const FolderCopy::Step& step : copy()->steps())
            if (step.kind == FolderCopy::Step::Kind::File || step.kind == FolderCopy::Step::Kind::Remove)
                _run.underWay(step.path, step.kind == FolderCopy::Step::Kind::Remove);
        const FolderCopy::Outcome outcome = copy()->runAll();
        for (const QString& line : outcome.logLines)
            log(line);
        takeOutcome(outcome);
        endCopy();
        if (!exporting()->failures().isEmpty()) {
            QStringList failed;
            for (const FileFailure& failure : exporting()->failures())
                failed.append(failure.path);
            error = QStringLiteral("Could not copy: ") + failed.join(QStringLiteral(", "));
        }
        _run.end({});
    }
};

} // namespace

QString exportChangesToFolder(DocumentBase* document, ChangeSet& changes, const QString& source, const QString& destination,
    const PublishDestination& identity)
{
    PublicationRun run;
    ExportAtOnce steps(run, document, source, destination, identity);
    PublicationRun::Records records;
    records.document = document;
    records.destination = identity;
    records.shown = destination;
    records.localFolder = source;
    records.activity = [](const QString& line) { log(line); };
    run.begin(steps, changes, records);
    changes = run.changes();
    return steps.error;
}

} // namespace lq
