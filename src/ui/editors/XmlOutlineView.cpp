/*
 * Shows a tree of XmlBase elements below a root found by its UUID, with the view acting as its own
 * data source. Each row is the element's own address, and _rows turns that address back into a
 * shared element. Each data-source callback first resolves the address, then asks the optional
 * controller, and uses the element's own answer when the controller gives none. A reload saves the
 * expanded and selected rows by UUID, refreshes the root, clears _rows and restores those rows. In
 * a drag, draggedElement resolves the mime data, validateDrop picks the action, and acceptDrop
 * checks again before moving the element and reloading.
 */
#include "ui/editors/XmlOutlineView.h"

#include "ui/editors/XmlOutlineController.h"
#include "model/core/ElementPasteboard.h"
#include "model/files/XmlExternalFiles.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ImageAndTextCell.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <typeinfo>

namespace {

// Identifier of the column that shows and sets an element's check mark; when it comes first, the
// name column becomes column 1.
const QString checkColumn = QStringLiteral("check");
// The property of an outline whose rows are reordered by the half of a row a
// drop is over (the site navigator's pages).
const char* const reordersRowsByHalves = "reordersRowsByHalves";

// File lists are copied rather than moved, and they skip the rule against taking elements from
// another document.
bool isFileList(const XmlBasePtr& element)
{
    return XmlExternalFiles::cast(element.get()) != nullptr;
}

// What a drag over the outline brings, while it is over it: the outline
// places the drop knowing what it is.
class DragOverOutline : public QObject {
public:
    // Parented to the view, so it is deleted with it. The filter sits on the viewport because drag
    // events are delivered there, not to the view itself.
    explicit DragOverOutline(QAbstractItemView& view)
        : QObject(&view)
    {
        view.viewport()->installEventFilter(this);
    }
    const QMimeData* data() const { return _data; }

    // Only records the data and returns the base result, so the view still handles every drag
    // event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            _data = static_cast<QDropEvent*>(event)->mimeData();
            break;
        case QEvent::Drop:
            // The view handles the drop after this filter returns, so clearing at once would hide
            // the data from acceptsDropsOntoItem while the drop is handled; the queued clear runs
            // afterwards.
            _data = static_cast<QDropEvent*>(event)->mimeData();
            // Forgotten once the drop is handled.
            QMetaObject::invokeMethod(this, [this] { _data.clear(); }, Qt::QueuedConnection);
            break;
        case QEvent::DragLeave:
            _data.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A QPointer becomes null by itself if the mime data is destroyed before a DragLeave or the
    // queued clear.
    QPointer<const QMimeData> _data;
};

} // namespace

// Drag and drop stay off until setAllowsDragging. The default is a single untitled "name" column,
// so the header is hidden.
XmlOutlineView::XmlOutlineView(int tag, QWidget* parent)
    : MyOutlineView(tag, parent)
{
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    localize();
    _columns = { TableColumn { QStringLiteral("name"), QString(), TableColumn::Kind::Text, true, {} } };
    header()->setVisible(false);
    // A view made with a tag of its own is ready at once; any other one
    // becomes its own data source at its first reload.
    if (tag > 99)
        setDataSource(this, _columns);
    // Expansion is not asked for beforehand: onExpanded collapses a row again when it must not
    // open.
    connect(this, &QTreeView::expanded, this, &XmlOutlineView::onExpanded);
    // Owned by the view through its QObject parent; acceptsDropsOntoItem finds it by scanning
    // children().
    new DragOverOutline(*this);
}

XmlOutlineView::~XmlOutlineView() = default;

// The header appears only when at least one column has a title. A view that is already its own
// data source drops its rows and registers again so that the new columns are used. The icon
// delegate is installed again because nameColumn may have moved.
void XmlOutlineView::setColumns(const QList<TableColumn>& columns)
{
    _columns = columns;
    header()->setVisible(std::any_of(columns.begin(), columns.end(), [](const TableColumn& c) { return !c.title.isEmpty(); }));
    if (dataSource() == this) {
        _rows.clear();
        setDataSource(this, _columns);
    }
    if (_iconCell)
        setTextImageCell();
}

void XmlOutlineView::setXmlBase(const QString& uuid)
{
    // Changing the root rebuilds every row.
    _xmlbase = uuid;
    reloadData();
}

