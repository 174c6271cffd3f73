#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <utility>

class QWidget;

// Paints a group of widgets that show something changing fast (a bar of
// progress and the lines that go with it) at the screen's pace. A change
// sets their values at once, so that each of them always answers what it
// shows, while the painting of the widgets it changes is held; those are
// then painted together, at most once a frame: at once when a frame has
// gone by since the group's last paint (so that the progress of work that
// holds the event loop for a while still shows as it goes), otherwise as
// soon as that frame is over. A bar and its words are never painted at
// different moments. The widgets are those of one window.
class PaintPacer : public QObject {
public:
    static constexpr int framesPerSecond = 30;
    static constexpr int frameMilliseconds = 1000 / framesPerSecond;

    explicit PaintPacer(std::initializer_list<QWidget*> widgets, QObject* parent = nullptr);
    ~PaintPacer() override;
    PaintPacer(const PaintPacer&) = delete;
    PaintPacer& operator=(const PaintPacer&) = delete;

    // Runs `set`, which sets the values of the widgets it names (all of the
    // group's when it names none), and paints them at the pace.
    void change(const std::function<void()>& set, std::initializer_list<QWidget*> changed = {});
    // Called before each paint of the group: what costs too much to set at
    // every change (a long log beside the bar) is set there, once a frame.
    void setBeforePaint(std::function<void()> before) { _beforePaint = std::move(before); }
    // Whether a change waits for its frame to be painted.
    bool isHolding() const { return !_held.isEmpty(); }

private:
    void hold(QWidget* widget);
    void paint();

    QList<QPointer<QWidget>> _widgets;
    QList<QPointer<QWidget>> _held;
    std::function<void()> _beforePaint;
    QElapsedTimer _sincePaint;
    QTimer _nextFrame;
};
