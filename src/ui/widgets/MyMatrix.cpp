/*
 * Builds a row or column of radio buttons held in one exclusive button group, each keyed by its
 * cell tag, and reports clicks as selectionChanged.
 */
#include "ui/widgets/MyMatrix.h"

#include "ui/widgets/ControlTags.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

MyMatrix::MyMatrix(int tag, Qt::Orientation orientation, QWidget* parent)
    : TaggedControl<QWidget>(parent)
    , _group(new QButtonGroup(this))
    , _layout(new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this))
{
    setTag(tag);
    _layout->setContentsMargins(0, 0, 0, 0);
    // Side by side, the cells keep together at the start of the row.
    if (orientation == Qt::Horizontal)
        _layout->setAlignment(Qt::AlignLeading);
    // idClicked fires on clicks, not on setChecked, so selectCellWithTag raises no
    // selectionChanged.
    connect(_group, &QButtonGroup::idClicked, this, &MyMatrix::selectionChanged);
}

void MyMatrix::localize()
{
    localizeToolTipByTag();
}

QRadioButton* MyMatrix::addCell(const QString& title, int cellTag)
{
    auto* cell = new QRadioButton(title, this);
    _group->addButton(cell, cellTag);
    _layout->addWidget(cell);
    return cell;
}

bool MyMatrix::selectCellWithTag(int cellTag)
{
    QAbstractButton* cell = _group->button(cellTag);
    if (!cell)
        return false;
    cell->setChecked(true);
    return true;
}

int MyMatrix::selectedTag() const
{
    // checkedId() gives -1 when no cell is checked yet.
    return _group->checkedId();
}
