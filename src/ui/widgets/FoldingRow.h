#pragma once
#include <QWidget>

// A row of controls in two parts, side by side while the row is wide enough
// for both, the second part under the first where it is not: a narrow pane
// shows every control whole on two lines rather than cutting them. Each part
// is a widget with a layout of its own; a part that shows nothing takes no
// room. The row asks the width of the wider part as its least, and the
// height of one line or two as its width gives (set anew as it is resized;
// not a height for width, which would make the layouts above it ask the
// preferred heights of everything beside it as their least).
class FoldingRow : public QWidget {
    Q_OBJECT
public:
    explicit FoldingRow(QWidget* parent = nullptr);

    QWidget* first() const { return _first; }
    QWidget* second() const { return _second; }
    // Whether the parts stand one under the other at this width.
    bool folds(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether the part shows anything.
    static bool shows(const QWidget* part);
    // The height of one line, or of two when folded.
    int rowHeight(bool folded) const;
    // Folds or unfolds the row for its width; the layout above asks anew.
    void follow();
    void place();

    QWidget* _first;
    QWidget* _second;
    int _spacing;
    bool _folded = false;
};