XmlBasePtr XmlOutlineView::rootElement() const
{
    // Looked up by UUID on every call rather than held, so an empty UUID means no root.
    return _xmlbase.isEmpty() ? nullptr : XmlBase::UUID(_xmlbase);
}

// --- Rows ---------------------------------------------------------------------------

XmlBasePtr XmlOutlineView::element(const void* item) const
{
    // A null item stands for the root. Otherwise the address is looked up in _rows, and an entry
    // whose element is gone gives null through lock().
    const XmlBasePtr root = rootElement();
    if (!item)
        return root;
    const auto found = _rows.constFind(item);
    if (found != _rows.constEnd())
        return found->lock();
    // An element the view has not been handed yet: found only by its
    // address among the live elements below the root, never read through
    // the pointer itself.
    std::function<XmlBase*(XmlBase&)> search = [&](XmlBase& parent) -> XmlBase* {
        for (const XmlBasePtr& child : parent.children()) {
            if (child.get() == item)
                return child.get();
            if (XmlBase* inside = search(*child))
                return inside;
        }
        return nullptr;
    };
    // With no root there is nothing to search, so an unknown address resolves to null.
    XmlBase* known = root ? search(*root) : nullptr;
    if (!known)
        return nullptr;
    // Registers the element so that the next lookup of this address goes straight through _rows.
    itemFor(known);
    return known->sharedFromThis();
}

// The item handed to the adaptor is the element's address itself. Inserting the same element again
// replaces its entry, so repeated calls are harmless.
void* XmlOutlineView::itemFor(XmlBase* element) const
{
    if (!element)
        return nullptr;
    _rows.insert(element, element->sharedFromThis());
    return element;
}

QModelIndex XmlOutlineView::indexOfElement(XmlBase* element) const
{
    const XmlBasePtr root = rootElement();
    // The root has no row of its own, and elements outside its tree have none either, so both give
    // an invalid index. A valid index always points at the name column.
    if (!element || !root || element == root.get() || !element->isSelfOrDescendantOf(root.get()) || !adaptor())
        return QModelIndex();
    return adaptor()->indexForItem(itemFor(element), nameColumn());
}

int XmlOutlineView::nameColumn() const
{
    // Example: columns {check, name} give 1, while {check} alone or {name, check} give 0.
    return !_columns.isEmpty() && _columns.first().identifier == checkColumn && _columns.size() > 1 ? 1 : 0;
}

// --- Loading ----------------------------------------------------------------------------

void XmlOutlineView::reloadData()
{
    // UUIDs are saved instead of addresses because _rows is cleared and the refresh may replace
    // elements.
    lq::uiFrame(this, "reloadData", [&] {
        if (dataSource() != this)
            setDataSource(this, _columns);

        // Opened rows and the selection, by element, to be found again.
        QStringList opened;
        // Only expanded rows are visited, so the children of a collapsed row are neither recorded
        // nor reopened.
        std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
            for (int row = 0; row < adaptor()->rowCount(parent); ++row) {
                const QModelIndex index = adaptor()->index(row, 0, parent);
                if (!isExpanded(index))
                    continue;
                if (const XmlBasePtr open = element(index.internalPointer()))
                    opened.append(open->UUID());
                collect(index);
            }
        };
        collect(QModelIndex());
        QStringList selected;
        for (const QModelIndex& index : selectionModel()->selectedRows()) {
            if (const XmlBasePtr chosen = element(index.internalPointer()))
                selected.append(chosen->UUID());
        }

        // A files tree reads its folder again.
        if (const XmlBasePtr root = rootElement())
            root->refresh();
        // Cleared after the refresh so that addresses of elements the refresh dropped are never
        // handed back.
        _rows.clear();
        MyOutlineView::reloadData();

        // Bringing the same rows back is no change of selection.
        const QSignalBlocker quiet(selectionModel());
        // collect records parents before their children, so each row is expanded after its
        // ancestors already have rows.
        for (const QString& uuid : opened) {
            const QModelIndex index = indexOfElement(XmlBase::UUID(uuid).get());
            if (index.isValid())
                expand(index);
        }
        for (const QString& uuid : selected) {
            const QModelIndex index = indexOfElement(XmlBase::UUID(uuid).get());
            if (index.isValid())
                selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // The selection signals were blocked, so the view gets no repaint from them and is redrawn
        // here.
        viewport()->update();
    });
}

