// The Send tab as its user meets it, on a real X display (Xvfb), with the
// site a new user has (the shipped starter) in a home folder of its own:
// the Folder tab's browser shows the folders of the home folder; Details
// opened after a Cancel leave no empty band across the window, at its
// default size and at 1280 × 800; a rebuild chosen from the Site menu while
// the Send tab shows has its progress shown there; and after a publication
// that stopped, the panel says what Retry sends with the send choice of the
// run, and Retry sends that. Pictures of the window are kept in the build
// folder's "test-artefacts" (send-tab-*.png).
#include "ui/app/ExportController.h"
#include "ui/app/FSBrowser.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/SendPanel.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "pipeline/XmlProcessor.h"
#include "platform/Workspace.h"
#include "publish/PublicationMark.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyTabView.h"
#include "support/EventLoop.h"
#include "support/FtpDestination.h"
#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/TestServers.h"
#include "support/ui/MenuChoice.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/PublishPanelHands.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/SheetButtons.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The window sizes the Send tab is looked at in: the window's own first
// size (none given) and a common laptop screen's.
struct WindowSize {
    const char* name;
    QSize size;
};
const WindowSize windowSizes[] { { "default", QSize() }, { "1280x800", QSize(1280, 800) } };

// Whether the widget draws something the user reads or uses: a text, a
// control, a list, a bar. The frames, pages and panes that hold them do not.
bool drawsContent(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    if (qobject_cast<const QScrollArea*>(widget))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QTabBar*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget);
}

// A band across the window in which nothing is drawn: its top and height.
struct EmptyBand {
    int top = 0;
    int height = 0;
};

// The tallest band across the widget (a window: below its menu bar) in
// which nothing is drawn that the user reads or uses (only as much of each
// widget counts as is in sight, scrolled parts left out).
EmptyBand tallestEmptyBand(QWidget& area)
{
    QList<bool> covered(area.height(), false);
    const auto* menu = area.findChild<QMenuBar*>();
    const int top = menu ? menu->geometry().bottom() + 1 : 0;
    for (QWidget* widget : area.findChildren<QWidget*>()) {
        if (!widget->isVisible() || !drawsContent(widget))
            continue;
        const QRect seen = widget->visibleRegion().boundingRect().translated(widget->mapTo(&area, QPoint(0, 0)));
        for (int y = std::max(seen.top(), 0); y <= std::min(seen.bottom(), area.height() - 1); ++y)
            covered[y] = true;
    }
    EmptyBand tallest;
    EmptyBand run;
    for (int y = top; y < area.height(); ++y) {
        if (covered[y]) {
            run = EmptyBand { y + 1, 0 };
            continue;
        }
        ++run.height;
        if (run.height > tallest.height)
            tallest = run;
    }
    return tallest;
}

// The most a window may leave empty across it: the margins of a tab's page
// inside the frames of two tabs and a form, one inside the other.
constexpr int nestedMargins = 48;
// The most the uploader's panel leaves between its lines: its spacing and margins.
constexpr int panelSpacing = 16;

// The files pyftpdlib's log says were renamed into place below the folder,
// the publication's mark left out.
QStringList renamedOnTheServer(const QString& log, const QString& folder)
{
    static const QRegularExpression rename(QStringLiteral("\\] RNTO (.+) 250$"), QRegularExpression::MultilineOption);
    QStringList files;
    for (QRegularExpressionMatchIterator it = rename.globalMatch(log); it.hasNext();) {
        const QString path = it.next().captured(1);
        if (path.startsWith(folder + QLatin1Char('/')) && !path.endsWith(QLatin1Char('/') + PublicationMark::fileName()))
            files.append(path.mid(folder.size() + 1));
    }
    return files;
}

class SendTabScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!runningOnXvfb())
            return;
        ASSERT_TRUE(work.isValid());
        oldHome = qgetenv("HOME");
        // A home folder as a user's holds folders.
        for (const char* made : { "Desktop", "Documents", "Music", "Pictures", "Sites/old site" })
            ASSERT_TRUE(QDir().mkpath(home() + QLatin1Char('/') + QLatin1String(made)));
        qputenv("HOME", home().toUtf8());
        useBuiltHelperTools();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        folder = home() + QStringLiteral("/MyWebsite.lqxl");
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        // No stored frame: the window takes its own first size.
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        window->sender()->addObserver(&reports);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        defaultSize = window->size();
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
    ExportController& panel() { return *window->exportController(); }
    SendPanel& shown() { return *window->sendPanel(); }
    void click(const QString& button) { QTest::mouseClick(buttonTitled(panel().exportview(), button), Qt::LeftButton); }
    void clickMainTab(const QString& identifier)
    {
        MyTabView* tabs = window->masterTab();
        const int index = tabs->indexOfTabViewItemWithIdentifier(identifier);
        ASSERT_GE(index, 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->selectedIdentifier(), identifier);
    }
    // The window at the size (none: its first one), laid out anew.
    void resizeTo(const WindowSize& size)
    {
        window->resize(size.size.isValid() ? size.size : defaultSize);
        ASSERT_TRUE(processEventsUntil([&] { return window->size() == (size.size.isValid() ? size.size : defaultSize); }, 5000));
        QTest::qWait(200);
    }
    void picture(const QString& name)
    {
        QApplication::processEvents();
        const QString file = testArtefactsFolder() + QStringLiteral("/send-tab-") + name + QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
    // Clicks the radio button of the send choice ("Only the changes", "Every file").
    void chooseToSend(const QString& choice)
    {
        auto* matrix = publishControl<MyMatrix>(panel(), PublishTag::ExportType);
        ASSERT_NE(matrix, nullptr);
        for (QRadioButton* cell : matrix->findChildren<QRadioButton*>()) {
            if (cell->text() == choice) {
                QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(8, cell->height() / 2));
                ASSERT_TRUE(cell->isChecked()) << choice.toStdString();
                return;
            }
        }
        FAIL() << "no cell " << choice.toStdString();
    }
    // Export, then the run's ending.
    const PublishObserver::Ending* exportAndWait()
    {
        const qsizetype endings = reports.endings.size();
        click(QStringLiteral("Export"));
        return reports.waitForEnding(endings, 300000) ? reports.lastEnding() : nullptr;
    }

    QTemporaryDir work;
    QByteArray oldHome;
    QString folder;
    QSize defaultSize;
    ScopedModalHandler modal;
    MyDocument document;
    RecordingPublishObserver reports;
    std::unique_ptr<MyDocumentWindow> window;
};

} // namespace

// The Folder tab lists the home folder's folders in a browser tall enough
// to read them, each row in sight (send-tab-folder-*.png).
TEST_F(SendTabScreenTest, TheFolderTabShowsTheFoldersOfTheHomeFolder)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    clickMainTab(QStringLiteral("Send"));
    clickServerTab(panel(), "folder");
    auto* tree = panel().fsBrowser()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    for (const WindowSize& size : windowSizes) {
        SCOPED_TRACE(size.name);
        resizeTo(size);
        picture(QStringLiteral("folder-") + QLatin1String(size.name));
        ASSERT_TRUE(tree->isVisible());
        const QRect viewport = tree->viewport()->rect();
        QStringList names;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QRect row = tree->visualItemRect(*it);
            if (!row.isEmpty() && viewport.contains(row))
                names.append((*it)->text(0));
        }
        for (const QString& folderName : FSBrowser::visibleSubNodes(home()))
            EXPECT_TRUE(names.contains(folderName)) << folderName.toStdString() << " is not in sight: " << names.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(names.contains(QDir(home()).dirName())) << "the home folder's own row";
        // Tall enough for the home folder and its five folders, and more.
        EXPECT_GE(viewport.height(), 7 * tree->sizeHintForRow(0)) << viewport.height();
        const EmptyBand band = tallestEmptyBand(*window);
        EXPECT_LE(band.height, nestedMargins) << "nothing is drawn from y " << band.top << " to " << band.top + band.height;
    }

    // A home folder without a folder of its own, as a new account has: the
    // browser shows the home folder, chosen.
    for (const char* made : { "Desktop", "Documents", "Music", "Pictures", "Sites/old site", "Sites" })
        ASSERT_TRUE(QDir(home()).rmdir(QLatin1String(made)));
    clickMainTab(QStringLiteral("Editing"));
    clickMainTab(QStringLiteral("Send"));
    picture(QStringLiteral("folder-empty-home"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(0), QDir(home()).dirName());
    EXPECT_EQ(top->childCount(), 0);
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(top)));
    EXPECT_EQ(tree->currentItem(), top);
    EXPECT_EQ(panel().fsBrowser()->path(), QStringLiteral("/"));
}

