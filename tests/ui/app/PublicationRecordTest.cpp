// What a publication leaves on its destination, for a site made from the
// shipped starter and sent from its window's publish panel to a folder and
// to real servers on 127.0.0.1 (apache2 WebDAV, pyftpdlib, sshd): a page
// deleted through the navigator and the Trash leaves the destination at the
// next Export whatever is chosen to send, a file the program never sent
// stays, and each destination keeps its own record of the last
// publication, so going to another server and back sends only what changed.
#include "ui/app/ExportController.h"
#include "ui/app/MyDocumentController.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyMatrix.h"
#include "platform/FileHelpers.h"
#include "platform/SupportPaths.h"
#include "platform/Workspace.h"
#include "publish/DestinationRecords.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "support/EventLoop.h"
#include "support/HelperTools.h"
#include "support/OtherHome.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/RoadServers.h"
#include "support/Roads.h"
#include "support/TestServers.h"
#include "support/ui/PublishPanelHands.h"
#include "support/ui/SheetButtons.h"
#include "support/ui/SitePanes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString DestinationChanged = QStringLiteral("The destination changed: the next publication sends the whole site.");

// The panel's Export, until the publication ends; the ending.
const PublishObserver::Ending* exportThroughThePanel(MyDocumentWindow& window, RecordingPublishObserver& reports)
{
    const qsizetype before = reports.endings.size();
    buttonTitled(window.exportController()->exportview(), QStringLiteral("Export"))->click();
    if (!reports.waitForEnding(before, 300000))
        return nullptr;
    const PublishObserver::Ending* ending = reports.lastEnding();
    window.sender()->cancel();
    return ending;
}

// The page's Delete key in the navigator, then Empty Trash, as a user takes a page off the site.
void deletePageThroughTheWindow(MyDocumentWindow& window, MyDocument& document, ScopedModalHandler& modal,
    const std::shared_ptr<XmlAlbum>& page)
{
    window.setMainTab(QStringLiteral("Editing"));
    auto* navigator = dynamic_cast<QZNavViewer*>(window.panel(EditorKind::Navigator));
    ASSERT_NE(navigator, nullptr);
    XmlOutlineView& outline = *navigator->outline();
    const auto choose = [&](XmlBase* element) {
        outline.expandObject(element->parent());
        const QModelIndex row = rowOf(outline, element);
        ASSERT_TRUE(row.isValid()) << element->name().toStdString();
        outline.selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    choose(page.get());
    QTest::keyClick(&outline, Qt::Key_Delete);
    XmlTrash& trash = *document.site()->trash();
    ASSERT_EQ(page->parent(), &trash);
    choose(&trash);
    modal.state->alertAnswers = { 0 };
    auto* trashPane = dynamic_cast<QZTrash*>(window.panel(EditorKind::Trash));
    ASSERT_NE(trashPane, nullptr);
    auto* button = trashPane->findChild<MyButton*>(QStringLiteral("emptyTrash"));
    ASSERT_NE(button, nullptr);
    button->click();
    // The trash empties once the saved site and its snapshots are read.
    ASSERT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }));
    ASSERT_EQ(trash.numberChildren(), 0);
    window.setMainTab(QStringLiteral("Send"));
}