void XmlOutlineView::setTextImageCell()
{
    // Marking _iconCell lets setColumns install the delegate again and lets willDisplayCell supply
    // icons.
    _iconCell = true;
    setItemDelegateForColumn(nameColumn(), new ImageAndTextCell(this));
}

void XmlOutlineView::setAllowsDragging()
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Drags within the outline move elements by default.
    setDefaultDropAction(Qt::MoveAction);
}

// --- Selection ----------------------------------------------------------------------

XmlBasePtr XmlOutlineView::selectedObject() const
{
    if (!selectionModel())
        return nullptr;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With several rows selected, the first one in the selection model's order wins.
    return rows.isEmpty() ? nullptr : element(rows.first().internalPointer());
}

void XmlOutlineView::expandObject(XmlBase* element)
{
    // The recursion runs before expand, so ancestors open from the top down. It stops at the root,
    // which has no row, or at a null parent.
    lq::uiFrame(this, "expandObject:", [&] {
        const XmlBasePtr root = rootElement();
        if (!element || !root || element == root.get())
            return;
        expandObject(element->parent());
        const QModelIndex index = indexOfElement(element);
        if (index.isValid())
            expand(index);
    });
}

void XmlOutlineView::selectObject(XmlBase* element)
{
    lq::uiFrame(this, "selectObject:", [&] {
        if (!element)
            return;
        // The ancestors are expanded first so that the row exists before it is selected and
        // scrolled to.
        expandObject(element->parent());
        const QModelIndex index = indexOfElement(element);
        if (!index.isValid())
            return;
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    });
}

XmlBasePtr XmlOutlineView::objectAfterDeletion(XmlBase* element) const
{
    // Prefers the next sibling, then the first sibling, then the parent. Example: with children A,
    // B, C, deleting B gives C, deleting C gives A, and deleting an only child gives the parent.
    return lq::uiFrame(this, "objectAfterDeletion:", [&]() -> XmlBasePtr {
        XmlBase* parent = element ? element->parent() : nullptr;
        if (!parent)
            return nullptr;
        const int index = parent->indexOfChild(element);
        if (index != XmlBase::NotFound && index + 1 < parent->numberChildren())
            return parent->childAtIndex(index + 1);
        const XmlBasePtr first = parent->firstChild();
        if (first && first.get() != element)
            return first;
        return parent->sharedFromThis();
    });
}

void XmlOutlineView::selectionDidChange(QAbstractItemView*)
{
    lq::uiFrame(this, "outlineViewSelectionDidChange:", [&] {
        if (_controller)
            _controller->selectionChanged(*this);
    });
}

bool XmlOutlineView::deleteKeyPressed(QAbstractItemView*)
{
    // next is worked out before removal, because afterwards the element is no longer among its
    // parent's children. The controller may veto the deletion, and it also receives the removed
    // element for its trash.
    lq::uiFrame(this, "keyDown:", [&] {
        const XmlBasePtr chosen = selectedObject();
        if (!chosen)
            return;
        const XmlBasePtr next = objectAfterDeletion(chosen.get());
        if (_controller && _controller->canDeleteObject(*chosen) == false)
            return;
        chosen->removeFromParentWithoutDeletingChildren();
        if (_controller)
            _controller->addToTrash(chosen);
        reloadData();
        // When next is the root, it has no row, so the index is invalid and the selection is
        // cleared.
        const QModelIndex index = indexOfElement(next.get());
        if (!index.isValid()) {
            // The only top row went: there is no row left to select.
            selectionModel()->clearSelection();
            return;
        }
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (_controller)
            _controller->selectObject(*next);
    });
    // The Delete keys never reach the tree view itself.
    return true;
}

// --- Data source ----------------------------------------------------------------------

int XmlOutlineView::numberOfChildrenOfItem(const void* item) const
{
    // A count from the controller overrides the element's own number of children.
    return lq::uiFrame(this, "outlineView:numberOfChildrenOfItem:", [&] {
        const XmlBasePtr parent = element(item);
        if (!parent)
            return 0;
        if (_controller) {
            if (const std::optional<int> count = _controller->outlineViewNumberOfChildrenOfItem(const_cast<XmlOutlineView&>(*this), *parent))
                return *count;
        }
        return parent->numberChildren();
    });
}

