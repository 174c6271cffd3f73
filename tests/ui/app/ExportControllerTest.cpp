// The publish panel: its tagged controls store the destination, it hands
// the uploader what to send, refuses the home and Desktop folders, and
// forgets the last published tree when the destination moves.
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "ui/app/FSBrowser.h"
#include "document/MyDocument.h"
#include "ui/app/MyDocumentWindow.h"
#include "model/site/XmlDescription.h"
#include "model/site/XmlHomePage.h"
#include "templates/XmlStyleSheet.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/Workspace.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/MyTextField.h"
#include "publish/XmlLocation.h"
#include "application/MyApplication.h"
#include "support/EventLoop.h"
#include "support/RecordingPublishObserver.h"
#include "support/HelperTools.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"
#include "support/ui/ScriptedModalHandler.h"
#include "platform/SupportPaths.h"
#include "support/SmallFilesystem.h"
#include "support/TestServers.h"
#include "publish/DestinationRecords.h"
#include "publish/SendController.h"
#include "publish/XmlD.h"
#include "ui/app/SendPanel.h"
#include "support/ui/FakeSender.h"
#include "support/ui/GridPictures.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/SheetButtons.h"
#include "support/ui/StarterArchive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ExportControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        oldHome = qgetenv("HOME");
        home = work.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Desktop")));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Sites/mine")));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.hidden")));
        QFile plain(home + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        qputenv("HOME", home.toUtf8());

        const QString archive = work.filePath(QStringLiteral("default.qvzip"));
        ASSERT_TRUE(writeStarterArchive(work.path(), archive));
        folder = work.filePath(QStringLiteral("Site.lqxl"));
        ASSERT_TRUE(document.newDocumentFromArchive(folder, archive));
        // The fake uploader gets its work at once: the build is left out.
        lq::services().siteBuilder = [](MyDocument&, std::function<void()> then) { then(); };
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        panel = window->exportController();
        panel->setSender(&sender);
    }
    void TearDown() override
    {
        window.reset();
        qputenv("HOME", oldHome);
    }

    template <typename T>
    T* control(int tag) { return qobject_cast<T*>(lq::viewWithTag(panel->exportview(), tag)); }
    void type(int tag, const QString& text)
    {
        auto* field = control<MyTextField>(tag);
        field->setText(text);
        panel->controlTextDidChange(field);
    }
    void choose(int tag, int index)
    {
        auto* popUp = control<MyPopUpButton>(tag);
        popUp->setCurrentIndex(index);
        panel->action(popUp);
    }
    // Types into the field as a user does: what it held selected and
    // replaced, key by key, then Return.
    void userTypes(int tag, const QString& text)
    {
        auto* field = control<MyTextField>(tag);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Clicks the server type's tab.
    void clickTab(const char* identifier)
    {
        QTabBar* bar = panel->exportTab()->tabBar();
        const int index = panel->exportTab()->indexOfTabViewItemWithIdentifier(QString::fromLatin1(identifier));
        ASSERT_GE(index, 0) << identifier;
        ASSERT_TRUE(bar->isTabVisible(index)) << identifier;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(panel->exportTab()->selectedIdentifier(), QString::fromLatin1(identifier));
    }
    QString text(int tag) { return control<MyTextField>(tag)->text(); }
    // The window with the real build and the real uploader, not the fakes.
    // The test's starter theme has no templates: the site's files are the
    // user's own, which every build copies into the generated site.
    void useTheRealWindow()
    {
        lq::services().siteBuilder = {};
        panel->setSender(nullptr);
        window.reset();
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        panel = window->exportController();
        window->setMainTab(QStringLiteral("Send"));
        window->sender()->addObserver(&uploaderReports);
        for (const QString& name : {QStringLiteral("index.html"), QStringLiteral("page1.html"), QStringLiteral("pictures/a.css")})
            writeAll(folder + QStringLiteral("/files/") + name, "<p>" + name.toUtf8() + "</p>");
    }
    // Runs the event loop until the uploader has ended its next run.
    bool waitForTheUploader()
    {
        return uploaderReports.waitForEnding(uploaderReports.endings.size());
    }
    void writeLastTree()
    {
        QFile tree(folder + QStringLiteral("/lastbom.xmlbase"));
        ASSERT_TRUE(tree.open(QIODevice::WriteOnly));
        tree.write("<xmld/>");
    }

    const ScopedServices services;
    QTemporaryDir work;
    QByteArray oldHome;
    QString home;
    QString folder;
    ScopedModalHandler modal;
    MyDocument document;
    // What the real window's uploader tells; it outlives the window.
    RecordingPublishObserver uploaderReports;
    std::unique_ptr<MyDocumentWindow> window;
    ExportController* panel = nullptr;
    FakeSender sender;
};

TEST_F(ExportControllerTest, EveryTaggedControlIsThere)
{
    // The FTP client is not chosen here: no client program drives the uploads.
    for (int tag = PublishTag::ServerType; tag <= PublishTag::SiteDescription; ++tag)
        EXPECT_EQ(lq::viewWithTag(panel->exportview(), tag) != nullptr, tag != PublishTag::FtpApp) << tag;
    for (const char* id : {"mac", "webdav", "folder", "ftp"})
        EXPECT_NE(panel->exportTab()->tabViewItemWithIdentifier(QString::fromLatin1(id)), nullptr) << id;
}

TEST_F(ExportControllerTest, MacIsOfferedOnlyToASiteThatPublishesThere)
{
    struct Case {
        const char* what;
        int stored;
        bool offered;
    };
    const Case cases[] = {
        {"a new site", XmlLocation::LocalFolder, false},
        {"a site that publishes to WebDAV", XmlLocation::WebDAV, false},
        {"a site that publishes to .Mac", XmlLocation::MacAccount, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.location()->setServerType(c.stored);
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        panel = window->exportController();
        const int macTab = panel->exportTab()->indexOfTabViewItemWithIdentifier(QStringLiteral("mac"));
        EXPECT_EQ(panel->exportTab()->isTabVisible(macTab), c.offered);
        auto* popUp = control<MyPopUpButton>(PublishTag::ServerType);
        auto* list = qobject_cast<QListView*>(popUp->view());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->isRowHidden(XmlLocation::MacAccount), !c.offered);
        EXPECT_EQ(popUp->model()->flags(popUp->model()->index(XmlLocation::MacAccount, 0)).testFlag(Qt::ItemIsEnabled), c.offered);
        // The other types are always there, and the popup shows the stored one.
        EXPECT_EQ(popUp->currentIndex(), c.stored);
        for (int type : {XmlLocation::WebDAV, XmlLocation::LocalFolder, XmlLocation::FTPServer})
            EXPECT_FALSE(list->isRowHidden(type)) << type;
    }
}

TEST_F(ExportControllerTest, WebDAVPublicationFromThePanel)
{
    choose(PublishTag::ServerType, 1);
    EXPECT_EQ(panel->exportTab()->selectedIdentifier(), QStringLiteral("webdav"));
    type(PublishTag::WebDAVUser, QStringLiteral("ann"));
    type(PublishTag::WebDAVPassword, QStringLiteral("pa:ss"));
    type(PublishTag::WebDAVAddress, QStringLiteral("127.0.0.1:8080/site"));
    // The account is WebDAV's own: the other tabs' fields never show it.
    EXPECT_EQ(control<MyTextField>(PublishTag::FtpUser)->text(), QString());
    panel->updateGUI();
    EXPECT_EQ(control<MyTextField>(PublishTag::WebDAVUser)->text(), QStringLiteral("ann"));
    EXPECT_EQ(control<MyTextField>(PublishTag::FtpUser)->text(), QString());
    EXPECT_EQ(control<MyTextField>(PublishTag::FtpPassword)->text(), QString());
    EXPECT_EQ(control<MyTextField>(PublishTag::MacUser)->text(), QString());
    EXPECT_TRUE(window->isWindowModified());

    control<MyMatrix>(PublishTag::ExportType)->selectCellWithTag(0);
    window->setMainTab(QStringLiteral("Send"));
    panel->exportButton();
    ASSERT_EQ(sender.calls, QStringList{"publish"});
    const auto& request = sender.requests[0];
    EXPECT_EQ(request.road, PublishRequest::Road::WebDAV);
    EXPECT_EQ(request.baseURL, QStringLiteral("http://127.0.0.1:8080/site"));
    EXPECT_EQ(request.passPhrase, QStringLiteral("ann:pa:ss"));
    EXPECT_EQ(request.pathName, folder + QStringLiteral("/homepage"));
    EXPECT_FALSE(request.changesOnly);
    // The window stays where the uploader tells how it went.
    EXPECT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Send"));
    EXPECT_EQ(document.location()->serverType(), 1);
    EXPECT_EQ(document.location()->exportType(), 0);

    // A later publication of the changes compares with the last tree, whatever the choice.
    EXPECT_TRUE(panel->exportChanges());
    ASSERT_EQ(sender.calls.size(), 2);
    EXPECT_EQ(sender.calls[1], QStringLiteral("publishChanges"));
    EXPECT_EQ(sender.requests[1].road, PublishRequest::Road::WebDAV);
    EXPECT_TRUE(sender.requests[1].changesOnly);
}

