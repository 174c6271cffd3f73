/*
 * Records where each album page wrote its template number into one text, while a Listening lives,
 * so that text can later be renumbered by splicing in new digits. Listenings nest per thread
 * through the thread_local pointer. note checks the text by identity, renumbering checks it by
 * length and by the order of the places, and edited applies the edits.
 */
#include "model/site/PageTemplatePlaces.h"

#include "model/site/XmlAlbum.h"

namespace {

// The listening of this thread, innermost first.
thread_local PageTemplatePlaces::Listening* listening = nullptr;

} // namespace

PageTemplatePlaces::Listening::Listening(PageTemplatePlaces& places, const QString& text)
    : _places(places)
    , _text(text)
    , _outer(listening)
{
    // Each listening starts from an empty, complete record.
    _places.clear();
    listening = this;
}

PageTemplatePlaces::Listening::~Listening()
{
    _places._size = _text.size();
    listening = _outer;
}

void PageTemplatePlaces::note(const QString& xml, qsizetype from, XmlAlbum& page)
{
    Listening* heard = listening;
    if (!heard)
        return;
    PageTemplatePlaces& places = heard->_places;
    // Identity, not equal content: a page written into any other string marks the record
    // incomplete.
    if (&xml != &heard->_text) {
        places._complete = false;
        return;
    }
    places._places.append({ from, xml.size() - from, page.weak_from_this() });
}

void PageTemplatePlaces::clear()
{
    _places.clear();
    _size = 0;
    _complete = true;
}

std::optional<QList<PageTemplatePlaces::Edit>> PageTemplatePlaces::renumbering(const QString& text) const
{
    if (!_complete || text.size() != _size)
        return std::nullopt;
    QList<Edit> edits;
    const QStringView whole(text);
    qsizetype done = 0;
    for (const Place& place : _places) {
        const std::shared_ptr<XmlBase> held = place.page.lock();
        // Places must come in text order without overlapping, so edited can splice them in one
        // pass; a released page or a place past the end gives nothing.
        if (!held || place.from < done || place.from + place.length > text.size())
            return std::nullopt;
        QString number = QString::number(static_cast<XmlAlbum*>(held.get())->templateNum());
        // A number that has not changed adds no edit; a page still on template 3 leaves its "3"
        // alone.
        if (whole.mid(place.from, place.length) != number)
            edits.append({ place.from, place.length, std::move(number) });
        done = place.from + place.length;
    }
    return edits;
}

QString PageTemplatePlaces::edited(const QString& text, const QList<Edit>& edits)
{
    if (edits.isEmpty())
        return text;
    QString made;
    // Extra room for numbers that grow longer.
    made.reserve(text.size() + text.size() / 64);
    const QStringView whole(text);
    qsizetype done = 0;
    for (const Edit& edit : edits) {
        made += whole.mid(done, edit.from - done);
        made += edit.text;
        done = edit.from + edit.length;
    }
    made += whole.mid(done);
    return made;
}
