#include "pipeline/BuildLedger.h"

#include "elements/XmlWebMenu.h"
#include "model/core/DocumentBase.h"
#include "model/core/ElementFiles.h"
#include "model/core/ModelSettings.h"
#include "model/core/SuppressedChanges.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlWebItem.h"
#include "pipeline/BuildSteps.h"
#include "pipeline/ElementPlaces.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "templates/XmlBoxModel.h"
#include "templates/XmlStyleSheet.h"
#include "templates/XmlWebFont.h"
#include "theme/XmlTheme.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace {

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

QByteArray digestOf(const QString& text)
{
    QCryptographicHash digest(BuildOutputs::Inputs::algorithm);
    addValue(digest, text);
    return digest.result();
}

// The program that builds, and its own files that builds copy into a site
// ("site" and "styles" of the resource folder): another program, or other
// files of it, may build other bytes. A running program is one program, so
// they are looked at once a run for each resource folder (tests set their
// own), not at each build: a build looks only at the site's files.
QByteArray programDigest()
{
    static std::mutex guard;
    static QHash<QString, QByteArray> known;
    const QStringList roots { lq::resourcePath(QStringLiteral("site")), lq::resourcePath(QStringLiteral("styles")) };
    const QString key = roots.join(QLatin1Char('\n'));
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    struct stat program {};
    if (::stat("/proc/self/exe", &program) == 0) {
        addNumber(digest, program.st_size);
        addNumber(digest, program.st_mtim.tv_sec * 1000000000LL + program.st_mtim.tv_nsec);
        addNumber(digest, static_cast<qint64>(program.st_ino));
    }
    for (const QString& root : roots) {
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
    return *known.insert(key, digest.result());
}

// The element as its XML text has it, but that a page (and what it holds)
// gives only its attributes (its name, its file, its place in the
// navigation), its representative picture and the pages it holds: what
// other pages show of it. Its text is the page's own.
void appendOutline(XmlBase& element, QString& text)
{
    XmlWebItem* page = XmlWebItem::cast(&element);
    // Owned parts are asked for first, as writing the element's XML does.
    const QString parts = page ? page->XmlWebItem::writeXmlVorns() : element.writeXmlVorns();
    text += QLatin1Char('<') + element.elementName();
    element.appendAttributes(text);
    text += QLatin1Char('>');
    if (!page && element.haveContent())
        text += element.content();
    text += parts;
    for (const XmlBasePtr& child : element.children())
        if (!page || XmlWebItem::cast(child.get()))
            appendOutline(*child, text);
    text += QStringLiteral("</>");
}

// Whether the record is one a box holds with the defaults of a record it
// adds when a page's text asks for one by name (compared as the file holds
// records, which is all a page shows of them).
bool isFirstUseRecord(const XmlBoxModel* box, XmlBase& element)
{
    XmlWebFont* record = XmlWebFont::cast(&element);
    return record && box && box->addsFontOnFirstUse(record->name()) && record->holdsDefaults() && !record->numberChildren();
}

// Whether the element is a menu whose items lie across: its width is the
// width it holds or the width its items take on the page laid out, whichever
// is wider (see lq::PageScript::MenuWidth).
const XmlWebMenu* acrossMenu(XmlBase& element)
{
    const XmlWebMenu* menu = XmlWebMenu::cast(&element);
    return menu && menu->orientation() != 0 ? menu : nullptr;
}

// The theme element as its XML text has it, but for the records its boxes
// hold with the defaults of a record added on first use, and for the width
// of a menu whose items lie across: a page lays such a menu out before it
// reads its width, which a page's script notes with its width held.
void appendSteadyTheme(XmlBase& element, QString& text)
{
    const QString parts = element.writeXmlVorns();
    text += QLatin1Char('<') + element.elementName();
    QString attributes;
    element.appendAttributes(attributes);
    if (const XmlWebMenu* menu = acrossMenu(element))
        attributes.remove(QStringLiteral(" width=\"%1\"").arg(menu->width()));
    text += attributes;
    text += QLatin1Char('>');
    if (element.haveContent())
        text += element.content();
    text += parts;
    const XmlBoxModel* box = XmlBoxModel::cast(&element);
    for (const XmlBasePtr& child : element.children())
        if (!isFirstUseRecord(box, *child))
            appendSteadyTheme(*child, text);
    text += QStringLiteral("</>");
}

// The widths the theme's menus whose items lie across hold.
QByteArray menuWidths(XmlTheme& theme)
{
    QCryptographicHash digest(BuildOutputs::Inputs::algorithm);
    ElementPlaces places(nullptr, theme);
    theme.callSelectorOnObject([&](XmlBase& element) {
        if (const XmlWebMenu* menu = acrossMenu(element)) {
            addValue(digest, places.of(element).value_or(QString()));
            addNumber(digest, menu->XmlBoxModel::width());
        }
    });
    return digest.result();
}

// The width each template's last layout left.
QString withoutLaidOutWidths(QString theme)
{
    static const QRegularExpression laidOutWidth(QStringLiteral(" wwp=\"[^\"]*\""));
    return theme.remove(laidOutWidth);
}

// The state on disk of the stored picture of every photo below the element
// (as the build's look found it, while the build trusts it): writing a page
// reads their size from them (its photos' internal images,
// the thumbnails among them, are read only by the steps that make its
// pictures, whose own inputs hold them).
void addPictures(BuildOutputs::Inputs& digest, const lq::ConfinedFolder& folder, XmlBase& element, const BuildOutputs& outputs)
{
    for (const XmlBasePtr& child : element.children()) {
        if (const XmlPhoto* photo = dynamic_cast<XmlPhoto*>(child.get()))
            digest.addFile(folder, photo->pictureName(), outputs);
        addPictures(digest, folder, *child, outputs);
    }
}

// The element's XML text but the shape each photo's thumbnail was last made
// in: the steps that make a photo's pictures give it the shape the page
// asks for (and their own inputs hold it), and no page's text reads it.
QString withoutThumbnailShapes(QString xml)
{
    static const QRegularExpression shape(QStringLiteral(" taspect[xy]=\"[^\"]*\""));
    return xml.remove(shape);
}

std::size_t elementsIn(XmlBase& tree)
{
    std::size_t count = 1;
    for (const XmlBasePtr& child : tree.children())
        count += elementsIn(*child);
    return count;
}

// The records of the theme's boxes that hold the defaults of a record added
// on first use, each by its box's place and its name.
void collectFirstUseRecords(XmlBase& element, ElementPlaces& places, std::vector<WrittenPages::FontRecord>& records)
{
    const XmlBoxModel* box = XmlBoxModel::cast(&element);
    for (const XmlBasePtr& child : element.children()) {
        if (isFirstUseRecord(box, *child)) {
            if (const std::optional<QString> place = places.of(element))
                records.push_back({ *place, XmlWebFont::cast(child.get())->name() });
        } else {
            collectFirstUseRecords(*child, places, records);
        }
    }
}

} // namespace

