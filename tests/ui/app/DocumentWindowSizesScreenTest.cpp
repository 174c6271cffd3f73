// The document window on a laptop's screen, on a real X display (Xvfb):
// a new user's site (the shipped starter, with a group and a photo added
// through the navigator and the album pane) in a window that fills a
// 1024 × 700 or a 1280 × 720 screen. Every tab and every pane is shown in
// turn (Editing with each pane and its Layout and Preview, Activity,
// Versions, Themes, Send with each server type), first as the window
// opens, then with the publication panel's Details open after a Cancel and
// after a failure; each time the window keeps the screen's size, and no
// control is cut, squashed or over another (layoutFaults). At the window's
// own first size, the navigator keeps the room its buttons and page names
// need beside every pane, and the Pages table shows every row beside the
// publication panel. Pictures of every view are kept in the build folder's
// "test-artefacts" (window-<size>-<state>-<view>.png, window-default-*.png).
#include "ui/app/ExportController.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/SendPanel.h"
#include "ui/app/ThemeController.h"
#include "ui/app/ThemeLibrary.h"
#include "ui/editors/QZNavViewer.h"
#include "ui/editors/XmlOutlineView.h"
#include "templates/XmlStyleSheet.h"
#include "ui/widgets/MyTextView.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "ui/editors/panes/QZWebsiteEditor.h"
#include "ui/editors/iphoto/PhotoLibraryServices.h"
#include "ui/editors/iphoto/iPhoto.h"
#include "ui/layout/LayoutServices.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/MyTabView.h"
#include "application/MyApplication.h"
#include "document/MyDocument.h"
#include "model/files/XmlFiles.h"
#include "model/files/XmlStandAloneFiles.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlTrash.h"
#include "platform/SupportPaths.h"
#include "platform/Workspace.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "support/EventLoop.h"
#include "support/HelperTools.h"
#include "support/RecordingPublishObserver.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/TestServers.h"
#include "support/ui/LayoutFaults.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/OutlineRows.h"
#include "support/ui/PublishPanelHands.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/SheetButtons.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QSplitter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The most a window may ask of the height of a 1366 × 768 screen whose
// desktop keeps a panel or two and the window's title bar.
constexpr int tallestLeastHeight = 650;

struct ScreenSize {
    const char* name;
    QSize size;
};
const ScreenSize screenSizes[] { { "1024x700", QSize(1024, 700) }, { "1280x720", QSize(1280, 720) } };

// What the window is looked at in: one of its tabs or panes, shown the way
// a user shows it.
struct View {
    QString name;
    std::function<void()> show;
};

class DocumentWindowSizesScreenTest : public ::testing::Test {
protected:
    // The program's own layout editor and photo library in every window.
    const ScopedServices programServices { [](lq::Services& services) {
        lq::registerPhotoLibraryServices(services, MyApplication::shared());
        lq::registerLayoutServices(services);
    } };

    void SetUp() override
    {
        if (!runningOnXvfb())
            return;
        ASSERT_TRUE(work.isValid());
        oldHome = qgetenv("HOME");
        for (const char* made : { "Desktop", "Documents", "Pictures", "Sites" })
            ASSERT_TRUE(QDir().mkpath(home() + QLatin1Char('/') + QLatin1String(made)));
        qputenv("HOME", home().toUtf8());
        useBuiltHelperTools();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        // The theme library the program fills at its first start.
        ASSERT_EQ(ThemeLibrary::seedThemeLibrary(lq::supportFolder(), ThemeLibrary::defaultArchive()), ThemeLibrary::SeedResult::Unpacked);
        ASSERT_TRUE(document.newDocument(home() + QStringLiteral("/MyWebsite.lqxl"))) << document.lastError().toStdString();
    }
    void TearDown() override
    {
        if (!runningOnXvfb())
            return;
        if (window)
            window->sender()->removeObserver(&reports);
        window.reset();
        lq::setOpenURLHandler({});
        qputenv("HOME", oldHome);
    }

    QString home() const { return work.filePath(QStringLiteral("home")); }

