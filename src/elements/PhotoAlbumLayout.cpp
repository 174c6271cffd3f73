/*
 * Lays out one page's photo album: it keeps one caption text per photo and, from a Grid of album
 * values and the page's photo list, builds each thumbnail's four rectangles, each caption row's
 * tallest height and how far the rows above push each row down. update compares the Grid, the
 * photos by pointer and the document's change count with what the kept cells were made from, and
 * only on a difference clears them and rebuilds through makeCells. makeCells refits caption
 * widths, then measures rows, then places every cell. Question objects form a stack of open
 * queries on the layout, and forgetCells clears their checked flags so the next update checks
 * again.
 */
#include "elements/PhotoAlbumLayout.h"

#include "elements/ElementHelpers.h"
#include "model/core/DocumentBase.h"
#include "model/site/XmlPhoto.h"
#include "platform/Exception.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"

#include <algorithm>

using elements::toFloat;

// Bounds-checked before at(), so an index past either end gives null instead of touching the list;
// callers treat a null result as no photo and use the fallback cell.
XmlPhoto* PhotoAlbumLayout::photoAt(const XmlBaseList& photos, int index)
{
    if (index < 0 || index >= photos.size())
        return nullptr;
    return XmlPhoto::cast(photos.at(index).get());
}

PhotoAlbumLayout::PhotoAlbumLayout() = default;

PhotoAlbumLayout::~PhotoAlbumLayout() = default;

// --- Captions ---------------------------------------------------------------------------------------------

void PhotoAlbumLayout::setCaptionCount(std::size_t count)
{
    // New caption objects are appended only up to count, and resize then destroys any past it, so
    // the captions that stay keep their texts and layouts.
    while (_captions.size() < count)
        _captions.push_back(std::make_unique<CaptionText>());
    _captions.resize(count);
    // Cells and row heights measured with the old captions no longer match them.
    forgetCells();
}

void PhotoAlbumLayout::clear()
{
    _captions.clear();
    forgetCells();
}

int PhotoAlbumLayout::captionHeight(int photoIndex) const
{
    // Zero before any update, with captions off, or for an index without a caption, so such photos
    // add nothing to a row's height.
    if (!_made || !_made->grid.captions || photoIndex < 0 || photoIndex >= static_cast<int>(_captions.size()))
        return 0;
    return _captions[static_cast<std::size_t>(photoIndex)]->usedHeight();
}

// --- Cells ------------------------------------------------------------------------------------------------

void PhotoAlbumLayout::forgetCells()
{
    // Resetting _made is what makes the next update rebuild, since the kept test in update needs
    // _made; the loop below walks every open question, outer ones included.
    _made.reset();
    _cells.clear();
    _rowHeights.clear();
    _rowOffsets.clear();
    // Cells made again are checked again, in a question too.
    for (Question* question = _question; question; question = question->_outer)
        question->_checked = false;
}

namespace {

// The same list: one and the same stored array, not another with the same
// photos (which a question, holding its own, never meets at its address).
bool sameList(const XmlBaseList& one, const XmlBaseList& other)
{
    // Pointer and size equality: a QList copy that still shares storage matches, while a list that
    // has detached after a change does not.
    return one.constData() == other.constData() && one.size() == other.size();
}

// Photos are compared by pointer and in order: the same photos in another order, or a different
// count, give false.
bool samePhotos(const std::vector<const XmlBase*>& kept, const XmlBaseList& photos)
{
    if (kept.size() != static_cast<std::size_t>(photos.size()))
        return false;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i] != photos[static_cast<qsizetype>(i)].get())
            return false;
    return true;
}

} // namespace

// The new question becomes the open one and remembers the previous one as _outer; _photos is its
// own copy of the list.
PhotoAlbumLayout::Question::Question(PhotoAlbumLayout& layout, const XmlBaseList& photos)
    : _layout(layout)
    , _photos(photos)
    , _outer(layout._question)
{
    _layout._question = this;
}

