// The application delegate's commands: the new-site panel, the open
// documents' folders, commands without a document, the ruler unit and the
// preferences panel.
#include "document/MyDocument.h"
#include "ui/app/MyDocumentController.h"
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/WWRSSController.h"
#include "model/feed/XmlRSS.h"
#include "support/ScopedServices.h"
#include "support/ui/RecordingEditorPanel.h"
#include "ui/app/StartWindow.h"
#include "ui/widgets/MyButton.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/Alert.h"
#include "platform/Resources.h"
#include "application/MyApplication.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyImageView.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/RulerUnit.h"
#include "pipeline/XmlProcessor.h"
#include "platform/DelayedCall.h"
#include "platform/Exception.h"
#include "ui/widgets/MyTextView.h"
#include "support/LogCapture.h"
#include "support/RecordingStep.h"
#include "support/SiteHelperProcess.h"
#include "support/SmallFilesystem.h"
#include "support/ui/LocalHttpServer.h"
#include "support/EventLoop.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/StarterArchive.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QScrollBar>
#include <QPushButton>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QLayout>
#include <QLineEdit>
#include <QApplication>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Fixture for the controller tests. Each test gets a fresh controller, preferences kept in an INI
// file inside its own temporary folder, and a resource folder that holds a starter archive built
// here. The scripted modal handler records every alert and panel, answering panels with
// panelAnswer and alerts with alertAnswers in turn. Because controller is declared after
// _defaults, it is destroyed first, while the defaults it was built from still exist.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preferences file is new in a fresh temporary folder, so each test starts with no
        // stored keys. ServerAddress, for example, is unset unless a test writes it.
        _defaults = std::make_unique<lq::UserDefaults>(std::make_unique<QSettings>(_folder.path() + QStringLiteral("/prefs.conf"), QSettings::IniFormat));
        controller = std::make_unique<MyDocumentController>(*_defaults, _folder.path());
        // New sites come from a starter archive of our own.
        ASSERT_TRUE(QDir().mkpath(_resources.filePath(QStringLiteral("styles"))));
        // New sites are unpacked from styles/default.qvzip in the resource folder, so that is
        // where this archive is written before the resource folder is pointed here.
        ASSERT_TRUE(writeStarterArchive(_resources.path(), _resources.filePath(QStringLiteral("styles/default.qvzip"))));
        // The resource folder is a process-wide setting, so every later lookup of styles, images
        // or the agreement file reads this temporary folder until TearDown.
        lq::setResourceFolder(_resources.path());
    }
    // Puts the process-wide resource folder back to the test resources, so the next test does not
    // inherit a folder that is about to be deleted.
    void TearDown() override { lq::setResourceFolder(QStringLiteral(LQ_TEST_RESOURCES)); }

    QTemporaryDir _folder;
    QTemporaryDir _resources;
    // Shared by every step of a test. Tests clear alerts or panels before they count them again.
    ScopedModalHandler modal;
    ScopedRecordingPanels panels;
    std::unique_ptr<lq::UserDefaults> _defaults;
    // Declared last so it is destroyed first. The last test relies on this reset to check what a
    // controller leaves pending.
    std::unique_ptr<MyDocumentController> controller;
};

TEST_F(ControllerTest, ANewSiteThatCannotBeUnpackedSaysWhyAndLeavesNoFolder)
{
    // A filesystem of one megabyte, so unpacking a new site can be made to run out of room.
    SmallFilesystem disk(1024 * 1024);
    LQ_REQUIRE_MOUNTED(disk);
    // With only 8 KB left, writing the unpacked site fails part-way, and the system's "No space
    // left on device" reason is what the alert must carry.
    disk.fillLeaving(8 * 1024);
    modal.state->panelAnswer = disk.filePath(QStringLiteral("MyWebsite"));
    // The same command that the next test shows asks through the new-site panel. Here the panel
    // answers a path on the nearly full disk.
    controller->menuClicked(50);
    EXPECT_TRUE(controller->documents().empty());
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Whoops"));
    EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("No space left on device"))) << modal.state->alerts[0].message.toStdString();
    // The created folder takes the name given plus ".lqxl" (as the next test shows), and a failed
    // unpack must remove the part already written.
    EXPECT_FALSE(QFileInfo::exists(disk.filePath(QStringLiteral("MyWebsite.lqxl"))));
}

