// The pictures of the user's guide (docs/user-guide.md), taken on the road a
// new user walks through the program's own windows, on a real X display of
// 1280 × 720 with a window manager and a panel: the start window, a new site
// from the starter, a page added and named in the navigator and filled with
// photos, the layout tab with the photo album's sheet, the Themes tab, the
// Versions tab after a few saves, the Send tab for a folder with the panel of
// a finished publication, the Activity log, the Send tab for WebDAV, FTP and
// SFTP, and a publication that failed. Each picture is checked for what the
// guide says of it: the window lies within the screen's available area, and
// the controls the guide names are there, visible and whole, with nothing
// cut or squashed (layoutFaults). Each is kept, cropped to the window's frame
// and brought down to a palette, as test-artefacts/user-guide/<name>.png.
//
// The guide shows the pictures kept in docs/user-guide/. To refresh them
// after a change of the windows, run this test and copy them over:
//
//   QT_QPA_PLATFORM=offscreen build/test/tests/lumenquill_ui_tests --gtest_filter='UserGuideScreenTest.*' && cp build/test/test-artefacts/user-guide/*.png docs/user-guide/
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentController.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/SendPanel.h"
#include "ui/app/StartWindow.h"
#include "ui/app/ThemeController.h"
#include "ui/app/VersionList.h"
#include "document/MyDocument.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "model/files/XmlStandAloneFiles.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "platform/SupportPaths.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "templates/XmlStyleSheet.h"
#include "theme/XmlTheme.h"
#include "ui/editors/QZArraySelectView2.h"
#include "ui/editors/QZNavViewer.h"
#include "ui/editors/XmlOutlineView.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "ui/layout/LayoutController.h"
#include "ui/layout/LayoutServices.h"
#include "ui/layout/QZLayoutView.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/ItemModelAdaptor.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyOutlineView.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/MyTextView.h"
#include "support/EventLoop.h"
#include "support/HelperTools.h"
#include "support/RecordingPublishObserver.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"
#include "support/ui/LayoutFaults.h"
#include "support/ui/MenuChoice.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/OutlineRows.h"
#include "support/ui/PalettePicture.h"
#include "support/ui/PublishPanelHands.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/SheetButtons.h"
#include "support/ui/ViewMouse.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadialGradient>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A landscape as a camera would take it: a sky, a low sun and hills, each
// seed of its own colours.
QByteArray guideLandscape(int seed, QSize size)
{
    // Draws the picture in memory as RGB32 and returns it encoded as a JPEG; the seed turns each
    // hue by its own step, so the sky's hue is (190 + seed × 23) mod 360: seed 1 gives 213, seed 8
    // gives 374 mod 360 = 14.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor sky = QColor::fromHsv((190 + seed * 23) % 360, 110, 235);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky);
    // The sky lightens towards the horizon at 65% of the height, and the last stop is the ground's
    // colour, which the hills then mostly cover.
    gradient.setColorAt(0.65, sky.lighter(135));
    gradient.setColorAt(1, QColor::fromHsv((80 + seed * 31) % 360, 150, 120));
    painter.fillRect(image.rect(), gradient);
    // The sun's centre moves across with seed mod 8 and sits at 28% of the height, with a radius
    // of 14% of the height: for 800 × 600 and seed 1 that is (192, 168) with radius 84.
    QRadialGradient sun(QPointF(size.width() * (0.15 + 0.09 * (seed % 8)), size.height() * 0.28), size.height() * 0.14);
    sun.setColorAt(0, QColor(255, 248, 214));
    // The outer stop is fully transparent, and the gradient pads with that colour beyond the
    // radius, so filling the whole image only tints the disc of the sun.
    sun.setColorAt(1, QColor(255, 214, 120, 0));
    painter.fillRect(image.rect(), sun);
    // Without a pen, the hills' outlines are not stroked; only their brush fills them.
    painter.setPen(Qt::NoPen);
    // Two ridges: the second lies 12% of the height lower, is more saturated and has a value 30
    // lower, so it reads as the nearer, darker hill.
    for (int ridge = 0; ridge < 2; ++ridge) {
        painter.setBrush(QColor::fromHsv((100 + seed * 41 + ridge * 30) % 360, 120 + ridge * 40, 110 - ridge * 30));
        QPainterPath hills;
        // The path starts at the bottom-left corner and returns along the bottom edge, so each
        // ridge fills everything below its crest.
        hills.moveTo(0, size.height());
        // The step is the width divided by 16 in integer division: 800 gives a point every 50
        // pixels (17 points from 0 to 800), and 480 gives one every 30.
        for (int x = 0; x <= size.width(); x += size.width() / 16)
            hills.lineTo(x, size.height() * (0.58 + 0.12 * ridge + 0.07 * std::sin(x * 0.013 + seed * 1.7 + ridge)));
        // Closes the shape down the right edge to the bottom-right corner before it is filled.
        hills.lineTo(size.width(), size.height());
        painter.drawPath(hills);
    }
    // The painter is ended before the image is encoded, so that everything it drew is in the
    // image.
    painter.end();
    // The JPEG goes into a QByteArray through a QBuffer rather than a file; the caller writes the
    // bytes where the file chooser will offer them.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(image);
    return bytes;
}

// The fixture sets itself up only on Xvfb; elsewhere the test only starts itself again on a
// display, so SetUp and TearDown do nothing there.
class UserGuideScreenTest : public ::testing::Test {
protected:
    // The program's own layout editor in every document window.
    const ScopedServices layouts { lq::registerLayoutServices };

    // The order matters: HOME must point into the work folder before the controller is made,
    // because the controller starts from the support folder and the defaults.
    void SetUp() override
    {
        // Off Xvfb no home, preferences or controller are made; the test body returns at once in
        // that case as well.
        if (!runningOnXvfb())
            return;
        ASSERT_TRUE(work.isValid());
        // Kept so that TearDown can restore the environment for the tests that run after this one.
        oldHome = qgetenv("HOME");
        // The usual folders of a home are made first, so the program finds them as it would under
        // a real home folder.
        for (const char* made : { "Desktop", "Documents", "Pictures" })
            ASSERT_TRUE(QDir().mkpath(home() + QLatin1Char('/') + QLatin1String(made)));
        // From here on, anything the program puts under the home folder lands in the temporary
        // work folder.
        qputenv("HOME", home().toUtf8());
        useBuiltHelperTools();
        // Opening a URL is recorded instead of being handed to the desktop; returning true reports
        // it as opened, and the export later checks the last one recorded.
        lq::setOpenURLHandler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        // The preferences live in an INI file in the work folder, so this run starts from empty
        // preferences and writes nowhere else.
        defaults = std::make_unique<lq::UserDefaults>(std::make_unique<QSettings>(work.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat));
        // The program's support folder, where the first start unpacks the theme library.
        controller = std::make_unique<MyDocumentController>(*defaults, lq::supportFolder());
        // The pictures are written under the test artefacts, in a folder that mkpath makes
        // together with any missing parents.
        pictures = testArtefactsFolder() + QStringLiteral("/user-guide");
        ASSERT_TRUE(QDir().mkpath(pictures));
    }
    // It undoes SetUp in reverse order: the observer first, then the controller and its windows,
    // then the URL handler and HOME.
    void TearDown() override
    {
        if (!runningOnXvfb())
            return;
        // The window is null if the test stopped before New Website…; otherwise the recorder is
        // taken off the uploader before the controller destroys the window.
        if (window)
            window->sender()->removeObserver(&reports);
        // Resetting the controller closes its windows while the test's HOME and URL handler still
        // stand.
        controller.reset();
        // An empty handler leaves URL opening as it was before SetUp.
        lq::setOpenURLHandler({});
        // HOME is restored last, after everything that read it is gone.
        qputenv("HOME", oldHome);
    }