TEST_F(ExportControllerTest, SiteLanguageAndDescriptionShowWhatIsStored)
{
    // The starter's pages are in English, and the pop-up says so.
    EXPECT_EQ(control<MyPopUpButton>(PublishTag::Language)->currentText(), QStringLiteral("English"));

    type(PublishTag::SiteDescription, QStringLiteral("My travels"));
    // The language chosen by its name is the one the pages are written in.
    struct Case {
        const char* title;
        const char* pageCode; // the content-language of the pages; empty: none
    };
    const Case cases[] = {{"German", "de"}, {"English", "en"}, {"Turkish", "tr"}, {"None", ""}, {"Arabic", "ar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const int index = control<MyPopUpButton>(PublishTag::Language)->findText(QString::fromUtf8(c.title));
        ASSERT_GE(index, 0);
        choose(PublishTag::Language, index);
        EXPECT_EQ(XmlStyleSheet::languageCode(document.site()->homepage()->langcode()), QString::fromUtf8(c.pageCode));
    }
    ASSERT_EQ(document.site()->homepage()->description()->content(), QStringLiteral("My travels"));
    window.reset();
    window = std::make_unique<MyDocumentWindow>(document, nullptr);
    panel = window->exportController();
    EXPECT_EQ(control<MyTextField>(PublishTag::SiteDescription)->text(), QStringLiteral("My travels"));
    EXPECT_EQ(control<MyPopUpButton>(PublishTag::Language)->currentText(), QStringLiteral("Arabic"));
}

TEST_F(ExportControllerTest, WebDAVAddressIsTakenAsTyped)
{
    choose(PublishTag::ServerType, 1);
    struct Case {
        const char* typed;
        const char* address;
    };
    const Case cases[] = {
        {"127.0.0.1:18580/site", "http://127.0.0.1:18580/site"},
        {"http://127.0.0.1:18580/site", "http://127.0.0.1:18580/site"},
        {"https://dav.example.org/my site/", "https://dav.example.org/my%20site"},
    };
    for (const Case& c : cases) {
        type(PublishTag::WebDAVAddress, QString::fromUtf8(c.typed));
        panel->exportButton();
        ASSERT_FALSE(sender.requests.isEmpty());
        EXPECT_EQ(sender.requests.last().baseURL, QString::fromUtf8(c.address)) << c.typed;
    }
    EXPECT_FALSE(control<MyTextField>(PublishTag::WebDAVAddress)->placeholderText().isEmpty());
}

TEST_F(ExportControllerTest, ServerTabsAndPopUpChooseTheOneType)
{
    for (int type : {XmlLocation::FTPServer, XmlLocation::WebDAV, XmlLocation::LocalFolder}) {
        // A click on the tab is a choice of the type.
        panel->exportTab()->setCurrentIndex(type);
        EXPECT_EQ(document.location()->serverType(), type);
        EXPECT_EQ(control<MyPopUpButton>(PublishTag::ServerType)->currentIndex(), type);
    }
    choose(PublishTag::ServerType, XmlLocation::FTPServer);
    EXPECT_EQ(panel->exportTab()->selectedIdentifier(), QStringLiteral("ftp"));
    EXPECT_TRUE(window->isWindowModified());
    // The Port field counts only without the default port.
    auto* port = control<MyTextField>(PublishTag::FtpPort);
    auto* defaultPort = control<MyCheckBox>(PublishTag::FtpDefaultPort);
    EXPECT_TRUE(port->isEnabled());
    defaultPort->click();
    EXPECT_FALSE(port->isEnabled());
    EXPECT_EQ(document.location()->ftpDefault(), 1);
}

TEST_F(ExportControllerTest, MacDestinationNeedsItsHosts)
{
    MyApplication::shared().setMacWebDAVHost(QString());
    choose(PublishTag::ServerType, 0);
    control<MyTextField>(PublishTag::MacUser)->setText(QStringLiteral("ann"));
    panel->exportButton();
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("The .Mac service is not set up"));
    EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("MacWebDAVHost")));
    EXPECT_TRUE(sender.calls.isEmpty());
    EXPECT_FALSE(panel->exportChanges());
    EXPECT_TRUE(sender.calls.isEmpty());
}

TEST_F(ExportControllerTest, MacUserNameLosesItsDomain)
{
    MyApplication::shared().setMacWebDAVHost(QStringLiteral("dav.example.org"));
    MyApplication::shared().setMacHomePageHost(QStringLiteral("homepage.example.org"));
    choose(PublishTag::ServerType, 0);
    control<MyTextField>(PublishTag::MacUser)->setText(QStringLiteral("ann@mac.com"));
    control<MyTextField>(PublishTag::MacFolder)->setText(QStringLiteral("my site"));
    panel->exportButton();
    EXPECT_EQ(control<MyTextField>(PublishTag::MacUser)->text(), QStringLiteral("ann"));
    EXPECT_EQ(document.location()->username(), QStringLiteral("ann"));
    EXPECT_EQ(panel->openURL(), QStringLiteral("http://homepage.example.org/ann/my%20site/"));
    EXPECT_EQ(panel->baseURL(), QStringLiteral("http://dav.example.org/ann/Sites/my%20site"));
    MyApplication::shared().setMacWebDAVHost(QString());
    MyApplication::shared().setMacHomePageHost(QString());
}

TEST_F(ExportControllerTest, HomeAndDesktopAreRefusedAsExportFolders)
{
    choose(PublishTag::ServerType, 2);
    for (const QString& path : {QStringLiteral("/"), QStringLiteral("/Desktop")}) {
        ASSERT_TRUE(panel->fsBrowser()->setPath(path));
        panel->exportButton();
    }
    ASSERT_EQ(modal.state->alerts.size(), 2);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("Whoops"));
    EXPECT_TRUE(modal.state->alerts[0].message.startsWith(
        QStringLiteral("You have chosen to export your website to either your home directory or your Desktop.\tThis is not")));
    EXPECT_TRUE(sender.calls.isEmpty());

    // A folder below either is fine.
    ASSERT_TRUE(panel->fsBrowser()->setPath(QStringLiteral("/Sites/mine")));
    panel->exportButton();
    EXPECT_EQ(sender.calls, QStringList{"publish"});
    EXPECT_EQ(sender.requests.last().road, PublishRequest::Road::Folder);
    EXPECT_EQ(sender.folder, home + QStringLiteral("/Sites/mine"));
    EXPECT_EQ(document.location()->exportFolder(), QStringLiteral("/Sites/mine"));
    // A folder destination never publishes changes on its own.
    EXPECT_FALSE(panel->exportChanges());
}

