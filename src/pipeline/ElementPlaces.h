#pragma once

#include "model/core/XmlBase.h"

#include <QHash>
#include <QString>

#include <optional>

// Where elements of a page and of the theme are, as places that are the
// same for the same trees in every session (an element's UUID is drawn anew
// in each): the root ("page" or "theme"), the index at each level among the
// elements the walks visit (owned parts, then children), and the element's
// name. Elements are looked at as they are when asked; the elements each
// level holds are read once.
class ElementPlaces {
public:
    // `page` may be nothing: then only the theme's elements have places.
    ElementPlaces(XmlBase* page, XmlBase& theme);

    // The element's place, or nothing for one outside the page and the theme.
    std::optional<QString> of(XmlBase& element);
    // The element at the place, or nothing when no element of that name is there.
    XmlBase* at(const QString& place);

private:
    const XmlBaseList& walkedOf(XmlBase& element);

    XmlBase* _page;
    XmlBase& _theme;
    QHash<const XmlBase*, XmlBaseList> _walked;
};
