#include "document/ExportPreparation.h"

#include "document/GeneratedSiteFolder.h"
#include "document/MyDocument.h"
#include "document/SiteLock.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlWebItem.h"
#include "platform/ConfinedFolder.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "pipeline/BuildRecordSeal.h"
#include "publish/DestinationRecords.h"
#include "publish/PublicationMark.h"
#include "publish/RecordSeal.h"

#include <QHash>


#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace {

// The build's records sealed as the records of publications are, under the
// user's key (read or made on first use).
class UserBuildRecordSeal final : public BuildRecordSeal {
public:
    QByteArray seal(const QString& kind, const QString& name, const QByteArray& text) const override
    {
        const std::optional<RecordSeal>& key = userKey();
        return key ? key->seal(kind, name, text) : QByteArray();
    }
    std::optional<QByteArray> open(const QString& kind, const QString& name, const QByteArray& record) const override
    {
        const std::optional<RecordSeal>& key = userKey();
        QByteArray text;
        if (!key || key->open(kind, name, record, &text) != RecordSeal::Verdict::Sealed)
            return std::nullopt;
        return text;
    }

private:
    const std::optional<RecordSeal>& userKey() const
    {
        std::call_once(_read, [this] {
            QString why;
            _key = RecordSeal::ofUser(&why);
            if (!_key)
                lq::log(QStringLiteral("The scripts of the pages are kept for this session only: ") + why);
        });
        return _key;
    }

    mutable std::once_flag _read;
    mutable std::optional<RecordSeal> _key;
};

// What the site folder keeps beside the site's own files, which no build reads:
// the generated site and the builds waiting aside, what the generated site's
// listing keeps, the records of the publications (which every publication
// writes once its build is done), the snapshots and the lock.
QStringList notReadByBuilds()
{
    return { GeneratedSiteFolder::homepage(), GeneratedSiteFolder::lastBuild(), GeneratedSiteFolder::newBuild(),
        QStringLiteral("revert"), MyDocument::generatedSiteDigests, BuiltSiteStates::fileName(), DestinationRecords::recordsFolder(),
        DestinationRecords::earlierRecordName(), DestinationRecords::temporariesName(DestinationRecords::Temporaries::Export),
        DestinationRecords::temporariesName(DestinationRecords::Temporaries::Server), SiteLock::lockName };
}

// Whether two looks at a file found it in the same state on disk.
bool sameState(const lq::ConfinedFolder::Status& one, const lq::ConfinedFolder::Status& other)
{
    return one.kind == other.kind && one.size == other.size && one.mode == other.mode && one.modifiedNanoseconds == other.modifiedNanoseconds
        && one.changedNanoseconds == other.changedNanoseconds && one.device == other.device && one.inode == other.inode;
}

// The entries of the new build as they were before it was put in place
// (names below "homepage", with their state), from what putting it in place
// met of it and the walk that forced it onto the disk after: a build merged
// into the last was listed as it was merged, but for the folders moved in
// whole, whose entries the move left in the state they had; a build that
// stays where it was built is as the walk met it.
QList<lq::ConfinedFolder::Entry> builtEntries(const GeneratedSiteFolder::Met& met, const QList<lq::ConfinedFolder::Entry>& placed)
{
    if (!met.merged)
        return placed;
    QList<lq::ConfinedFolder::Entry> built = met.listed;
    if (met.movedWhole.isEmpty())
        return built;
    QStringList folders;
    for (const QString& folder : met.movedWhole)
        folders.append(folder + QLatin1Char('/'));
    for (const lq::ConfinedFolder::Entry& entry : placed)
        if (std::any_of(folders.cbegin(), folders.cend(), [&](const QString& folder) { return entry.name.startsWith(folder); }))
            built.append(entry);
    return built;
}

} // namespace

ExportPreparation::ExportPreparation(MyDocument& document)
    : _document(document)
    , _seal(std::make_shared<UserBuildRecordSeal>())
    , _ledger(document, notReadByBuilds(), _seal)
{
}