BuildLedger::BuildLedger(DocumentBase& document, QStringList notInputs, std::shared_ptr<const BuildRecordSeal> seal)
    : _document(document)
    , _record(document, notInputs + recordNames())
    , _seal(std::move(seal))
{
}

BuildLedger::~BuildLedger()
{
    waitForRecords();
}

QStringList BuildLedger::recordNames()
{
    return { SiteBuildRecord::fileName(), BuildOutputs::fileName(), WrittenPages::folderName() };
}

QByteArray BuildLedger::runDigest() const
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    addValue(digest, programDigest());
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

const BuildLedger::Trees& BuildLedger::trees()
{
    XmlSite* site = _document.site();
    XmlTheme* theme = _document.theme();
    XmlRSS* feed = _document.rss();
    // The feed's changes are not counted with the document's.
    const QByteArray feedDigest = digestOf(feed ? feed->createXml() : QString());
    const Seen now { _document.changesSeen(), site, theme, site ? site->rootDir() : QString() };
    if (_trees && now.changes && now == _treesSeen) {
        _trees->feed = feedDigest;
        return *_trees;
    }
    Trees trees;
    // The site's text is the document's own, made once while the site does not change.
    trees.site = digestOf(site ? _document.siteText() : QString());
    QString steadyTheme;
    if (theme)
        appendSteadyTheme(*theme, steadyTheme);
    trees.theme = digestOf(withoutLaidOutWidths(steadyTheme));
    trees.menus = theme ? menuWidths(*theme) : QByteArray();
    trees.feed = feedDigest;
    QString outline;
    if (site)
        appendOutline(*site, outline);
    trees.outline = digestOf(withoutThumbnailShapes(outline));
    _trees = std::move(trees);
    _treesSeen = now;
    return *_trees;
}

QByteArray BuildLedger::wholeDigest(const QByteArray& run, const Trees& trees)
{
    QCryptographicHash digest(BuildOutputs::Inputs::algorithm);
    for (const QByteArray* part : { &run, &trees.site, &trees.theme, &trees.menus, &trees.feed })
        addValue(digest, *part);
    return digest.result();
}

