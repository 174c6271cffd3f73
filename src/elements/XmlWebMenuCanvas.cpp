// The navigation menu on the layout canvas: the pointer over its items,
// drawing, choosing a page by clicking its item, and in-place editing of
// an item's name.
#include "elements/XmlWebMenu.h"

#include "elements/ElementHelpers.h"
#include "model/core/DocumentBase.h"
#include "model/site/XmlAlbum.h"
#include "platform/ExceptionFrame.h"
#include "platform/Strings.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/StyledText.h"
#include "platform/text/TextContainer.h"

#include <cstdlib>
#include <optional>

using elements::toFloat;

// --- Pointer on the canvas -----------------------------------------------------------------------

void XmlWebMenu::restyleAndRedisplay()
{
    // Recomputes every item's state attributes before asking for a redraw, so a hover or click
    // change shows at once; with no document the attributes still change but nothing is redrawn.
    relayoutTextAttributes();
    if (DocumentBase* document = myDocument())
        document->redisplayRect(objectRect());
}

void XmlWebMenu::mouseEntered(const QString& data)
{
    lq::modelFrame(this, "mouseEntered:", [&] {
        // The data is the item number that layoutItems attached to the item's tracking rect, so
        // submenu items arrive with numbers from firstSubmenuNumber() on.
        _hoverItem = lq::intValue(data);
        restyleAndRedisplay();
    });
}

void XmlWebMenu::mouseExited(const QString& data)
{
    lq::modelFrame(this, "mouseExited:", [&] {
        const int item = lq::intValue(data);
        // Each state is cleared only when it belongs to the item being left, so a late exit from
        // one item does not drop the hover or click already set on another.
        if (_hoverItem == item)
            _hoverItem = -1;
        if (_clickItem == item)
            _clickItem = -1;
        restyleAndRedisplay();
    });
}

void XmlWebMenu::mouseDown(const QString& data)
{
    lq::modelFrame(this, "mouseDown:", [&] {
        const int item = lq::intValue(data);
        // Hover outranks click when relayoutTextAttributes picks an item's state, so the hover
        // must be cleared for the click colour to show.
        if (_hoverItem == item)
            _hoverItem = -1;
        _clickItem = item;
        restyleAndRedisplay();
    });
}

void XmlWebMenu::mouseClick(const QString& data)
{
    lq::modelFrame(this, "mouseClick:", [&] {
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return;
        const std::optional<QList<MenuItem>> items = getMenuItems(page.get());
        if (!items)
            return;
        const int number = lq::intValue(data);
        DocumentBase* document = myDocument();
        // Clears both pointer states before the page changes, and reports false for a record whose
        // page is not an album so that the caller can try the submenu instead.
        const auto show = [&](const MenuItem& item) {
            XmlAlbum* album = XmlAlbum::cast(item.page.get());
            if (!album)
                return false;
            _hoverItem = -1;
            _clickItem = -1;
            if (document)
                document->selectWebPageIndex(album, -1);
            return true;
        };
        // The unsigned casts turn a negative number into a huge one, so one comparison rejects
        // both negative and too-large numbers, for example -1 against a list of 5.
        if (static_cast<unsigned>(number) < static_cast<unsigned>(items->size()) && show(items->at(number)))
            return;
        bool submenu = false;
        int j = 0;
        // A number that is past the main list, or whose main record has no album page, is looked
        // up again; only when it maps to a submenu item does j index the submenu list.
        if (itemOfNumber(number, &submenu, &j) && submenu) {
            const std::optional<QList<MenuItem>> subItems = getSubMenuItems(page.get());
            if (subItems && j < subItems->size())
                show(subItems->at(j));
        }
    });
}

// --- Drawing, page selection and in-place editing ------------------------------------------------

void XmlWebMenu::drawObject()
{
    lq::modelFrame(this, "drawObject", [&] {
        // Draws the menu's box at its left and top, using its width and calculated height.
        XmlBoxModel::drawObject(lq::Rect(toFloat(_left), toFloat(_top), toFloat(width()), toFloat(calcHeight())));
    });
}

