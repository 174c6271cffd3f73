#include "publish/ChangeSet.h"

#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include <QHash>
#include <QSet>

#include <algorithm>

bool ChangeSet::isEmpty() const
{
    return !bom || ((!bom->addFiles() || bom->addFiles()->fileCount() == 0) && (!bom->removeFiles() || bom->removeFiles()->fileCount() == 0));
}

namespace {

std::shared_ptr<XmlD> copied(XmlD* tree)
{
    return tree ? std::dynamic_pointer_cast<XmlD>(tree->copyWithZone()) : nullptr;
}

} // namespace

ChangeSet ChangeSet::kept() const
{
    ChangeSet own = *this;
    if (made || !bom)
        return own;
    own.made = XmlBom::create();
    own.made->setRootSource(bom->rootSource());
    own.made->setRootDest(bom->rootDest());
    own.made->setAddFiles(copied(bom->addFiles()));
    own.made->setRemoveFiles(copied(bom->removeFiles()));
    own.bom = own.made.get();
    return own;
}

ChangeSet ChangeSet::unconfirmed() const
{
    ChangeSet everything;
    everything.made = XmlBom::createWithSourceDest(current.get(), nullptr);
    everything.made->setRootSource(bom ? bom->rootSource() : QString());
    everything.bom = everything.made.get();
    everything.current = current;
    return everything;
}

bool ChangeSet::confirm(const PublicationMark::Reading& reading, const QString& destination, QString* why)
{
    if (PublicationMark::confirms(lastMark, reading))
        return true;
    // A destination never published to from this site has no record to confirm.
    if (why && lastPublished)
        *why = PublicationMark::unconfirmedLine(destination, lastMark, reading);
    *this = unconfirmed();
    return false;
}

QList<ChangeSet::Change> ChangeSet::changesInOrder() const
{
    QList<Change> changes;
    for (const bool removal : { true, false }) {
        XmlD* tree = !bom ? nullptr : removal ? bom->removeFiles() : bom->addFiles();
        if (tree)
            tree->forEachEntry([&](const DigestEntry& entry) {
                if (entry.file)
                    changes.append({ entry.path, removal, removal ? QString() : entry.file->md5(), removal ? QString() : entry.file->sha256() });
            });
    }
    return changes;
}

void ChangeSet::holdWhileChanging(XmlD& record, const QList<Change>& changes, const QHash<QString, qint64>& sizes)
{
    QList<std::pair<QString, FileProof>> proofs;
    QStringList removals;
    for (const Change& change : changes) {
        if (change.removal)
            removals.append(change.path);
        else
            proofs.append({ change.path, FileProof { change.md5, sizes.value(change.path, -1), change.sha256 } });
    }
    // One file is found by a search of its folders; many, through one
    // index of each folder's names.
    if (proofs.size() == 1)
        record.holdOnProof(proofs.first().first, proofs.first().second);
    else if (!proofs.isEmpty())
        record.holdOnProofs(proofs);
    QHash<QString, XmlF*> held;
    if (removals.size() > 1)
        record.forEachEntry([&](const DigestEntry& entry) {
            if (entry.file && !held.contains(entry.path))
                held.insert(entry.path, entry.file);
        });
    for (const QString& path : std::as_const(removals)) {
        XmlF* file = removals.size() > 1 ? held.value(path) : record.fileAt(path);
        if (file && !file->heldOnProof())
            file->setMd5(XmlF::unknownContent());
    }
}

QList<ChangeSet::Folder> ChangeSet::changedFolders() const
{
    // Only a folder that holds a file the run sends or removes, itself or
    // below it: the change trees keep every folder of the site, and one
    // with nothing to change costs a read for nothing.
    QList<Folder> folders;
    QSet<QString> seen;
    for (XmlD* tree : { bom ? bom->removeFiles() : nullptr, bom ? bom->addFiles() : nullptr }) {
        if (!tree)
            continue;
        QList<Folder> above;
        tree->forEachEntry([&](const DigestEntry& entry) {
            // The walk goes depth first: the folders still above this entry.
            while (!above.isEmpty() && !entry.path.startsWith(above.last().path + QLatin1Char('/')))
                above.removeLast();
            if (entry.folder) {
                above.append({ entry.path, entry.address });
                return;
            }
            for (const Folder& folder : std::as_const(above)) {
                if (!seen.contains(folder.path)) {
                    seen.insert(folder.path);
                    folders.append(folder);
                }
            }
        });
    }
    // Each before those below it, whichever tree named it first.
    std::stable_sort(folders.begin(), folders.end(),
        [](const Folder& a, const Folder& b) { return a.path.count(QLatin1Char('/')) < b.path.count(QLatin1Char('/')); });
    return folders;
}

namespace {

// Takes the folder at the path (and all below it) out of the tree.
void takeOut(XmlD* tree, const QString& path)
{
    XmlD* parent = tree;
    const QStringList names = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; parent && i + 1 < names.size(); ++i)
        parent = parent->folderNamed(names[i]);
    if (XmlD* folder = parent ? parent->folderNamed(names.last()) : nullptr)
        parent->removeChild(folder);
}

bool isBelowAny(const QString& path, const QStringList& folders)
{
    for (const QString& folder : folders)
        if (path.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

} // namespace

QStringList ChangeSet::leaveForeignFolders(const QHash<QString, PublicationMark::Reading>& marks, const QStringList& own)
{
    QStringList left;
    for (const Folder& folder : changedFolders()) {
        if (isBelowAny(folder.path, left))
            continue;
        const PublicationMark::Reading reading = marks.value(folder.path);
        if (reading.shown != PublicationMark::Shown::Id || own.contains(reading.id))
            continue;
        left.append(folder.path);
    }
    if (left.isEmpty())
        return left;
    // The trees the run changes and stores are its own from here on.
    *this = kept();
    if (current)
        current = copied(current.get());
    for (const QString& path : std::as_const(left)) {
        takeOut(bom->addFiles(), path);
        takeOut(bom->removeFiles(), path);
        if (current)
            takeOut(current.get(), path);
    }
    return left;
}
