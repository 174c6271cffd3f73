// The Save command of a document window on the starter site: the window
// goes on while the files are written, an edit made meanwhile stays for the
// next save, and a save that could not be written is told, after which
// closing the window asks about the edits it held instead of dropping them.
// The save before a preview or a publication is written the same way, and
// its build waits for it.
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "document/MyDocument.h"
#include "platform/Workspace.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "support/EventLoop.h"
#include "support/HeldSaveWriting.h"
#include "support/SmallFilesystem.h"
#include "support/TestFiles.h"
#include "support/ui/ScriptedModalHandler.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The starter site on a small disk of its own, open in its window.
class SaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LQ_REQUIRE_MOUNTED(disk);
        folder = disk.filePath(QStringLiteral("Site.lqxl"));
        document.setNow([this] { return clock = clock.addSecs(1); });
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
    }
    void TearDown() override
    {
        if (window && window->isVisible())
            window->hide();
        window.reset();
    }

    QByteArray savedSite() const { return readAll(folder + QStringLiteral("/site.xmlbase")); }
    int snapshots() const { return QDir(folder + QStringLiteral("/revert")).entryList(QDir::Files).size(); }
    // The starter's first page, renamed by the tests.
    XmlBase& page() { return *document.site()->homepage()->webItems().first(); }

    SmallFilesystem disk { 24 * 1024 * 1024 };
    QString folder;
    ScopedModalHandler modal;
    QDateTime clock { QDate(2026, 12, 7), QTime(9, 0, 0) };
    MyDocument document;
    std::unique_ptr<MyDocumentWindow> window;
};

} // namespace

// While the files are written the window's event loop turns and the user
// edits on; the save holds the site as it was at the command, the edit
// stays marked for the next save.
TEST_F(SaveCommandTest, TheWindowGoesOnWhileTheFilesAreWritten)
{
    HeldSaveWriting writing(document);
    const QByteArray before = savedSite();
    const int versions = snapshots();
    page().setName(QStringLiteral("Saved name"));
    ASSERT_TRUE(window->isWindowModified());

    window->menuClicked(MenuTag::Save);
    EXPECT_FALSE(writing.beganOnTheWindowsThread());
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(processEventsUntil([&] { return turned; }));
    EXPECT_EQ(savedSite(), before);
    page().setName(QStringLiteral("Later name"));
    EXPECT_TRUE(window->isWindowModified());

    writing.release();
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    EXPECT_TRUE(savedSite().contains("Saved name"));
    EXPECT_FALSE(savedSite().contains("Later name"));
    EXPECT_EQ(snapshots(), versions + 1);
    EXPECT_TRUE(window->isWindowModified());
}

// A save the disk has no room for: the window says why once the writing
// failed, and closing the window, asked for while the save is written,
// asks about the edits once it failed: they stay.
TEST_F(SaveCommandTest, ASaveThatCouldNotBeWrittenIsToldAndItsEditsAreAskedAbout)
{
    const QByteArray before = savedSite();
    page().setName(QStringLiteral("Not written"));
    disk.fillLeaving(0);
    HeldSaveWriting writing(document);
    window->menuClicked(MenuTag::Save);

    // OK to the alert, then Cancel to the question about the edits.
    modal.state->alertAnswers = { 0, 2 };
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(modal.state->alerts.isEmpty()) << "the window waits for the writing without holding the window";
    writing.release();
    ASSERT_TRUE(processEventsUntil([&] { return modal.state->alerts.size() == 2; }));
    processEventsUntil([] { return false; }, 100);
    ASSERT_EQ(modal.state->alerts.size(), 2);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("The website could not be saved"));
    EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("No space left on device"))) << modal.state->alerts[0].message.toStdString();
    EXPECT_EQ(modal.state->alerts[1].buttons, (QStringList { "Save", "Don't Save", "Cancel" }));
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(savedSite(), before);
    EXPECT_EQ(page().name(), QStringLiteral("Not written"));

    // With room again, Save writes it.
    ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral(".filler"))));
    window->menuClicked(MenuTag::Save);
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    EXPECT_TRUE(savedSite().contains("Not written"));
    EXPECT_FALSE(document.isDocumentEdited());
}

// The save before a preview in the browser is written while the window
// goes on; the build waits for the files and makes the site as saved.
TEST_F(SaveCommandTest, ThePreviewsSaveIsWrittenWhileTheWindowGoesOnAndItsBuildWaitsForIt)
{
    QList<QUrl> opened;
    lq::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    HeldSaveWriting writing(document);
    const QByteArray before = savedSite();
    page().setName(QStringLiteral("Previewed name"));

    window->exportController()->previewInBrowserButton();
    EXPECT_FALSE(writing.beganOnTheWindowsThread());
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(processEventsUntil([&] { return turned; }));
    EXPECT_EQ(savedSite(), before);
    EXPECT_TRUE(opened.isEmpty());

    writing.release();
    const bool built = processEventsUntil([&] { return !opened.isEmpty(); }, 120000);
    lq::setOpenURLHandler({});
    ASSERT_TRUE(built) << window->exportController()->notice()->text().toStdString();
    EXPECT_TRUE(modal.state->alerts.isEmpty());
    EXPECT_TRUE(savedSite().contains("Previewed name"));
    EXPECT_TRUE(readAll(folder + QStringLiteral("/homepage/index.html")).contains("Previewed name"));
    EXPECT_FALSE(window->isWindowModified());
}

// A publication's save that could not be written: the window says why, and
// the site on disk, older than the one shown, is neither built nor opened
// (it was up to date, so a build would have taken it as it is).
TEST_F(SaveCommandTest, APreviewsSaveThatCouldNotBeWrittenIsToldAndNothingIsBuiltFromTheOlderSite)
{
    QList<QUrl> opened;
    lq::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    ExportController& panel = *window->exportController();
    panel.previewInBrowserButton();
    ASSERT_TRUE(processEventsUntil([&] { return opened.size() == 1; }, 120000)) << panel.notice()->text().toStdString();
    const QByteArray built = readAll(folder + QStringLiteral("/homepage/index.html"));

    page().setName(QStringLiteral("Not written"));
    disk.fillLeaving(0);
    panel.previewInBrowserButton();
    // The panel says it is building until the build ends.
    const bool told = processEventsUntil(
        [&] { return !document.isSaving() && !panel.notice()->text().isEmpty() && !panel.notice()->text().startsWith(QStringLiteral("Building")); },
        120000);
    processEventsUntil([] { return false; }, 200);
    lq::setOpenURLHandler({});
    ASSERT_TRUE(told);
    ASSERT_EQ(modal.state->alerts.size(), 1);
    EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("The website could not be saved"));
    EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("so it was not published: ")));
    EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("No space left on device"))) << modal.state->alerts[0].message.toStdString();
    EXPECT_TRUE(panel.notice()->text().startsWith(QStringLiteral("The website could not be saved, so it was not built: ")))
        << panel.notice()->text().toStdString();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(readAll(folder + QStringLiteral("/homepage/index.html")), built);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(page().name(), QStringLiteral("Not written"));
}