// The roads' servers are started, and the destination typed for them,
// as the destination cases do theirs (support/RoadServers.h).
class PublicationRecordTest : public SitePanesTest, public RoadServers {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(homeFolder.isValid());
        oldHome = qgetenv("HOME");
        qputenv("HOME", homeFolder.path().toUtf8());
        keepStarterPages = true;
        SitePanesTest::SetUp();
        if (HasFatalFailure())
            return;
        useBuiltHelperTools();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        window->sender()->addObserver(&reports);
        window->setMainTab(QStringLiteral("Send"));
        QFile::remove(knownHosts());
    }
    void TearDown() override
    {
        if (window)
            window->sender()->removeObserver(&reports);
        window.reset();
        lq::setOpenURLHandler({});
        qputenv("HOME", oldHome);
    }

    ExportController& panel() { return *window->exportController(); }
    QString siteFolder() const { return document.fileName(); }
    QString generated() const { return siteFolder() + QStringLiteral("/homepage"); }

    // The destination as the user types it on the panel, with the send
    // choice; the folder road publishes where the panel's folder is.
    void chooseDestination(Road where, int exportType)
    {
        switch (where) {
        case Road::Folder:
            clickServerTab(panel(), "folder");
            exportFolder = QUrl(document.location()->exportFolder()).toLocalFile();
            break;
        case Road::WebDAV:
            clickServerTab(panel(), "webdav");
            typeIntoPublishField(panel(), PublishTag::WebDAVAddress, webdavAddress());
            typeIntoPublishField(panel(), PublishTag::WebDAVUser, account(where));
            typeIntoPublishField(panel(), PublishTag::WebDAVPassword, password());
            break;
        case Road::FTP:
        case Road::SFTP:
            clickServerTab(panel(), "ftp");
            choosePublishItem(panel(), PublishTag::FtpType, where == Road::SFTP ? 1 : 0);
            typeIntoPublishField(panel(), PublishTag::FtpServer, QStringLiteral("127.0.0.1"));
            typeIntoPublishField(panel(), PublishTag::FtpPort, QString::number(serverPort(where)));
            typeIntoPublishField(panel(), PublishTag::FtpFolder, folderOnTheServer());
            typeIntoPublishField(panel(), PublishTag::FtpUser, account(where));
            typeIntoPublishField(panel(), PublishTag::FtpPassword, password());
            break;
        }
        publishControl<MyMatrix>(panel(), PublishTag::ExportType)->selectCellWithTag(exportType);
    }
    const PublishObserver::Ending* exportAndWait() { return exportThroughThePanel(*window, reports); }
    int putRequests() const { return static_cast<int>(webdav.requests().filter(QStringLiteral("PUT ")).size()); }
    // The PUTs apache logged once its log holds at least `count` of them
    // (it writes a request's line after the answer went, so the last one
    // may come a moment after the run ended), or within a few seconds.
    int putRequestsOnceLogged(int count) const
    {
        processEventsUntil([&] { return putRequests() >= count; }, 5000);
        return putRequests();
    }

    void deletePage(const std::shared_ptr<XmlAlbum>& page) { deletePageThroughTheWindow(*window, document, modal, page); }
    // The last page of the starter's home page.
    std::shared_ptr<XmlAlbum> starterPage()
    {
        const auto pages = home().childrenOfType<XmlAlbum>();
        return pages.isEmpty() ? nullptr : pages.last();
    }

    QTemporaryDir homeFolder;
    QByteArray oldHome;
    RecordingPublishObserver reports;
};

class DeletedPages : public PublicationRecordTest, public ::testing::WithParamInterface<std::tuple<Road, int>> {
};

} // namespace

