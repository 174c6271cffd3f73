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
void addState(QCryptographicHash& digest, const QString& name, const lq::ConfinedFolder::Status& status)
{
    addValue(digest, name);
    addNumber(digest, static_cast<qint64>(status.kind));
    addNumber(digest, status.size);
    addNumber(digest, status.mode);
    addNumber(digest, status.modifiedNanoseconds);
    addNumber(digest, status.changedNanoseconds);
    addNumber(digest, static_cast<qint64>(status.device));
    addNumber(digest, static_cast<qint64>(status.inode));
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
    return name == folder || name.startsWith(folder + QLatin1Char('/'));
}

// Whether the entry of the site folder is something a build does not read:
// the generated site (and its builds waiting aside), what the generated
// site's listing and this record keep, the records of the publications
// (which every publication writes once its build is done), the lock, the
// snapshots, and the saved copies of the trees, which the build takes from
// memory.
bool isLeftOut(const QString& name)
{
    return isBelow(name, GeneratedSiteFolder::homepage()) || isBelow(name, GeneratedSiteFolder::lastBuild())
        || isBelow(name, GeneratedSiteFolder::newBuild()) || isBelow(name, QStringLiteral("revert"))
        || name == MyDocument::generatedSiteDigests || name == SiteBuildRecord::fileName() || name == BuildOutputs::fileName()
        || isBelow(name, DestinationRecords::recordsFolder()) || name == DestinationRecords::earlierRecordName()
        || name == DestinationRecords::temporariesName(DestinationRecords::Temporaries::Export)
        || name == DestinationRecords::temporariesName(DestinationRecords::Temporaries::Server)
        || name == SiteLock::lockName
        || (!name.contains(QLatin1Char('/')) && name.endsWith(QStringLiteral(".xmlbase")));
}

// The digest of the state of every entry below the folder that `keep` takes,
// in the order of their names, or an empty digest when the folder cannot be
// listed. A folder `keep` leaves out is not entered: nothing below it counts.
template <typename Keep>
QByteArray treeDigest(const lq::ConfinedFolder& site, const QString& folder, Keep keep)
{
    const auto below = [&folder](const QString& name) { return folder.isEmpty() ? name : folder + QLatin1Char('/') + name; };
    const std::optional<QList<lq::ConfinedFolder::Entry>> top = site.list(folder);
    if (!top)
        return QByteArray();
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
    std::sort(kept.begin(), kept.end(), [](const lq::ConfinedFolder::Entry& a, const lq::ConfinedFolder::Entry& b) { return a.name < b.name; });
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const lq::ConfinedFolder::Entry& entry : kept)
        addState(digest, entry.name, entry.status);
    return digest.result();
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

QByteArray SiteBuildRecord::inputFilesDigest(bool withTemp) const
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site)
        return QByteArray();
    return treeDigest(*site, QString(), [withTemp](const QString& name) {
        return !isLeftOut(name) && (withTemp || !isBelow(name, QStringLiteral("temp")));
    });
}

QByteArray SiteBuildRecord::generatedDigest() const
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site || site->status(GeneratedSiteFolder::homepage()).kind != Kind::Folder)
        return QByteArray();
    return treeDigest(*site, GeneratedSiteFolder::homepage(), [](const QString&) { return true; });
}

QByteArray SiteBuildRecord::inputsDigest(const QByteArray& model) const
{
    const QByteArray files = inputFilesDigest(true);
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
    const QByteArray generated = generatedDigest();
    const QByteArray inputs = inputsDigest(modelDigest());
    if (generated.isEmpty() || inputs.isEmpty())
        return false;
    return *record == recordHeading + inputs.toHex() + '\n' + generated.toHex() + '\n';
}

bool SiteBuildRecord::beginBuild(QString* error)
{
    _startModel = modelDigest();
    _startFiles = inputFilesDigest(false);
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    return !site || site->remove(fileName(), error);
}

void SiteBuildRecord::recordBuild()
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site || _startModel.isEmpty() || _startFiles.isEmpty())
        return;
    const QByteArray model = std::exchange(_startModel, QByteArray());
    const QByteArray files = std::exchange(_startFiles, QByteArray());
    // What changed while the build ran may not be in what it made.
    if (modelDigest() != model || inputFilesDigest(false) != files)
        return;
    const QByteArray inputs = inputsDigest(model);
    const QByteArray generated = generatedDigest();
    if (inputs.isEmpty() || generated.isEmpty())
        return;
    QString why;
    lq::WriteOptions options;
    options.durable = true;
    if (!site->writeFileAtomically(fileName(), recordHeading + inputs.toHex() + '\n' + generated.toHex() + '\n', &why, options))
        lq::log(QStringLiteral("The build was not recorded, so the next one makes the whole site again: ") + why);
}
