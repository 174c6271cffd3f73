// Where a window's frame goes within the room its screen leaves to
// windows: moved as little as may be, cut only where it is larger than the
// room, its title bar kept in the room. (The windows themselves on a
// desktop: WindowsWithinTheScreenScreenTest.)
#include "ui/widgets/WithinScreen.h"

#include <QRect>

#include <gtest/gtest.h>

namespace {

QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

TEST(WithinScreen, AFrameIsMovedAsLittleAsMayBeAndCutOnlyWhereLargerThanTheRoom)
{
    // A 1024 x 700 screen whose panel keeps the bottom 30 pixels.
    const QRect room(0, 0, 1024, 670);
    struct Case {
        const char* what;
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        { "within the room", QRect(10, 20, 800, 500), QRect(10, 20, 800, 500) },
        { "the room exactly", room, room },
        { "taller than the room", QRect(12, 0, 1012, 754), QRect(12, 0, 1012, 670) },
        { "over the panel", QRect(100, 300, 800, 500), QRect(100, 170, 800, 500) },
        { "wider and taller, from a larger screen", QRect(300, 200, 1410, 1040), QRect(0, 0, 1024, 670) },
        { "off every screen, right and below", QRect(3000, 2500, 800, 500), QRect(224, 170, 800, 500) },
        { "off every screen, left and above", QRect(-2000, -900, 800, 500), QRect(0, 0, 800, 500) },
        { "its title bar above the room", QRect(50, -20, 600, 400), QRect(50, 0, 600, 400) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect fitted = WithinScreen::fitted(c.frame, room);
        EXPECT_EQ(fitted, c.fitted) << rectText(fitted).toStdString();
        EXPECT_TRUE(room.contains(fitted)) << rectText(fitted).toStdString();
    }

    // A room that does not begin at the screen's corner (a panel at the top
    // and one at the left, a second screen to the right).
    const QRect beside(1024 + 40, 30, 1240, 1050);
    EXPECT_EQ(WithinScreen::fitted(QRect(0, 0, 800, 600), beside), QRect(1064, 30, 800, 600));
    EXPECT_EQ(WithinScreen::fitted(QRect(2000, 900, 800, 600), beside), QRect(1504, 480, 800, 600));
    // No room known: the frame stays as it is.
    EXPECT_EQ(WithinScreen::fitted(QRect(5, 5, 100, 100), QRect()), QRect(5, 5, 100, 100));
}