TEST_F(ControllerTest, NewSiteInAFolderThatIsAlreadyOpenIsRefused)
{
    // The panel answers a name without an extension. The controller appends ".lqxl" to make the
    // site folder checked below.
    modal.state->panelAnswer = _folder.path() + QStringLiteral("/MyWebsite");
    controller->menuClicked(50);
    ASSERT_EQ(controller->documents().size(), 1u);
    const QString made = _folder.path() + QStringLiteral("/MyWebsite.lqxl");
    EXPECT_TRUE(QFileInfo(made + QStringLiteral("/site.xmlbase")).isFile());
    ASSERT_EQ(modal.state->panels.size(), 1);
    EXPECT_EQ(modal.state->panels[0].title, QStringLiteral("Create New Lumenquill Website"));
    EXPECT_EQ(modal.state->panels[0].proposedName, QStringLiteral("MyWebsite"));
    // The new site is also remembered as recent, under its full path with the extension.
    EXPECT_EQ(controller->recentDocuments(), QStringList{made});
    EXPECT_TRUE(modal.state->alerts.isEmpty());

    // panelAnswer still holds the same path, so the second request names the folder of the
    // document already open. It is refused with an alert, and no second document appears.
    controller->menuClicked(50);
    EXPECT_EQ(controller->documents().size(), 1u);
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Whoops"));
    EXPECT_EQ(modal.state->alerts[0].message,
        QStringLiteral("A document with that name is already open.  Close the existing document first to create a new document with that name."));

    // Cancelling the panel does nothing.
    modal.state->panelAnswer.clear();
    controller->menuClicked(50);
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_EQ(modal.state->alerts.size(), 1);
}

TEST_F(ControllerTest, OpenAndRecentSites)
{
    const QString site = _folder.path() + QStringLiteral("/Travel.lqxl");
    {
        // Made in its own scope so the document is written and released before the controller
        // opens the same folder.
        MyDocument document;
        ASSERT_TRUE(document.newDocument(site));
    }
    StartWindow* window = controller->startWindow();
    // Before anything has been opened there is no recent site, so the start window's recent pop-up
    // is disabled.
    EXPECT_FALSE(window->recentPopUp()->isEnabled());
    modal.state->panelAnswer = site;
    // Command 51 with panelAnswer set opens that path as the user's choice from the open panel.
    controller->menuClicked(51);
    ASSERT_EQ(controller->documents().size(), 1u);
    EXPECT_TRUE(window->recentPopUp()->isEnabled());
    // The pop-up lists the site by its folder name without ".lqxl": "Travel.lqxl" shows as
    // "Travel".
    EXPECT_EQ(window->recentPopUp()->itemText(0), QStringLiteral("Travel"));
    // Opening it again keeps the one document.
    EXPECT_TRUE(controller->openDocumentAtPath(site));
    EXPECT_EQ(controller->documents().size(), 1u);

    // A path that does not exist fails with exactly one alert.
    EXPECT_FALSE(controller->openDocumentAtPath(_folder.path() + QStringLiteral("/Nothing.lqxl")));
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Whoops"));
}

TEST_F(ControllerTest, AFolderThatIsNoSiteGivesOneAlertWithTheReason)
{
    // Any alert the document itself might raise is counted too.
    int documentAlerts = 0;
    // Replaces the service alert handler for this scope. Anything the document itself reports is
    // counted here instead of in the modal handler, so the test can tell which part raised the one
    // alert.
    const ScopedServices countedAlerts([&](lq::Services& services) {
        services.alertHandler = [&](const QString&, const QString&, const QString&) { ++documentAlerts; };
    });
    const QString photos = _folder.path() + QStringLiteral("/Photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    // An empty note makes the folder exist and hold something that is not a site. The last check
    // proves the failed open added nothing beside it.
    QFile note(photos + QStringLiteral("/note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    EXPECT_FALSE(controller->openDocumentAtPath(photos));
    // The document reports nothing itself, so the controller's alert below is the only one the
    // user sees.
    EXPECT_EQ(documentAlerts, 0);
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].message,
        QStringLiteral("The website at ") + photos + QStringLiteral(" could not be opened: it holds no Lumenquill website (no site.xmlbase and theme.xmlbase)."));
    // The folder is left as it was.
    EXPECT_EQ(QDir(photos).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("note.txt")});
}

TEST_F(ControllerTest, ASiteOpenInAnotherProgramGivesOneAlertNamingThatProgram)
{
    const QString site = _folder.path() + QStringLiteral("/Shared.lqxl");
    {
        MyDocument document;
        ASSERT_TRUE(document.newDocument(site));
    }
    // A second process that opens the site and holds it until told to go on. Its first output
    // line, "opened", says it holds the site.
    SiteHelperProcess other(QStringLiteral("hold"), site);
    ASSERT_EQ(other.nextLine(), QStringLiteral("opened"));
    EXPECT_FALSE(controller->openDocumentAtPath(site));
    EXPECT_TRUE(controller->documents().empty());
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Whoops"));
    // Only the start is compared, because the message goes on after the process id. The id comes
    // from the helper itself, so the alert must name the very process that holds the site.
    EXPECT_TRUE(modal.state->alerts[0].message.startsWith(
        QStringLiteral("The website at ") + site + QStringLiteral(" could not be opened: it is open in another program: site_helper, process ")
        + QString::number(other.pid())))
        << modal.state->alerts[0].message.toStdString();

    // Once that program has closed it, it opens here.
    other.go();
    ASSERT_TRUE(other.finishedWell());
    EXPECT_TRUE(controller->openDocumentAtPath(site));
    EXPECT_EQ(controller->documents().size(), 1u);
}

