/*
 * A horizontal scroll bar that is never thinner than the least thickness set, so the controls
 * beside it fit.
 */
#include "ui/editors/photo/ZoomScrollBar.h"

#include <algorithm>

ZoomScrollBar::ZoomScrollBar(QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent)
{
}

void ZoomScrollBar::setLeastThickness(int thickness)
{
    _leastThickness = thickness;
    updateGeometry();
}

QSize ZoomScrollBar::sizeHint() const
{
    QSize size = QScrollBar::sizeHint();
    size.setHeight(std::max(size.height(), _leastThickness));
    return size;
}