TEST_F(ExportControllerTest, BrowserShowsVisibleFoldersOnly)
{
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Travel.lqxl/homepage")));
    EXPECT_EQ(FSBrowser::visibleSubNodes(home), (QStringList{"Desktop", "Sites"}));
    EXPECT_FALSE(panel->fsBrowser()->setPath(QStringLiteral("/.hidden")));
    // A stored folder that is gone shows the Desktop.
    document.location()->setExportFolder(QStringLiteral("/gone"));
    panel->updateGUI();
    EXPECT_EQ(panel->fsBrowser()->path(), QStringLiteral("/Desktop"));
    // A new folder under the selected one becomes the selection.
    panel->createFolderNamed(QStringLiteral("export"));
    EXPECT_EQ(panel->fsBrowser()->path(), QStringLiteral("/Desktop/export"));
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Desktop/export")).isDir());
    panel->createFolderNamed(QStringLiteral("../escape"));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/escape")));
}

TEST_F(ExportControllerTest, ExportFolderStoredAbsoluteIsReadRelative)
{
    struct Case {
        QString stored;
        QString relative;
    };
    const QList<Case> cases = {
        {QString(), QStringLiteral("/")},
        {QStringLiteral("/Sites/mine"), QStringLiteral("/Sites/mine")},
        {home + QStringLiteral("/Sites/mine"), QStringLiteral("/Sites/mine")},
        {home, QStringLiteral("/")},
        {QStringLiteral("Sites"), QStringLiteral("/Sites")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportController::relativeExportFolder(c.stored.isEmpty() ? QDir::homePath() : c.stored), c.relative) << c.stored.toStdString();
    document.location()->setExportFolder(home + QStringLiteral("/Sites/mine"));
    panel->updateGUI();
    EXPECT_EQ(panel->fsBrowser()->path(), QStringLiteral("/Sites/mine"));
}

// Each destination keeps its own record, found by the destination itself:
// typing another address moves no record, and the notice tells that a
// destination without one gets the whole site.
TEST_F(ExportControllerTest, EachDestinationKeepsItsOwnRecordWhileTheUserTypes)
{
    choose(PublishTag::ServerType, 1);
    type(PublishTag::WebDAVAddress, QStringLiteral("127.0.0.1/a"));
    const PublishDestination first = document.publishDestination();
    auto published = XmlD::create();
    published->addFileMd5(QStringLiteral("index.html"), QStringLiteral("0123"));
    ASSERT_TRUE(DestinationRecords(document.siteFolder()).storeLastPublished(first, *published, QString()));
    const QString record = folder + QLatin1Char('/') + DestinationRecords::recordName(first);
    const QByteArray before = readAll(record);
    // Another account's folder at the address is another destination, and
    // so is another address; the record stays where it is.
    type(PublishTag::WebDAVUser, QStringLiteral("bob"));
    EXPECT_FALSE(document.wasPublished());
    EXPECT_FALSE(panel->notice()->text().isEmpty());
    type(PublishTag::WebDAVUser, QString());
    EXPECT_TRUE(document.wasPublished());
    // The same place spelled another way is the same destination.
    type(PublishTag::WebDAVAddress, QStringLiteral("HTTP://127.0.0.1:80/a/"));
    EXPECT_TRUE(document.wasPublished());
    type(PublishTag::WebDAVAddress, QStringLiteral("127.0.0.1/b"));
    EXPECT_FALSE(document.wasPublished());
    EXPECT_FALSE(panel->notice()->text().isEmpty());
    choose(PublishTag::ServerType, 3);
    type(PublishTag::FtpFolder, QStringLiteral("public_html"));
    EXPECT_FALSE(document.wasPublished());
    EXPECT_EQ(readAll(record), before);
    // Back to the first: its record is there as it was, and the notice goes.
    choose(PublishTag::ServerType, 1);
    type(PublishTag::WebDAVAddress, QStringLiteral("127.0.0.1/a"));
    EXPECT_TRUE(document.wasPublished());
    EXPECT_TRUE(panel->notice()->text().isEmpty());
    EXPECT_EQ(document.lastXmlD()->filePaths(), QStringList{QStringLiteral("index.html")});
}

TEST_F(ExportControllerTest, ConnectionTestFollowsTheServerType)
{
    choose(PublishTag::ServerType, 2);
    panel->testFTPExport();
    EXPECT_TRUE(sender.calls.isEmpty());
    choose(PublishTag::ServerType, 1);
    control<MyTextField>(PublishTag::WebDAVAddress)->setText(QStringLiteral("http://127.0.0.1:18580/site"));
    control<MyTextField>(PublishTag::WebDAVUser)->setText(QStringLiteral("ann"));
    control<MyTextField>(PublishTag::WebDAVPassword)->setText(QStringLiteral("pw"));
    panel->testFTPExport();
    ASSERT_EQ(sender.calls, QStringList{"testConnection"});
    EXPECT_EQ(sender.requests[0].road, PublishRequest::Road::WebDAV);
    EXPECT_EQ(sender.requests[0].baseURL, QStringLiteral("http://127.0.0.1:18580/site"));
    EXPECT_EQ(sender.requests[0].passPhrase, QStringLiteral("ann:pw"));
    sender.calls.clear();
    choose(PublishTag::ServerType, 3);
    control<MyTextField>(PublishTag::FtpServer)->setText(QStringLiteral("127.0.0.1"));
    control<MyTextField>(PublishTag::FtpUser)->setText(QStringLiteral("ann"));
    control<MyTextField>(PublishTag::FtpPassword)->setText(QStringLiteral("wrong"));
    panel->testFTPExport();
    EXPECT_EQ(sender.calls, QStringList{"testConnection"});
    EXPECT_EQ(sender.requests.last().road, PublishRequest::Road::FTP);
    EXPECT_EQ(sender.requests.last().location, document.location());
    EXPECT_EQ(document.location()->password(), QStringLiteral("wrong"));
    EXPECT_EQ(document.location()->location(), QStringLiteral("127.0.0.1"));
}

TEST_F(ExportControllerTest, PreviewSavesBuildsAndOpensTheHomePage)
{
    QList<QUrl> opened;
    lq::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    int builds = 0;
    lq::services().siteBuilder = [&](MyDocument&, std::function<void()> then) {
        ++builds;
        then();
    };
    const auto snapshots = [&] { return QDir(folder + QStringLiteral("/revert")).entryList(QDir::Files).size(); };
    const qsizetype before = snapshots();
    document.setNow([] { return QDateTime(QDate(2030, 1, 1), QTime(12, 0)); });
    ASSERT_FALSE(document.webItems().isEmpty());
    document.webItems().last()->setName(QStringLiteral("Renamed"));
    panel->previewInBrowserButton();
    EXPECT_EQ(builds, 1);
    // The save's files are written while the window goes on.
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_FALSE(document.isDocumentEdited());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder + QStringLiteral("/homepage/index.html")));

    // Nothing changed since: built and opened again, no version added.
    document.setNow([] { return QDateTime(QDate(2030, 1, 1), QTime(12, 1)); });
    panel->previewInBrowserButton();
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    lq::services().siteBuilder = {};
    lq::setOpenURLHandler({});
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_EQ(opened.size(), 2);
}

// Every file below the folder but the hidden ones, as relative paths.
QStringList visibleFilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(folder.size() + 1));
    files.sort();
    return files;
}

TEST_F(ExportControllerTest, NewFolderSheetIsConfirmedWithItsDefaultButtonAndListed)
{
    modal.state->sheetAnswer = [](QDialog* sheet) { return typeAndPressTheDefaultButton(sheet, QStringLiteral("site out")); };
    choose(PublishTag::ServerType, XmlLocation::LocalFolder);
    buttonTitled(panel->exportview(), QStringLiteral("New Folder"))->click();
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/site out")).isDir());
    EXPECT_TRUE(FSBrowser::visibleSubNodes(home).contains(QStringLiteral("site out")));
    EXPECT_EQ(panel->fsBrowser()->path(), QStringLiteral("/site out"));
    EXPECT_EQ(document.location()->exportFolder(), QStringLiteral("/site out"));

    // Escape ends the sheet without a folder.
    modal.state->sheetAnswer = [](QDialog* sheet) {
        sheet->show();
        sheet->findChild<QLineEdit*>()->setText(QStringLiteral("not made"));
        QTest::keyClick(sheet->findChild<QLineEdit*>(), Qt::Key_Escape);
        return sheet->result();
    };
    buttonTitled(panel->exportview(), QStringLiteral("New Folder"))->click();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/site out/not made")));
}

