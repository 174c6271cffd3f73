#include "ui/widgets/MyTableView.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

MyTableView::MyTableView(int tag, QWidget* parent)
    : DataSourceView<QTableView>(tag, parent)
{
}

void MyTableView::setRowsShownAtLeast(int rows)
{
    _rowsShown = rows;
    updateGeometry();
}

QSize MyTableView::minimumSizeHint() const
{
    QSize least = DataSourceView<QTableView>::minimumSizeHint();
    if (_rowsShown <= 0 || !model())
        return least;
    int height = 2 * frameWidth();
    if (!horizontalHeader()->isHidden())
        height += horizontalHeader()->sizeHint().height();
    const int rows = std::min(model()->rowCount(rootIndex()), _rowsShown);
    for (int row = 0; row < rows; ++row)
        height += rowHeight(row);
    // Columns wider than the table show a scroll bar under the rows.
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && horizontalHeader()->length() > viewport()->width())
        height += horizontalScrollBar()->sizeHint().height();
    least.setHeight(std::max(least.height(), height));
    return least;
}

void MyTableView::reset()
{
    DataSourceView<QTableView>::reset();
    if (_rowsShown > 0)
        updateGeometry();
}

void MyTableView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    DataSourceView<QTableView>::rowsInserted(parent, start, end);
    if (_rowsShown > 0)
        updateGeometry();
}

void MyTableView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    DataSourceView<QTableView>::rowsAboutToBeRemoved(parent, start, end);
    // Asked once the rows are gone: the layout asks in a turn of its own.
    if (_rowsShown > 0)
        updateGeometry();
}