// A publication cancelled while its files went, its Details opened: the
// panel and the form above it fill the window without an empty band, and
// the form is in sight whole (send-tab-details-*.png).
TEST_F(SendTabScreenTest, DetailsOpenedAfterACancelLeaveNoEmptyBand)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    testservers::WebDAVServer server;
    if (!server.start(false))
        GTEST_SKIP() << server.why.toStdString();
    clickMainTab(QStringLiteral("Send"));
    clickServerTab(panel(), "webdav");
    typeIntoPublishField(panel(), PublishTag::WebDAVUser, QStringLiteral("tester"));
    typeIntoPublishField(panel(), PublishTag::WebDAVPassword, QStringLiteral("secret"));
    typeIntoPublishField(panel(), PublishTag::WebDAVAddress, QStringLiteral("http://") + server.address() + QStringLiteral("/site"));
    EscapeWhileSending escape;
    escape.window = window.get();
    window->sender()->addObserver(&escape);
    const PublishObserver::Ending* end = exportAndWait();
    window->sender()->removeObserver(&escape);
    ASSERT_TRUE(end) << reports.story().toStdString();
    ASSERT_EQ(end->outcome, PublishObserver::Outcome::Cancelled) << reports.story().toStdString();
    ASSERT_EQ(shown().cancelButton()->text(), QStringLiteral("Close"));
    QTest::mouseClick(shown().detailsButton(), Qt::LeftButton);
    ASSERT_TRUE(shown().debugView()->isVisible());
    EXPECT_FALSE(shown().debugView()->toPlainText().isEmpty());

    auto* form = panel().exportview()->findChild<QScrollArea*>();
    ASSERT_NE(form, nullptr);
    for (const WindowSize& size : windowSizes) {
        SCOPED_TRACE(size.name);
        resizeTo(size);
        picture(QStringLiteral("details-") + QLatin1String(size.name));
        const EmptyBand band = tallestEmptyBand(*window);
        EXPECT_LE(band.height, nestedMargins) << "nothing is drawn from y " << band.top << " to " << band.top + band.height;
        const EmptyBand inPanel = tallestEmptyBand(shown());
        EXPECT_LE(inPanel.height, panelSpacing) << "the panel draws nothing from y " << inPanel.top << " to " << inPanel.top + inPanel.height;
        EXPECT_EQ(window->size(), size.size.isValid() ? size.size : defaultSize);
        EXPECT_EQ(form->verticalScrollBar()->maximum(), 0) << "the form scrolls in a window " << window->height() << " high";
        EXPECT_TRUE(shown().debugView()->isVisible());
        EXPECT_GE(shown().debugView()->height(), 5 * shown().debugView()->fontMetrics().lineSpacing());
    }
}