bool ExportPreparation::siteIsUpToDate()
{
    SiteBuildRecord::Look now = _ledger.look();
    return siteIsUpToDate(now);
}

bool ExportPreparation::siteIsUpToDate(SiteBuildRecord::Look& look)
{
    // The last build's records are looked at as they were written.
    _ledger.waitForRecords();
    // A build stopped while it was put in place left its folders aside.
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site || site->exists(GeneratedSiteFolder::lastBuild()) || site->exists(GeneratedSiteFolder::newBuild()))
        return false;
    return _ledger.siteIsCurrent(look);
}

void ExportPreparation::beginBuild()
{
    _document.queue().clearFailedSteps();
    _buildFailures = 0;
    _firstBuildFailure.clear();
}

void ExportPreparation::beginFreshBuild()
{
    beginFreshBuild(_ledger.look());
}

void ExportPreparation::beginFreshBuild(const SiteBuildRecord::Look& look)
{
    beginBuild();
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site)
        return;
    // The generated site starts as a copy of the user's own files: a page,
    // slideshow or picture that an earlier build made and the site no longer
    // has is not left behind to be published again. The last build waits
    // aside until the new one is whole (finishBuild). A "homepage" that is a
    // link goes as the link it is; a "files" that is one is not copied.
    // Whatever fails to reach the disk from now on is told when the build
    // is forced there (finishBuild); without a watch, its files are forced
    // one by one.
    _writes = site->watchWrites();
    _lookups.emplace(site);
    // What the last build left is its own no more once this one changes it.
    _built.reset();
    // The last build stops counting as current before anything of it changes.
    QString why;
    // The look at the site's files that notes what the build starts from
    // lists the user's files for their copy too, and its listing of the
    // last build measures it as it goes aside.
    _userFiles.reset();
    if (!_ledger.beginBuild(look, &why, &_userFiles))
        failBuildWith(QStringLiteral("error clearing the record of the last build: ") + why);
    std::optional<QList<lq::ConfinedFolder::Entry>> lastBuild;
    if (!GeneratedSiteFolder(*site).setAside(&why, &lastBuild, look.generated))
        failBuildWith(QStringLiteral("error clearing the generated site: ") + why);
    // The steps take over what the last build made from the same inputs.
    _ledger.takeLastBuild(GeneratedSiteFolder::lastBuild(), lastBuild);
    // The photos' files are digested as the look found them.
    outputs().takeLook(look.inputs);
    _lastBuildListed = std::move(lastBuild);
    _lastBuildListedAt = look.generatedListedAt;
    _document.queue().setBuildLedger(&_ledger);
}