PhotoAlbumLayout::Question::~Question()
{
    // Restores the outer question, so questions must end in the reverse order of their start for
    // _question to stay on a live object.
    _layout._question = _outer;
}

bool PhotoAlbumLayout::checkedFor(const XmlBaseList& photos) const
{
    // All four must hold: an open question, already checked, cells made, and the same stored list.
    return _question && _question->_checked && _made && sameList(_question->_photos, photos);
}

void PhotoAlbumLayout::update(const Grid& grid, const XmlBaseList& photos, const DocumentBase* document)
{
    // seen is empty without a document or when the document keeps no count; then kept is false and
    // every update rebuilds.
    const std::optional<quint64> seen = document ? document->changesSeen() : std::nullopt;
    // Without a count of changes nothing tells when the cells go out of
    // date: they are made again.
    const bool kept = seen && _made && _made->document == document && _made->changesSeen == *seen && _made->grid == grid
        && samePhotos(_made->photos, photos);
    // Example: same Grid and photos, but the document's count moved from 41 to 42, so the cells
    // are rebuilt.
    if (!kept) {
        // The 0 from value_or is never compared later, because kept first needs seen.
        Made now { grid, {}, document, seen.value_or(0) };
        now.photos.reserve(static_cast<std::size_t>(photos.size()));
        for (const XmlBasePtr& photo : photos)
            now.photos.push_back(photo.get());
        // forgetCells resets _made, so it has to run before the new state is stored.
        forgetCells();
        _made = std::move(now);
        // makeCells reads _made->grid, so _made must be set first.
        makeCells(photos);
    }
    // Marked even when the cells were kept, so later calls for this list are skipped through
    // checkedFor.
    if (_question && sameList(_question->_photos, photos))
        _question->_checked = true;
}

void PhotoAlbumLayout::makeCells(const XmlBaseList& photos)
{
    const Grid& grid = _made->grid;
    // Clamped to at least 1 so the divisions below never divide by zero.
    const int perThumbnail = std::max(grid.photosPerThumbnail, 1);
    // Integer division drops an incomplete last group: 7 photos in pairs give 3 thumbnails.
    const int thumbnails = static_cast<int>(photos.size()) / perThumbnail;
    // Refreshed for each grid so that cell() past the end gives a thumbnail-sized cell of the
    // current grid.
    _fallback = fallbackCell(grid);

    // A caption laid out for another placement or frame is laid out again at
    // the width it has now, so that the rows' heights follow.
    if (grid.captions)
        fitCaptions(grid, photos);

    // The tallest caption of each row, then how far the rows above push each row down.
    if (grid.captions && grid.columns > 0) {
        // Rounds up: 7 thumbnails in 3 columns give 3 rows.
        const int rows = (thumbnails + grid.columns - 1) / grid.columns;
        _rowHeights.assign(static_cast<std::size_t>(rows), 0);
        for (int index = 0; index < thumbnails; ++index) {
            int& tallest = _rowHeights[static_cast<std::size_t>(index / grid.columns)];
            // Only the caption of a group's first photo counts toward its row.
            tallest = std::max(tallest, captionHeight(index * perThumbnail));
        }
    }
    // One entry more than the rows, with entry 0 staying 0, so rowOffset can read row n directly.
    _rowOffsets.assign(_rowHeights.size() + 1, 0);
    for (std::size_t row = 0; row < _rowHeights.size(); ++row) {
        // Example: heights {20, 35} and captionSpace 4 give offsets {0, 24, 63}; a negative sum,
        // such as height 20 with space -30, adds 0.
        const int down = _rowHeights[row] + grid.captionSpace;
        _rowOffsets[row + 1] = _rowOffsets[row] + (down > 0 ? down : 0);
    }

    // Cells are placed only after the row offsets exist, because captionedCell reads rowOffset and
    // rowHeight.
    _cells.reserve(static_cast<std::size_t>(thumbnails));
    for (int index = 0; index < thumbnails; ++index)
        _cells.push_back(captionedCell(grid, photos, index * perThumbnail, index));
}

