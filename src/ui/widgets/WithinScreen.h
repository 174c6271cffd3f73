#pragma once
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

class QScreen;
class QWidget;
class QWindow;

// Keeps a window within the room its screen leaves to windows (the screen
// less the desktop's panels: QScreen::availableGeometry), with the frame
// the window manager draws around it (its title bar and borders).
//
// A window is fitted before it is first shown (fit): no larger than that
// room less the frame the window manager will draw, and its frame moved
// into the room, so that a size asked for a larger screen, or a place
// stored on a screen that is gone, opens on this one; and a window kept
// (keep) is fitted again each time the window manager has framed and shown
// it, with the frame it really drew, wherever that lies outside the room.
// A window smaller than its own least size cannot be: it keeps that size,
// its title bar in the room. A maximised or full-screen window is the
// window manager's to place.
class WithinScreen final : public QObject {
    Q_OBJECT
public:
    // Fits the window each time it is shown (the watcher is the window's).
    static void keep(QWidget* window);
    // Fits the window's size and place to the room of its screen now: a
    // window not shown yet with the frame it is expected to get.
    static void fit(QWidget* window);

    // The frame moved as little as may be to lie within the room, and cut
    // to it first where it is larger.
    static QRect fitted(const QRect& frame, const QRect& room);
    // The margins of the window's frame: its own once the window manager
    // framed it, else those of another framed window of the program, else
    // a frame as large as window managers draw.
    static QMargins frameMargins(const QWidget* window);
    // The screen whose room the window is fitted to: the one under the
    // middle of its frame, else its own (that of its parent), else the
    // primary screen.
    static QScreen* screenOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WithinScreen(QWidget* window);

    QWidget* _window;
    QPointer<QWindow> _watched;
    // Shown, and not yet fitted with the frame the window manager drew.
    bool _awaitingFrame = false;
};
