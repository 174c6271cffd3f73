#pragma once
#include <QScrollArea>

// A scroll area for a form that should show whole wherever the window has
// room: it asks its layout for the form's whole height (a plain QScrollArea
// asks for at most 24 lines of text, and the form then scrolls in a window
// tall enough for it), and scrolls only where the window is smaller. It
// asks anew whenever the form's own size changes (another tab of it shown).
class FittedScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittedScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
