// The Save command of a document window on the starter site: the window
// goes on while the files are written, an edit made meanwhile stays for the
// next save, and a save that could not be written is told, after which
// closing the window asks about the edits it held instead of dropping them.
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "document/MyDocument.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "support/EventLoop.h"
#include "support/HeldSaveWriting.h"
#include "support/SmallFilesystem.h"
#include "support/TestFiles.h"
#include "support/ui/ScriptedModalHandler.h"

#include <QDir>
#include <QTimer>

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
// failed, and closing the window asks about the edits, which stay.
TEST_F(SaveCommandTest, ASaveThatCouldNotBeWrittenIsToldAndItsEditsAreAskedAbout)
{
    const QByteArray before = savedSite();
    page().setName(QStringLiteral("Not written"));
    disk.fillLeaving(0);
    window->menuClicked(MenuTag::Save);

    // OK to the alert, then Cancel to the question about the edits.
    modal.state->alertAnswers = { 0, 2 };
    EXPECT_FALSE(window->close());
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
