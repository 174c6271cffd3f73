/*
 * Holds one page template: its stored page settings, its ordered child elements and its layer
 * (Vorn) boxes. Attributes are read by setAttributeTo before postload runs. postload depends on
 * the primary and secondary name sets already being read, because it uses them to reorder the
 * standard elements and hide some of them. setPageView sets _page, which allowImageInBackground,
 * objectAtPoint and selectableObjects all consult. layoutPage places every child and stores the
 * page extent, the edge-element names and mybounds, which the getters and objectRect report
 * afterwards.
 */
#include "templates/XmlStyleSheet.h"

#include "model/core/ElementFactory.h"
#include "model/core/SuppressedChanges.h"

#include "model/core/DocumentBase.h"
#include "model/site/XmlAlbum.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "platform/ValueStrings.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsImage.h"
#include "templates/XmlBoxModel.h"
#include "templates/TemplateHolder.h"
#include "templates/XmlCSSImage.h"
#include "templates/XmlWebFont.h"

#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

using namespace lq::literals;

namespace {

// Page coordinates become whole pixels by cutting toward zero, kept inside
// the int range.
int truncated(double value)
{
    // NaN gives 0 and out-of-range values clamp to the int limits. For example, 3.9 gives 3, -3.7
    // gives -3, and 1e12 gives INT_MAX.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool holdsLayerBox(const XmlBase* element)
{
    // Children that are not XmlCSS, such as fonts, never count as layer boxes.
    const XmlCSS* style = dynamic_cast<const XmlCSS*>(element);
    return style && style->isLayerBox();
}

QSet<QString> namesOf(const QString& list)
{
    // Names are kept exactly as split, spaces included. An empty value yields a set holding one
    // empty name.
    QSet<QString> names;
    names.reserve(10);
    for (const QString& name : list.split(QLatin1Char(',')))
        names.insert(name);
    return names;
}

} // namespace

XmlStyleSheet::XmlStyleSheet(Key key)
    : XmlCSSBackground(key)
{
    _have_children = true;
    // The default backdrop colour is a 20% grey, which drawBackdrop uses whenever the background
    // mode is not 0.
    _bkgndColor = lq::Colour(0.2f, 0.2f, 0.2f, 1.0f);
}

std::shared_ptr<XmlStyleSheet> XmlStyleSheet::create()
{
    return make<XmlStyleSheet>();
}

QString XmlStyleSheet::elementName() const
{
    return QStringLiteral("cssStyleSheet");
}

bool XmlStyleSheet::canYouBeMyParent(XmlBase* child)
{
    return lq::modelFrame(this, "canYouBeMyParent:", [&] {
        // Only box models and web fonts are accepted; every other child is refused.
        return XmlBoxModel::cast(child) != nullptr || XmlWebFont::cast(child) != nullptr;
    });
}

void XmlStyleSheet::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        // QString::toInt gives 0 for text that is not a number, so a bad value sets 0 or false.
        const int number = value.toInt();
        // The flags take the integer's low byte, as a stored BOOL would.
        const bool flag = static_cast<unsigned char>(number) != 0;
        if (key == u"primary"_sv) {
            // The optional tells "no list read", which hides nothing, apart from "a list read",
            // which hides unlisted elements. Repeated attributes add to the set.
            if (!_primaryPage)
                _primaryPage.emplace();
            _primaryPage->unite(namesOf(value));
        } else if (key == u"secondary"_sv) {
            if (!_secondaryPage)
                _secondaryPage.emplace();
            _secondaryPage->unite(namesOf(value));
        } else if (key == u"tseq"_sv)
            setTemplateSeqNum(number);
        else if (key == u"ticon"_sv)
            setTicon(number);
        else if (key == u"custom"_sv)
            setCustom(number);
        else if (key == u"pto"_sv)
            setPageTopOffset(number);
        else if (key == u"plo"_sv)
            setPageLeftOffset(number);
        else if (key == u"mph"_sv)
            setPageMinHeight(number);
        else if (key == u"wwp"_sv)
            setPageWidth(number);
        else if (key == u"sbs"_sv)
            setSidebarSide(number);
        else if (key == u"cph"_sv)
            setCenterHorz(flag);
        else if (key == u"cpv"_sv)
            setCenterVert(flag);
        else if (key == u"ihs"_sv)
            setHorizontalSpace(number);
        else if (key == u"ivs"_sv)
            setVerticalSpace(number);
        else if (key == u"hnv"_sv)
            setHasNav(flag);
        else if (key == u"browserFlow"_sv)
            setBrowserFlow(flag);
        else
            XmlCSSBackground::setAttributeTo(key, value);
    });
}

