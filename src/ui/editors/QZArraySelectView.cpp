/*
 * Shows the children of one element as a grid of icons with a single selected index. The element
 * is the album set on the view while that album still exists, and otherwise the host document's
 * current object. Drawing sizes the view, draws each cell that meets the dirty rectangle through
 * drawObjectAtIndex, and only then lets the noted photos have their icons made. A click selects
 * the cell under the pointer; a double-click selects it and then calls the action handler, if one
 * is set.
 */
#include "ui/editors/QZArraySelectView.h"

#include "ui/editors/EditorHost.h"
#include "model/site/XmlPhotoRep.h"
#include "model/site/XmlWebItem.h"
#include "platform/ExceptionFrame.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// A 180 x 135 item makes a 200 x 175 cell, with a left margin of 10 inside it.
QZArraySelectView::QZArraySelectView(QWidget* parent)
    : IconGridView(QSizeF(180, 135), 10, parent)
{
}

QZArraySelectView::~QZArraySelectView() = default;

IconGridView::CaptionLayout& QZArraySelectView::captionLayout() const
{
    // One layout serves every grid of this class. It is built on the first call and shared from
    // then on; QZArraySelectView2 keeps its own.
    static CaptionLayout layout;
    return layout;
}

void QZArraySelectView::setDocument(EditorHost* document)
{
    _document = document;
}

void QZArraySelectView::setAlbum(XmlBase* album)
{
    // Only a weak hold is kept, and xmlobject locks it. Once the album is gone, the grid falls
    // back to the document's current object.
    _album = album ? album->sharedFromThis() : XmlBasePtr();
}

XmlBasePtr QZArraySelectView::xmlobject() const
{
    if (XmlBasePtr album = _album.lock())
        return album;
    return _document ? _document->currentObject() : nullptr;
}

int QZArraySelectView::selectedIndex()
{
    // This clamps the stored index as well as the result. A selection past the end, left by
    // removed children or by a click on an empty cell of the last row, becomes the last item; with
    // no items it becomes -1.
    const int count = numObjects();
    if (_selectedIndex >= count)
        _selectedIndex = count - 1;
    return _selectedIndex;
}

int QZArraySelectView::indexOfObjectAtPoint(QPointF point) const
{
    const QSizeF cell = cellSize();
    if (cell.width() == 0 || cell.height() == 0)
        return 0;
    const int rows = numRows();
    const int columns = numColumns();
    // Row and column are truncated, and each is clamped to the last one. Example: 200 x 175 cells,
    // 3 columns and the point (450, 380) give row 2, column 2, index 8. In a partial last row the
    // index can pass the last item; selectedIndex clamps it.
    int row = static_cast<int>(std::trunc(point.y() / cell.height()));
    int column = static_cast<int>(std::trunc(point.x() / cell.width()));
    if (row >= rows)
        row = rows - 1;
    if (column >= columns)
        column = columns - 1;
    return column + row * columns;
}

void QZArraySelectView::paintEvent(QPaintEvent* event)
{
    lq::uiFrame(this, "drawRect:", [&] {
        // The view is sized first, so the columns and cells used below match the width it is drawn
        // at.
        fitSize();
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        const int selected = selectedIndex();
        // Only the cells in the part to draw.
        const auto [first, last] = positionsMeeting(event->rect());
        for (int i = first; i <= last; ++i)
            drawObjectAtIndex(painter, i, selected);
        // This runs after every cell is drawn, so no icon is made during the drawing.
        makeNotedIcons();
    });
}

void QZArraySelectView::drawObjectAtIndex(QPainter& painter, int index, int selected)
{
    lq::uiFrame(this, "drawObjectAtIndex:", [&] {
        const XmlBasePtr shown = xmlobject();
        const XmlBasePtr child = shown ? shown->childAtIndex(index) : nullptr;
        if (!child)
            return;
        // Pages show their representative picture, or the "noimage" placeholder.
        QImage icon;
        bool waiting = false;
        if (auto* page = dynamic_cast<XmlWebItem*>(child.get())) {
            std::shared_ptr<XmlPhotoRep> picture = page->rep();
            if (!picture)
                picture = page->norep();
            icon = picture ? picture->iconImage() : QImage();
        } else if (auto* photo = XmlPhoto::cast(child.get())) {
            icon = photoIcon(*photo, &waiting);
        } else {
            icon = child->iconImage();
        }
        const QRectF item = rectOfObjectAtIndex(index);
        if (waiting)
            drawPlaceholderInRect(painter, item);
        else
            drawIconInRect(painter, icon, item);
        // The frame is 3 pixels wide: blue on the selected item, grey on all the others.
        drawSelectionFrame(painter, item, 3.0, index == selected ? QColor(Qt::blue) : QColor(Qt::gray));
        drawTextContentsInRect(painter, child->name(), captionRectOfObjectAtIndex(index));
    });
}

void QZArraySelectView::select(QPointF at)
{
    // The click also takes keyboard focus.
    setFocus(Qt::MouseFocusReason);
    _selectedIndex = indexOfObjectAtPoint(at);
    update();
}

void QZArraySelectView::mousePressEvent(QMouseEvent* event)
{
    lq::uiFrame(this, "mouseDown:", [&] {
        if (event->button() != Qt::LeftButton)
            return;
        select(event->position());
        event->accept();
    });
}

void QZArraySelectView::mouseDoubleClickEvent(QMouseEvent* event)
{
    lq::uiFrame(this, "mouseDown:", [&] {
        if (event->button() != Qt::LeftButton)
            return;
        select(event->position());
        event->accept();
        // The action runs after the selection has moved to the double-clicked item, so it can read
        // selectedIndex.
        if (_action)
            _action(this);
    });
}