TEST_F(ControllerTest, OpeningASiteOpensItsWindowAndClosingItLetsTheSiteGo)
{
    const QString site = _folder.path() + QStringLiteral("/Travel.lqxl");
    {
        MyDocument document;
        ASSERT_TRUE(document.newDocument(site));
    }
    ASSERT_TRUE(controller->openDocumentAtPath(site));
    ASSERT_EQ(controller->documents().size(), 1u);
    // windowOf maps a document to its window. The pointer stays valid only while the document is
    // open.
    MyDocumentWindow* window = controller->windowOf(controller->documents()[0].get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close());
    // The document leaves the controller's list after the close, not during it, so the event loop
    // has to turn until the list is empty.
    ASSERT_TRUE(processEventsUntil([&] { return controller->documents().empty(); }));
    // Closing the window stores its position under DocWindowPos in the preferences.
    EXPECT_TRUE(_defaults->hasKey(QStringLiteral("DocWindowPos")));
    // It opens again.
    EXPECT_TRUE(controller->openDocumentAtPath(site));
    EXPECT_EQ(controller->documents().size(), 1u);
}

TEST_F(ControllerTest, CommandsWithoutADocumentOrServerDoNothingHarmful)
{
    QList<QUrl> opened;
    // Records each URL instead of handing it to the system. Returning true reports the open as
    // done.
    lq::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // Neither command may alert. One needs a document and there is none, the other names no
    // command.
    controller->menuClicked(150);   // a document command with no document
    controller->menuClicked(58);    // no command
    EXPECT_TRUE(modal.state->alerts.isEmpty());

    // With no ServerAddress stored, this command alerts once and opens nothing.
    controller->menuClicked(55);    // no server: the pages are off
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_TRUE(opened.isEmpty());

    // The address is only recorded by the handler above, never fetched, so no server needs to
    // listen there.
    _defaults->setString(QStringLiteral("ServerAddress"), QStringLiteral("http://127.0.0.1:9"));
    controller->menuClicked(55);
    controller->menuClicked(62);
    // The handler is cleared before the check so it does not outlive the captured list it appends
    // to.
    lq::setOpenURLHandler({});
    // Both URLs are built on the stored server address. Each path and query comes from the
    // controller, not from the preferences.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/LQ2Manual/start.php?build=288")),
                          QUrl(QStringLiteral("http://127.0.0.1:9/lqtemplates/"))}));
}

TEST_F(ControllerTest, GrummetsAreRegisteredOnce)
{
    // Registers a ruler unit named "Grummets", which is then found by name through
    // RulerUnit::unitNamed.
    controller->makeGrummets();
    EXPECT_TRUE(controller->grummetsMade());
    const std::optional<RulerUnit> unit = RulerUnit::unitNamed(QStringLiteral("Grummets"));
    ASSERT_TRUE(unit);
    // 100 points make one unit, and stepping down cycles through 0.5 then 0.2.
    EXPECT_DOUBLE_EQ(unit->pointsPerUnit, 100.0);
    EXPECT_EQ(unit->stepDownCycle, (QList<double>{0.5, 0.2}));
}

TEST_F(ControllerTest, PreferencesPanelShowsAndStoresTheChoices)
{
    // The application object is shared by the whole process, so values set here outlive this test.
    MyApplication& app = MyApplication::shared();
    app.setImportCaptions(2);
    app.setCheckForUpdates(1);
    _defaults->setString(QStringLiteral("ServerAddress"), QStringLiteral("http://127.0.0.1:9"));
    controller->showPreferences();
    QDialog* panel = controller->preferencesPanel();
    ASSERT_NE(panel, nullptr);
    // The panel's controls are found by their tags. A tag that names another kind of control makes
    // the cast null, which the ASSERT below catches.
    auto* captions = qobject_cast<MyMatrix*>(lq::viewWithTag(panel, 15));
    auto* updates = qobject_cast<MyCheckBox*>(lq::viewWithTag(panel, 11));
    ASSERT_TRUE(captions && updates);
    // Showing the panel loads the controls from the application's current values: captions 2,
    // updates on.
    EXPECT_EQ(captions->selectedTag(), 2);
    EXPECT_TRUE(updates->isChecked());
    captions->selectCellWithTag(1);
    updates->setChecked(false);
    // donePrefs writes the controls back to the application and the preferences, then hides the
    // panel.
    controller->donePrefs();
    EXPECT_EQ(app.importCaptions(), 1);
    EXPECT_EQ(app.checkForUpdates(), 0);
    EXPECT_FALSE(panel->isVisible());
    // The captions choice is stored under importCaptions as well as kept in the application.
    EXPECT_EQ(_defaults->integerForKey(QStringLiteral("importCaptions")), 1);
    EXPECT_EQ(_defaults->integerForKey(QStringLiteral("Version")), 6);
}