void XmlStyleSheet::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        // The base attributes come first, then this template's own, in the order setAttributeTo
        // reads them.
        XmlCSSBackground::appendAttributes(xml);
        xml += QStringLiteral(" tseq=\"%1\"").arg(templateSeqNum());
        xml += QStringLiteral(" ticon=\"%1\"").arg(ticon());
        xml += QStringLiteral(" custom=\"%1\"").arg(custom());
        // wwp writes pageWidth(), the result of the last layout, not the value setPageWidth read.
        // Before any layout that result is 0.
        xml += QStringLiteral(" pto=\"%1\" plo=\"%2\" mph=\"%3\" wwp=\"%4\"")
                   .arg(pageTopOffset())
                   .arg(pageLeftOffset())
                   .arg(pageMinHeight())
                   .arg(pageWidth());
        xml += QStringLiteral(" sbs=\"%1\"").arg(sidebarSide());
        // Flags are written as 1 or 0, and setAttributeTo reads them back through the low byte.
        xml += QStringLiteral(" cph=\"%1\"").arg(centerHorz() ? 1 : 0);
        xml += QStringLiteral(" cpv=\"%1\"").arg(centerVert() ? 1 : 0);
        xml += QStringLiteral(" ihs=\"%1\" ivs=\"%2\"").arg(QString::number(horizontalSpace()), QString::number(verticalSpace()));
        xml += QStringLiteral(" hnv=\"%1\"").arg(hasNav() ? 1 : 0);
        xml += QStringLiteral(" browserFlow=\"%1\"").arg(browserFlow() ? 1 : 0);
    });
}

void XmlStyleSheet::forceElementToIndex(const QString& name, int index)
{
    lq::modelFrame(this, "forceElement:toIndex:", [&] {
        // This is a copy, so it is safe to index while childStore is swapped below.
        const XmlBaseList list = children();
        // An element of that name already at the index stays there: with two
        // of one name (two menus named "Navigation"), taking the first each
        // time would swap them at every read, and a template would not read
        // back as it was written.
        int place = -1;
        if (index >= 0 && index < list.size() && list[index]->name() == name)
            place = index;
        // Otherwise the first child with that name is used.
        for (int i = 0; place < 0 && i < list.size(); ++i) {
            if (list[i]->name() == name)
                place = i;
        }
        // When no child has that name, nothing happens, not even a visibility change.
        if (place < 0)
            return;
        XmlCSS* element = XmlCSS::cast(list[place].get());
        // Elements are only ever hidden here, never made visible. A view without a list leaves
        // visibility alone.
        if (element && _primaryPage && !_primaryPage->contains(name))
            element->setVisible(false);
        if (element && _secondaryPage && !_secondaryPage->contains(name))
            element->setVisibleInSlideshow(false);
        // For example, [Masthead, Content] forced to ("Content", 0) gives place 1 and becomes
        // [Content, Masthead]. An index out of range leaves the element where it is, but its
        // visibility has still been applied.
        if (place != index && index >= 0 && index < list.size())
            std::swap(childStore()[static_cast<std::size_t>(place)], childStore()[static_cast<std::size_t>(index)]);
    });
}

void XmlStyleSheet::postload()
{
    lq::modelFrame(this, "postload", [&] {
        // The array order gives the indexes 0 to 6, and each name is placed in turn.
        static const char* const standard[] = { "Content", "Masthead", "Photo Album", "Slideshow",
                                                "Page Title", "Navigation", "Footer" };
        int index = 0;
        for (const char* name : standard)
            forceElementToIndex(QString::fromLatin1(name), index++);
        // The base postload runs only after the children are reordered.
        XmlCSSBackground::postload();
    });
}

// --- Stored values ------------------------------------------------------------------------------

void XmlStyleSheet::setTicon(int icon)
{
    setStored(_ticon, icon, "setTicon:");
}

void XmlStyleSheet::setCustom(int custom)
{
    setStored(_custom, custom, "setCustom:");
}

