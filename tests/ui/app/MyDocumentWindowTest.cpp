// The document window: its tabs, the close protocol, editor switching over
// the stand-in panels and the edited mark.
#include "document/MyDocument.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/VersionList.h"
#include "document/LayoutControllerBase.h"
#include "support/ScopedServices.h"
#include "support/ui/RecordingEditorPanel.h"
#include "model/files/XmlFiles.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlTrash.h"
#include "theme/XmlTheme.h"
#include "templates/XmlStyleSheet.h"
#include "pipeline/XmlProcessor.h"
#include "pipeline/ProcessorQueue.h"
#include "platform/UserDefaults.h"
#include "ui/widgets/MyTabView.h"
#include "support/EventLoop.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/StarterArchive.h"

#include <QAction>
#include <QKeySequence>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QAction>
#include <QKeySequence>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds, through RecordingEditorPanel::of, the recorded panel the window holds for one editor
// kind. A test can then read the document it was given, its call list and its superView.
RecordingEditorPanel* stub(MyDocumentWindow& window, EditorKind kind)
{
    return RecordingEditorPanel::of(window, kind);
}

// Gives a tab view's identifiers in tab order, taken from a fixed set of eight names. For each
// index it keeps the name whose index is that one, so a tab named outside the set adds nothing and
// the list can be shorter than count(). For content, layout and preview at 0, 1 and 2, the result
// is those three in that order.
QStringList identifiers(MyTabView* tabs)
{
    QStringList ids;
    for (int i = 0; i < tabs->count(); ++i) {
        // The index loop is the outer one, so the result follows the tabs' order rather than the
        // order of this list.
        for (const char* id : {"Editing", "Activity", "Versions", "Themes", "Send", "content", "layout", "preview"}) {
            if (tabs->indexOfTabViewItemWithIdentifier(QString::fromLatin1(id)) == i)
                ids.append(QString::fromLatin1(id));
        }
    }
    return ids;
}

// A site document made from a starter archive the test writes, with or
// without one album page under the home page.
class DocumentWindowTest : public ::testing::Test {
protected:
    // Builds the document first and the window last. The starter archive is written and unpacked
    // into Site.lqxl, the optional steps change the site, and the change count is cleared. Only
    // then is the window made, so every test starts on an unedited document whose window saw the
    // final tree.
    void open(bool withPage, bool dropTemp = false)
    {
        ASSERT_TRUE(work.isValid());
        const QString archive = work.filePath(QStringLiteral("default.qvzip"));
        ASSERT_TRUE(writeStarterArchive(work.path(), archive, false));
        ASSERT_TRUE(document.newDocumentFromArchive(work.filePath(QStringLiteral("Site.lqxl")), archive));
        if (dropTemp) {
            // Without its "temp" folder the site is rebuilt after opening.
            ASSERT_TRUE(QDir(work.filePath(QStringLiteral("Site.lqxl/temp"))).removeRecursively());
            // The site is read again from disk after the deletion. The next assertion stops the
            // test unless that read flagged the rebuild, which MissingCachesOfferTheRebuild
            // depends on.
            ASSERT_TRUE(document.readFromFile(work.filePath(QStringLiteral("Site.lqxl"))));
            ASSERT_TRUE(document.siteNeedsRebuild());
        }
        if (withPage) {
            // The album goes first under the home page and is kept in the fixture, so tests can
            // select it, give it children or delete them.
            album = XmlAlbum::create();
            document.site()->homepage()->insertChildAtIndex(album, 0);
        }
        // Cleared after the album is inserted, so neither the new site nor the added page leaves
        // the window marked as modified. SuppressedChangesNeverMarkTheWindow starts from that
        // unmarked state.
        document.clearChangeCount();
        // The defaults live in an INI file inside the temporary folder. What the window writes on
        // close, such as DocWindowPos, can be checked through defaults and goes away with the
        // folder.
        defaults = std::make_unique<lq::UserDefaults>(std::make_unique<QSettings>(work.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat));
        window = std::make_unique<MyDocumentWindow>(document, defaults.get());
    }

