#include "pipeline/WrittenPages.h"

#include "model/core/DocumentBase.h"
#include "model/core/ElementFiles.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlWebItem.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/BuildSteps.h"
#include "platform/ConfinedFolder.h"
#include "templates/XmlStyleSheet.h"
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
    static const QRegularExpression laidOutWidth(QStringLiteral(" wwp=\"[^\"]*\""));
    return theme.createXml().remove(laidOutWidth);
}

void WrittenPages::begin(const QByteArray& run)
{
    _run = run;
    _building = !run.isEmpty();
    _startCommon.clear();
    _common.clear();
    _commonSeen.reset();
    _changed = false;
    _next.clear();
    _reused = 0;
    _written.clear();
}

void WrittenPages::abandon()
{
    _building = false;
    _next.clear();
}

void WrittenPages::finish(DocumentBase* document)
{
    if (!_building)
        return;
    _building = false;
    // The scripts written now are what their inputs give only when nothing
    // they are written from changed while the build ran.
    const bool same = document && !_changed && !_startCommon.isEmpty() && commonDigest(*document) == _startCommon;
    QHash<QString, Written> kept;
    for (auto it = _next.begin(); it != _next.end(); ++it) {
        if (it->reused || (same && it->settle()))
            kept.insert(it.key(), std::move(*it));
        else if (const auto last = _kept.constFind(it.key()); last != _kept.cend())
            kept.insert(it.key(), *last);
    }
    _kept = std::move(kept);
    _next.clear();
}

QByteArray WrittenPages::commonDigest(DocumentBase& document)
{
    QCryptographicHash digest(BuildOutputs::Inputs::algorithm);
    XmlTheme* theme = document.theme();
    XmlRSS* feed = document.rss();
    XmlSite* site = document.site();
    QString outline;
    if (site)
        appendOutline(*site, outline);
    for (const QString& part : { theme ? themeText(*theme) : QString(), feed ? feed->createXml() : QString(), outline }) {
        const QByteArray bytes = part.toUtf8();
        digest.addData(QByteArray::number(bytes.size()) + ':');
        digest.addData(bytes);
    }
    return digest.result();
}

bool WrittenPages::refreshCommon(DocumentBase& document)
{
    const std::optional<quint64> seen = document.changesSeen();
    if (_common.isEmpty() || !seen || seen != _commonSeen) {
        _common = commonDigest(document);
        _commonSeen = seen;
        if (_startCommon.isEmpty())
            _startCommon = _common;
        else if (_common != _startCommon)
            _changed = true;
    }
    return !_changed;
}

QByteArray WrittenPages::inputs(XmlSite& site, const QString& page, const QString& sheet, bool fresh)
{
    DocumentBase* document = site.document();
    if (!_building || !document || _changed)
        return QByteArray();
    if ((fresh || _common.isEmpty()) && !refreshCommon(*document))
        return QByteArray();
    XmlAlbum* album = lq::registered<XmlAlbum>(page);
    if (!album || !lq::registered<XmlStyleSheet>(sheet))
        return QByteArray();
    const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(*album);
    if (!folder)
        return QByteArray();
    BuildOutputs::Inputs digest(_run, QStringLiteral("page"));
    digest.add(_common).add(sheet).add(album->createXml());
    addPhotos(digest, *folder, *album);
    return digest.result();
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
    Written written { inputs, script, {}, false };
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