QString XmlStyleSheet::filename() const
{
    return lq::modelFrame(this, "filename", [&] {
        // For example, 0 gives "theme.css" and 3 gives "theme3.css".
        return _templateSeqNumber == 0 ? QStringLiteral("theme.css")
                                       : QStringLiteral("theme%1.css").arg(_templateSeqNumber);
    });
}

void XmlStyleSheet::setPageTopOffset(int offset)
{
    setStored(_pageTopOffset, offset, "setPageTopOffset:");
}

void XmlStyleSheet::setPageLeftOffset(int offset)
{
    setStored(_pageLeftOffset, offset, "setPageLeftOffset:");
}

void XmlStyleSheet::setPageMinHeight(int height)
{
    setStored(_pageMinHeight, height, "setPageMinHeight:");
}

void XmlStyleSheet::setPageWidth(int width)
{
    setStored(_pageWidth, width, "setPageWidth:");
}

void XmlStyleSheet::setSidebarSide(int side)
{
    setStored(_sidebarSide, side, "setSidebarSide:");
}

void XmlStyleSheet::setCenterHorz(bool center)
{
    setStored(_centerHorz, center, "setCenterHorz:");
}

void XmlStyleSheet::setCenterVert(bool center)
{
    setStored(_centerVert, center, "setCenterVert:");
}

void XmlStyleSheet::setVerticalSpace(int space)
{
    setStored(_verticalSpace, space, "setVerticalSpace:");
}

void XmlStyleSheet::setHorizontalSpace(int space)
{
    setStored(_horizontalSpace, space, "setHorizontalSpace:");
}

void XmlStyleSheet::setHasNav(bool hasNav)
{
    setStored(_hasNav, hasNav, "setHasNav:");
}

void XmlStyleSheet::setBrowserFlow(bool flow)
{
    setStored(_browserFlow, flow, "setBrowserFlow:");
}

bool XmlStyleSheet::addFontBag(const QString& style)
{
    return lq::modelFrame(this, "addFontBag:", [&] {
        // The first call for a style answers false and records it; later calls answer true.
        if (_fontBag.contains(style))
            return true;
        _fontBag.insert(style);
        return false;
    });
}

lq::Rect XmlStyleSheet::objectRect() const
{
    // This is the canvas rectangle from the last layoutPage; it stays empty before the first
    // layout.
    return mybounds;
}

// --- View and elements --------------------------------------------------------------------------

int XmlStyleSheet::setPageView(XmlBase* page, View view)
{
    return lq::modelFrame(this, "setPage:view:", [&] {
        // With no page the view is left as it was and the count is 0.
        if (!page)
            return 0;
        // The view is reset to Page first, so any request that fails the checks below ends up in
        // the page view.
        _page = View::Page;
        // typeid must match XmlAlbum exactly, so a subclass of it does not get the slideshow view.
        if (view != View::Page && typeid(*page) == typeid(XmlAlbum)) {
            XmlCSS* album = XmlCSS::cast(getElementWithName(QStringLiteral("Photo Album")).get());
            // Only an album whose thumbnails open the slideshow page has one.
            if (album && album->visible() && album->opensSlideshowPage())
                _page = View::Slideshow;
        }
        int count = 0;
        // The count ignores the view: every enabled XmlCSS child that is not a layer box is
        // counted.
        for (const auto& element : childrenOfType<XmlCSS>()) {
            if (element->enabled() && !element->isLayerBox())
                ++count;
        }
        return count;
    });
}

QStringList XmlStyleSheet::visibleElements()
{
    return lq::modelFrame(this, "visibleElements", [&] {
        // The view is set to Page for the scan and restored afterwards, so anything the elements
        // read from it during the scan sees the page view.
        const View saved = _page;
        _page = View::Page;
        QStringList names;
        for (const auto& element : childrenOfType<XmlCSS>()) {
            if (element->enabled() && element->name() != u"Photo Album" && !element->isLayerBox())
                names.append(element->name());
        }
        _page = saved;
        return names;
    });
}

