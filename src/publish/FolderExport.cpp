#include "publish/FolderExport.h"

#include "model/core/DocumentBase.h"
#include "platform/ConfinedFolder.h"
#include "platform/Log.h"
#include "publish/ChangeSet.h"
#include "publish/DestinationRecords.h"
#include "publish/PublicationMark.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

namespace lq {

namespace {

// What the folder's mark shows; nothing, with why, when it cannot be read.
std::optional<PublicationMark::Reading> readMark(const ConfinedFolder& folder, QString& error)
{
    const QString name = PublicationMark::fileName();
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

// Writes the id straight over the folder's mark (a half-written mark shows
// no id) and reads it back; false, with why, unless the folder shows it.
bool writeMark(ConfinedFolder& folder, const QString& id, QString& error)
{
    const QString name = PublicationMark::fileName();
    const ConfinedFolder::Kind there = folder.status(name, &error).kind;
    if (there != ConfinedFolder::Kind::Missing && there != ConfinedFolder::Kind::File && there != ConfinedFolder::Kind::Link) {
        error = folder.pathOf(name) + QStringLiteral(" is no file of this program's, so it is left as it is");
        return false;
    }
    if (there != ConfinedFolder::Kind::Missing && !folder.remove(name, &error))
        return false;
    if (!folder.writeNewFile(name, PublicationMark::contents(id), &error, nullptr, { .durable = true }))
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

QString exportChangesToFolder(DocumentBase* document, ChangeSet& changes, const QString& source, const QString& destination,
    const PublishDestination& identity, QString* unconfirmed, const std::function<void()>& settled)
{
    if (!changes.bom)
        return QStringLiteral("Nothing to export");
    QString error;
    const std::shared_ptr<ConfinedFolder> folder = XmlBom::openDestination(destination, error);
    if (!folder) {
        log(error);
        return error;
    }
    // The record stands only while the folder shows the mark it was kept with.
    const std::optional<PublicationMark::Reading> reading = readMark(*folder, error);
    if (!reading) {
        error = QStringLiteral("The mark of the publications in ") + destination + QStringLiteral(" cannot be read, so nothing was changed: ")
            + error;
        log(error);
        return error;
    }
    QString why;
    changes.confirm(*reading, destination, &why);
    if (!why.isEmpty()) {
        log(why);
        if (unconfirmed)
            *unconfirmed = why;
    }
    if (settled)
        settled();
    // Nothing to change (and no copy a killed export left to take away):
    // the folder and the record stay as they are.
    if (changes.isEmpty()
        && !(document && DestinationRecords(document->siteFolder()).hasTemporaries(DestinationRecords::Temporaries::Export)))
        return QString();
    const QString mark = PublicationMark::newId();
    if (!writeMark(*folder, mark, error)) {
        error = QStringLiteral("The mark of the publications in ") + destination + QStringLiteral(" cannot be written, so nothing was changed: ")
            + error;
        log(error);
        return error;
    }
    XmlBom* bom = changes.bom;
    bom->setRootSource(source);
    bom->setRootDest(destination);
    bom->setDestinationFolder(folder);
    // The names of the copy's temporary files are the site's to keep: the
    // destination's names are the user's.
    if (document)
        bom->setTemporaryRecord(document->siteFolder(), identity.isEmpty() ? PublishDestination::named(destination) : identity);
    error = bom->createFiles();
    if (!error.isEmpty())
        log(error);
    if (!error.isEmpty() && bom->failedFiles().isEmpty())
        return error;   // the folders themselves failed: the stored tree stays
    if (changes.current && document) {
        // The stored tree claims only what arrived.
        XmlBasePtr stored = changes.current->copyWithZone();
        auto* tree = XmlD::cast(stored.get());
        for (const QString& path : bom->failedFiles())
            tree->removeFileMd5(path, QString());
        document->setLastXmlD(tree, identity.identity(), mark);
    }
    return error;
}

} // namespace lq