TEST_P(DeletedPages, LeaveTheDestinationWhateverIsSentAndTheOwnersFilesStay)
{
    const auto [where, exportType] = GetParam();
    if (!startServer(where))
        GTEST_SKIP() << why.toStdString();
    const std::shared_ptr<XmlAlbum> page = starterPage();
    ASSERT_NE(page, nullptr);
    chooseDestination(where, exportType);
    const PublishObserver::Ending* first = exportAndWait();
    ASSERT_NE(first, nullptr) << reports.story().toStdString();
    ASSERT_EQ(first->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QString root = served(where);
    const QString pageFile = page->fileName();
    ASSERT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + pageFile)) << filesBelow(root).join(QLatin1Char(' ')).toStdString();
    // A file of the owner's own, put there by other means.
    writeAll(root + QStringLiteral("/mine.html"), "placed by the owner");

    deletePage(page);
    const PublishObserver::Ending* second = exportAndWait();
    ASSERT_NE(second, nullptr) << reports.story().toStdString();
    ASSERT_EQ(second->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QLatin1Char('/') + pageFile));
    EXPECT_EQ(readAll(root + QStringLiteral("/mine.html")), QByteArray("placed by the owner"));
    QStringList expected = withMark(filesBelow(generated()));
    expected.append(QStringLiteral("mine.html"));
    expected.sort();
    QStringList there = filesBelow(root);
    there.sort();
    EXPECT_EQ(there, expected);
    EXPECT_TRUE(second->line.contains(QStringLiteral("removed "), Qt::CaseInsensitive)) << second->line.toStdString();
    // Every file is still sent again when that is the choice.
    if (exportType != 1) {
        const QString sent = QStringLiteral("Published ") + QString::number(filesBelow(generated()).size()) + QStringLiteral(" files");
        EXPECT_TRUE(second->line.startsWith(sent)) << second->line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EachDestinationAndSendChoice, DeletedPages,
    ::testing::Combine(::testing::Values(Road::Folder, Road::WebDAV, Road::FTP, Road::SFTP), ::testing::Values(0, 1)),
    [](const ::testing::TestParamInfo<std::tuple<Road, int>>& info) {
        return roadName(std::get<0>(info.param)) + (std::get<1>(info.param) == 1 ? "OnlyChanges" : "EveryFile");
    });

TEST_F(PublicationRecordTest, AServerLeftForAnotherAndChosenAgainGetsOnlyTheChanges)
{
    if (!startServer(Road::WebDAV) || !startServer(Road::FTP))
        GTEST_SKIP() << why.toStdString();
    chooseDestination(Road::WebDAV, 1);
    const PublishObserver::Ending* ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const int putsThere = putRequests();
    // Every file, and the mark of the publication.
    EXPECT_EQ(putsThere, filesBelow(generated()).size() + 1);

    // FTP was never published to: it gets the whole site.
    chooseDestination(Road::FTP, 1);
    EXPECT_EQ(panel().notice()->text(), DestinationChanged);
    ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(filesBelow(served(Road::FTP)), withMark(filesBelow(generated())));

    // Back to the same WebDAV address and account: it holds the site already.
    clickServerTab(panel(), "webdav");
    EXPECT_NE(panel().notice()->text(), DestinationChanged);
    EXPECT_EQ(publishFieldText(panel(), PublishTag::WebDAVAddress), webdavAddress());
    ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(putRequests(), putsThere) << webdav.requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication"));

    // And FTP's record waited for it the same way.
    clickServerTab(panel(), "ftp");
    ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication")) << reports.story().toStdString();

    // The records are the owner's alone, and none holds the password.
    for (const QString& record : lq::folderEntries(siteFolder() + QStringLiteral("/lastboms"))) {
        const QString path = siteFolder() + QStringLiteral("/lastboms/") + record;
        EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0)
            << record.toStdString();
        EXPECT_FALSE(record.contains(QStringLiteral("secret")));
        EXPECT_FALSE(readAll(path).contains("secret"));
    }
    EXPECT_FALSE(QFileInfo::exists(siteFolder() + QStringLiteral("/lastbom.xmlbase")));
}