    // The home folder, named as a user's is.
    QString home() const { return work.filePath(QStringLiteral("ann")); }
    // These accessors need a window, so they can be used only after New Website… has made one;
    // each also assumes that the window has the pane or controller it casts to.
    MyDocument& document() { return window->document(); }
    XmlHomePage& homePage() { return *document().site()->homepage(); }
    XmlOutlineView& navigator() { return *dynamic_cast<QZNavViewer*>(window->panel(EditorKind::Navigator))->outline(); }
    QZAlbumEditor& albumPane() { return *dynamic_cast<QZAlbumEditor*>(window->panel(EditorKind::Album)); }
    ExportController& publishPanel() { return *window->exportController(); }
    LayoutController& layout() { return *dynamic_cast<LayoutController*>(window->layout()); }
    // Returns the first web item with that exact name as an album; it is null when no item has the
    // name or the item is not an album.
    std::shared_ptr<XmlAlbum> pageNamed(const QString& name)
    {
        for (const XmlBasePtr& item : document().webItems()) {
            if (item->name() == name)
                return std::dynamic_pointer_cast<XmlAlbum>(item);
        }
        return nullptr;
    }

    // The windows' layouts and repaints handled, and the display's drawing with them.
    static void settle()
    {
        // Four rounds of event processing, each followed by a 25 ms wait: a layout or repaint
        // posted in one round is handled in a later one, and the X server has time to draw it.
        for (int round = 0; round < 4; ++round) {
            QApplication::processEvents();
            QTest::qWait(25);
        }
    }