TEST_F(ControllerTest, UpdateCheckIsOffAndDisabledWithoutAServer)
{
    MyApplication& app = MyApplication::shared();
    // The stored choice is "check", but no ServerAddress is set in this test's fresh preferences.
    app.setCheckForUpdates(1);
    controller->showPreferences();
    auto* updates = qobject_cast<MyCheckBox*>(lq::viewWithTag(controller->preferencesPanel(), 11));
    auto* server = qobject_cast<MyTextField*>(lq::viewWithTag(controller->preferencesPanel(), 16));
    ASSERT_TRUE(updates && server);
    // Without a server the update box is shown disabled and unchecked, whatever the stored choice.
    EXPECT_FALSE(updates->isEnabled());
    EXPECT_FALSE(updates->isChecked());
    // Closing the panel keeps the stored choice for when a server is set.
    controller->donePrefs();
    // Closing the panel does not write the box's forced unchecked state over the stored choice,
    // which stays 1.
    EXPECT_EQ(app.checkForUpdates(), 1);

    controller->showPreferences();
    // Typing a server enables the box at once, without closing the panel, and shows the stored
    // choice again. Clearing the field reverses both.
    server->setText(QStringLiteral("http://127.0.0.1:9"));
    EXPECT_TRUE(updates->isEnabled());
    EXPECT_TRUE(updates->isChecked());
    server->clear();
    EXPECT_FALSE(updates->isEnabled());
    EXPECT_FALSE(updates->isChecked());
    controller->donePrefs();
}

TEST_F(ControllerTest, RightToLeftReachesTheEditorsOfEveryOpenWindow)
{
    QList<MyDocumentWindow*> windows;
    // Two sites are made and opened, so the preference has more than one window to reach.
    for (const QString& name : {QStringLiteral("/One.lqxl"), QStringLiteral("/Two.lqxl")}) {
        {
            MyDocument document;
            ASSERT_TRUE(document.newDocument(_folder.path() + name));
        }
        ASSERT_TRUE(controller->openDocumentAtPath(_folder.path() + name));
        windows.append(controller->windowOf(controller->documents().back().get()));
    }
    controller->showPreferences();
    // Tag 13 is the right-to-left box. donePrefs passes its value to the editors of every open
    // window.
    qobject_cast<MyCheckBox*>(lq::viewWithTag(controller->preferencesPanel(), 13))->setChecked(true);
    controller->donePrefs();
    // Resets the shared application value for later tests. The editors' calls were already
    // recorded at donePrefs.
    MyApplication::shared().setEnableRTL(0);
    for (MyDocumentWindow* window : windows) {
        for (EditorKind kind : {EditorKind::Album, EditorKind::Website, EditorKind::Group})
            EXPECT_TRUE(RecordingEditorPanel::of(*window, kind)->calls().contains(QStringLiteral("enableRTL:1")));
        // The PayPal editor is left out: it records no enableRTL:1 call.
        EXPECT_FALSE(RecordingEditorPanel::of(*window, EditorKind::PayPal)->calls().contains(QStringLiteral("enableRTL:1")));
    }
}

// A site whose feed title was saved as "Old" and is now typed as "New" in
// the publish panel's feed settings, unsaved.
MyDocumentWindow* openWithNewFeedTitle(MyDocumentController& controller, const QString& site)
{
    // The site is made only when missing, so calling this again with the same path reopens what
    // earlier steps left on disk.
    if (!QFileInfo::exists(site)) {
        MyDocument document;
        EXPECT_TRUE(document.newDocument(site));
        document.rss()->setTitle(QStringLiteral("Old"));
        // Saved as "Old", so after a close without saving, rereading the site gives "Old".
        EXPECT_TRUE(document.writeWithBackupToFile(site));
    }
    EXPECT_TRUE(controller.openDocumentAtPath(site));
    MyDocumentWindow* window = controller.windowOf(controller.documents().back().get());
    // The feed title field lives in the export controller's feed controller, reached through the
    // window.
    WWRSSController* feed = window->exportController()->rssController();
    feed->titleField()->setText(QStringLiteral("New"));
    // The change handler is called by hand after setText. That call is what marks the window
    // modified, which the next check requires.
    feed->controlTextDidChange();
    EXPECT_TRUE(window->isWindowModified());
    return window;
}