// An older release kept one unsealed record, "lastbom.xmlbase", of the
// destination the site names. Opened by this release it is sealed once as
// the saved destination's record, so Site ▸ Publish goes there at once; but
// that release left no mark at the destination to show the record still
// holds, so the first publication sends every file and removes nothing (an
// entry planted in it harms nothing), and the next ones only the changes.
TEST_F(PublicationRecordTest, ASiteWithTheOneRecordOfOlderReleasesSendsEveryFileOnceAndRemovesNothing)
{
    if (!startServer(Road::WebDAV) || !startServer(Road::FTP))
        GTEST_SKIP() << why.toStdString();
    chooseDestination(Road::WebDAV, 1);
    const PublishObserver::Ending* ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    ASSERT_TRUE(window->saveDocument());
    // What an older release leaves: the destination, and one record beside
    // it, here with an entry for the owner's own file on the server.
    const std::shared_ptr<XmlD> record = document.lastXmlD();
    ASSERT_TRUE(record);
    record->addFileMd5(QStringLiteral("mine.html"), QStringLiteral("0123"));
    writeAll(served(Road::WebDAV) + QStringLiteral("/mine.html"), "placed by the owner");
    ASSERT_TRUE(QDir(siteFolder() + QStringLiteral("/lastboms")).removeRecursively());
    writeAll(siteFolder() + QStringLiteral("/lastbom.xmlbase"), record->createXml().toUtf8());
    const int puts = putRequests();

    // The site opened anew takes it over; Site ▸ Publish sends it whole at once.
    EXPECT_FALSE(DestinationRecords(document.siteFolder()).adoptEarlierRecord(document.publishDestination()).isEmpty());
    window->sender()->removeObserver(&reports);
    window = std::make_unique<MyDocumentWindow>(document, defaults.get());
    window->sender()->addObserver(&reports);
    window->setMainTab(QStringLiteral("Send"));
    qsizetype before = reports.endings.size();
    window->menuClicked(MenuTag::Publish);
    ASSERT_TRUE(reports.waitForEnding(before, 300000)) << reports.story().toStdString();
    ASSERT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const int whole = static_cast<int>(puts + filesBelow(generated()).size() + 1);
    EXPECT_EQ(putRequestsOnceLogged(whole), whole) << webdav.requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.activity.join(QLatin1Char('\n')).contains(QStringLiteral("was kept by an earlier release, which left no mark there")))
        << reports.story().toStdString();
    EXPECT_EQ(readAll(served(Road::WebDAV) + QStringLiteral("/mine.html")), QByteArray("placed by the owner"));
    EXPECT_FALSE(QFileInfo::exists(siteFolder() + QStringLiteral("/lastbom.xmlbase")));
    window->sender()->cancel();
    const int sentWhole = putRequests();

    // It is that destination's record: another one and back keeps it.
    chooseDestination(Road::FTP, 1);
    EXPECT_EQ(panel().notice()->text(), DestinationChanged);
    clickServerTab(panel(), "webdav");
    before = reports.endings.size();
    window->menuClicked(MenuTag::Publish);
    ASSERT_TRUE(reports.waitForEnding(before, 300000)) << reports.story().toStdString();
    ASSERT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(putRequests(), sentWhole) << webdav.requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readAll(served(Road::WebDAV) + QStringLiteral("/mine.html")), QByteArray("placed by the owner"));
}

namespace {

// A record put in the site folder by someone else, for the destination the
// site publishes to.
enum class Planted { Unsealed, OtherHome, Leftovers, Exporting };

const char* nameOf(Planted planted)
{
    switch (planted) {
    case Planted::Unsealed: return "UnsealedRecord";
    case Planted::OtherHome: return "RecordOfAnotherHome";
    case Planted::Leftovers: return "Leftovers";
    case Planted::Exporting: return "Exporting";
    }
    return "";
}

class PlantedRecords : public PublicationRecordTest, public ::testing::WithParamInterface<std::tuple<Road, Planted>> {
protected:
    // The owner's own files on the destination, which no record of this
    // user's copy of the program names.
    const QStringList ownersFiles = { QStringLiteral("private/tax-return.pdf"), QStringLiteral("guestbook.db"),
        QStringLiteral(".lq-0123456789abcdef.lqpart"), QStringLiteral(".lq-0123456789abcdef.tmp") };