void PhotoAlbumLayout::fitCaptions(const Grid& grid, const XmlBaseList& photos)
{
    const int perThumbnail = std::max(grid.photosPerThumbnail, 1);
    // Every caption is refit, and a photo's thumbnail index is its index divided by the group
    // size.
    for (std::size_t i = 0; i < _captions.size(); ++i) {
        const int pindex = static_cast<int>(i);
        const qreal width = captionWidth(grid, photos, pindex, pindex / perThumbnail);
        CaptionText& caption = *_captions[i];
        // An unchanged width skips the relayout, so only captions whose placement or frame changed
        // are laid out again.
        if (caption.textContainer()->containerSize().width() == width)
            continue;
        caption.textContainer()->setContainerSize(QSizeF(width, caption.textContainer()->containerSize().height()));
        // Asks the layout manager for the container's glyph range at the new width before
        // captionHeight reads the caption's used height.
        caption.layoutManager().glyphRangeForTextContainer(caption.textContainer().get());
    }
}

const PhotoAlbumLayout::Cell& PhotoAlbumLayout::cell(int index) const
{
    // Returns a reference to _fallback, which is replaced at the next makeCells.
    if (index < 0 || index >= static_cast<int>(_cells.size()))
        return _fallback;
    return _cells[static_cast<std::size_t>(index)];
}

PhotoAlbumLayout::Cell PhotoAlbumLayout::cellFor(const XmlBaseList& photos, int pindex, int index) const
{
    if (!_made)
        return _fallback;
    const int perThumbnail = std::max(_made->grid.photosPerThumbnail, 1);
    // The cached cell is reused only for a group's first photo; with pairs, thumbnail 3 reuses the
    // cell for pindex 6, while pindex 7 is placed again in its own shape.
    if (pindex == index * perThumbnail && index >= 0 && index < static_cast<int>(_cells.size()))
        return _cells[static_cast<std::size_t>(index)];
    return captionedCell(_made->grid, photos, pindex, index);
}

int PhotoAlbumLayout::rowHeight(int row) const
{
    if (row < 0 || row >= static_cast<int>(_rowHeights.size()))
        return 0;
    return _rowHeights[static_cast<std::size_t>(row)];
}

int PhotoAlbumLayout::rowOffset(int row) const
{
    // Row 0, negative rows and a layout not yet updated are not pushed down.
    if (row <= 0 || !_made)
        return 0;
    const int known = static_cast<int>(_rowOffsets.size()) - 1;
    if (row <= known)
        return _rowOffsets[static_cast<std::size_t>(row)];
    // Rows past the photos have no captions: only the caption space.
    const int space = std::max(_made->grid.captionSpace, 0);
    // Example: offsets {0, 24, 63}, so known is 2; with captionSpace 4, row 5 gives 63 + 3 × 4 =
    // 75, and a negative space adds nothing.
    return _rowOffsets.back() + (row - known) * space;
}

int PhotoAlbumLayout::captionRowsHeight(int rows) const
{
    if (!_made || !_made->grid.captions)
        return 0;
    int total = 0;
    // Rows past the known ones have height 0 and add the caption space alone; with captions on,
    // the total equals rowOffset(rows).
    for (int row = 0; row < rows; ++row) {
        const int extra = rowHeight(row) + _made->grid.captionSpace;
        if (extra > 0)
            total += extra;
    }
    return total;
}

