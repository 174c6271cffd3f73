/*
 * Names an element by its place and finds an element again from such a name. A place is "page" or
 * "theme", then the element's index in each parent's walked elements on the way down, then ":" and
 * its element name. Each parent's walk is kept on first use, so later lookups see that list.
 */
#include "pipeline/ElementPlaces.h"

#include <QStringList>

#include <algorithm>

ElementPlaces::ElementPlaces(XmlBase* page, XmlBase& theme)
    : _page(page)
    , _theme(theme)
{
}

const XmlBaseList& ElementPlaces::walkedOf(XmlBase& element)
{
    auto found = _walked.find(&element);
    if (found == _walked.end())
        found = _walked.insert(&element, element.walkedElements());
    return *found;
}

std::optional<QString> ElementPlaces::of(XmlBase& element)
{
    QStringList steps;
    XmlBase* at = &element;
    // Climbs until it reaches the page or the theme; an element with no parent, or one missing
    // from its parent's walk, has no place. For example, the third walked element of the page's
    // first one, named "img", gives "page/0/2:img".
    while (at != _page && at != &_theme) {
        XmlBase* parent = at->parent();
        if (!parent)
            return std::nullopt;
        const XmlBaseList& walked = walkedOf(*parent);
        const auto found = std::find_if(walked.cbegin(), walked.cend(), [at](const XmlBasePtr& e) { return e.get() == at; });
        if (found == walked.cend())
            return std::nullopt;
        steps.prepend(QString::number(found - walked.cbegin()));
        at = parent;
    }
    QString place = at == _page ? QStringLiteral("page") : QStringLiteral("theme");
    for (const QString& step : steps)
        place += QLatin1Char('/') + step;
    return place + QLatin1Char(':') + element.elementName();
}

XmlBase* ElementPlaces::at(const QString& place)
{
    const qsizetype colon = place.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return nullptr;
    const QStringList steps = place.left(colon).split(QLatin1Char('/'));
    // Any first step other than "page" or "theme" leaves no element.
    XmlBase* element = steps.front() == u"page" ? _page : steps.front() == u"theme" ? &_theme : nullptr;
    for (qsizetype i = 1; element && i < steps.size(); ++i) {
        bool number = false;
        const int index = steps[i].toInt(&number);
        const XmlBaseList& walked = walkedOf(*element);
        element = number && index >= 0 && index < walked.size() ? walked[index].get() : nullptr;
    }
    // Indexes that now lead to an element of another name answer null.
    return element && element->elementName() == QStringView(place).mid(colon + 1) ? element : nullptr;
}