lq::Rect XmlWebMenu::reach(const ItemFrame& item) const
{
    // A line breaks inside a word rather than run out of its item, but
    // glyphs may stand out of their lines (a slant, an accent, a taller
    // fallback font) and a vertical submenu's texts are drawn indented: the
    // item's box widened by its text's own size and the indent holds
    // whatever the item draws.
    const int indent = item.verticalSubmenu ? std::abs(_itemStyle.indentSubmenu()) : 0;
    // For example, a text using 80 by 16 in a vertical submenu indented by 10 grows the rect
    // outward by 106 across and 16 down.
    const float across = toFloat(item.text->usedWidth() + item.text->usedHeight() + indent);
    const float down = toFloat(item.text->usedHeight());
    return item.rect.inset(-across, -down);
}

void XmlWebMenu::drawText()
{
    lq::modelFrame(this, "drawText", [&] {
        lq::GraphicsContext* context = lq::GraphicsContext::current();
        if (!context)
            return;
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        Walk walk;
        // Navigation type 2 places a horizontal menu's submenu in a second row below the main one.
        walk.horizontalSubRow = _itemStyle.navTypeForGroup() == 2;
        // Used as the height of the row above the submenu row when there are no main items to take
        // it from.
        walk.emptyRowHeight = calcHeight();
        // Only the items whose drawing can reach the part being drawn (all
        // of them where nothing limits it): a menu of every page of a large
        // site reaches far beyond the window, and an item drawn is an item
        // laid out again.
        const std::optional<lq::Rect> shown = context->clipBounds();
        walkItems(page.get(), walk, [&](const ItemFrame& item) {
            // An item whose grown rect misses the clip is skipped; returning false keeps the walk
            // going, so every item is tested.
            if (shown && !reach(item).intersects(*shown))
                return false;
            drawMenuItemBackgroundRect(*item.text, item.rect);
            lq::LayoutManager& lm = item.text->layoutManager();
            const lq::Range glyphs = lm.glyphRangeForTextContainer(item.text->textContainer().get());
            // An empty text still gets its background and border; only the glyph drawing is
            // skipped.
            if (glyphs.length > 0) {
                const float indent = item.verticalSubmenu ? toFloat(_itemStyle.indentSubmenu()) : 0;
                // The glyphs start inside the item's left border and padding and, in a vertical
                // submenu, after the indent; this uses the indent's sign as given, unlike reach,
                // which uses its size.
                const QPointF origin(item.rect.x() + toFloat(_itemStyle.mipl() + _itemStyle.mibl()) + indent, item.rect.y() + toFloat(_itemStyle.mipt() + _itemStyle.mibt()));
                lm.drawGlyphsForGlyphRange(glyphs, origin, &context->painter());
            }
            return false;
        });
    });
}

void XmlWebMenu::selectPageAtPoint(const lq::Point& point)
{
    lq::modelFrame(this, "selectPageAtPoint:", [&] {
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return;
        Walk walk;
        // With spacing, each rect takes in the gap that follows it, so a point in a gap still
        // selects the item before it.
        walk.withSpacing = true;
        walk.emptyRowHeight = calcHeight();
        walkItems(page.get(), walk, [&](const ItemFrame& item) {
            if (!item.rect.contains(point))
                return false;
            const std::optional<QList<MenuItem>> list =
                item.submenu ? getSubMenuItems(page.get()) : getMenuItems(page.get());
            if (list && item.position < list->size()) {
                XmlAlbum* album = XmlAlbum::cast(list->at(item.position).page.get());
                DocumentBase* document = myDocument();
                if (album && document)
                    document->selectWebPageIndex(album, -1);
            }
            // The first item under the point stops the walk, even when its record has no album
            // page or there is no document.
            return true;
        });
    });
}

bool XmlWebMenu::canDoubleClick()
{
    return false;
}