XmlCSSPtr XmlStyleSheet::objectAtPoint(const lq::Point& point)
{
    return lq::modelFrame(this, "objectAtPoint:", [&]() -> XmlCSSPtr {
        // In the page view, hit testing is the base class's.
        if (view() != View::Slideshow)
            return XmlCSSBackground::objectAtPoint(point);
        const XmlBasePtr element = getElementWithName(QStringLiteral("Slideshow"));
        XmlCSS* slideshow = XmlCSS::cast(element.get());
        // Without a slideshow element, or when that element is not a slideshow, nothing is hit.
        if (!slideshow || !slideshow->isSlideshow())
            return nullptr;
        // The result is ignored; the call is made so that the slideshow notes the control under
        // the point.
        slideshow->objectAtPoint(point);
        // The cast is sound because XmlCSS::cast has already succeeded on this element.
        return std::static_pointer_cast<XmlCSS>(element);
    });
}

XmlBasePtr XmlStyleSheet::getElementWithName(const QString& name) const
{
    return lq::modelFrame(this, "getElementWithName:", [&]() -> XmlBasePtr {
        // With duplicate names the first child wins, and later ones are never found.
        for (const XmlBasePtr& child : children()) {
            if (child->name() == name)
                return child;
        }
        return nullptr;
    });
}

bool XmlStyleSheet::allowImageInBackground()
{
    return lq::modelFrame(this, "allowImageInBackground", [&] {
        // The page view always allows the picture, and so does the slideshow view when it has no
        // slideshow element.
        if (_page != View::Slideshow)
            return true;
        XmlCSS* slideshow = XmlCSS::cast(getElementWithName(QStringLiteral("Slideshow")).get());
        return !slideshow || slideshow->allowBkgndImage();
    });
}

// --- Vorn Boxes ---------------------------------------------------------------------------------

XmlCSSPtr XmlStyleSheet::addLayerBox()
{
    return lq::modelFrame(this, "addVornBox", [&]() -> XmlCSSPtr {
        // When the factory makes nothing, or something that is not XmlCSS, nothing is added.
        XmlCSSPtr box = std::dynamic_pointer_cast<XmlCSS>(lq::factoryCreateChildFromTag(QStringLiteral("cssVornBox")));
        if (!box)
            return nullptr;
        addChild(box);
        // The theme hands out the box's number, unique within the theme.
        if (auto* theme = dynamic_cast<TemplateHolder*>(_parent))
            box->setVornSeqNum(theme->vornboxSeqNumber());
        // The change mark comes after the box is added and numbered.
        docChanged();
        return box;
    });
}

void XmlStyleSheet::deleteVornBox(XmlBase* box)
{
    lq::modelFrame(this, "deleteVornBox:", [&] {
        // A box that is not a child of this template is ignored.
        if (box && indexOfChild(box) >= 0)
            removeChild(box);
    });
}

void XmlStyleSheet::moveVornBox(XmlBase* box, int direction)
{
    // Neighbours are counted only among layer boxes, so other children between them are skipped.
    std::vector<XmlBasePtr>& store = childStore();
    std::vector<std::size_t> places;
    // store.size() marks "not found"; any real position among the layer boxes is smaller.
    std::size_t mine = store.size();
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (!holdsLayerBox(store[i].get()))
            continue;
        if (store[i].get() == box && mine == store.size())
            mine = places.size();
        places.push_back(i);
    }
    if (mine == store.size())
        return;
    if (direction < 0 && mine == 0)
        return;
    if (direction > 0 && mine + 1 >= places.size())
        return;
    const std::size_t other = direction < 0 ? mine - 1 : mine + 1;
    // For example, with [Content, V1, Footer, V2], moving V2 up gives places [1, 3], mine 1 and
    // other 0, and the result is [Content, V2, Footer, V1].
    std::swap(store[places[mine]], store[places[other]]);
}

void XmlStyleSheet::moveVornBoxUp(XmlBase* box)
{
    lq::modelFrame(this, "moveVornBoxUp:", [&] { moveVornBox(box, -1); });
}

void XmlStyleSheet::moveVornBoxDown(XmlBase* box)
{
    lq::modelFrame(this, "moveVornBoxDown:", [&] { moveVornBox(box, 1); });
}

// --- Layout ---------------------------------------------------------------------------------------

void XmlStyleSheet::relayoutFlags(XmlBase* page, int flags)
{
    // The layout runs while the canvas draws: a failure is logged with the
    // template's XML and goes no further. Change marks stay suppressed for
    // the whole layout and are resumed however it ends.
    SuppressedChanges quiet(*this);
    // Only lq::Exception is caught; any other exception passes to the caller.
    try {
        layoutPage(page, flags);
    } catch (const lq::Exception& failure) {
        lq::log(QStringLiteral("relayout error: %1: %2").arg(failure.name(), failure.reason()));
        lq::log(createXml());
    }
}

