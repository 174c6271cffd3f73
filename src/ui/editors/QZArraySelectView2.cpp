/*
 * Shows the children of an element named by its identifier as a grid of icons with a set of
 * selected indexes. Photos can be dragged out, moved within an album page or to the trash, and
 * files can be dropped in to be imported. While the grid's own drag runs, shownChildren hides the
 * dragged items, so every index the grid uses counts only the items it shows. A drag over the grid
 * records a drop index, and the next drawing makes it the current gap. A drop goes to that gap,
 * which childIndexForGap turns back into an index among the element's real children. Press, move
 * and release pass through _press, which starts the drag once the pointer has moved past
 * dragThreshold.
 */
#include "ui/editors/QZArraySelectView2.h"

#include "ui/editors/EditorHost.h"
#include "document/MyDocument.h"
#include "model/core/DocumentBase.h"
#include "model/files/XmlExternalFiles.h"
#include "model/files/XmlFile.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlPhotoRep.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlTrash.h"
#include "model/site/XmlWebItem.h"
#include "pipeline/XmlImportPhoto.h"
#include "pipeline/XmlProcessor.h"
#include "platform/ExceptionFrame.h"
#include "platform/text/Font.h"
#include "ui/widgets/DragText.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

XmlAlbum* albumPage(const XmlBasePtr& element)
{
    return dynamic_cast<XmlAlbum*>(element.get());
}

bool isDeleteKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
}

} // namespace

// A 160 x 120 item makes a 180 x 160 cell, with a left margin of 20. A press is tracked only while
// drag and drop is enabled.
QZArraySelectView2::QZArraySelectView2(QWidget* parent)
    : IconGridView(QSizeF(160, 120), 20, parent)
{
    _press.setHandlers({
        .pressed = [this](QPointF) { return _ddenable; },
        .dragged =
            [this](QPointF from, QPointF to) {
                const QPointF moved = to - from;
                // Comparing squared lengths avoids a square root. The _dragging check keeps moves
                // that arrive while the drag loop runs from starting a second drag.
                if (_dragging || QPointF::dotProduct(moved, moved) <= dragThreshold * dragThreshold)
                    return;
                // The drag loop takes the release: the press ends with it.
                _dragging = true;
                startDrag();
                _press.cancel();
                _dragging = false;
            },
        .released = {},
    });
}

QZArraySelectView2::~QZArraySelectView2() = default;

IconGridView::CaptionLayout& QZArraySelectView2::captionLayout() const
{
    static CaptionLayout layout;
    return layout;
}

void QZArraySelectView2::setVerdaneDocument(EditorHost* document)
{
    _document = document;
}

XmlBasePtr QZArraySelectView2::xmlobject() const
{
    // The element is looked up by identifier on each call, so a removed element simply yields
    // nothing.
    return _xmlbase.isEmpty() ? nullptr : XmlBase::UUID(_xmlbase);
}

XmlBaseList QZArraySelectView2::shownChildren() const
{
    const XmlBasePtr shown = xmlobject();
    if (!shown)
        return {};
    XmlBaseList children = shown->children();
    if (!_draggedItems.isEmpty()) {
        // During its own drag the grid leaves out the dragged items, matched by identity through
        // their weak pointers. Drawing, hit tests and selection all index into this filtered list.
        children.removeIf([&](const XmlBasePtr& child) {
            return std::any_of(_draggedItems.begin(), _draggedItems.end(),
                [&](const std::weak_ptr<XmlBase>& dragged) { return dragged.lock() == child; });
        });
    }
    return children;
}

XmlBasePtr QZArraySelectView2::shownChildAtIndex(int index) const
{
    const XmlBaseList children = shownChildren();
    // Any index outside the shown list gives nothing.
    return index >= 0 && index < children.size() ? children[index] : nullptr;
}

int QZArraySelectView2::numObjects() const
{
    return lq::uiFrame(this, "numObjects", [&] { return static_cast<int>(shownChildren().size()); });
}

int QZArraySelectView2::numberOfPositions() const
{
    // One extra position exists while a gap is drawn, so the gap takes a cell of its own.
    return numObjects() + (_currentDropIndex != -1 ? 1 : 0);
}

void QZArraySelectView2::setDragDropEnabled(bool enabled)
{
    _ddenable = enabled;
    // Enabling also makes the widget accept drops. The flag is also what lets a press start
    // tracking for a drag.
    if (enabled)
        setAcceptDrops(true);
}

// --- Selection ----------------------------------------------------------------------