TEST_F(ControllerTest, ClosingAnEditedSiteAsksAboutItsChanges)
{
    const QString site = _folder.path() + QStringLiteral("/Feed.lqxl");
    // Save closes the window once the save is written, without holding it.
    struct Case {
        // Label for SCOPED_TRACE, plus the alert button index chosen. In the button list checked
        // below, 0 is Save, 1 is Don't Save and 2 is Cancel.
        const char* answer;
        int button;
        bool closes;
        // close() returns true only for Don't Save. Save still closes the window, but only after
        // the save is written, so close() itself returns false.
        bool closesAtOnce;
        // The feed title expected on disk once the window has gone.
        QString savedTitle;
    };
    const Case cases[] = {
        {"Cancel", 2, false, false, QStringLiteral("Old")},
        {"Don't Save", 1, true, true, QStringLiteral("Old")},
        {"Save", 0, true, false, QStringLiteral("New")},
    };
    // Each case reopens the same site, so every case must end with the site closed and the title
    // "Old" on disk.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        MyDocumentWindow* window = openWithNewFeedTitle(*controller, site);
        // The modal state is shared across cases, so the count below must start from zero.
        modal.state->alerts.clear();
        modal.state->alertAnswers = {c.button};
        EXPECT_EQ(window->close(), c.closesAtOnce);
        ASSERT_EQ(modal.state->alerts.size(), 1);
        EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Save changes to \"Feed\" before closing?"));
        EXPECT_EQ(modal.state->alerts[0].buttons, (QStringList{"Save", "Don't Save", "Cancel"}));
        // After Cancel the window and the document both stay edited. They are then closed with
        // Don't Save so the next case opens the site afresh.
        if (!c.closes) {
            EXPECT_TRUE(window->isWindowModified());
            EXPECT_TRUE(controller->documents().back()->isDocumentEdited());
            modal.state->alertAnswers = {1};
            ASSERT_TRUE(window->close());
        }
        // The document leaves the list asynchronously, after the save or the discard has finished.
        ASSERT_TRUE(processEventsUntil([&] { return controller->documents().empty(); }));
        MyDocument reopened;
        // Reads the folder as a fresh document to see what was actually written.
        ASSERT_TRUE(reopened.readFromFile(site));
        EXPECT_EQ(reopened.rss()->title(), c.savedTitle);
        // Saved or not, the site is the one on disk again.
        if (c.savedTitle == QStringLiteral("New")) {
            reopened.rss()->setTitle(QStringLiteral("Old"));
            ASSERT_TRUE(reopened.writeWithBackupToFile(site));
        }
    }
}