TEST_F(ExportControllerTest, FoldersMadeElsewhereShowWhenThePanelShows)
{
    choose(PublishTag::ServerType, XmlLocation::LocalFolder);
    ASSERT_FALSE(panel->fsBrowser()->setPath(QStringLiteral("/Later")));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Later")));
    window->setMainTab(QStringLiteral("Editing"));
    window->setMainTab(QStringLiteral("Send"));
    EXPECT_TRUE(panel->fsBrowser()->setPath(QStringLiteral("/Later")));
}

TEST_F(ExportControllerTest, AnyWritableFolderCanBeChosen)
{
    choose(PublishTag::ServerType, XmlLocation::LocalFolder);
    const QString outside = work.filePath(QStringLiteral("served"));
    ASSERT_TRUE(QDir().mkpath(outside));
    struct Case {
        QString chosen;
        QString stored;
        QString exportedTo;
    };
    const QList<Case> cases = {
        {outside, QUrl::fromLocalFile(outside).toString(), outside},
        {home + QStringLiteral("/Sites/mine"), QStringLiteral("/Sites/mine"), home + QStringLiteral("/Sites/mine")},
    };
    for (const Case& c : cases) {
        modal.state->panelAnswer = c.chosen;
        buttonTitled(panel->exportview(), QStringLiteral("Choose Folder…"))->click();
        ASSERT_FALSE(modal.state->panels.isEmpty());
        EXPECT_TRUE(modal.state->panels.last().chooseFolder);
        EXPECT_EQ(document.location()->exportFolder(), c.stored);
        panel->exportButton();
        EXPECT_EQ(sender.folder, c.exportedTo);
    }
    EXPECT_EQ(panel->fsBrowser()->path(), QStringLiteral("/Sites/mine"));
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    // A file is no folder to export to.
    modal.state->panelAnswer = home + QStringLiteral("/notes.txt");
    buttonTitled(panel->exportview(), QStringLiteral("Choose Folder…"))->click();
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("not a folder you can write to")));
    EXPECT_EQ(document.location()->exportFolder(), QStringLiteral("/Sites/mine"));
}

