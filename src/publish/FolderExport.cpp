#include "publish/FolderExport.h"

#include "model/core/DocumentBase.h"
#include "platform/ConfinedFolder.h"
#include "platform/Log.h"
#include "publish/ChangeSet.h"
#include "publish/DestinationRecords.h"
#include "publish/PublicationMark.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

namespace lq {

namespace {

// What the folder's mark (or the mark of the folder below it at `below`)
// shows; nothing, with why, when it cannot be read.
std::optional<PublicationMark::Reading> readMark(const ConfinedFolder& folder, QString& error, const QString& below = QString())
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

// Writes the id to the folder's mark as every file arrives (XmlBom::placeFile)
// and reads it back; false, with why, unless the folder shows it.
bool writeMark(ConfinedFolder& folder, XmlBom& bom, const QString& id, QString& error)
{
    const QString name = PublicationMark::fileName();
    const ConfinedFolder::Kind there = folder.status(name, &error).kind;
    if (there != ConfinedFolder::Kind::Missing && there != ConfinedFolder::Kind::File && there != ConfinedFolder::Kind::Link) {
        error = folder.pathOf(name) + QStringLiteral(" is no file of this program's, so it is left as it is");
        return false;
    }
    if (!bom.placeFile(name, PublicationMark::contents(id), error))
        return false;
    const std::optional<PublicationMark::Reading> back = readMark(folder, error);
    if (!back || back->shown != PublicationMark::Shown::Id || back->id != id) {
        if (back)
            error = folder.pathOf(name) + QStringLiteral(" does not hold what was written to it");
        return false;
    }
    return true;
}

} // namespace

FolderExport::FolderExport(DocumentBase* document, const ChangeSet& changes, const QString& source, const QString& destination,
    const PublishDestination& identity)
    : _document(document)
    , _changes(changes)
    , _source(source)
    , _destination(destination)
    , _identity(identity)
{
}

FolderExport::~FolderExport() = default;

QString FolderExport::begin(QString* unconfirmed, const std::function<void()>& settled)
{
    if (!_changes.bom)
        return QStringLiteral("Nothing to export");
    QString error;
    const std::shared_ptr<ConfinedFolder> folder = XmlBom::openDestination(_destination, error);
    if (!folder) {
        log(error);
        return error;
    }
    // The record stands only while the folder shows the mark it was kept with.
    const std::optional<PublicationMark::Reading> reading = readMark(*folder, error);
    if (!reading) {
        error = QStringLiteral("The mark of the publications in ") + _destination + QStringLiteral(" cannot be read, so nothing was changed: ")
            + error;
        log(error);
        return error;
    }
    QString why;
    const bool confirmed = _changes.confirm(*reading, _destination, &why);
    if (!why.isEmpty()) {
        log(why);
        if (unconfirmed)
            *unconfirmed = why;
    }
    // A folder below that holds another publication's mark is left alone;
    // its marks are read only when the run changes something.
    if (!_changes.isEmpty()) {
        QHash<QString, PublicationMark::Reading> marks;
        for (const ChangeSet::Folder& below : _changes.changedFolders()) {
            QString unread;
            if (const std::optional<PublicationMark::Reading> shown = readMark(*folder, unread, below.path))
                marks.insert(below.path, *shown);
        }
        const QStringList own = _document ? DestinationRecords(_document->siteFolder()).heldMarks() : QStringList();
        for (const QString& left : _changes.leaveForeignFolders(marks, own)) {
            _leftAlone.append(PublicationMark::leftAloneLine(_destination, XmlD::shownName(left)));
            log(_leftAlone.last());
        }
    }
    if (settled)
        settled();
    // Nothing to change (and no copy a killed export left to take away):
    // the folder and the record stay as they are.
    if (_changes.isEmpty()
        && !(_document && DestinationRecords(_document->siteFolder()).hasTemporaries(DestinationRecords::Temporaries::Export)))
        return QString();
    if (!PublicationMark::isId(_mark))
        _mark = PublicationMark::newId();
    XmlBom* bom = _changes.bom;
    bom->setRootSource(_source);
    bom->setRootDest(_destination);
    bom->setDestinationFolder(folder);
    // The names of the copy's temporary files are the site's to keep: the
    // destination's names are the user's.
    if (_document)
        bom->setTemporaryRecord(_document->siteFolder(), _identity.isEmpty() ? PublishDestination::named(_destination) : _identity);
    // Before the first change, the record of the new id: true of the folder
    // under the old mark and the new one, whatever the copy then changes.
    if (_document)
        _document->setLastXmlD(_changes.recordBeforeChanges().get(), _identity.identity(),
            PublicationMark::ids(_mark, confirmed ? reading->id : QString()));
    if (!writeMark(*folder, *bom, _mark, error)) {
        error = QStringLiteral("The mark of the publications in ") + _destination
            + QStringLiteral(" cannot be written, so nothing was changed: ") + error;
        log(error);
        return error;
    }
    _copy = bom->prepareCopy(error);
    if (!_copy) {
        // The folders themselves failed: the stored tree stays.
        log(error);
        return error;
    }
    return QString();
}

QString FolderExport::end(const FolderCopy::Outcome& outcome, bool stopped)
{
    // Nothing was changed: the record stays as it is.
    if (!_copy)
        return QString();
    XmlBom* bom = _changes.bom;
    const QString error = bom->endCopy(outcome);
    _copy.reset();
    if (!error.isEmpty())
        log(error);
    if (_changes.current && _document) {
        std::shared_ptr<XmlD> stored;
        if (stopped) {
            stored = arrivedTree(outcome);
        } else {
            // The stored tree claims only what arrived.
            stored = std::dynamic_pointer_cast<XmlD>(_changes.current->copyWithZone());
            for (const QString& path : bom->failedFiles())
                stored->removeFileMd5(path, QString());
        }
        _document->setLastXmlD(stored.get(), _identity.identity(), _mark);
    }
    return error;
}

std::shared_ptr<XmlD> FolderExport::arrivedTree(const FolderCopy::Outcome& outcome) const
{
    // What the destination held before, as far as its mark confirmed it.
    std::shared_ptr<XmlD> tree = _changes.lastPublished ? std::dynamic_pointer_cast<XmlD>(_changes.lastPublished->copyWithZone()) : nullptr;
    if (!tree)
        tree = XmlD::create();
    QHash<QString, QString> digests;
    if (XmlD* additions = _changes.bom->addFiles())
        additions->forEachEntry([&](const DigestEntry& entry) {
            if (entry.file)
                digests.insert(entry.path, entry.file->md5());
        });
    QList<std::pair<QString, QString>> arrived;
    for (const QString& path : outcome.copied)
        arrived.append({ path, digests.value(path) });
    tree->addFilesMd5(arrived);
    for (const QString& path : outcome.removed)
        tree->removeFileMd5(path, QString());
    return tree;
}

QString exportChangesToFolder(DocumentBase* document, ChangeSet& changes, const QString& source, const QString& destination,
    const PublishDestination& identity, QString* unconfirmed, const std::function<void()>& settled)
{
    FolderExport run(document, changes, source, destination, identity);
    const std::function<void()> told = settled ? [&] {
        changes = run.changes();
        settled();
    } : std::function<void()>();
    QString error = run.begin(unconfirmed, told);
    changes = run.changes();
    if (!error.isEmpty() || !run.copy())
        return error;
    const FolderCopy::Outcome outcome = run.copy()->runAll();
    for (const QString& line : outcome.logLines)
        log(line);
    error = run.end(outcome, false);
    changes = run.changes();
    return error;
}

} // namespace lq