// After Don't Save the pictures nothing saved names go on another thread:
// the window has gone and the event loop turns meanwhile, the document is
// kept until the sweep has ended, and opening the site again waits for it.
TEST_F(ControllerTest, AfterDontSaveThePicturesGoAsideAndAnOpenOfTheSiteWaitsForThem)
{
    const QString site = _folder.path() + QStringLiteral("/Sweep.lqxl");
    MyDocumentWindow* window = openWithNewFeedTitle(*controller, site);
    // A raw pointer into the controller's list. It is used only before the close, and the
    // controller keeps the document while its sweep runs.
    MyDocument* document = controller->documents().back().get();
    // What an import never saved left behind.
    const QString unused = site + QStringLiteral("/pictures/image900.jpg");
    {
        // A picture file in the site that no saved version names, so the sweep after Don't Save
        // must move it aside.
        QFile file(unused);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a picture nothing saved names");
    }
    // The sweep thread blocks on this future before reading the saved versions. The test releases
    // it only when it wants the sweep to go on.
    std::promise<void> letGo;
    const std::shared_future<void> held = letGo.get_future().share();
    // Atomic because the hook sets it on the sweep thread while the main thread polls it.
    std::atomic<bool> reading { false };
    document->setBeforeReadingAside([&] {
        reading = true;
        held.wait();
    });
    modal.state->alerts.clear();
    modal.state->alertAnswers = {1};
    // Don't Save closes at once. The window and the list entry go while the sweep is still blocked
    // in the hook.
    EXPECT_TRUE(window->close());
    // Both must hold: the list is already empty and the sweep has reached its hook. Otherwise the
    // later open could run before the sweep had even started.
    ASSERT_TRUE(processEventsUntil([&] { return controller->documents().empty() && reading.load(); }));
    EXPECT_TRUE(QFileInfo::exists(unused)) << "nothing goes before the versions are read";

    // The reading goes on from another thread once the open has returned,
    // or after a while: an open that waits for the sweep returns after it.
    std::atomic<bool> openReturned { false };
    // Releases the sweep once the open below has returned, or after 200 ticks of 10 ms, so the
    // test cannot hang. An open that waits for the sweep can return only after this release, by
    // which time the file has gone.
    std::thread later([&letGo, &openReturned] {
        for (int tick = 0; tick < 200 && !openReturned; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        letGo.set_value();
    });
    // Runs on the main thread while the sweep is still held.
    const bool opened = controller->openDocumentAtPath(site);
    // Read before the flag is set, so it records the state at the moment the open returned.
    const bool goneAtTheOpen = !QFileInfo::exists(unused);
    openReturned = true;
    // Joined before the checks, so the promise is set and the thread has finished before the
    // objects its lambdas capture go out of scope.
    later.join();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(goneAtTheOpen) << "the open came after the sweep";
    // Don't Save kept the title on disk, "Old", and the reopened site shows it.
    EXPECT_EQ(controller->documents().back()->rss()->title(), QStringLiteral("Old"));
    ASSERT_TRUE(controller->windowOf(controller->documents().back().get())->close());
    ASSERT_TRUE(processEventsUntil([&] { return controller->documents().empty(); }));
}

TEST_F(ControllerTest, UnchangedSiteClosesWithoutAQuestionAndCtrlSSavesFromAnyTab)
{
    MyDocumentWindow* window = openWithNewFeedTitle(*controller, _folder.path() + QStringLiteral("/Keys.lqxl"));
    window->setMainTab(QStringLiteral("Activity"));
    window->activateWindow();
    // The keyboard shortcut only reaches a window that is active, so the test waits for activation
    // before sending Ctrl+S.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Sent to the Activity tab's view, to show the save shortcut works away from the editing tab.
    QTest::keyClick(window->activityView(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(controller->documents().back()->isDocumentEdited());
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(_folder.path() + QStringLiteral("/Keys.lqxl")));
    EXPECT_EQ(reopened.rss()->title(), QStringLiteral("New"));
    window->setMainTab(QStringLiteral("Editing"));
    // Once saved, nothing is unsaved, so closing asks nothing and returns true.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(modal.state->alerts.isEmpty());
}

TEST_F(ControllerTest, QuittingAsksEachEditedWindowInTurn)
{
    // Quitting asks wherever a window stands, the Send tab included.
    openWithNewFeedTitle(*controller, _folder.path() + QStringLiteral("/One.lqxl"))->setMainTab(QStringLiteral("Send"));
    openWithNewFeedTitle(*controller, _folder.path() + QStringLiteral("/Two.lqxl"));
    openWithNewFeedTitle(*controller, _folder.path() + QStringLiteral("/Three.lqxl"));
    // Don't Save for the first, Cancel for the second: quitting stops there.
    modal.state->alertAnswers = {1, 2};
    // A cancelled question stops quitting and returns false. Three's window is left open, edited.
    EXPECT_FALSE(controller->closeAllDocuments());
    ASSERT_EQ(modal.state->alerts.size(), 2);
    EXPECT_TRUE(modal.state->alerts[0].title.contains(QStringLiteral("\"One\"")));
    EXPECT_TRUE(modal.state->alerts[1].title.contains(QStringLiteral("\"Two\"")));
    // One closes after the question, asynchronously, leaving Two and Three.
    ASSERT_TRUE(processEventsUntil([&] { return controller->documents().size() == 2u; }));

    // Asked again, both are saved and quitting may go on.
    modal.state->alerts.clear();
    // Save for both remaining windows, so every question is answered and quitting may go on.
    modal.state->alertAnswers = {0, 0};
    EXPECT_TRUE(controller->closeAllDocuments());
    EXPECT_EQ(modal.state->alerts.size(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return controller->documents().empty(); }));
    MyDocument three;
    ASSERT_TRUE(three.readFromFile(_folder.path() + QStringLiteral("/Three.lqxl")));
    // Three was saved on the second round, so its new title is on disk.
    EXPECT_EQ(three.rss()->title(), QStringLiteral("New"));
}

TEST_F(ControllerTest, TheApplicationCommandsOfADocumentWindowReachTheController)
{
    MyDocumentWindow* window = openWithNewFeedTitle(*controller, _folder.path() + QStringLiteral("/Menus.lqxl"));
    // The resource folder is this test's temporary one, so the icon the about box loads has to be
    // copied in first.
    ASSERT_TRUE(QDir().mkpath(_resources.filePath(QStringLiteral("images"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LQ_TEST_RESOURCES "/images/lumenquill.png"), _resources.filePath(QStringLiteral("images/lumenquill.png"))));
    window->menuItem(MenuTag::About)->trigger();
    ASSERT_NE(controller->aboutBox(), nullptr);
    EXPECT_TRUE(controller->aboutBox()->isVisible());
    QStringList texts;
    for (const QLabel* label : controller->aboutBox()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Build 288")));
    // The application's icon heads the box.
    const auto* icon = controller->aboutBox()->findChild<MyImageView*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->image().isNull());
    // The grab is kept among the test artefacts to look at. No check depends on it.
    controller->aboutBox()->grab().save(testArtefactsFolder() + QStringLiteral("/about-box.png"));
    controller->aboutBox()->hide();

    window->menuItem(MenuTag::Preferences)->trigger();
    EXPECT_TRUE(controller->preferencesPanel()->isVisible());
    controller->preferencesPanel()->hide();

    // Opening from the window's menu asks where, as from the start window.
    modal.state->panels.clear();
    // The window's Open item asks through the same panel as the start window's.
    window->menuItem(MenuTag::Open)->trigger();
    ASSERT_EQ(modal.state->panels.size(), 1);
    EXPECT_EQ(modal.state->panels[0].title, QStringLiteral("Open Lumenquill Website"));

    // Close from the menu asks about the changes like any close.
    modal.state->alertAnswers = {1};
    window->menuItem(MenuTag::Close)->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return controller->documents().empty(); }));
    // The last alert is the close question. Earlier alerts in this test are not cleared.
    EXPECT_TRUE(modal.state->alerts.last().title.contains(QStringLiteral("\"Menus\"")));
}

