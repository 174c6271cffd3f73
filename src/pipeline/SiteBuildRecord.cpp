/*
 * Decides whether the generated site in "homepage" still matches what it was last built from, by
 * comparing a small record file with SHA-256 digests of the on-disk state of the site folder's
 * entries. look() lists the inputs and "homepage"; showsCurrentSite reads the record and compares
 * it with digests made from such a look. beginBuild drops the record and keeps the digest of the
 * trees, the inputs' digest and the entries outside "temp" as the build begins. recordText
 * combines those kept entries with "temp" as the build left it, which lookAtTempAhead may already
 * have listed on another thread; writeRecord then writes the result. recordText and abandon both
 * clear the kept state, so each needs a beginBuild before it.
 */
#include "pipeline/SiteBuildRecord.h"

#include "model/core/DocumentBase.h"
#include "platform/ConfinedFolder.h"
#include "platform/Log.h"

#include <QCryptographicHash>

#include <algorithm>
#include <utility>

namespace {

using Kind = lq::ConfinedFolder::Kind;

// A record that does not begin with these bytes counts as no record, so changing them makes every
// earlier record unequal and the next build makes the whole site.
const QByteArray recordHeading = QByteArrayLiteral("lumenquill site build 2\n");
const QString generatedFolder = QStringLiteral("homepage");

// The state on disk of the entry, as a changed file always changes it.
// Appended to the bytes a listing's digest is taken of, each entry's
// numbers of fixed width first, its name's length among them.
void addState(QByteArray& bytes, const QString& name, const lq::ConfinedFolder::Status& status)
{
    const QByteArray text = name.toUtf8();
    // Eight 8-byte numbers in the host's byte order, name length first: without the length,
    // entries "ab","c" and "a","bc" would give the same bytes.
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
    // std::sort is skipped when the list is already in order, as listings often are.
    if (!std::is_sorted(entries.cbegin(), entries.cend(), byName))
        std::sort(entries.begin(), entries.end(), byName);
}

bool isBelow(const QString& name, const QString& folder)
{
    // The name must be the folder or continue with a slash: "temp" and "temp/a.png" are below
    // "temp", "temporary" is not.
    return name.startsWith(folder) && (name.size() == folder.size() || name.at(folder.size()) == QLatin1Char('/'));
}

// The digest of the state of every entry listed (names below one folder,
// sorted by name) that `keep` takes.
template <typename Keep>
QByteArray listingDigest(const QList<lq::ConfinedFolder::Entry>& sorted, Keep keep)
{
    QByteArray bytes;
    // An entry takes 64 bytes of numbers plus its name, so 128 is a rough guess that avoids most
    // regrowth.
    bytes.reserve(sorted.size() * 128);
    for (const lq::ConfinedFolder::Entry& entry : sorted)
        if (keep(entry.name))
            addState(bytes, entry.name, entry.status);
    // Even no kept entries give a 32-byte digest, so only an unlisted folder gives an empty one.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The entries of the listing below the folder, by their names below it, in
// the order of their names, when the folder was listed and entered.
std::optional<QList<lq::ConfinedFolder::Entry>> filesBelow(const QList<lq::ConfinedFolder::Entry>& entries, const QString& folder)
{
    bool entered = false;
    QList<lq::ConfinedFolder::Entry> below;
    for (const lq::ConfinedFolder::Entry& entry : entries) {
        // The folder counts as entered only when it is listed as a folder; a file named "files"
        // gives nothing.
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
    // Turns a name relative to `folder` into one relative to the site folder, which `keep` and
    // list() expect.
    const auto below = [&folder](const QString& name) { return folder.isEmpty() ? name : folder + QLatin1Char('/') + name; };
    const std::optional<QList<lq::ConfinedFolder::Entry>> top = site.list(folder);
    if (!top)
        return std::nullopt;
    QList<lq::ConfinedFolder::Entry> kept;
    QList<lq::ConfinedFolder::Entry> waiting = *top;
    constexpr int deepest = 256;
    while (!waiting.isEmpty()) {
        // Taking from the end walks depth first, so the result is in no name order; callers sort
        // it.
        const lq::ConfinedFolder::Entry entry = waiting.takeLast();
        if (!keep(below(entry.name)))
            continue;
        kept.append(entry);
        // A folder 256 or more slashes deep is kept but not listed, which bounds how deep the walk
        // goes.
        if (entry.kind != Kind::Folder || entry.name.count(QLatin1Char('/')) >= deepest)
            continue;
        // A subfolder that cannot be listed adds nothing; only a failing top listing gives nothing
        // at all.
        for (const lq::ConfinedFolder::Entry& inner : site.list(below(entry.name)).value_or(QList<lq::ConfinedFolder::Entry>()))
            waiting.append({ entry.name + QLatin1Char('/') + inner.name, inner.kind, inner.status });
    }
    return kept;
}

bool isInput(const QString& name, const QStringList& notInputs)
{
    for (const QString& folder : notInputs)
        if (isBelow(name, folder))
            return false;
    // Only a top-level ".xmlbase" name is left out; "files/a.xmlbase" is still an input.
    return name.contains(QLatin1Char('/')) || !name.endsWith(QStringLiteral(".xmlbase"));
}

const QString tempFolder = QStringLiteral("temp");

bool isInTemp(const QString& name)
{
    return isBelow(name, tempFolder);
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

// Whether a build reads the entry of the site folder (isInput): not what the
// site folder keeps beside the site's own files (the generated site, the
// records, the lock, the snapshots: the names given), nor the saved copies
// of the trees, which the build takes from memory.
std::optional<QList<lq::ConfinedFolder::Entry>> SiteBuildRecord::inputEntries(const lq::ConfinedFolder& site, const QStringList& notInputs)
{
    std::optional<QList<lq::ConfinedFolder::Entry>> entries
        = treeEntries(site, QString(), [&notInputs](const QString& name) { return isInput(name, notInputs); });
    if (entries)
        sortByName(*entries);
    return entries;
}

std::optional<QList<lq::ConfinedFolder::Entry>> SiteBuildRecord::generatedEntries(const lq::ConfinedFolder& site, qint64* listedAt)
{
    if (listedAt)
        *listedAt = lq::fileSystemTime();
    // Anything but a folder gives nothing, so generatedDigest is empty and showsCurrentSite is
    // false. *listedAt is set even then.
    if (site.status(generatedFolder).kind != Kind::Folder)
        return std::nullopt;
    return site.list(generatedFolder, nullptr, true);
}

SiteBuildRecord::Look SiteBuildRecord::look() const
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site)
        return Look();
    // With no site folder both halves stay empty optionals.
    Look now;
    now.inputs = inputEntries(*site, _notInputs);
    now.generated = generatedEntries(*site, &now.generatedListedAt);
    return now;
}

SiteBuildRecord::FilesDigests SiteBuildRecord::inputFilesDigests(const std::optional<QList<lq::ConfinedFolder::Entry>>& inputs)
{
    if (!inputs)
        return {};
    // Both digests expect the entries sorted by name, as inputEntries and recordText leave them.
    return { listingDigest(*inputs, [](const QString& name) { return !isInTemp(name); }),
        listingDigest(*inputs, [](const QString&) { return true; }) };
}

QByteArray SiteBuildRecord::generatedDigest(const std::optional<QList<lq::ConfinedFolder::Entry>>& generated)
{
    if (!generated)
        return QByteArray();
    // Sorted on a copy, since the generated listing may come in any order.
    QList<lq::ConfinedFolder::Entry> sorted = *generated;
    sortByName(sorted);
    return listingDigest(sorted, [](const QString&) { return true; });
}

QByteArray SiteBuildRecord::inputsDigest(const QByteArray& trees, const QByteArray& files)
{
    // A missing digest of the trees or an unlisted site folder gives an empty digest, which never
    // matches a record.
    if (trees.isEmpty() || files.isEmpty())
        return QByteArray();
    return QCryptographicHash::hash(trees + files, QCryptographicHash::Sha256);
}

bool SiteBuildRecord::showsCurrentSite(const QByteArray& trees)
{
    return showsCurrentSite(trees, look());
}

bool SiteBuildRecord::showsCurrentSite(const QByteArray& trees, const Look& look)
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site || !_document.site())
        return false;
    // A valid record is the heading and two lines of 64 hex digits, far below this bound.
    constexpr qint64 bound = 4096;
    const std::optional<QByteArray> record = site->readFile(fileName(), bound);
    if (!record || !record->startsWith(recordHeading))
        return false;
    const QByteArray generated = generatedDigest(look.generated);
    const QByteArray inputs = inputsDigest(trees, inputFilesDigests(look.inputs).withTemp);
    if (generated.isEmpty() || inputs.isEmpty())
        return false;
    // Byte for byte: any extra line or a different case of hex digits makes it unequal.
    return *record == recordHeading + inputs.toHex() + '\n' + generated.toHex() + '\n';
}