    // Removed with the fixture, taking the site, its archive and the preferences file with it.
    QTemporaryDir work;
    // Its state records each alert shown and holds the answer the tests set before triggering one.
    ScopedModalHandler modal;
    ScopedRecordingPanels panels;
    MyDocument document;
    // Null unless open(true) was called.
    std::shared_ptr<XmlAlbum> album;
    std::unique_ptr<lq::UserDefaults> defaults;
    // Declared last, so it is destroyed before the defaults and the document it was built on.
    std::unique_ptr<MyDocumentWindow> window;
};

TEST_F(DocumentWindowTest, TabsAndFirstPanel)
{
    open(false);
    EXPECT_EQ(identifiers(window->masterTab()), (QStringList{"Editing", "Activity", "Versions", "Themes", "Send"}));
    EXPECT_EQ(identifiers(window->tabView()), (QStringList{"content", "layout", "preview"}));
    // The home page's site panel was given the document, then loaded.
    RecordingEditorPanel* site = stub(*window, EditorKind::Website);
    EXPECT_EQ(site->document(), window.get());
    EXPECT_TRUE(site->calls().contains(QStringLiteral("loadEditor")));
    // Type 0 is the home page's; PanelsFollowTheCurrentObject comes back to it after the deleted
    // photo.
    EXPECT_EQ(window->currentType(), 0);
    EXPECT_EQ(window->lastEditView(), site->superView());
    // A new window starts in test mode; LayoutTabLeavesTestMode shows the layout tab turning it
    // off.
    EXPECT_TRUE(document.testMode());
    // The snapshot of the new site shows in the Versions tab.
    EXPECT_EQ(window->versionList()->controller().numberOfRows(), 1);
}

TEST_F(DocumentWindowTest, CloseFromAnotherTabFirstReturnsToEditing)
{
    open(false);
    window->show();
    window->setMainTab(QStringLiteral("Activity"));
    // The first close is refused: it only brings Editing forward and stores no window position.
    // The second close, made from Editing, succeeds and saves DocWindowPos.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Editing"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(defaults->hasKey(QStringLiteral("DocWindowPos")));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(defaults->hasKey(QStringLiteral("DocWindowPos")));
}

TEST_F(DocumentWindowTest, CloseInTheSendTabClosesTheDocumentAskingAboutItsChanges)
{
    open(false);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->setMainTab(QStringLiteral("Send"));
    // A single change is enough for the document to count as edited, and that is what makes Close
    // ask before it goes.
    document.updateChangeCount(0);
    ASSERT_TRUE(document.isDocumentEdited());

    // File ▸ Close (Ctrl+W) asks about the changes; Cancel keeps the window
    // where it was.
    QAction* close = nullptr;
    // Takes the last action whose shortcut equals the platform's standard Close sequence. The
    // assertion after the loop fails the test if none has it.
    for (QAction* action : window->findChildren<QAction*>())
        if (action->shortcut() == QKeySequence(QKeySequence::Close))
            close = action;
    ASSERT_NE(close, nullptr);
    modal.state->alertAnswer = 2;
    close->trigger();
    // One alert, a visible window and the Send tab still chosen show three things. Cancel kept the
    // document, asked only once, and did not move to Editing the way a close from Activity does.
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Save changes to \"Site\" before closing?"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Send"));

    // Don't Save closes it at once.
    modal.state->alertAnswer = 1;
    close->trigger();
    // The count reaching two shows the second Close asked again, since Cancel left the changes
    // unsaved.
    EXPECT_EQ(modal.state->alerts.size(), 2);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DocumentWindowTest, LayoutAndPreviewNeedAPage)
{
    open(false);
    window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("layout"));
    // Choosing layout on a site without an album raises one Error alert, and the selection returns
    // to content. Preview is turned away the same way with a second alert.
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Error"));
    EXPECT_EQ(modal.state->alerts[0].message,
        QStringLiteral("There are no webpages in the website.  Add a webpage before Previewing or editing Template"));
    EXPECT_EQ(window->tabView()->selectedIdentifier(), QStringLiteral("content"));
    window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("preview"));
    EXPECT_EQ(modal.state->alerts.size(), 2);
    EXPECT_EQ(window->tabView()->selectedIdentifier(), QStringLiteral("content"));
}

