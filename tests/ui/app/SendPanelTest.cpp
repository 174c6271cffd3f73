// The uploader's panel in the document window, offscreen, with the site a
// new user has (the shipped starter), its real build and apache2 WebDAV on
// 127.0.0.1: Escape stops a publication at every stage and the panel and the
// Activity log say what arrived; a publication leaves one Activity line,
// whether it went through, failed (a wrong password on pyftpdlib, a server
// that stopped, a host key the user did not trust on sshd) or was cancelled,
// and the panel then reads as ended; a folder export opens the exported
// home page, or says why it could not; the bar, the text and the files
// left tell what the server holds at every moment of a publication, and
// what arrived once one stopped.
#include "ui/app/ExportController.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/SendPanel.h"
#include "ui/app/StartupLog.h"
#include "ui/app/VersionList.h"
#include "application/MyApplication.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlWebItem.h"
#include "platform/Workspace.h"
#include "publish/DigestListing.h"
#include "publish/PublicationMark.h"
#include "publish/WebDAVToolProtocol.h"
#include "publish/SendController.h"
#include "publish/XmlD.h"
#include "publish/XmlLocation.h"
#include "platform/SupportPaths.h"
#include "ui/widgets/MyCancelButton.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/WidgetServices.h"
#include "support/EventLoop.h"
#include "support/FtpDestination.h"
#include "support/HeldFiles.h"
#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/TestServers.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/PublishPanelHands.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/SheetButtons.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// The panel at every moment a publication's files move; every tenth of a
// second or so beside what the server holds at that very moment: the files
// at their own names (over FTP as its log tells their renames into place,
// over SFTP as its folder shows them), and the bytes of the destination's
// folder, temporary files included, in one whole look (lookAtFolder: a
// file renamed into place while the folder is read is not lost to it).
// (Looking at the server at every moment would slow the program the test
// watches.)
struct ServerWatch : PublishObserver {
    struct Moment {
        qint64 at;          // milliseconds since the watch began
        int left;           // "<n> file(s) left"
        QString named;      // the file "Sending <path>; …" names ("" for none)
        int said;           // the share the text says (-1: none)
        QString measure;    // "received by the server", "confirmed by the server", "sent"
        int bar;            // the bar's value
        bool looked;        // whether the server was looked at
        QSet<QString> done; // the files at their own names on the server
        qint64 held;        // the bytes in the destination's folder
    };
    QProgressBar* bar = nullptr;
    QString destination;                         // the destination's folder
    std::function<QStringList()> renamedInPlace; // the server's word (FTP: its log); none: its folder
    QElapsedTimer clock;
    QList<Moment> moments;
    // Called at each moment, after it is written down.
    std::function<void(const Moment&)> then;

    void stageChanged(const QString& stage, const QString& detail) override
    {
        static const QRegularExpression left(QStringLiteral("^(\\d+) file\\(s\\) left$"));
        static const QRegularExpression sending(QStringLiteral("^Sending (.+); (\\d+)% of .+ (sent|received by the server|confirmed by the server)$"));
        const QRegularExpressionMatch files = left.match(stage);
        if (!files.hasMatch())
            return;
        const QRegularExpressionMatch named = sending.match(detail);
        Moment moment { clock.elapsed(), files.captured(1).toInt(), named.captured(1), named.hasMatch() ? named.captured(2).toInt() : -1,
            named.captured(3), bar->value(), false, {}, 0 };
        if (moments.isEmpty() || moment.at - _lookedAt >= 100 || moment.left == 0) {
            look(moment);
            _lookedAt = moment.at;
        }
        moments.append(moment);
        if (then)
            then(moment);
    }

private:
    void look(Moment& moment) const
    {
        moment.looked = true;
        const QStringList renamed = renamedInPlace ? renamedInPlace() : QStringList();
        const FolderLook folder = lookAtFolder(destination);
        for (auto file = folder.sizes.cbegin(); file != folder.sizes.cend(); ++file) {
            const QString name = file.key().section(QLatin1Char('/'), -1);
            if (name == PublicationMark::fileName())
                continue;
            moment.held += file.value();
            if (!renamedInPlace && !name.startsWith(QStringLiteral(".lq-")))
                moment.done.insert(file.key());
        }
        for (const QString& file : renamed)
            moment.done.insert(file);
    }

    qint64 _lookedAt = 0;
};

// The files pyftpdlib's log says were renamed into place below the folder.
QStringList renamedIntoPlace(const QString& log, const QString& folder)
{
    static const QRegularExpression rename(QStringLiteral("\\] RNTO (.+) 250$"), QRegularExpression::MultilineOption);
    QStringList files;
    for (QRegularExpressionMatchIterator it = rename.globalMatch(log); it.hasNext();) {
        const QString path = it.next().captured(1);
        if (path.startsWith(folder + QLatin1Char('/')))
            files.append(path.mid(folder.size() + 1));
    }
    return files;
}

// The bytes of the generated site's files.
qint64 bytesOf(const QString& folder, const QStringList& files)
{
    qint64 bytes = 0;
    for (const QString& file : files)
        bytes += QFileInfo(folder + QLatin1Char('/') + file).size();
    return bytes;
}

// The program's log as its start makes it (StartupLog::begin): while the
// object lives, standard error goes to "activity.log" in the support folder.
class ProgramLog {
public:
    explicit ProgramLog(const QString& support)
        : _path(support + QStringLiteral("/activity.log"))
    {
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        began = StartupLog::begin(support);
    }
    ~ProgramLog()
    {
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
    }
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    // The lines written since the last call.
    QStringList newLines()
    {
        std::fflush(stderr);
        const QByteArray text = readAll(_path);
        const QStringList lines = QString::fromUtf8(text.mid(_read)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        _read = text.size();
        return lines;
    }

    StartupLog::Start began = StartupLog::Start::Failed;

private:
    QString _path;
    int _saved = -1;
    qsizetype _read = 0;
};

// Presses Escape on the window, as a user does, the moment the panel first
// shows a stage the test waits for; the key arrives through the event loop,
// as a user's key does.
struct EscapeAt : PublishObserver {
    std::function<bool(const QString& stage, const QString& detail)> moment;
    QWidget* window = nullptr;
    bool pressed = false;
    void stageChanged(const QString& stage, const QString& detail) override
    {
        if (pressed || !moment || !moment(stage, detail))
            return;
        pressed = true;
        QMetaObject::invokeMethod(
            window, [w = window] { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); }, Qt::QueuedConnection);
    }
};

class SendPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        oldHome = qgetenv("HOME");
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("home"))));
        qputenv("HOME", work.filePath(QStringLiteral("home")).toUtf8());
        useBuiltHelperTools();
        lq::setOpenURLHandler([this](const QUrl& url) {
            opened.append(url);
            return opens;
        });
        folder = work.filePath(QStringLiteral("Garden.lqxl"));
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        window->sender()->addObserver(&reports);
        escape.window = window.get();
        window->sender()->addObserver(&escape);
        window->resize(1100, 860);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->setMainTab(QStringLiteral("Send"));
    }
    void TearDown() override
    {
        if (window)
            window->sender()->removeObserver(&escape);
        window.reset();
        lq::setOpenURLHandler({});
        qputenv("HOME", oldHome);
    }

    ExportController& panel() { return *window->exportController(); }
    SendPanel& shown() { return *window->sendPanel(); }
    void click(const QString& button) { QTest::mouseClick(buttonTitled(panel().exportview(), button), Qt::LeftButton); }
    // The panel's Close, after a run that ended.
    void closePanel()
    {
        ASSERT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
        QTest::mouseClick(shown().cancelButton(), Qt::LeftButton);
    }
    void destineToWebDAV()
    {
        clickServerTab(panel(), "webdav");
        typeIntoPublishField(panel(), PublishTag::WebDAVUser, QStringLiteral("tester"));
        typeIntoPublishField(panel(), PublishTag::WebDAVPassword, QStringLiteral("secret"));
        typeIntoPublishField(panel(), PublishTag::WebDAVAddress, QStringLiteral("http://") + server.address() + QStringLiteral("/site"));
    }
    void sendOnlyTheChanges(bool changes)
    {
        publishControl<MyMatrix>(panel(), PublishTag::ExportType)->selectCellWithTag(changes ? 1 : 0);
    }
    // Export, then the run's ending.
    const PublishObserver::Ending& exportAndWait()
    {
        const qsizetype endings = reports.endings.size();
        click(QStringLiteral("Export"));
        EXPECT_TRUE(reports.waitForEnding(endings, 300000)) << reports.story().toStdString();
        return reports.endings.last();
    }
    // The Activity log's lines since the text given.
    QStringList activitySince(const QString& before) const
    {
        return document.activityText().mid(before.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The destination as the panel stores it, then Export.
    void destineToFTP(bool sftp, int port, const QString& user, const QString& password)
    {
        destineToFtpOnLoopback(*document.location(), sftp, port, user, password);
        panel().updateGUI();
    }
    // Photos on the site's photo page, as an import brings them in: each
    // with its web image, slide and thumbnail to publish.
    void addPhotos(int count)
    {
        std::shared_ptr<XmlAlbum> page;
        for (const XmlBasePtr& item : document.webItems()) {
            if (auto album = std::dynamic_pointer_cast<XmlAlbum>(item); album && album->fileName().startsWith(QStringLiteral("photos")))
                page = album;
        }
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < count; ++i) {
            const QString picture = work.filePath(QStringLiteral("photo%1.jpg").arg(i));
            writeAll(picture, jpegBytes(640, 480, QColor::fromHsv(i * 25, 180, 200)));
            ASSERT_NE(page->importPhotoIndexCaption(picture, -1, QString()), nullptr);
        }
    }
    QString served() const { return server.davRoot() + QStringLiteral("/site"); }
    // The files the record holds, or only those it claims the server has (a
    // file whose transfer or removal was cut off is held with its content
    // unknown, or on proof of the bytes sent, and claims nothing).
    std::shared_ptr<XmlD> lastRecord() const
    {
        return DestinationRecords(lq::ConfinedFolder::open(folder)).lastPublished(document.publishDestination()).tree;
    }
    QStringList held() const
    {
        const std::shared_ptr<XmlD> stored = lastRecord();
        return stored ? stored->filePaths() : QStringList();
    }
    QStringList claimed() const
    {
        const std::shared_ptr<XmlD> stored = lastRecord();
        return stored ? heldWithDigests(*stored) : QStringList();
    }
    int puts() const { return server.requests().filter(QStringLiteral("\"PUT ")).size(); }

    QTemporaryDir work;
    QByteArray oldHome;
    QString folder;
    QList<QUrl> opened;
    bool opens = true;
    const ScopedServices widgets { lq::registerWidgetServices };
    ScopedModalHandler modal;
    testservers::WebDAVServer server;
    MyDocument document;
    RecordingPublishObserver reports;
    EscapeAt escape;
    std::unique_ptr<MyDocumentWindow> window;
};

} // namespace

