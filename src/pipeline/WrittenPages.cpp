#include "pipeline/WrittenPages.h"

#include "model/core/DocumentBase.h"
#include "model/core/ElementFiles.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlWebItem.h"
#include "elements/XmlWebMenu.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/BuildSteps.h"
#include "platform/ConfinedFolder.h"
#include "templates/XmlBoxModel.h"
#include "templates/XmlStyleSheet.h"
#include "templates/XmlWebFont.h"
#include "theme/XmlTheme.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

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

// The theme element as its XML text has it, but for the font records its
// boxes hold with the defaults of a record a box adds when it asks for one
// by name (having such a record or not, a box shows the same), and for the
// width a menu's layout left: a menu's XML gives the width its items took
// when last laid out, and a page lays its menu out before anything reads it.
void appendSteadyTheme(XmlBase& element, QString& text)
{
    const QString parts = element.writeXmlVorns();
    text += QLatin1Char('<') + element.elementName();
    QString attributes;
    element.appendAttributes(attributes);
    if (XmlWebMenu* menu = XmlWebMenu::cast(&element); menu && menu->width() != menu->XmlBoxModel::width())
        attributes.replace(QStringLiteral(" width=\"%1\"").arg(menu->width()), QStringLiteral(" width=\"%1\"").arg(menu->XmlBoxModel::width()));
    text += attributes;
    text += QLatin1Char('>');
    if (element.haveContent())
        text += element.content();
    text += parts;
    const XmlBoxModel* box = XmlBoxModel::cast(&element);
    for (const XmlBasePtr& child : element.children()) {
        XmlWebFont* record = XmlWebFont::cast(child.get());
        if (!record || !box || !box->addsFontOnFirstUse(record->name()) || !record->holdsDefaults())
            appendSteadyTheme(*child, text);
    }
    text += QStringLiteral("</>");
}

QString withoutLaidOutWidths(QString theme)
{
    static const QRegularExpression laidOutWidth(QStringLiteral(" wwp=\"[^\"]*\""));
    return theme.remove(laidOutWidth);
}

void addPhotos(BuildOutputs::Inputs& digest, const lq::ConfinedFolder& folder, XmlBase& element)
{
    for (const XmlBasePtr& child : element.children()) {
        if (const XmlPhoto* photo = dynamic_cast<XmlPhoto*>(child.get()))
            digest.addPhotoFiles(folder, *photo);
        addPhotos(digest, folder, *child);
    }
}

} // namespace

QString WrittenPages::themeText(XmlTheme& theme)
{
    return withoutLaidOutWidths(theme.createXml());
}

void WrittenPages::begin(const QByteArray& run)
{
    _run = run;
    _building = !run.isEmpty();
    _start = Common();
    _commonSeen.reset();
    _changed = false;
    _own.clear();
    _next.clear();
    _reused = 0;
    _written.clear();
}

void WrittenPages::abandon()
{
    _building = false;
    _next.clear();
    _own.clear();
}

void WrittenPages::finish(DocumentBase* document)
{
    if (!_building)
        return;
    _building = false;
    _own.clear();
    // The scripts written now are what their inputs give only when nothing
    // they are written from changed while the build ran but the records
    // writing pages adds; they are kept under the inputs as the build leaves
    // them, those records included.
    const Common end = document && !_start.whole.isEmpty() ? commonDigest(*document) : Common();
    const bool same = !_changed && !end.steady.isEmpty() && end.steady == _start.steady;
    const bool added = same && end.whole != _start.whole;
    QHash<QString, Written> kept;
    for (auto it = _next.begin(); it != _next.end(); ++it) {
        if (it->reused || (same && it->settle())) {
            if (added) {
                it->inputs = inputsOf(end.whole, it->own);
                it->common = end.whole;
            }
            kept.insert(it.key(), std::move(*it));
        } else if (const auto last = _kept.constFind(it.key()); last != _kept.cend()) {
            kept.insert(it.key(), *last);
        }
    }
    _kept = std::move(kept);
    _next.clear();
}

WrittenPages::Common WrittenPages::commonDigest(DocumentBase& document)
{
    XmlTheme* theme = document.theme();
    XmlRSS* feed = document.rss();
    XmlSite* site = document.site();
    QString outline;
    if (site)
        appendOutline(*site, outline);
    QString steadyTheme;
    if (theme)
        appendSteadyTheme(*theme, steadyTheme);
    const QString feedText = feed ? feed->createXml() : QString();
    const auto digestOf = [&](const QString& themePart) {
        QCryptographicHash digest(BuildOutputs::Inputs::algorithm);
        for (const QString& part : { themePart, feedText, outline }) {
            const QByteArray bytes = part.toUtf8();
            digest.addData(QByteArray::number(bytes.size()) + ':');
            digest.addData(bytes);
        }
        return digest.result();
    };
    return { digestOf(theme ? themeText(*theme) : QString()), digestOf(withoutLaidOutWidths(steadyTheme)) };
}