TEST_F(DocumentWindowTest, LayoutTabLeavesTestMode)
{
    open(true);
    window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("layout"));
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    EXPECT_EQ(window->tabView()->selectedIdentifier(), QStringLiteral("layout"));
    // Layout turns test mode off and preview turns it back on, so the mode follows the tab last
    // chosen.
    EXPECT_FALSE(document.testMode());
    window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("preview"));
    EXPECT_TRUE(document.testMode());
}

TEST_F(DocumentWindowTest, SuppressedChangesNeverMarkTheWindow)
{
    open(false);
    EXPECT_FALSE(window->isWindowModified());
    // The calls nest: after two with true and one with false, suppression is still in force. The
    // change that follows is therefore dropped rather than marking the window.
    document.falseAlarm(true);
    document.falseAlarm(true);
    document.falseAlarm(false);
    document.updateChangeCount(0);
    EXPECT_FALSE(window->isWindowModified());
    // This false ends the suppression. The change dropped earlier stays dropped, and only a new
    // change afterwards marks the window.
    document.falseAlarm(false);
    EXPECT_FALSE(window->isWindowModified());   // the dropped change is not replayed
    document.updateChangeCount(0);
    EXPECT_TRUE(window->isWindowModified());
}

TEST_F(DocumentWindowTest, PanelsFollowTheCurrentObject)
{
    open(true);
    XmlSite* site = document.site();
    // The photo is placed inside the album, so choosing it keeps the album as currentAlbum.
    auto photo = XmlPhoto::create();
    album->insertChildAtIndex(photo, 0);

    // Each object has a type number the window reports. Here the album is 1, the photo 3, the
    // trash 4, the home page 0 and the files 6.
    window->setCurrentObject(album.get());
    EXPECT_EQ(window->currentType(), 1);
    EXPECT_EQ(window->currentAlbum(), album.get());
    EXPECT_EQ(window->lastEditView(), stub(*window, EditorKind::Album)->superView());

    // PayPal is the album's alternate panel; a photo resets the flag.
    window->switchToPayPalEditor();
    // The PayPal switch sets currentEditor to 1. Choosing the photo brings it back to 0, so the
    // album shows its regular panel when chosen again.
    EXPECT_EQ(window->currentEditor(), 1);
    EXPECT_EQ(window->lastEditView(), stub(*window, EditorKind::PayPal)->superView());
    window->setCurrentObject(photo.get());
    EXPECT_EQ(window->currentType(), 3);
    EXPECT_EQ(window->currentEditor(), 0);
    EXPECT_EQ(window->currentAlbum(), album.get());
    window->setCurrentObject(album.get());
    EXPECT_EQ(window->lastEditView(), stub(*window, EditorKind::Album)->superView());

    // The home page keeps the flag; the trash clears it.
    window->setCurrentObject(site->homepage());
    window->switchToHTMLEditor();
    EXPECT_EQ(window->lastEditView(), stub(*window, EditorKind::Html)->superView());
    window->setCurrentObject(site->trash());
    EXPECT_EQ(window->currentType(), 4);
    window->setCurrentObject(site->homepage());
    EXPECT_EQ(window->lastEditView(), stub(*window, EditorKind::Website)->superView());

    // An object without a panel empties the area and keeps the type.
    window->setCurrentObject(site->files());
    EXPECT_EQ(window->currentType(), 6);
    window->setCurrentObject(site);
    EXPECT_EQ(window->lastEditView(), nullptr);
    EXPECT_EQ(window->currentType(), 6);
    // While the panel area is empty for the site, the navigator is still told to select the site
    // by its UUID.
    EXPECT_TRUE(stub(*window, EditorKind::Navigator)->calls().contains(QStringLiteral("selectObject:") + site->UUID()));

    // A deleted photo falls back to the home page.
    window->setCurrentObject(photo.get());
    album->removeChild(photo.get());
    // The test lets go of its own handle on the photo after removing it. The window must then
    // report the home page and type 0.
    photo.reset();
    EXPECT_EQ(window->currentObject().get(), site->homepage());
    EXPECT_EQ(window->currentType(), 0);
}

