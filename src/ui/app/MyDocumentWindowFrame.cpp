// The document window's frame on the screen: the size it first opens at,
// and the frame it had when it last closed, each fitted within the room the
// screen leaves to windows.
#include "ui/app/MyDocumentWindow.h"

#include "platform/UserDefaults.h"
#include "ui/widgets/WithinScreen.h"

#include <QByteArray>
#include <QSize>

namespace {

// The size the window asks for when nothing was stored: the navigator, the
// editor area and the inner tabs side by side. A smaller screen cuts it.
constexpr QSize firstSize(1000, 720);

} // namespace

void MyDocumentWindow::placeWithinScreen()
{
    // Qt refuses a frame stored on a screen of another width (a larger
    // monitor unplugged since): the window then opens at its first size.
    const QString stored = _defaults ? _defaults->stringForKey(QStringLiteral("DocWindowPos")) : QString();
    if (stored.isEmpty() || !restoreGeometry(QByteArray::fromBase64(stored.toLatin1())))
        resize(firstSize);
    // Within the screen as it is now, with the frame the window manager
    // draws; and fitted again once it has drawn it.
    WithinScreen::fit(this);
    WithinScreen::keep(this);
}
