// The photo album's geometry: the cells of the thumbnails in the three
// placement modes, the laid-out captions and the click areas of the page.
#include "elements/XmlWebPhotoAlbum.h"

#include "elements/ElementHelpers.h"
#include "model/core/DocumentBase.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlPhoto.h"
#include "platform/Exception.h"
#include "platform/ValueStrings.h"
#include "platform/text/LayoutManager.h"
#include "templates/XmlPictureFrame.h"
#include "templates/XmlWebFont.h"

#include <algorithm>
#include <initializer_list>

using elements::isExactly;
using elements::toFloat;

namespace {

// A sum of stored sizes, held within what a page can be: a site file may
// carry any number for a padding or a border, and the sums must not wrap.
int pageSum(std::initializer_list<qint64> parts)
{
    // The limit is 2^24, which is 16777216. Summing in 64 bits and then clamping turns
    // {2147483647, 10} into 16777216 instead of letting the int wrap to a negative value.
    constexpr qint64 limit = qint64(1) << 24;
    qint64 sum = 0;
    for (qint64 part : parts)
        sum += part;
    return static_cast<int>(std::clamp(sum, -limit, limit));
}

} // namespace

// Returns null both for an index out of range and for an entry that is not a photo. Every caller
// must check the result.
XmlPhoto* XmlWebPhotoAlbum::photoAt(const XmlBaseList& photos, int index)
{
    if (index < 0 || index >= photos.size())
        return nullptr;
    return XmlPhoto::cast(photos.at(index).get());
}

// Padding and border on both sides, plus one shadow strip when the frame has a drop shadow. The
// height version below adds the same parts top and bottom.
int XmlWebPhotoAlbum::frameExtraWidth() const
{
    return pageSum({ _frame->pl(), _frame->pr(), _frame->bl(), _frame->br(), _frame->dropShadow() ? XmlBoxModel::shadowStrip : 0 });
}

int XmlWebPhotoAlbum::frameExtraHeight() const
{
    return pageSum({ _frame->pt(), _frame->pb(), _frame->bt(), _frame->bb(), _frame->dropShadow() ? XmlBoxModel::shadowStrip : 0 });
}

// The same sum as the frame extras, but for the album's own box, using its border, padding and
// shadow.
int XmlWebPhotoAlbum::boxExtraWidth() const
{
    return pageSum({ _bl, _pl, _pr, _br, _dropShadow ? XmlBoxModel::shadowStrip : 0 });
}

int XmlWebPhotoAlbum::boxExtraHeight() const
{
    return pageSum({ _bt, _pt, _pb, _bb, _dropShadow ? XmlBoxModel::shadowStrip : 0 });
}

// This const method writes the cached cell size that internalWidth, internalHeight, layoutGrid and
// calcRawAfterRectTop read right after calling it. For example, a thumbnail 100 wide with frame
// padding 5 and border 1 on each side and no shadow gives _photoWidth 112.
void XmlWebPhotoAlbum::calcPhotoAlbum() const
{
    _photoWidth = pageSum({ _settings.thumbWidth(), frameExtraWidth() });
    _photoHeight = pageSum({ _settings.thumbHeight(), frameExtraHeight() });
}