void XmlStyleSheet::layoutPage(XmlBase* page, int flags)
{
    std::shared_ptr<XmlAlbum> remembered;
    // remembered owns whatever it holds until the function ends, which covers the whole layout.
    page = pageOrCurrentAlbum(page, remembered);
    if (!page)
        return;
    // Only a full layout (flags 0) records the page, weakly, so it does not keep the page alive.
    if (flags == 0)
        _laidOutPage = page->shared_from_this();
    if (DocumentBase* document = myDocument())
        document->clearTrackingData();

    const XmlBaseList list = children();
    XmlBoxModel* content = nullptr;
    // The first Text element is the content, but only when it is a box model; otherwise there is
    // no content flow.
    for (const XmlBasePtr& child : list) {
        XmlCSS* element = XmlCSS::cast(child.get());
        if (element && element->pageRole() == PageRole::Text) {
            content = XmlBoxModel::cast(child.get());
            break;
        }
    }
    if (content) {
        // The content's bounds and float rectangles are reset before this layout's elements add to
        // them.
        content->setPageBounds(lq::Rect());
        content->clearFloatRects();
    }

    lq::Rect bounds;
    // The starting values sit beyond any expected page. When no element is checked, both edge
    // names stay "".
    int left = 100000;
    int right = -100000;
    _leftEdgeElement = QStringLiteral("");
    _rightEdgeElement = QStringLiteral("");
    // The edges come from the running union, so a name goes to the element whose addition moved
    // that edge furthest. A tie keeps the earlier name.
    const auto edgeCheck = [&](const XmlBase& element) {
        const int x = truncated(bounds.x());
        const int xRight = truncated(static_cast<double>(bounds.x()) + bounds.width());
        if (x < left) {
            left = x;
            _leftEdgeElement = element.name();
        }
        if (xRight > right) {
            right = xRight;
            _rightEdgeElement = element.name();
        }
    };

    XmlCSS* footer = nullptr;
    XmlCSS* afterText = nullptr;
    for (const XmlBasePtr& child : list) {
        XmlCSS* element = XmlCSS::cast(child.get());
        if (!element)
            continue;
        // Every XmlCSS child gets the album, including hidden ones.
        element->setCurrentAlbum(page);
        if (!element->visible())
            continue;
        // Footer, text and after-text elements are held back so they can be laid out in order
        // below. Of several visible footers, the last one is kept.
        if (element->pageRole() == PageRole::Foot) {
            footer = element;
            continue;
        }
        if (element->pageRole() == PageRole::Text)
            continue;
        // An album whose grid follows the page text waits for that text.
        if (element->pageRole() == PageRole::AfterText) {
            afterText = element;
            continue;
        }
        // Photo albums and slideshows join with their own box until they
        // answer the rectangles of their thumbnails; every album is laid out
        // with the other elements.
        element->relayoutFlags(page, flags);
        const lq::Rect frame = element->objectRect();
        // The content text flows round every element laid out over it; a
        // layer box only when it is set to push the text aside.
        if (content && element->pushesTextAside())
            content->addFloatRect(lq::rectToString(frame));
        // The union grows one element at a time, so edgeCheck sees each element's effect.
        bounds = bounds.united(frame);
        edgeCheck(*child);
    }

    // The content is laid out only after every float rectangle is known.
    if (content && content->visible()) {
        content->setPageBounds(lq::Rect());
        content->relayoutFlags(page, flags);
        lq::Rect frame = content->objectRect();
        // The text's actual height replaces the box height, so longer text extends the page.
        frame.size.height = static_cast<float>(content->actualHeight());
        bounds = bounds.united(frame);
        edgeCheck(*content);
    }

    if (afterText) {
        // Without content, the album starts at the current bottom; for example, y 0 with height
        // 450.6 gives 450.
        afterText->setAfterTop(content ? content->bottomOfText() : truncated(static_cast<double>(bounds.y()) + bounds.height()));
        afterText->relayoutFlags(page, flags);
        bounds = bounds.united(afterText->objectRect());
    }

    // The content gets the extent without the footer, and the middle slice ends above it.
    if (content)
        content->setPageBounds(bounds);
    setMiddleSlice(truncated(static_cast<double>(bounds.y()) + bounds.height()));

    if (footer) {
        // The footer is given the page so far, so it places itself against it.
        footer->setPageBounds(bounds);
        footer->relayoutFlags(page, flags);
        bounds = bounds.united(footer->objectRect());
        edgeCheck(*footer);
    }

    _calcPageWidth = truncated(bounds.width());
    _calcPageHeight = truncated(bounds.height());
    _calcPageLeft = truncated(bounds.x());
    _calcPageRight = truncated(static_cast<double>(bounds.x()) + bounds.width());

    // Including a 1×1 rectangle at the origin keeps the canvas anchored at 0,0.
    lq::Rect canvas = bounds.united(lq::Rect(0, 0, 1, 1));
    // The height is rounded down to thousands and then one thousand is added. For example, 2350
    // gives 3000 and 3000 gives 4000, so the canvas always extends past the page.
    canvas.size.height = static_cast<float>(truncated(canvas.height() / 1000.0) * 1000 + 1000);
    mybounds = canvas;
}

