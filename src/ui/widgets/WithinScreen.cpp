#include "ui/widgets/WithinScreen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The frame of a window manager none of whose frames was met yet: a title
// bar and borders a little larger than window managers draw them, so that
// a window fitted with it fits with the frame it gets.
constexpr QMargins expectedFrame(6, 32, 6, 6);

// Whether the platform shows windows on a desktop whose window manager
// frames and places them. The offscreen platform's screen is a stand-in
// that no one sees: a window there keeps the size it was given.
bool placesWindowsOnADesktop()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool isFramedKind(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet) && !window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

// The window manager framed the window and showed it: its frame is the one it drew.
bool isShownFramed(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && handle && handle->isExposed();
}

} // namespace

WithinScreen::WithinScreen(QWidget* window)
    : QObject(window)
    , _window(window)
{
    window->installEventFilter(this);
}

void WithinScreen::keep(QWidget* window)
{
    if (!window || !window->isWindow() || window->findChild<WithinScreen*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new WithinScreen(window);
}

QRect WithinScreen::fitted(const QRect& frame, const QRect& room)
{
    if (room.isEmpty())
        return frame;
    QRect fit(frame.topLeft(), frame.size().boundedTo(room.size()));
    // The top left corner last: a frame larger than the room keeps its
    // title bar in it.
    if (fit.right() > room.right())
        fit.moveRight(room.right());
    if (fit.bottom() > room.bottom())
        fit.moveBottom(room.bottom());
    if (fit.left() < room.left())
        fit.moveLeft(room.left());
    if (fit.top() < room.top())
        fit.moveTop(room.top());
    return fit;
}

QMargins WithinScreen::frameMargins(const QWidget* window)
{
    if (!isFramedKind(window))
        return QMargins();
    if (isShownFramed(window))
        return window->windowHandle()->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && isFramedKind(other) && isShownFramed(other)) {
            const QMargins theirs = other->windowHandle()->frameMargins();
            if (!theirs.isNull())
                return theirs;
        }
    }
    return expectedFrame;
}

QScreen* WithinScreen::screenOf(const QWidget* window)
{
    // A window the program placed (a stored frame) or the window manager
    // showed is on the screen under it, if any is.
    if (window->isVisible() || window->testAttribute(Qt::WA_Moved)) {
        if (QScreen* under = QGuiApplication::screenAt(window->frameGeometry().center()))
            return under;
    }
    if (QScreen* own = window->screen())
        return own;
    return QGuiApplication::primaryScreen();
}

void WithinScreen::fit(QWidget* window)
{
    if (!window || !window->isWindow() || !placesWindowsOnADesktop())
        return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins margins = frameMargins(window);
    const QSize size = window->size().boundedTo(room.size().shrunkBy(margins)).expandedTo(window->minimumSize());
    const bool shown = isShownFramed(window);
    // A window no one placed yet is placed by the window manager, which
    // places it within the room when it fits there; it is moved once it
    // was shown somewhere else.
    if (!shown && !window->testAttribute(Qt::WA_Moved)) {
        if (size != window->size())
            window->resize(size);
        return;
    }
    // Placed before it is shown (a stored frame), a window's geometry is
    // that of its inside, as restoreGeometry and setGeometry set it.
    const QRect frame = shown ? window->frameGeometry() : window->geometry().marginsAdded(margins);
    const QRect inside = fitted(QRect(frame.topLeft(), size.grownBy(margins)), room).marginsRemoved(margins);
    if (inside != window->geometry())
        window->setGeometry(inside);
}

bool WithinScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window) {
        if (event->type() == QEvent::Show) {
            // Fitted once more with the frame the window manager draws: on
            // the native window's first exposure after each show.
            _awaitingFrame = true;
            if (QWindow* handle = _window->windowHandle(); handle && handle != _watched) {
                if (_watched)
                    _watched->removeEventFilter(this);
                _watched = handle;
                handle->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Hide) {
            _awaitingFrame = false;
        }
    } else if (watched == _watched && event->type() == QEvent::Expose && _awaitingFrame && _watched->isExposed()) {
        _awaitingFrame = false;
        fit(_window);
    }
    return false;
}