// Gathers the settings the layout needs into one Grid. Mode 2 fills the collage and floating
// rectangles, and the other modes fill only the grid's inside origin.
PhotoAlbumLayout::Grid XmlWebPhotoAlbum::layoutGrid() const
{
    calcPhotoAlbum();
    PhotoAlbumLayout::Grid grid;
    grid.placement = _settings.afterDescription();
    grid.columns = _settings.cols();
    grid.thumbSize = lq::Size(toFloat(_settings.thumbWidth()), toFloat(_settings.thumbHeight()));
    grid.photoWidth = _photoWidth;
    grid.photoHeight = _photoHeight;
    grid.spaceColumns = _settings.spaceColumns();
    grid.spaceRows = _settings.spaceRows();
    grid.aspect = _settings.thumbAspect();
    grid.frameLeft = pageSum({ _frame->pl(), _frame->bl() });
    grid.frameTop = pageSum({ _frame->pt(), _frame->bt() });
    grid.frameAcross = pageSum({ _frame->bl(), _frame->pl(), _frame->pr(), _frame->br() });
    grid.frameDown = pageSum({ _frame->bt(), _frame->pt(), _frame->pb(), _frame->bb() });
    grid.shadow = _frame->dropShadow() ? XmlBoxModel::shadowStrip : 0;
    grid.captions = _settings.captionsOrCart();
    grid.captionsAbove = _settings.showCaptions() && _settings.captionsAbove();
    grid.captionSpace = _settings.captionSpace();
    if (grid.placement == 2) {
        grid.collageThumbnails = _settings.hasCollage() ? _settings.collageNumberPhotos() : 0;
        for (int cell = 0; cell < _settings.collageCells(); ++cell)
            grid.collage.push_back(_settings.collageRect(cell));
        // The collage starts inside the album box, past its left border and padding, and likewise
        // at the top.
        grid.collageLeft = left2() + _bl + _pl;
        grid.collageTop = top2() + _bt + _pt;
        for (int index = 0; index < _settings.numFloatingRects(); ++index)
            grid.floating.push_back(_settings.floatingRect(index));
        grid.autoCropFloating = _settings.autoCropFreestyle() != 0;
    } else {
        grid.insideLeft = internalLeft();
        grid.insideTop = internalTop();
    }
    // The photo index of the second thumbnail is used as the number of photos each thumbnail
    // takes.
    grid.photosPerThumbnail = photoIndexForThumbnail(1);
    return grid;
}

const PhotoAlbumLayout& XmlWebPhotoAlbum::layoutFor(const XmlBaseList& photos) const
{
    // A question of geometry fills the layout it keeps; within a question of
    // the page it was checked for these photos already.
    if (!_layout.checkedFor(photos))
        _layout.update(layoutGrid(), photos, const_cast<XmlWebPhotoAlbum*>(this)->myDocument());
    // The reference points at the album's own _layout. A later call that rebuilds it changes what
    // earlier callers are holding.
    return _layout;
}

PhotoAlbumLayout::Question XmlWebPhotoAlbum::questionAbout(const XmlBaseList& photos) const
{
    return PhotoAlbumLayout::Question(_layout, photos);
}

// Rows have no caption height when neither captions nor cart are shown.
int XmlWebPhotoAlbum::heightForCaptionRow(int row) const
{
    if (!_settings.captionsOrCart())
        return 0;
    return layoutFor(currentPhotos()).rowHeight(row);
}

// Returns false when no floating photo is selected, so the caller can fall back to the album's own
// box. Otherwise the stored rectangle for _currentPhoto is read, edited and written back.
bool XmlWebPhotoAlbum::editSelectedFloating(const std::function<void(lq::Rect&)>& edit)
{
    if (!floatingSelected())
        return false;
    lq::Rect rect = _settings.floatingRect(_currentPhoto);
    edit(rect);
    _settings.setFloatingRectForIndex(rect, _currentPhoto);
    return true;
}

void XmlWebPhotoAlbum::calcPhotoObjectsPindexIndexTotalRectFrameRectThumbRectCaptionRect(
    const XmlBaseList& photos, int pindex, int index, lq::Rect& totalRect, lq::Rect& frameRect, lq::Rect& thumbRect,
    lq::Rect& captionRect)
{
    const XmlWebPhotoAlbum::Cell cell = cellRects(photos, pindex, index);
    totalRect = cell.total;
    frameRect = cell.frame;
    thumbRect = cell.thumb;
    captionRect = cell.caption;
}

XmlWebPhotoAlbum::Cell XmlWebPhotoAlbum::cellRects(const XmlBaseList& photos, int pindex, int index)
{
    return layoutFor(photos).cellFor(photos, pindex, index);
}