TEST_F(ControllerTest, TheStartWindowOffersCheckForUpdatesOnlyWithAServerAndFitsItsRows)
{
    StartWindow* window = controller->startWindow();
    window->show();
    // Waits until the window is exposed, so its children have real geometry for the check below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    MyButton* check = window->checkForUpdatesButton();
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isVisibleTo(window));

    // Every row, with the layout's margins around them, is inside the window.
    const auto fits = [window] {
        QRect rows;
        for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(window))
                rows |= child->geometry();
        }
        const QMargins margins = window->layout()->contentsMargins();
        return QRect(QPoint(0, 0), window->size()).contains(rows.marginsAdded(margins)) && window->height() >= window->sizeHint().height();
    };
    EXPECT_TRUE(fits());

    // A server set in the preferences brings the command; taken away, it goes.
    for (const QString& server : {QStringLiteral("http://127.0.0.1:9/"), QString()}) {
        controller->showPreferences();
        auto* field = qobject_cast<QLineEdit*>(lq::viewWithTag(controller->preferencesPanel(), 16));
        ASSERT_NE(field, nullptr);
        field->setText(server);
        controller->donePrefs();
        // Lets the start window apply the new setting and redo its layout before it is measured.
        QApplication::processEvents();
        EXPECT_EQ(check->isVisibleTo(window), !server.isEmpty()) << server.toStdString();
        EXPECT_TRUE(fits()) << server.toStdString();
    }
}

TEST_F(ControllerTest, CheckForUpdatesIsACommandThatSaysWhatTheServerAnswers)
{
    LocalHttpServer server;
    // The server's output is printed when it failed to start, and it is later searched for the
    // request line.
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    _defaults->setString(QStringLiteral("ServerAddress"), server.address());
    MyDocumentWindow* window = openWithNewFeedTitle(*controller, _folder.path() + QStringLiteral("/Updates.lqxl"));
    // The start window's button carries the same tag as the menu command, so both lead to the same
    // check.
    QAbstractButton* startButton = qobject_cast<QAbstractButton*>(lq::viewWithTag(controller->startWindow(), MenuTag::CheckForUpdates));
    ASSERT_NE(startButton, nullptr);
    QAction* menuItem = window->menuItem(MenuTag::CheckForUpdates);
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->text(), QStringLiteral("Check for Updates…"));

    // Asked for, the check always answers: the same build, or the text of a newer one.
    const struct {
        const char* reply;
        const char* message;
    } cases[] = {{"288\n", "Lumenquill is up to date"}, {"289\nVersion 289 has a new slideshow.\n", "Version 289 has a new slideshow."}};
    for (const auto& c : cases) {
        server.serve(QStringLiteral("versions/lqupdates2.php"), QByteArray(c.reply));
        // Each reply is asked for twice, once from the start window's button and once from the
        // window's menu, and each must produce the alert.
        for (const std::function<void()>& ask : std::initializer_list<std::function<void()>> {
                 [&] { startButton->click(); }, [&] { menuItem->trigger(); }}) {
            modal.state->alerts.clear();
            ask();
            // The answer comes back over the network, so the loop turns for up to 15 seconds until
            // an alert appears.
            ASSERT_TRUE(processEventsUntil([&] { return !modal.state->alerts.isEmpty(); }, 15000)) << c.reply;
            EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Version check"));
            EXPECT_EQ(modal.state->alerts[0].message, QString::fromUtf8(c.message));
        }
    }
    EXPECT_TRUE(server.output().contains(QStringLiteral("GET /versions/lqupdates2.php?y=288 ")));
}