// --- Drawing ------------------------------------------------------------------------------------

void XmlStyleSheet::drawBackdrop(const lq::Rect& rect)
{
    lq::modelFrame(this, "drawBackdrop:", [&] {
        lq::GraphicsContext* context = lq::GraphicsContext::current();
        if (!context)
            return;
        // Mode 0 fills white; every other mode uses the backdrop colour.
        context->setFillColor(bkgnd() != 0 ? bkgndColor() : lq::Colour::white());
        context->fillRect(rect);
        // In mode 6 the picture is left to drawBackdrop2, which draws it over the page.
        if (bkgnd() != 6)
            XmlCSSBackground::drawObject(rect);
    });
}

void XmlStyleSheet::drawBackdrop2(const lq::Rect& rect)
{
    lq::modelFrame(this, "drawBackdrop2:", [&] {
        if (bkgnd() == 6)
            XmlCSSBackground::drawObject(rect);
    });
}

void XmlStyleSheet::draw()
{
    lq::modelFrame(this, "draw", [&] {
        const XmlBaseList list = children();
        drawVornsAtZindex(QStringLiteral("Background"));
        // All boxes are drawn before any text, so no box covers another element's text.
        for (const XmlBasePtr& child : list) {
            XmlCSS* element = XmlCSS::cast(child.get());
            if (element && element->visible() && !element->isLayerBox())
                element->drawObject();
        }
        drawVornsAtZindex(QStringLiteral("Middle"));
        for (const XmlBasePtr& child : list) {
            XmlCSS* element = XmlCSS::cast(child.get());
            if (element && element->visible() && !element->isLayerBox())
                element->drawText();
        }
        drawVornsAtZindex(QStringLiteral("Foreground"));
    });
}

void XmlStyleSheet::drawVornsAtZindex(const QString& layer)
{
    lq::modelFrame(this, "drawVornsAtZindex:", [&] {
        for (const auto& box : childrenOfType<XmlCSS>()) {
            // The layer name has to match exactly. Each box draws its body and then its text
            // before the next box.
            if (box->isLayerBox() && box->zlocation() == layer && box->visible()) {
                box->drawObject();
                box->drawText();
            }
        }
    });
}

QStringList XmlStyleSheet::guideRectArray()
{
    return lq::modelFrame(this, "guideRectArray", [&] {
        QStringList rects;
        rects.reserve(10);
        for (const auto& element : childrenOfType<XmlCSS>()) {
            // Visible layer boxes are included along with ordinary elements.
            if (element->visible())
                rects.append(lq::rectToString(element->guideRect()));
        }
        return rects;
    });
}

XmlBaseList XmlStyleSheet::selectableObjects()
{
    return lq::modelFrame(this, "selectableObjects", [&] {
        XmlBaseList list;
        // In the slideshow view the list holds only the slideshow, and it is empty when there is
        // none.
        if (_page == View::Slideshow) {
            if (XmlBasePtr slideshow = getElementWithName(QStringLiteral("Slideshow")))
                list.append(slideshow);
            return list;
        }
        for (const auto& element : childrenOfType<XmlCSS>()) {
            // The page view leaves out the slideshow, and each other visible element adds its own
            // selectable objects.
            if (element->visible() && element->name() != u"Slideshow")
                element->getSelectableObjects(list);
        }
        return list;
    });
}