TEST_F(SendPanelTest, EscapeStopsAPublicationAtEveryStageAndSaysWhatArrived)
{
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    destineToWebDAV();
    struct Case {
        const char* stage;
        // When Escape comes: the panel's first and second lines.
        std::function<bool(const QString&, const QString&)> moment;
        // The files taken out of the site before (a publication that removes).
        int pagesDeleted;
        // What the line says arrived: the number it gives, if any, is the
        // files sent or removed.
        const char* line;
        // The files answered before Escape: the line says at least these.
        // Requests the server may still act on then are waited for, so the
        // line may say more, and then says what the server holds.
        int sent;
        int removed;
    };
    int sending = 0;
    int removing = 0;
    const QList<Case> cases {
        { "building", [](const QString& stage, const QString&) { return stage == QStringLiteral("Building the site"); }, 0,
            "^Publication cancelled while the site was built: nothing was sent$", 0, 0 },
        { "calculating changes", [](const QString& stage, const QString&) { return stage == QStringLiteral("Calculating Changes"); }, 0,
            "^Cancelled: nothing was sent to http://[0-9.:]+/site\\.$", 0, 0 },
        { "sending",
            [&sending](const QString&, const QString& detail) { return detail.startsWith(QStringLiteral("Sending ")) && ++sending == 4; }, 0,
            "^Cancelled: (\\d+) files were sent to http://[0-9.:]+/site; nothing more was sent\\.$", 3, 0 },
        { "removing",
            [&removing](const QString&, const QString& detail) { return detail.startsWith(QStringLiteral("Removing ")) && ++removing == 2; }, 2,
            "^Cancelled: (\\d+) files? (?:was|were) removed from http://[0-9.:]+/site; nothing more was sent or removed\\.$", 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        if (c.pagesDeleted > 0) {
            // The whole site is there first; then pages leave it, and only the changes go.
            sendOnlyTheChanges(false);
            escape.moment = {};
            ASSERT_EQ(exportAndWait().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
            closePanel();
            for (int i = 0; i < c.pagesDeleted; ++i) {
                const std::shared_ptr<XmlBase> last = document.webItems().value(document.webItems().size() - 1);
                ASSERT_NE(dynamic_cast<XmlWebItem*>(last.get()), nullptr);
                last->parent()->removeChild(last.get());
            }
            sendOnlyTheChanges(true);
        }
        const QStringList onServer = filesBelow(served());
        const QStringList claimedBefore = claimed();
        const QStringList heldBefore = held();
        const int putsBefore = puts();
        const QString before = document.activityText();
        escape.pressed = false;
        escape.moment = c.moment;

        const PublishObserver::Ending& end = exportAndWait();
        ASSERT_TRUE(escape.pressed) << reports.story().toStdString();
        EXPECT_EQ(end.outcome, PublishObserver::Outcome::Cancelled) << reports.story().toStdString();
        EXPECT_FALSE(window->sender()->isRunning());
        const QRegularExpressionMatch said = QRegularExpression(QString::fromLatin1(c.line)).match(end.line);
        EXPECT_TRUE(said.hasMatch()) << end.line.toStdString();
        const int sent = c.sent > 0 ? said.captured(1).toInt() : 0;
        const int removed = c.removed > 0 ? said.captured(1).toInt() : 0;
        EXPECT_GE(sent, c.sent) << end.line.toStdString();
        EXPECT_GE(removed, c.removed) << end.line.toStdString();

        // The panel stays with the line until Close; the Activity log has that line alone.
        EXPECT_TRUE(shown().isVisible());
        EXPECT_EQ(shown().status1()->text(), end.line);
        EXPECT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(shown().cancelButton()->isVisible());
        EXPECT_EQ(activitySince(before), QStringList { end.line });

        // The server holds what the line says, and nothing more was sent:
        // after the ending nothing more reaches the server.
        const int putsAtTheEnd = puts();
        processEventsUntil([] { return false; }, 500);
        EXPECT_EQ(puts(), putsAtTheEnd) << "a request went after the ending";
        const QStringList now = filesBelow(served());
        // The mark, and the files on the other connections stopped part way.
        EXPECT_LE(puts() - putsBefore, sent + lq::webdavtool::MostConnections) << "only the transfers under way may have gone on";
        const auto siteFiles = [](QStringList files) {
            files.removeAll(PublicationMark::fileName());
            return files;
        };
        EXPECT_EQ(siteFiles(now).size(), siteFiles(onServer).size() + sent - removed) << end.line.toStdString();
        QStringList gone;
        for (const QString& file : onServer) {
            if (!now.contains(file))
                gone << file;
        }
        EXPECT_EQ(gone.size(), removed) << gone.join(QLatin1Char(' ')).toStdString();
        // The record claims only what the server confirmed: what arrived
        // joins the claims, and what was removed leaves the record (a removal
        // cut off keeps its file there, held with its content unknown).
        const QStringList record = claimed();
        for (const QString& file : record)
            EXPECT_TRUE(now.contains(file)) << file.toStdString();
        if (sent > 0)
            EXPECT_EQ(record.size(), claimedBefore.size() + sent) << record.join(QLatin1Char(' ')).toStdString();
        if (removed > 0)
            EXPECT_EQ(held().size(), heldBefore.size() - removed);
        // The files that arrived are in the details.
        const QString details = window->sender()->debugLog();
        EXPECT_EQ(details.count(QRegularExpression(QStringLiteral("^sent "), QRegularExpression::MultilineOption)), sent) << details.toStdString();
        EXPECT_EQ(details.count(QRegularExpression(QStringLiteral("^removed "), QRegularExpression::MultilineOption)), removed);

        // Close puts it away; nothing is left running.
        closePanel();
        EXPECT_FALSE(shown().isVisible());
        EXPECT_TRUE(document.queue().processors().isEmpty());
    }

    // Then a whole publication: one line in the Activity log, the files in the details.
    escape.moment = {};
    sendOnlyTheChanges(false);
    const QString before = document.activityText();
    const PublishObserver::Ending& end = exportAndWait();
    ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(activitySince(before), QStringList { end.line });
    for (const QString& file : filesBelow(folder + QStringLiteral("/homepage")))
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + file), readAll(folder + QStringLiteral("/homepage/") + file)) << file.toStdString();
    QTest::mouseClick(shown().detailsButton(), Qt::LeftButton);
    for (const QString& file : filesBelow(folder + QStringLiteral("/homepage")))
        EXPECT_TRUE(shown().debugView()->toPlainText().contains(QStringLiteral("sent ") + file + QStringLiteral(" ("))) << file.toStdString();
}