void ExportPreparation::copySiteFiles()
{
    std::optional<QList<lq::ConfinedFolder::Entry>> userFiles = std::exchange(_userFiles, std::nullopt);
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    if (!site)
        return;
    QString why;
    const lq::ConfinedFolder::Status files = site->status(QStringLiteral("files"), &why);
    if (files.kind == lq::ConfinedFolder::Kind::Folder) {
        // A link among the user's files is not followed, so not published:
        // the user is told which.
        if (!userFiles)
            userFiles = site->list(QStringLiteral("files"), &why, true);
        for (const lq::ConfinedFolder::Entry& entry : userFiles.value_or(QList<lq::ConfinedFolder::Entry>()))
            if (entry.kind == lq::ConfinedFolder::Kind::Link)
                _document.queue().addActivityString(QStringLiteral("not published: ") + site->pathOf(QStringLiteral("files/") + entry.name)
                    + QStringLiteral(" is a link, which is never followed"));
        // The top of the destination holds the program's mark of its
        // publications: a file of the user's under that name is not published.
        const QString mark = PublicationMark::fileName();
        bool markRefused = false;
        if (userFiles)
            markRefused = userFiles->removeIf([&](const lq::ConfinedFolder::Entry& entry) {
                return entry.name == mark || entry.name.startsWith(mark + QLatin1Char('/'));
            }) > 0;
        // A file that did not change since the last build copied it is
        // taken over from that build, not copied and compared again.
        const bool copied = _ledger.isBuilding() ? userFiles && outputs().copySiteFiles(QStringLiteral("files"), *userFiles, &why)
                                                  : site->copyTo(QStringLiteral("files"), *site, QStringLiteral("homepage"), &why);
        if (!copied)
            failBuildWith(QStringLiteral("error copying the site's files: ") + why);
        const QString copiedMark = QStringLiteral("homepage/") + mark;
        if (site->status(copiedMark).exists()) {
            markRefused = true;
            if (!site->remove(copiedMark, &why))
                failBuildWith(QStringLiteral("error copying the site's files: ") + why);
        }
        if (markRefused)
            _document.queue().addActivityString(QStringLiteral("not published: ") + site->pathOf(QStringLiteral("files/") + mark)
                + QStringLiteral(": the program keeps its mark of the publications under that name at the top of the destination"));
    } else if (files.kind == lq::ConfinedFolder::Kind::Link) {
        failBuildWith(QStringLiteral("error copying the site's files: ") + site->pathOf(QStringLiteral("files"))
            + QStringLiteral(" is a link, which is never followed"));
    } else if (files.kind != lq::ConfinedFolder::Kind::Missing) {
        failBuildWith(QStringLiteral("error copying the site's files: ")
            + (files.kind == lq::ConfinedFolder::Kind::Refused ? why : site->pathOf(QStringLiteral("files")) + QStringLiteral(" is no folder of the site's own")));
    }
    for (const char* name : { "homepage", "homepage/pictures", "homepage/bitmaps" })
        if (!MyDocument::ensureFolder(*site, QLatin1String(name), &why))
            failBuildWith(QStringLiteral("error making the generated site's folders: ") + why);
}

void ExportPreparation::failBuildWith(const QString& why)
{
    _document.queue().addActivityString(why);
    noteBuildFailure(why);
}

bool ExportPreparation::buildMayBePublished()
{
    ProcessorQueue& queue = _document.queue();
    const int failed = queue.failedSteps() + _buildFailures;
    if (failed == 0)
        return true;
    const QString first = queue.firstFailure().isEmpty() ? _firstBuildFailure : queue.firstFailure();
    const QString why = QStringLiteral("The export stopped, so nothing was published: ") + QString::number(failed)
        + (failed == 1 ? QStringLiteral(" step of the build failed") : QStringLiteral(" steps of the build failed"))
        + (first.isEmpty() ? QString() : QStringLiteral(", the first with \"") + first + QStringLiteral("\""))
        + QStringLiteral(". The Activity log lists them all.");
    queue.addActivityString(why);
    return _document.fail(why);
}

