/*
 * Drives one folder export through its XmlBom change set. setUp gives the change set the source
 * and destination folders and the record of temporary names, and keeps the MD5 digest of each
 * added file by path. begin asks the change set to prepare the copy, and end hands it the copy's
 * outcome. Calls go setUp, then begin, then end.
 */
#include "publish/FolderExport.h"

#include "model/core/DocumentBase.h"
#include "platform/ConfinedFolder.h"
#include "platform/Log.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

namespace lq {

FolderExport::FolderExport(DocumentBase* document, XmlBom* bom, const QString& source, const QString& destinationPath,
    std::shared_ptr<ConfinedFolder> destination, const PublishDestination& identity)
    : _document(document)
    , _bom(bom)
    , _source(source)
    , _destinationPath(destinationPath)
    , _destination(std::move(destination))
    , _identity(identity)
{
}

FolderExport::~FolderExport() = default;

void FolderExport::setUp()
{
    _bom->setRootSource(_source);
    _bom->setRootDest(_destinationPath);
    _bom->setDestinationFolder(_destination);
    // The names of the copy's temporary files are the site's to keep: the
    // destination's names are the user's.
    if (_document)
        _bom->setTemporaryRecord(_document->siteFolder(), _identity.isEmpty() ? PublishDestination::named(_destinationPath) : _identity);
    // Emptied first, so a repeated setUp holds only the current additions' digests.
    _digests.clear();
    if (XmlD* additions = _bom->addFiles())
        additions->forEachEntry([&](const DigestEntry& entry) {
            // An entry without a file gets no digest, so digestOf answers "" for its path.
            if (entry.file)
                _digests.insert(entry.path, entry.file->md5());
        });
}

bool FolderExport::placeFile(const QString& name, const QByteArray& bytes, QString& error)
{
    return _bom->placeFile(name, bytes, error);
}

QString FolderExport::begin()
{
    QString error;
    _copy = _bom->prepareCopy(error);
    if (!_copy)
        log(error);
    return _copy ? QString() : error;
}

QString FolderExport::end(const FolderCopy::Outcome& outcome)
{
    // No copy means begin failed or end already ran: answers "" without touching the change set.
    if (!_copy)
        return QString();
    const QString error = _bom->endCopy(outcome);
    // Released after endCopy, so a second end answers "" and copy() answers null.
    _copy.reset();
    if (!error.isEmpty())
        log(error);
    return error;
}

const FileFailures& FolderExport::failures() const
{
    return _bom->failures();
}

} // namespace lq