lq::Rect PhotoAlbumLayout::reach(const Cell& cell)
{
    // A glyph past its line or an antialiased edge stays within this of the
    // cell's rectangles (the frame holds its shadow).
    constexpr float margin = 16;
    std::optional<lq::Rect> drawn;
    // The whole cell is included too, so a cell whose caption extends it is covered.
    for (const lq::Rect* rect : { &cell.total, &cell.frame, &cell.thumb, &cell.caption }) {
        // An empty rectangle (a caption of no height, a thumbnail without a
        // box) draws nothing, wherever it stands.
        if (rect->width() <= 0 || rect->height() <= 0)
            continue;
        drawn = drawn ? drawn->united(*rect) : *rect;
    }
    if (!drawn)
        return lq::Rect();
    // A negative inset grows each side by the margin: 100×50 at (10, 10) becomes 132×82 at (-6,
    // -6).
    return drawn->inset(-margin, -margin);
}

float PhotoAlbumLayout::captionWidth(const Grid& grid, const XmlBaseList& photos, int pindex, int index) const
{
    // In a grid every caption is the framed photo's width; only placement 2 needs the cell placed.
    if (grid.placement != 2)
        return toFloat(grid.photoWidth);
    try {
        return placedCell(grid, photos, pindex, index).caption.width();
    } catch (const lq::Exception&) {
        return fallbackCell(grid).caption.width();
    }
}

PhotoAlbumLayout::Cell PhotoAlbumLayout::fallbackCell(const Grid& grid) const
{
    // The fallback cell has an empty total and puts the frame, the thumbnail and the caption on
    // one thumbnail-sized rectangle at the origin.
    const lq::Rect fallback(0, 0, grid.thumbSize.width, grid.thumbSize.height);
    return Cell { lq::Rect(), fallback, fallback, fallback };
}

PhotoAlbumLayout::Cell PhotoAlbumLayout::placedCell(const Grid& grid, const XmlBaseList& photos, int pindex, int index) const
{
    XmlPhoto* photo = photoAt(photos, pindex);
    if (!photo)
        return fallbackCell(grid);
    const float frameLeft = toFloat(grid.frameLeft);
    const float frameTop = toFloat(grid.frameTop);
    // Example: thumbnail at (110, 120), 100×80, with frameLeft 5, frameTop 5, frameAcross 10,
    // frameDown 10 and shadow 3, gives a frame at (105, 115), 113×93.
    const auto growByFrame = [&](const lq::Rect& rect) {
        return lq::Rect(rect.x() - frameLeft, rect.y() - frameTop, rect.width() + toFloat(grid.frameAcross) + toFloat(grid.shadow),
                        rect.height() + toFloat(grid.frameDown) + toFloat(grid.shadow));
    };
    Cell cell;
    if (grid.placement == 2) {
        const int collage = grid.collageThumbnails;
        // The first collageThumbnails thumbnails take collage cells shifted by the collage origin;
        // an index without a stored cell gets an empty rectangle, and the caption has zero height
        // at the frame's top.
        if (index < collage) {
            const lq::Rect inCollage = index >= 0 && index < static_cast<int>(grid.collage.size()) ? grid.collage[static_cast<std::size_t>(index)]
                                                                                                    : lq::Rect();
            cell.frame = inCollage.offset(toFloat(grid.collageLeft), toFloat(grid.collageTop));
            cell.thumb = cell.frame;
            cell.caption = lq::Rect(cell.frame.x(), cell.frame.y(), cell.frame.width(), 0);
            cell.total = cell.frame;
            return cell;
        }
        // Floating boxes are counted from the end of the collage.
        const int floating = index - collage;
        cell.thumb = floating >= 0 && floating < static_cast<int>(grid.floating.size()) ? grid.floating[static_cast<std::size_t>(floating)]
                                                                                         : lq::Rect();
        // A photo past the floating boxes has none (the zero rectangle): the
        // layout leaves it out, and there is nothing to fit it into.
        if (!grid.autoCropFloating && !cell.thumb.isEmpty())
            cell.thumb = photo->aspectThumbRectForSize(cell.thumb, cell.thumb.size);
        cell.frame = growByFrame(cell.thumb);
        // The caption's y is left at 0 and set later by captionedCell.
        cell.caption = lq::Rect(cell.frame.x(), 0, cell.frame.width(), 0);
        return cell;
    }
    // With columns 3, index 7 lands in row 2, column 1; with no columns, every thumbnail goes in
    // row 0 and its column is its index.
    const int row = grid.columns > 0 ? index / grid.columns : 0;
    const int column = grid.columns > 0 ? index % grid.columns : index;
    const float cellLeft = toFloat(grid.insideLeft + (grid.photoWidth + grid.spaceColumns) * column);
    const float cellTop = toFloat(grid.insideTop + (grid.photoHeight + grid.spaceRows) * row);
    cell.thumb = lq::Rect(cellLeft + frameLeft, cellTop + frameTop, grid.thumbSize.width, grid.thumbSize.height);
    // SameSize: the frame is the full box; SameAspect: the frame hugs the fitted thumbnail;
    // Centred: the frame keeps the full box and the fitted thumbnail sits inside it.
    if (grid.aspect == ThumbAspect::SameSize) {
        cell.frame = cell.thumb;
    } else if (grid.aspect == ThumbAspect::SameAspect) {
        cell.thumb = photo->aspectThumbRectForSize(cell.thumb, grid.thumbSize);
        cell.frame = cell.thumb;
    } else if (grid.aspect == ThumbAspect::Centred) {
        cell.frame = cell.thumb;
        cell.thumb = photo->aspectThumbRectForSize(cell.thumb, grid.thumbSize);
    }
    cell.frame = growByFrame(cell.frame);
    // In a grid the caption spans the whole photo width from the cell's left edge.
    cell.caption = lq::Rect(cellLeft, 0, toFloat(grid.photoWidth), 0);
    return cell;
}

