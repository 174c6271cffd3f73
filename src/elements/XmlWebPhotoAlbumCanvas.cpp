// The photo album on the layout canvas: drawing the thumbnails and
// captions, hit tests, and the clicks on a thumbnail or a caption's link.
#include "elements/XmlWebPhotoAlbum.h"

#include "elements/ElementHelpers.h"
#include "model/core/DocumentBase.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlPhoto.h"
#include "platform/ExceptionFrame.h"
#include "platform/Resources.h"
#include "platform/Workspace.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/StyledText.h"
#include "templates/XmlPictureFrame.h"

#include <QImage>
#include <QScopedValueRollback>
#include <QUrl>

#include <optional>

using elements::isExactly;

namespace {

// A link of a caption: a page of the site is shown, anything else opened.
void openLink(XmlWebPhotoAlbum& album, const QString& link)
{
    // A page of the site that matches the link is shown first, and that ends the click. Only a
    // link that names no page is parsed as a URL, and a link that does not parse to a valid URL is
    // dropped without opening anything.
    if (album.showPageWithLink(link))
        return;
    const QUrl url(link);
    if (url.isValid())
        lq::openURL(url);
}

} // namespace

// --- Canvas -----------------------------------------------------------------------------------------------------

void XmlWebPhotoAlbum::drawObject()
{
    // In placement mode 2 the box is drawn only when a collage exists. For that draw,
    // _currentPhoto is forced to -1, so width() and height() give the collage box instead of a
    // selected floating rectangle. The rollback restores the selection when the scope ends.
    lq::modelFrame(this, "drawObject", [&] {
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return;
        if (_settings.afterDescription() == 2) {
            if (!_settings.hasCollage())
                return;
            const QScopedValueRollback<int> collageBox(_currentPhoto, -1);
            XmlWebText::drawObject(objectRect());
            return;
        }
        // In the other modes the box is drawn only when at least one thumbnail is shown.
        if (_settings.shownThumbnails(numberOfThumbnails(page->photoObjects())) != 0)
            XmlWebText::drawObject(objectRect());
    });
}

// Draws the thumbnails in one pass and the captions with their cart buttons in a second pass. Both
// passes use the same cells from layoutFor and the same view test.
void XmlWebPhotoAlbum::drawText()
{
    lq::modelFrame(this, "drawText", [&] {
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return;
        lq::GraphicsContext* context = lq::GraphicsContext::current();
        const XmlBaseList photos = page->photoObjects();
        const PhotoAlbumLayout& cells = layoutFor(photos);
        const int count = _settings.cellCount(numberOfThumbnails(photos));
        // The leading cells up to this count belong to the collage. They are drawn without the
        // picture frame and get no caption. The count is 0 outside mode 2 or when there is no
        // collage.
        const int collage = _settings.afterDescription() == 2 && _settings.hasCollage() ? _settings.collageNumberPhotos() : 0;
        QImage button;
        // The button image is loaded only when captions or cart, the cart button and the thumbnail
        // button are all on. Otherwise it stays null with a zero size, so it neither widens the
        // view test nor gets drawn.
        if (_settings.captionsOrCart() && _settings.hasCartButton() && _settings.thumbnailButton()) {
            const QString name = _settings.cartType() == CartType::BuyNow ? QStringLiteral("buynow.png") : QStringLiteral("addtocart.png");
            button = QImage(lq::resourcePath(QStringLiteral("styles/") + name));
        }
        // Only the cells whose drawing reaches the part being drawn (all of
        // them where nothing limits it).
        const std::optional<lq::Rect> shown = context ? context->clipBounds() : std::nullopt;
        // A cell counts as shown when its reach, grown by the button's width and height, meets the
        // clip bounds. This keeps a button drawn under the caption from being cut off at the edge.
        const auto inView = [&](int index) {
            if (!shown)
                return true;
            const lq::Rect reach = PhotoAlbumLayout::reach(cells.cell(index));
            return reach.inset(-float(button.width()), -float(button.height())).intersects(*shown);
        };

        // Each thumbnail whose draw returns a size is collected here. After the loop the whole
        // list goes to the document in a single call.
        QList<ThumbnailResize> resizing;
        for (int i = 0; i < count; ++i) {
            const int pindex = photoIndexForThumbnail(i);
            XmlPhoto* photo = photoAt(photos, pindex);
            if (!photo || !inView(i))
                continue;
            const XmlWebPhotoAlbum::Cell cell = cells.cell(i);
            // On pages that are exactly an XmlGroup, every photo is forced to redraw before its
            // thumbnail is drawn.
            if (isExactly<XmlGroup>(page.get()))
                photo->forceRedraw();
            const bool inCollage = i < collage;
            // Collage cells pass a null frame, so their thumbnails are drawn bare. Every other
            // cell uses the album's picture frame.
            if (const std::optional<lq::Size> size =
                    photo->drawThumbNailAtFrameFrameRect(cell.thumb, inCollage ? nullptr : _frame.get(), cell.frame))
                resizing.append({ photo->UUID(), *size });
        }
        // Nothing is sent when no draw reported a size, or when the album has no document.
        if (!resizing.isEmpty()) {
            if (DocumentBase* document = myDocument())
                document->resizeThumbnails(resizing);
        }

        // Captions are painted through the context's painter. Without a context the thumbnails
        // above are still drawn, but captions and buttons are skipped.
        if (!_settings.captionsOrCart() || !context)
            return;
        // The loop starts after the collage cells, so collage photos never get a caption.
        for (int i = collage; i < count; ++i) {
            const int pindex = photoIndexForThumbnail(i);
            // The caption store is sized by layoutCaptionTexts to the number of captions. A photo
            // index beyond it has no laid-out text.
            if (pindex >= static_cast<int>(cells.captionCount()) || !inView(i))
                continue;
            const lq::Rect captionRect = cells.cell(i).caption;
            CaptionText& caption = cells.caption(static_cast<std::size_t>(pindex));
            // Asking for the glyph range lays out the caption's text in its container. A caption
            // with no glyphs draws nothing.
            const lq::Range glyphs = caption.layoutManager().glyphRangeForTextContainer(caption.textContainer().get());
            if (glyphs.length > 0)
                caption.layoutManager().drawGlyphsForGlyphRange(glyphs, captionRect.origin.toQPointF(), &context->painter());
            XmlPhoto* photo = photoAt(photos, pindex);
            if (!button.isNull() && photo && photo->canBePurchased()) {
                // The button is centred under the caption with its top at the caption's bottom
                // edge. For example, a caption at x 10 that is 100 wide and a button 60 wide give
                // x 10 + 20 = 30.
                const QPointF at(captionRect.x() + (captionRect.width() - button.width()) * 0.5,
                                 captionRect.y() + captionRect.height());
                context->painter().drawImage(at, button);
            }
        }
    });
}