    // The window where a user would have it: filling the area the desktop
    // leaves for windows, its frame included.
    static void fitToTheScreen(QWidget& shown)
    {
        // The frame's thickness on each side is worked out from the gap between the window's
        // geometry and its frame geometry, so that the frame, not just the inside, fills the area.
        const QRect area = shown.screen()->availableGeometry();
        const QRect inner = shown.geometry();
        const QRect outer = shown.frameGeometry();
        // For example, a frame with its inside 4 pixels in from the left and 28 from the top gives
        // margins (4, 28, 4, 4); an area (0, 0, 1280, 690) then sets the window to (4, 28, 1272,
        // 658).
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(), outer.bottom() - inner.bottom());
        shown.setGeometry(area.marginsRemoved(frame));
        // Waits up to 5 s for the window manager to place the window, until its frame lies within
        // the area and is within 8 pixels of its height; a timeout is not fatal here, and the
        // later layout check reports it.
        processEventsUntil([&] { return area.contains(shown.frameGeometry()) && shown.frameGeometry().height() > area.height() - 8; }, 5000);
        settle();
    }

    // What a user sees of every picture: the window whole within the screen's
    // available area, nothing of it cut, squashed or lying over another.
    static void expectLaidOutOnTheScreen(QWidget& shown)
    {
        // Compares the outer frame, title bar included, against the available area, which leaves
        // out the panel.
        const QRect area = shown.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(shown.frameGeometry())) << "the window at " << layoutfaults::rectText(shown.frameGeometry()).toStdString()
                                                          << " reaches out of the screen's area " << layoutfaults::rectText(area).toStdString();
        // layoutFaults returns one line for each fault it finds; the lines are joined so that one
        // failure shows them all.
        const QStringList faults = layoutFaults(shown);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }

    // The control the guide names: there, visible, and whole in the window's
    // sight: no widget it lies in (a scrolled area's viewport, a pane, the
    // window) cuts it.
    static void expectWhole(QWidget* control, const QString& what)
    {
        // The ASSERT returns only from this helper; the caller goes on with its other checks.
        ASSERT_NE(control, nullptr) << what.toStdString() << " is missing";
        EXPECT_TRUE(control->isVisible()) << what.toStdString() << " is hidden";
        // Walks up from the parent to the top-level window, that window included, and stops there;
        // each holder must contain the control's whole rectangle in the holder's own coordinates.
        for (QWidget* holder = control->parentWidget(); holder; holder = holder->isWindow() ? nullptr : holder->parentWidget()) {
            const QRect placed(control->mapTo(holder, QPoint(0, 0)), control->size());
            EXPECT_TRUE(holder->rect().contains(placed)) << what.toStdString() << " at " << layoutfaults::rectText(placed).toStdString()
                                                         << " is cut by " << layoutfaults::nameOf(holder).toStdString();
        }
    }
    // buttonTitled picks the button by its exact title, so a title that changes fails here as a
    // missing button.
    static void expectButton(QWidget* in, const QString& title) { expectWhole(buttonTitled(in, title), QStringLiteral("the button \"") + title + QLatin1Char('"')); }
    static void expectLabel(QWidget* in, const QString& text)
    {
        // Only a visible label with exactly this text counts; a hidden one with the same text, on
        // a sheet not shown, is passed over.
        for (QLabel* label : in->findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisible()) {
                expectWhole(label, QStringLiteral("the label \"") + text + QLatin1Char('"'));
                return;
            }
        }
        ADD_FAILURE() << "no visible label \"" << text.toStdString() << "\"";
    }
    static void expectRadio(QWidget* in, const QString& title)
    {
        // The first radio button with that exact title is taken whether or not it is shown;
        // expectWhole then checks that it is visible.
        for (QRadioButton* radio : in->findChildren<QRadioButton*>()) {
            if (radio->text() == title) {
                expectWhole(radio, QStringLiteral("the choice \"") + title + QLatin1Char('"'));
                return;
            }
        }
        ADD_FAILURE() << "no choice \"" << title.toStdString() << "\"";
    }
    // The tabs of the bar, each with its title whole on the bar.
    static void expectTabs(MyTabView* tabs, const QStringList& titles)
    {
        // Hidden tabs are skipped, so the titles are compared, in order, with the tabs a user
        // sees.
        ASSERT_NE(tabs, nullptr);
        expectWhole(tabs->tabBar(), QStringLiteral("the tab bar"));
        QStringList shown;
        for (int index = 0; index < tabs->count(); ++index) {
            if (!tabs->tabBar()->isTabVisible(index))
                continue;
            shown.append(tabs->tabBar()->tabText(index));
            // Each visible tab must lie wholly within the bar; a tab pushed past the bar's end
            // fails here by name.
            EXPECT_TRUE(tabs->tabBar()->rect().contains(tabs->tabBar()->tabRect(index))) << tabs->tabBar()->tabText(index).toStdString() << " is cut";
        }
        EXPECT_EQ(shown, titles);
    }
    static void clickTab(MyTabView* tabs, const QString& identifier)
    {
        // The tab is found by its identifier, not its title, and clicked at the centre of its
        // rectangle on the bar, as a mouse would click it.
        const int index = tabs->indexOfTabViewItemWithIdentifier(identifier);
        ASSERT_GE(index, 0) << identifier.toStdString();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        // Asserts that the click changed the selection, so a tab that did not react stops the test
        // here.
        ASSERT_EQ(tabs->selectedIdentifier(), identifier);
        settle();
    }
    static void clickButton(QWidget* in, const QString& title)
    {
        // A button that is missing, hidden or disabled stops the test instead of taking a click
        // that does nothing.
        QPushButton* button = buttonTitled(in, title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        ASSERT_TRUE(button->isVisible()) << title.toStdString();
        ASSERT_TRUE(button->isEnabled()) << title.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Types into the field as a user does: clicked, what it held selected, the keys.
    static void typeInto(QWidget* field, const QString& text)
    {
        // The focus is given with the reason a mouse click gives, and Ctrl+A selects what the
        // field held, so the typed text replaces it: typing "On the road again" over "On the road"
        // leaves only the new title.
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QApplication::processEvents();
    }

    // A picture of the window as the display shows it, its frame included,
    // kept among the test artefacts with its palette.
    void picture(QWidget& shown, const QString& name)
    {
        // The whole screen is grabbed and then cropped to the frame, so that the title bar drawn
        // by the window manager is in the picture; the frame is first clipped to the screen so the
        // crop stays within the grab.
        settle();
        QScreen* screen = shown.screen();
        const QRect frame = shown.frameGeometry().intersected(screen->geometry());
        const QImage display = screen->grabWindow(0).toImage();
        ASSERT_FALSE(display.isNull());
        // The grab is in screen-image coordinates, so the frame is moved by the screen's top-left
        // corner before copying.
        const QImage cropped = display.copy(frame.translated(-screen->geometry().topLeft()));
        const QString file = pictures + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(palettepicture::save(cropped, file)) << file.toStdString();
    }

    // A picture of one part of the window, as the display shows it.
    void pictureOf(QWidget& part, const QString& name)
    {
        settle();
        QScreen* screen = part.screen();
        // The part's rectangle is mapped to global coordinates from its top-left corner and
        // clipped to the screen, so a part partly off the screen still gives a picture.
        const QRect placed = QRect(part.mapToGlobal(QPoint(0, 0)), part.size()).intersected(screen->geometry());
        const QImage display = screen->grabWindow(0).toImage();
        ASSERT_FALSE(display.isNull());
        const QString file = pictures + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(palettepicture::save(display.copy(placed.translated(-screen->geometry().topLeft())), file)) << file.toStdString();
    }

    // Waits for the clock's next second: each save's version is named by its time.
    static void waitForTheNextSecond()
    {
        // Waits up to 3 s for the whole-second count to move past the one read here; that can take
        // a few milliseconds or nearly a second.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        processEventsUntil([&] { return QDateTime::currentSecsSinceEpoch() > now; }, 3000);
    }

    // Makes the navigator's row current with a click on it.
    void chooseRow(XmlBase* element)
    {
        // clickRow clicks the element's row; the assert then checks that the window took it as the
        // current object.
        ASSERT_NO_FATAL_FAILURE(clickRow(navigator(), element));
        ASSERT_EQ(window->currentObject().get(), element) << element->name().toStdString();
        settle();
    }

    // The template chosen with a click on its row in the layout tab's list.
    void chooseTemplate(const QString& name)
    {
        // The template is looked up by name among the theme's children; if several have the name,
        // the last one is taken, and a child that is not a style sheet leaves the pointer null.
        MyOutlineView* list = layout().templateList();
        XmlStyleSheet* sheet = nullptr;
        for (const XmlBasePtr& child : document().theme()->children()) {
            if (child->name() == name)
                sheet = XmlStyleSheet::cast(child.get());
        }
        ASSERT_NE(sheet, nullptr) << name.toStdString();
        // The row comes from the list's adaptor for that sheet; it is scrolled into view first, so
        // that the point clicked lies in the viewport.
        const QModelIndex row = list->adaptor()->indexForItem(sheet);
        ASSERT_TRUE(row.isValid());
        list->scrollTo(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
        settle();
    }

    // The number of endings is taken before the click, so that only an ending that arrives after
    // it counts; it waits up to 300 s and returns null if none comes.
    const PublishObserver::Ending* exportFromTheSendTab()
    {
        const qsizetype before = reports.endings.size();
        clickButton(publishPanel().exportview(), QStringLiteral("Export"));
        return reports.waitForEnding(before, 300000) ? reports.lastEnding() : nullptr;
    }

    // A port of 127.0.0.1 on which nothing listens.
    static quint16 portWithNoServer()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return 9;
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    // Members are destroyed in reverse order of declaration, so the controller, which was given
    // the defaults, goes before the defaults and before the recorder.
    QTemporaryDir work;
    QByteArray oldHome;
    QString pictures;
    ScopedModalHandler modal;
    std::unique_ptr<lq::UserDefaults> defaults;
    // What the window's uploader tells; it outlives the window.
    RecordingPublishObserver reports;
    std::unique_ptr<MyDocumentController> controller;
    // Taken from the controller once the site is made; the fixture never deletes it, and it stays
    // null until then.
    MyDocumentWindow* window = nullptr;
    // Every URL the program asked to open, in order; only the last one is checked.
    QList<QUrl> opened;
};

} // namespace

TEST_F(UserGuideScreenTest, ANewUsersRoadShowsWhatTheGuideSaysOnEachPicture)
{
    // Off Xvfb the test only starts itself again at 1280 × 720 with a window manager and returns,
    // so everything below runs on that display.
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb(QStringLiteral("1280x720x24"), Desktop::WithWindowManager));
        return;
    }
    LQ_NEEDS_DESKTOP();

    // --- The start window ----------------------------------------------------------------------
    ASSERT_TRUE(controller->applicationDidFinishLaunching());
    // The start window is made by the launch above and shown here; until it is exposed, nothing it
    // shows is on the display.
    StartWindow* start = controller->startWindow();
    start->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(start));
    settle();
    // The pictures are meant to be 1280 × 720, so a display of another size stops the test before
    // any picture is taken.
    ASSERT_EQ(start->screen()->size(), QSize(1280, 720));
    expectLaidOutOnTheScreen(*start);
    for (const char* title : { "New Website…", "Open…", "Preferences…", "Help", "Report a Bug…" })
        expectButton(start, QString::fromUtf8(title));
    expectLabel(start, QStringLiteral("Recent:"));
    picture(*start, QStringLiteral("start-window"));

    // --- New Website… makes the site from the starter ----------------------------------------------
    modal.state->panelAnswer = home() + QStringLiteral("/MyWebsite");
    // The chooser is answered with a path without an extension; the document is expected to be
    // named with ".lqxl" added.
    clickButton(start, QStringLiteral("New Website…"));
    ASSERT_FALSE(modal.state->panels.isEmpty());
    EXPECT_EQ(modal.state->panels.last().title, QStringLiteral("Create New Lumenquill Website"));
    EXPECT_EQ(modal.state->panels.last().prompt, QStringLiteral("Create"));
    // Exactly one document must exist, so windowOf gets the window of the new site and no other.
    ASSERT_EQ(controller->documents().size(), 1u);
    window = controller->windowOf(controller->documents().back().get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(document().fileName(), home() + QStringLiteral("/MyWebsite.lqxl"));
    // From here the recorder hears every publication of this window; the export helper waits on
    // what it records.
    window->sender()->addObserver(&reports);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window is fitted to the screen first, so that every later picture shows it filling the
    // available area.
    fitToTheScreen(*window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
    expectLaidOutOnTheScreen(*window);
    // The tabs are listed in the order a user sees them; a tab hidden or moved fails here.
    expectTabs(window->masterTab(), { QStringLiteral("Editing"), QStringLiteral("Activity"), QStringLiteral("Versions"), QStringLiteral("Themes"), QStringLiteral("Send") });
    expectTabs(window->tabView(), { QStringLiteral("Content"), QStringLiteral("Layout"), QStringLiteral("Preview") });
    expectButton(window, QStringLiteral("Add Page"));
    expectButton(window, QStringLiteral("Add Group"));
    // The starter's pages, each a row of the navigator under the home page.
    const QModelIndex homeRow = rowOf(navigator(), &homePage());
    // The starter's pages are expected, in this order, as rows under the home page.
    ASSERT_TRUE(homeRow.isValid());
    EXPECT_EQ(rowNames(navigator(), homeRow), (QStringList { QStringLiteral("Home"), QStringLiteral("Photos"), QStringLiteral("About") }));
    for (const QString& name : { QStringLiteral("Home"), QStringLiteral("Photos"), QStringLiteral("About") }) {
        // Each starter page's row must lie within the navigator's viewport, not merely exist in
        // its model.
        const QRect row = rectOf(navigator(), pageNamed(name).get());
        EXPECT_TRUE(navigator().viewport()->rect().contains(row)) << name.toStdString() << " is out of the navigator's sight";
    }
    picture(*window, QStringLiteral("new-site"));

    // --- A page added beside Photos, named, and filled with photos ------------------------------------
    auto photosPage = pageNamed(QStringLiteral("Photos"));
    ASSERT_NE(photosPage, nullptr);
    // Photos is made current before Add Page, so that the new page is added beside it.
    chooseRow(photosPage.get());
    clickButton(window, QStringLiteral("Add Page"));
    // The new page is found by the default name: "Page" and the sequence number of the last album
    // under the home page; a number of 4 would give "Page 4".
    auto travel = pageNamed(QStringLiteral("Page ") + QString::number(homePage().childrenOfType<XmlAlbum>().back()->pageSeqNumber()));
    ASSERT_NE(travel, nullptr) << "the new page is named \"Page\" and its number";
    // Its name double-clicked in its row, typed over, and Return.
    navigator().scrollTo(rowOf(navigator(), travel.get()));
    doubleClick(*navigator().viewport(), rectOf(navigator(), travel.get()).center());
    QApplication::processEvents();
    // The editor opened by the double-click is a line edit inside the navigator's viewport.
    auto* nameField = navigator().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(nameField, nullptr) << "a double click on the page's name edits it";
    typeInto(nameField, QStringLiteral("Travel"));
    // Return ends the editing and commits the typed name, which the next check reads from the
    // model.
    QTest::keyClick(nameField, Qt::Key_Return);
    settle();
    EXPECT_EQ(travel->name(), QStringLiteral("Travel"));
    chooseRow(travel.get());
    // Choosing the renamed page must bring the album pane up, since the title and photos are typed
    // there.
    ASSERT_EQ(window->lastEditView(), &albumPane());
    typeInto(albumPane().albumTitle(), QStringLiteral("On the road"));
    // "Add Photos…" chooses eight pictures in the file chooser.
    QTemporaryDir camera;
    QStringList photos;
    // Eight pictures named IMG_2041 to IMG_2048 are made: those with i a multiple of 4 (4 and 8)
    // are 480 × 640 portraits, the rest 800 × 600 landscapes.
    for (int i = 1; i <= 8; ++i) {
        const QString path = camera.filePath(QStringLiteral("IMG_%1.jpg").arg(2040 + i));
        writeAll(path, guideLandscape(i, i % 4 == 0 ? QSize(480, 640) : QSize(800, 600)));
        photos.append(path);
    }
    // The file chooser that Add Photos… opens is answered with all eight paths at once.
    modal.state->filesPanelAnswer = photos;
    clickButton(&albumPane(), QStringLiteral("Add Photos…"));
    EXPECT_EQ(modal.state->panels.last().title, QStringLiteral("Add Photos"));
    // The photos are imported on the document's queue; this waits up to 180 s for it to go idle
    // before counting them.
    ASSERT_TRUE(processEventsUntil([&] { return document().queue().isIdle(); }, 180000));
    ASSERT_EQ(travel->numberPhotos(), 8);
    settle();
    // One click on a photo, and its caption typed under the photos.
    QZArraySelectView2& grid = *albumPane().arrayView();
    // The click chooses the first photo; without a chosen photo the caption field stays read-only,
    // and the assert below fails.
    click(grid, grid.rectOfObjectAtIndex(0).center());
    settle();
    MyTextView* caption = albumPane().captionArea()->view();
    ASSERT_FALSE(caption->isReadOnly()) << "a chosen photo's caption may be typed";
    typeInto(caption, QStringLiteral("Morning over the harbour"));
    settle();
    expectLaidOutOnTheScreen(*window);
    expectWhole(albumPane().albumTitle(), QStringLiteral("the page's title"));
    expectWhole(albumPane().addPhotosButton(), QStringLiteral("Add Photos…"));
    expectWhole(caption, QStringLiteral("the caption"));
    // The grid must show some of its area, and the first photo's cell must lie within it.
    EXPECT_FALSE(grid.visibleRegion().isEmpty()) << "the photos are out of sight";
    EXPECT_TRUE(grid.rect().contains(grid.rectOfObjectAtIndex(0).toRect())) << "the first photo is cut";
    EXPECT_TRUE(navigator().viewport()->rect().contains(rectOf(navigator(), travel.get()))) << "Travel's row is out of sight";
    picture(*window, QStringLiteral("album-page"));
    auto* firstPhoto = XmlPhoto::cast(travel->photoObjects().value(0).get());
    ASSERT_NE(firstPhoto, nullptr);
    // Choosing the second photo moves off the first; the check that follows reads the caption from
    // the first photo's model.
    click(grid, grid.rectOfObjectAtIndex(1).center());
    EXPECT_TRUE(firstPhoto->caption()->content().contains(QStringLiteral("Morning over the harbour")));

    // --- The layout tab: a template for the page, the photo album's sheet ------------------------------
    clickTab(window->tabView(), QStringLiteral("layout"));
    chooseTemplate(QStringLiteral("Photo Album"));
    ASSERT_NE(travel->getTemplate(), nullptr);
    EXPECT_EQ(travel->getTemplate()->name(), QStringLiteral("Photo Album"));
    QZLayoutView& canvas = *layout().layoutView();
    // The page's template must hold an element named "Photo Album" of the photo album's type; the
    // click below aims at it.
    auto* photoAlbum = dynamic_cast<XmlWebPhotoAlbum*>(travel->getTemplate()->getElementWithName(QStringLiteral("Photo Album")).get());
    ASSERT_NE(photoAlbum, nullptr);
    const lq::Rect area = photoAlbum->objectRect();
    // The point is 20 pixels in from the element's top-left corner, moved by the canvas's page
    // offset into widget coordinates: an element at (40, 120) with offset (16, 10) is clicked at
    // (76, 150).
    click(canvas, QPointF(area.x() + 20 + canvas.pageOffset().x(), area.y() + 20 + canvas.pageOffset().y()));
    canvas.repaint();
    // Waits up to 120 s for the queue, which the click on the canvas may fill, before the sheet is
    // looked at.
    ASSERT_TRUE(processEventsUntil([&] { return document().queue().isIdle(); }, 120000));
    settle();
    // The sheet is looked up by its identifier "photoalbum"; a null means that the layout has no
    // such sheet at all.
    QWidget* albumSheet = layout().sheetView(QStringLiteral("photoalbum"));
    ASSERT_NE(albumSheet, nullptr);
    EXPECT_TRUE(albumSheet->isVisible()) << "a click on the photo album shows its sheet";
    expectLaidOutOnTheScreen(*window);
    expectWhole(layout().templateList(), QStringLiteral("the list of templates"));
    EXPECT_FALSE(canvas.visibleRegion().isEmpty()) << "the canvas is out of sight";
    // These buttons are searched for across the whole layout page, and each must be whole within
    // it.
    for (const char* title : { "Previous", "Next", "Home", "Hide Tools", "Delete…", "Copy…" })
        expectButton(layout().layoutPage(), QString::fromUtf8(title));
    // "Add" beside them, under the list of templates (other sheets have buttons of that name too).
    QPushButton* deleteTemplates = buttonTitled(layout().layoutPage(), QStringLiteral("Delete…"));
    // Several sheets have a button titled "Add": the visible one whose top edge sits at the same
    // height in the window as "Delete…" is taken, and if none does, the pointer stays null and
    // expectWhole fails.
    QPushButton* addTemplate = nullptr;
    for (QPushButton* button : layout().layoutPage()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Add") && button->isVisible()
            && button->mapTo(window, QPoint(0, 0)).y() == deleteTemplates->mapTo(window, QPoint(0, 0)).y())
            addTemplate = button;
    }
    expectWhole(addTemplate, QStringLiteral("the button \"Add\" beside \"Delete…\""));
    picture(*window, QStringLiteral("layout"));
    // The sheet scrolled down to what a click on a photo shows.
    QRadioButton* lightbox = nullptr;
    // The radio is found by its exact title among the sheet's children; a later one with the same
    // title replaces an earlier one.
    for (QRadioButton* radio : albumSheet->findChildren<QRadioButton*>()) {
        if (radio->text() == QStringLiteral("A lightbox"))
            lightbox = radio;
    }
    ASSERT_NE(lightbox, nullptr);
    QScrollArea* inspector = nullptr;
    // Walks up from the radio's parent to the nearest scroll area; that scroll area is the
    // inspector that is photographed.
    for (QWidget* holder = lightbox->parentWidget(); holder && !inspector; holder = holder->parentWidget())
        inspector = qobject_cast<QScrollArea*>(holder);
    ASSERT_NE(inspector, nullptr) << "the inspector's sheet scrolls";
    // The radio's group is scrolled into view first; the second call keeps the radio itself, with
    // 8 pixels to spare above and below, in view if the group is taller than the viewport.
    inspector->ensureWidgetVisible(lightbox->parentWidget(), 0, 0);
    inspector->ensureWidgetVisible(lightbox, 0, 8);
    settle();
    for (const char* choice : { "A slideshow page", "The picture in a new window", "Nothing", "The caption's link", "The page's slideshow", "A lightbox" })
        expectRadio(albumSheet, QString::fromUtf8(choice));
    // Only the inspector is photographed, not the whole window.
    pictureOf(*inspector, QStringLiteral("photo-album-sheet"));
    // Back on the content tab, so that the album pane is shown when the title is typed again after
    // the save.
    clickTab(window->tabView(), QStringLiteral("content"));

    // --- Saves, one with a comment, and the Versions tab --------------------------------------------
    waitForTheNextSecond();
    // The first save goes through the File menu; the wait ends once the document no longer counts
    // as edited, within 20 s.
    chooseMenuItem(*window, MenuTag::Save);
    ASSERT_TRUE(processEventsUntil([&] { return !document().isDocumentEdited(); }, 20000));
    typeInto(albumPane().albumTitle(), QStringLiteral("On the road again"));
    // A second wait, so that the commented save does not fall in the same second as the first.
    waitForTheNextSecond();
    // The sheet that Save with Comment opens must have that title; the comment is typed and the
    // default button pressed.
    modal.state->sheetAnswer = [](QDialog* sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Save with Comment"));
        return typeAndPressTheDefaultButton(sheet, QStringLiteral("Travel page with its photos"));
    };
    chooseMenuItem(*window, MenuTag::SaveWithComment);
    // The answer is cleared, so that no later sheet is answered with this comment.
    modal.state->sheetAnswer = {};
    clickTab(window->masterTab(), QStringLiteral("Versions"));
    VersionList& versions = *window->versionList();
    QAbstractItemModel& rows = *versions.table()->model();
    // Needs at least three versions: the one from making the site and one for each of the two
    // saves.
    ASSERT_GE(rows.rowCount(), 3) << "the new site's version and one a save";
    // The comment column is found by its identifier, so the check does not depend on where the
    // column sits.
    const int commentColumn = versions.table()->adaptor()->columnWithIdentifier(QStringLiteral("comment"));
    int commented = -1;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.data(rows.index(row, commentColumn), Qt::DisplayRole).toString() == QStringLiteral("Travel page with its photos"))
            commented = row;
    }
    // The commented save was the last one, so its row must come first.
    ASSERT_EQ(commented, 0) << "the newest version comes first, with its comment";
    // Clicks the second row at its first column, so that a version is chosen and Revert is enabled
    // for the picture.
    QTest::mouseClick(versions.table()->viewport(), Qt::LeftButton, {}, versions.table()->visualRect(rows.index(1, 0)).center());
    settle();
    expectLaidOutOnTheScreen(*window);
    EXPECT_EQ(rows.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Version"));
    EXPECT_EQ(rows.headerData(commentColumn, Qt::Horizontal).toString(), QStringLiteral("Comment"));
    expectWhole(versions.table()->horizontalHeader(), QStringLiteral("the table's heading"));
    // Every version's row must lie within the table's viewport, so the picture shows them all.
    for (int row = 0; row < rows.rowCount(); ++row)
        EXPECT_TRUE(versions.table()->viewport()->rect().contains(versions.table()->visualRect(rows.index(row, 0)))) << "version " << row << " is out of sight";
    expectWhole(versions.revertButton(), QStringLiteral("Revert"));
    EXPECT_TRUE(versions.revertButton()->isEnabled());
    picture(*window, QStringLiteral("versions"));

    // --- The Themes tab: the library's first folder and a theme of it -------------------------------------
    clickTab(window->masterTab(), QStringLiteral("Themes"));
    ThemeController& themes = *window->themeController();
    // The library is taken as an XmlBase to reach its children; the first of them is the folder
    // that is opened.
    auto* library = static_cast<XmlBase*>(document().themeLibrary());
    ASSERT_TRUE(library && !library->children().isEmpty()) << "the theme library is filled at the first start";
    // Clicking the folder's row fills the theme grid with that folder's themes.
    clickRow(*themes.localThemeLibrary(), library->children().first().get());
    settle();
    ASSERT_GE(themes.themeViewerList()->numberChildren(), 2) << "the folder shows its themes";
    QZArraySelectView2& themeGrid = *themes.themeViewer();
    // The second theme in the grid is clicked, at the centre of its cell.
    QTest::mouseClick(&themeGrid, Qt::LeftButton, {}, themeGrid.rectOfObjectAtIndex(1).center().toPoint());
    settle();
    EXPECT_FALSE(themes.themeNameField()->text().isEmpty()) << "the chosen theme's name shows";
    expectLaidOutOnTheScreen(*window);
    expectLabel(themes.view(), QStringLiteral("Theme Library"));
    expectLabel(themes.view(), QStringLiteral("Comments"));
    for (const char* title : { "New Folder…", "Import…", "Export…", "Add This Website's Theme", "Cancel", "Use Theme" })
        expectButton(themes.view(), QString::fromUtf8(title));
    EXPECT_TRUE(themeGrid.rect().contains(themeGrid.rectOfObjectAtIndex(1).toRect())) << "the chosen theme is cut";
    picture(*window, QStringLiteral("themes"));
    // Use Theme keeps the site as it was among the versions, then asks; Add adds the theme's templates.
    const int templatesBefore = document().theme()->numberChildren();
    QStringList asked;
    // Every sheet is answered with "Add" and its title noted, so that the check below proves only
    // one sheet was asked.
    modal.state->sheetAnswer = [&](QDialog* sheet) {
        asked.append(sheet->windowTitle());
        return pressButton(sheet, QStringLiteral("Add"));
    };
    clickButton(themes.view(), QStringLiteral("Use Theme"));
    modal.state->sheetAnswer = {};
    // Use Theme must ask exactly once, with the import sheet.
    EXPECT_EQ(asked, QStringList { QStringLiteral("Import Theme") });
    // "Add" adds the theme's templates to those already there, so the count only grows.
    EXPECT_GT(document().theme()->numberChildren(), templatesBefore);
    // After the import the window goes back to its Editing tab.
    EXPECT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Editing"));
    // The list is refreshed, so that the model read below through the reference taken before holds
    // the versions made by Use Theme.
    window->versionList()->refreshFiles();
    ASSERT_GE(rows.rowCount(), 2);
    // Newest first: the import's version, then the autosave made before it.
    EXPECT_EQ(rows.data(rows.index(0, commentColumn), Qt::DisplayRole).toString(), QStringLiteral("Theme imported"));
    EXPECT_EQ(rows.data(rows.index(1, commentColumn), Qt::DisplayRole).toString(), QStringLiteral("autosave before new Theme selected"));

    // --- The Send tab of a new site: its own folder beside it ------------------------------------------
    clickTab(window->masterTab(), QStringLiteral("Send"));
    ExportController& panel = publishPanel();
    // A new site's Send tab starts on the Folder server.
    EXPECT_EQ(panel.exportTab()->selectedIdentifier(), QStringLiteral("folder"));
    // The folder is the site's path without ".lqxl"; the label below must name it and say that the
    // export makes it.
    const QString exported = home() + QStringLiteral("/MyWebsite");
    expectLaidOutOnTheScreen(*window);
    expectTabs(panel.firstTab(), { QStringLiteral("Publish"), QStringLiteral("RSS Feed") });
    expectTabs(panel.exportTab(), { QStringLiteral("WebDAV"), QStringLiteral("Folder"), QStringLiteral("FTP") });
    for (const char* label : { "Server type", "Send", "Language", "Description" })
        expectLabel(panel.exportview(), QString::fromUtf8(label));
    EXPECT_EQ(publishControl<MyPopUpButton>(panel, PublishTag::ServerType)->currentText(), QStringLiteral("Folder"));
    expectRadio(panel.exportview(), QStringLiteral("Only the changes"));
    expectRadio(panel.exportview(), QStringLiteral("Every file"));
    // A new site sends every file; the user chooses to send only the changes from now on.
    auto* sendChoice = publishControl<MyMatrix>(panel, PublishTag::ExportType);
    ASSERT_NE(sendChoice, nullptr);
    // 0 means every file; the click below on "Only the changes" must set it to 1.
    EXPECT_EQ(document().location()->exportType(), 0);
    // Each radio is clicked 8 pixels from its left edge, halfway down, so the click stays within
    // the button's left end.
    for (QRadioButton* radio : sendChoice->findChildren<QRadioButton*>()) {
        if (radio->text() == QStringLiteral("Only the changes"))
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }
    settle();
    EXPECT_EQ(document().location()->exportType(), 1);
    expectLabel(panel.exportview(), QStringLiteral("Export to: ") + exported + QStringLiteral(" (a new folder, made by the export)"));
    for (const char* title : { "New Folder", "Choose Folder…", "Test connection", "Preview", "Cancel", "Export" })
        expectButton(panel.exportview(), QString::fromUtf8(title));
    // Test connection is disabled while the server is a folder.
    EXPECT_FALSE(buttonTitled(panel.exportview(), QStringLiteral("Test connection"))->isEnabled()) << "a folder has no connection to test";
    picture(*window, QStringLiteral("send-folder"));

    // --- Export: the site is built and copied; the panel tells what was published -----------------------------
    const PublishObserver::Ending* published = exportFromTheSendTab();
    // The recorder's story is printed on a failure, to show how far the publication got.
    ASSERT_NE(published, nullptr) << reports.story().toStdString();
    ASSERT_EQ(published->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    // The export must have written the home page and the Travel page's own file into the folder.
    EXPECT_TRUE(QFileInfo(exported + QStringLiteral("/index.html")).isFile());
    EXPECT_TRUE(QFileInfo(exported + QLatin1Char('/') + travel->fileName()).isFile());
    // The export opened the exported home page through the recording handler set in SetUp.
    ASSERT_FALSE(opened.isEmpty()) << "the exported site opens in the browser";
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(exported + QStringLiteral("/index.html")));
    SendPanel& sendPanel = *window->sendPanel();
    settle();
    expectLaidOutOnTheScreen(*window);
    EXPECT_EQ(sendPanel.titleLine()->text(), QStringLiteral("Publication Finished"));
    expectWhole(sendPanel.titleLine(), QStringLiteral("the panel's title"));
    EXPECT_TRUE(sendPanel.status1()->text().startsWith(QStringLiteral("Published "))) << sendPanel.status1()->text().toStdString();
    EXPECT_TRUE(sendPanel.status1()->text().contains(QStringLiteral(" to ") + exported + QStringLiteral(" in "))) << sendPanel.status1()->text().toStdString();
    expectWhole(sendPanel.status1(), QStringLiteral("the panel's line"));
    expectWhole(sendPanel.progressBar(), QStringLiteral("the progress bar"));
    // A publication that finished leaves its progress bar at 100.
    EXPECT_EQ(sendPanel.progressBar()->value(), 100);
    for (QPushButton* button : { sendPanel.detailsButton(), sendPanel.openButton(), sendPanel.cancelButton() })
        expectWhole(button, button->text());
    // Once a publication has finished, the panel's cancel button reads "Close", and Retry is
    // hidden.
    EXPECT_EQ(sendPanel.cancelButton()->text(), QStringLiteral("Close"));
    EXPECT_FALSE(sendPanel.retryButton()->isVisible());
    // Details list the files, one a line.
    QTest::mouseClick(sendPanel.detailsButton(), Qt::LeftButton);
    // Details shows the log of what was sent, one file on each line; its viewport must be at least
    // four lines tall.
    settle();
    expectLaidOutOnTheScreen(*window);
    EXPECT_TRUE(sendPanel.debugView()->isVisible());
    EXPECT_TRUE(sendPanel.debugView()->toPlainText().contains(QStringLiteral("sent index.html ("))) << sendPanel.debugView()->toPlainText().left(2000).toStdString();
    EXPECT_GE(sendPanel.debugView()->viewport()->height(), 4 * sendPanel.debugView()->fontMetrics().lineSpacing());
    picture(*window, QStringLiteral("published"));
    // The panel's line is kept, so that the Activity log can be checked for the same words.
    const QString publishedLine = sendPanel.status1()->text();

    // --- The Activity tab holds the publication's line ---------------------------------------------------
    clickTab(window->masterTab(), QStringLiteral("Activity"));
    // The Activity tab's log must be shown and hold the publication's line word for word.
    expectLaidOutOnTheScreen(*window);
    QPlainTextEdit* activity = window->activityView();
    EXPECT_FALSE(activity->visibleRegion().isEmpty());
    EXPECT_TRUE(activity->toPlainText().contains(publishedLine)) << activity->toPlainText().right(2000).toStdString();
    picture(*window, QStringLiteral("activity"));
    clickTab(window->masterTab(), QStringLiteral("Send"));
    // Close puts the panel away; the server forms below are filled with it hidden.
    QTest::mouseClick(sendPanel.cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(sendPanel.isVisible()) << "Close puts the finished publication away";

    // --- The forms of the other servers, filled as a user fills them (nothing is sent) -------------------------
    clickServerTab(panel, "webdav");
    // Typing into the WebDAV fields makes WebDAV the site's server, and the server type pop-up
    // follows.
    settle();
    typeIntoPublishField(panel, PublishTag::WebDAVUser, QStringLiteral("ann"));
    typeIntoPublishField(panel, PublishTag::WebDAVPassword, QStringLiteral("a secret"));
    typeIntoPublishField(panel, PublishTag::WebDAVAddress, QStringLiteral("https://dav.example.com/ann/site"));
    settle();
    EXPECT_EQ(document().location()->serverType(), XmlLocation::WebDAV);
    EXPECT_EQ(publishControl<MyPopUpButton>(panel, PublishTag::ServerType)->currentText(), QStringLiteral("WebDAV"));
    // Changing the destination shows the notice that the next publication sends everything.
    EXPECT_EQ(panel.notice()->text(), QStringLiteral("The destination changed: the next publication sends the whole site."));
    expectLaidOutOnTheScreen(*window);
    expectWhole(panel.notice(), QStringLiteral("the line about the destination"));
    // The four WebDAV controls are found by their tags and each must be whole.
    for (int tag : { PublishTag::WebDAVUser, PublishTag::WebDAVPassword, PublishTag::WebDAVAddress, PublishTag::WebDAVDigest })
        expectWhole(lq::viewWithTag(panel.exportview(), tag), QStringLiteral("the WebDAV field ") + QString::number(tag));
    for (const char* label : { "User", "Password", "Address" })
        expectLabel(panel.exportTab()->currentWidget(), QString::fromUtf8(label));
    EXPECT_EQ(publishControl<MyCheckBox>(panel, PublishTag::WebDAVDigest)->text(), QStringLiteral("Digest authentication"));
    // Unlike a folder, WebDAV has a connection to test, so the button is enabled.
    EXPECT_TRUE(buttonTitled(panel.exportview(), QStringLiteral("Test connection"))->isEnabled());
    picture(*window, QStringLiteral("send-webdav"));

    clickServerTab(panel, "ftp");
    settle();
    // Item 0 of the type pop-up sets the location's FTP type to 0; item 1, further on, shows
    // "SFTP".
    choosePublishItem(panel, PublishTag::FtpType, 0);
    typeIntoPublishField(panel, PublishTag::FtpServer, QStringLiteral("ftp.example.com"));
    typeIntoPublishField(panel, PublishTag::FtpUser, QStringLiteral("ann"));
    typeIntoPublishField(panel, PublishTag::FtpPassword, QStringLiteral("a secret"));
    typeIntoPublishField(panel, PublishTag::FtpFolder, QStringLiteral("public_html"));
    // Clicked only when not already checked, so that the click turns the default port on rather
    // than off.
    if (!publishControl<MyCheckBox>(panel, PublishTag::FtpDefaultPort)->isChecked())
        QTest::mouseClick(publishControl<MyCheckBox>(panel, PublishTag::FtpDefaultPort), Qt::LeftButton, {}, QPoint(8, 8));
    settle();
    EXPECT_EQ(document().location()->serverType(), XmlLocation::FTPServer);
    EXPECT_EQ(document().location()->ftpType(), 0);
    EXPECT_NE(document().location()->ftpDefault(), 0);
    // With the default port on, the port field is disabled.
    EXPECT_FALSE(lq::viewWithTag(panel.exportview(), PublishTag::FtpPort)->isEnabled()) << "the default port needs none typed";
    expectLaidOutOnTheScreen(*window);
    for (int tag : { PublishTag::FtpServer, PublishTag::FtpUser, PublishTag::FtpPassword, PublishTag::FtpType, PublishTag::FtpPort,
             PublishTag::FtpDefaultPort, PublishTag::FtpFolder })
        expectWhole(lq::viewWithTag(panel.exportview(), tag), QStringLiteral("the FTP field ") + QString::number(tag));
    for (const char* label : { "Server", "User", "Password", "Type", "Port", "Folder on the server" })
        expectLabel(panel.exportTab()->currentWidget(), QString::fromUtf8(label));
    picture(*window, QStringLiteral("send-ftp"));

    // Item 1 of the same pop-up switches the form to SFTP, and the same fields are filled again.
    choosePublishItem(panel, PublishTag::FtpType, 1);
    typeIntoPublishField(panel, PublishTag::FtpServer, QStringLiteral("ssh.example.com"));
    typeIntoPublishField(panel, PublishTag::FtpUser, QStringLiteral("ann"));
    typeIntoPublishField(panel, PublishTag::FtpPassword, QStringLiteral("a secret"));
    typeIntoPublishField(panel, PublishTag::FtpFolder, QStringLiteral("public_html"));
    settle();
    // A nonzero FTP type is the SFTP one, as the pop-up's text confirms.
    EXPECT_NE(document().location()->ftpType(), 0);
    EXPECT_EQ(publishControl<MyPopUpButton>(panel, PublishTag::FtpType)->currentText(), QStringLiteral("SFTP"));
    expectLaidOutOnTheScreen(*window);
    for (int tag : { PublishTag::FtpServer, PublishTag::FtpUser, PublishTag::FtpPassword, PublishTag::FtpType, PublishTag::FtpFolder })
        expectWhole(lq::viewWithTag(panel.exportview(), tag), QStringLiteral("the SFTP field ") + QString::number(tag));
    picture(*window, QStringLiteral("send-sftp"));

    // --- A publication that fails: no FTP server answers on that port ------------------------------------
    choosePublishItem(panel, PublishTag::FtpType, 0);
    // The form is switched back to FTP and aimed at this machine.
    typeIntoPublishField(panel, PublishTag::FtpServer, QStringLiteral("localhost"));
    typeIntoPublishField(panel, PublishTag::FtpUser, QStringLiteral("ann"));
    typeIntoPublishField(panel, PublishTag::FtpPassword, QStringLiteral("a secret"));
    // The default port is turned off, so that the typed port, on which nothing listens, is used.
    if (publishControl<MyCheckBox>(panel, PublishTag::FtpDefaultPort)->isChecked())
        QTest::mouseClick(publishControl<MyCheckBox>(panel, PublishTag::FtpDefaultPort), Qt::LeftButton, {}, QPoint(8, 8));
    const QString port = QString::number(portWithNoServer());
    typeIntoPublishField(panel, PublishTag::FtpPort, port);
    // The same export path is taken as for the folder, but this time it must end as Failed.
    const PublishObserver::Ending* failed = exportFromTheSendTab();
    ASSERT_NE(failed, nullptr) << reports.story().toStdString();
    ASSERT_EQ(failed->outcome, PublishObserver::Outcome::Failed) << reports.story().toStdString();
    settle();
    expectLaidOutOnTheScreen(*window);
    EXPECT_EQ(sendPanel.titleLine()->text(), QStringLiteral("Publication Failed"));
    // The panel's two lines tell what stopped the publication and name the server and port that
    // did not answer.
    EXPECT_EQ(sendPanel.status1()->text(), QStringLiteral("The publication stopped; once the server answers again, Retry sends what did not arrive"));
    EXPECT_EQ(sendPanel.status2()->text(),
        QStringLiteral("No server answered at localhost:") + port + QStringLiteral(": it is stopped or out of reach, or the address or port is wrong."));
    // Each line must be whole, since the failure's text is long.
    for (QLabel* line : { sendPanel.titleLine(), sendPanel.status1(), sendPanel.status2() })
        expectWhole(line, line->text());
    for (QPushButton* button : { sendPanel.detailsButton(), sendPanel.retryButton(), sendPanel.cancelButton() })
        expectWhole(button, button->text());
    EXPECT_EQ(sendPanel.cancelButton()->text(), QStringLiteral("Close"));
    // The same failure line must also be in the document's activity text.
    EXPECT_TRUE(document().activityText().contains(sendPanel.status2()->text())) << "the Activity log tells the failure too";
    // The last picture shows the failed publication's panel.
    picture(*window, QStringLiteral("failed"));
}