PhotoAlbumLayout::Cell PhotoAlbumLayout::captionedCell(const Grid& grid, const XmlBaseList& photos, int pindex, int index) const
{
    if (!photoAt(photos, pindex))
        return fallbackCell(grid);
    try {
        Cell cell = placedCell(grid, photos, pindex, index);
        const int perThumbnail = std::max(grid.photosPerThumbnail, 1);
        // Collage thumbnails come back as placed: no caption height and no shift by caption rows.
        if (grid.placement == 2 && index < grid.collageThumbnails)
            return cell;
        const auto moveDown = [&](int down) {
            cell.frame = cell.frame.offset(0, toFloat(down));
            cell.thumb = cell.thumb.offset(0, toFloat(down));
        };
        // Only grid placements shift down by caption rows; floating boxes keep their stored
        // positions.
        if (grid.placement != 2) {
            const int row = grid.columns > 0 ? index / grid.columns : 0;
            if (grid.captions && rowOffset(row) > 0)
                moveDown(rowOffset(row));
            // With captions above, the row's own caption band and the caption space go above the
            // frame.
            if (grid.captions && grid.captionsAbove)
                moveDown(rowHeight(row) + grid.captionSpace);
        }
        // Uses the caption of the group's first photo; the height is 0 while captions are off.
        cell.caption.size.height = toFloat(captionHeight(index * perThumbnail));
        if (grid.captions) {
            // Above: the caption ends captionSpace above the frame; below: it starts captionSpace
            // under the frame's bottom, taken as a pixel value.
            if (grid.captionsAbove)
                cell.caption.origin.y = cell.frame.y() - toFloat(grid.captionSpace) - cell.caption.height();
            else
                cell.caption.origin.y = toFloat(lq::truncatedPixel(cell.frame.y() + cell.frame.height())) + toFloat(grid.captionSpace);
        }
        // The caption joins total only when captions are shown.
        cell.total = grid.captions ? cell.frame.united(cell.caption) : cell.frame;
        return cell;
    } catch (const lq::Exception&) {
        return fallbackCell(grid);
    }
}