bool WrittenPages::refreshCommon(DocumentBase& document)
{
    const std::optional<quint64> seen = document.changesSeen();
    if (_start.whole.isEmpty() || !seen || seen != _commonSeen) {
        const Common now = commonDigest(document);
        _commonSeen = seen;
        if (_start.whole.isEmpty())
            _start = now;
        else if (now.steady != _start.steady)
            _changed = true;
    }
    return !_changed;
}

QByteArray WrittenPages::inputsOf(const QByteArray& common, const QByteArray& own) const
{
    BuildOutputs::Inputs digest(_run, QStringLiteral("page"));
    return digest.add(common).add(own).result();
}

QByteArray WrittenPages::inputs(XmlSite& site, const QString& page, const QString& sheet, bool fresh)
{
    DocumentBase* document = site.document();
    if (!_building || !document || _changed)
        return QByteArray();
    if ((fresh || _start.whole.isEmpty()) && !refreshCommon(*document))
        return QByteArray();
    XmlAlbum* album = lq::registered<XmlAlbum>(page);
    if (!album || !lq::registered<XmlStyleSheet>(sheet))
        return QByteArray();
    const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(*album);
    if (!folder)
        return QByteArray();
    // Until the build is seen to change more than the records writing pages
    // adds, its pages are written from the theme it began with.
    const QByteArray tree = treeOf(page, sheet);
    BuildOutputs::Inputs own(_run, QStringLiteral("page's own"));
    own.add(tree);
    addPhotos(own, *folder, *album);
    const QByteArray ownDigest = own.result();
    _own.insert(page, { ownDigest, tree });
    return inputsOf(_start.whole, ownDigest);
}

QByteArray WrittenPages::treeOf(const QString& page, const QString& sheet) const
{
    XmlAlbum* album = lq::registered<XmlAlbum>(page);
    if (!album)
        return QByteArray();
    BuildOutputs::Inputs tree(_run, QStringLiteral("page's tree"));
    return tree.add(sheet).add(album->createXml()).result();
}

bool WrittenPages::mayReuse(XmlSite& site, const QString& page, const QString& sheet, const BuildOutputs& outputs)
{
    DocumentBase* document = site.document();
    const auto found = _kept.constFind(page);
    if (!_building || !document || found == _kept.cend() || !refreshCommon(*document) || found->common != _start.whole)
        return false;
    if (found->tree.isEmpty() || found->tree != treeOf(page, sheet) || !lq::registered<XmlStyleSheet>(sheet))
        return false;
    const std::vector<QByteArray>& madeFrom = found->script.filesMadeFrom;
    return std::all_of(madeFrom.cbegin(), madeFrom.cend(), [&](const QByteArray& file) { return outputs.canTakeOver(file); });
}

bool WrittenPages::canReuse(const QString& page, const QByteArray& inputs, const BuildOutputs& outputs) const
{
    const auto found = _kept.constFind(page);
    if (inputs.isEmpty() || found == _kept.cend() || found->inputs != inputs)
        return false;
    const std::vector<QByteArray>& madeFrom = found->script.filesMadeFrom;
    return std::all_of(madeFrom.cbegin(), madeFrom.cend(), [&](const QByteArray& file) { return outputs.canTakeOver(file); });
}

std::optional<lq::PageScript> WrittenPages::writtenBefore(const QString& page, const QByteArray& inputs, const BuildOutputs& outputs)
{
    if (!canReuse(page, inputs, outputs))
        return std::nullopt;
    Written reused = *_kept.constFind(page);
    reused.reused = true;
    _next.insert(page, reused);
    ++_reused;
    return reused.script;
}

bool WrittenPages::Written::settle()
{
    if (notes.size() != script.files.size())
        return false;
    script.filesMadeFrom.clear();
    for (const std::shared_ptr<QByteArray>& note : notes) {
        if (note->isEmpty())
            return false;
        script.filesMadeFrom.push_back(*note);
    }
    notes.clear();
    return true;
}

lq::PageFileNotes WrittenPages::noteWritten(const QString& page, const QByteArray& inputs, const lq::PageScript& script)
{
    _written.append(page);
    if (!_building || inputs.isEmpty() || script.script.isEmpty())
        return {};
    const std::pair<QByteArray, QByteArray> own = _own.value(page);
    Written written { inputs, own.first, own.second, _start.whole, script, {}, false };
    written.script.script.squeeze();
    written.script.filesReadAhead = false;
    written.script.fileDigests.clear();
    for (XmlStyleSheet::PageFile& file : written.script.files) {
        file.html = QString();
        written.notes.push_back(std::make_shared<QByteArray>());
    }
    const lq::PageFileNotes notes = written.notes;
    _next.insert(page, std::move(written));
    return notes;
}