    // The window, at its first size or the one given, shown at the screen's corner.
    void openWindow(QSize size = QSize())
    {
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        window->sender()->addObserver(&reports);
        if (size.isValid())
            window->resize(size);
        window->move(0, 0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }
    // The layouts' requests and the repaints they ask for, handled.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            QTest::qWait(20);
        }
    }

    XmlHomePage& homePage() { return *document.site()->homepage(); }
    QZNavViewer& navigator() { return *dynamic_cast<QZNavViewer*>(window->panel(EditorKind::Navigator)); }
    XmlOutlineView& outline() { return *navigator().outline(); }
    ExportController& publishPanel() { return *window->exportController(); }
    SendPanel& sendPanel() { return *window->sendPanel(); }
    std::shared_ptr<XmlAlbum> page(const QString& name)
    {
        for (const XmlBasePtr& item : document.webItems()) {
            if (item->name() == name)
                return std::dynamic_pointer_cast<XmlAlbum>(item);
        }
        return nullptr;
    }

    // The "iPhoto Library" row of the navigator.
    XmlBase* iPhotoRow()
    {
        for (const XmlBasePtr& child : document.site()->children()) {
            if (dynamic_cast<iPhoto*>(child.get()))
                return child.get();
        }
        return nullptr;
    }

    void clickTab(MyTabView* tabs, const QString& identifier)
    {
        const int index = tabs->indexOfTabViewItemWithIdentifier(identifier);
        ASSERT_GE(index, 0) << identifier.toStdString();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->selectedIdentifier(), identifier);
    }
    void clickButton(QWidget* in, const QString& title)
    {
        QPushButton* button = buttonTitled(in, title);
        ASSERT_NE(button, nullptr) << title.toStdString();
        ASSERT_TRUE(button->isVisible()) << title.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // The element's pane on the Editing tab, chosen in the navigator (from
    // the HTML or PayPal pane, back to the regular panes first).
    void showPane(XmlBase* element)
    {
        clickTab(window->masterTab(), QStringLiteral("Editing"));
        clickTab(window->tabView(), QStringLiteral("content"));
        for (EditorKind kind : { EditorKind::Html, EditorKind::PayPal }) {
            auto* pane = window->panel(kind)->superView();
            if (pane->isVisible())
                clickButton(pane, kind == EditorKind::Html ? QStringLiteral("Site Settings") : QStringLiteral("Album Page"));
        }
        clickRow(outline(), element);
        // The iPhoto row shows the window's own photo library.
        if (dynamic_cast<iPhoto*>(element))
            ASSERT_TRUE(window->panel(EditorKind::IPhoto)->superView()->isVisible());
        else
            ASSERT_EQ(window->currentObject().get(), element);
        settle();
    }
    void showSendTab(const char* server, int ftpType = 0)
    {
        clickTab(window->masterTab(), QStringLiteral("Send"));
        clickServerTab(publishPanel(), server);
        if (qstrcmp(server, "ftp") == 0)
            choosePublishItem(publishPanel(), PublishTag::FtpType, ftpType);
        settle();
    }

    // A group added with the navigator's button and a photo added to the
    // photo page with its pane's "Add Photos…", as a user adds them.
    void addAGroupAndAPhoto()
    {
        showPane(&homePage());
        clickButton(&navigator(), QStringLiteral("Add Group"));
        ASSERT_FALSE(homePage().childrenOfType<XmlGroup>().empty());
        group = homePage().childrenOfType<XmlGroup>().front();
        photos = page(QStringLiteral("Photos"));
        ASSERT_NE(photos, nullptr);
        showPane(photos.get());
        const QString picture = work.filePath(QStringLiteral("harbour.jpg"));
        writeAll(picture, jpegBytes(1200, 900, QColor(40, 90, 160)));
        modal.state->filesPanelAnswer = { picture };
        clickButton(window->panel(EditorKind::Album)->superView(), QStringLiteral("Add Photos…"));
        ASSERT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }, 120000));
        ASSERT_FALSE(photos->childrenOfType<XmlPhoto>().empty());
        photo = photos->childrenOfType<XmlPhoto>().front();
    }

    // Every tab and pane a user meets, in the order a user might walk them.
    QList<View> views()
    {
        return {
            { QStringLiteral("editing-site-settings"), [this] { showPane(&homePage()); } },
            { QStringLiteral("editing-html"),
                [this] {
                    showPane(&homePage());
                    clickButton(window->panel(EditorKind::Website)->superView(), QStringLiteral("Edit HTML..."));
                } },
            { QStringLiteral("editing-album"), [this] { showPane(photos.get()); } },
            { QStringLiteral("editing-paypal"),
                [this] {
                    showPane(photos.get());
                    clickButton(window->panel(EditorKind::Album)->superView(), QStringLiteral("PayPal"));
                } },
            { QStringLiteral("editing-group"), [this] { showPane(group.get()); } },
            { QStringLiteral("editing-photo"), [this] { showPane(photo.get()); } },
            { QStringLiteral("editing-trash"), [this] { showPane(document.site()->trash()); } },
            { QStringLiteral("editing-files"), [this] { showPane(document.site()->files()); } },
            { QStringLiteral("editing-iphoto"), [this] { showPane(iPhotoRow()); } },
            { QStringLiteral("editing-layout"),
                [this] {
                    showPane(photos.get());
                    clickTab(window->tabView(), QStringLiteral("layout"));
                    settle();
                } },
            { QStringLiteral("editing-preview"),
                [this] {
                    showPane(photos.get());
                    clickTab(window->tabView(), QStringLiteral("preview"));
                    settle();
                } },
            { QStringLiteral("activity"), [this] { clickTab(window->masterTab(), QStringLiteral("Activity")); } },
            { QStringLiteral("versions"), [this] { clickTab(window->masterTab(), QStringLiteral("Versions")); } },
            { QStringLiteral("themes"),
                [this] {
                    clickTab(window->masterTab(), QStringLiteral("Themes"));
                    // The library's first folder, its themes shown.
                    auto* library = static_cast<XmlBase*>(document.themeLibrary());
                    ASSERT_TRUE(library && !library->children().isEmpty());
                    clickRow(*window->themeController()->localThemeLibrary(), library->children().first().get());
                } },
            { QStringLiteral("send-mac"), [this] { showSendTab("mac"); } },
            { QStringLiteral("send-webdav"), [this] { showSendTab("webdav"); } },
            { QStringLiteral("send-ftp"), [this] { showSendTab("ftp", 0); } },
            { QStringLiteral("send-sftp"), [this] { showSendTab("ftp", 1); } },
            { QStringLiteral("send-folder"), [this] { showSendTab("folder"); } },
        };
    }

    void picture(const QString& name)
    {
        settle();
        const QString file = testArtefactsFolder() + QStringLiteral("/window-") + name + QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }

    // Each view shown in the window at the screen's size: the window keeps
    // that size, asks no more height than a laptop's screen has, and shows
    // every control whole; open Details keep four lines of the tools' talk.
    void walk(const ScreenSize& screen, const QString& state)
    {
        for (const View& view : views()) {
            const QString name = QLatin1String(screen.name) + QLatin1Char('-') + state + QLatin1Char('-') + view.name;
            SCOPED_TRACE(name.toStdString());
            view.show();
            if (::testing::Test::HasFatalFailure())
                return;
            picture(name);
            EXPECT_EQ(window->size(), screen.size);
            EXPECT_LE(window->minimumSizeHint().height(), tallestLeastHeight);
            const QStringList faults = layoutFaults(*window);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            // Every pane fits the width the navigator leaves it.
            auto* paneArea = qobject_cast<QScrollArea*>(window->splitView()->widget(1));
            EXPECT_NE(paneArea, nullptr) << "the pane does not scroll";
            if (paneArea)
                EXPECT_FALSE(paneArea->horizontalScrollBar()->isVisible()) << "the pane scrolls across";
            if (sendPanel().detailsButton()->isChecked()) {
                QPlainTextEdit* details = sendPanel().debugView();
                EXPECT_TRUE(details->isVisible());
                EXPECT_GE(details->viewport()->height(), 4 * details->fontMetrics().lineSpacing());
            }
        }
    }

    // A publication to the WebDAV server with the user's account and the
    // password given, as typed on the Send tab; its ending.
    const PublishObserver::Ending* publishToWebDAV(const testservers::WebDAVServer& server, const QString& password, PublishObserver* watcher = nullptr)
    {
        showSendTab("webdav");
        typeIntoPublishField(publishPanel(), PublishTag::WebDAVUser, QStringLiteral("tester"));
        typeIntoPublishField(publishPanel(), PublishTag::WebDAVPassword, password);
        typeIntoPublishField(publishPanel(), PublishTag::WebDAVAddress, server.url() + QStringLiteral("/site"));
        if (watcher)
            window->sender()->addObserver(watcher);
        const qsizetype endings = reports.endings.size();
        QTest::mouseClick(buttonTitled(publishPanel().exportview(), QStringLiteral("Export")), Qt::LeftButton);
        const bool ended = reports.waitForEnding(endings, 300000);
        if (watcher)
            window->sender()->removeObserver(watcher);
        return ended ? reports.lastEnding() : nullptr;
    }
    void openDetails()
    {
        if (!sendPanel().detailsButton()->isChecked())
            QTest::mouseClick(sendPanel().detailsButton(), Qt::LeftButton);
        ASSERT_TRUE(sendPanel().debugView()->isVisible());
        settle();
    }

    QTemporaryDir work;
    QByteArray oldHome;
    ScopedModalHandler modal;
    MyDocument document;
    RecordingPublishObserver reports;
    std::unique_ptr<MyDocumentWindow> window;
    std::shared_ptr<XmlGroup> group;
    std::shared_ptr<XmlAlbum> photos;
    std::shared_ptr<XmlPhoto> photo;
};

