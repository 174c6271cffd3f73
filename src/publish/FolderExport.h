#pragma once

#include "publish/FolderCopy.h"
#include "publish/PublishDestination.h"

#include <QHash>
#include <QString>

#include <memory>

class DocumentBase;
class XmlBom;

namespace lq {

class ConfinedFolder;

// The copy of a publication into a folder on this computer: the change
// set's additions copied from the source folder into the destination
// folder, each to a temporary name of ours first and renamed into place,
// and its removals deleted there. The steps before it (the folder's mark
// read and written, the records) are the publication's run's
// (PublicationRun, FolderSteps).
//
// It goes in three parts, so that the copy may run a part at a time off the
// window's thread: begin and end on the window's thread, the copy between
// them wherever its owner runs it. The names of the copy's temporary files
// are the site's to keep (the records of the destination named by
// identity: the folder itself when it is empty).
class FolderExport {
public:
    // `destination` is the folder at `destinationPath`, opened.
    FolderExport(DocumentBase* document, XmlBom* bom, const QString& source, const QString& destinationPath,
        std::shared_ptr<ConfinedFolder> destination, const PublishDestination& identity);
    ~FolderExport();
    FolderExport(const FolderExport&) = delete;
    FolderExport& operator=(const FolderExport&) = delete;

    // The change set takes its folders and the record of its temporary
    // names; nothing is changed yet.
    void setUp();
    // Writes the bytes under the name at the top of the destination as
    // every file arrives (XmlBom::placeFile).
    bool placeFile(const QString& name, const QByteArray& bytes, QString& error);
    // The copy made ready: answers "" or the error text, after which
    // nothing is copied.
    QString begin();
    // The copy to do between begin and end, or nothing.
    FolderCopy* copy() const { return _copy.get(); }
    // Takes in what the copy did (all of it, or up to where it was
    // stopped). Answers "" on success, else the error text.
    QString end(const FolderCopy::Outcome& outcome);
    // The digest the change set gives a file it copies.
    QString digestOf(const QString& path) const { return _digests.value(path); }
    // The files the copy could not copy, with why.
    const FileFailures& failures() const;

private:
    DocumentBase* _document;
    XmlBom* _bom;
    QString _source;
    QString _destinationPath;
    std::shared_ptr<ConfinedFolder> _destination;
    PublishDestination _identity;
    QHash<QString, QString> _digests;
    std::unique_ptr<FolderCopy> _copy;
};

} // namespace lq