TEST_F(DocumentWindowTest, MenuStateComesFromTheRegularPanelsOnly)
{
    open(true);
    window->setCurrentObject(album.get());
    // Menu tag 200 answers 0 with the album's regular panel. It answers -1 with the PayPal panel
    // or with the trash chosen.
    EXPECT_EQ(window->getMenuItemState(200), 0);
    window->switchToPayPalEditor();
    EXPECT_EQ(window->getMenuItemState(200), -1);
    window->setCurrentObject(document.site()->trash());
    EXPECT_EQ(window->getMenuItemState(200), -1);
}

TEST_F(DocumentWindowTest, MissingCachesOfferTheRebuild)
{
    int builds = 0;
    // The build service is swapped for one that counts calls and runs its continuation at once.
    // The guard is in place before open, so the window's start uses it.
    const ScopedServices countedBuilds([&](lq::Services& services) {
        services.siteBuilder = [&](MyDocument&, std::function<void()> then) {
            ++builds;
            then();
        };
    });
    open(false, true);
    // No alert appears during open itself. The rebuild offer arrives later through the event loop,
    // within 10 seconds here, and the build runs exactly once.
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    EXPECT_TRUE(processEventsUntil([&] { return !modal.state->alerts.isEmpty(); }, 10000));
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Rebuild Website"));
    EXPECT_EQ(modal.state->alerts[0].message,
        QStringLiteral("Lumenquill has detected your site needs to be rebuilt - this will optimize your file and correct any errors."));
    EXPECT_EQ(builds, 1);
}

TEST_F(DocumentWindowTest, ActivityTabShowsTheLog)
{
    open(false);
    document.addActivityString(QStringLiteral("Sent index.html"));
    // The log reaches the Activity view through the event loop, so the text is polled for up to 5
    // seconds instead of read right away.
    EXPECT_TRUE(processEventsUntil([&] { return window->activityView()->toPlainText().contains(QStringLiteral("Sent index.html")); }, 5000));
}

// A long session's Activity log keeps its newest lines: past its bound the
// oldest go, whole lines at a time, and the tab shows the newest, its last
// line in sight.
TEST_F(DocumentWindowTest, TheActivityLogKeepsItsNewestLinesAndTheTabShowsThem)
{
    open(false);
    window->setMainTab(QStringLiteral("Activity"));
    const QString filler(200, QLatin1Char('-'));
    // Each line is "line N ", 200 dashes and a newline, a little over 200 characters. Writing 2 ×
    // activityKept ÷ 200 lines therefore puts more than twice the bound into the log and forces
    // trimming.
    const int lines = static_cast<int>(2 * ProcessorQueue::activityKept / filler.size());
    for (int line = 0; line < lines; ++line) {
        document.addActivityString(QStringLiteral("line %1 ").arg(line) + filler);
        // The window takes the log as the queue tells it, now and then.
        if (line % 500 == 0)
            QApplication::processEvents();
    }
    const QString last = QStringLiteral("line %1 ").arg(lines - 1) + filler;
    const QString& kept = document.activityText();
    EXPECT_LE(kept.size(), ProcessorQueue::activityKept);
    EXPECT_GE(kept.size(), ProcessorQueue::activityKept / 2);
    // The prefix check shows the cut fell on a line boundary. On failure the first 80 characters
    // are printed.
    EXPECT_TRUE(kept.startsWith(QStringLiteral("line "))) << kept.left(80).toStdString();
    EXPECT_TRUE(kept.endsWith(last + QLatin1Char('\n')));
    EXPECT_FALSE(kept.contains(QStringLiteral("line 0 ")));
    // The view is compared with the document's text with whitespace trimmed at both ends. Its
    // scroll bar must then sit at its maximum, so the last line shows.
    ASSERT_TRUE(processEventsUntil([&] { return window->activityView()->toPlainText().trimmed() == kept.trimmed(); }, 5000));
    const QScrollBar* down = window->activityView()->verticalScrollBar();
    EXPECT_EQ(down->value(), down->maximum());
}