TEST_F(ExportControllerTest, NewSitePublishesToAFolderAndSaysWhatItDid)
{
    EXPECT_EQ(document.location()->serverType(), XmlLocation::LocalFolder);
    // As a new user's program has it: the published site opens in the browser.
    const bool asked = MyApplication::shared().autoLaunchBrowser();
    MyApplication::shared().setAutoLaunchBrowser(true);
    useBuiltHelperTools();
    useTheRealWindow();
    QList<QUrl> opened;
    lq::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    modal.state->sheetAnswer = [](QDialog* sheet) { return typeAndPressTheDefaultButton(sheet, QStringLiteral("site out")); };
    buttonTitled(panel->exportview(), QStringLiteral("New Folder"))->click();
    control<MyMatrix>(PublishTag::ExportType)->selectCellWithTag(1);
    SendController* uploader = window->sender();
    panel->exportButton();
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_FALSE(uploader->taskError()) << uploader->status2().toStdString();
    const QString destination = home + QStringLiteral("/site out");
    EXPECT_EQ(visibleFilesBelow(destination), visibleFilesBelow(folder + QStringLiteral("/homepage")));
    EXPECT_FALSE(visibleFilesBelow(destination).isEmpty());
    const QString line = uploader->status1();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Published ") + QString::number(visibleFilesBelow(destination).size()) + QStringLiteral(" files (")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" to ") + destination + QStringLiteral(" in "))) << line.toStdString();
    // The panel shows it, with the site to open in the browser; the Activity log has the same line.
    EXPECT_EQ(window->sendPanel()->status1()->text(), line);
    EXPECT_FALSE(window->sendPanel()->isHidden());
    EXPECT_FALSE(window->sendPanel()->openButton()->isHidden());
    EXPECT_EQ(window->sendPanel()->progressBar()->maximum(), 100);
    EXPECT_EQ(window->sendPanel()->progressBar()->value(), 100);
    EXPECT_EQ(uploader->resultAddress(), QUrl::fromLocalFile(destination + QStringLiteral("/index.html")).toString());
    EXPECT_TRUE(document.activityText().contains(line + QLatin1Char('\n')));
    EXPECT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Send"));

    // Nothing changed: said so. The site is what its last build made, so
    // no build runs and the publication may end before the button returns.
    uploader->cancel();
    EXPECT_TRUE(window->sendPanel()->isHidden());
    const qsizetype endedBefore = uploaderReports.endings.size();
    panel->exportButton();
    ASSERT_TRUE(uploaderReports.waitForEnding(endedBefore));
    lq::setOpenURLHandler({});
    EXPECT_EQ(uploader->status1(), QStringLiteral("Nothing changed since the last publication"));
    // The exported home page was opened once the export that changed it was
    // done; after "Nothing changed" there was nothing new to see.
    const QUrl page = QUrl::fromLocalFile(destination + QStringLiteral("/index.html"));
    EXPECT_EQ(opened, (QList<QUrl>{page}));
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    MyApplication::shared().setAutoLaunchBrowser(asked);
}

TEST_F(ExportControllerTest, PublishesToWebDAVWithTheAddressAsTyped)
{
    testservers::WebDAVServer server;
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    useBuiltHelperTools();
    useTheRealWindow();
    SendController* uploader = window->sender();
    struct Case {
        const char* what;
        QString typed;
        QString folder;
    };
    const QList<Case> cases = {
        {"full address", QStringLiteral("http://") + server.address() + QStringLiteral("/site"), QStringLiteral("site")},
        {"host, port and path", server.address() + QStringLiteral("/other"), QStringLiteral("other")},
    };
    choose(PublishTag::ServerType, XmlLocation::WebDAV);
    type(PublishTag::WebDAVUser, QStringLiteral("tester"));
    type(PublishTag::WebDAVPassword, QStringLiteral("secret"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        type(PublishTag::WebDAVAddress, c.typed);
        control<MyMatrix>(PublishTag::ExportType)->selectCellWithTag(1);
        panel->exportButton();
        ASSERT_TRUE(waitForTheUploader());
        EXPECT_FALSE(uploader->taskError()) << uploader->status1().toStdString() << " / " << uploader->status2().toStdString();
        EXPECT_TRUE(uploader->status1().startsWith(QStringLiteral("Published "))) << uploader->status1().toStdString();
        EXPECT_EQ(visibleFilesBelow(server.davRoot() + QLatin1Char('/') + c.folder), visibleFilesBelow(folder + QStringLiteral("/homepage")));
        // What the server holds is now the current tree.
        QString stored;
        QString current;
        document.lastXmlD()->writeXmlInString(stored);
        document.createXmlD(QString())->writeXmlInString(current);
        EXPECT_EQ(stored, current);
        uploader->cancel();
    }

    type(PublishTag::WebDAVPassword, QStringLiteral("wrong"));
    panel->testFTPExport();
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_EQ(uploader->status1(), QStringLiteral("Test Failed"));
    EXPECT_EQ(uploader->status2(), QStringLiteral("The server refused the user name or password. The server said: \"Unauthorized\"."));
    EXPECT_EQ(window->sendPanel()->status1()->text(), QStringLiteral("Test Failed"));
    // The panel shows the failure and its reason as they were told.
    ASSERT_NE(uploaderReports.lastEnding(), nullptr);
    EXPECT_EQ(uploaderReports.lastEnding()->outcome, PublishObserver::Outcome::Failed);
    EXPECT_EQ(uploaderReports.lastEnding()->detail, QStringLiteral("The server refused the user name or password. The server said: \"Unauthorized\"."));
    EXPECT_EQ(window->sendPanel()->status2()->text(), uploaderReports.lastEnding()->detail);
    EXPECT_FALSE(window->sendPanel()->status2()->isHidden());
    EXPECT_EQ(window->sendPanel()->cancelButton()->text(), QStringLiteral("Close"));
}

TEST_F(ExportControllerTest, ThePublishCommandSendsWhatChangedSinceTheLastPublication)
{
    testservers::WebDAVServer server;
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    useBuiltHelperTools();
    useTheRealWindow();
    SendController* uploader = window->sender();

    // A folder destination goes through the panel, whatever was published.
    writeLastTree();
    window->setMainTab(QStringLiteral("Editing"));
    window->menuClicked(MenuTag::Publish);
    EXPECT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Send"));
    EXPECT_FALSE(uploader->isRunning());

    choose(PublishTag::ServerType, XmlLocation::WebDAV);
    type(PublishTag::WebDAVUser, QStringLiteral("tester"));
    type(PublishTag::WebDAVPassword, QStringLiteral("secret"));
    type(PublishTag::WebDAVAddress, server.address() + QStringLiteral("/later"));
    control<MyMatrix>(PublishTag::ExportType)->selectCellWithTag(0);
    panel->exportButton();
    ASSERT_TRUE(waitForTheUploader());
    ASSERT_FALSE(uploader->taskError()) << uploader->status2().toStdString();
    uploader->cancel();

    // A new page since: Publish sends it alone, with the stored settings.
    writeAll(folder + QStringLiteral("/files/news.html"), "<p>news</p>");
    window->setMainTab(QStringLiteral("Editing"));
    const qsizetype told = uploaderReports.events.size();
    window->menuClicked(MenuTag::Publish);
    EXPECT_TRUE(uploader->isRunning());
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_FALSE(uploader->taskError()) << uploader->status2().toStdString();
    EXPECT_TRUE(uploader->status1().startsWith(QStringLiteral("Published 1 file"))) << uploader->status1().toStdString();
    // The command's publication is told as the panel's is: it starts, says
    // what it sends, and ends with the line the panel shows.
    const QStringList run = uploaderReports.events.mid(told);
    ASSERT_FALSE(run.isEmpty());
    EXPECT_EQ(run.first(), QStringLiteral("started: Sending Files")) << uploaderReports.story().toStdString();
    EXPECT_TRUE(run.contains(QStringLiteral("stage: 1 file(s) left | Sending news.html; 0% of 11 bytes sent"))) << uploaderReports.story().toStdString();
    EXPECT_TRUE(run.contains(QStringLiteral("progress: 100")));
    EXPECT_EQ(uploaderReports.lastEnding()->outcome, PublishObserver::Outcome::Published);
    EXPECT_EQ(window->sendPanel()->status1()->text(), uploaderReports.lastEnding()->line);
    EXPECT_FALSE(window->sendPanel()->isHidden());
    EXPECT_FALSE(window->sendPanel()->openButton()->isHidden());
    EXPECT_EQ(window->sendPanel()->progressBar()->value(), 100);
    EXPECT_EQ(visibleFilesBelow(server.davRoot() + QStringLiteral("/later")), visibleFilesBelow(folder + QStringLiteral("/homepage")));
    EXPECT_EQ(readAll(server.davRoot() + QStringLiteral("/later/news.html")), QByteArray("<p>news</p>"));
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(ExportControllerTest, ABuildThatCouldNotWriteItsFilesPublishesNothing)
{
    SmallFilesystem disk(24 * 1024 * 1024);
    LQ_REQUIRE_MOUNTED(disk);
    testservers::WebDAVServer server;
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    useBuiltHelperTools();
    lq::services().siteBuilder = {};
    panel->setSender(nullptr);
    window.reset();

    // The starter site on a disk with room for its document but not for its pages.
    MyDocument full;
    const QString fullFolder = disk.filePath(QStringLiteral("Site.lqxl"));
    ASSERT_TRUE(full.newDocument(fullFolder)) << full.lastError().toStdString();
    window = std::make_unique<MyDocumentWindow>(full, nullptr);
    panel = window->exportController();
    window->setMainTab(QStringLiteral("Send"));
    struct CloseFirst {
        std::unique_ptr<MyDocumentWindow>& window;
        ~CloseFirst() { window.reset(); }
    } closeFirst { window };
    choose(PublishTag::ServerType, XmlLocation::WebDAV);
    type(PublishTag::WebDAVUser, QStringLiteral("tester"));
    type(PublishTag::WebDAVPassword, QStringLiteral("secret"));
    type(PublishTag::WebDAVAddress, server.address() + QStringLiteral("/site"));
    control<MyMatrix>(PublishTag::ExportType)->selectCellWithTag(1);
    // Saved while there was room: the save before the export, with nothing
    // changed, rewrites the site's files and adds no version.
    ASSERT_TRUE(window->saveDocument());
    disk.fillLeaving(64 * 1024);
    panel->exportButton();
    EXPECT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return panel->notice()->text().contains(QStringLiteral("The export stopped")); }, 120000))
        << full.activityText().toStdString();
    // The panel tells why as well.
    EXPECT_TRUE(panel->notice()->text().contains(QStringLiteral("No space left on device"))) << panel->notice()->text().toStdString();
    EXPECT_TRUE(full.activityText().contains(QStringLiteral("No space left on device"))) << full.activityText().toStdString();
    EXPECT_TRUE(full.activityText().contains(QStringLiteral("The export stopped"))) << full.activityText().toStdString();
    EXPECT_FALSE(window->sender()->isRunning());
    EXPECT_TRUE(visibleFilesBelow(server.davRoot()).isEmpty()) << visibleFilesBelow(server.davRoot()).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(fullFolder + QStringLiteral("/lastbom.xmlbase")));
}

TEST_F(ExportControllerTest, PublishesOverFTPOnThePortOfThePortField)
{
    testservers::FTPServer server;
    if (!server.start())
        GTEST_SKIP() << server.why.toStdString();
    useBuiltHelperTools();
    useTheRealWindow();
    SendController* uploader = window->sender();
    choose(PublishTag::ServerType, XmlLocation::FTPServer);
    type(PublishTag::FtpServer, QStringLiteral("127.0.0.1"));
    type(PublishTag::FtpPort, QString::number(server.port));
    type(PublishTag::FtpUser, QStringLiteral("tester"));
    type(PublishTag::FtpPassword, QStringLiteral("secret"));
    type(PublishTag::FtpFolder, QStringLiteral("www/site"));

    // The folder is not there yet: the test says it will be made.
    panel->testFTPExport();
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_EQ(uploader->status1(), QStringLiteral("Test Passed. Connection Good")) << uploader->debugLog().toStdString();
    EXPECT_EQ(uploader->status2(), QStringLiteral("Connected; the folder www/site will be created at the first publication"));
    uploader->cancel();

    panel->exportButton();
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_FALSE(uploader->taskError()) << uploader->status2().toStdString();
    EXPECT_TRUE(uploader->status1().contains(QStringLiteral(" to ftp://127.0.0.1:") + QString::number(server.port) + QStringLiteral("/www/site in ")))
        << uploader->status1().toStdString();
    EXPECT_EQ(visibleFilesBelow(server.root() + QStringLiteral("/www/site")), visibleFilesBelow(folder + QStringLiteral("/homepage")));
    EXPECT_FALSE(visibleFilesBelow(server.root() + QStringLiteral("/www/site")).isEmpty());

    // A wrong password fails the test with the reason.
    type(PublishTag::FtpPassword, QStringLiteral("wrong"));
    panel->testFTPExport();
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_EQ(uploader->status1(), QStringLiteral("Test Failed"));
    EXPECT_EQ(uploader->status2(), QStringLiteral("The server refused the user name or password. The server said: \"Authentication failed\".")) << uploader->status2().toStdString();
}

