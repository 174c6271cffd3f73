#include "document/SiteText.h"

#include "model/core/DocumentBase.h"
#include "model/site/XmlSite.h"

QString SiteText::of(XmlSite& site, const DocumentBase& document)
{
    const std::optional<quint64> seen = document.changesSeen();
    // A page's file name, link or place in the menus changes the tree's
    // revision without the document counting a change.
    const quint64 revision = site.treeRevision();
    if (seen && _seen == seen && _revision == revision && _site == &site && _folder == site.rootDir())
        return _text;
    forget();
    QString text = site.createXml();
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

void SiteText::forget()
{
    _site = nullptr;
    _folder.clear();
    _seen.reset();
    _text.clear();
}
