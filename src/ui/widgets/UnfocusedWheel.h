#pragma once
#include <QObject>

class QWidget;

// Keeps the mouse wheel from changing a control the user has not focused
// (a pop-up, a number's arrows, a slider, a row of tabs): the wheel over it
// scrolls the view that holds it, as it does over the rest of a sheet. Once
// the user clicks or tabs into the control, the wheel changes it as usual;
// the wheel itself never gives it the focus.
class UnfocusedWheel : public QObject {
    Q_OBJECT
public:
    // The control is guarded (the guard is its child, gone with it).
    static void guard(QWidget* control);
    // Every control below the view that reacts to the wheel is guarded.
    static void guardControlsBelow(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit UnfocusedWheel(QWidget* control);
};