    void plant(Road where, Planted planted)
    {
        const PublishDestination destination = document.publishDestination();
        auto named = XmlD::create();
        named->setName(QStringLiteral("homepage"));
        for (const QString& file : ownersFiles)
            named->addFileMd5(file, QStringLiteral("0123"));
        QByteArray lines;
        for (const QString& file : ownersFiles)
            lines += file.toUtf8() + ' ' + destination.identity().toUtf8() + '\n';
        switch (planted) {
        case Planted::Unsealed:
            QDir().mkpath(siteFolder() + QStringLiteral("/lastboms"));
            writeAll(siteFolder() + QLatin1Char('/') + DestinationRecords::recordName(destination), named->createXml().toUtf8());
            break;
        case Planted::OtherHome: {
            // A site handed over from another user: its records are sealed under another key.
            OtherHome elsewhere;
            ASSERT_TRUE(DestinationRecords(document.siteFolder()).storeLastPublished(destination, *named, QString()));
            ASSERT_TRUE(DestinationRecords(document.siteFolder()).storeTemporaries(DestinationRecords::Temporaries::Server, QString(), lines));
            break;
        }
        case Planted::Leftovers:
            writeAll(siteFolder() + QStringLiteral("/leftovers.txt"), lines);
            break;
        case Planted::Exporting:
            named->setName(served(where));
            writeAll(siteFolder() + QStringLiteral("/exporting.xmlbase"), named->createXml().toUtf8());
            break;
        }
    }
};

} // namespace

