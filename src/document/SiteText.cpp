#include "document/SiteText.h"

#include "model/core/DocumentBase.h"
#include "model/site/XmlSite.h"
#include "platform/ExceptionFrame.h"

#include <algorithm>
#include <utility>

QString SiteText::of(XmlSite& site, const DocumentBase& document)
{
    const std::optional<quint64> seen = document.changesSeen();
    // A page's file name, link or place in the menus changes the tree's
    // revision without the document counting a change.
    const quint64 revision = site.treeRevision();
    if (seen && _seen == seen && _revision == revision && _site == &site && _folder == site.rootDir())
        return _text;
    QString last = std::exchange(_text, QString());
    forget();
    QString text = buffer(std::move(last));
    {
        const PageTemplatePlaces::Listening listening(_templates, text);
        lq::modelFrame(&site, "createXml", [&] { site.writeXmlInString(text); });
    }
    // Making the text may draw identities the site had not drawn yet (a
    // change the document is told of): such a text is not the site's last.
    if (seen && document.changesSeen() == seen && site.treeRevision() == revision) {
        _site = &site;
        _folder = site.rootDir();
        _seen = seen;
        _revision = revision;
        _text = text;
    }
    return text;
}

SiteText::Retemplated SiteText::withPagesRetemplated(XmlSite& site, const DocumentBase& document)
{
    // The count of changes moved with the templates' change; the tree, its
    // place and the site did not.
    if (!_text.isNull() && _site == &site && _folder == site.rootDir() && _revision == site.treeRevision()) {
        if (std::optional<QList<PageTemplatePlaces::Edit>> edits = _templates.renumbering(_text)) {
            // The text kept is no longer the site's; its memory is the next
            // text's once the save lets it go.
            QString last = std::exchange(_text, QString());
            forget();
            _spare = last;
            return { std::move(last), std::move(*edits) };
        }
    }
    return { of(site, document), {} };
}

QString SiteText::buffer(QString last)
{
    // The last text's memory, or an earlier one's, once nothing else holds it.
    const auto free = [](const QString& text) { return !text.isNull() && text.isDetached(); };
    QString text;
    if (free(last)) {
        text = std::move(last);
    } else if (free(_spare)) {
        text = std::exchange(_spare, QString());
        _spare = std::move(last);
    } else {
        // Room for a text like the last at once, without growing it step by step.
        const qsizetype expected = std::max(last.size(), _spare.size());
        if (!last.isNull())
            _spare = std::move(last);
        text.reserve(expected + expected / 16);
    }
    text.truncate(0);
    return text;
}

void SiteText::forget()
{
    _site = nullptr;
    _folder.clear();
    _seen.reset();
    _text.clear();
    _templates.clear();
}

void SiteText::keepMemory(QString text)
{
    if (text.isDetached())
        _spare = std::move(text);
}