TEST_F(DocumentWindowTest, StatusLineGoesWhenTheBuildEnds)
{
    open(true);
    const QString folder = work.filePath(QStringLiteral("Site.lqxl"));
    // A processor script that writes a.html and b.html under homepage and carries a status text,
    // parsed with rootDir set to the site folder. The cast gives null if the XML does not yield an
    // XmlProcessor.
    auto script = std::dynamic_pointer_cast<XmlProcessor>(XmlBase::createWithXmlRootDir(
        QStringLiteral("<QZprocessor rootDir=\"") + folder + QStringLiteral("\" status=\"Creating HTML for page1.html\">"
                                                                         "<QZcreate dir=\"homepage\" filename=\"a.html\">a</QZcreate>"
                                                                         "<QZcreate dir=\"homepage\" filename=\"b.html\">b</QZcreate></QZprocessor>"),
        QString()));
    ASSERT_TRUE(script);
    // The same run is made with content and then with preview chosen, so the status line and
    // progress bar must clear in both.
    for (const char* tab : {"content", "preview"}) {
        SCOPED_TRACE(tab);
        window->tabView()->selectTabViewItemWithIdentifier(QString::fromLatin1(tab));
        // Each pass starts the processor with the result of copyWithZone rather than the parsed
        // script itself.
        document.startProcessor(std::dynamic_pointer_cast<XmlProcessor>(script->copyWithZone()));
        // Idle alone is not enough: the queue must also be disarmed before the status line is
        // checked.
        ASSERT_TRUE(processEventsUntil([&] { return document.queue().isIdle() && !document.queue().isArmed(); }, 10000));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/homepage/b.html")));
        EXPECT_FALSE(window->statusLine()->text().contains(QStringLiteral("Creating HTML"))) << window->statusLine()->text().toStdString();
        EXPECT_TRUE(window->progressBarHidden());
        EXPECT_TRUE(window->statusLine()->isHidden());
        // Removing b.html makes the existence check on the next pass prove that run wrote it
        // again.
        QFile::remove(folder + QStringLiteral("/homepage/b.html"));
    }
}

// A layout editor that notes every call the window and the document make.
class RecordingLayout : public LayoutControllerBase {
public:
    void addTrackingDataForObjectDataRect(const QString& uuid, const QString& data, const lq::Rect& rect) override
    {
        note(QStringLiteral("add ") + uuid + QLatin1Char(' ') + data + QLatin1Char(' ') + rect.toString());
    }
    void clearTrackingDataForObject(const QString& uuid) override { note(QStringLiteral("clear ") + uuid); }
    void clearTrackingData() override { note(QStringLiteral("clearAll")); }
    void redisplayRect(const lq::Rect& rect) override { note(QStringLiteral("redisplay ") + rect.toString()); }
    lq::PreviewView* getWidgetView(int number) override
    {
        note(QStringLiteral("widget ") + QString::number(number));
        return nullptr;
    }
    // The index is stored, not noted, and starts at -1. setGlobalIndex leaves no entry in calls,
    // which is why the document test expects none for it.
    int globalIndex() const override { return index; }
    void setGlobalIndex(int value) override { index = value; }
    void setPreviewPageIndex(const QString& page, int value) override
    {
        note(QStringLiteral("show ") + page + QLatin1Char(' ') + QString::number(value));
    }
    void activateTab(bool testMode) override { note(QStringLiteral("activate ") + QString::number(testMode)); }
    void focusCanvas() override { note(QStringLiteral("focus")); }
    void saveEdits() override { note(QStringLiteral("saveEdits")); }
    void refreshEditor() override { note(QStringLiteral("refresh")); }
    void layoutViewSelectedObjectRefresh() override { note(QStringLiteral("selectedObjectRefresh")); }
    void updateTemplateSelector() override { note(QStringLiteral("templates")); }
    void showThemesTemplates() override { note(QStringLiteral("theme's templates")); }
    void enableRTL(int flag) override { note(QStringLiteral("rtl ") + QString::number(flag)); }
    void compactUI(bool compact) override { note(QStringLiteral("compact ") + QString::number(compact)); }
    // No template is ever returned.
    std::shared_ptr<XmlStyleSheet> getTemplate() override { return nullptr; }

