#include "ui/widgets/FittedScrollArea.h"

#include <QEvent>

#include <algorithm>

FittedScrollArea::FittedScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
}

QSize FittedScrollArea::sizeHint() const
{
    QSize size = QScrollArea::sizeHint();
    if (const QWidget* form = widget())
        size.setHeight(std::max(size.height(), form->sizeHint().height() + 2 * frameWidth()));
    return size;
}

bool FittedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The form's layout changed what it asks: so does the scroll area.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