// Whatever a record planted in the site folder names, the owner's files on
// the destination stay, the site arrives whole, and the run says the record
// was not used.
TEST_P(PlantedRecords, NeverRemoveTheOwnersFiles)
{
    const auto [where, planted] = GetParam();
    if (!startServer(where))
        GTEST_SKIP() << why.toStdString();
    chooseDestination(where, 1);
    const QString root = served(where);
    for (const QString& file : ownersFiles)
        writeAll(root + QLatin1Char('/') + file, "the owner's own " + file.toUtf8());
    // Put there as the server's own account would: the site goes beside them.
    ownedByTheServer(where, root);
    plant(where, planted);
    if (HasFatalFailure())
        return;
    const qsizetype before = document.activityText().size();
    const PublishObserver::Ending* ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    for (const QString& file : ownersFiles)
        EXPECT_EQ(readAll(root + QLatin1Char('/') + file), "the owner's own " + file.toUtf8()) << file.toStdString();
    for (const QString& file : filesBelow(generated()))
        EXPECT_EQ(readAll(root + QLatin1Char('/') + file), readAll(generated() + QLatin1Char('/') + file)) << file.toStdString();
    // The run tells why the record was not used, where it was one the run reads.
    const bool read = planted == Planted::Unsealed || planted == Planted::OtherHome
        || (planted == Planted::Leftovers && (where == Road::FTP || where == Road::SFTP));
    if (read) {
        EXPECT_TRUE(document.activityText().mid(before).contains(QStringLiteral("not made by this user's copy of the program")))
            << document.activityText().mid(before).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EachDestinationAndRecord, PlantedRecords,
    ::testing::Combine(::testing::Values(Road::Folder, Road::WebDAV, Road::FTP, Road::SFTP),
        ::testing::Values(Planted::Unsealed, Planted::OtherHome, Planted::Leftovers, Planted::Exporting)),
    [](const ::testing::TestParamInfo<std::tuple<Road, Planted>>& info) {
        return roadName(std::get<0>(info.param)) + nameOf(std::get<1>(info.param));
    });

// The address typed for another destination and taken back (as Don't Save
// and opening the site again do) leaves every record where it was: the
// next publication to the first destination removes the deleted page there,
// and the owner's own file stays.
TEST_F(PublicationRecordTest, AnAddressTypedAndTakenBackKeepsTheDestinationsRecord)
{
    if (!startServer(Road::WebDAV))
        GTEST_SKIP() << why.toStdString();
    const std::shared_ptr<XmlAlbum> page = starterPage();
    ASSERT_NE(page, nullptr);
    chooseDestination(Road::WebDAV, 1);
    const PublishObserver::Ending* ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    ASSERT_TRUE(window->saveDocument());
    const QString root = served(Road::WebDAV);
    writeAll(root + QStringLiteral("/mine.html"), "placed by the owner");

    typeIntoPublishField(panel(), PublishTag::WebDAVAddress, webdav.url() + QStringLiteral("/site3"));
    typeIntoPublishField(panel(), PublishTag::WebDAVAddress, webdav.url() + QStringLiteral("/site"));
    deletePage(page);
    ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    QStringList expected = withMark(filesBelow(generated()));
    expected.append(QStringLiteral("mine.html"));
    expected.sort();
    QStringList there = filesBelow(root);
    there.sort();
    EXPECT_EQ(there, expected);
}

namespace {

// A site opened by the application as a user opens it, through its window.
class ReopenedSiteTest : public ::testing::TestWithParam<Road>, public RoadServers {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        oldHome = qgetenv("HOME");
        qputenv("HOME", work.path().toUtf8());
        useBuiltHelperTools();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        // A new site as the program makes it, from the starter it ships, with its pages.
        {
            MyDocument made;
            ASSERT_TRUE(made.newDocument(sitePath())) << made.lastError().toStdString();
        }
        defaults = std::make_unique<lq::UserDefaults>(
            std::make_unique<QSettings>(work.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat));
        controller = std::make_unique<MyDocumentController>(*defaults, lq::supportFolder());
    }
    void TearDown() override
    {
        if (window)
            window->sender()->removeObserver(&reports);
        window = nullptr;
        controller.reset();
        lq::setOpenURLHandler({});
        qputenv("HOME", oldHome);
    }

    QString sitePath() const { return work.filePath(QStringLiteral("Garden.lqxl")); }
    MyDocument& document() const { return *controller->documents().front(); }
    ExportController& panel() const { return *window->exportController(); }

    // Opens the site as File ▸ Open does, on its Send tab.
    void open()
    {
        ASSERT_TRUE(controller->openDocumentAtPath(sitePath()));
        ASSERT_EQ(controller->documents().size(), 1u);
        window = controller->windowOf(&document());
        ASSERT_NE(window, nullptr);
        window->sender()->addObserver(&reports);
        window->setMainTab(QStringLiteral("Send"));
    }
    // Closes the window and answers Don't Save.
    void closeWithoutSaving()
    {
        window->sender()->removeObserver(&reports);
        modal.state->alerts.clear();
        modal.state->alertAnswers = { 1 };
        ASSERT_TRUE(window->close());
        window = nullptr;
        ASSERT_EQ(modal.state->alerts.size(), 1);
        EXPECT_EQ(modal.state->alerts[0].buttons, (QStringList { "Save", "Don't Save", "Cancel" }));
        ASSERT_TRUE(processEventsUntil([&] { return controller->documents().empty(); }));
    }
    // The folder on the server as the user types it, leaving the field with Tab.
    void typeFolder(Road where, const QString& folder)
    {
        const int tag = where == Road::WebDAV ? PublishTag::WebDAVAddress : PublishTag::FtpFolder;
        typeIntoPublishField(panel(), tag, where == Road::WebDAV ? webdav.url() + QLatin1Char('/') + folder : folder, false);
        QTest::keyClick(publishControl<MyTextField>(panel(), tag), Qt::Key_Tab);
        QApplication::processEvents();
    }
    void chooseServer(Road where, const QString& folder)
    {
        if (where == Road::WebDAV) {
            clickServerTab(panel(), "webdav");
            typeIntoPublishField(panel(), PublishTag::WebDAVUser, account(where));
            typeIntoPublishField(panel(), PublishTag::WebDAVPassword, password());
        } else {
            clickServerTab(panel(), "ftp");
            choosePublishItem(panel(), PublishTag::FtpType, 0);
            typeIntoPublishField(panel(), PublishTag::FtpServer, QStringLiteral("127.0.0.1"));
            typeIntoPublishField(panel(), PublishTag::FtpPort, QString::number(serverPort(where)));
            typeIntoPublishField(panel(), PublishTag::FtpUser, account(where));
            typeIntoPublishField(panel(), PublishTag::FtpPassword, password());
        }
        typeFolder(where, folder);
        // "Only the changes".
        publishControl<MyMatrix>(panel(), PublishTag::ExportType)->selectCellWithTag(1);
    }
    QString folderOnServer(Road where, const QString& folder) const
    {
        return (where == Road::WebDAV ? webdav.davRoot() : ftp.root()) + QLatin1Char('/') + folder;
    }
    const PublishObserver::Ending* exportAndWait() { return exportThroughThePanel(*window, reports); }
    void deletePage(const std::shared_ptr<XmlAlbum>& page) { deletePageThroughTheWindow(*window, document(), modal, page); }

    QTemporaryDir work;
    QByteArray oldHome;
    ScopedModalHandler modal;
    ScopedSitePanes panes;
    std::unique_ptr<lq::UserDefaults> defaults;
    std::unique_ptr<MyDocumentController> controller;
    MyDocumentWindow* window = nullptr;
    RecordingPublishObserver reports;
};

} // namespace