bool ExportPreparation::finishBuild(bool listedAfter)
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    // The pictures written on other cores are whole before anything else,
    // and so are those they left to be made here.
    for (const QString& failure : outputs().finishWrites())
        failBuildWith(failure);
    while (const std::function<void()> inTurn = outputs().takeLeftInTurn()) {
        try {
            inTurn();
        } catch (...) {
            const auto [name, reason] = ProcessorQueue::currentFailure();
            failBuildWith(QStringLiteral("error saving file: ") + name + QStringLiteral(": ") + reason);
        }
    }
    bool hasIndex = false;
    for (const std::shared_ptr<XmlBase>& item : _document.webItems())
        if (auto* page = dynamic_cast<XmlWebItem*>(item.get()); page && page->fileName() == QStringLiteral("index.html"))
            hasIndex = true;
    if (XmlSite* home = _document.site(); !hasIndex && home && site) {
        auto* page = dynamic_cast<XmlWebItem*>(home->defaultAlbum().get());
        if (page && !page->fileName().isEmpty()) {
            // The home page's file name comes from the site file: it is
            // copied only as a file of the generated site itself, through the
            // gateway, so no name can bring any other file in as index.html.
            const QString name = page->fileName();
            const QString unsafe = lq::ConfinedFolder::unsafeName(name);
            QString why;
            bool copied = false;
            if (!unsafe.isEmpty() || name.contains(QLatin1Char('/')))
                why = QStringLiteral("the home page's file name \"") + name + QStringLiteral("\" names no file of the generated site")
                    + (unsafe.isEmpty() ? QString() : QStringLiteral(": ") + unsafe);
            else
                copied = site->remove(QStringLiteral("homepage/index.html"), &why)
                    && site->copyTo(outputs().placeOf(QStringLiteral("homepage/") + name), *site, QStringLiteral("homepage/index.html"), &why);
            if (!copied)
                failBuildWith(QStringLiteral("error copying the home page to index.html: ") + why);
        }
    }
    // The files this build made with the same bytes as the last build stay
    // the files they were, so that listing the site need not read them again.
    QString why;
    const std::optional<QList<lq::ConfinedFolder::Entry>> lastBuildListed = std::exchange(_lastBuildListed, std::nullopt);
    GeneratedSiteFolder::Met met;
    if (site
        && !GeneratedSiteFolder(*site).settle(&why, [this](const QString& name) { return outputs().keeps(name); }, lastBuildListed,
            _lastBuildListedAt, &met))
        failBuildWith(QStringLiteral("error putting the generated site in place: ") + why);
    // The new build went from "temp" into place: nothing goes there from here on.
    _ledger.lookAtTempAhead();
    // The generated files were written without forcing each to the disk;
    // they go there once, before the build is recorded or published. The
    // files taken over untouched went there before the record that let
    // them be taken over was written; every other file goes now, a file
    // made again with the bytes it had too (a build killed before this
    // point may have left it in place unforced).
    why.clear();
    const auto unforced = [this](const QString& name, const lq::ConfinedFolder::Status& status) {
        return !outputs().isTakenOverFile(name, status);
    };
    const lq::ConfinedFolder::WriteWatch writes = std::exchange(_writes, {});
    _lookups.reset();
    // The walk that forces the site lists it for both records of the build.
    // The outputs taken over stay where the last build left them, untouched:
    // their state is the one they had when the build began, which is not
    // asked for again. (One changed meanwhile by another program has
    // another state than the records then hold, so the next build makes it
    // again.)
    QHash<QString, lq::ConfinedFolder::Status> lastStates;
    for (const lq::ConfinedFolder::Entry& entry : lastBuildListed.value_or(QList<lq::ConfinedFolder::Entry>()))
        if (entry.kind == lq::ConfinedFolder::Kind::File && outputs().keeps(entry.name))
            lastStates.insert(entry.name, entry.status);
    const auto known = [&](const QString& name) -> std::optional<lq::ConfinedFolder::Status> {
        const auto found = lastStates.constFind(name);
        if (found == lastStates.cend() || !outputs().isTakenOverFile(name, *found))
            return std::nullopt;
        return *found;
    };
    QList<lq::ConfinedFolder::Entry> placed;
    _built.reset();
    const qint64 placedAt = lq::fileSystemTime();
    const bool onDisk = site && site->sync(QStringLiteral("homepage"), unforced, writes, &why, &placed, known);
    if (site && !onDisk)
        failBuildWith(QStringLiteral("error writing the generated site to the disk: ") + why);
    if (onDisk)
        outputs().forgetOverwrittenCopies(builtEntries(met, placed));
    // The files in another state than the last build's (a new inode, new
    // times) were written by this build: the listing that follows reads
    // them whatever their state, without a look at it first, but for those
    // whose bytes the build wrote itself and knows.
    _rewritten.clear();
    _written.clear();
    if (onDisk) {
        QHash<QString, lq::ConfinedFolder::Status> before;
        for (const lq::ConfinedFolder::Entry& entry : lastBuildListed.value_or(QList<lq::ConfinedFolder::Entry>()))
            if (entry.kind == lq::ConfinedFolder::Kind::File)
                before.insert(entry.name, entry.status);
        for (const lq::ConfinedFolder::Entry& entry : placed) {
            if (entry.kind != lq::ConfinedFolder::Kind::File)
                continue;
            const auto found = before.constFind(entry.name);
            if (found == before.cend() || !sameState(*found, entry.status)) {
                _rewritten.insert(entry.name);
                // The digest of the bytes the build wrote, while it is the file they were written to.
                if (lq::ContentDigest::Hex digests = outputs().writtenDigests(entry.name, entry.status); !digests.md5.isEmpty())
                    _written.insert(entry.name, { std::move(digests.md5), std::move(digests.sha256), entry.status });
            }
        }
    }
    _document.queue().setBuildLedger(nullptr);
    if (!buildMayBePublished()) {
        _ledger.abandonBuild();
        return false;
    }
    if (site) {
        // The next build of this session starts from what this one left.
        if (onDisk)
            if (const lq::ConfinedFolder::Status top = site->status(GeneratedSiteFolder::homepage()); top.kind == lq::ConfinedFolder::Kind::Folder)
                _built = Built { site, BuiltSiteStates { placed, top, placedAt } };
        const std::optional<QList<lq::ConfinedFolder::Entry>> generated
            = onDisk ? std::optional<QList<lq::ConfinedFolder::Entry>>(std::move(placed)) : std::nullopt;
        // The site is in place: its listing goes on beside the records.
        if (onDisk && listedAfter)
            _document.listGeneratedSiteAhead();
        // The records are worked out now and written on a thread of their
        // own, whoever waited for the build going on meanwhile; the states
        // the build left follow them, naming the site's record.
        _ledger.finishBuild(generated, [this](const std::optional<QByteArray>& siteRecord) {
            BuildLedger::Beside beside;
            if (!_built)
                return beside;
            beside.failure = QStringLiteral("What the build left was not kept for the next session, whose first build looks at every file: ");
            // Sealed on the records' thread too: the states are a copy, the
            // seal is the document's for as long as any writing of it lasts.
            beside.write = [states = _built->states, siteRecord, seal = _seal](lq::ConfinedFolder& folder, bool siteRecorded, QString* error) {
                if (!siteRecorded || !siteRecord) {
                    *error = QStringLiteral("the build was not recorded");
                    return false;
                }
                const std::optional<QByteArray> sealed = states.sealedBeside(*siteRecord, *seal, error);
                return sealed && BuiltSiteStates::write(folder, *sealed, error);
            };
            return beside;
        });
    } else {
        _ledger.abandonBuild();
    }
    return true;
}

