/*
 * Exposes an ItemDataSource as a QAbstractItemModel, holding no copy of its tree. Each index
 * carries the source's item pointer as its internal pointer; rows come from the source's child
 * counts and lookups, and columns from the TableColumn list given to setColumns(). data() and
 * setData() translate between roles and the column's kind, asking the source for values,
 * appearance and masking, while flags() and the drag and drop methods forward to the source's edit
 * and drop hooks. PopUpCellDelegate reads two private roles from this model to give pop-up columns
 * a combo box editor and masked text cells a password field.
 */
#include "ui/widgets/ItemModelAdaptor.h"

#include "ui/widgets/DragText.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

namespace {
// The role that answers a pop-up column's item titles.
constexpr int popUpItemsRole = Qt::UserRole + 1;
// The role that answers whether a text cell is masked.
constexpr int maskedRole = Qt::UserRole + 2;
// What a masked cell shows for any text: as many bullets whatever its length.
const QString maskedText(8, QChar(0x2022));
} // namespace

// Every method calls through _source without a check, so it must not be null.
ItemModelAdaptor::ItemModelAdaptor(ItemDataSource* source, QObject* parent)
    : QAbstractItemModel(parent)
    , _source(source)
{
}

void ItemModelAdaptor::setColumns(const QList<TableColumn>& columns)
{
    // Changing columns changes the column count and the meaning of every cell, hence a full reset.
    beginResetModel();
    _columns = columns;
    endResetModel();
}

int ItemModelAdaptor::columnWithIdentifier(const QString& identifier) const
{
    // Linear search; the first match wins, and -1 means no such column.
    for (qsizetype i = 0; i < _columns.size(); ++i) {
        if (_columns[i].identifier == identifier)
            return static_cast<int>(i);
    }
    return -1;
}

void ItemModelAdaptor::reloadData()
{
    // An empty reset makes views drop every index and ask the source anew.
    beginResetModel();
    endResetModel();
}

void* ItemModelAdaptor::itemForIndex(const QModelIndex& index) const
{
    // An invalid index stands for the root, which the source knows as nullptr.
    return index.isValid() ? index.internalPointer() : nullptr;
}

QModelIndex ItemModelAdaptor::indexForItem(const void* item, int column) const
{
    if (!item)
        return QModelIndex();
    const void* parentItem = _source->parentOfItem(item);
    const int count = _source->numberOfChildrenOfItem(parentItem);
    // The row is found by scanning the parent's children for the same pointer; an item not among
    // them gives an invalid index.
    for (int row = 0; row < count; ++row) {
        if (_source->childOfItem(row, parentItem) == item)
            return createIndex(row, column, const_cast<void*>(item));
    }
    return QModelIndex();
}

QModelIndex ItemModelAdaptor::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= _columns.size())
        return QModelIndex();
    const void* parentItem = itemForIndex(parent);
    // Rows beyond the source's count give an invalid index instead of asking the source for a
    // child it lacks.
    if (row >= _source->numberOfChildrenOfItem(parentItem))
        return QModelIndex();
    return createIndex(row, column, _source->childOfItem(row, parentItem));
}

QModelIndex ItemModelAdaptor::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    // The root's children have nullptr as parent, which indexForItem turns into the invalid root
    // index.
    return indexForItem(_source->parentOfItem(child.internalPointer()));
}

int ItemModelAdaptor::rowCount(const QModelIndex& parent) const
{
    // Only column 0 cells have children, as Qt's tree views expect.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return _source->numberOfChildrenOfItem(itemForIndex(parent));
}

int ItemModelAdaptor::columnCount(const QModelIndex&) const
{
    return static_cast<int>(_columns.size());
}

CellAppearance ItemModelAdaptor::appearance(const TableColumn& column, const void* item) const
{
    // A fresh appearance each time, so parts the source leaves unset stay the view's.
    CellAppearance cell;
    _source->willDisplayCell(cell, column.identifier, item);
    return cell;
}

QVariant ItemModelAdaptor::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const TableColumn& column = _columns[index.column()];
    // Icon and text colour come from willDisplayCell only for text columns; an image column's
    // decoration falls through to its value, and other kinds get no colour.
    if (role == Qt::DecorationRole || role == Qt::ForegroundRole) {
        if (column.kind == TableColumn::Kind::Text) {
            const CellAppearance cell = appearance(column, index.internalPointer());
            if (role == Qt::DecorationRole)
                return cell.image.isNull() ? QVariant() : QVariant(cell.image);
            return cell.textColour ? QVariant(*cell.textColour) : QVariant();
        }
        if (role == Qt::ForegroundRole)
            return QVariant();
    }
    const QVariant value = _source->objectValueForColumn(column.identifier, index.internalPointer());
    switch (column.kind) {
    case TableColumn::Kind::Text: {
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != maskedRole)
            return QVariant();
        // Masking is asked only for display, edit and the masked role.
        const bool masked = _source->isCellMasked(column.identifier, index.internalPointer());
        if (role == maskedRole)
            return masked;
        // The text itself is only what an edit starts from.
        if (role == Qt::DisplayRole && masked)
            return value.toString().isEmpty() ? QString() : maskedText;
        return value;
    }
    case TableColumn::Kind::Check:
        // Any nonzero value shows as checked.
        return role == Qt::CheckStateRole ? QVariant(value.toInt() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case TableColumn::Kind::PopUp:
        // The value is an index into the column's titles; one out of range, e.g. 2 with two
        // titles, shows an empty string.
        if (role == Qt::DisplayRole)
            return column.popUpItems.value(value.toInt());
        if (role == Qt::EditRole)
            return value.toInt();
        if (role == popUpItemsRole)
            return column.popUpItems;
        return QVariant();
    case TableColumn::Kind::Image:
        // A QImage becomes a pixmap for drawing; any other value is passed on unchanged.
        if (role == Qt::DecorationRole && value.canConvert<QImage>())
            return QPixmap::fromImage(value.value<QImage>());
        return role == Qt::DecorationRole ? value : QVariant();
    }
    return QVariant();
}