void* XmlOutlineView::childOfItem(int index, const void* item) const
{
    // A child supplied by the controller is registered through itemFor like any other, so its
    // address can be resolved later.
    return lq::uiFrame(this, "outlineView:child:ofItem:", [&]() -> void* {
        const XmlBasePtr parent = element(item);
        if (!parent)
            return nullptr;
        if (_controller) {
            if (const std::optional<XmlBasePtr> child = _controller->outlineViewChildOfItem(const_cast<XmlOutlineView&>(*this), index, *parent))
                return itemFor(child->get());
        }
        return itemFor(parent->childAtIndex(index).get());
    });
}

void* XmlOutlineView::parentOfItem(const void* item) const
{
    return lq::uiFrame(this, "parentOfItem:", [&]() -> void* {
        const XmlBasePtr child = element(item);
        const XmlBasePtr root = rootElement();
        // Top rows report a null parent because the root is the outline's invisible top.
        if (!child || !child->parent() || child->parent() == root.get())
            return nullptr;
        return itemFor(child->parent());
    });
}

QVariant XmlOutlineView::objectValueForColumn(const QString& column, const void* item) const
{
    // With no controller answer, the check column shows check() and every other column shows
    // name(); an unknown item shows an empty string.
    return lq::uiFrame(this, "outlineView:objectValueForTableColumn:byItem:", [&]() -> QVariant {
        const XmlBasePtr shown = element(item);
        if (!shown)
            return QString();
        if (_controller) {
            if (std::optional<QVariant> value = _controller->outlineViewObjectValueForTableColumnByItem(const_cast<XmlOutlineView&>(*this), column, *shown))
                return *value;
        }
        if (column == checkColumn)
            return shown->check();
        return shown->name();
    });
}

bool XmlOutlineView::setObjectValueForColumn(const QVariant& value, const QString& column, void* item)
{
    // A true answer from the controller means it has stored the value itself. Otherwise the check
    // column takes an integer and every other column renames the element.
    return lq::uiFrame(this, "outlineView:setObjectValue:forTableColumn:byItem:", [&] {
        const XmlBasePtr edited = element(item);
        if (!edited)
            return false;
        if (_controller && _controller->outlineViewSetObjectValueForTableColumnByItem(*this, value, column, *edited))
            return true;
        if (column == checkColumn) {
            edited->setCheck(value.toInt() != 0);
            // A folder passes its mark on to what it holds: every row may
            // have changed. The reload waits until the edit has returned.
            QTimer::singleShot(0, this, [this] { reloadData(); });
        } else {
            edited->setName(value.toString());
        }
        return true;
    });
}

bool XmlOutlineView::shouldEditColumn(const QString& column, const void* item) const
{
    // Without a controller answer, every column is editable exactly when the name can be edited.
    return lq::uiFrame(this, "outlineView:shouldEditTableColumn:item:", [&] {
        const XmlBasePtr shown = element(item);
        if (!shown)
            return false;
        if (_controller) {
            if (const std::optional<bool> answer = _controller->outlineViewShouldEditTableColumnItem(const_cast<XmlOutlineView&>(*this), column, *shown))
                return *answer;
        }
        return shown->canEditName();
    });
}

bool XmlOutlineView::isItemExpandable(const void* item) const
{
    // Resolving comes first, so a missing root makes even the null item unexpandable; once the
    // root exists, it is always expandable.
    return lq::uiFrame(this, "outlineView:isItemExpandable:", [&] {
        const XmlBasePtr shown = element(item);
        if (!shown)
            return false;
        if (!item)
            return true;
        if (_controller) {
            if (const std::optional<bool> answer = _controller->outlineViewIsItemExpandable(const_cast<XmlOutlineView&>(*this), *shown))
                return *answer;
        }
        return shown->canHaveChildren();
    });
}

bool XmlOutlineView::acceptsDropsOntoItem(const void* item) const
{
    return lq::uiFrame(this, "acceptsDropsOntoItem:", [&] {
        const XmlBasePtr shown = element(item);
        if (!shown || !shown->canHaveChildren())
            return false;
        // In an outline that reorders rows by halves, a row of the dragged
        // element's own kind beside it, that can hold none of the rows beside
        // it: the drag reorders the two, and the drop goes above the row over
        // its upper half and below it over its lower half.
        if (!property(reordersRowsByHalves).toBool())
            return true;
        // The drag data comes from the DragOverOutline filter; with no drag in progress, every
        // element that can hold children accepts drops onto it.
        const QMimeData* data = nullptr;
        for (const QObject* child : children()) {
            if (const auto* drag = dynamic_cast<const DragOverOutline*>(child))
                data = drag->data();
        }
        if (data) {
            const XmlBasePtr dragged = const_cast<XmlOutlineView*>(this)->draggedElement(data);
            // File lists never take part in reordering.
            XmlBase* parent = dragged && !isFileList(dragged) ? dragged->parent() : nullptr;
            if (parent && parent == shown->parent() && typeid(*dragged) == typeid(*shown)) {
                bool holdsARowBeside = false;
                // Stops at the first sibling that the row over the cursor could hold.
                for (int index = 0; index < parent->numberChildren() && !holdsARowBeside; ++index) {
                    const XmlBasePtr beside = parent->childAtIndex(index);
                    holdsARowBeside = beside && shown->canYouBeMyParent(beside.get());
                }
                if (!holdsARowBeside)
                    return false;
            }
        }
        return true;
    });
}