// Places grid cell index by row and column, and gives it the thumbnail's size without the frame.
// For example, with 3 columns, index 4 is row 1, column 1. With _photoWidth 112, spaceColumns 10
// and left2 0 that gives x 122, and with _photoHeight 112, spaceRows 8 and top 50 it gives y 170.
// With 0 columns every index falls on row 0, column 0.
lq::Rect XmlWebPhotoAlbum::calcRawAfterRectTop(int index, int top)
{
    return lq::modelFrame(this, "calcRawAfterRect:top:", [&] {
        calcPhotoAlbum();
        const int row = _settings.cols() > 0 ? index / _settings.cols() : 0;
        const int column = _settings.cols() > 0 ? index % _settings.cols() : 0;
        return lq::Rect(toFloat(left2() + (_photoWidth + _settings.spaceColumns()) * column),
                        toFloat((_photoHeight + _settings.spaceRows()) * row + top), toFloat(_settings.thumbWidth()),
                        toFloat(_settings.thumbHeight()));
    });
}

// Lists the collage box first, when there is one, and then each floating cell's total or frame
// rectangle, in cell order.
QStringList XmlWebPhotoAlbum::freestyleRects(bool totals)
{
    QStringList rects;
    const std::shared_ptr<XmlAlbum> page = getCurrentAlbum();
    if (!page)
        return rects;
    if (_settings.hasCollage())
        rects.append(lq::rectToString(lq::Rect(toFloat(left2()), toFloat(top2()), toFloat(_settings.collageWidth() + boxExtraWidth()),
                                           toFloat(_settings.collageHeight() + boxExtraHeight()))));
    const XmlBaseList photos = page->photoObjects();
    const PhotoAlbumLayout& cells = layoutFor(photos);
    const int count = numberOfThumbnails(photos);
    for (int i = _settings.collageThumbnails(count); i < _settings.floatingEnd(count); ++i) {
        const XmlWebPhotoAlbum::Cell& cell = cells.cell(i);
        rects.append(lq::rectToString(totals ? cell.total : cell.frame));
    }
    return rects;
}

void XmlWebPhotoAlbum::layoutCaptions(XmlBase* given)
{
    if (given && !XmlAlbum::cast(given))
        return;
    // remembered lives until the method returns, so anything pageOrCurrentAlbum places in it stays
    // held while page is used.
    std::shared_ptr<XmlAlbum> remembered;
    XmlBase* page = pageOrCurrentAlbum(given, remembered);
    XmlAlbum* album = XmlAlbum::cast(page);
    if (!album)
        return;

    const QStringList captions = album->photoCaptions();
    const XmlBaseList photos = album->photoObjects();
    DocumentBase* document = myDocument();
    // The old hot areas are cleared first. The caption links and thumbnails below are then
    // registered again from the new layout.
    if (document)
        document->clearTrackingDataForObject(UUID());

    // The link ranges of each photo's caption.
    std::vector<QStringList> captionLinks;
    // When neither captions nor cart are on, captionLinks stays empty and no caption hot areas are
    // added.
    if (_settings.captionsOrCart())
        captionLinks = layoutCaptionTexts(captions, photos);

    // The cells, once every caption is laid out at its width.
    const PhotoAlbumLayout& cells = layoutFor(photos);
    // Without a document the layout is still built, but no hot areas can be registered.
    if (!document)
        return;
    const bool ba = beforeAfter();
    const bool rollovers = thumbrollovers();
    for (std::size_t i = 0; i < captionLinks.size(); ++i) {
        if (captionLinks[i].isEmpty())
            continue;
        const int pindex = static_cast<int>(i);
        // Rollovers use 3 photos per thumbnail and before/after uses 2. For example, photo 7 with
        // rollovers belongs to cell 2.
        const int index = rollovers ? pindex / 3 : ba ? pindex / 2 : pindex;
        const lq::Rect captionRect = cells.cellFor(photos, pindex, index).caption;
        CaptionText& caption = cells.caption(i);
        lq::LayoutManager& manager = caption.layoutManager();
        for (const QString& link : captionLinks[i]) {
            lq::Range rest = lq::Range::fromString(link);
            // A link may be set across several line pieces. Each pass registers the bounds of the
            // characters the glyph range actually covered, then continues with the rest. For
            // example, rest {10,20} with actual {10,8} becomes {18,12}. The loop stops when no
            // progress is made, so it cannot spin.
            while (rest.length > 0) {
                lq::Range actual;
                const lq::Range glyphs = manager.glyphRangeForCharacterRange(rest, &actual);
                const QRectF bounds = manager.boundingRectForGlyphRange(glyphs, caption.textContainer().get());
                const lq::Rect area = lq::Rect(bounds).offset(captionRect.x(), captionRect.y());
                document->addTrackingDataForObjectDataRect(UUID(), XmlWebPhotoAlbum::HotArea{ QStringLiteral("caption"), pindex, link }.toString(),
                                                           area);
                if (actual.length == 0 || actual.end() >= rest.end())
                    break;
                rest = lq::Range{ quint32(actual.end()), quint32(rest.end() - actual.end()) };
            }
        }
    }

    const int count = _settings.cellCount(numberOfThumbnails(photos));
    // On group pages, clicks on thumbnails are always registered, whatever the click setting says.
    // mouseClick handles group pages in their own branch.
    const XmlWebPhotoAlbum::ClickOperation op = isExactly<XmlGroup>(page) ? XmlWebPhotoAlbum::ClickOperation::CaptionLink : _settings.clickOp();
    // Photo hot areas are added only when the album is visible and a click does something.
    if (!visible() || op == XmlWebPhotoAlbum::ClickOperation::Nothing)
        return;
    for (int i = 0; i < count; ++i)
        document->addTrackingDataForObjectDataRect(UUID(), XmlWebPhotoAlbum::HotArea{ QStringLiteral("photo"), i, QString() }.toString(),
                                                   cells.cell(i).thumb);
}

