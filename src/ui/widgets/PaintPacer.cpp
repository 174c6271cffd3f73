#include "ui/widgets/PaintPacer.h"

#include <QWidget>

#include <algorithm>
#include <utility>

PaintPacer::PaintPacer(std::initializer_list<QWidget*> widgets, QObject* parent)
    : QObject(parent)
{
    for (QWidget* widget : widgets)
        _widgets.append(widget);
    _nextFrame.setSingleShot(true);
    _nextFrame.setTimerType(Qt::PreciseTimer);
    connect(&_nextFrame, &QTimer::timeout, this, [this] { paint(); });
}

PaintPacer::~PaintPacer()
{
    // Widgets that outlive the pacer paint as any other.
    for (const QPointer<QWidget>& widget : std::as_const(_held))
        if (widget)
            widget->setUpdatesEnabled(true);
}

void PaintPacer::change(const std::function<void()>& set, std::initializer_list<QWidget*> changed)
{
    if (changed.size() == 0) {
        for (const QPointer<QWidget>& widget : std::as_const(_widgets))
            hold(widget);
    } else {
        for (QWidget* widget : changed)
            hold(widget);
    }
    if (set)
        set();
    if (!_sincePaint.isValid() || _sincePaint.elapsed() >= frameMilliseconds) {
        paint();
        return;
    }
    if (!_nextFrame.isActive())
        _nextFrame.start(static_cast<int>(std::max<qint64>(1, frameMilliseconds - _sincePaint.elapsed())));
}

void PaintPacer::hold(QWidget* widget)
{
    if (!widget || _held.contains(widget))
        return;
    // Whatever asks it to paint meanwhile (its own setters do) waits for
    // the frame.
    _held.append(widget);
    widget->setUpdatesEnabled(false);
}

void PaintPacer::paint()
{
    _nextFrame.stop();
    if (_beforePaint)
        _beforePaint();
    const QList<QPointer<QWidget>> held = std::exchange(_held, {});
    for (const QPointer<QWidget>& widget : held)
        if (widget)
            widget->setUpdatesEnabled(true);
    // Painted now, even while the event loop is held: making one of them
    // paint at once paints everything of its window that waits to be
    // painted, the others held with it, in one pass.
    for (const QPointer<QWidget>& widget : held) {
        if (widget && widget->isVisible()) {
            widget->repaint();
            break;
        }
    }
    _sincePaint.start();
}