void XmlOutlineView::onExpanded(const QModelIndex& index)
{
    // The controller's answer overrides canHaveChildren. A refused row is collapsed again at once.
    lq::uiFrame(this, "outlineView:shouldExpandItem:", [&] {
        const XmlBasePtr shown = element(index.internalPointer());
        if (!shown)
            return;
        bool allowed = shown->canHaveChildren();
        if (_controller) {
            if (const std::optional<bool> answer = _controller->outlineViewShouldExpandItem(*this, *shown))
                allowed = *answer;
        }
        if (!allowed)
            collapse(index);
    });
}

void XmlOutlineView::willDisplayCell(CellAppearance& cell, const QString& column, const void* item) const
{
    // An appearance from the controller replaces the whole cell, and the default icon and colour
    // are then skipped.
    lq::uiFrame(this, "outlineView:willDisplayCell:forTableColumn:item:", [&] {
        const XmlBasePtr shown = element(item);
        if (!shown)
            return;
        if (_controller) {
            if (std::optional<CellAppearance> answer = _controller->outlineViewWillDisplayCellForTableColumnItem(const_cast<XmlOutlineView&>(*this), column, *shown)) {
                cell = *answer;
                return;
            }
        }
        // Only the icon-and-text cell takes an icon.
        if (!_iconCell || _columns.value(nameColumn()).identifier != column)
            return;
        cell.image = shown->iconImage();
        // Names that cannot be edited are drawn in dark grey.
        cell.textColour = shown->canEditName() ? QColor(Qt::black) : QColor(Qt::darkGray);
    });
}

// --- Drag and drop ----------------------------------------------------------------------

std::optional<QStringList> XmlOutlineView::dragIdentifiersForItems(const QList<void*>& items)
{
    // There is one identifier per item, with an empty one for an item that does not resolve, so
    // positions match the items. The controller sees only resolved elements, and nullopt refuses
    // the drag.
    return lq::uiFrame(this, "outlineView:writeItems:toPasteboard:", [&]() -> std::optional<QStringList> {
        XmlBaseList dragged;
        QStringList identifiers;
        for (void* item : items) {
            const XmlBasePtr row = element(item);
            if (row)
                dragged.append(row);
            identifiers.append(row ? row->UUID() : QString());
        }
        if (_controller && _controller->outlineViewAllowDragItems(*this, dragged) == false)
            return std::nullopt;
        return identifiers;
    });
}

XmlBasePtr XmlOutlineView::draggedElement(const QMimeData* data)
{
    // The controller may build the element from the pasteboard; otherwise lq::createFromPasteboard
    // does. dropSessionEnded clears what _dragged holds.
    return lq::uiFrame(this, "checkDraggingSession:", [&] {
        return _dragged.resolve(data, [this](const lq::Pasteboard& pasteboard) {
            if (_controller) {
                if (std::optional<XmlBasePtr> made = _controller->createFromPasteboard(pasteboard))
                    return *made;
            }
            return lq::createFromPasteboard(pasteboard);
        });
    });
}