TEST_F(ExportControllerTest, EachServerTypeKeepsItsAddressAndAFirstOneStartsFromTheLast)
{
    window->setMainTab(QStringLiteral("Send"));
    window->show();
    clickTab("webdav");
    userTypes(PublishTag::WebDAVAddress, QStringLiteral("http://127.0.0.1:8080/dav/holiday"));
    ASSERT_EQ(document.location()->location(), QStringLiteral("http://127.0.0.1:8080/dav/holiday"));
    struct Step {
        const char* what;
        std::function<void()> act;
        int type;
        const char* stored;
        const char* ftpFolder;
        const char* webDAVField; // what the WebDAV tab shows
        const char* ftpField;    // what the FTP tab shows
    };
    const Step steps[] = {
        {"to FTP for the first time: the host, and the path as the folder", [&] { clickTab("ftp"); }, XmlLocation::FTPServer, "127.0.0.1",
            "dav/holiday", "http://127.0.0.1:8080/dav/holiday", "127.0.0.1"},
        {"another FTP host typed: WebDAV keeps its own", [&] { userTypes(PublishTag::FtpServer, QStringLiteral("ftp.example.org")); },
            XmlLocation::FTPServer, "ftp.example.org", "dav/holiday", "http://127.0.0.1:8080/dav/holiday", "ftp.example.org"},
        {"to WebDAV: its own address, port and all", [&] { clickTab("webdav"); }, XmlLocation::WebDAV,
            "http://127.0.0.1:8080/dav/holiday", "dav/holiday", "http://127.0.0.1:8080/dav/holiday", "ftp.example.org"},
        {"to FTP again: its own host", [&] { clickTab("ftp"); }, XmlLocation::FTPServer, "ftp.example.org", "dav/holiday",
            "http://127.0.0.1:8080/dav/holiday", "ftp.example.org"},
        {"a host with a port typed", [&] { userTypes(PublishTag::FtpServer, QStringLiteral("127.0.0.1:2121")); },
            XmlLocation::FTPServer, "127.0.0.1:2121", "dav/holiday", "http://127.0.0.1:8080/dav/holiday", "127.0.0.1:2121"},
        {"through the folder tab to FTP", [&] { clickTab("folder"); clickTab("ftp"); }, XmlLocation::FTPServer, "127.0.0.1:2121",
            "dav/holiday", "http://127.0.0.1:8080/dav/holiday", "127.0.0.1:2121"},
        {"a whole address typed as the FTP server", [&] { userTypes(PublishTag::FtpServer, QStringLiteral("ftp://127.0.0.1:2121/public/site")); },
            XmlLocation::FTPServer, "127.0.0.1", "public/site", "http://127.0.0.1:8080/dav/holiday", "127.0.0.1"},
        {"to WebDAV and back", [&] { clickTab("webdav"); clickTab("ftp"); }, XmlLocation::FTPServer, "127.0.0.1", "public/site",
            "http://127.0.0.1:8080/dav/holiday", "127.0.0.1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const XmlLocation* where = document.location();
        EXPECT_EQ(where->serverType(), step.type);
        EXPECT_EQ(where->location().toStdString(), step.stored);
        EXPECT_EQ(where->ftpFolder().toStdString(), step.ftpFolder);
        EXPECT_EQ(text(PublishTag::WebDAVAddress).toStdString(), step.webDAVField);
        EXPECT_EQ(text(PublishTag::FtpServer).toStdString(), step.ftpField);
        // The FTP form never shows an address, the WebDAV form never a bare host.
        for (int tag : {PublishTag::FtpServer, PublishTag::FtpFolder})
            EXPECT_FALSE(text(tag).contains(QStringLiteral("://"))) << text(tag).toStdString();
        EXPECT_TRUE(text(PublishTag::WebDAVAddress).startsWith(QStringLiteral("http://")));
    }
    EXPECT_EQ(text(PublishTag::FtpPort), QStringLiteral("2121"));
    EXPECT_FALSE(control<MyCheckBox>(PublishTag::FtpDefaultPort)->isChecked());
}

TEST_F(ExportControllerTest, TheWebDAVAddressGivesUpItsCredentialsAndRefusesFTP)
{
    window->setMainTab(QStringLiteral("Send"));
    window->show();
    clickTab("webdav");
    userTypes(PublishTag::WebDAVAddress, QStringLiteral("http://ann:s%40cret@127.0.0.1:8080/site"));
    EXPECT_EQ(text(PublishTag::WebDAVAddress), QStringLiteral("http://127.0.0.1:8080/site"));
    EXPECT_EQ(text(PublishTag::WebDAVUser), QStringLiteral("ann"));
    EXPECT_EQ(text(PublishTag::WebDAVPassword), QStringLiteral("s@cret"));
    EXPECT_EQ(document.location()->location(), QStringLiteral("http://127.0.0.1:8080/site"));
    panel->exportButton();
    ASSERT_EQ(sender.calls, QStringList{"publish"});
    EXPECT_EQ(sender.requests[0].baseURL, QStringLiteral("http://127.0.0.1:8080/site"));
    EXPECT_EQ(sender.requests[0].passPhrase, QStringLiteral("ann:s@cret"));
    // The stored destination holds the account only in its own fields.
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    const QByteArray stored = readAll(folder + QStringLiteral("/location.xmlbase"));
    EXPECT_TRUE(stored.contains("location=\"http://127.0.0.1:8080/site\"")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("cret")) << stored.toStdString();

    // An FTP address is refused, in the panel and when publishing, naming the FTP server type.
    userTypes(PublishTag::WebDAVAddress, QStringLiteral("ftp://127.0.0.1/site"));
    EXPECT_TRUE(panel->notice()->text().contains(QStringLiteral("Choose \"FTP\" as the server type"))) << panel->notice()->text().toStdString();
    const std::function<void()> publications[] = {
        [&] { panel->exportButton(); },
        [&] { panel->testFTPExport(); },
        [&] { EXPECT_FALSE(panel->exportChanges()); },
    };
    for (const auto& publish : publications) {
        modal.state->alerts.clear();
        publish();
        ASSERT_EQ(modal.state->alerts.size(), 1);
        EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("The WebDAV address cannot be used"));
        EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("is the address of an FTP server")))
            << modal.state->alerts[0].message.toStdString();
    }
    EXPECT_EQ(sender.calls, QStringList{"publish"});
    // Meant for FTP: there it is a host and a folder.
    clickTab("ftp");
    EXPECT_EQ(text(PublishTag::FtpServer), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(text(PublishTag::FtpFolder), QStringLiteral("site"));
}