TEST_F(SendPanelTest, EveryPublicationThatDoesNotGoThroughEndsAsEndedWithOneActivityLine)
{
    testservers::FTPServer ftp;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    testservers::SFTPServer sftp;
    const bool withSftp = sftp.start();
    QFile::remove(lq::supportFolder() + QStringLiteral("/known_hosts"));
    // The host key question is answered Cancel.
    modal.state->alertAnswer = 1;
    struct Case {
        const char* what;
        std::function<void()> destine;
        PublishObserver::Outcome outcome;
        const char* title;
    };
    const QList<Case> cases {
        { "a wrong password", [&] { destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("wrong")); },
            PublishObserver::Outcome::Failed, "Publication Failed" },
        { "a server that stopped", [&] { destineToFTP(false, testservers::freePort(), QStringLiteral("tester"), QStringLiteral("secret")); },
            PublishObserver::Outcome::Failed, "Publication Failed" },
        { "a host key not trusted", [&] { destineToFTP(true, sftp.port, sftp.user, QStringLiteral("secret")); },
            PublishObserver::Outcome::Failed, "Publication Failed" },
        { "Escape while the site is built",
            [&] {
                destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
                escape.moment = [](const QString& stage, const QString&) { return stage == QStringLiteral("Building the site"); };
            },
            PublishObserver::Outcome::Cancelled, "Publication Cancelled" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!withSftp && c.what == std::string("a host key not trusted"))
            continue;
        escape.pressed = false;
        escape.moment = {};
        c.destine();
        const QString before = document.activityText();
        const PublishObserver::Ending& end = exportAndWait();
        EXPECT_EQ(end.outcome, c.outcome) << reports.story().toStdString();
        QApplication::processEvents();

        // The panel reads as ended: its title, a bar that stands still, Close.
        EXPECT_TRUE(shown().isVisible());
        EXPECT_EQ(shown().titleLine()->text(), QString::fromLatin1(c.title));
        EXPECT_NE(shown().progressBar()->maximum(), 0) << "the bar is still busy";
        EXPECT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(shown().cancelButton()->isVisible());
        EXPECT_FALSE(shown().buildCancelButton()->isVisible());
        EXPECT_FALSE(window->sender()->isRunning());

        // One line in the Activity log, which says why.
        const QStringList lines = activitySince(before);
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].contains(end.detail.isEmpty() ? end.line : end.detail)) << lines[0].toStdString() << " / " << end.detail.toStdString();
        closePanel();
        EXPECT_FALSE(shown().isVisible());
    }
}

// A folder export that changed the destination opens its home page in the
// browser where the user asked for it (the preference, on for a new user):
// not after "Nothing changed", nor with the preference off. When the
// system cannot open it, no alert waits for the user: a line in the
// Activity log, and under the run's result, says why.
TEST_F(SendPanelTest, AFolderExportThatChangedTheSiteOpensItsHomePageOrSaysWhyItCannot)
{
    const bool asked = MyApplication::shared().autoLaunchBrowser();
    modal.state->sheetAnswer = [](QDialog* sheet) { return typeAndPressTheDefaultButton(sheet, QStringLiteral("site out")); };
    click(QStringLiteral("New Folder"));
    const QString destination = work.filePath(QStringLiteral("home/site out"));
    const QUrl page = QUrl::fromLocalFile(destination + QStringLiteral("/index.html"));
    sendOnlyTheChanges(true);
    struct Case {
        const char* what;
        bool preference;
        bool change;
        int opens;
    };
    const Case cases[] = {
        { "the first export", true, true, 1 },
        { "nothing changed", true, false, 0 },
        { "a file changed", true, true, 1 },
        { "the preference off", false, true, 0 },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MyApplication::shared().setAutoLaunchBrowser(c.preference);
        if (c.change)
            writeAll(folder + QStringLiteral("/files/notes.txt"), "round " + QByteArray::number(++round));
        opened.clear();
        const PublishObserver::Ending end = exportAndWait();
        ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        EXPECT_EQ(opened, QList<QUrl>(c.opens, page)) << end.line.toStdString();
        closePanel();
    }
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral("/index.html")));
    EXPECT_TRUE(modal.state->alerts.isEmpty());

    // The system cannot open it: the result's line, then why, in the
    // Activity log and on the panel; no alert.
    MyApplication::shared().setAutoLaunchBrowser(true);
    opens = false;
    writeAll(folder + QStringLiteral("/files/notes.txt"), "not opened");
    const QString before = document.activityText();
    const PublishObserver::Ending end = exportAndWait();
    ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QString why = QStringLiteral("The site was exported, but its page ") + destination
        + QStringLiteral("/index.html did not open in the browser: The system could not open ") + destination + QStringLiteral("/index.html.");
    EXPECT_EQ(activitySince(before), (QStringList { end.line, why }));
    EXPECT_TRUE(shown().status2()->text().endsWith(why)) << shown().status2()->text().toStdString();
    EXPECT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).title.toStdString();

    // "Open in browser" on the panel, which the user pressed, says so in an alert.
    QTest::mouseClick(shown().openButton(), Qt::LeftButton);
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("The Site Did Not Open"));
    MyApplication::shared().setAutoLaunchBrowser(asked);
}

