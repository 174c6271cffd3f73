#pragma once

#include "publish/FolderCopy.h"
#include "publish/PublicationRun.h"
#include "publish/PublishDestination.h"

#include <QString>

#include <memory>

class DocumentBase;

namespace lq {

class ConfinedFolder;
class FolderExport;

// The steps of a publication into a folder on this computer, as the run
// (PublicationRun) calls them: the folder opened through the one gateway,
// its mark read, the marks of the folders below read, the copy's temporary
// names recorded, the folder's mark written as every file arrives
// (XmlBom::placeFile) and read back, and the copy made ready
// (FolderExport). How the copy runs, and what is told, is the owner's: the
// folder road runs it a part at a time off the window's thread,
// exportChangesToFolder at once.
class FolderSteps : public PublicationRun::Road {
public:
    FolderSteps(PublicationRun& run, DocumentBase* document, const QString& source, const QString& destination,
        const PublishDestination& identity);
    ~FolderSteps() override;

    // The copy, once the folder shows the run's new id.
    FolderExport* exporting() const { return _export.get(); }
    FolderCopy* copy() const;
    const QString& destination() const { return _destination; }

    // What a part of the copy did goes to the run: each file that arrived,
    // was removed, failed, or was left as not the site's.
    void takeOutcome(const FolderCopy::Outcome& part);
    // The copy ended (all of it, or up to where it stopped): the temporary
    // names still there stay on record. Once; nothing when there was none.
    void endCopy();

protected:
    void readMark() override;
    void readFolderMarks(const QList<ChangeSet::Folder>& folders) override;
    Preparation prepareChanges() override;
    void writeMark(const QString& id) override;
    // Nothing to change: the run ends with the folder as it was.
    void endUnchanged() override;

    // The run stopped for the reason given (logged already), before its
    // copy; the run is ended next.
    virtual void stopped(const QString& error) { (void)error; }

    PublicationRun& _run;

private:
    void stop(const QString& error);

    DocumentBase* _document;
    QString _source;
    QString _destination;
    PublishDestination _identity;
    std::shared_ptr<ConfinedFolder> _folder;
    std::unique_ptr<FolderExport> _export;
    // What the copy did so far.
    FolderCopy::Outcome _outcome;
};

// A whole publication into the folder at once, the folder road's steps
// without a window: the changes as the destination's mark settles them are
// left in `changes`. Answers "" on success, else the error text (also
// written to the log).
QString exportChangesToFolder(DocumentBase* document, ChangeSet& changes, const QString& source, const QString& destination,
    const PublishDestination& identity);

} // namespace lq