TEST_F(ControllerTest, TheAboutBoxShowsTheAgreementAndOpensItInTheSystemsReader)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(LQ_TEST_RESOURCES "/SLA.rtf"), _resources.filePath(QStringLiteral("SLA.rtf"))));
    QList<QUrl> opened;
    lq::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    controller->menuClicked(MenuTag::About);
    // Opening the about box loads the agreement from SLA.rtf in the resource folder into a
    // read-only view.
    ASSERT_NE(controller->agreementView(), nullptr);
    const QString agreement = controller->agreementView()->toPlainText();
    EXPECT_TRUE(agreement.startsWith(QStringLiteral("Lumenquill licence agreement\n"))) << qPrintable(agreement);
    EXPECT_TRUE(agreement.contains(QStringLiteral("without any warranty")));
    EXPECT_TRUE(controller->agreementView()->isReadOnly());
    // It opens at its beginning.
    EXPECT_EQ(controller->agreementView()->verticalScrollBar()->value(), 0);
    controller->aboutBox()->grab().save(testArtefactsFolder() + QStringLiteral("/about-box-agreement.png"));

    QPushButton* open = nullptr;
    // The button is found by its label, since it has no tag to look it up by.
    for (QPushButton* button : controller->aboutBox()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Open Agreement…"))
            open = button;
    }
    ASSERT_NE(open, nullptr);
    open->click();
    lq::setOpenURLHandler({});
    ASSERT_EQ(opened.size(), 1);
    // The handler received the copied agreement as a local file URL, so the system's reader is
    // asked to open that very file.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(_resources.filePath(QStringLiteral("SLA.rtf"))));
    // Escape closes the box.
    QTest::keyClick(controller->aboutBox(), Qt::Key_Escape);
    EXPECT_FALSE(controller->aboutBox()->isVisible());
}

TEST_F(ControllerTest, TheApplicationsQueueRunsEachStepInOrderWithoutADocumentAndLogsAFailedOne)
{
    LogCapture log;
    QStringList ran;
    // A script whose steps add "<name><number>" to the list; the step of the failing number raises.
    const auto script = [&](const QString& name, int steps, int failing = 0) {
        auto processor = XmlProcessor::create();
        for (int number = 1; number <= steps; ++number) {
            auto step = RecordingStep::create({});
            // Each step checks that it runs with no document and with the script as its parent.
            // raw and owner are captured as plain pointers, used only while the script exists.
            step->body = [&ran, name, number, failing, raw = step.get(), owner = processor.get()] {
                EXPECT_EQ(raw->document(), nullptr);
                EXPECT_EQ(raw->parent(), owner);
                ran.append(name + QString::number(number));
                if (number == failing)
                    throw lq::Exception(QStringLiteral("NSRangeException"), QStringLiteral("index 7 beyond bounds"));
                return false;
            };
            processor->addChild(step);
        }
        return processor;
    };
    // The queue is drained when no script is left and no turn is pending.
    const auto drained = [&] { return processEventsUntil([&] { return controller->processors().isEmpty() && !controller->processorArmed(); }); };

    // Nothing, or a script without steps, is not queued.
    controller->startProcessor(nullptr);
    controller->startProcessor(XmlProcessor::create());
    EXPECT_TRUE(controller->processors().isEmpty());
    EXPECT_FALSE(controller->processorArmed());

    controller->startProcessor(script(QStringLiteral("a"), 3, 2));
    controller->startProcessor(script(QStringLiteral("b"), 2));
    ASSERT_TRUE(drained());
    // The failure in a2 does not stop the rest: a3 still runs, and then the whole of b.
    EXPECT_EQ(ran, (QStringList {"a1", "a2", "a3", "b1", "b2"}));
    const int error = int(log.lines.indexOf(QStringLiteral("**** ERROR ****")));
    ASSERT_GE(error, 0) << qPrintable(log.lines.join(QLatin1Char('\n')));
    // The failure is logged as a marker line, followed by a line with the exception's name and
    // text.
    EXPECT_EQ(log.lines.value(error + 1), QStringLiteral("processor error: NSRangeException: index 7 beyond bounds"));

    // Stopping cancels the next turn and keeps the script; the next start runs it first.
    ran.clear();
    controller->startProcessor(script(QStringLiteral("c"), 1));
    // Stopping disarms the pending turn but keeps c in the queue.
    controller->stopProcessor();
    EXPECT_FALSE(controller->processorArmed());
    EXPECT_EQ(controller->processors().size(), 1);
    controller->startProcessor(script(QStringLiteral("d"), 1));
    ASSERT_TRUE(drained());
    // The next start arms again, and c runs before d in queue order.
    EXPECT_EQ(ran, (QStringList {"c1", "d1"}));

    // A controller that goes with a turn pending leaves nothing behind to run.
    controller->startProcessor(script(QStringLiteral("e"), 1));
    ASSERT_TRUE(controller->processorArmed());
    // Kept only as a key for pendingCalls, after the controller is gone. It is never dereferenced.
    const void* gone = controller.get();
    controller.reset();
    // Destroying the controller with a turn armed leaves no call for it with the "processor:"
    // prefix, so nothing runs on the freed controller.
    EXPECT_EQ(lq::pendingCalls(gone, QStringLiteral("processor:")), 0);
}

} // namespace