class WindowOnALaptopScreenTest : public DocumentWindowSizesScreenTest, public ::testing::WithParamInterface<ScreenSize> { };

} // namespace

// The window filling the screen: every view as the window opens, then with
// Details open after a cancelled publication and after a failed one.
TEST_P(WindowOnALaptopScreenTest, EveryTabAndPaneShowsWholeWithAndWithoutDetails)
{
    const ScreenSize screen = GetParam();
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb(QStringLiteral("%1x%2x24").arg(screen.size.width()).arg(screen.size.height())));
        return;
    }
    testservers::WebDAVServer server;
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    // A site that published to .Mac still has its tab.
    document.location()->setServerType(XmlLocation::MacAccount);
    openWindow(screen.size);
    ASSERT_EQ(QApplication::primaryScreen()->size(), screen.size);
    addAGroupAndAPhoto();
    if (HasFatalFailure())
        return;
    walk(screen, QStringLiteral("opened"));

    EscapeWhileSending escape;
    escape.window = window.get();
    const PublishObserver::Ending* cancelled = publishToWebDAV(server, QStringLiteral("secret"), &escape);
    ASSERT_TRUE(cancelled) << reports.story().toStdString();
    ASSERT_EQ(cancelled->outcome, PublishObserver::Outcome::Cancelled) << reports.story().toStdString();
    openDetails();
    walk(screen, QStringLiteral("cancelled"));
    clickButton(&sendPanel(), QStringLiteral("Close"));

    const PublishObserver::Ending* failed = publishToWebDAV(server, QStringLiteral("not the password"));
    ASSERT_TRUE(failed) << reports.story().toStdString();
    ASSERT_EQ(failed->outcome, PublishObserver::Outcome::Failed) << reports.story().toStdString();
    openDetails();
    walk(screen, QStringLiteral("failed"));
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOnALaptopScreenTest, ::testing::ValuesIn(screenSizes),
    [](const ::testing::TestParamInfo<ScreenSize>& info) { return std::string("At") + info.param.name; });

