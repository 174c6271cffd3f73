#include "pipeline/SiteBuildRecord.h"

#include "model/core/DocumentBase.h"
#include "platform/ConfinedFolder.h"
#include "platform/Log.h"

#include <QCryptographicHash>

#include <algorithm>
#include <utility>

namespace {

using Kind = lq::ConfinedFolder::Kind;

const QByteArray recordHeading = QByteArrayLiteral("lumenquill site build 2\n");
const QString generatedFolder = QStringLiteral("homepage");

// The state on disk of the entry, as a changed file always changes it.
// Appended to the bytes a listing's digest is taken of, each entry's
// numbers of fixed width first, its name's length among them.
void addState(QByteArray& bytes, const QString& name, const lq::ConfinedFolder::Status& status)
{
    const QByteArray text = name.toUtf8();
    const qint64 fields[] { text.size(), static_cast<qint64>(status.kind), status.size, status.mode, status.modifiedNanoseconds,
        status.changedNanoseconds, static_cast<qint64>(status.device), static_cast<qint64>(status.inode) };
    bytes.append(reinterpret_cast<const char*>(fields), sizeof fields);
    bytes.append(text);
}

bool byName(const lq::ConfinedFolder::Entry& a, const lq::ConfinedFolder::Entry& b)
{
    return a.name < b.name;
}

void sortByName(QList<lq::ConfinedFolder::Entry>& entries)
{
    if (!std::is_sorted(entries.cbegin(), entries.cend(), byName))
        std::sort(entries.begin(), entries.end(), byName);
}

bool isBelow(const QString& name, const QString& folder)
{
    return name.startsWith(folder) && (name.size() == folder.size() || name.at(folder.size()) == QLatin1Char('/'));
}

// The digest of the state of every entry listed (names below one folder,
// sorted by name) that `keep` takes.
template <typename Keep>
QByteArray listingDigest(const QList<lq::ConfinedFolder::Entry>& sorted, Keep keep)
{
    QByteArray bytes;
    bytes.reserve(sorted.size() * 128);
    for (const lq::ConfinedFolder::Entry& entry : sorted)
        if (keep(entry.name))
            addState(bytes, entry.name, entry.status);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The entries of the listing below the folder, by their names below it, in
// the order of their names, when the folder was listed and entered.
std::optional<QList<lq::ConfinedFolder::Entry>> filesBelow(const QList<lq::ConfinedFolder::Entry>& entries, const QString& folder)
{
    bool entered = false;
    QList<lq::ConfinedFolder::Entry> below;
    for (const lq::ConfinedFolder::Entry& entry : entries) {
        if (entry.name == folder)
            entered = entry.kind == Kind::Folder;
        else if (isBelow(entry.name, folder))
            below.append({ entry.name.mid(folder.size() + 1), entry.kind, entry.status });
    }
    if (!entered)
        return std::nullopt;
    sortByName(below);
    return below;
}

// The entries below the folder that `keep` takes, by their names below it,
// or nothing when the folder cannot be listed. A folder `keep` leaves out is
// not entered: nothing below it is listed.
template <typename Keep>
std::optional<QList<lq::ConfinedFolder::Entry>> treeEntries(const lq::ConfinedFolder& site, const QString& folder, Keep keep)
{
    const auto below = [&folder](const QString& name) { return folder.isEmpty() ? name : folder + QLatin1Char('/') + name; };
    const std::optional<QList<lq::ConfinedFolder::Entry>> top = site.list(folder);
    if (!top)
        return std::nullopt;
    QList<lq::ConfinedFolder::Entry> kept;
    QList<lq::ConfinedFolder::Entry> waiting = *top;
    constexpr int deepest = 256;
    while (!waiting.isEmpty()) {
        const lq::ConfinedFolder::Entry entry = waiting.takeLast();
        if (!keep(below(entry.name)))
            continue;
        kept.append(entry);
        if (entry.kind != Kind::Folder || entry.name.count(QLatin1Char('/')) >= deepest)
            continue;
        for (const lq::ConfinedFolder::Entry& inner : site.list(below(entry.name)).value_or(QList<lq::ConfinedFolder::Entry>()))
            waiting.append({ entry.name + QLatin1Char('/') + inner.name, inner.kind, inner.status });
    }
    return kept;
}

} // namespace

SiteBuildRecord::SiteBuildRecord(DocumentBase& document, QStringList notInputs)
    : _document(document)
    , _notInputs(std::move(notInputs))
{
}

QString SiteBuildRecord::fileName()
{
    return QStringLiteral("homepage.build");
}

// Whether a build reads the entry of the site folder: not what the site
// folder keeps beside the site's own files (the generated site, the records,
// the lock, the snapshots: the names given), nor the saved copies of the
// trees, which the build takes from memory.
bool SiteBuildRecord::isRead(const QString& name) const
{
    for (const QString& folder : _notInputs)
        if (isBelow(name, folder))
            return false;
    return name.contains(QLatin1Char('/')) || !name.endsWith(QStringLiteral(".xmlbase"));
}

SiteBuildRecord::FilesDigests SiteBuildRecord::inputFilesDigests(std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles) const
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site)
        return {};
    // One walk gives both.
    std::optional<QList<lq::ConfinedFolder::Entry>> entries
        = treeEntries(*site, QString(), [this](const QString& name) { return isRead(name); });
    if (!entries)
        return {};
    sortByName(*entries);
    if (userFiles)
        *userFiles = filesBelow(*entries, QStringLiteral("files"));
    return { listingDigest(*entries, [](const QString& name) { return !isBelow(name, QStringLiteral("temp")); }),
        listingDigest(*entries, [](const QString&) { return true; }) };
}

