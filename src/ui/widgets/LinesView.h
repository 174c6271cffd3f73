#pragma once
#include <QPlainTextEdit>

// A read-only view of plain lines (a log, a tool's talk) that asks the room
// of a number of lines, as its least height and its size hint alike, and
// takes whatever more its layout gives it. Its layout never gives it less,
// in a column of wrapped labels too (whose height for a width the layout
// reads from the size hints).
class LinesView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LinesView(int lines, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int _lines;
};
