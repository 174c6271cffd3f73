#pragma once
#include "ui/widgets/DataSourceView.h"

#include <QTableView>

// A table over an ItemDataSource (see DataSourceView). It may ask, as the
// least height its layout gives it, the room of its header and of its rows
// up to a number (setRowsShownAtLeast), anew as rows come and go; or show
// every row, as tall as they are, inside a pane that scrolls
// (setShowsEveryRow).
class MyTableView : public DataSourceView<QTableView> {
    Q_OBJECT
public:
    explicit MyTableView(int tag = 0, QWidget* parent = nullptr);

    // Every row up to this many shows whole without scrolling (0: the
    // least of any scrolling view, the default).
    void setRowsShownAtLeast(int rows);
    // Every row shows: the table is as tall as its header and rows, never
    // scrolls them itself, and leaves the room it is given beyond them to
    // the rest of its pane. The scroll area it lies in is the one area that
    // scrolls: it moves to the row the user moves to.
    void setShowsEveryRow(bool every);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    void reset() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // The height of the header and of the first rows, up to that many.
    int heightOfRows(int rows) const;

    int _rowsShown = 0;
    bool _everyRow = false;
};
