#pragma once
#include <QScrollArea>

// A scroll area for a form or a pane that should show whole wherever the
// window has room: it asks its layout for the form's whole height (a plain
// QScrollArea asks for at most 24 lines of text, and the form then scrolls
// in a window tall enough for it), and gives the form all the room it has,
// or the least the form needs (wrapped lines included) where that is more:
// only then does it scroll, as one area, instead of squashing what the form
// holds. (A plain QScrollArea holding wrapped lines makes the form as tall
// as the form would like, and scrolls though the form would fit.) It fits
// the form anew whenever what the form asks changes (another tab of it
// shown, a line wrapped).
class FittedScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittedScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The least height of the form at that width.
    int leastHeight(int width) const;
    // Sizes the form to the room, or to its least.
    void fit();
};