void QZArraySelectView2::selectIndexClearAll(int index, bool clearAll)
{
    if (clearAll)
        _selectedItems.clear();
    // Indexes are kept in a set, so selecting one twice changes nothing.
    _selectedItems.insert(index);
}

void QZArraySelectView2::selectIndexLength(int start, int length)
{
    // The selection is replaced by start through start + length - 1; a length of 0 or less leaves
    // it empty.
    _selectedItems.clear();
    for (int index = start; index < start + length; ++index)
        _selectedItems.insert(index);
}

QList<int> QZArraySelectView2::selectedIndexes() const
{
    QList<int> indexes(_selectedItems.begin(), _selectedItems.end());
    // The result is sorted because the set keeps no order, so startDrag collects items in grid
    // order.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

int QZArraySelectView2::firstSelectedItem() const
{
    return _selectedItems.isEmpty() ? NotFound : *std::min_element(_selectedItems.begin(), _selectedItems.end());
}

// --- Geometry -------------------------------------------------------------------------

int QZArraySelectView2::indexOfObjectAtPoint(QPointF point) const
{
    const QSizeF cell = cellSize();
    if (cell.width() == 0 || cell.height() == 0)
        return 0;
    const int columns = numColumns();
    const int row = static_cast<int>(std::trunc(point.y() / cell.height()));
    // Only the column is clamped, so a point below the last row gives an index past the items.
    // Example: 180 x 160 cells, 4 columns and the point (400, 200) give row 1, column 2, index 6.
    const int column = std::min(static_cast<int>(std::trunc(point.x() / cell.width())), columns - 1);
    return column + row * columns;
}

int QZArraySelectView2::dropIndexAtPoint(QPointF point) const
{
    const QSizeF cell = cellSize();
    int row = 0;
    int column = 0;
    // With no cell size, the gap goes to position 0.
    if (cell.width() != 0 && cell.height() != 0) {
        row = static_cast<int>(std::trunc(point.y() / cell.height()));
        column = static_cast<int>(std::trunc(point.x() / cell.width()));
    }
    const int columns = numColumns();
    // The column may equal columns, so a point right of a row's last cell puts the gap at the end
    // of that row. The result is then capped at the item count, which means after the last item.
    // Example: 3 columns, 5 items and row 2, column 1 give 7, capped to 5.
    column = std::min(column, columns);
    return std::min(column + row * columns, numObjects());
}

// --- Drawing --------------------------------------------------------------------------

void QZArraySelectView2::paintEvent(QPaintEvent* event)
{
    lq::uiFrame(this, "drawRect:", [&] {
        // The gap the user sees is the one a drop goes to.
        if (_newDropIndex != _currentDropIndex)
            _currentDropIndex = _newDropIndex;
        fitSize();
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        const XmlBaseList children = shownChildren();
        if (children.isEmpty()) {
            // The hint appears only on an album page; any other empty element leaves the view
            // white.
            if (albumPage(xmlobject())) {
                painter.setPen(Qt::black);
                painter.setFont(lq::Font::helvetica(12).toQFont());
                painter.drawText(QRectF(10, 10, std::max<qreal>(width() - 10, 0), 40), Qt::AlignLeft | Qt::AlignTop,
                    QStringLiteral("Drag and Drop Photos here, or choose them with Add Photos…"));
            }
            return;
        }
        // Only the cells in the part to draw; the gap shown holds none.
        const auto [first, last] = positionsMeeting(event->rect());
        for (int position = first; position <= last; ++position) {
            // Positions after the gap show the child one before them. Example: with the gap at 2,
            // position 3 draws child 2 and position 4 draws child 3.
            const bool pastGap = _currentDropIndex != -1 && position > _currentDropIndex;
            if (_currentDropIndex != -1 && position == _currentDropIndex)
                continue;
            const int i = pastGap ? position - 1 : position;
            // The loop stops at the end of the children, whatever range positionsMeeting returned.
            if (i >= children.size())
                break;
            drawObjectAtIndexPosition(painter, children[i], i, position);
        }
        makeNotedIcons();
    });
}

void QZArraySelectView2::drawObjectAtIndexPosition(QPainter& painter, const XmlBasePtr& child, int index, int position)
{
    lq::uiFrame(this, "drawObjectAtIndex:position:", [&] {
        QImage icon;
        bool waiting = false;
        if (auto* page = dynamic_cast<XmlWebItem*>(child.get())) {
            // Only the representative picture is used here. A page without one, and any child that
            // is neither page nor photo, gets the child's own icon below.
            if (std::shared_ptr<XmlPhotoRep> picture = page->rep())
                icon = picture->iconImage();
        } else if (auto* photo = XmlPhoto::cast(child.get())) {
            icon = photoIcon(*photo, &waiting);
        }
        if (icon.isNull() && !waiting)
            icon = child->iconImage();
        // Geometry follows the position, which counts the gap, while selection follows the child's
        // index.
        const QRectF item = rectOfObjectAtIndex(position);
        if (waiting)
            drawPlaceholderInRect(painter, item);
        else
            drawIconInRect(painter, icon, item);
        // Unselected items get a white frame, which does not show on the white background.
        drawSelectionFrame(painter, item, 2.0, isSelected(index) ? QColor(Qt::blue) : QColor(Qt::white));
        drawTextContentsInRect(painter, child->name(), captionRectOfObjectAtIndex(position));
    });
}

// --- Mouse ----------------------------------------------------------------------------

void QZArraySelectView2::selectAt(QPointF at)
{
    setFocus(Qt::MouseFocusReason);
    const int index = indexOfObjectAtPoint(at);
    // A press on an item already selected keeps the whole selection, so a drag can carry several
    // items. Otherwise the item becomes the only one selected.
    if (!isSelected(index))
        selectIndexClearAll(index, true);
    update();
}

void QZArraySelectView2::mousePressEvent(QMouseEvent* event)
{
    lq::uiFrame(this, "mouseDown:", [&] {
        if (event->button() != Qt::LeftButton)
            return;
        event->accept();
        // Selection and the click handler come before the press is tracked, so a drag started by
        // this press carries the item just clicked.
        selectAt(event->position());
        if (_click)
            _click(this);
        _press.press(event);
    });
}

void QZArraySelectView2::mouseMoveEvent(QMouseEvent* event)
{
    lq::uiFrame(this, "mouseDragged:", [&] { _press.move(event); });
}

void QZArraySelectView2::mouseReleaseEvent(QMouseEvent* event)
{
    lq::uiFrame(this, "mouseUp:", [&] { _press.release(event); });
}

void QZArraySelectView2::mouseDoubleClickEvent(QMouseEvent* event)
{
    lq::uiFrame(this, "mouseDown:", [&] {
        if (event->button() != Qt::LeftButton)
            return;
        event->accept();
        selectAt(event->position());
        if (_action)
            _action(this);
    });
}

// --- Dragging out ---------------------------------------------------------------------

QImage QZArraySelectView2::createDragableImage(XmlBase* item, int total) const
{
    return lq::uiFrame(this, "createDragableImage:total:", [&] {
        // The result is a null image when the item has no icon.
        const QImage source = item ? item->iconImage() : QImage();
        if (source.isNull())
            return QImage();
        // The canvas is transparent and premultiplied, with the icon's pixel ratio, so the
        // half-opaque icon and the count share its device-independent size.
        QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(source.devicePixelRatio());
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setOpacity(0.5);
        painter.drawImage(QPointF(0, 0), source);
        painter.setOpacity(1.0);
        painter.setPen(Qt::black);
        painter.setFont(lq::Font::helvetica(12).toQFont());
        painter.drawText(QRectF(QPointF(0, 0), source.deviceIndependentSize()), Qt::AlignLeft | Qt::AlignBottom,
            QStringLiteral("%1 photo(s)").arg(total));
        return image;
    });
}

void QZArraySelectView2::startDrag()
{
    lq::uiFrame(this, "testForStartOfDragWithEvent:", [&] {
        // Indexes and items are read before clearSelection empties the selection; they are indexes
        // into the shown list.
        const QList<int> indexes = selectedIndexes();
        const XmlBasePtr first = shownChildAtIndex(firstSelectedItem());
        if (!first)
            return;
        const QImage picture = createDragableImage(first.get(), static_cast<int>(indexes.size()));
        XmlBaseList collected;
        for (int index : indexes) {
            if (XmlBasePtr child = shownChildAtIndex(index))
                collected.append(child);
        }
        // The click handler is told, so listeners see an empty selection during the drag.
        clearSelection();
        if (_click)
            _click(this);

        // The items stay in their parents: a drop moves them, and nothing
        // is lost when the drag goes nowhere. Until it ends the grid shows
        // itself without them.
        QStringList identifiers;
        for (const XmlBasePtr& item : collected) {
            _draggedItems.append(item);
            identifiers.append(item->UUID());
        }
        update();
        // The picture's lower-left corner 60 left of and 45 below the pointer.
        const QPoint hotSpot(60, static_cast<int>(picture.deviceIndependentSize().height()) - 45);
        lq::runDrag(this, lq::dragMimeData(identifiers), QPixmap::fromImage(picture), hotSpot, Qt::MoveAction, Qt::MoveAction);
        // This runs after the drag in every case, whether or not anything was dropped.
        draggedImageEnded();
    });
}

void QZArraySelectView2::draggedImageEnded()
{
    lq::uiFrame(this, "draggedImage:endedAt:operation:", [&] {
        // The dragged items show again, and the gap closes at the next drawing. The outline is
        // refreshed because items may have moved.
        _draggedItems.clear();
        _newDropIndex = -1;
        if (_document)
            _document->updateNavEditor();
        update();
    });
}

// --- Dropping in ----------------------------------------------------------------------

XmlBasePtr QZArraySelectView2::draggedObject(const QMimeData* data)
{
    // The drag's data is resolved through _dragged, which the leave and drop handlers clear with
    // forget.
    return lq::uiFrame(this, "checkDraggingSession:", [&] { return _dragged.resolve(data); });
}

Qt::DropAction QZArraySelectView2::operationFor(const XmlBasePtr& dragged) const
{
    // Outside files are copied in. A photo moves only into an album page of its own document that
    // accepts it. Anything else is refused, including a photo over an element that is not an album
    // page.
    if (!dragged)
        return Qt::IgnoreAction;
    if (XmlExternalFiles::cast(dragged.get()))
        return Qt::CopyAction;
    if (auto* photo = dynamic_cast<XmlPhoto*>(dragged.get())) {
        // A photo moves into an album page of its own document.
        XmlAlbum* album = albumPage(xmlobject());
        if (album && photo->myDocument() == album->myDocument() && album->canYouBeMyParent(photo))
            return Qt::MoveAction;
    }
    return Qt::IgnoreAction;
}

void QZArraySelectView2::dragEnterEvent(QDragEnterEvent* event)
{
    lq::uiFrame(this, "draggingEntered:", [&] {
        // The drag is refused first, so each early return below leaves it refused.
        event->ignore();
        const Qt::DropAction operation = operationFor(draggedObject(event->mimeData()));
        // It is also refused when the drag's source does not offer the chosen operation.
        if (operation == Qt::IgnoreAction || !(event->possibleActions() & operation))
            return;
        event->setDropAction(operation);
        event->accept();
    });
}

void QZArraySelectView2::dragMoveEvent(QDragMoveEvent* event)
{
    lq::uiFrame(this, "draggingUpdated:", [&] {
        event->ignore();
        if (!isVisible())
            return;
        const Qt::DropAction operation = operationFor(draggedObject(event->mimeData()));
        if (operation == Qt::IgnoreAction || !(event->possibleActions() & operation))
            return;
        _newDropIndex = dropIndexAtPoint(event->position());
        // The grid redraws only when the gap would move; the gap shown changes at that drawing.
        if (_newDropIndex != _currentDropIndex)
            update();
        event->setDropAction(operation);
        event->accept();
    });
}

void QZArraySelectView2::dragLeaveEvent(QDragLeaveEvent*)
{
    _newDropIndex = -1;
    update();
    _dragged.forget();
}

void QZArraySelectView2::dropEvent(QDropEvent* event)
{
    lq::uiFrame(this, "performDragOperation:", [&] {
        event->ignore();
        const XmlBasePtr dragged = draggedObject(event->mimeData());
        const Qt::DropAction operation = operationFor(dragged);
        // The drop is accepted only when the operation is offered and performDragOperation reports
        // it done, using the gap last drawn.
        if (operation != Qt::IgnoreAction && (event->possibleActions() & operation) && performDragOperation(dragged)) {
            event->setDropAction(operation);
            event->accept();
        }
    });
    // The gap closes at the next drawing.
    _newDropIndex = -1;
    update();
    _dragged.forget();
}

bool QZArraySelectView2::addFiles(const QStringList& paths)
{
    // Returns true only for a non-empty list that resolves to external files and is then taken.
    const bool taken = lq::uiFrame(this, "addFiles:", [&] {
        if (paths.isEmpty())
            return false;
        // The files as a file manager's drag carries them.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        // Files go through the same resolution as a drop, so both take one path.
        const XmlBasePtr files = draggedObject(&data);
        if (!XmlExternalFiles::cast(files.get()))
            return false;
        // No gap: the files go after the last item, each in turn, so that
        // they are numbered in the order chosen.
        const int gap = _currentDropIndex;
        // With no gap, performDragOperation's gap is -1, and childIndexForGap passes -1 to the
        // import. The gap shown is restored afterwards.
        _currentDropIndex = -1;
        const bool done = performDragOperation(files);
        _currentDropIndex = gap;
        return done;
    });
    _dragged.forget();
    update();
    return taken;
}

int QZArraySelectView2::childIndexForGap(int gap, const XmlBase* dropped) const
{
    const XmlBasePtr shown = xmlobject();
    // Maps a gap in the shown list to an index among the real children: the first shown child at
    // or after the gap that is not the dropped element, or the end if none. Example: children A,
    // B, C, D with B hidden by a drag are shown as A, C, D, so gap 1 gives C, real index 2. A
    // negative gap or no element gives -1.
    if (gap < 0 || !shown)
        return -1;
    const XmlBaseList children = shownChildren();
    for (qsizetype i = gap; i < children.size(); ++i) {
        if (children[i].get() != dropped)
            return shown->indexOfChild(children[i].get());
    }
    return shown->numberChildren();
}

bool QZArraySelectView2::performDragOperation(const XmlBasePtr& dragged)
{
    return lq::uiFrame(this, "performDragOperation:", [&] {
        if (!dragged)
            return false;
        // The gap is clamped, so a gap past the end means after the last item.
        const int gap = std::min(_currentDropIndex, numObjects());
        XmlAlbum* album = albumPage(xmlobject());
        if (XmlExternalFiles::cast(dragged.get())) {
            QStringList paths;
            // Only direct file children are taken; nested lists are not searched here.
            for (const XmlBasePtr& child : dragged->children()) {
                if (const XmlFile* file = XmlFile::cast(child.get()))
                    paths.append(file->filename());
            }
            // Outside an album page, the paths go to the files-dropped handler. The drop counts as
            // taken even when no handler is set.
            if (!album) {
                if (_filesDropped)
                    _filesDropped(this, paths);
                return true;
            }
            DocumentBase* document = album->myDocument();
            // Without paths or a document nothing is imported, yet the drop is still reported as
            // taken.
            if (!paths.isEmpty() && document)
                document->startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(paths, album->UUID(), childIndexForGap(gap, nullptr)));
            clearSelection();
            if (_click)
                _click(this);
            return true;
        }
        // operationFor moves only into an album page, so album is non-null past this check.
        if (!dynamic_cast<XmlPhoto*>(dragged.get()) || operationFor(dragged) == Qt::IgnoreAction)
            return false;
        // The photo goes before the item shown at the gap: found before the
        // photo leaves its old place, which may lie in this album.
        const int before = childIndexForGap(gap, dragged.get());
        // Example: in A, B, C, D with A dropped in the gap before D, before is 3 and the anchor is
        // D. Once A leaves, D sits at 2, so A goes in at 2, giving B, C, A, D. Inserting at 3
        // would put it after D.
        const XmlBasePtr anchor = before >= 0 && before < album->numberChildren() ? album->childAtIndex(before) : nullptr;
        dragged->removeFromParentWithoutDeletingChildren();
        const int index = anchor ? album->indexOfChild(anchor.get()) : album->numberChildren();
        album->insertChildAtIndex(dragged, index);
        // The moved photo becomes the only selected item.
        selectIndexLength(album->indexOfChild(dragged.get()), 1);
        return true;
    });
}