// The browser fails to start seconds after a folder export (the system's
// opener ends with the browser's refusal): the Activity log says so then,
// with the browser's reason; no alert waits for the user, so Quit quits.
TEST_F(SendPanelTest, ABrowserThatDoesNotStartAfterAFolderExportIsToldWithItsReason)
{
    const bool asked = MyApplication::shared().autoLaunchBrowser();
    MyApplication::shared().setAutoLaunchBrowser(true);
    // The system's opener, as xdg-open ends when the browser it starts
    // refuses to run (Chromium for root).
    const QString tools = work.filePath(QStringLiteral("tools"));
    ASSERT_TRUE(QDir().mkpath(tools));
    const QString opener = tools + QStringLiteral("/xdg-open");
    writeAll(opener,
        "#!/bin/sh\n"
        "echo \"$1\" > \"$(dirname \"$0\")/asked\"\n"
        "echo 'Running as root without --no-sandbox is not supported.' >&2\n"
        "exit 4\n");
    ASSERT_TRUE(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", tools.toUtf8() + ':' + oldPath);
    lq::setOpenURLHandler({});

    modal.state->sheetAnswer = [](QDialog* sheet) { return typeAndPressTheDefaultButton(sheet, QStringLiteral("site out")); };
    click(QStringLiteral("New Folder"));
    const QString page = work.filePath(QStringLiteral("home/site out/index.html"));
    const QString before = document.activityText();
    const PublishObserver::Ending end = exportAndWait();
    const bool told = processEventsUntil([&] { return activitySince(before).size() >= 2; });
    qputenv("PATH", oldPath);
    MyApplication::shared().setAutoLaunchBrowser(asked);
    ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(QUrl(QString::fromUtf8(readAll(tools + QStringLiteral("/asked")).trimmed())), QUrl::fromLocalFile(page));
    ASSERT_TRUE(told) << activitySince(before).join(QLatin1Char('\n')).toStdString();
    const QStringList lines = activitySince(before);
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], end.line);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("The site was exported, but its page ") + page + QStringLiteral(" did not open in the browser: ")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("status 4"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Running as root without --no-sandbox is not supported."))) << lines[1].toStdString();
    // Still on the panel, under the result.
    EXPECT_TRUE(shown().status2()->text().endsWith(lines[1])) << shown().status2()->text().toStdString();
    EXPECT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).title.toStdString();
}

