// Every save command of a document window goes the one road of the Save
// command: the texts are taken at the command, the files are written on the
// writing's thread while the window goes on, and a writing that fails is
// told and leaves the document edited (a theme's import and a revert: as it
// was). Save As, Save with Comment, a theme's autosave and its import, the
// Archive, closing with Save and a revert to an older version, each on the
// starter site on a small disk of its own: held before it writes, the
// window's loop turns and the files stay as they were until it is released;
// on a full disk, the user is told why and nothing is lost.
#include "ui/app/DocumentCommands.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/VersionList.h"
#include "document/MyDocument.h"
#include "document/RevertController.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "platform/Resources.h"
#include "theme/XmlTheme.h"
#include "ui/widgets/MyTableView.h"
#include "support/EventLoop.h"
#include "support/HeldSaveWriting.h"
#include "support/SmallFilesystem.h"
#include "support/TestFiles.h"
#include "support/ZipListing.h"
#include "support/ui/MenuChoice.h"
#include "support/ui/ScriptedModalHandler.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// How many templates a saved theme holds.
int templatesIn(const QByteArray& theme)
{
    return static_cast<int>(theme.count("<cssStyleSheet"));
}

class SaveRoadsTest;

// One save command: what the user does, whether what it makes is there and
// holds the edit (once written), and the first alert of a failure.
struct SaveRoad {
    const char* name;
    std::function<void(SaveRoadsTest&)> command;
    std::function<bool(SaveRoadsTest&)> made;
    const char* failureTitle;
    // A failure leaves the document as it was before the command, not edited.
    bool takenBack = false;
};

void PrintTo(const SaveRoad& road, std::ostream* out)
{
    *out << road.name;
}

class SaveRoadsTest : public ::testing::TestWithParam<SaveRoad> {
public:
    void SetUp() override
    {
        LQ_REQUIRE_MOUNTED(disk);
        folder = disk.filePath(QStringLiteral("Site.lqxl"));
        document.setNow([this] { return clock = clock.addSecs(1); });
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        // A second version, for the revert.
        page().setName(QStringLiteral("Second version"));
        ASSERT_TRUE(document.writeWithBackupToFile(folder));
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        QObject::connect(window.get(), &MyDocumentWindow::closed, [this] { closed = true; });
        modal.state->sheetAnswer = [](QDialog* sheet) {
            if (auto* comment = sheet->findChild<QLineEdit*>())
                comment->setText(QStringLiteral("A comment"));
            // Save with Comment's Save; a theme is added to the site's.
            return 1;
        };
        themesBefore = templatesIn(savedTheme());
    }
    void TearDown() override { window.reset(); }

    QByteArray savedSite() const { return readAll(folder + QStringLiteral("/site.xmlbase")); }
    QByteArray savedTheme() const { return readAll(folder + QStringLiteral("/theme.xmlbase")); }
    QStringList snapshots() const { return QDir(folder + QStringLiteral("/revert")).entryList(QDir::Files, QDir::Name); }
    XmlBase& page() { return *document.site()->homepage()->webItems().first(); }
    QString copy() const { return disk.filePath(QStringLiteral("Copy.lqxl")); }
    QString archive() const { return disk.filePath(QStringLiteral("Site.zip")); }
    // The newest snapshot's comment.
    QString newestComment() const
    {
        QStringList names = snapshots();
        std::sort(names.begin(), names.end());
        return names.isEmpty() ? QString() : unzipComment(folder + QStringLiteral("/revert/") + names.last());
    }

    SmallFilesystem disk { 24 * 1024 * 1024 };
    QString folder;
    ScopedModalHandler modal;
    QDateTime clock { QDate(2026, 12, 7), QTime(9, 0, 0) };
    MyDocument document;
    std::unique_ptr<MyDocumentWindow> window;
    bool closed = false;
    int themesBefore = 0;
};

