// A photo import under way stopped from its window on a real X display
// (Xvfb), as a user stops it: with Cancel beside the import's bar, and with
// Escape while the keyboard is in a field of the window. The photos that
// came in stay, the rest do not come in (not later either), the Activity log
// says how many of how many came in, the files being made ready on the other
// cores stop and give their memory back, and the keyboard stays where the
// user types.
#include "ui/editors/panes/QZAlbumEditor.h"
#include "pipeline/PhotoImportAhead.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyTextField.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/PaneWindow.h"
#include "support/ui/ViewMouse.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int photosGiven = 24;

class ImportCancelScreenTest : public PaneWindowTest {
protected:
    void SetUp() override
    {
        PaneWindowTest::SetUp();
        show(album.get());
        // Each look at the queue's clock counts as a tenth of a second: a
        // slice takes a few photos, and the window turns between slices.
        document.queue().setClock([now = qint64(0)]() mutable { return now += 100; });
    }
    QZAlbumEditor* editor() const { return pane<QZAlbumEditor>(EditorKind::Album); }

    // "Add Photos…" with camera-like photos; runs until some came in, not all.
    void importPartWay()
    {
        QStringList files;
        for (int i = 0; i < photosGiven; ++i)
            files.append(sourcePicture(QStringLiteral("photo %1.jpg").arg(i, 2, 10, QLatin1Char('0')), QColor::fromHsv(i * 15, 180, 200),
                QSize(1600, 1200)));
        modal.state->filesPanelAnswer = files;
        click(*editor()->addPhotosButton(), editor()->addPhotosButton()->rect().center());
        ASSERT_TRUE(processEventsUntil([&] { return album->numberPhotos() >= 2; }, 300000));
        ASSERT_LT(album->numberPhotos(), photosGiven) << "the import ended before it could be stopped";
        ASSERT_TRUE(window->cancelImportButton()->isVisible()) << "Cancel shows beside the bar while the import is under way";
    }
    static void runLoopFor(int milliseconds)
    {
        bool over = false;
        QTimer::singleShot(milliseconds, [&over] { over = true; });
        processEventsUntil([&over] { return over; });
    }
    // Stopped with that many photos in: none comes later, the cores let go,
    // and the Activity log says so.
    void expectStoppedWith(int imported)
    {
        runLoopFor(1500);
        EXPECT_EQ(album->numberPhotos(), imported) << "nothing came in after the stop";
        EXPECT_TRUE(document.queue().isIdle());
        EXPECT_FALSE(document.importsUnderWay());
        EXPECT_FALSE(window->cancelImportButton()->isVisible());
        EXPECT_TRUE(processEventsUntil([] { return PhotoImportAhead::memoryHeld() == 0; }, 60000))
            << PhotoImportAhead::memoryHeld() << " bytes still held for the stopped import";
        const QString line = QStringLiteral("Import cancelled: %1 of the %2 photos were imported; the other %3 were not.")
                                 .arg(imported)
                                 .arg(photosGiven)
                                 .arg(photosGiven - imported);
        EXPECT_TRUE(document.activityText().contains(line)) << document.activityText().toStdString();
        EXPECT_TRUE(modal.state->alerts.isEmpty());
    }
};

TEST_F(ImportCancelScreenTest, CancelBesideTheBarStopsTheImportAndKeepsThePhotosThatCameIn)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    ASSERT_FALSE(window->cancelImportButton()->isVisible());
    ASSERT_NO_FATAL_FAILURE(importPartWay());
    const int imported = album->numberPhotos();
    QPushButton* cancel = window->cancelImportButton();
    click(*cancel, cancel->rect().center());
    ASSERT_NO_FATAL_FAILURE(expectStoppedWith(imported));
    // The photos that came in are whole, each with its picture.
    for (int i = 0; i < imported; ++i)
        EXPECT_FALSE(QImage(XmlPhoto::cast(album->photoObjects().value(i).get())->originalFilename()).isNull()) << i;
}

TEST_F(ImportCancelScreenTest, EscapeWhereTheUserTypesStopsTheImportAndLeavesTheKeyboardThere)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    MyTextField* title = editor()->albumTitle();
    title->clear();
    type(title, QStringLiteral("Summer"));
    ASSERT_NO_FATAL_FAILURE(importPartWay());
    // Back to the title while the photos come in.
    type(title, QStringLiteral(" trip"));
    ASSERT_EQ(QApplication::focusWidget(), title);
    const int imported = album->numberPhotos();
    QTest::keyClick(title, Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(expectStoppedWith(imported));
    EXPECT_EQ(QApplication::focusWidget(), title) << "the keyboard stays where the user types";
    EXPECT_EQ(title->text(), QStringLiteral("Summer trip"));
    type(title, QStringLiteral("!"));
    EXPECT_EQ(title->text(), QStringLiteral("Summer trip!"));

    // With no import under way, Escape stops nothing and takes nothing.
    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_EQ(document.activityText().count(QStringLiteral("Import cancelled")), 1);
}

} // namespace