QByteArray BuildLedger::themePictures() const
{
    // Writing a page reads the sizes of its template's pictures from their files.
    const std::shared_ptr<lq::ConfinedFolder> folder = _document.siteFolder();
    std::optional<QList<lq::ConfinedFolder::Entry>> entries = folder ? folder->list(QStringLiteral("bitmaps2")) : std::nullopt;
    if (!entries)
        return QByteArray();
    std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    BuildOutputs::Inputs digest(QByteArray(), QStringLiteral("theme's pictures"));
    for (const lq::ConfinedFolder::Entry& entry : *entries)
        digest.addFile(entry.name, entry.status);
    return digest.result();
}

QByteArray BuildLedger::commonDigest(const Trees& trees) const
{
    QCryptographicHash digest(BuildOutputs::Inputs::algorithm);
    for (const QByteArray& part : { trees.theme, trees.feed, trees.outline, themePictures() })
        addValue(digest, part);
    return digest.result();
}

bool BuildLedger::siteIsCurrent()
{
    SiteBuildRecord::Look now = look();
    return siteIsCurrent(now);
}

bool BuildLedger::siteIsCurrent(SiteBuildRecord::Look& look)
{
    waitForRecords();
    if (look.run.isEmpty())
        look.run = runDigest();
    return _record.showsCurrentSite(wholeDigest(look.run, trees()), look);
}

bool BuildLedger::beginBuild(QString* error, std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles)
{
    return beginBuild(look(), error, userFiles);
}

bool BuildLedger::beginBuild(const SiteBuildRecord::Look& look, QString* error, std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles)
{
    abandonBuild();
    _run = look.run.isEmpty() ? runDigest() : look.run;
    _start = trees();
    _startCommon = commonDigest(*_start);
    _commonMoved = false;
    return _record.beginBuild(wholeDigest(_run, *_start), look, error, userFiles);
}

void BuildLedger::takeLastBuild(const QString& lastBuild, const std::optional<QList<lq::ConfinedFolder::Entry>>& lastBuildEntries)
{
    waitForRecords();
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    _outputs.begin(site, lastBuild, _run, lastBuildEntries);
    if (_outputs.isBuilding())
        _pages.begin(site, _seal);
}

void BuildLedger::lookAtTempAhead()
{
    if (_start && wholeDigest(runDigest(), trees()) == wholeDigest(_run, *_start))
        _record.lookAtTempAhead();
}

void BuildLedger::finishBuild(const std::optional<QList<lq::ConfinedFolder::Entry>>& generated, const BesideRecords& beside)
{
    const std::shared_ptr<lq::ConfinedFolder> site = _document.siteFolder();
    std::optional<QByteArray> siteRecord;
    std::optional<BuildOutputs::Record> outputs;
    if (_start) {
        const Trees now = trees();
        // The site is recorded only when what it is made from held, the run
        // included, and every output taken over from the last build is in
        // place: one another program took away meanwhile is made by the next build.
        siteRecord = _record.recordText(
            wholeDigest(runDigest(), now) == wholeDigest(_run, *_start) && (!generated || _outputs.takenOverInPlace(*generated)), generated);
        // The scripts written are what their inputs give only when nothing they
        // are written from but the pages' own changed while the build ran.
        const bool held = !_commonMoved && commonDigest(now) == _startCommon;
        _pages.finish(held, _document.theme(), [this](const QString& page) {
            XmlAlbum* album = lq::registered<XmlAlbum>(page);
            const std::shared_ptr<XmlStyleSheet> sheet = album ? album->getTemplate() : nullptr;
            return sheet ? treeOf(page, sheet->UUID()) : QByteArray();
        });
        outputs = _outputs.takeRecord(generated);
        _start.reset();
        _own.clear();
        _notStored.clear();
        _treesOf.clear();
    } else {
        abandonBuild();
    }
    Beside after = beside && site ? beside(siteRecord) : Beside();
    if (!site || (!siteRecord && !outputs && !after.write))
        return;
    const qint64 bytes = siteRecord.value_or(QByteArray()).size() + (outputs ? outputs->heldBytes() : 0);
    // In the order a build killed at any point leaves them sound: the site
    // was forced onto the disk before; the outputs' record names only what
    // is there; what follows names both.
    _recordWrites.hand(
        [site, siteRecord = std::move(siteRecord), outputs = std::move(outputs), after = std::move(after)](QString*) {
            // What the writes log is logged on the window's thread, as every
            // other line is.
            QStringList lines;
            {
                const lq::ThreadLogSink kept([&lines](const QString& line) { lines.append(line); });
                const bool siteRecorded = siteRecord && SiteBuildRecord::writeRecord(*site, *siteRecord);
                QString why;
                if (outputs && !BuildOutputs::writeRecord(*outputs, &why))
                    lq::log(QStringLiteral("The outputs of the build were not recorded, so the next build makes them all again: ") + why);
                else if (after.write && !after.write(*site, siteRecorded, &why))
                    lq::log(after.failure + why);
            }
            if (QCoreApplication* application = QCoreApplication::instance(); application && !lines.isEmpty())
                QMetaObject::invokeMethod(
                    application,
                    [lines] {
                        for (const QString& line : lines)
                            lq::log(line);
                    },
                    Qt::QueuedConnection);
            return true;
        },
        bytes);
}