// Details tell in words what a run did (each file sent, with its size);
// the FTP and SFTP tool's own talk (its commands, answers and "+STAT"
// progress) stays in the uploader's log, out of the user's sight.
TEST_F(SendPanelTest, TheDetailsSayInWordsWhatARunDidWithoutTheToolsTalk)
{
    testservers::FTPServer ftp;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    testservers::SFTPServer sftp;
    const bool withSftp = sftp.start();
    QFile::remove(lq::supportFolder() + QStringLiteral("/known_hosts"));
    modal.state->alertAnswer = 0;
    // A file large enough for the tool to tell its progress.
    writeAll(folder + QStringLiteral("/files/holiday-video.mov"), QByteArray(4 << 20, 'v'));
    for (const bool sftpRoad : { false, true }) {
        if (sftpRoad && !withSftp)
            continue;
        SCOPED_TRACE(sftpRoad ? "SFTP" : "FTP");
        if (sftpRoad)
            destineToFTP(true, sftp.port, sftp.user, QStringLiteral("secret"));
        else
            destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
        sendOnlyTheChanges(false);
        ASSERT_EQ(exportAndWait().outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        if (!shown().detailsButton()->isChecked())
            QTest::mouseClick(shown().detailsButton(), Qt::LeftButton);
        const QString details = shown().debugView()->toPlainText();
        EXPECT_TRUE(details.contains(QStringLiteral("sent holiday-video.mov ("))) << details.toStdString();
        EXPECT_TRUE(details.contains(QStringLiteral("sent index.html ("))) << details.toStdString();
        static const QRegularExpression talk(QStringLiteral("^(\\+[A-Z]+|[A-Z]{3,} |launch - |Task )"), QRegularExpression::MultilineOption);
        EXPECT_FALSE(details.contains(talk)) << details.toStdString();
        // Nor the run's own keeping of its records.
        EXPECT_FALSE(details.contains(QStringLiteral("shows the run's id"))) << details.toStdString();
        // The talk is kept where the tools' own lines belong.
        EXPECT_TRUE(window->sender()->debugLog().contains(QStringLiteral("PUT holiday-video.mov"))) << window->sender()->debugLog().left(3000).toStdString();
        closePanel();
    }
}

// The time a publication tells is the time it worked: a host key question
// the user leaves open a while is not counted in it, and the line says how
// long the run waited for the answer, in the panel and in the Activity log.
TEST_F(SendPanelTest, TheTimeARunTellsLeavesOutTheTimeAQuestionWaited)
{
    testservers::SFTPServer sftp;
    if (!sftp.start())
        GTEST_SKIP() << sftp.why.toStdString();
    QFile::remove(lq::supportFolder() + QStringLiteral("/known_hosts"));
    // The user reads the host key question five seconds, then trusts the key.
    modal.state->alertAnswer = 0;
    modal.state->whileAlertOpen = [](const lq::AlertRequest&) {
        QElapsedTimer reading;
        reading.start();
        while (reading.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
    };
    destineToFTP(true, sftp.port, sftp.user, QStringLiteral("secret"));
    sendOnlyTheChanges(false);
    const QString before = document.activityText();
    QElapsedTimer run;
    run.start();
    const PublishObserver::Ending end = exportAndWait();
    const qint64 runMilliseconds = run.elapsed();
    ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    ASSERT_EQ(modal.state->alerts.size(), 1);

    // "… in 1.2 s (not counting 5.0 s waiting for your answer)".
    static const QRegularExpression timed(QStringLiteral("^Published .* in ([0-9.]+) (s|ms) \\(not counting ([0-9.]+) s waiting for your answer\\)$"));
    const QRegularExpressionMatch told = timed.match(end.line);
    ASSERT_TRUE(told.hasMatch()) << end.line.toStdString();
    const double worked = told.captured(1).toDouble() * (told.captured(2) == QStringLiteral("s") ? 1000 : 1);
    const double waited = told.captured(3).toDouble() * 1000;
    EXPECT_GE(waited, 5000) << end.line.toStdString();
    // The two are parts of the run's time, which the question's five
    // seconds took the part they say of (the shown times are rounded to
    // a tenth of a second).
    EXPECT_LE(worked + waited, runMilliseconds + 100) << end.line.toStdString();
    EXPECT_LE(worked, runMilliseconds - 5000 + 100) << end.line.toStdString();
    EXPECT_EQ(activitySince(before), QStringList { end.line });
}

// A large file of the user's, beside the starter's pages and twelve photos'
// pictures, goes on several connections at once to an FTP server that
// reads it slowly, to an SFTP server and to apache2 WebDAV. At every moment
// the bar and the text show one share of the bytes to send, which the text
// names (over FTP and WebDAV the bytes the far end of the connection
// acknowledged, "sent", over SFTP those the server confirmed: never more
// than it holds); the file named is one the server
// is still at; the files answered are never more than the server
// finished, one at a time.
TEST_F(SendPanelTest, TheBarTheTextAndTheFilesLeftTellWhatTheServerHoldsAtEveryMoment)
{
    testservers::FTPServer ftp;
    ftp.throttled = true;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    testservers::SFTPServer sftp;
    const bool withSftp = sftp.start();
    QFile::remove(lq::supportFolder() + QStringLiteral("/known_hosts"));
    // A film in the site's files: 8 MB, which the throttled server reads in
    // about ten seconds, long after the site's other files arrived.
    const QString film = QStringLiteral("garden-video.bin");
    QByteArray bytes(8 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) % 251);
    writeAll(folder + QStringLiteral("/files/") + film, bytes);
    addPhotos(12);
    sendOnlyTheChanges(false);

    enum class Road { FTP, SFTP, WebDAV };
    struct Case {
        const char* what;
        Road road;
        const char* measure;
    };
    // Over FTP and WebDAV the bytes of a file under way may still wait in
    // the server's end of the connection: they are sent, not held.
    const QList<Case> cases { { "FTP", Road::FTP, "sent" }, { "SFTP", Road::SFTP, "confirmed by the server" }, { "WebDAV", Road::WebDAV, "sent" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString site;
        if (c.road == Road::FTP) {
            destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
            ftp.limitUploads(768 * 1024);
            site = ftp.root() + QStringLiteral("/site");
        } else if (c.road == Road::SFTP) {
            if (!withSftp) {
                std::printf("SFTP case skipped: %s\n", qPrintable(sftp.why));
                continue;
            }
            destineToFTP(true, sftp.port, sftp.user, QStringLiteral("secret"));
            site = sftp.root() + QStringLiteral("/site");
        } else {
            if (!server.start(false)) {
                std::printf("WebDAV case skipped: %s\n", qPrintable(server.why));
                continue;
            }
            destineToWebDAV();
            site = served();
        }
        ServerWatch watch;
        watch.bar = shown().progressBar();
        watch.destination = site;
        if (c.road == Road::FTP) {
            watch.renamedInPlace = [&] { return renamedIntoPlace(ftp.log(), site); };
            // A picture of the panel while the film goes on alone, to be looked at.
            watch.then = [&, pictured = false](const ServerWatch::Moment& moment) mutable {
                if (pictured || moment.left != 1 || moment.named != film)
                    return;
                pictured = true;
                window->grab().save(testArtefactsFolder() + QStringLiteral("/send-panel-progress.png"));
            };
        }
        watch.clock.start();
        window->sender()->addObserver(&watch);
        const PublishObserver::Ending end = exportAndWait();
        window->sender()->removeObserver(&watch);
        ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        EXPECT_EQ(readAll(site + QLatin1Char('/') + film), bytes);
        EXPECT_EQ(shown().progressBar()->value(), 100);

        // Every file of the site went, the film among them.
        const QString homepage = folder + QStringLiteral("/homepage");
        const QStringList files = filesBelow(homepage);
        const qint64 total = bytesOf(homepage, files);
        ASSERT_TRUE(end.line.startsWith(QStringLiteral("Published %1 files (%2 bytes) ").arg(files.size()).arg(total))) << end.line.toStdString();
        ASSERT_GE(files.size(), 32) << "too few files to go on several connections";
        if (c.road == Road::FTP) {
            QSet<QString> connections;
            static const QRegularExpression client(QStringLiteral("127\\.0\\.0\\.1:(\\d+)-\\[tester\\] STOR "));
            for (QRegularExpressionMatchIterator it = client.globalMatch(ftp.log()); it.hasNext();)
                connections.insert(it.next().captured(1));
            EXPECT_GE(connections.size(), 2) << "the files went on one connection";
        }

        ASSERT_GE(watch.moments.size(), files.size()) << reports.story().toStdString();
        QMap<QString, qint64> finishedAt;
        QSet<int> counts;
        int alone = 0;
        QSet<int> aloneShares;
        const ServerWatch::Moment* before = nullptr;
        for (const ServerWatch::Moment& moment : watch.moments) {
            SCOPED_TRACE(QStringLiteral("at %1 ms: %2 file(s) left, \"%3\" at %4%, bar %5%, %6 of %7 bytes and %8 files held")
                             .arg(moment.at)
                             .arg(moment.left)
                             .arg(moment.named)
                             .arg(moment.said)
                             .arg(moment.bar)
                             .arg(moment.held)
                             .arg(total)
                             .arg(moment.done.size())
                             .toStdString());
            for (const QString& file : moment.done)
                finishedAt.insert(file, std::min(finishedAt.value(file, moment.at), moment.at));
            // One figure, named for what it is: over SFTP no more than the
            // server holds; over FTP no more than it holds and what its end
            // of the connection has still to read (64 KB).
            if (moment.said >= 0) {
                EXPECT_EQ(moment.said, moment.bar);
                EXPECT_EQ(moment.measure, QString::fromLatin1(c.measure));
                if (moment.looked)
                    EXPECT_LE(moment.said, moment.held * 100 / total + (c.road == Road::FTP ? 2 : 0)) << "more than the server holds";
            }
            // The files answered: never more than the server finished.
            EXPECT_GE(files.size() - moment.left, 0);
            if (moment.looked)
                EXPECT_LE(files.size() - moment.left, moment.done.size()) << "a file counted as answered before the server finished it";
            counts.insert(moment.left);
            // The file named is one under way: the server did not finish it
            // long ago (the program reads the tool's lines a moment after
            // they were written).
            if (!moment.named.isEmpty()) {
                EXPECT_TRUE(files.contains(moment.named)) << moment.named.toStdString();
                EXPECT_FALSE(finishedAt.contains(moment.named) && moment.at - finishedAt.value(moment.named) > 2000)
                    << "names a file the server finished at " << finishedAt.value(moment.named) << " ms";
            }
            if (before) {
                EXPECT_GE(moment.bar, before->bar) << "the bar went back";
                EXPECT_LE(moment.left, before->left) << "the files left grew";
            }
            // To the slow server the film is the last file under way.
            if (c.road == Road::FTP && moment.left == 1 && !moment.named.isEmpty()) {
                EXPECT_EQ(moment.named, film);
                ++alone;
                aloneShares.insert(moment.said);
            }
            before = &moment;
        }
        // One fewer at each answer, down to none.
        for (int left = 0; left <= files.size(); ++left)
            EXPECT_TRUE(counts.contains(left)) << left << " file(s) left was never shown";
        // The film went on alone at the end to the server that reads it
        // slowly, its share growing as it went.
        if (c.road == Road::FTP) {
            EXPECT_GE(alone, 3) << reports.story().toStdString();
            EXPECT_GE(aloneShares.size(), 3);
        }
        closePanel();
    }
}

// A publication that stops leaves the bar at the share of the bytes that
// arrived, as the destination holds them: after a file the server refused
// (the rest went on), after the server stopped while a large file was
// under way, and after a file a folder export could not put in place.
TEST_F(SendPanelTest, AfterAFailureTheBarStandsAtTheShareThatArrived)
{
    const QString film = QStringLiteral("garden-video.bin");
    QByteArray bytes(4 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) % 251);
    writeAll(folder + QStringLiteral("/files/") + film, bytes);
    addPhotos(12);
    sendOnlyTheChanges(false);
    enum class Failure { PageRefused, ServerStopped, FolderInThePagesPlace };
    struct Case {
        const char* what;
        Failure failure;
    };
    const QList<Case> cases { { "a folder where a folder stands in a page's place", Failure::FolderInThePagesPlace },
        { "an FTP server that refuses a page", Failure::PageRefused }, { "an FTP server stopped while the film went", Failure::ServerStopped } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool stopMidway = c.failure == Failure::ServerStopped;
        testservers::FTPServer ftp;
        QString site;
        if (c.failure == Failure::FolderInThePagesPlace) {
            modal.state->sheetAnswer = [](QDialog* sheet) { return typeAndPressTheDefaultButton(sheet, QStringLiteral("site out")); };
            click(QStringLiteral("New Folder"));
            site = work.filePath(QStringLiteral("home/site out"));
            ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("/index.html")));
            writeAll(site + QStringLiteral("/index.html/notes.txt"), "the user's own");
        } else {
            ftp.refusedName = c.failure == Failure::PageRefused ? QStringLiteral("index.html") : QString();
            ftp.throttled = stopMidway;
            if (!ftp.start())
                GTEST_SKIP() << ftp.why.toStdString();
            // The film takes ten seconds, long after the site's other files arrived.
            if (stopMidway)
                ftp.limitUploads(384 * 1024);
            destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
            site = ftp.root() + QStringLiteral("/site");
        }
        ServerWatch watch;
        watch.bar = shown().progressBar();
        watch.destination = site;
        watch.clock.start();
        bool stopped = false;
        if (stopMidway)
            watch.then = [&](const ServerWatch::Moment& moment) {
                if (!stopped && moment.left == 1 && moment.named == film && moment.said > 5) {
                    stopped = true;
                    ftp.server.stop();
                }
            };
        window->sender()->addObserver(&watch);
        const PublishObserver::Ending end = exportAndWait();
        window->sender()->removeObserver(&watch);
        ASSERT_EQ(end.outcome, PublishObserver::Outcome::Failed) << reports.story().toStdString();
        EXPECT_EQ(stopped, stopMidway);

        // What arrived: the site's files the server holds under their own names, each whole.
        const QString homepage = folder + QStringLiteral("/homepage");
        const QStringList files = filesBelow(homepage);
        QStringList arrived;
        for (const QString& file : filesBelow(site)) {
            if (files.contains(file) && readAll(site + QLatin1Char('/') + file) == readAll(homepage + QLatin1Char('/') + file))
                arrived.append(file);
        }
        ASSERT_FALSE(arrived.isEmpty());
        ASSERT_LT(arrived.size(), files.size());
        const int share = static_cast<int>(bytesOf(homepage, arrived) * 100 / bytesOf(homepage, files));
        EXPECT_NE(shown().progressBar()->maximum(), 0) << "the bar is still busy";
        EXPECT_EQ(shown().progressBar()->value(), share) << arrived.size() << " of " << files.size() << " files arrived";
        EXPECT_GT(share, 0);
        // "Every file" was chosen: Retry sends the whole site again, and the words say so.
        EXPECT_TRUE(shown().status1()->text().endsWith(QStringLiteral("Retry sends every file again"))) << shown().status1()->text().toStdString();
        closePanel();
    }
}

