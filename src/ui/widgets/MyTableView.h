#pragma once
#include "ui/widgets/DataSourceView.h"

#include <QTableView>

// A table over an ItemDataSource (see DataSourceView). It may ask, as the
// least height its layout gives it, the room of its header and of its rows
// up to a number (setRowsShownAtLeast), anew as rows come and go.
class MyTableView : public DataSourceView<QTableView> {
    Q_OBJECT
public:
    explicit MyTableView(int tag = 0, QWidget* parent = nullptr);

    // Every row up to this many shows whole without scrolling (0: the
    // least of any scrolling view, the default).
    void setRowsShownAtLeast(int rows);
    QSize minimumSizeHint() const override;
    void reset() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    int _rowsShown = 0;
};