bool SiteBuildRecord::beginBuild(const QByteArray& trees, QString* error, std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles)
{
    return beginBuild(trees, look(), error, userFiles);
}

bool SiteBuildRecord::beginBuild(const QByteArray& trees, const Look& look, QString* error,
    std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles)
{
    _startTrees = trees;
    // recordText only checks that this is not empty, that is, that the look listed the site
    // folder.
    _startFiles = inputFilesDigests(look.inputs).withoutTemp;
    _startEntries.clear();
    if (look.inputs)
        for (const lq::ConfinedFolder::Entry& entry : *look.inputs)
            if (!isInTemp(entry.name))
                _startEntries.append(entry);
    if (userFiles)
        *userFiles = look.inputs ? filesBelow(*look.inputs, QStringLiteral("files")) : std::nullopt;
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    // The record goes before the build changes anything, so a stopped build leaves none; no site
    // folder counts as success.
    return !site || site->remove(fileName(), error);
}

void SiteBuildRecord::abandon()
{
    // A pending look at "temp" is waited for before the future is dropped.
    if (_tempAhead.valid())
        _tempAhead.wait();
    _tempAhead = {};
    _startTrees.clear();
    _startFiles.clear();
    _startEntries.clear();
}

void SiteBuildRecord::recordBuild(bool treesHeld, const std::optional<QList<lq::ConfinedFolder::Entry>>& generated)
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    // Nothing is written when recordText gives nothing; a failed write is only logged.
    if (const std::optional<QByteArray> record = recordText(treesHeld, generated); record && site)
        writeRecord(*site, *record);
}

