/*
 * Places two child widgets by hand, with no layout of its own: side by side, or the second under
 * the first when the row is narrower than their least widths plus spacing. _folded holds that
 * choice. follow() recomputes it on each resize and layout request and calls updateGeometry() only
 * when it flips, so the layouts above ask the new height. place() then sets the parts' geometry,
 * and both size hints read _folded, so the height asked follows the last width the row had.
 */
#include "ui/widgets/FoldingRow.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

FoldingRow::FoldingRow(QWidget* parent)
    : QWidget(parent)
    , _first(new QWidget(this))
    , _second(new QWidget(this))
    , _spacing(4)
{
    // A fixed vertical policy keeps the row at exactly its hinted height of one or two lines.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool FoldingRow::shows(const QWidget* part)
{
    // A part that is shown but asks no least width, such as an empty one, counts as showing
    // nothing.
    return !part->isHidden() && part->minimumSizeHint().width() > 0;
}

bool FoldingRow::folds(int width) const
{
    if (!shows(_first) || !shows(_second))
        return false;
    // Example: least widths 120 and 200 with spacing 4 fold the row below a width of 324.
    return width < _first->minimumSizeHint().width() + _spacing + _second->minimumSizeHint().width();
}

int FoldingRow::rowHeight(bool folded) const
{
    const int first = shows(_first) ? _first->sizeHint().height() : 0;
    const int second = shows(_second) ? _second->sizeHint().height() : 0;
    // Heights 24 and 30 give 58 folded and 30 side by side.
    return folded ? first + _spacing + second : std::max(first, second);
}

QSize FoldingRow::sizeHint() const
{
    int width = 0;
    for (const QWidget* part : { _first, _second }) {
        // Spacing is added only between two parts that both show.
        if (shows(part))
            width += (width > 0 ? _spacing : 0) + part->sizeHint().width();
    }
    return QSize(width, rowHeight(_folded));
}

QSize FoldingRow::minimumSizeHint() const
{
    int width = 0;
    for (const QWidget* part : { _first, _second }) {
        if (shows(part))
            width = std::max(width, part->minimumSizeHint().width());
    }
    return QSize(width, rowHeight(_folded));
}

void FoldingRow::follow()
{
    const bool folded = folds(width());
    if (folded != _folded) {
        _folded = folded;
        updateGeometry();
    }
}

bool FoldingRow::event(QEvent* event)
{
    // A part's layout changed what it asks: the parts' updateGeometry lands here.
    if (event->type() == QEvent::LayoutRequest) {
        // A part's hint may change without the fold flipping, so the geometry is updated either
        // way.
        updateGeometry();
        follow();
        place();
    }
    return QWidget::event(event);
}

void FoldingRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    follow();
    place();
}

void FoldingRow::place()
{
    // A part that shows nothing takes no room.
    for (QWidget* part : { _first, _second }) {
        if (!shows(part))
            part->setGeometry(QRect());
    }
    const int width = this->width();
    // The row folds only while both parts show, so both are placed here at full width.
    if (_folded) {
        const int firstHeight = _first->sizeHint().height();
        _first->setGeometry(0, 0, width, firstHeight);
        _second->setGeometry(0, firstHeight + _spacing, width, _second->sizeHint().height());
        return;
    }
    // Example for the first part's width: row 400, spacing 4, second least 200, first hint 250 and
    // least 120: the bound is 196, so the first gets 196 and the second 200 starting at 200.
    const bool both = shows(_first) && shows(_second);
    // The first part as wide as it asks while the second keeps its least;
    // the second takes the rest (its fields stretch).
    const int firstWidth = !shows(_first) ? 0
        : both ? std::clamp(_first->sizeHint().width(), _first->minimumSizeHint().width(),
                     std::max(_first->minimumSizeHint().width(), width - _spacing - _second->minimumSizeHint().width()))
               : width;
    const int lineHeight = height();
    if (shows(_first))
        _first->setGeometry(0, 0, firstWidth, lineHeight);
    if (shows(_second)) {
        // With no first part, the second starts at the left edge.
        const int secondLeft = firstWidth > 0 ? firstWidth + _spacing : 0;
        _second->setGeometry(secondLeft, 0, std::max(0, width - secondLeft), lineHeight);
    }
}