std::vector<QStringList> XmlWebPhotoAlbum::layoutCaptionTexts(const QStringList& captions, const XmlBaseList& photos)
{
    // The caption store is sized to the number of captions before any caption is filled. drawText
    // and mouseClick check their indexes against this count.
    _layout.setCaptionCount(static_cast<std::size_t>(captions.size()));
    const std::shared_ptr<XmlWebFont> record = font();
    setNormalFont(record->createFont());
    // The traits form a bitmask of italic 1, bold 2 and underline 4. Bold with underline gives 6.
    int traits = record->underline() ? 4 : 0;
    if (record->italic())
        traits += 1;
    if (record->bold())
        traits += 2;
    const lq::TextAlignment alignment = record->textAlignment();
    const bool ba = beforeAfter();
    const bool rollovers = thumbrollovers();
    const PhotoAlbumLayout::Grid grid = layoutGrid();

    std::vector<QStringList> captionLinks(static_cast<std::size_t>(captions.size()));
    for (qsizetype i = 0; i < captions.size(); ++i) {
        XmlWebPhotoAlbum::CaptionText& caption = _layout.caption(static_cast<std::size_t>(i));
        XmlPhoto* photo = photoAt(photos, static_cast<int>(i));
        // Resetting the links before each caption means the links() read after setText holds only
        // this caption's ranges.
        clearLinks();
        QString text;
        // Without a cart the caption is shown as it is. With a cart, the caption appears only when
        // thumbnailCaption is set. A photo that can be purchased then gets each line of the
        // thumbnail text as its own paragraph, with the photo's values substituted.
        if (_settings.cartType() == XmlWebPhotoAlbum::CartType::None) {
            text = captions.at(i);
        } else {
            if (_settings.thumbnailCaption())
                text = captions.at(i);
            if (photo && photo->canBePurchased()) {
                for (const QString& line : thumbnailText()->content().split(QLatin1Char('\n')))
                    text += QStringLiteral("<p>") + textSubberPhoto(line, photo) + QStringLiteral("</p>");
            }
        }
        caption.textStorage()->setText(getAttributedStringWithAlignmentAttr(text, alignment, traits));
        captionLinks[static_cast<std::size_t>(i)] = links();

        const int pindex = static_cast<int>(i);
        const int index = rollovers ? pindex / 3 : ba ? pindex / 2 : pindex;
        // Each caption wraps at its own cell's width with no height limit. The glyph range call
        // lays it out now, so layoutFor sees its final height.
        caption.textContainer()->setContainerSize(QSizeF(_layout.captionWidth(grid, photos, pindex, index), XmlBoxModel::unboundedExtent));
        caption.layoutManager().glyphRangeForTextContainer(caption.textContainer().get());
    }
    return captionLinks;
}
