// The windows of the program on a user's desktop (a window manager that
// frames and places them, and a panel that keeps the bottom 30 pixels of
// the screen), at 1024 × 700 and 1280 × 720: the document window of a new
// site opens with its frame within the room the screen leaves to windows,
// and with its bottom buttons (Add Page, Add Group, Edit HTML…) on the
// screen: from a fresh home (the first open, and the next after a kill,
// when no frame was stored), and with a frame stored on a larger screen or
// off every screen. The start window and a sheet larger than the screen do
// the same. Pictures of the screen are kept in the build folder's
// "test-artefacts" (frame-<screen>-<case>.png).
#include "ui/app/MyDocumentController.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/StartWindow.h"
#include "ui/editors/QZNavViewer.h"
#include "ui/widgets/ModalHandler.h"
#include "document/MyDocument.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/SheetButtons.h"

#include <QApplication>
#include <QDataStream>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct FrameScreen {
    const char* name;
    QSize size;
};
const FrameScreen frameScreens[] { { "1024x700", QSize(1024, 700) }, { "1280x720", QSize(1280, 720) } };

QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A frame as QWidget::saveGeometry stores it, for a window of that inside
// on a screen of that width (the format's version 3: Qt 5.12 on). Empty
// when this Qt stores another version.
QByteArray storedFrame(const QRect& inside, int screenWidth)
{
    QWidget probe;
    QDataStream read(probe.saveGeometry());
    read.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    read >> magic >> major >> minor;
    if (magic != 0x1D9D0CB || major != 3)
        return QByteArray();
    QByteArray bytes;
    QDataStream write(&bytes, QIODevice::WriteOnly);
    write.setVersion(QDataStream::Qt_4_0);
    const QRect frame = inside.adjusted(-4, -26, 4, 4);
    write << magic << major << minor << frame << inside << qint32(0) << quint8(0) << quint8(0) << qint32(screenWidth) << inside;
    return bytes;
}

// Waits until the window manager framed the window, and its frame stayed
// where it is for a while (the program fits it once it was framed).
void waitUntilFramed(QWidget& window)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(processEventsUntil([&] { return !window.windowHandle()->frameMargins().isNull(); }, 10000)) << "the window manager drew no frame";
    QRect last = window.frameGeometry();
    int still = 0;
    processEventsUntil(
        [&] {
            QTest::qWait(20);
            still = window.frameGeometry() == last ? still + 1 : 0;
            last = window.frameGeometry();
            return still >= 10;
        },
        10000);
}

class DocumentWindowFrameScreenTest : public ::testing::TestWithParam<FrameScreen> {
protected:
    void SetUp() override
    {
        if (!runningOnXvfb())
            return;
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(document.newDocument(work.filePath(QStringLiteral("MyWebsite.lqxl")))) << document.lastError().toStdString();
    }

    // The room the screen leaves to windows, less than the screen: the
    // desktop's panel keeps its strip.
    QRect room() const
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen->availableGeometry();
    }
    void picture(const QString& name) const
    {
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            testArtefactsFolder() + QStringLiteral("/frame-%1-%2.png").arg(QString::fromLatin1(GetParam().name), name));
    }

    // The window whose frame the defaults hold (none: nothing stored), shown
    // as the program shows it, framed by the window manager.
    std::unique_ptr<MyDocumentWindow> openWindow(const QByteArray& stored)
    {
        lq::UserDefaults defaults(std::make_unique<QSettings>(work.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat));
        defaults.removeObjectForKey(QStringLiteral("DocWindowPos"));
        if (!stored.isEmpty())
            defaults.setString(QStringLiteral("DocWindowPos"), QString::fromLatin1(stored.toBase64()));
        auto window = std::make_unique<MyDocumentWindow>(document, &defaults);
        window->show();
        waitUntilFramed(*window);
        return window;
    }

    // The window's frame lies within the room, and so do the buttons at the
    // bottom of its Editing tab (Edit HTML… once its pane scrolled to it).
    void expectWithinTheRoom(MyDocumentWindow& window)
    {
        const QRect frame = window.frameGeometry();
        EXPECT_NE(frame, window.geometry()) << "no frame was drawn";
        EXPECT_TRUE(room().contains(frame)) << "the frame " << rectText(frame).toStdString() << " lies outside the room "
                                            << rectText(room()).toStdString();
        EXPECT_GE(window.height(), window.minimumSizeHint().height());
        QWidget* navigator = window.panel(EditorKind::Navigator)->superView();
        QWidget* settings = window.panel(EditorKind::Website)->superView();
        for (QPushButton* button : { buttonTitled(navigator, QStringLiteral("Add Page")), buttonTitled(navigator, QStringLiteral("Add Group")),
                 buttonTitled(settings, QStringLiteral("Edit HTML...")) }) {
            ASSERT_NE(button, nullptr);
            SCOPED_TRACE(button->text().toStdString());
            for (QWidget* at = button->parentWidget(); at; at = at->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(at))
                    area->ensureWidgetVisible(button);
            }
            QApplication::processEvents();
            EXPECT_TRUE(button->isVisible());
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(room().contains(onScreen)) << "at " << rectText(onScreen).toStdString();
            EXPECT_TRUE((QRegion(button->rect()) - button->visibleRegion()).isEmpty()) << "cut by the window";
        }
    }

    QTemporaryDir work;
    MyDocument document;
};

} // namespace