Qt::DropAction XmlOutlineView::validateDrop(const QMimeData* data, const void* item, int)
{
    // For file lists, the controller's answer decides with Copy. Other elements are refused when
    // dropped onto themselves or a descendant, and elements from another document go only where
    // the controller copies them. Otherwise the controller decides, and failing that
    // canYouBeMyParent.
    return lq::uiFrame(this, "outlineView:validateDrop:proposedItem:proposedChildIndex:", [&] {
        const XmlBasePtr dragged = draggedElement(data);
        const XmlBasePtr target = element(item);
        if (!dragged || !target)
            return Qt::IgnoreAction;
        if (isFileList(dragged)) {
            if (_controller) {
                if (const std::optional<bool> answer = _controller->outlineViewCanDropFilesOnItem(*this, *target))
                    return *answer ? Qt::CopyAction : Qt::IgnoreAction;
            }
        } else {
            if (target->isSelfOrDescendantOf(dragged.get()))
                return Qt::IgnoreAction;
            // Never from outside this document, unless the controller
            // copies what it needs: taking the element would leave it in
            // two trees, and a copy of a page needs pictures and all.
            if (dragged->myDocument() != target->myDocument()) {
                const bool copied = _controller && _controller->outlineViewCanCopyForeignItemOnItem(*this, *dragged, *target) == true;
                return copied ? Qt::CopyAction : Qt::IgnoreAction;
            }
        }
        // File lists are copied and elements are moved.
        const Qt::DropAction taken = isFileList(dragged) ? Qt::CopyAction : Qt::MoveAction;
        if (_controller) {
            if (const std::optional<bool> answer = _controller->outlineViewCanDropItemOnItem(*this, *dragged, *target))
                return *answer ? taken : Qt::IgnoreAction;
        }
        if (target->isSelfOrDescendantOf(dragged.get()))
            return Qt::IgnoreAction;
        return target->canYouBeMyParent(dragged.get()) ? taken : Qt::IgnoreAction;
    });
}

bool XmlOutlineView::acceptDrop(const QMimeData* data, void* item, int childIndex)
{
    // File lists go to the controller before validation; everything else must pass validateDrop.
    const bool taken = lq::uiFrame(this, "outlineView:acceptDrop:item:childIndex:", [&] {
        const XmlBasePtr dragged = draggedElement(data);
        const XmlBasePtr target = element(item);
        if (!dragged || !target)
            return false;
        if (isFileList(dragged) && _controller) {
            if (const std::optional<bool> answer = _controller->outlineViewDropFilesOnItemChildIndex(*this, *dragged, *target, childIndex))
                return *answer;
        }
        // What may not be proposed may not be dropped either.
        if (validateDrop(data, item, childIndex) == Qt::IgnoreAction)
            return false;
        // A negative childIndex means a drop onto the row. It inserts at 0 unless the controller
        // picks a position, which is clamped: 7 for a target with 3 children becomes 3.
        int index = std::max(childIndex, 0);
        if (childIndex < 0 && !isFileList(dragged) && _controller) {
            if (const std::optional<int> onto = _controller->outlineViewIndexOfDropOntoItem(*this, *dragged, *target))
                index = std::clamp(*onto, 0, target->numberChildren());
        }
        if (_controller) {
            if (const std::optional<bool> answer = _controller->outlineViewDropItemOnItemChildIndex(*this, *dragged, *target, index))
                return *answer;
        }
        // Only the controller copies an element from outside.
        if (!isFileList(dragged) && dragged->myDocument() != target->myDocument())
            return false;
        // Used only when the controller did not carry out the drop itself.
        return moveElement(dragged, *target, index);
    });
    // The reload and the notice run outside the drop's frame, and only after a drop was taken.
    if (taken) {
        reloadData();
        lq::uiFrame(this, "outlineView:dropTaken:", [&] {
            if (_controller)
                _controller->dropTaken(*this);
        });
    }
    return taken;
}

bool XmlOutlineView::moveElement(const XmlBasePtr& dragged, XmlBase& target, int index)
{
    // The index is taken to count positions before the dragged element is removed. Example: with
    // children A, B, C, moving A to index 3 gives 2, so after removal B, C, A results.
    if (!target.canHaveChildren())
        return false;
    if (dragged->parent() == &target && target.indexOfChild(dragged.get()) < index)
        --index;
    dragged->removeFromParentWithoutDeletingChildren();
    target.insertChildAtIndex(dragged, index);
    // Reports success only if the element really ended up under the target.
    return dragged->parent() == &target;
}

void XmlOutlineView::dropSessionEnded()
{
    // Forgets the resolved element, so the next drag resolves its own data.
    _dragged.forget();
}

void XmlOutlineView::dragOpDone(Qt::DropAction)
{
    // Tells the controller when a drag from this view has ended, whatever the action was.
    lq::uiFrame(this, "draggedImage:endedAt:operation:", [&] {
        if (_controller)
            _controller->dropDone();
    });
}
