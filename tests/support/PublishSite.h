#pragma once

// A site folder with a generated "homepage" folder and a document that lists
// it, stores its last published tree and keeps its Activity lines: what the
// uploader needs of a site document.
#include "publish/DestinationRecords.h"
#include "platform/ConfinedFolder.h"
#include "publish/DigestListing.h"
#include "publish/FolderSteps.h"
#include "publish/PublicationMark.h"
#include "publish/SendController.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

#include "support/FakeDocument.h"
#include "support/HelperTools.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

// The record of the last publication kept in the site folder at the path,
// for the one destination of a test's site: stored (with no mark, as a
// record no destination confirms), and read back (nothing when there is
// none or it is not used, and then why).
inline bool storeRecordIn(const QString& site, XmlD* tree)
{
    return tree && DestinationRecords(lq::ConfinedFolder::open(site)).storeLastPublished(PublishDestination(), *tree, QString());
}
inline std::shared_ptr<XmlD> recordIn(const QString& site, QString* why = nullptr)
{
    return DestinationRecords(lq::ConfinedFolder::open(site)).lastPublished(PublishDestination(), why).tree;
}

// Exports the document's generated site (at `homepage`) into the folder,
// the changes since the last export to the destination as the publisher
// makes them, or every file; answers the error, or "".
inline QString exportToFolder(DocumentBase& document, const PublishDestination& destination, const QString& homepage, const QString& folder,
    bool onlyChanges = true)
{
    QString error;
    ChangeSet changes = SendController::changesToPublish(&document, destination, false, &error);
    if (!changes.bom)
        return error;
    if (!onlyChanges)
        changes = changes.unconfirmed();
    return lq::exportChangesToFolder(&document, changes, homepage, folder, destination);
}

class PublishDocument : public FakeDocument {
public:
    explicit PublishDocument(const QString& path)
        : siteFolder(path)
    {
        folder = lq::ConfinedFolder::open(path);
    }
    void addActivityString(const QString& line) override { activity.append(line); }
    std::shared_ptr<XmlD> createXmlD(const QString& path) override
    {
        return lq::createXmlD(path.isEmpty() ? siteFolder + QStringLiteral("/homepage/") : path);
    }
    QList<FileDigest> fileDigests(const QString& folder) override { return lq::fileDigests(createXmlD(folder).get()); }
    // The site has one destination: every record is its record.
    std::shared_ptr<XmlD> lastXmlD(const QString& = QString(), QString* refusal = nullptr, QString* mark = nullptr) override
    {
        const DestinationRecords::LastPublication last = DestinationRecords(folder).lastPublished(PublishDestination(), refusal);
        if (mark)
            *mark = last.mark;
        return last.tree;
    }
    void setLastXmlD(XmlD* tree, const QString& = QString(), const QString& mark = QString()) override
    {
        ++stores;
        activity.append(QStringLiteral("lastXmlD: ") + (tree ? tree->createXml() : QString()));
        if (tree)
            DestinationRecords(folder).storeLastPublished(PublishDestination(), *tree, mark);
    }
    // The stored tree's XML, or "" when none is stored.
    QString lastbom() const
    {
        const std::shared_ptr<XmlD> stored = DestinationRecords(folder).lastPublished(PublishDestination()).tree;
        return stored ? stored->createXml() : QString();
    }
    // Where the record of the last publication is kept.
    QString recordPath() const { return siteFolder + QLatin1Char('/') + DestinationRecords::recordName(PublishDestination()); }

    QString siteFolder;
    QStringList activity;
    int stores = 0;
};

struct PublishSite {
    QTemporaryDir dir;
    PublishDocument document { dir.path() };

    PublishSite() { useBuiltHelperTools(); }
    QString homepage() const { return dir.path() + QStringLiteral("/homepage"); }
    void write(const QString& path, const QByteArray& bytes) { writeAll(homepage() + QLatin1Char('/') + path, bytes); }

    // The change set from the stored tree to the generated folder, and the current tree.
    std::shared_ptr<XmlBom> changes(std::shared_ptr<XmlD>* current)
    {
        *current = document.createXmlD(QString());
        std::shared_ptr<XmlD> last = document.lastXmlD();
        auto bom = XmlBom::createWithSourceDest(current->get(), last.get());
        bom->setRootSource(homepage());
        return bom;
    }
};

// The relative paths of every file below the folder, sorted.
inline QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The files below a destination's folder and their sizes, as one look at
// the folder while a publication goes on sees them. A listing and the
// sizes read after it are two moments: a temporary file renamed into place
// between them is listed under neither name with its bytes (its old name
// reads as missing, its new one was not listed). The folder is looked at
// again until every file listed was still there when its size was read,
// so that, while the folder's files only grow or move into place, a look
// holds at least what the folder held when it began.
struct FolderLook {
    QMap<QString, qint64> sizes; // relative path: bytes
    qint64 bytes = 0;
};
inline FolderLook lookAtFolder(const QString& folder)
{
    FolderLook look;
    for (int tries = 0; tries < 100; ++tries) {
        look = FolderLook();
        bool whole = true;
        for (const QString& file : filesBelow(folder)) {
            const QFileInfo info(folder + QLatin1Char('/') + file);
            if (!info.exists()) {
                whole = false;
                break;
            }
            look.sizes.insert(file, info.size());
            look.bytes += info.size();
        }
        if (whole)
            break;
    }
    return look;
}

// The files of a generated site as its destination holds them: with the
// mark the publications leave at its top.
inline QStringList withMark(QStringList files)
{
    files.append(PublicationMark::fileName());
    files.sort();
    return files;
}

// Whether every file of the first folder is in the second with the same bytes.
inline bool sameFiles(const QString& from, const QString& to)
{
    for (const QString& file : filesBelow(from)) {
        if (readAll(from + QLatin1Char('/') + file) != readAll(to + QLatin1Char('/') + file))
            return false;
    }
    return true;
}