void BuildLedger::abandonBuild()
{
    waitForRecords();
    _record.abandon();
    _outputs.abandon();
    _pages.abandon();
    _start.reset();
    _own.clear();
    _notStored.clear();
    _treesOf.clear();
}

bool BuildLedger::treesHeld(bool fresh)
{
    if (!_commonMoved && fresh && commonDigest(trees()) != _startCommon)
        _commonMoved = true;
    return !_commonMoved;
}

QByteArray BuildLedger::pageDigest(const QByteArray& common, const QByteArray& own) const
{
    BuildOutputs::Inputs digest(_run, QStringLiteral("page"));
    return digest.add(common).add(own).result();
}

QByteArray BuildLedger::treeOf(const QString& page, const QString& sheet) const
{
    XmlAlbum* album = lq::registered<XmlAlbum>(page);
    XmlStyleSheet* template_ = lq::registered<XmlStyleSheet>(sheet);
    XmlTheme* theme = _document.theme();
    if (!album || !template_ || !theme)
        return QByteArray();
    // Worked out once a build for each state of the document: a page is
    // looked at as its step is queued, as it runs and as the build ends.
    const std::optional<Tree::Changes> changes = treeChanges();
    if (changes) {
        const auto found = _treesOf.constFind(page);
        if (found != _treesOf.cend() && found->sheet == sheet && found->changes == *changes)
            return found->digest;
    }
    // The template by its place in the theme, the same in every session.
    BuildOutputs::Inputs tree(_run, QStringLiteral("page's tree"));
    QByteArray digest
        = tree.add(static_cast<qint64>(theme->indexOfChild(template_))).add(withoutThumbnailShapes(album->createXml())).result();
    // A tree that drew identities as it was written out is not kept.
    if (changes && _start && treeChanges() == changes)
        _treesOf.insert(page, { sheet, *changes, digest });
    return digest;
}

std::optional<BuildLedger::Tree::Changes> BuildLedger::treeChanges() const
{
    XmlSite* site = _document.site();
    const std::optional<quint64> seen = _document.changesSeen();
    if (!site || !seen)
        return std::nullopt;
    return Tree::Changes { *seen, site->treeRevision(), site, _document.theme(), site->rootDir() };
}

QByteArray BuildLedger::pageInputs(XmlSite& site, const QString& page, const QString& sheet, bool fresh)
{
    if (!isBuilding() || !_start || !treesHeld(fresh))
        return QByteArray();
    XmlAlbum* album = lq::registered<XmlAlbum>(page);
    const std::shared_ptr<lq::ConfinedFolder> folder = album ? lq::rootFolder(*album) : nullptr;
    if (!folder || site.document() != &_document)
        return QByteArray();
    // Until the build is seen to change, its pages are written from the trees it began with.
    const QByteArray tree = treeOf(page, sheet);
    if (tree.isEmpty())
        return QByteArray();
    BuildOutputs::Inputs own(_run, QStringLiteral("page's own"));
    own.add(tree);
    addPictures(own, *folder, *album, _outputs);
    const QByteArray ownDigest = own.result();
    _own.insert(page, { ownDigest, tree });
    return pageDigest(_startCommon, ownDigest);
}

bool BuildLedger::stillFits(const lq::PageScript& script) const
{
    // A menu laid out as wide as the width it holds, or as wide as its items
    // (wider than the width held) takes the same width again from a width
    // held up to that.
    XmlTheme* theme = _document.theme();
    if (!script.menuWidths.empty()) {
        if (!theme)
            return false;
        ElementPlaces places(nullptr, *theme);
        for (const lq::PageScript::MenuWidth& width : script.menuWidths) {
            XmlBase* element = places.at(width.menu);
            const XmlWebMenu* menu = element ? acrossMenu(*element) : nullptr;
            const int held = menu ? menu->XmlBoxModel::width() : -1;
            if (!menu || (held != width.stored && (width.stored >= width.laidOut || held > width.laidOut)))
                return false;
        }
    }
    const std::vector<QByteArray>& madeFrom = script.filesMadeFrom;
    return madeFrom.size() == script.files.size()
        && std::all_of(madeFrom.cbegin(), madeFrom.cend(), [&](const QByteArray& file) { return _outputs.canTakeOver(file); });
}