// Site ▸ Rebuild Website chosen while the Send tab shows: the status line
// and the bar show there at every moment the site is built, the bar at the
// share done of the script under way (send-tab-rebuild.png).
TEST_F(SendTabScreenTest, ARebuildChosenOnTheSendTabShowsItsProgressThere)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    // Photos on the starter's photo page, as an import brings them in: the
    // rebuild makes each one's pictures again.
    std::shared_ptr<XmlAlbum> photos;
    for (const XmlBasePtr& item : document.webItems()) {
        if (auto page = std::dynamic_pointer_cast<XmlAlbum>(item); page && page->fileName().startsWith(QStringLiteral("photos")))
            photos = page;
    }
    ASSERT_NE(photos, nullptr);
    for (int i = 0; i < 8; ++i) {
        const QString picture = work.filePath(QStringLiteral("photo%1.jpg").arg(i));
        writeAll(picture, jpegBytes(1600, 1200, QColor::fromHsv(i * 40, 180, 200)));
        ASSERT_NE(photos->importPhotoIndexCaption(picture, -1, QString()), nullptr);
    }
    clickMainTab(QStringLiteral("Send"));
    // One step a slice, as on a slower computer: every step is seen.
    qint64 now = 0;
    document.queue().setClock([&now] { return now += 300; });
    chooseMenuItem(*window, MenuTag::Rebuild);
    int moments = 0;
    int midway = 0;
    const bool idle = processEventsUntil(
        [&] {
            const auto& queue = document.queue();
            if (queue.statusHidden() || queue.processors().isEmpty())
                return queue.isIdle();
            ++moments;
            EXPECT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Send"));
            EXPECT_TRUE(window->statusLine()->isVisible());
            EXPECT_TRUE(window->progressBar()->isVisible());
            EXPECT_EQ(window->statusLine()->text(), queue.statusMessage());
            const int share = static_cast<int>(queue.processors().first()->progress());
            EXPECT_EQ(window->progressBar()->value(), share) << window->statusLine()->text().toStdString();
            if (share > 0 && share < 100 && midway++ == 0)
                picture(QStringLiteral("rebuild"));
            return false;
        },
        600000);
    document.queue().setClock({});
    EXPECT_TRUE(idle);
    EXPECT_GE(moments, 2);
    EXPECT_GE(midway, 1) << "the rebuild was never seen mid-way";
    EXPECT_TRUE(window->progressBarHidden());
}

// An FTP server refusing to take the home page under its name: the rest
// arrive, and the publication stops with Retry offered. The words say what
// Retry sends with the run's choice: what did not arrive after "Only the
// changes", every file again after "Every file"; once the server takes the
// page, Retry sends just that (send-tab-retry-*.png).
TEST_F(SendTabScreenTest, TheWordsAfterAFailureSayWhatRetrySendsWithTheChoiceOfTheRun)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    struct Case {
        const char* picture;
        QString choice;
        QString headline;
        bool sendsEveryFile;
    };
    const QList<Case> cases {
        { "changes", QStringLiteral("Only the changes"), QStringLiteral("The publication stopped; Retry sends what did not arrive"), false },
        { "every-file", QStringLiteral("Every file"), QStringLiteral("The publication stopped; Retry sends every file again"), true },
    };
    clickMainTab(QStringLiteral("Send"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // A server of its own: nothing of it was published to before.
        testservers::FTPServer ftp;
        if (!ftp.start())
            GTEST_SKIP() << ftp.why.toStdString();
        ftp.lieAbout(QStringLiteral("index.html"), QStringLiteral("refuseonto"));
        destineToFtpOnLoopback(*document.location(), false, ftp.port, QStringLiteral("tester"), QStringLiteral("secret"));
        panel().updateGUI();
        chooseToSend(c.choice);
        const PublishObserver::Ending* failed = exportAndWait();
        ASSERT_TRUE(failed) << reports.story().toStdString();
        ASSERT_EQ(failed->outcome, PublishObserver::Outcome::Failed) << reports.story().toStdString();
        ASSERT_TRUE(shown().retryButton()->isVisible());
        EXPECT_EQ(shown().status1()->text(), c.headline);
        picture(QStringLiteral("retry-") + QLatin1String(c.picture));
        const QString site = ftp.root() + QStringLiteral("/site");
        const QStringList files = filesBelow(folder + QStringLiteral("/homepage"));
        EXPECT_FALSE(renamedOnTheServer(ftp.log(), site).contains(QStringLiteral("index.html")));

        // The server takes the page now: Retry does what the words said.
        ftp.lieAbout(QString(), QString());
        const qsizetype before = renamedOnTheServer(ftp.log(), site).size();
        const qsizetype endings = reports.endings.size();
        QTest::mouseClick(shown().retryButton(), Qt::LeftButton);
        ASSERT_TRUE(reports.waitForEnding(endings, 300000)) << reports.story().toStdString();
        EXPECT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        QStringList sentAgain = renamedOnTheServer(ftp.log(), site).mid(before);
        sentAgain.sort();
        const QStringList expected = c.sendsEveryFile ? files : QStringList { QStringLiteral("index.html") };
        EXPECT_EQ(sentAgain, expected);
        EXPECT_EQ(filesBelow(site), withMark(files));
        QTest::mouseClick(shown().cancelButton(), Qt::LeftButton);
    }
}