const SaveRoad saveRoads[] = {
    { "SaveAs",
        [](SaveRoadsTest& test) {
            test.modal.state->panelAnswer = test.copy();
            chooseMenuItem(*test.window, MenuTag::SaveAs);
        },
        [](SaveRoadsTest& test) {
            return test.document.fileName() == test.copy() && readAll(test.copy() + QStringLiteral("/site.xmlbase")).contains("Edited name");
        },
        "The website could not be saved" },
    { "SaveWithComment", [](SaveRoadsTest& test) { chooseMenuItem(*test.window, MenuTag::SaveWithComment); },
        [](SaveRoadsTest& test) { return test.savedSite().contains("Edited name") && test.newestComment() == QStringLiteral("A comment"); },
        "The website could not be saved" },
    { "ThemesAutosave",
        [](SaveRoadsTest& test) { DocumentCommands(*test.window).saveWithCommentText(QStringLiteral("autosave before new Theme selected")); },
        [](SaveRoadsTest& test) {
            return test.savedSite().contains("Edited name") && test.newestComment() == QStringLiteral("autosave before new Theme selected");
        },
        "The website could not be saved" },
    { "ThemeImport", [](SaveRoadsTest& test) { test.window->setNewTheme(lq::resourcePath(QStringLiteral("styles/default.qvzip"))); },
        [](SaveRoadsTest& test) {
            return test.savedSite().contains("Edited name") && templatesIn(test.savedTheme()) > test.themesBefore
                && test.newestComment() == QStringLiteral("Theme imported");
        },
        "The website could not be saved" },
    { "Archive",
        [](SaveRoadsTest& test) {
            test.modal.state->panelAnswer = test.archive();
            chooseMenuItem(*test.window, MenuTag::Archive);
        },
        [](SaveRoadsTest& test) {
            return QFileInfo::exists(test.archive())
                && unzipListing(test.archive()).contains(QStringLiteral("Site.lqxl/site.xmlbase")) && test.savedSite().contains("Edited name");
        },
        "The website could not be saved" },
    { "CloseThenSave",
        [](SaveRoadsTest& test) {
            test.modal.state->alertAnswers = { 0 };
            EXPECT_FALSE(test.window->close()) << "the window closes once the save is written";
        },
        [](SaveRoadsTest& test) { return test.closed && test.savedSite().contains("Edited name"); }, "The website could not be saved" },
    { "Revert",
        [](SaveRoadsTest& test) {
            // The older version chosen in the Versions tab, and Revert (yes
            // to the question about the edits not saved).
            chooseMenuItem(*test.window, MenuTag::Versions);
            VersionList& versions = *test.window->versionList();
            ASSERT_EQ(versions.controller().numberOfRows(), 2);
            versions.table()->selectRow(1);
            test.modal.state->alertAnswers = { 0 };
            versions.revertButton()->click();
        },
        [](SaveRoadsTest& test) { return !test.savedSite().contains("Second version") && !test.savedSite().contains("Edited name"); },
        "The website could not be reverted", true },
};

} // namespace

// Held before it writes: the command returns, the window's loop turns and
// the files stay as they were; released, the files hold the edit and
// nobody is told of a failure.
TEST_P(SaveRoadsTest, TheCommandGoesOnWhileTheFilesAreWritten)
{
    const SaveRoad& road = GetParam();
    page().setName(QStringLiteral("Edited name"));
    const QByteArray site = savedSite();
    const QByteArray theme = savedTheme();
    const QStringList versions = snapshots();
    HeldSaveWriting writing(document);
    road.command(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(writing.beganOnTheWindowsThread());
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(processEventsUntil([&] { return turned; }));
    EXPECT_EQ(savedSite(), site);
    EXPECT_EQ(savedTheme(), theme);
    EXPECT_EQ(snapshots(), versions);
    EXPECT_FALSE(road.made(*this));

    writing.release();
    EXPECT_TRUE(processEventsUntil([&] { return !document.isSaving() && road.made(*this); }, 60000));
    processEventsUntil([] { return false; }, 100);
    for (const lq::AlertRequest& alert : modal.state->alerts)
        EXPECT_NE(alert.title, QString::fromLatin1(road.failureTitle)) << alert.message.toStdString();
}

// A full disk: the user is told why, the document stays edited (a theme's
// import and a revert: as it was before), and the files as they were.
TEST_P(SaveRoadsTest, AWritingThatFailsIsToldAndLosesNothing)
{
    const SaveRoad& road = GetParam();
    const bool editedBefore = document.isDocumentEdited();
    const QString before = document.siteText();
    if (!road.takenBack)
        page().setName(QStringLiteral("Edited name"));
    const QString edited = document.siteText();
    const QByteArray site = savedSite();
    const QByteArray theme = savedTheme();
    disk.fillLeaving(0);
    road.command(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving() && !modal.state->alerts.isEmpty(); }, 60000));
    processEventsUntil([] { return false; }, 200);
    QStringList titles;
    for (const lq::AlertRequest& alert : modal.state->alerts)
        titles.append(alert.title);
    bool toldWhy = false;
    for (const lq::AlertRequest& alert : modal.state->alerts)
        toldWhy = toldWhy || alert.message.contains(QStringLiteral("No space left on device"));
    EXPECT_TRUE(toldWhy) << titles.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(closed);
    EXPECT_EQ(savedSite(), site);
    EXPECT_EQ(savedTheme(), theme);
    EXPECT_EQ(document.fileName(), folder);
    EXPECT_FALSE(QFileInfo::exists(copy()));
    EXPECT_FALSE(QFileInfo::exists(archive()));
    EXPECT_EQ(templatesIn(document.theme()->createXml().toUtf8()), themesBefore) << "the templates are as they were";
    if (road.takenBack) {
        EXPECT_EQ(document.siteText(), before) << "the document is as it was";
        EXPECT_EQ(document.isDocumentEdited(), editedBefore);
    } else {
        EXPECT_EQ(document.siteText(), edited) << "the edit is kept";
        EXPECT_TRUE(document.isDocumentEdited());
        EXPECT_TRUE(window->isWindowModified());
    }
    // With room again, the edit is saved.
    ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral(".filler"))));
    modal.state->alerts.clear();
    chooseMenuItem(*window, MenuTag::Save);
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(readAll(folder + QStringLiteral("/site.xmlbase")), document.siteText().toUtf8());
}

INSTANTIATE_TEST_SUITE_P(Commands, SaveRoadsTest, ::testing::ValuesIn(saveRoads),
    [](const ::testing::TestParamInfo<SaveRoad>& info) { return std::string(info.param.name); });
