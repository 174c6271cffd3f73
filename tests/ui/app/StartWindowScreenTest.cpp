// The program on a real X display (Xvfb): it starts, shows its start window,
// and a picture of the display where the window stands shows it.
#include "ui/app/MyDocumentController.h"
#include "ui/app/StartWindow.h"
#include "platform/UserDefaults.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/XvfbProgram.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(StartWindowScreen, ShowsOnAnXDisplay)
{
    QTemporaryDir home;
    const QString shot = home.filePath(QStringLiteral("start.png"));
    const XvfbRun run = runProgramOnXvfb(home.path(), {QStringLiteral("--screenshot"), shot});
    if (!run.available)
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
    ASSERT_TRUE(run.finished) << "the program did not end";
    const QByteArray output = run.output;
    ASSERT_EQ(run.exitCode, 0) << output.constData();

    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull()) << output.constData();
    EXPECT_GE(picture.width(), 200);
    EXPECT_GE(picture.height(), 100);
    // Not blank: many colours, the icon's blue among them.
    QSet<QRgb> colours;
    bool iconBlue = false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            colours.insert(c.rgb());
            iconBlue = iconBlue || (std::abs(c.red() - 0x1d) < 12 && std::abs(c.green() - 0x4e) < 12 && std::abs(c.blue() - 0x89) < 12);
        }
    }
    EXPECT_GT(colours.size(), 16);
    EXPECT_TRUE(iconBlue);
}

// On a display of 1024 by 768, the start window as a new user first sees it:
// the whole window on the screen, every control and label inside it at its
// full size, nothing cut off along any edge. The picture of the screen is
// kept among the test artefacts.
TEST(StartWindowScreen, FitsItsContentsOnADisplayOf1024By768)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb(QStringLiteral("1024x768x24")));
        return;
    }
    QTemporaryDir folder;
    ScopedModalHandler modal;
    lq::UserDefaults defaults(std::make_unique<QSettings>(folder.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat));
    MyDocumentController controller(defaults, folder.path());
    StartWindow* window = controller.startWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(0);
    QScreen* screen = window->screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->size(), QSize(1024, 768));
    screen->grabWindow(0).save(testArtefactsFolder() + QStringLiteral("/start-window-1024x768.png"));

    EXPECT_TRUE(screen->geometry().contains(window->frameGeometry())) << "the window reaches off the screen";
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
    const QRect inside = window->rect();
    for (QWidget* part : window->findChildren<QWidget*>()) {
        if (!part->isVisible() || !(qobject_cast<QAbstractButton*>(part) || qobject_cast<QLabel*>(part) || part->inherits("QComboBox")))
            continue;
        const QRect placed(part->mapTo(window, QPoint(0, 0)), part->size());
        const std::string name = part->metaObject()->className() + std::string(" ") + part->property("text").toString().toStdString();
        EXPECT_TRUE(inside.contains(placed)) << name << " lies partly outside the window";
        EXPECT_GE(part->height(), part->minimumSizeHint().height()) << name << " is squeezed";
    }
}

} // namespace
