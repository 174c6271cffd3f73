/*
 * Computes the table's height hints from its header and row heights, so that a layout gives it
 * room for a set number of rows or for every row. The two modes are set by setRowsShownAtLeast and
 * setShowsEveryRow, which store the choice and call updateGeometry. reset, rowsInserted and
 * rowsAboutToBeRemoved call updateGeometry again whenever either mode is on, so the layout asks
 * anew as the row count changes. In every-row mode, scrollTo scrolls the enclosing QScrollArea
 * instead of the table.
 */
#include "ui/widgets/MyTableView.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <limits>

MyTableView::MyTableView(int tag, QWidget* parent)
    : DataSourceView<QTableView>(tag, parent)
{
}

void MyTableView::setRowsShownAtLeast(int rows)
{
    _rowsShown = rows;
    updateGeometry();
}

void MyTableView::setShowsEveryRow(bool every)
{
    _everyRow = every;
    // With every row shown, the vertical scroll bar is off and the height is Fixed, so the layout
    // gives exactly the hint and no extra room.
    setVerticalScrollBarPolicy(every ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(every ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    setSizePolicy(policy);
    updateGeometry();
}

int MyTableView::heightOfRows(int rows) const
{
    // The frame counts twice (top and bottom); rows asked beyond the model's count are clamped,
    // e.g. frame 1, header 20, 3 rows asked of 2 rows 24 high: 2 + 20 + 48 = 70.
    int height = 2 * frameWidth();
    if (!horizontalHeader()->isHidden())
        height += horizontalHeader()->sizeHint().height();
    rows = std::min(model()->rowCount(rootIndex()), rows);
    for (int row = 0; row < rows; ++row)
        height += rowHeight(row);
    // Columns wider than the table show a scroll bar under the rows.
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && horizontalHeader()->length() > viewport()->width())
        height += horizontalScrollBar()->sizeHint().height();
    return height;
}

QSize MyTableView::minimumSizeHint() const
{
    QSize least = DataSourceView<QTableView>::minimumSizeHint();
    // In every-row mode, int max is clamped by heightOfRows to the model's row count, so it means
    // all rows.
    const int rows = _everyRow ? std::numeric_limits<int>::max() : _rowsShown;
    if (rows <= 0 || !model())
        return least;
    // Every-row mode takes the rows' height even below the base minimum, so a short table shrinks;
    // otherwise the base minimum is a floor.
    least.setHeight(_everyRow ? heightOfRows(rows) : std::max(least.height(), heightOfRows(rows)));
    return least;
}

QSize MyTableView::sizeHint() const
{
    QSize hint = DataSourceView<QTableView>::sizeHint();
    if (_everyRow && model())
        hint.setHeight(minimumSizeHint().height());
    return hint;
}

void MyTableView::reset()
{
    DataSourceView<QTableView>::reset();
    if (_rowsShown > 0 || _everyRow)
        updateGeometry();
}

void MyTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    DataSourceView<QTableView>::scrollTo(index, hint);
    if (!_everyRow || !index.isValid())
        return;
    // The rows do not scroll here: the pane around the table does.
    for (QWidget* at = parentWidget(); at; at = at->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(at);
        // Only an area whose content holds this table scrolls it; the first such area going up is
        // used.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        const QRect cell = visualRect(index);
        const QPoint middle = viewport()->mapTo(area->widget(), cell.center());
        // The horizontal margin is half the cell, capped at half the area's viewport, so a wide
        // cell does not ask for more than the area can show.
        area->ensureVisible(middle.x(), middle.y(), std::min(cell.width() / 2, area->viewport()->width() / 2), cell.height());
        return;
    }
}

void MyTableView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    DataSourceView<QTableView>::rowsInserted(parent, start, end);
    if (_rowsShown > 0 || _everyRow)
        updateGeometry();
}

void MyTableView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    DataSourceView<QTableView>::rowsAboutToBeRemoved(parent, start, end);
    // Asked once the rows are gone: the layout asks in a turn of its own.
    if (_rowsShown > 0 || _everyRow)
        updateGeometry();
}
