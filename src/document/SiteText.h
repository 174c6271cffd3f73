#pragma once

#include <QString>

#include <optional>

class DocumentBase;
class XmlSite;

// The text of the open site's tree (XmlBase::createXml), which a build
// needs several times over: to tell whether the site changed since the last
// build, for the copy its pages are written ahead from, and again at its
// end. The text is made again unless the site, its folder, the count of
// changes its document saw and the revision of its tree are those it was
// last made at; a text during whose making either moved is not kept.
class SiteText {
public:
    // The text of the site of the document as it is now; made each time for
    // a document that keeps no count of its changes.
    QString of(XmlSite& site, const DocumentBase& document);
    // Forgets the text: the document's site is replaced.
    void forget();

private:
    const XmlSite* _site = nullptr;
    QString _folder;
    std::optional<quint64> _seen;
    quint64 _revision = 0;
    QString _text;
};