// At the window's first size, the navigator beside each pane shows its
// buttons and every page's name whole; after a publication, the panel
// under the tabs leaves the site settings' Pages table room for every row.
TEST_F(DocumentWindowSizesScreenTest, TheNavigatorAndThePagesTableKeepTheirRoomAtTheFirstSize)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    const QString destination = home() + QStringLiteral("/Sites/published");
    ASSERT_TRUE(QDir().mkpath(destination));
    openWindow();
    addAGroupAndAPhoto();
    if (HasFatalFailure())
        return;
    for (const View& view : views()) {
        if (!view.name.startsWith(QStringLiteral("editing-")) || view.name == QStringLiteral("editing-layout") || view.name == QStringLiteral("editing-preview"))
            continue;
        SCOPED_TRACE(view.name.toStdString());
        view.show();
        picture(QStringLiteral("default-") + view.name);
        outline().expandObject(photos.get());
        settle();
        for (const QString& title : { QStringLiteral("Add Page"), QStringLiteral("Add Group") }) {
            QPushButton* button = buttonTitled(&navigator(), title);
            ASSERT_NE(button, nullptr);
            QStringList faults;
            layoutfaults::checkButton(button, title, faults);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(navigator().rect().contains(button->geometry().translated(button->parentWidget()->mapTo(&navigator(), QPoint(0, 0)))))
                << title.toStdString() << " is cut by the navigator";
        }
        // Every row's name is whole in sight: the rows need no more width than the outline shows.
        EXPECT_GE(outline().viewport()->width(), static_cast<QAbstractItemView&>(outline()).sizeHintForColumn(0)) << "the navigator is " << navigator().width() << " px wide";
        EXPECT_EQ(outline().horizontalScrollBar()->maximum(), 0);
    }

    // A publication to a folder: the panel under the tabs tells it and stays.
    showSendTab("folder");
    document.location()->setExportFolder(destination);
    publishPanel().updateGUI();
    const qsizetype endings = reports.endings.size();
    clickButton(publishPanel().exportview(), QStringLiteral("Export"));
    ASSERT_TRUE(reports.waitForEnding(endings, 300000)) << reports.story().toStdString();
    ASSERT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    ASSERT_TRUE(sendPanel().isVisible());
    showPane(&homePage());
    picture(QStringLiteral("default-site-settings-after-a-publication"));
    auto* pages = window->panel(EditorKind::Website)->superView()->findChild<MyTableView*>();
    ASSERT_NE(pages, nullptr);
    ASSERT_GE(pages->model()->rowCount(), 3);
    EXPECT_EQ(pages->verticalScrollBar()->maximum(), 0) << "the Pages table scrolls in " << pages->viewport()->height() << " px";
    for (int row = 0; row < pages->model()->rowCount(); ++row) {
        const QRect seen = pages->visualRect(pages->model()->index(row, 0));
        EXPECT_TRUE(pages->viewport()->rect().contains(seen)) << "row " << row << " at " << seen.y() << ", the table shows " << pages->viewport()->height() << " px";
        EXPECT_TRUE((QRegion(seen) - pages->viewport()->visibleRegion()).isEmpty()) << "row " << row << " is out of the window's sight";
    }
}