QByteArray SiteBuildRecord::generatedDigest(const std::optional<QList<lq::ConfinedFolder::Entry>>& generated)
{
    if (!generated)
        return QByteArray();
    QList<lq::ConfinedFolder::Entry> sorted = *generated;
    sortByName(sorted);
    return listingDigest(sorted, [](const QString&) { return true; });
}

std::optional<QList<lq::ConfinedFolder::Entry>> SiteBuildRecord::generatedEntries() const
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site || site->status(generatedFolder).kind != Kind::Folder)
        return std::nullopt;
    return site->list(generatedFolder, nullptr, true);
}

QByteArray SiteBuildRecord::inputsDigest(const QByteArray& trees, const QByteArray& files)
{
    if (trees.isEmpty() || files.isEmpty())
        return QByteArray();
    return QCryptographicHash::hash(trees + files, QCryptographicHash::Sha256);
}

bool SiteBuildRecord::showsCurrentSite(const QByteArray& trees)
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site || !_document.site())
        return false;
    constexpr qint64 bound = 4096;
    const std::optional<QByteArray> record = site->readFile(fileName(), bound);
    if (!record || !record->startsWith(recordHeading))
        return false;
    const QByteArray generated = generatedDigest(generatedEntries());
    const QByteArray inputs = inputsDigest(trees, inputFilesDigests().withTemp);
    if (generated.isEmpty() || inputs.isEmpty())
        return false;
    return *record == recordHeading + inputs.toHex() + '\n' + generated.toHex() + '\n';
}

bool SiteBuildRecord::beginBuild(const QByteArray& trees, QString* error, std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles)
{
    _startTrees = trees;
    _startFiles = inputFilesDigests(userFiles).withoutTemp;
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    return !site || site->remove(fileName(), error);
}

void SiteBuildRecord::abandon()
{
    _startTrees.clear();
    _startFiles.clear();
}

void SiteBuildRecord::recordBuild(bool treesHeld, const std::optional<QList<lq::ConfinedFolder::Entry>>& generated)
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    const QByteArray trees = std::exchange(_startTrees, QByteArray());
    const QByteArray files = std::exchange(_startFiles, QByteArray());
    if (!site || trees.isEmpty() || files.isEmpty() || !treesHeld)
        return;
    // What changed while the build ran may not be in what it made.
    const FilesDigests now = inputFilesDigests();
    if (now.withoutTemp != files)
        return;
    const QByteArray inputs = inputsDigest(trees, now.withTemp);
    const QByteArray built = generatedDigest(generated);
    if (inputs.isEmpty() || built.isEmpty())
        return;
    QString why;
    lq::WriteOptions options;
    options.durable = true;
    if (!site->writeFileAtomically(fileName(), recordHeading + inputs.toHex() + '\n' + built.toHex() + '\n', &why, options))
        lq::log(QStringLiteral("The build was not recorded, so the next one makes the whole site again: ") + why);
}