bool XmlWebMenu::startEditingAtPointTextView(const lq::Point& point, lq::TextView*)
{
    return lq::modelFrame(this, "startEditingAtPoint:textView:", [&] {
        // An edit already in progress is ended first, so its name is written to its page before
        // another item is edited.
        if (isEditing())
            endEditingInView();
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return false;
        const bool across = horizontal();
        bool hit = false;
        Walk walk;
        walk.withSpacing = true;
        walk.emptyRowHeight = calcHeight();
        walkItems(page.get(), walk, [&](const ItemFrame& item) {
            if (!item.rect.contains(point))
                return false;
            // The text area of the item: inside its borders and padding, less the spacing the hit took in.
            float frameWidth = item.rect.width() - toFloat(_itemStyle.mibl() + _itemStyle.mipl() + _itemStyle.mipr() + _itemStyle.mibr());
            float frameHeight = item.rect.height() - toFloat(_itemStyle.mibt() + _itemStyle.mipt() + _itemStyle.mipb() + _itemStyle.mibb());
            // walkItems adds the spacing to the rect's width in a horizontal menu and to its
            // height in a vertical one, so only that axis loses it here.
            if (across)
                frameWidth -= toFloat(_itemStyle.mispace());
            else
                frameHeight -= toFloat(_itemStyle.mispace());
            _editFrame = lq::Rect(item.rect.x() + toFloat(_itemStyle.mibl() + _itemStyle.mipl()), item.rect.y() + toFloat(_itemStyle.mibt() + _itemStyle.mipt()),
                                  frameWidth, frameHeight);
            // The name is edited in black whatever its state's colour.
            lq::StyledText& text = *item.text->textStorage();
            // Clearing the layout key makes the next relayoutTextAttributes fill this text again
            // instead of keeping it as it was.
            item.text->laidOutFrom.reset();
            lq::TextAttributes black;
            black.foregroundColour = lq::Colour::black();
            text.addAttributes(black, { 0, text.length() });
            // Holds the walked item number, with submenu items offset by firstSubmenuNumber();
            // endEditingInView maps it back to a position.
            _editMenuItem = item.number;
            _isEditing = true;
            hit = true;
            return true;
        });
        // False when no item lies under the point; modelFrame hands back the lambda's result.
        return hit;
    });
}

bool XmlWebMenu::isEditing()
{
    return _isEditing;
}

std::shared_ptr<lq::TextContainer> XmlWebMenu::editingTextContainer()
{
    // Null when nothing is being edited, when the number maps to no item, or when its position
    // lies past the texts kept for that row.
    if (!_isEditing)
        return nullptr;
    bool submenu = false;
    int position = 0;
    if (!itemOfNumber(_editMenuItem, &submenu, &position))
        return nullptr;
    const std::vector<ItemTextPtr>& texts = submenu ? _subContentsArray : _contentsArray;
    if (static_cast<std::size_t>(position) >= texts.size())
        return nullptr;
    return texts[static_cast<std::size_t>(position)]->textContainer();
}

void XmlWebMenu::endEditingInView()
{
    lq::modelFrame(this, "endEditingInView", [&] {
        if (_isEditing) {
            _isEditing = false;
            bool submenu = false;
            int position = -1;
            // A number that maps to no item leaves position at -1, so nothing below is written.
            if (!itemOfNumber(_editMenuItem, &submenu, &position))
                position = -1;
            // From here the field holds the position within its row rather than the item number.
            _editMenuItem = position;
            const std::vector<ItemTextPtr>& texts = submenu ? _subContentsArray : _contentsArray;
            if (_editMenuItem >= 0 && static_cast<std::size_t>(_editMenuItem) < texts.size()) {
                // The key is dropped so the next layout refills the text from the page's new name
                // with its state's colours.
                texts[static_cast<std::size_t>(_editMenuItem)]->laidOutFrom.reset();
                const QString edited = texts[static_cast<std::size_t>(_editMenuItem)]->textStorage()->string();
                if (const std::shared_ptr<XmlAlbum> page = getCurrentAlbum()) {
                    const std::optional<QList<MenuItem>> list =
                        submenu ? getSubMenuItems(page.get()) : getMenuItems(page.get());
                    if (list && _editMenuItem < list->size()) {
                        // The text at a position is matched with the record at the same position;
                        // layoutItems sizes both lists alike.
                        if (XmlBase* editedPage = list->at(_editMenuItem).page.get())
                            editedPage->setName(edited);
                    }
                }
            }
        }
        // Runs on every call, including when no edit was in progress.
        if (DocumentBase* document = myDocument())
            document->layoutDidContentEditing();
    });
}
