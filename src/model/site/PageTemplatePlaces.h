#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class XmlAlbum;
class XmlBase;

// Where each page put its template number in a text of the site: noted
// while the text is written (XmlAlbum::appendAttributes tells every page's
// place), so that once the pages move to other templates, and nothing else
// of the site changes, the site's text is that text with the new numbers
// put in their places, without writing every page again.
class PageTemplatePlaces {
public:
    // Notes, while it lives, the places of the pages written into `text` on
    // this thread. A page written into another text meanwhile (a part
    // written apart, then added) leaves the places incomplete.
    class Listening {
    public:
        Listening(PageTemplatePlaces& places, const QString& text);
        ~Listening();
        Listening(const Listening&) = delete;
        Listening& operator=(const Listening&) = delete;

    private:
        PageTemplatePlaces& _places;
        const QString& _text;
        Listening* _outer;
        friend class PageTemplatePlaces;
    };

    // A part of a text put in place of another: `length` characters from `from`.
    struct Edit {
        qsizetype from;
        qsizetype length;
        QString text;
    };

    // Told by a page that wrote its template number into `xml` from `from`
    // to its end.
    static void note(const QString& xml, qsizetype from, XmlAlbum& page);

    // Every page written into the text noted its place there.
    bool complete() const { return _complete; }
    void clear();
    // The edits that give the text noted each page's template number as the
    // page has it now, in the order of the text; nothing when the places
    // are not complete, a page is gone or the text is not the one noted (by
    // its length).
    std::optional<QList<Edit>> renumbering(const QString& text) const;
    // The text with the edits made (in the order of the text).
    static QString edited(const QString& text, const QList<Edit>& edits);

private:
    struct Place {
        qsizetype from;
        qsizetype length;
        std::weak_ptr<XmlBase> page;
    };
    QList<Place> _places;
    // The length of the text the places are in.
    qsizetype _size = 0;
    bool _complete = true;
};
