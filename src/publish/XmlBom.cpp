#include "publish/XmlBom.h"

#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "publish/DestinationRecords.h"
#include "publish/XmlF.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <optional>
#include <utility>

namespace {

constexpr auto Record = DestinationRecords::Temporaries::Export;

std::shared_ptr<XmlF> copyOfFile(const XmlF* file)
{
    auto copy = XmlF::create();
    copy->setName(file->name());
    copy->setMd5(file->md5());
    copy->setSha256(file->sha256());
    // A file held on proof is removed only where the destination shows one.
    for (const FileProof& proof : file->proofs())
        copy->addProof(proof);
    return copy;
}

// The files and folders right inside a folder, found by name: the change set
// looks up every file of one tree in the other, so each folder is indexed
// once instead of being searched once per file.
struct FolderIndex {
    explicit FolderIndex(const XmlD* folder)
    {
        if (!folder)
            return;
        const XmlBaseList children = folder->children();
        files.reserve(children.size());
        for (const XmlBasePtr& child : children) {
            if (XmlD::isFileNode(child.get()))
                files.insert(child->name(), static_cast<const XmlF*>(child.get()));
            else if (XmlD::isFolderNode(child.get()) && !folders.contains(child->name()))
                folders.insert(child->name(), static_cast<const XmlD*>(child.get()));
        }
    }

    bool hasFile(const QString& name) const { return files.contains(name); }
    // Whether a file of the name holds the digest.
    bool hasFileWithDigest(const QString& name, const QString& md5) const
    {
        for (auto it = files.constFind(name); it != files.cend() && it.key() == name; ++it)
            if (it.value()->md5() == md5)
                return true;
        return false;
    }
    // The first folder of the name, or nothing.
    const XmlD* folder(const QString& name) const { return folders.value(name, nullptr); }

    QMultiHash<QString, const XmlF*> files;
    QHash<QString, const XmlD*> folders;
};

// The files and folders of the new tree that the old one lacks or holds with
// another digest; every folder of the new tree keeps its node.
std::shared_ptr<XmlD> additions(const XmlD* newer, const XmlD* older, const QString& name)
{
    auto result = XmlD::create();
    if (!name.isNull())
        result->setName(name);
    if (!newer)
        return result;
    const FolderIndex old(older);
    for (const XmlBasePtr& child : newer->children()) {
        if (XmlD::isFileNode(child.get())) {
            const auto* file = static_cast<const XmlF*>(child.get());
            if (!old.hasFileWithDigest(file->name(), file->md5()))
                result->addChild(copyOfFile(file));
        } else if (XmlD::isFolderNode(child.get())) {
            result->addChild(additions(static_cast<const XmlD*>(child.get()), old.folder(child->name()), child->name()));
        }
    }
    return result;
}

// The files of the old tree whose names the new tree no longer has.
std::shared_ptr<XmlD> removals(const XmlD* older, const XmlD* newer, const QString& name)
{
    auto result = XmlD::create();
    if (!name.isNull())
        result->setName(name);
    if (!older)
        return result;
    const FolderIndex now(newer);
    for (const XmlBasePtr& child : older->children()) {
        if (XmlD::isFileNode(child.get())) {
            if (!now.hasFile(child->name()))
                result->addChild(copyOfFile(static_cast<const XmlF*>(child.get())));
        } else if (XmlD::isFolderNode(child.get())) {
            result->addChild(removals(static_cast<const XmlD*>(child.get()), now.folder(child->name()), child->name()));
        }
    }
    return result;
}

// What one folder of a tree holds, listed once: a name the listing lacks is
// missing, any other is asked for on its own, as is every name when the
// folder is not plainly a folder. Choosing the temporary names of a big
// site asks for thousands of names, and each asked on its own is a walk
// from the top of the tree.
class NamesHeld {
public:
    NamesHeld(const lq::ConfinedFolder& tree, const QString& folder)
        : _tree(tree)
    {
        if (_tree.status(folder).kind != lq::ConfinedFolder::Kind::Folder)
            return;
        const std::optional<QList<lq::ConfinedFolder::Entry>> entries = _tree.list(folder);
        if (!entries)
            return;
        _listed = true;
        _names.reserve(entries->size());
        for (const lq::ConfinedFolder::Entry& entry : *entries)
            _names.insert(entry.name);
    }
    // What is at the path, a name in the folder.
    lq::ConfinedFolder::Kind kindOf(const QString& path) const
    {
        if (_listed && !_names.contains(path.section(QLatin1Char('/'), -1)))
            return lq::ConfinedFolder::Kind::Missing;
        return _tree.status(path).kind;
    }

private:
    const lq::ConfinedFolder& _tree;
    bool _listed = false;
    QSet<QString> _names;
};

// The temporary name a file is copied under beside its place: ".lq-",
// 16 lowercase hex digits drawn at random and ".lqpart", nothing of the
// file's own name.
QString temporaryNameFor(const QString& path)
{
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    return folder + QStringLiteral(".lq-") + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
        + QStringLiteral(".lqpart");
}

// Whether the path's last name has exactly the shape temporaryNameFor
// gives (length and alphabet); only names a record holds are ever taken
// for one.
bool isTemporaryName(const QString& path)
{
    static const QRegularExpression form(QStringLiteral("(^|/)\\.lq-[0-9a-f]{16}\\.lqpart$"));
    return form.match(path).hasMatch();
}

} // namespace