bool ItemModelAdaptor::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const TableColumn& column = _columns[index.column()];
    QVariant stored;
    // Check cells store 1 or 0 whether the view sends a check state or an int; other cells store
    // edits only for editable, non-image columns, a pop-up storing its combo index.
    if (column.kind == TableColumn::Kind::Check && role == Qt::CheckStateRole)
        stored = value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == Qt::Checked ? 1 : 0;
    else if (role == Qt::EditRole && column.editable && column.kind != TableColumn::Kind::Image)
        stored = value;
    else
        return false;
    // Views hear of the change only if the source took it.
    if (!_source->setObjectValueForColumn(stored, column.identifier, index.internalPointer()))
        return false;
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags ItemModelAdaptor::flags(const QModelIndex& index) const
{
    // The root takes drops, so items can land at the top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Only items that hold others take drops onto themselves; over any
    // other the drop goes between rows.
    if (_source->acceptsDropsOntoItem(index.internalPointer()))
        result |= Qt::ItemIsDropEnabled;
    const TableColumn& column = _columns[index.column()];
    // Check columns are checkable whatever their editable flag says.
    if (column.kind == TableColumn::Kind::Check)
        result |= Qt::ItemIsUserCheckable;
    else if (column.editable && column.kind != TableColumn::Kind::Image
        && _source->shouldEditColumn(column.identifier, index.internalPointer()))
        result |= Qt::ItemIsEditable;
    return result;
}

bool ItemModelAdaptor::hasChildren(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    // The source decides, so an item that holds others shows as openable even while empty.
    return _source->isItemExpandable(itemForIndex(parent));
}

QStringList ItemModelAdaptor::mimeTypes() const
{
    return lq::elementDropFormats();
}

QMimeData* ItemModelAdaptor::mimeData(const QModelIndexList& indexes) const
{
    QList<void*> items;
    for (const QModelIndex& index : indexes) {
        // A row selected across several columns gives one index per column; each item is kept
        // once.
        if (index.isValid() && !items.contains(index.internalPointer()))
            items.append(index.internalPointer());
    }
    if (items.isEmpty())
        return nullptr;
    const std::optional<QStringList> identifiers = _source->dragIdentifiersForItems(items);
    // A source answering no identifiers refuses the drag.
    return identifiers ? lq::dragMimeData(*identifiers) : nullptr;
}

Qt::DropActions ItemModelAdaptor::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions ItemModelAdaptor::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

int ItemModelAdaptor::childIndexOfDrop(int row, const QModelIndex& parent) const
{
    // Qt gives row -1 both for a drop onto an item and for one onto the empty area; at the root
    // the latter becomes an append, e.g. index 5 when the root has 5 children.
    if (row >= 0 || parent.isValid())
        return row;
    return _source->numberOfChildrenOfItem(nullptr);
}

bool ItemModelAdaptor::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const
{
    // The action Qt proposes is ignored; the source's own answer is kept in _lastDropAction.
    _lastDropAction = _source->validateDrop(data, itemForIndex(parent), childIndexOfDrop(row, parent));
    return _lastDropAction != Qt::IgnoreAction;
}

bool ItemModelAdaptor::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    void* item = itemForIndex(parent);
    const int childIndex = childIndexOfDrop(row, parent);
    // The drop is validated again before it is taken, and a refusal by either call leaves the kept
    // action as Qt::IgnoreAction.
    _lastDropAction = _source->validateDrop(data, item, childIndex);
    if (_lastDropAction == Qt::IgnoreAction || !_source->acceptDrop(data, item, childIndex)) {
        _lastDropAction = Qt::IgnoreAction;
        return false;
    }
    return true;
}

QVariant ItemModelAdaptor::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Titles are given only for horizontal display requests on existing columns.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _columns.size())
        return _columns[section].title;
    return QVariant();
}

QWidget* PopUpCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only pop-up columns answer this role.
    const QVariant items = index.data(popUpItemsRole);
    if (!items.isValid()) {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A masked text cell's field hides what is typed.
        if (auto* field = qobject_cast<QLineEdit*>(editor); field && index.data(maskedRole).toBool())
            field->setEchoMode(QLineEdit::Password);
        return editor;
    }
    auto* editor = new QComboBox(parent);
    // Titles go in the column's order, so the combo's index is the stored value.
    editor->addItems(items.toStringList());
    return editor;
}

void PopUpCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* popUp = qobject_cast<QComboBox*>(editor))
        popUp->setCurrentIndex(index.data(Qt::EditRole).toInt());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void PopUpCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* popUp = qobject_cast<QComboBox*>(editor))
        model->setData(index, popUp->currentIndex(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}