// A site of 300 pages at 1024 × 700: the site settings pane scrolls as one
// area, the Pages table inside it showing every row and scrolling none
// itself (the keyboard's move to the last row scrolls the pane to it), and
// the footer above it keeps the room of several lines of text.
TEST_F(DocumentWindowSizesScreenTest, TheSiteSettingsOfAManyPagedSiteScrollAsOneAreaWithARoomyFooter)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb(QStringLiteral("1024x700x24")));
        return;
    }
    const std::shared_ptr<XmlAlbum> like = page(QStringLiteral("About"));
    ASSERT_NE(like, nullptr);
    while (document.webItems().size() < 300) {
        auto added = XmlAlbum::create();
        homePage().addChild(added);
        added->newDocument();
        added->setName(QStringLiteral("Page %1").arg(document.webItems().size()));
        added->setTemplate(like->getTemplate<XmlStyleSheet>().get());
    }
    openWindow(QSize(1024, 700));
    showPane(&homePage());
    picture(QStringLiteral("1024x700-300-pages-site-settings"));
    auto* pane = qobject_cast<QZWebsiteEditor*>(window->panel(EditorKind::Website)->superView());
    ASSERT_NE(pane, nullptr);
    MyTableView* pages = pane->navTable();
    ASSERT_EQ(pages->model()->rowCount(), 300);
    auto* area = qobject_cast<QScrollArea*>(window->splitView()->widget(1));
    ASSERT_NE(area, nullptr);

    // One scrolling area: the pane's, not the table's.
    EXPECT_EQ(pages->verticalScrollBar()->maximum(), 0) << "the table scrolls its rows in " << pages->viewport()->height() << " px";
    EXPECT_TRUE(pages->viewport()->rect().contains(pages->visualRect(pages->model()->index(299, 0))));
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    const QStringList faults = layoutFaults(*window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    // The footer shows several lines.
    MyTextView* footer = pane->footerArea()->view();
    EXPECT_GE(footer->viewport()->height(), 4 * footer->fontMetrics().lineSpacing()) << "the footer is " << footer->height() << " px high";

    // The keyboard moves to the last page: the pane scrolls to show it.
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualRect(pages->model()->index(0, 0)).center());
    QTest::keyClick(pages, Qt::Key_End, Qt::ControlModifier);
    settle();
    ASSERT_EQ(pages->currentIndex().row(), 299);
    const QRect last = pages->visualRect(pages->currentIndex());
    const QRect shown(pages->viewport()->mapTo(area->viewport(), last.topLeft()), last.size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << "the last page is at " << shown.y() << " of " << area->viewport()->height() << " px";
    picture(QStringLiteral("1024x700-300-pages-last-row"));
}