TEST_F(ExportControllerTest, SitePublishLeavesAFolderToThePanelAndSaysWhyAnAddressCannotBeUsed)
{
    useTheRealWindow();
    struct Case {
        const char* what;
        int serverType;
        const char* address;
        const char* tab;   // the main tab after Publish
        const char* alert; // "" for none
    };
    const Case cases[] = {
        {"a folder", XmlLocation::LocalFolder, "", "Send", ""},
        {"an FTP address as WebDAV", XmlLocation::WebDAV, "ftp://127.0.0.1/site", "Editing", "The WebDAV address cannot be used"},
        {"no FTP server", XmlLocation::FTPServer, "", "Editing", "The FTP server cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->setMainTab(QStringLiteral("Editing"));
        writeLastTree();
        document.location()->setServerType(c.serverType);
        document.location()->setLocation(QString::fromUtf8(c.address));
        modal.state->alerts.clear();
        window->menuClicked(MenuTag::Publish);
        EXPECT_EQ(window->masterTab()->selectedIdentifier(), QString::fromLatin1(c.tab));
        if (*c.alert) {
            ASSERT_EQ(modal.state->alerts.size(), 1);
            EXPECT_EQ(modal.state->alerts[0].title, QString::fromUtf8(c.alert));
            EXPECT_FALSE(modal.state->alerts[0].message.isEmpty());
        } else {
            EXPECT_TRUE(modal.state->alerts.isEmpty());
        }
        // Nothing was built or sent.
        EXPECT_FALSE(window->sender()->isRunning());
        EXPECT_FALSE(window->sender()->panelVisible());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/homepage/page1.html")));
    }
}

TEST_F(ExportControllerTest, PublishesToWebDAVAndFTPAfterSwitchingBetweenThem)
{
    testservers::WebDAVServer dav;
    if (!dav.start(false))
        GTEST_SKIP() << dav.why.toStdString();
    testservers::FTPServer ftp;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    // The helper tools, with a "curl" that writes down its command line.
    const QString tools = work.filePath(QStringLiteral("tools"));
    const QString commandLines = work.filePath(QStringLiteral("curl-arguments.txt"));
    ASSERT_TRUE(QDir().mkpath(tools));
    for (const QFileInfo& tool : QDir(QString::fromUtf8(LQ_TEST_LIBEXEC)).entryInfoList(QDir::Files)) {
        if (tool.fileName() != QStringLiteral("curl"))
            ASSERT_TRUE(QFile::link(tool.absoluteFilePath(), tools + QLatin1Char('/') + tool.fileName()));
    }
    writeAll(tools + QStringLiteral("/curl"),
        "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + commandLines.toUtf8() + "'\nexec '" + QByteArray(LQ_TEST_LIBEXEC) + "/curl' \"$@\"\n");
    ASSERT_TRUE(QFile::setPermissions(tools + QStringLiteral("/curl"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    useTheRealWindow();
    qputenv("LUMENQUILL_LIBEXEC", tools.toUtf8());
    window->show();
    SendController* uploader = window->sender();
    const auto publish = [&] {
        panel->exportButton();
        ASSERT_TRUE(waitForTheUploader());
        EXPECT_FALSE(uploader->taskError()) << uploader->status1().toStdString() << " / " << uploader->status2().toStdString();
        EXPECT_TRUE(uploader->status1().startsWith(QStringLiteral("Published "))) << uploader->status1().toStdString();
        uploader->cancel();
    };

    // The account typed into the WebDAV address, the fields left empty.
    clickTab("webdav");
    userTypes(PublishTag::WebDAVAddress, QStringLiteral("http://tester:secret@") + dav.address() + QStringLiteral("/site"));
    control<MyMatrix>(PublishTag::ExportType)->selectCellWithTag(1);
    publish();
    EXPECT_EQ(visibleFilesBelow(dav.davRoot() + QStringLiteral("/site")), visibleFilesBelow(folder + QStringLiteral("/homepage")));

    // FTP on the same machine: the host is there already; the account is
    // FTP's own (the WebDAV one is never sent to another server), the port
    // and folder are typed.
    clickTab("ftp");
    EXPECT_EQ(text(PublishTag::FtpServer), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(text(PublishTag::FtpUser), QString());
    EXPECT_EQ(text(PublishTag::FtpPassword), QString());
    userTypes(PublishTag::FtpUser, QStringLiteral("tester"));
    userTypes(PublishTag::FtpPassword, QStringLiteral("secret"));
    userTypes(PublishTag::FtpPort, QString::number(ftp.port));
    userTypes(PublishTag::FtpFolder, QStringLiteral("holiday"));
    publish();
    EXPECT_EQ(visibleFilesBelow(ftp.root() + QStringLiteral("/holiday")), visibleFilesBelow(folder + QStringLiteral("/homepage")));

    // Back to WebDAV: the address that worked works again.
    // A file of the user's own, which the build copies into the generated site.
    writeAll(folder + QStringLiteral("/files/news.html"), "<p>news</p>");
    clickTab("webdav");
    EXPECT_EQ(text(PublishTag::WebDAVAddress), QStringLiteral("http://") + dav.address() + QStringLiteral("/site"));
    publish();
    EXPECT_EQ(readAll(dav.davRoot() + QStringLiteral("/site/news.html")), QByteArray("<p>news</p>"));

    // No command line held the account.
    const QByteArray arguments = readAll(commandLines);
    ASSERT_TRUE(arguments.contains("-u-")) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains("secret")) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains("tester")) << arguments.toStdString();
}

// The panel on a real X display as a new user meets it: the WebDAV form
// with its address, the FTP form with a host and no client choice, and the
// reason an FTP address is refused as a WebDAV one. Each is kept as a picture.
TEST_F(ExportControllerTest, EachServerTypeShowsItsOwnFormOnScreen)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    window->setMainTab(QStringLiteral("Send"));
    window->resize(1000, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    clickTab("webdav");
    userTypes(PublishTag::WebDAVAddress, QStringLiteral("https://ann:secret@dav.example.org:8443/holiday"));
    widgetPicture(*window, QStringLiteral("publish-webdav.png"));
    EXPECT_EQ(text(PublishTag::WebDAVAddress), QStringLiteral("https://dav.example.org:8443/holiday"));
    clickTab("ftp");
    QWidget* ftpPage = panel->exportTab()->currentWidget();
    widgetPicture(*window, QStringLiteral("publish-ftp.png"));
    QStringList labels;
    for (const QLabel* label : ftpPage->findChildren<QLabel*>()) {
        if (label->isVisible())
            labels.append(label->text());
    }
    EXPECT_FALSE(labels.contains(QStringLiteral("Client"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Server"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(control<MyTextField>(PublishTag::FtpServer)->isVisible());
    EXPECT_EQ(text(PublishTag::FtpServer), QStringLiteral("dav.example.org"));
    // A folder has no connection to test, and the browser shows where it goes.
    clickTab("folder");
    widgetPicture(*window, QStringLiteral("publish-folder.png"));
    EXPECT_FALSE(buttonTitled(panel->exportview(), QStringLiteral("Test connection"))->isEnabled());
    EXPECT_TRUE(panel->fsBrowser()->isVisible());
    clickTab("webdav");
    EXPECT_TRUE(buttonTitled(panel->exportview(), QStringLiteral("Test connection"))->isEnabled());
    userTypes(PublishTag::WebDAVAddress, QStringLiteral("ftp://ftp.example.org/holiday"));
    widgetPicture(*window, QStringLiteral("publish-webdav-refused.png"));
    EXPECT_TRUE(panel->notice()->isVisible());
    EXPECT_TRUE(panel->notice()->text().contains(QStringLiteral("\"FTP\""))) << panel->notice()->text().toStdString();
}

TEST_F(ExportControllerTest, APublicationToALocalServerEndsWithItsLineOnScreen)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    testservers::WebDAVServer server;
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    useBuiltHelperTools();
    useTheRealWindow();
    window->resize(1000, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    clickTab("webdav");
    type(PublishTag::WebDAVUser, QStringLiteral("tester"));
    type(PublishTag::WebDAVPassword, QStringLiteral("secret"));
    type(PublishTag::WebDAVAddress, server.address() + QStringLiteral("/site"));
    panel->exportButton();
    ASSERT_TRUE(waitForTheUploader());
    SendPanel* shown = window->sendPanel();
    ASSERT_EQ(uploaderReports.lastEnding()->outcome, PublishObserver::Outcome::Published) << uploaderReports.story().toStdString();
    widgetPicture(*window, QStringLiteral("publish-webdav-published.png"));
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->status1()->text().startsWith(QStringLiteral("Published "))) << shown->status1()->text().toStdString();
    EXPECT_EQ(shown->cancelButton()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(shown->openButton()->isVisible());

    // A refused account: the reason stays on screen until Close.
    type(PublishTag::WebDAVPassword, QStringLiteral("wrong"));
    writeAll(folder + QStringLiteral("/files/news.html"), "<p>news</p>");
    panel->exportButton();
    ASSERT_TRUE(waitForTheUploader());
    widgetPicture(*window, QStringLiteral("publish-webdav-refused-account.png"));
    EXPECT_EQ(uploaderReports.lastEnding()->outcome, PublishObserver::Outcome::Failed);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->status2()->text(), QStringLiteral("The server refused the user name or password. The server said: \"Unauthorized\"."));
    EXPECT_TRUE(shown->status2()->isVisible());
    EXPECT_FALSE(shown->openButton()->isVisible());
    QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(shown->isVisible());
}

} // namespace

namespace {
// The fingerprint of a public key file as ssh shows it ("SHA256:…").
QString sshFingerprint(const QString& publicKey)
{
    QProcess keygen;
    keygen.start(QStringLiteral("/usr/bin/ssh-keygen"), { QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"), QStringLiteral("-f"), publicKey });
    if (!keygen.waitForFinished(20000))
        return QString();
    // "256 SHA256:… comment (ED25519)"
    return QString::fromUtf8(keygen.readAllStandardOutput()).section(QLatin1Char(' '), 1, 1);
}
} // namespace

TEST_F(ExportControllerTest, ANewSFTPHostKeyIsAskedAboutAndOnlyATrustedOneIsKept)
{
    testservers::SFTPServer server;
    if (!server.start())
        GTEST_SKIP() << server.why.toStdString();
    const QString fingerprint = sshFingerprint(server.base.path() + QStringLiteral("/host_key.pub"));
    ASSERT_TRUE(fingerprint.startsWith(QStringLiteral("SHA256:"))) << fingerprint.toStdString();
    const QString knownHosts = lq::supportFolder() + QStringLiteral("/known_hosts");
    QFile::remove(knownHosts);
    const QByteArray serverName = "127.0.0.1:" + QByteArray::number(server.port) + ' ';
    useBuiltHelperTools();
    useTheRealWindow();
    SendController* uploader = window->sender();
    SendPanel* sendPanel = window->sendPanel();
    choose(PublishTag::ServerType, XmlLocation::FTPServer);
    choose(PublishTag::FtpType, 1);
    type(PublishTag::FtpServer, QStringLiteral("127.0.0.1"));
    type(PublishTag::FtpPort, QString::number(server.port));
    type(PublishTag::FtpUser, server.user);
    type(PublishTag::FtpPassword, QStringLiteral("secret"));
    type(PublishTag::FtpFolder, QStringLiteral("www/site"));
    const QString site = server.root() + QStringLiteral("/www/site");

    // Each time the user cancels, nothing is sent and no key is kept.
    modal.state->alertAnswer = 1;
    struct Case {
        const char* what;
        std::function<void()> start;
        QString line;
    };
    const QList<Case> refusals = {
        { "the connection test", [&] { panel->testFTPExport(); }, QStringLiteral("Test Failed") },
        { "a publication", [&] { panel->exportButton(); }, QStringLiteral("The publication stopped") },
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        const qsizetype asked = modal.state->alerts.size();
        c.start();
        ASSERT_TRUE(waitForTheUploader());
        ASSERT_EQ(modal.state->alerts.size(), asked + 1);
        // The question shows the server, its port, and the key as ssh shows it.
        const lq::AlertRequest& question = modal.state->alerts.last();
        EXPECT_EQ(question.buttons, QStringList({ QStringLiteral("Trust"), QStringLiteral("Cancel") }));
        EXPECT_TRUE(question.message.contains(QStringLiteral("127.0.0.1 on port ") + QString::number(server.port))) << question.message.toStdString();
        EXPECT_TRUE(question.message.contains(QStringLiteral("ED25519 key fingerprint is ") + fingerprint)) << question.message.toStdString();
        EXPECT_EQ(sendPanel->status1()->text(), c.line);
        EXPECT_TRUE(sendPanel->status2()->text().startsWith(QStringLiteral("The host key of 127.0.0.1 (port ") + QString::number(server.port)
            + QStringLiteral(") was not trusted, so nothing was sent and the key was not stored.")))
            << sendPanel->status2()->text().toStdString();
        EXPECT_FALSE(sendPanel->retryButton()->isVisibleTo(sendPanel));
        EXPECT_EQ(sendPanel->cancelButton()->text(), QStringLiteral("Close"));
        EXPECT_FALSE(readAll(knownHosts).contains(serverName)) << readAll(knownHosts).toStdString();
        EXPECT_TRUE(visibleFilesBelow(site).isEmpty());
        // Return puts the failure away.
        QTest::keyClick(sendPanel->cancelButton(), Qt::Key_Return);
        EXPECT_FALSE(uploader->panelVisible());
    }

    // Trusted: the site goes and the key is kept.
    modal.state->alertAnswer = 0;
    const qsizetype asked = modal.state->alerts.size();
    panel->exportButton();
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_FALSE(uploader->taskError()) << uploader->status2().toStdString() << uploader->debugLog().toStdString();
    EXPECT_EQ(modal.state->alerts.size(), asked + 1);
    EXPECT_EQ(visibleFilesBelow(site), visibleFilesBelow(folder + QStringLiteral("/homepage")));
    EXPECT_TRUE(readAll(knownHosts).startsWith(serverName)) << readAll(knownHosts).toStdString();

    // The next publication asks nothing.
    uploader->cancel();
    writeAll(folder + QStringLiteral("/files/index.html"), "<p>edited</p>");
    panel->exportButton();
    ASSERT_TRUE(waitForTheUploader());
    EXPECT_FALSE(uploader->taskError()) << uploader->status2().toStdString();
    EXPECT_EQ(modal.state->alerts.size(), asked + 1);
    EXPECT_EQ(readAll(site + QStringLiteral("/index.html")), readAll(folder + QStringLiteral("/homepage/index.html")));
}

TEST_F(ExportControllerTest, AnFTPServersRefusalIsToldInItsOwnWordsWithTheButtonsThatHelp)
{
    struct Case {
        const char* answers;
        QString says;     // how the second line begins
        QString quotes;   // the server's words it quotes
        bool retry;
    };
    const QString encrypted = QStringLiteral("The server accepts only encrypted (FTPS) connections, which Lumenquill does not offer, so nothing was sent.");
    const QList<Case> cases = {
        { "421 cleartext", encrypted, QStringLiteral("\"Sorry, cleartext sessions are not accepted on this server\""), false },
        { "534 tls", encrypted, QStringLiteral("\"This server requires TLS\""), false },
        // The line that holds the reply's message, not its last line of
        // timings; a full disk takes no mark either, so nothing is changed.
        { "552 lines", QStringLiteral("The mark of the publications at ftp://127.0.0.1:"), QStringLiteral("\"Disk full - please upload later\""), true },
    };
    useBuiltHelperTools();
    useTheRealWindow();
    SendPanel* sendPanel = window->sendPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        testservers::FTPServer server;
        server.answers = QString::fromLatin1(c.answers);
        if (!server.start())
            GTEST_SKIP() << server.why.toStdString();
        choose(PublishTag::ServerType, XmlLocation::FTPServer);
        choose(PublishTag::FtpType, 0);
        type(PublishTag::FtpServer, QStringLiteral("127.0.0.1"));
        type(PublishTag::FtpPort, QString::number(server.port));
        type(PublishTag::FtpUser, QStringLiteral("tester"));
        type(PublishTag::FtpPassword, QStringLiteral("secret"));
        type(PublishTag::FtpFolder, QStringLiteral("www/site"));
        panel->exportButton();
        ASSERT_TRUE(waitForTheUploader());
        const QString second = sendPanel->status2()->text();
        EXPECT_TRUE(second.startsWith(c.says)) << second.toStdString();
        EXPECT_TRUE(second.contains(c.quotes)) << second.toStdString();
        EXPECT_FALSE(second.contains(QStringLiteral("measured here"))) << second.toStdString();
        EXPECT_FALSE(second.contains(QStringLiteral("timed out"))) << second.toStdString();
        EXPECT_TRUE(sendPanel->status1()->text().startsWith(QStringLiteral("The publication stopped"))) << sendPanel->status1()->text().toStdString();
        EXPECT_EQ(sendPanel->retryButton()->isVisibleTo(sendPanel), c.retry);
        EXPECT_EQ(sendPanel->cancelButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(visibleFilesBelow(server.root() + QStringLiteral("/www/site")).isEmpty());
        // Escape puts the failure away.
        QTest::keyClick(sendPanel->cancelButton(), Qt::Key_Escape);
        EXPECT_FALSE(window->sender()->panelVisible());
    }
}
