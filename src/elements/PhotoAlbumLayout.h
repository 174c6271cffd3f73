#pragma once

#include "elements/PhotoAlbumSettings.h"
#include "elements/XmlWebMenu.h"
#include "model/core/XmlBase.h"
#include "platform/Geometry.h"

#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class DocumentBase;
class XmlPhoto;

// The laid-out photo album of one page: the captions of its photos, the
// height of each caption row and the four rectangles of every thumbnail
// (the whole cell, the frame, the thumbnail and the caption), each made once
// for all the photos.
//
// The cells are made from what the album's settings, frame and box give
// (the Grid, values only), the photos of the page and the captions laid out
// here. They are kept while the Grid, the photos (by identity) and the
// captions stay as they were and the document's count of changes seen has
// not moved: every change of the site's pages and photos and of the theme's
// templates, counted or suppressed, reaches the document and moves the
// count. A document that keeps no count (or no document) has the cells made
// afresh at each question (once for a question of the page, below), never
// kept.
class PhotoAlbumLayout {
public:
    using ThumbAspect = PhotoAlbumSettings::ThumbAspect;
    // The laid-out caption of one photo.
    using CaptionText = XmlWebMenu::ItemText;

    // The four rectangles of a thumbnail, in page coordinates.
    struct Cell {
        lq::Rect total;
        lq::Rect frame;
        lq::Rect thumb;
        lq::Rect caption;
    };

    // What the cells are made from on the album's side.
    struct Grid {
        int placement = 0; // 0 and 1: a grid; 2: a collage, then floating photos
        int columns = 0;
        lq::Size thumbSize;
        int photoWidth = 0;  // the thumbnail with its frame
        int photoHeight = 0;
        int spaceColumns = 0;
        int spaceRows = 0;
        ThumbAspect aspect = ThumbAspect::SameSize;
        // The frame: its left and top insets, and its paddings, borders and
        // shadow across and down.
        int frameLeft = 0;
        int frameTop = 0;
        int frameAcross = 0;
        int frameDown = 0;
        int shadow = 0;
        bool captions = false;      // captions or cart texts under (or over) the photos
        bool captionsAbove = false; // shown captions over the photos
        int captionSpace = 0;
        int insideLeft = 0; // the box's inner top left
        int insideTop = 0;
        // Placement 2: the thumbnails in the collage, the collage's cells
        // (less the box's offset, collageLeft and collageTop; none past
        // them), then the floating photos' rectangles.
        int collageThumbnails = 0;
        std::vector<lq::Rect> collage;
        int collageLeft = 0;
        int collageTop = 0;
        std::vector<lq::Rect> floating;
        bool autoCropFloating = false;
        int photosPerThumbnail = 1; // 2 for before-and-after pairs, 3 with rollovers

        bool operator==(const Grid&) const = default;
    };

    PhotoAlbumLayout();
    ~PhotoAlbumLayout();
    PhotoAlbumLayout(const PhotoAlbumLayout&) = delete;
    PhotoAlbumLayout& operator=(const PhotoAlbumLayout&) = delete;

    // --- Captions ---------------------------------------------------------------------------------
    // Keeps a caption for each of the photos (the texts kept are laid out
    // again by the caller) and lets the cells made from the old ones go.
    void setCaptionCount(std::size_t count);
    std::size_t captionCount() const { return _captions.size(); }
    // The caption of the photo at the index (below captionCount).
    CaptionText& caption(std::size_t photoIndex) const { return *_captions[photoIndex]; }
    // Drops every caption and cell.
    void clear();

    // --- Questions of the page -------------------------------------------------------------------
    // One question of the page asks for many cells of the same photos: its
    // HTML, its image steps, a hit test, every cell's rectangles. While a
    // question is open, the kept cells are checked once for its list of
    // photos, at the first update for that list; later updates for the same
    // list take them as they are, so that each cell costs the same however
    // many photos the page holds. The question holds its list, so another
    // list is never taken for it; what the cells are made from (the album,
    // the page, its photos, the document) stays as it is while the page
    // asks. Cells let go meanwhile (captions laid out again) are checked
    // again at the next update. Questions may nest: the inner one is the
    // open one until it ends.
    class Question {
    public:
        Question(PhotoAlbumLayout& layout, const XmlBaseList& photos);
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;

    private:
        friend class PhotoAlbumLayout;
        PhotoAlbumLayout& _layout;
        const XmlBaseList _photos;
        Question* _outer;
        mutable bool _checked = false;
    };
    // Whether the open question is about these photos (this very list) and
    // its cells were checked: then no update is needed.
    bool checkedFor(const XmlBaseList& photos) const;

    // --- Cells ------------------------------------------------------------------------------------
    // The cells are made for these photos from the grid now, unless those
    // kept were made from the same in the same state of the document.
    void update(const Grid& grid, const XmlBaseList& photos, const DocumentBase* document);

    // Thumbnails in the layout: the photos in their groups.
    int thumbnailCount() const { return static_cast<int>(_cells.size()); }
    // The cell of thumbnail index with its own first photo; the fallback
    // cell (thumbnail sized at the origin) past the thumbnails.
    const Cell& cell(int index) const;
    // The cell of thumbnail index for the photo at pindex of the photos (the
    // photos of the last update), as a grid places it: a group's other
    // photos take their thumbnail's place in their own shape.
    Cell cellFor(const XmlBaseList& photos, int pindex, int index) const;
    // The used height of the photo's caption; 0 without captions.
    int captionHeight(int photoIndex) const;
    // The tallest caption of the row of the grid.
    int rowHeight(int row) const;
    // What caption rows 0 to rows - 1 add to the grid's height (each row's
    // tallest caption and the caption space, when more than nothing).
    int captionRowsHeight(int rows) const;
    // Where a thumbnail of the cell may draw: its cell, frame (with its
    // shadow), thumbnail and caption, and a margin round them for
    // overhanging glyphs (a button under the caption is the caller's to
    // add); the empty rectangle for a cell that draws nothing.
    static lq::Rect reach(const Cell& cell);

    // The width of the photo's caption: the framed photo's in a grid, its
    // frame's in a collage or a floating box (no caption needed for either).
    float captionWidth(const Grid& grid, const XmlBaseList& photos, int pindex, int index) const;

private:
    // The photo at the index of the list, or nothing past its ends.
    static XmlPhoto* photoAt(const XmlBaseList& photos, int index);
    // The cell without what the captions add to a grid's rows.
    Cell placedCell(const Grid& grid, const XmlBaseList& photos, int pindex, int index) const;
    // The cell placed, then moved down by the caption rows above it.
    Cell captionedCell(const Grid& grid, const XmlBaseList& photos, int pindex, int index) const;
    Cell fallbackCell(const Grid& grid) const;
    // How far the caption rows above it push the row down.
    int rowOffset(int row) const;
    void makeCells(const XmlBaseList& photos);
    // Lays each caption out again at its width in the grid, where it changed.
    void fitCaptions(const Grid& grid, const XmlBaseList& photos);
    void forgetCells();

    // What the cells kept were made from.
    struct Made {
        Grid grid;
        std::vector<const XmlBase*> photos;
        const DocumentBase* document = nullptr;
        quint64 changesSeen = 0;
    };

    std::vector<std::unique_ptr<CaptionText>> _captions;
    std::optional<Made> _made;
    std::vector<Cell> _cells;
    std::vector<int> _rowHeights;
    // How far the captions of the rows above push each row of the grid down.
    std::vector<int> _rowOffsets;
    Cell _fallback;
    // The open question of the page, if any.
    Question* _question = nullptr;
};
