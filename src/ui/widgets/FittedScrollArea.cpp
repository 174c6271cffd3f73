/*
 * Sizes the held form itself rather than letting QScrollArea resize it. sizeHint() asks for the
 * form's whole height and a width capped at 36 font heights. fit() gives the form the viewport's
 * room, or the least the form needs where that is larger, so scroll bars appear only when the
 * least exceeds the room. fit() runs after each resize of the area and on each layout request from
 * the form.
 */
#include "ui/widgets/FittedScrollArea.h"

#include <QEvent>
#include <QLayout>
#include <QStyle>

#include <algorithm>

FittedScrollArea::FittedScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    // The area sizes the form itself (fit).
    setWidgetResizable(false);
}

QSize FittedScrollArea::sizeHint() const
{
    QSize size = QScrollArea::sizeHint();
    if (const QWidget* form = widget()) {
        // Per dimension, the larger of the form's preferred and least size.
        const QSize wanted = form->sizeHint().expandedTo(form->minimumSizeHint());
        // Width is capped, e.g. with a 16-pixel font at 576 plus the frame on both sides; a
        // narrower form asks only its own width.
        size.setWidth(std::min(wanted.width(), 36 * fontMetrics().height()) + 2 * frameWidth());
        // The height is never below the base class's hint.
        size.setHeight(std::max(size.height(), wanted.height() + 2 * frameWidth()));
    }
    return size;
}

bool FittedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The form's layout changed what it asks: so does the scroll area, and
    // the form is sized anew.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        fit();
    }
    return QScrollArea::eventFilter(watched, event);
}

void FittedScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fit();
}

int FittedScrollArea::leastHeight(int width) const
{
    const QWidget* form = widget();
    // With a height-for-width layout, wrapped lines can need more than the plain least at this
    // width; the caller has already checked that a form is set.
    int least = std::max(form->minimumSizeHint().height(), form->minimumHeight());
    if (const QLayout* layout = form->layout(); layout && layout->hasHeightForWidth())
        least = std::max(least, layout->totalMinimumHeightForWidth(width));
    return least;
}

void FittedScrollArea::fit()
{
    QWidget* form = widget();
    if (!form)
        return;
    const QSize room = maximumViewportSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int leastWidth = std::max(form->minimumSizeHint().width(), form->minimumWidth());
    const bool mayScrollDown = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const bool mayScrollAcross = horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    // Each scroll bar shown takes its room from the other direction.
    bool across = mayScrollAcross && leastWidth > room.width();
    // Example: room 400x300, bar 15, least width 350: no bar across, and leastHeight(400) of 320
    // exceeds 300, so a bar goes down; across is then rechecked against 385 and stays off.
    bool down = mayScrollDown && leastHeight(std::max(room.width(), leastWidth)) > room.height() - (across ? bar : 0);
    if (down)
        across = mayScrollAcross && leastWidth > room.width() - bar;
    // The form gets the width left beside a vertical bar, but never less than its least.
    const int width = std::max(room.width() - (down ? bar : 0), leastWidth);
    const int height = std::max(room.height() - (across ? bar : 0), leastHeight(width));
    // An unchanged size is not set again.
    if (form->size() != QSize(width, height))
        form->resize(width, height);
}