// Published to "live", the address typed for "staging" and the site closed
// with Don't Save: opened again it names "live", whose record is where the
// publication left it. A page deleted then leaves "live" with the next
// publication of the changes, the owner's own file there stays, and
// "staging" is not touched.
TEST_P(ReopenedSiteTest, DontSaveAfterTypingAnotherAddressKeepsEachDestinationsRecord)
{
    const Road where = GetParam();
    if (!startServer(where))
        GTEST_SKIP() << why.toStdString();
    open();
    if (HasFatalFailure())
        return;
    const QString live = folderOnServer(where, QStringLiteral("live"));
    const QString staging = folderOnServer(where, QStringLiteral("staging"));
    const QString generated = sitePath() + QStringLiteral("/homepage");

    // Staging first, then live: each holds the whole site.
    chooseServer(where, QStringLiteral("staging"));
    const PublishObserver::Ending* ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    typeFolder(where, QStringLiteral("live"));
    ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    ASSERT_EQ(filesBelow(live), withMark(filesBelow(generated)));
    ASSERT_TRUE(window->saveDocument());
    const QStringList onStaging = filesBelow(staging);
    // A file of the owner's own on live, put there by other means.
    writeAll(live + QStringLiteral("/mine.html"), "placed by the owner");

    typeFolder(where, QStringLiteral("staging"));
    closeWithoutSaving();
    if (HasFatalFailure())
        return;

    open();
    if (HasFatalFailure())
        return;
    const int tag = where == Road::WebDAV ? PublishTag::WebDAVAddress : PublishTag::FtpFolder;
    EXPECT_TRUE(publishFieldText(panel(), tag).endsWith(QStringLiteral("live"))) << publishFieldText(panel(), tag).toStdString();
    const auto pages = document().site()->homepage()->childrenOfType<XmlAlbum>();
    ASSERT_FALSE(pages.isEmpty());
    const std::shared_ptr<XmlAlbum> page = pages.last();
    const QString pageFile = page->fileName();
    ASSERT_TRUE(QFileInfo::exists(live + QLatin1Char('/') + pageFile));
    deletePage(page);
    if (HasFatalFailure())
        return;
    ending = exportAndWait();
    ASSERT_NE(ending, nullptr) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_TRUE(ending->line.contains(QStringLiteral("removed "), Qt::CaseInsensitive)) << ending->line.toStdString();

    // Live is the site, with the owner's file beside it.
    EXPECT_FALSE(QFileInfo::exists(live + QLatin1Char('/') + pageFile));
    EXPECT_EQ(readAll(live + QStringLiteral("/mine.html")), QByteArray("placed by the owner"));
    QStringList expected = withMark(filesBelow(generated));
    expected.append(QStringLiteral("mine.html"));
    expected.sort();
    QStringList there = filesBelow(live);
    there.sort();
    EXPECT_EQ(there, expected);
    EXPECT_TRUE(sameFiles(generated, live));
    EXPECT_EQ(filesBelow(staging), onStaging);
}

INSTANTIATE_TEST_SUITE_P(WebDAVAndFTP, ReopenedSiteTest, ::testing::Values(Road::WebDAV, Road::FTP),
    [](const ::testing::TestParamInfo<Road>& info) { return roadName(info.param); });