// --- Keys -------------------------------------------------------------------------------

bool QZArraySelectView2::deleteSelectedPhoto()
{
    return lq::uiFrame(this, "keyDown:", [&] {
        const XmlBasePtr shown = xmlobject();
        // Only the first selected photo goes to the trash; one the trash would not take stays in
        // place.
        if (!_document || !shown || firstSelectedItem() == NotFound)
            return false;
        if (const XmlBasePtr photo = shownChildAtIndex(firstSelectedItem())) {
            XmlSite* site = _document->document().site();
            XmlTrash* trash = site ? site->ensureTrash() : nullptr;
            if (trash && trash->canYouBeMyParent(photo.get())) {
                photo->removeFromParentWithoutDeletingChildren();
                trash->addChild(photo);
            }
        }
        // Returns true even when nothing moved, so the key is taken. The outline is refreshed to
        // show the trash.
        _document->updateNavEditor();
        update();
        return true;
    });
}

void QZArraySelectView2::keyPressEvent(QKeyEvent* event)
{
    if (isDeleteKey(event)) {
        // A delete-key handler, when set, replaces the built-in delete.
        if (_deleteKey) {
            lq::uiFrame(this, "keyDown:", [&] { _deleteKey(this); });
            event->accept();
            return;
        }
        if (deleteSelectedPhoto()) {
            event->accept();
            return;
        }
    }
    // Any other key, and a delete not handled here, goes to the base widget.
    IconGridView::keyPressEvent(event);
}