bool BuildLedger::mayReuse(XmlSite& site, const QString& page, const QString& sheet)
{
    if (!isBuilding() || !_start || !treesHeld(false))
        return false;
    if (const WrittenPages::Written* kept = _pages.kept(page)) {
        // The state of the photos' pictures on disk is looked at only when
        // the step runs, which decides.
        return kept->common == _startCommon && !kept->tree.isEmpty() && kept->tree == treeOf(page, sheet)
            && stillFits(kept->script);
    }
    // A script stored by an earlier session is found by the page's inputs,
    // and kept for its step.
    return _pages.anyStored() && keepStored(page, pageInputs(site, page, sheet, false));
}

bool BuildLedger::keepStored(const QString& page, const QByteArray& inputs)
{
    if (inputs.isEmpty() || _notStored.value(page) == inputs)
        return false;
    XmlAlbum* album = lq::registered<XmlAlbum>(page);
    XmlTheme* theme = _document.theme();
    std::optional<WrittenPages::Written> stored = album && theme ? _pages.stored(inputs, *album, *theme) : std::nullopt;
    if (!stored || !stillFits(stored->script)) {
        _notStored.insert(page, inputs);
        return false;
    }
    const std::pair<QByteArray, QByteArray> own = _own.value(page);
    stored->own = own.first;
    stored->tree = own.second;
    stored->common = _startCommon;
    _pages.keep(page, std::move(*stored));
    return true;
}

std::optional<lq::PageScript> BuildLedger::reusableScript(XmlSite& site, const QString& page, const QByteArray& inputs)
{
    if (inputs.isEmpty() || !isBuilding() || site.document() != &_document)
        return std::nullopt;
    const WrittenPages::Written* kept = _pages.kept(page);
    if (kept && kept->inputs == inputs) {
        if (!stillFits(kept->script))
            return std::nullopt;
    } else if (keepStored(page, inputs)) {
        kept = _pages.kept(page);
    } else {
        return std::nullopt;
    }
    // The theme gains the records writing the page would add.
    XmlTheme* theme = _document.theme();
    if (theme && !kept->records.empty()) {
        ElementPlaces places(nullptr, *theme);
        for (const WrittenPages::FontRecord& record : kept->records) {
            XmlBoxModel* box = XmlBoxModel::cast(places.at(record.box));
            if (!box || !box->addsFontOnFirstUse(record.name))
                continue;
            const auto named = [&](const XmlWebFont& font) { return font.name() == record.name; };
            if (!box->firstChildOfType<XmlWebFont>(named)) {
                SuppressedChanges quiet(*theme);
                box->addFontName(QString(), record.name);
            }
        }
    }
    lq::PageScript script = kept->script;
    _pages.noteReused(page);
    return script;
}

std::size_t BuildLedger::themeElements(XmlSite& site) const
{
    XmlTheme* theme = site.document() == &_document ? _document.theme() : nullptr;
    return theme ? elementsIn(*theme) : 0;
}

lq::PageFileNotes BuildLedger::noteWritten(XmlSite& site, const QString& page, const QByteArray& inputs, const lq::PageScript& script,
    std::optional<std::size_t> themeElementsBefore)
{
    WrittenPages::Written written;
    written.inputs = inputs;
    const std::pair<QByteArray, QByteArray> own = _own.value(page);
    written.own = own.first;
    written.tree = own.second;
    written.common = _startCommon;
    written.script = script;
    // The widths the menus hold are the document's: a page written ahead was
    // laid out in a copy of the site, whose menus hold the width the
    // document's took when it was copied.
    XmlTheme* menus = _document.theme();
    if (menus && !written.script.menuWidths.empty()) {
        ElementPlaces places(nullptr, *menus);
        for (lq::PageScript::MenuWidth& width : written.script.menuWidths) {
            XmlBase* element = places.at(width.menu);
            const XmlWebMenu* menu = element ? acrossMenu(*element) : nullptr;
            width.stored = menu ? menu->XmlBoxModel::width() : -1;
        }
    }
    // Writing the page added to the theme: the records a box holds with the
    // defaults of a record added on first use go with the script.
    XmlTheme* theme = _document.theme();
    if (theme && themeElementsBefore && themeElements(site) != *themeElementsBefore) {
        ElementPlaces places(nullptr, *theme);
        collectFirstUseRecords(*theme, places, written.records);
    }
    return _pages.noteWritten(page, std::move(written));
}