std::optional<QList<lq::ConfinedFolder::Entry>> SiteBuildRecord::tempEntries(const lq::ConfinedFolder& site, const QStringList& notInputs)
{
    const lq::ConfinedFolder::Status temp = site.status(tempFolder);
    // Refused gives nothing, so no record; a missing "temp" gives an empty list, and the site can
    // still be recorded.
    if (temp.kind == Kind::Refused)
        return std::nullopt;
    QList<lq::ConfinedFolder::Entry> entries;
    // "temp" itself is listed with its own state, as a look at the whole site folder would list
    // it.
    if (temp.exists() && isInput(tempFolder, notInputs)) {
        entries.append({ tempFolder, temp.kind, temp });
        if (temp.kind == Kind::Folder) {
            const std::optional<QList<lq::ConfinedFolder::Entry>> below
                = treeEntries(site, tempFolder, [&notInputs](const QString& name) { return isInput(name, notInputs); });
            for (const lq::ConfinedFolder::Entry& entry : below.value_or(QList<lq::ConfinedFolder::Entry>()))
                entries.append({ tempFolder + QLatin1Char('/') + entry.name, entry.kind, entry.status });
        }
    }
    return entries;
}

void SiteBuildRecord::lookAtTempAhead()
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    // Only a build that began with a digest of the trees is looked at ahead.
    if (!site || _startTrees.isEmpty())
        return;
    try {
        // The thread gets its own shared_ptr and copy of the names, so it does not read this
        // object's members.
        _tempAhead = std::async(std::launch::async, [site, notInputs = _notInputs] { return tempEntries(*site, notInputs); });
    } catch (...) {
        // No thread to look on: the record looks itself.
        _tempAhead = {};
    }
}

std::optional<QByteArray> SiteBuildRecord::recordText(bool treesHeld, const std::optional<QList<lq::ConfinedFolder::Entry>>& generated)
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    // The kept state is taken out on every call, even when nothing is recorded, so a second call
    // gives nothing.
    const QByteArray trees = std::exchange(_startTrees, QByteArray());
    const QByteArray files = std::exchange(_startFiles, QByteArray());
    QList<lq::ConfinedFolder::Entry> inputs = std::exchange(_startEntries, {});
    std::future<std::optional<QList<lq::ConfinedFolder::Entry>>> ahead = std::exchange(_tempAhead, {});
    if (!site || trees.isEmpty() || files.isEmpty() || !treesHeld)
        return std::nullopt;
    // The site's files as the build began, "temp" as the build left it:
    // only "temp" is looked at again. The listing has the order and the
    // entries a look at the whole site folder would give.
    const std::optional<QList<lq::ConfinedFolder::Entry>> temp = ahead.valid() ? ahead.get() : tempEntries(*site, _notInputs);
    // A refused "temp" leaves the build unrecorded rather than recorded without it.
    if (!temp)
        return std::nullopt;
    inputs.append(*temp);
    // Sorted so the bytes equal what inputEntries would give from a fresh look; otherwise
    // showsCurrentSite would never match.
    sortByName(inputs);
    const QByteArray inputsNow = inputsDigest(trees, inputFilesDigests(inputs).withTemp);
    const QByteArray built = generatedDigest(generated);
    if (inputsNow.isEmpty() || built.isEmpty())
        return std::nullopt;
    return recordHeading + inputsNow.toHex() + '\n' + built.toHex() + '\n';
}

bool SiteBuildRecord::writeRecord(lq::ConfinedFolder& site, const QByteArray& record)
{
    QString why;
    lq::WriteOptions options;
    // Forced onto the disk, so a crash right after cannot leave a record for a site that is not
    // there.
    options.durable = true;
    if (site.writeFileAtomically(fileName(), record, &why, options))
        return true;
    // With no record the next showsCurrentSite is false, so the site is made again in full.
    lq::log(QStringLiteral("The build was not recorded, so the next one makes the whole site again: ") + why);
    return false;
}