TEST_P(DocumentWindowFrameScreenTest, TheDocumentWindowOpensWithinTheRoomOfTheScreen)
{
    const FrameScreen screen = GetParam();
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb(QStringLiteral("%1x%2x24").arg(screen.size.width()).arg(screen.size.height()), Desktop::WithWindowManager));
        return;
    }
    LQ_NEEDS_DESKTOP();
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), screen.size);
    ASSERT_LT(room().height(), screen.size.height()) << "the panel keeps no strip";
    const QByteArray fromALargerScreen = storedFrame(QRect(300, 200, 1400, 1000), 1920);
    if (fromALargerScreen.isEmpty())
        GTEST_SKIP() << "this Qt stores a window's frame in another form";
    struct Case {
        const char* name;
        QByteArray stored;
    };
    const Case cases[] = {
        // The first open, and the next one after a kill: nothing stored.
        { "fresh-home", QByteArray() },
        { "stored-on-a-larger-screen", fromALargerScreen },
        { "stored-larger-than-this-screen", storedFrame(QRect(300, 200, 1400, 1000), screen.size.width()) },
        { "stored-off-every-screen", storedFrame(QRect(3000, 2600, 900, 600), screen.size.width()) },
        { "stored-above-and-left-of-every-screen", storedFrame(QRect(-1500, -1200, 900, 600), screen.size.width()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MyDocumentWindow> window = openWindow(c.stored);
        picture(QString::fromLatin1(c.name));
        expectWithinTheRoom(*window);
    }

    // A frame stored within the screen opens where it was.
    const QRect kept(60, 80, 900, 560);
    std::unique_ptr<MyDocumentWindow> window = openWindow(storedFrame(kept, screen.size.width()));
    EXPECT_EQ(window->geometry().size(), kept.size());
    EXPECT_LE((window->geometry().topLeft() - kept.topLeft()).manhattanLength(), 4) << rectText(window->geometry()).toStdString();
    expectWithinTheRoom(*window);
}

// The start window, and a sheet asked larger than the screen, run the way
// the program runs every sheet: each within the room once framed.
TEST_P(DocumentWindowFrameScreenTest, TheStartWindowAndASheetOpenWithinTheRoomOfTheScreen)
{
    const FrameScreen screen = GetParam();
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb(QStringLiteral("%1x%2x24").arg(screen.size.width()).arg(screen.size.height()), Desktop::WithWindowManager));
        return;
    }
    LQ_NEEDS_DESKTOP();
    lq::UserDefaults defaults(std::make_unique<QSettings>(work.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat));
    MyDocumentController controller(defaults, work.path());
    StartWindow* start = controller.startWindow();
    start->show();
    waitUntilFramed(*start);
    EXPECT_TRUE(room().contains(start->frameGeometry())) << rectText(start->frameGeometry()).toStdString();

    std::unique_ptr<MyDocumentWindow> window = openWindow(QByteArray());
    QDialog sheet(window.get());
    sheet.setWindowTitle(QStringLiteral("A sheet larger than the screen"));
    sheet.resize(screen.size + QSize(200, 200));
    QRect shown;
    QTimer::singleShot(0, &sheet, [&] {
        waitUntilFramed(sheet);
        shown = sheet.frameGeometry();
        picture(QStringLiteral("sheet"));
        sheet.reject();
    });
    lq::modalHandler().runSheet(&sheet);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(room().contains(shown)) << "the sheet's frame " << rectText(shown).toStdString() << " lies outside the room " << rectText(room()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, DocumentWindowFrameScreenTest, ::testing::ValuesIn(frameScreens),
    [](const ::testing::TestParamInfo<FrameScreen>& info) { return std::string("At") + info.param.name; });