// Outside mode 2 any point in the box hits the album. In mode 2 a hit on a floating thumbnail also
// selects it through _currentPhoto, and the size, origin and setters then answer for that photo.
XmlCSSPtr XmlWebPhotoAlbum::objectAtPoint(const lq::Point& point)
{
    return lq::modelFrame(this, "objectAtPoint:", [&]() -> XmlCSSPtr {
        if (!visible())
            return nullptr;
        const auto self = std::static_pointer_cast<XmlCSS>(sharedFromThis());
        if (_settings.afterDescription() != 2)
            return objectRect().contains(point) ? self : nullptr;
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return nullptr;
        const XmlBaseList photos = page->photoObjects();
        const PhotoAlbumLayout& cells = layoutFor(photos);
        const int count = numberOfThumbnails(photos);
        // Floating cells start after the collage thumbnails. _currentPhoto counts from there, so
        // with 3 collage thumbnails a hit on cell 5 stores 2.
        const int first = _settings.collageThumbnails(count);
        // The photo drawn last is on top.
        for (int i = _settings.floatingEnd(count) - 1; i >= first; --i) {
            if (cells.cell(i).thumb.contains(point)) {
                _currentPhoto = i - first;
                return self;
            }
        }
        // A miss clears the selection. The collage box, when one exists, still takes the hit for
        // the album as a whole.
        _currentPhoto = -1;
        if (_settings.hasCollage() && objectRect().contains(point))
            return self;
        return nullptr;
    });
}

// Steps the selection through the floating cells. Going past either end clears _currentPhoto to -1
// and returns false, so the selection falls back to the whole album.
bool XmlWebPhotoAlbum::hasNextSelectableObjectInside(bool backwards)
{
    return lq::modelFrame(this, "hasNextSelectableObjectInside:", [&] {
        if (_settings.afterDescription() != 2)
            return false;
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return false;
        const int count = numberOfThumbnails(page->photoObjects());
        const int first = _settings.collageThumbnails(count);
        const int end = _settings.floatingEnd(count);
        if (first >= end)
            return false;
        // This turns the selection into an absolute cell index. A cleared selection of -1 maps to
        // first - 1, so a forward step lands on the first floating cell. For example, with first
        // 3, end 6 and _currentPhoto 2, current is 5, and a forward step fails and clears.
        const int current = first + _currentPhoto;
        if (!backwards) {
            if (current + 1 < end) {
                _currentPhoto = current + 1 - first;
                return true;
            }
        } else if (_currentPhoto != -1 && current > first) {
            _currentPhoto = current - 1 - first;
            return true;
        }
        _currentPhoto = -1;
        return false;
    });
}