// A publication that stopped offers Retry whenever Retry can help, on
// WebDAV as on FTP, with words that say what to do first; once the user
// did it, Retry sends the site.
TEST_F(SendPanelTest, AStoppedPublicationOffersRetryWithWordsThatFitTheFailure)
{
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    testservers::FTPServer ftp;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    const QString login = QStringLiteral("The publication stopped; correct the user name or password in the Send tab, then press Retry");
    struct Case {
        const char* what;
        std::function<void()> destine;
        QString headline;
        QString reason;
        // What the user does before Retry; none: the failure is only read.
        std::function<void()> correct;
        std::function<QString()> landing;
    };
    const QList<Case> cases {
        { "a WebDAV password refused",
            [&] {
                destineToWebDAV();
                typeIntoPublishField(panel(), PublishTag::WebDAVPassword, QStringLiteral("wrong"));
            },
            login, QStringLiteral("The server refused the user name or password."),
            [&] { typeIntoPublishField(panel(), PublishTag::WebDAVPassword, QStringLiteral("secret")); }, [&] { return served(); } },
        { "an FTP password refused", [&] { destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("wrong")); }, login,
            QStringLiteral("The server refused the user name or password."),
            [&] { typeIntoPublishField(panel(), PublishTag::FtpPassword, QStringLiteral("secret")); },
            [&] { return ftp.root() + QStringLiteral("/site"); } },
        { "a WebDAV server that does not answer",
            [&] {
                destineToWebDAV();
                typeIntoPublishField(panel(), PublishTag::WebDAVAddress,
                    QStringLiteral("http://127.0.0.1:") + QString::number(testservers::freePort()) + QStringLiteral("/site"));
            },
            QStringLiteral("The publication stopped; once the server answers, Retry sends every file again"),
            QStringLiteral("No server answered at 127.0.0.1:"), {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.destine();
        sendOnlyTheChanges(false);
        const PublishObserver::Ending failed = exportAndWait();
        ASSERT_EQ(failed.outcome, PublishObserver::Outcome::Failed) << reports.story().toStdString();
        EXPECT_TRUE(failed.retry);
        EXPECT_EQ(shown().status1()->text(), c.headline);
        EXPECT_TRUE(shown().status2()->text().startsWith(c.reason)) << shown().status2()->text().toStdString();
        ASSERT_TRUE(shown().retryButton()->isVisible());
        EXPECT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(shown().cancelButton()->isVisible());
        if (!c.correct) {
            closePanel();
            EXPECT_FALSE(shown().isVisible());
            continue;
        }
        // Corrected where the words say, Retry sends the site.
        c.correct();
        const qsizetype endings = reports.endings.size();
        QTest::mouseClick(shown().retryButton(), Qt::LeftButton);
        ASSERT_TRUE(reports.waitForEnding(endings, 300000)) << reports.story().toStdString();
        const PublishObserver::Ending& end = reports.endings.last();
        EXPECT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        EXPECT_FALSE(shown().retryButton()->isVisible());
        EXPECT_EQ(filesBelow(c.landing()), withMark(filesBelow(folder + QStringLiteral("/homepage"))));
        closePanel();
    }
}

// The program's log holds every outcome the Activity log shows, each with
// its time: a publication refused by the server, one that failed, one
// cancelled, one that went through, and a revert.
TEST_F(SendPanelTest, TheActivityFileHoldsEveryOutcomeWithItsTime)
{
    testservers::FTPServer ftp;
    if (!ftp.start())
        GTEST_SKIP() << ftp.why.toStdString();
    ProgramLog log(lq::supportFolder());
    ASSERT_NE(log.began, StartupLog::Start::Failed);
    log.newLines();
    const QString stamp = QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} Lumenquill\\[\\d+\\] ");
    const QString site = QRegularExpression::escape(folder);
    // The outcome's line in the log, with its time; and the same outcome in the Activity log.
    const auto expectLogged = [&](const QString& outcome, const QString& shown) {
        const QStringList lines = log.newLines();
        const QRegularExpression line(stamp + outcome);
        EXPECT_EQ(lines.filter(line).size(), 1) << "no line " << line.pattern().toStdString() << " in\n"
                                                << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(document.activityText().contains(shown)) << shown.toStdString();
    };
    struct Case {
        const char* what;
        std::function<void()> destine;
        PublishObserver::Outcome outcome;
        QString logged;   // after the time
    };
    const QList<Case> cases {
        { "refused", [&] { destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("wrong")); },
            PublishObserver::Outcome::Failed,
            QStringLiteral("Publication Failed for ") + site + QStringLiteral(": .*: The server refused the user name or password\\.") },
        { "failed", [&] { destineToFTP(false, testservers::freePort(), QStringLiteral("tester"), QStringLiteral("secret")); },
            PublishObserver::Outcome::Failed, QStringLiteral("Publication Failed for ") + site + QStringLiteral(": .*: No server answered at 127\\.0\\.0\\.1") },
        { "cancelled",
            [&] {
                destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
                escape.moment = [](const QString& stage, const QString&) { return stage == QStringLiteral("Building the site"); };
            },
            PublishObserver::Outcome::Cancelled,
            QStringLiteral("Publication Cancelled for ") + site + QStringLiteral(": [^:]*ancelled[^:]*: nothing was sent") },
        { "published", [&] { destineToFTP(false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret")); },
            PublishObserver::Outcome::Published,
            QStringLiteral("Publication Finished for ") + site + QStringLiteral(": Published \\d+ files .* to ftp://127\\.0\\.0\\.1:") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        escape.pressed = false;
        escape.moment = {};
        c.destine();
        const PublishObserver::Ending end = exportAndWait();
        ASSERT_EQ(end.outcome, c.outcome) << reports.story().toStdString();
        expectLogged(c.logged, end.detail.isEmpty() ? end.line : end.detail);
        closePanel();
    }

    // A revert to the version before the last save.
    const std::shared_ptr<XmlBase> last = document.webItems().value(document.webItems().size() - 1);
    ASSERT_TRUE(last);
    last->setName(QStringLiteral("Renamed"));
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("renamed"))) << document.lastError().toStdString();
    window->setMainTab(QStringLiteral("Versions"));
    VersionList& versions = *window->versionList();
    QAbstractItemModel* rows = versions.table()->model();
    ASSERT_GE(rows->rowCount(), 2);
    versions.table()->selectionModel()->select(rows->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::mouseClick(versions.revertButton(), Qt::LeftButton);
    // The document takes the version once its files are written.
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    EXPECT_NE(document.webItems().value(document.webItems().size() - 1)->name(), QStringLiteral("Renamed"));
    expectLogged(QStringLiteral("") + site + QStringLiteral(": Reverted to the version of "), QStringLiteral("Reverted to the version of "));
}