QStringList XmlBom::failedFiles() const
{
    QStringList paths;
    for (const FileFailure& failure : _failures)
        paths.append(failure.path);
    return paths;
}

XmlBom::XmlBom(Key key)
    : XmlBase(key)
{
}

std::shared_ptr<XmlBom> XmlBom::create()
{
    return make<XmlBom>();
}

QString XmlBom::elementName() const
{
    return QStringLiteral("Bom");
}

std::shared_ptr<XmlBom> XmlBom::createWithSourceDest(XmlD* source, XmlD* dest)
{
    auto bom = create();
    lq::modelFrame(bom.get(), "createWithSource:dest:", [&] {
        bom->setAddFiles(additions(source, dest, QString()));
        bom->setRemoveFiles(removals(dest, source, QString()));
        if (source) {
            for (const FileFailure& unlisted : source->listingFailures())
                bom->removeFiles()->removeFileMd5(unlisted.path, QString());
        }
    });
    return bom;
}

std::shared_ptr<lq::ConfinedFolder> XmlBom::openSource(QString& error) const
{
    if (_sourceFolder)
        return _sourceFolder;
    const QFileInfo sourceInfo(_rootSource);
    if (!sourceInfo.exists()) {
        error = QStringLiteral("Source folder:") + _rootSource + QStringLiteral(" does not exist");
        return nullptr;
    }
    if (!sourceInfo.isDir()) {
        error = QStringLiteral("Source folder:") + _rootSource + QStringLiteral(" is a file");
        return nullptr;
    }
    QString why;
    std::shared_ptr<lq::ConfinedFolder> source = lq::ConfinedFolder::open(_rootSource, &why);
    if (!source)
        error = QStringLiteral("Source folder:") + _rootSource + QStringLiteral(" cannot be read: ") + why;
    return source;
}

std::shared_ptr<lq::ConfinedFolder> XmlBom::openDestination(const QString& folder, QString& error)
{
    // The folder the user chose, made when it is missing: the way to it is
    // theirs. Everything below it is reached through its gateway.
    const QFileInfo destInfo(folder);
    if (destInfo.exists() && !destInfo.isDir()) {
        error = QStringLiteral("Destination folder:") + folder + QStringLiteral(" is a file");
        return nullptr;
    }
    if (!destInfo.exists() && !QDir().mkpath(folder)) {
        error = QStringLiteral("Could not create destination folder:") + folder;
        return nullptr;
    }
    QString why;
    std::shared_ptr<lq::ConfinedFolder> destination = lq::ConfinedFolder::open(folder, &why);
    if (!destination)
        error = QStringLiteral("Could not create destination folder:") + folder + QStringLiteral(": ") + why;
    return destination;
}

QString XmlBom::createFiles()
{
    return lq::modelFrame(this, "createFiles", [&]() -> QString {
        QString error;
        const std::unique_ptr<FolderCopy> copy = prepareCopy(error);
        if (!copy)
            return error;
        const FolderCopy::Outcome outcome = copy->runAll();
        for (const QString& line : outcome.logLines)
            lq::log(line);
        return endCopy(outcome);
    });
}

std::unique_ptr<FolderCopy> XmlBom::prepareCopy(QString& error)
{
    return lq::modelFrame(this, "prepareCopy", [&]() -> std::unique_ptr<FolderCopy> {
        _failures.clear();
        _copyDestination.reset();
        const std::shared_ptr<lq::ConfinedFolder> source = _addFiles ? openSource(error) : nullptr;
        if (_addFiles && !source)
            return nullptr;
        const std::shared_ptr<lq::ConfinedFolder> destination = _destinationFolder ? _destinationFolder : openDestination(_rootDest, error);
        if (!destination)
            return nullptr;
        _leftOver = removeRecordedLeftovers(*destination, source.get());
        // A folder copied onto itself: nothing to copy.
        const lq::ConfinedFolder::Status from = source ? source->status(QString()) : lq::ConfinedFolder::Status();
        const lq::ConfinedFolder::Status to = destination->status(QString());
        const bool copying = _addFiles && !(from.device == to.device && from.inode == to.inode);
        _temporaries.clear();
        // The removals first: a file the site dropped gives way before
        // anything arrives at its name or below it.
        QList<FolderCopy::Step> steps;
        if (_removeFiles)
            removalSteps(_removeFiles.get(), QString(), steps);
        if (copying) {
            QSet<QString> taken(_leftOver.cbegin(), _leftOver.cend());
            chooseTemporaries(_addFiles.get(), *source, *destination, QString(), taken);
            copySteps(_addFiles.get(), QString(), steps);
        }
        // Recorded before any of them is made: a copy killed on the way
        // leaves nothing the next one does not know of.
        writeRecord(*destination, _leftOver + _temporaries.values());
        _copyDestination = destination;
        return std::make_unique<FolderCopy>(source, destination, std::move(steps));
    });
}

