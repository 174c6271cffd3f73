/*
 * Answers an outline view's questions about the children of one element of the model. The root
 * element is looked up again from its stored UUID on every call, so a removed root simply yields
 * no rows. Items are the elements' own pointers passed around as void*, and a null item means the
 * root. Style sheets never expand, and other elements expand when they can have children. Only the
 * "name" column is read, and it is written only where the element allows its name to be edited.
 */
#include "ui/layout/TemplateListSource.h"

#include "model/core/XmlBase.h"
#include "templates/XmlStyleSheet.h"

XmlBase* TemplateListSource::root() const
{
    // An empty UUID gives no root, so every count is zero and every child is null.
    return _root.isEmpty() ? nullptr : XmlBase::UUID(_root).get();
}

bool TemplateListSource::isExpandable(const XmlBase* element) const
{
    if (dynamic_cast<const XmlStyleSheet*>(element))
        return false;
    return element->canHaveChildren();
}

bool TemplateListSource::lists(const XmlBase* element) const
{
    const XmlBase* listed = root();
    if (!element || !listed)
        return false;
    for (const XmlBase* above = element->parent(); above; above = above->parent()) {
        if (above == listed)
            return true;
    }
    return false;
}

int TemplateListSource::numberOfChildrenOfItem(const void* item) const
{
    const XmlBase* parent = item ? element(item) : root();
    if (!parent || (item && !isExpandable(parent)))
        return 0;
    return parent->numberChildren();
}

void* TemplateListSource::childOfItem(int index, const void* item) const
{
    const XmlBase* parent = item ? element(item) : root();
    return parent ? parent->childAtIndex(index).get() : nullptr;
}

void* TemplateListSource::parentOfItem(const void* item) const
{
    // The root's own children report no parent, which makes them the outline's top level.
    XmlBase* parent = item ? element(item)->parent() : nullptr;
    return parent == root() ? nullptr : parent;
}

QVariant TemplateListSource::objectValueForColumn(const QString& column, const void* item) const
{
    if (!item || column != u"name")
        return QVariant();
    return element(item)->name();
}

bool TemplateListSource::setObjectValueForColumn(const QVariant& value, const QString& column, void* item)
{
    XmlBase* edited = item ? element(item) : nullptr;
    if (!edited || column != u"name" || !edited->canEditName())
        return false;
    edited->setName(value.toString());
    return true;
}