    void note(const QString& call) { calls.append(call); }
    QStringList calls;
    int index = -1;
};

class WindowWithLayoutTest : public DocumentWindowTest {
protected:
    // Member initialisation puts this override in place when the fixture is built, before open()
    // creates the window that calls the factory.
    const ScopedServices recordingLayouts { [this](lq::Services& services) {
        services.layoutFactory = [this](MyDocumentWindow&) {
            auto made = std::make_unique<RecordingLayout>();
            // The raw pointer is kept before ownership leaves in the returned unique_ptr. It stays
            // null until a window asks for a layout.
            layout = made.get();
            return made;
        };
    } };

    // The calls since the last look.
    QStringList taken()
    {
        // Copies the calls and then clears them, so each check sees only what happened since the
        // previous taken().
        QStringList calls = layout->calls;
        layout->calls.clear();
        return calls;
    }

    RecordingLayout* layout = nullptr;
};

TEST_F(WindowWithLayoutTest, TabsDriveTheLayoutEditor)
{
    open(true);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(window->layout(), layout);
    EXPECT_EQ(document.layout(), layout);
    // "rtl 0" is among the calls made while the window was built.
    EXPECT_TRUE(layout->calls.contains(QStringLiteral("rtl 0")));
    window->setCurrentObject(album.get());
    // Choosing the album and discarding its calls leaves only the tab switch's calls to compare.
    taken();

    const QString show = QStringLiteral("show ") + album->UUID() + QStringLiteral(" -1");
    window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("layout"));
    EXPECT_FALSE(document.testMode());
    // Saving the panel writes what the inspector holds first, every time;
    // the canvas of the tab chosen takes the keys.
    const QString focus = QStringLiteral("focus");
    // Switching to layout gives saveEdits twice, compact 1 once, then show and focus. Switching on
    // to preview gives the same sequence without compact.
    EXPECT_EQ(taken(), (QStringList {QStringLiteral("saveEdits"), QStringLiteral("compact 1"), QStringLiteral("saveEdits"), show, focus}));

    window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("preview"));
    EXPECT_TRUE(document.testMode());
    EXPECT_EQ(taken(), (QStringList {QStringLiteral("saveEdits"), QStringLiteral("saveEdits"), show, focus}));

    // A refresh reaches the layout while it is shown, and only then.
    window->refreshEditor();
    EXPECT_EQ(taken(), (QStringList {QStringLiteral("refresh")}));
    window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("content"));
    taken();
    window->refreshEditor();
    EXPECT_TRUE(taken().isEmpty());

    window->show();
    taken();
    // A resize while shown yields selectedObjectRefresh; the calls from show() itself were cleared
    // just before.
    window->resize(window->width() + 50, window->height() + 40);
    EXPECT_TRUE(taken().contains(QStringLiteral("selectedObjectRefresh")));
}