bool XmlBom::placeFile(const QString& name, const QByteArray& bytes, QString& error)
{
    return lq::modelFrame(this, "placeFile:", [&]() -> bool {
        const std::shared_ptr<lq::ConfinedFolder> destination = _destinationFolder ? _destinationFolder : openDestination(_rootDest, error);
        if (!destination)
            return false;
        QString ignored;
        const std::shared_ptr<lq::ConfinedFolder> source = _rootSource.isEmpty() ? nullptr : openSource(ignored);
        const QStringList leftOver = removeRecordedLeftovers(*destination, source.get());
        QString temporary;
        for (int tries = 0; tries < 64; ++tries) {
            temporary = temporaryNameFor(name);
            if (destination->status(temporary).kind == lq::ConfinedFolder::Kind::Missing && !leftOver.contains(temporary)
                && !(source && source->status(temporary).exists()))
                break;
        }
        // Recorded before it is made: a kill at any moment leaves nothing
        // the next copy does not know of.
        writeRecord(*destination, leftOver + QStringList { temporary });
        bool placed = destination->writeNewFile(temporary, bytes, &error, nullptr, { .durable = true });
        if (placed) {
            const std::optional<QByteArray> back = destination->readFile(temporary, bytes.size() + 1, &error);
            placed = back && *back == bytes;
            if (back && !placed)
                error = destination->pathOf(temporary) + QStringLiteral(" does not hold what was written to it");
        }
        placed = placed && destination->rename(temporary, name, lq::ConfinedFolder::Replace::Always, &error);
        if (placed)
            destination->syncFolder();
        if (!placed && destination->status(temporary).exists() && !destination->remove(temporary, &ignored)) {
            writeRecord(*destination, leftOver + QStringList { temporary });
            return false;
        }
        writeRecord(*destination, leftOver);
        return placed;
    });
}

QString XmlBom::endCopy(const FolderCopy::Outcome& outcome)
{
    return lq::modelFrame(this, "endCopy:", [&]() -> QString {
        _failures = outcome.failures;
        // What is still there (a temporary file that could not be taken
        // away, one a copy stopped before it was made is not) stays
        // recorded for the next copy.
        if (_copyDestination) {
            QStringList stillThere;
            for (const QString& path : _leftOver + _temporaries.values())
                if (_copyDestination->status(path).exists())
                    stillThere.append(path);
            writeRecord(*_copyDestination, stillThere);
        }
        _copyDestination.reset();
        if (_failures.isEmpty())
            return QString();
        return QStringLiteral("Could not copy: ") + failedFiles().join(QStringLiteral(", "));
    });
}

QStringList XmlBom::removeRecordedLeftovers(lq::ConfinedFolder& destination, const lq::ConfinedFolder* source)
{
    if (!_recordFolder)
        return {};
    QString why;
    const std::optional<QByteArray> bytes = DestinationRecords(_recordFolder).temporaries(Record, _recordDestination.identity(), &why);
    if (!bytes)
        return {};
    const std::shared_ptr<XmlD> record = std::dynamic_pointer_cast<XmlD>(XmlBase::createWithXmlRootDir(QString::fromUtf8(*bytes), QString()));
    if (!record || !XmlD::isFolderNode(record.get())) {
        lq::log(QStringLiteral("The record of an export's temporary files cannot be read"));
        return {};
    }
    // The record names the folder its copy went to. A site folder may come
    // from anywhere: a record is trusted only for the folder the user chose
    // for this copy, and only for names of the form the copy makes.
    if (record->name() != destination.path()) {
        lq::log(QStringLiteral("The temporary files of an export to ") + record->name() + QStringLiteral(" were left there: ")
            + XmlD::shownName(record->filePaths().join(QStringLiteral(", "))));
        return {};
    }
    QStringList stillThere;
    for (const QString& path : record->filePaths()) {
        if (!XmlD::isSafePath(path) || !isTemporaryName(path))
            continue;
        // A file of the site at that name now is the site's, whatever the
        // record says: it is copied as any other.
        if (source && source->status(path).exists())
            continue;
        if (destination.status(path).kind != lq::ConfinedFolder::Kind::File)
            continue;
        if (destination.remove(path, &why)) {
            lq::log(QStringLiteral("Removed what an interrupted export left: ") + destination.pathOf(path));
        } else {
            lq::log(why);
            stillThere.append(path);
        }
    }
    return stillThere;
}

