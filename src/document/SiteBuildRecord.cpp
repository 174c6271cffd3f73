#include "document/SiteBuildRecord.h"

#include "document/GeneratedSiteFolder.h"
#include "document/MyDocument.h"
#include "document/SiteLock.h"
#include "model/core/ModelSettings.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlSite.h"
#include "pipeline/BuildOutputs.h"
#include "platform/ConfinedFolder.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "publish/DestinationRecords.h"
#include "theme/XmlTheme.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace {

using Kind = lq::ConfinedFolder::Kind;

const QByteArray recordHeading = QByteArrayLiteral("lumenquill site build 1\n");

// Adds a value to the digest with its length, so that no two sequences of
// values give the same bytes.
void addValue(QCryptographicHash& digest, const QByteArray& value)
{
    digest.addData(QByteArray::number(value.size()) + ':');
    digest.addData(value);
}

void addValue(QCryptographicHash& digest, const QString& value)
{
    addValue(digest, value.toUtf8());
}

void addNumber(QCryptographicHash& digest, qint64 value)
{
    addValue(digest, QByteArray::number(value));
}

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

// The program that builds: another program may build other bytes.
void addProgram(QCryptographicHash& digest)
{
    struct stat program {};
    if (::stat("/proc/self/exe", &program) != 0)
        return;
    addNumber(digest, program.st_size);
    addNumber(digest, program.st_mtim.tv_sec * 1000000000LL + program.st_mtim.tv_nsec);
    addNumber(digest, static_cast<qint64>(program.st_ino));
}

// The program's own files that builds copy into a site.
void addResources(QCryptographicHash& digest)
{
    for (const char* folder : { "site", "styles" }) {
        const QString root = lq::resourcePath(QLatin1String(folder));
        QStringList paths;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        addValue(digest, root);
        for (const QString& path : paths) {
            struct stat status {};
            if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
                continue;
            addValue(digest, path);
            addNumber(digest, status.st_size);
            addNumber(digest, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec);
            addNumber(digest, static_cast<qint64>(status.st_ino));
        }
    }
}

bool isBelow(const QString& name, const QString& folder)
{
    return name.startsWith(folder) && (name.size() == folder.size() || name.at(folder.size()) == QLatin1Char('/'));
}

// Whether the entry of the site folder is something a build does not read:
// the generated site (and its builds waiting aside), what the generated
// site's listing and this record keep, the records of the publications
// (which every publication writes once its build is done), the lock, the
// snapshots, and the saved copies of the trees, which the build takes from
// memory.
bool isLeftOut(const QString& name)
{
    static const QStringList leftOut { GeneratedSiteFolder::homepage(), GeneratedSiteFolder::lastBuild(),
        GeneratedSiteFolder::newBuild(), QStringLiteral("revert"), MyDocument::generatedSiteDigests, SiteBuildRecord::fileName(),
        BuildOutputs::fileName(), DestinationRecords::recordsFolder(), DestinationRecords::earlierRecordName(),
        DestinationRecords::temporariesName(DestinationRecords::Temporaries::Export),
        DestinationRecords::temporariesName(DestinationRecords::Temporaries::Server), SiteLock::lockName };
    for (const QString& folder : leftOut)
        if (isBelow(name, folder))
            return true;
    return !name.contains(QLatin1Char('/')) && name.endsWith(QStringLiteral(".xmlbase"));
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

SiteBuildRecord::SiteBuildRecord(MyDocument& document)
    : _document(document)
{
}

QString SiteBuildRecord::fileName()
{
    return QStringLiteral("homepage.build");
}

QByteArray SiteBuildRecord::runDigest() const
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    addProgram(digest);
    addResources(digest);
    XmlSite* site = _document.site();
    addValue(digest, site ? site->rootDir() : QString());
    addNumber(digest, _document.testMode() ? 1 : 0);
    addNumber(digest, _document.globalIndex());
    const ModelSettings& settings = ModelSettings::shared();
    addNumber(digest, settings.maxPictureWidth());
    addNumber(digest, settings.maxPictureHeight());
    addValue(digest, QByteArray::number(settings.jpgCompressionFactor(), 'g', 9));
    addNumber(digest, settings.enableBeforeAfter());
    return digest.result();
}

QByteArray SiteBuildRecord::modelDigest() const
{
    // The site's text is the document's own, made once while the site does not change.
    QCryptographicHash digest(BuildOutputs::Inputs::algorithm);
    addValue(digest, runDigest());
    XmlSite* site = _document.site();
    XmlTheme* theme = _document.theme();
    XmlRSS* feed = _document.rss();
    addValue(digest, site ? _document.siteText() : QString());
    // A build that leaves another page last laid out makes the same site.
    addValue(digest, theme ? WrittenPages::themeText(*theme) : QString());
    addValue(digest, feed ? feed->createXml() : QString());
    return digest.result();
}

SiteBuildRecord::FilesDigests SiteBuildRecord::inputFilesDigests(std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles) const
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site)
        return {};
    // One walk gives both.
    std::optional<QList<lq::ConfinedFolder::Entry>> entries
        = treeEntries(*site, QString(), [](const QString& name) { return !isLeftOut(name); });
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
    if (!site || site->status(GeneratedSiteFolder::homepage()).kind != Kind::Folder)
        return std::nullopt;
    return site->list(GeneratedSiteFolder::homepage(), nullptr, true);
}

QByteArray SiteBuildRecord::inputsDigest(const QByteArray& model, const QByteArray& files)
{
    if (model.isEmpty() || files.isEmpty())
        return QByteArray();
    return QCryptographicHash::hash(model + files, QCryptographicHash::Sha256);
}

bool SiteBuildRecord::showsCurrentSite()
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site || !_document.site())
        return false;
    constexpr qint64 bound = 4096;
    const std::optional<QByteArray> record = site->readFile(fileName(), bound);
    if (!record || !record->startsWith(recordHeading))
        return false;
    // A build stopped while it was put in place left its folders aside.
    if (site->exists(GeneratedSiteFolder::lastBuild()) || site->exists(GeneratedSiteFolder::newBuild()))
        return false;
    const QByteArray generated = generatedDigest(generatedEntries());
    const QByteArray inputs = inputsDigest(modelDigest(), inputFilesDigests().withTemp);
    if (generated.isEmpty() || inputs.isEmpty())
        return false;
    return *record == recordHeading + inputs.toHex() + '\n' + generated.toHex() + '\n';
}

bool SiteBuildRecord::beginBuild(QString* error, std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles)
{
    _startModel = modelDigest();
    _startFiles = inputFilesDigests(userFiles).withoutTemp;
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    return !site || site->remove(fileName(), error);
}

void SiteBuildRecord::recordBuild(const std::optional<QList<lq::ConfinedFolder::Entry>>& generated)
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site || _startModel.isEmpty() || _startFiles.isEmpty())
        return;
    const QByteArray model = std::exchange(_startModel, QByteArray());
    const QByteArray files = std::exchange(_startFiles, QByteArray());
    // What changed while the build ran may not be in what it made.
    const FilesDigests now = inputFilesDigests();
    if (modelDigest() != model || now.withoutTemp != files)
        return;
    const QByteArray inputs = inputsDigest(model, now.withTemp);
    const QByteArray built = generatedDigest(generated);
    if (inputs.isEmpty() || built.isEmpty())
        return;
    QString why;
    lq::WriteOptions options;
    options.durable = true;
    if (!site->writeFileAtomically(fileName(), recordHeading + inputs.toHex() + '\n' + built.toHex() + '\n', &why, options))
        lq::log(QStringLiteral("The build was not recorded, so the next one makes the whole site again: ") + why);
}