TEST_F(WindowWithLayoutTest, TheDocumentPassesCanvasRequestsOn)
{
    open(true);
    taken();
    // Each of these reaches the layout once, in the order made. setGlobalIndex and globalIndex go
    // through the stored index instead of the call list.
    document.addTrackingDataForObjectDataRect(QStringLiteral("A1"), QStringLiteral("link"), lq::Rect(1, 2, 3, 4));
    document.clearTrackingDataForObject(QStringLiteral("A1"));
    document.clearTrackingData();
    document.redisplayRect(lq::Rect(5, 6, 7, 8));
    document.layoutViewSelectedObjectRefresh();
    EXPECT_EQ(document.getWidgetView(3), nullptr);
    document.setGlobalIndex(2);
    EXPECT_EQ(document.globalIndex(), 2);
    EXPECT_EQ(taken(), (QStringList {
                           QStringLiteral("add A1 link ") + lq::Rect(1, 2, 3, 4).toString(),
                           QStringLiteral("clear A1"),
                           QStringLiteral("clearAll"),
                           QStringLiteral("redisplay ") + lq::Rect(5, 6, 7, 8).toString(),
                           QStringLiteral("selectedObjectRefresh"),
                           QStringLiteral("widget 3"),
                       }));

    // A page element asks to show a page; nothing stands for the default album.
    document.selectWebPageIndex(album.get(), 4);
    // A null element with -1 shows the site's default album at -1, as the expected list below
    // spells out.
    document.selectWebPageIndex(nullptr, -1);
    const XmlBasePtr first = document.site()->defaultAlbum();
    EXPECT_EQ(taken(), (QStringList {QStringLiteral("show ") + album->UUID() + QStringLiteral(" 4"),
                           QStringLiteral("show ") + first->UUID() + QStringLiteral(" -1")}));

    // The end of in-place editing reloads the current panel, not the whole window.
    window->setCurrentObject(album.get());
    RecordingEditorPanel* albumPanel = stub(*window, EditorKind::Album);
    // Loads are counted first, so the loads from setCurrentObject don't count. The end of in-place
    // editing must add exactly one load and leave the album current.
    const qsizetype loads = albumPanel->calls().count(QStringLiteral("loadEditor"));
    document.layoutDidContentEditing();
    EXPECT_EQ(albumPanel->calls().count(QStringLiteral("loadEditor")), loads + 1);
    EXPECT_EQ(window->currentObject().get(), album.get());

    // A revert brings new trees: the template list shows the new theme.
    const QFileInfoList snapshots = QDir(work.filePath(QStringLiteral("Site.lqxl/revert"))).entryInfoList({QStringLiteral("*.qvzip")});
    ASSERT_FALSE(snapshots.isEmpty());
    taken();
    ASSERT_TRUE(document.revertFromFile(snapshots.first().absoluteFilePath()));
    EXPECT_TRUE(taken().contains(QStringLiteral("templates")));

    // Without its window the document passes nothing on.
    window.reset();
    EXPECT_EQ(document.layout(), nullptr);
    document.clearTrackingData();
    EXPECT_EQ(document.globalIndex(), -1);
}

TEST_F(DocumentWindowTest, PagesUsingATemplateAndTheNavigatorsWidth)
{
    open(true);
    auto sheet = XmlStyleSheet::create();
    // The sheet's number 7 is matched against each page's template number. Album and group both at
    // 7 give 2, moving the group to 3 gives 1, and no sheet gives 0.
    sheet->setTemplateSeqNum(7);
    auto group = XmlGroup::create();
    document.site()->homepage()->insertChildAtIndex(group, 1);
    album->setTemplateNum(7);
    group->setTemplateNum(7);
    EXPECT_EQ(window->numPagesUsingStylesheet(sheet.get()), 2);
    group->setTemplateNum(3);
    EXPECT_EQ(window->numPagesUsingStylesheet(sheet.get()), 1);
    EXPECT_EQ(window->numPagesUsingStylesheet(nullptr), 0);

    window->resize(1000, 700);
    window->show();
    QSplitter* split = window->splitView();
    split->setSizes({800, 200});
    // setSizes alone does not emit splitterMoved, so the signal is sent by hand for the window to
    // apply its limits.
    Q_EMIT split->splitterMoved(800, 1);
    // With 800 of 1000 asked for, the first pane is held to at most half the splitter's width plus
    // one. Asking for 10 leaves it at 100 or more.
    EXPECT_LE(split->sizes()[0], split->width() / 2 + 1);
    split->setSizes({10, 990});
    EXPECT_GE(split->sizes()[0], 100);
}

} // namespace