// Cells are scanned from first to last and the first cell that contains the point decides. If that
// cell has no photo at its index, the result is null and later cells are not tried.
std::shared_ptr<XmlPhoto> XmlWebPhotoAlbum::photoForEditingAtPoint(const lq::Point& point)
{
    return lq::modelFrame(this, "objectForEditingAtPoint:", [&]() -> std::shared_ptr<XmlPhoto> {
        if (!visible())
            return nullptr;
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (!page)
            return nullptr;
        const XmlBaseList photos = page->photoObjects();
        const PhotoAlbumLayout& cells = layoutFor(photos);
        const int count = _settings.cellCount(numberOfThumbnails(photos));
        for (int i = 0; i < count; ++i) {
            const int pindex = photoIndexForThumbnail(i);
            if (cells.cell(i).thumb.contains(point)) {
                XmlPhoto* photo = photoAt(photos, pindex);
                return photo ? std::static_pointer_cast<XmlPhoto>(photo->sharedFromThis()) : nullptr;
            }
        }
        return nullptr;
    });
}

XmlBasePtr XmlWebPhotoAlbum::objectForEditingAtPoint(const lq::Point& point)
{
    return photoForEditingAtPoint(point);
}

// data is a HotArea string as registered by layoutCaptions. It is either "photo" with a cell
// index, or "caption" with a caption index and the link's character range as a string.
void XmlWebPhotoAlbum::mouseClick(const QString& data)
{
    lq::modelFrame(this, "mouseClick:", [&] {
        const HotArea area = HotArea::fromString(data);
        DocumentBase* document = myDocument();
        const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
        if (area.type == u"photo") {
            if (!page || !document)
                return;
            const int i = area.index;
            // This branch acts only on pages that are exactly an XmlAlbum, at or after the first
            // slideshow picture, and only when this object is exactly an XmlWebPhotoAlbum and not
            // a subclass. The hot area's index is used directly as the page's child index.
            if (isExactly<XmlAlbum>(page.get()) && i >= _settings.firstPictureInSlideshow() && typeid(*this) == typeid(XmlWebPhotoAlbum)) {
                XmlPhoto* photo = XmlPhoto::cast(page->childAtIndex(i).get());
                if (_settings.clickOp() == ClickOperation::SlideshowPage || _settings.clickOp() == ClickOperation::SlideshowElement) {
                    document->selectWebPageIndex(page.get(), i);
                } else if (_settings.clickOp() == ClickOperation::NewWindow && photo) {
                    // Opens the numbered full-size JPEG in the pictures folder under rootDir as a
                    // local file.
                    lq::openURL(QUrl::fromLocalFile(rootDir() + QStringLiteral("/pictures/image")
                                                    + QString::number(photo->imageSeqNumber()) + QStringLiteral(".jpg")));
                } else if (_settings.clickOp() == ClickOperation::CaptionLink && photo && photo->caption()) {
                    openLink(*this, photo->caption()->href());
                }
            } else if (isExactly<XmlGroup>(page.get())) {
                // On a group page the index picks among the web items. Only an item that is an
                // album is selected, with photo index -1.
                const XmlBaseList items = page->webItems();
                if (i >= 0 && i < items.size()) {
                    if (XmlAlbum* target = XmlAlbum::cast(items.at(i).get()))
                        document->selectWebPageIndex(target, -1);
                }
            }
        } else if (area.type == u"caption") {
            // The caption index is checked against the layout's caption count before the text
            // storage is touched.
            if (area.index < 0 || area.index >= static_cast<int>(_layout.captionCount()))
                return;
            const lq::StyledText& text = *_layout.caption(static_cast<std::size_t>(area.index)).textStorage();
            const lq::Range range = lq::Range::fromString(area.range);
            // The link is read from the attributes at the range's first character, so that
            // character must lie within the caption's text.
            if (range.location >= text.length())
                return;
            const QString link = text.attributesAt(range.location).value(lq::TextKey::linkLocation).toString();
            if (!link.isEmpty())
                openLink(*this, link);
        }
    });
}
