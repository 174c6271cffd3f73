/*
 * Redirects the mouse wheel away from unfocused controls. guard makes an event-filter object that
 * is a child of the control and lowers the control's focus policy so the wheel cannot focus it.
 * The filter resends a wheel event over an unfocused control to the viewport of the nearest
 * enclosing scroll view, or lets the event pass to its parents when there is none.
 * guardControlsBelow applies guard to every wheel-reacting descendant.
 */
#include "ui/widgets/UnfocusedWheel.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

namespace {

bool reactsToTheWheel(const QWidget* widget)
{
    // A view's own scroll bars scroll it: they are what the wheel is for.
    if (qobject_cast<const QScrollBar*>(widget))
        return false;
    // Tab bars count too, because the wheel switches their tabs.
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget);
}

QAbstractScrollArea* scrollingViewAbove(const QWidget* control)
{
    // The nearest scrolling ancestor is the one the wheel should move.
    for (QWidget* above = control->parentWidget(); above; above = above->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractScrollArea*>(above))
            return view;
    }
    return nullptr;
}

} // namespace

UnfocusedWheel::UnfocusedWheel(QWidget* control)
    : QObject(control)
{
    control->installEventFilter(this);
}

void UnfocusedWheel::guard(QWidget* control)
{
    // At most one guard per control, so guarding twice adds no second filter.
    if (control->findChild<UnfocusedWheel*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // A click or the Tab key focuses it; the wheel does not.
    if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
    new UnfocusedWheel(control);
}

void UnfocusedWheel::guardControlsBelow(QWidget* view)
{
    for (QWidget* control : view->findChildren<QWidget*>()) {
        if (reactsToTheWheel(control))
            guard(control);
    }
}

bool UnfocusedWheel::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || !control || control->hasFocus())
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    QAbstractScrollArea* view = scrollingViewAbove(control);
    if (!view) {
        // Nothing to scroll: the wheel goes on to the control's parents.
        wheel->ignore();
        // Ignoring the event while returning true keeps it from the control, and Qt then passes
        // the ignored wheel event on to the parent.
        return true;
    }
    QWidget* viewport = view->viewport();
    // The copy is needed because the original position is relative to the control, not to the
    // viewport.
    const QPointF where = control->mapTo(viewport, wheel->position().toPoint());
    QWheelEvent scroll(where, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
        wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
    QApplication::sendEvent(viewport, &scroll);
    wheel->accept();
    return true;
}