void XmlBom::chooseTemporaries(XmlD* tree, const lq::ConfinedFolder& source, const lq::ConfinedFolder& destination,
    const QString& relative, QSet<QString>& taken)
{
    // The names both sides hold in this folder, listed once it has a file to copy.
    std::optional<NamesHeld> there;
    std::optional<NamesHeld> here;
    for (const XmlBasePtr& child : tree->children()) {
        const QString name = child->name();
        if (!XmlD::isSafeName(name))
            continue;
        const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        if (XmlD::isFolderNode(child.get())) {
            chooseTemporaries(static_cast<XmlD*>(child.get()), source, destination, path, taken);
            continue;
        }
        if (!XmlD::isFileNode(child.get()))
            continue;
        if (!there) {
            there.emplace(destination, relative);
            here.emplace(source, relative);
        }
        // A name neither the site nor the destination holds, nor another
        // file of this copy took.
        QString temporary;
        for (int tries = 0; tries < 64; ++tries) {
            temporary = temporaryNameFor(path);
            const lq::ConfinedFolder::Kind atName = there->kindOf(temporary);
            // A way that is not taken (a link in a folder's place) stays
            // so for any name: the copy says why.
            if (atName == lq::ConfinedFolder::Kind::Refused)
                break;
            const lq::ConfinedFolder::Kind inSite = here->kindOf(temporary);
            const bool siteHolds = inSite != lq::ConfinedFolder::Kind::Missing && inSite != lq::ConfinedFolder::Kind::Refused;
            if (atName == lq::ConfinedFolder::Kind::Missing && !taken.contains(temporary) && !siteHolds)
                break;
        }
        taken.insert(temporary);
        _temporaries.insert(path, temporary);
    }
}

void XmlBom::writeRecord(const lq::ConfinedFolder& destination, const QStringList& paths)
{
    if (!_recordFolder)
        return;
    QString why;
    DestinationRecords records(_recordFolder);
    if (paths.isEmpty()) {
        if (!records.storeTemporaries(Record, _recordDestination.identity(), QByteArray(), &why))
            lq::log(why);
        return;
    }
    auto record = XmlD::create();
    record->setName(destination.path());
    QList<std::pair<QString, QString>> files;
    for (const QString& path : paths)
        files.append({ path, QStringLiteral("") });
    record->addFilesMd5(files);
    if (!records.storeTemporaries(Record, _recordDestination.identity(), record->createXml().toUtf8(), &why))
        lq::log(QStringLiteral("The temporary files of this export could not be recorded: ") + why);
}

void XmlBom::copySteps(XmlD* tree, const QString& relative, QList<FolderCopy::Step>& steps) const
{
    using Kind = FolderCopy::Step::Kind;
    for (const XmlBasePtr& child : tree->children()) {
        const bool file = XmlD::isFileNode(child.get());
        const bool folder = XmlD::isFolderNode(child.get());
        const QString name = child->name();
        const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        // Such a name could lead out of the destination folder, or name another file there.
        const QString unsafe = file || folder ? XmlD::unsafeNameReason(name) : QString();
        if (!unsafe.isEmpty()) {
            steps.append({ Kind::Refused, path, QString(), unsafe });
        } else if (file) {
            steps.append({ Kind::File, path, _temporaries.value(path), QString() });
        } else if (folder) {
            steps.append({ Kind::Folder, path, QString(), QString() });
            copySteps(static_cast<XmlD*>(child.get()), path, steps);
        }
    }
}

void XmlBom::removalSteps(XmlD* tree, const QString& relative, QList<FolderCopy::Step>& steps) const
{
    using Kind = FolderCopy::Step::Kind;
    for (const XmlBasePtr& child : tree->children()) {
        const bool file = XmlD::isFileNode(child.get());
        if (!file && !XmlD::isFolderNode(child.get()))
            continue;
        const QString path = relative.isEmpty() ? child->name() : relative + QLatin1Char('/') + child->name();
        if (!XmlD::isSafeName(child->name())) {
            steps.append({ Kind::RefuseRemove, path, QString(), relative });
        } else if (file) {
            steps.append({ Kind::Remove, path, QString(), QString(), static_cast<const XmlF*>(child.get())->proofs() });
        } else {
            steps.append({ Kind::RemoveFolder, path, QString(), QString() });
            removalSteps(static_cast<XmlD*>(child.get()), path, steps);
        }
    }
}