void ExportPreparation::abandonBuild()
{
    _rewritten.clear();
    _written.clear();
    _built.reset();
    _writes = {};
    _lastBuildListed.reset();
    _lookups.reset();
    _document.queue().setBuildLedger(nullptr);
    _ledger.abandonBuild();
}

std::optional<QList<lq::ConfinedFolder::Entry>> ExportPreparation::generatedEntries(const std::shared_ptr<lq::ConfinedFolder>& site, qint64* listedAt)
{
    using Kind = lq::ConfinedFolder::Kind;
    _lookedAt = lq::fileSystemTime();
    if (!site)
        return std::nullopt;
    // The states kept are read beside the record written last.
    _ledger.waitForRecords();
    // A new session starts from what the last build kept.
    if (_statesReadFrom.lock() != site) {
        _statesReadFrom = site;
        if (!_built || _built->site.lock() != site)
            if (std::optional<BuiltSiteStates> kept = BuiltSiteStates::read(*site, *_seal))
                _built = Built { site, std::move(*kept) };
    }
    if (!_built || _built->site.lock() != site)
        return SiteBuildRecord::generatedEntries(*site, listedAt);
    const BuiltSiteStates& built = _built->states;
    // A folder in the state the build left it in, older than the build's
    // listing by a step of the clock, holds the entries the build left:
    // adding, removing, renaming or replacing one changes it. One changed
    // within that step holds them when it holds their names and kinds and
    // no other (an entry replaced under its name since is another file,
    // with a change time of its own, which the listing that follows sees).
    // Any other folder is listed anew.
    const auto unchanged = [&built](const lq::ConfinedFolder::Status& then, const lq::ConfinedFolder::Status& now) {
        return now.kind == Kind::Folder && sameState(then, now)
            && std::max(now.modifiedNanoseconds, now.changedNanoseconds)
            < built.listedAt - lq::fileSystemTimeSteps(now.modifiedNanoseconds, now.changedNanoseconds);
    };
    const lq::ConfinedFolder::Status top = site->status(GeneratedSiteFolder::homepage());
    if (top.kind != Kind::Folder)
        return SiteBuildRecord::generatedEntries(*site, listedAt);
    QHash<QString, QList<lq::ConfinedFolder::Entry>> inFolders;
    QHash<QString, lq::ConfinedFolder::Status> folders;
    folders.insert(QString(), built.top);
    for (const lq::ConfinedFolder::Entry& entry : built.entries) {
        const qsizetype slash = entry.name.lastIndexOf(QLatin1Char('/'));
        inFolders[slash < 0 ? QString() : entry.name.left(slash)].append(entry);
        if (entry.kind == Kind::Folder)
            folders.insert(entry.name, entry.status);
    }
    QList<lq::ConfinedFolder::Entry> entries;
    entries.reserve(built.entries.size());
    // Each folder with the state it has now; its entries as the build left
    // them, or listed anew.
    std::function<bool(const QString&, const lq::ConfinedFolder::Status&)> take = [&](const QString& folder,
                                                                                       const lq::ConfinedFolder::Status& now) {
        const auto then = folders.constFind(folder);
        QList<lq::ConfinedFolder::Entry> inside;
        const QString path = folder.isEmpty() ? GeneratedSiteFolder::homepage() : GeneratedSiteFolder::homepage() + QLatin1Char('/') + folder;
        if (then != folders.cend() && (unchanged(*then, now) || (sameState(*then, now) && GeneratedSiteFolder::holdsTheSameNames(*site, path, inFolders.value(folder))))) {
            inside = inFolders.value(folder);
        } else {
            const std::optional<QList<lq::ConfinedFolder::Entry>> listed = site->list(path);
            if (!listed)
                return false;
            for (const lq::ConfinedFolder::Entry& entry : *listed)
                inside.append({ folder.isEmpty() ? entry.name : folder + QLatin1Char('/') + entry.name, entry.kind, entry.status });
        }
        for (const lq::ConfinedFolder::Entry& entry : inside) {
            if (entry.kind != Kind::Folder) {
                entries.append(entry);
                continue;
            }
            const lq::ConfinedFolder::Status status = site->status(GeneratedSiteFolder::homepage() + QLatin1Char('/') + entry.name);
            if (status.kind != Kind::Folder) {
                // Gone or replaced since: the entry as it is now.
                if (status.exists())
                    entries.append({ entry.name, status.kind, status });
                continue;
            }
            entries.append({ entry.name, Kind::Folder, status });
            if (!take(entry.name, status))
                return false;
        }
        return true;
    };
    if (!take(QString(), top))
        return SiteBuildRecord::generatedEntries(*site, listedAt);
    if (listedAt)
        *listedAt = built.listedAt;
    return entries;
}

ExportPreparation::ListingChecks ExportPreparation::takeListingChecks()
{
    ListingChecks checks;
    checks.rewritten = std::exchange(_rewritten, {});
    checks.written = std::exchange(_written, {});
    if (!_built || _built->site.lock() != _document.siteFolder())
        return checks;
    lq::BuiltStates built;
    built.lookedAt = _lookedAt;
    for (const lq::ConfinedFolder::Entry& entry : _built->states.entries)
        if (entry.kind == lq::ConfinedFolder::Kind::File && !checks.rewritten.contains(entry.name))
            built.files.insert(entry.name, entry.status);
    checks.built = std::move(built);
    return checks;
}
