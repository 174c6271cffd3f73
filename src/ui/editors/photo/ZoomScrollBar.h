#pragma once

#include <QScrollBar>

// The horizontal scroll bar of the photo editor's canvas: as thick as the
// zoom pop-up and the centre button that stand beside it need, so that they
// show at their own height.
class ZoomScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ZoomScrollBar(QWidget* parent = nullptr);

    // The thickness the controls beside the bar need.
    void setLeastThickness(int thickness);
    QSize sizeHint() const override;

private:
    int _leastThickness = 0;
};
