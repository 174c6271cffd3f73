#pragma once

#include "model/site/PageTemplatePlaces.h"

#include <QString>

#include <optional>

class DocumentBase;
class XmlSite;

// The text of the open site's tree (XmlBase::createXml), which a build
// needs several times over: to tell whether the site changed since the last
// build, for the copy its pages are written ahead from, and again at its
// end, and a save once more. The text is made again unless the site, its
// folder, the count of changes its document saw and the revision of its
// tree are those it was last made at; a text during whose making either
// moved is not kept.
//
// A text is written into memory the program already holds where it can: an
// earlier text's that nothing else holds any more, or the memory the site's
// file was read into when it was opened (keepMemory). Megabytes of memory
// new to the program cost the system a fault for each page first written,
// which on some machines is most of the time the text takes.
class SiteText {
public:
    // The text of the site of the document as it is now; made each time for
    // a document that keeps no count of its changes.
    QString of(XmlSite& site, const DocumentBase& document);
    // The site's text once its pages moved to other templates and nothing
    // else of it changed since its last text was taken (`of`): that text
    // and the edits that put each page's template number as it is now in
    // it, made by whoever needs the whole text (on a thread of its own),
    // without writing the pages again. The text made whole as `of` makes
    // it, and no edits, when the last text is not this site's as its tree
    // is now, or where the pages' numbers stand in it is not known.
    struct Retemplated {
        QString text;
        QList<PageTemplatePlaces::Edit> edits;
    };
    Retemplated withPagesRetemplated(XmlSite& site, const DocumentBase& document);
    // Forgets the text: the document's site is replaced.
    void forget();
    // Keeps the memory of a text nothing else holds (the site's file as it
    // was read) for the next text made.
    void keepMemory(QString text);

private:
    // An empty text to write the next one into: in the memory of the last
    // text or an earlier one where nothing else holds it, else with room
    // for a text of the last one's length.
    QString buffer(QString last);

    const XmlSite* _site = nullptr;
    QString _folder;
    std::optional<quint64> _seen;
    quint64 _revision = 0;
    QString _text;
    // Where each page's template number stands in the text.
    PageTemplatePlaces _templates;
    // The memory of an earlier text, kept for a later one.
    QString _spare;
};
