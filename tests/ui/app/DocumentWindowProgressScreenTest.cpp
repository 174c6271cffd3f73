// The document window's bar under its status line, on a real X display
// (Xvfb), while the site's queue works through its scripts as a user
// meets them: photos added with "Add Photos…" and the whole site rebuilt
// from the Site menu. At every moment the bar shows the share of the
// script under way that is done, from 0 to 100: after the third photo of
// twelve, 25. A picture of the window mid-way is kept in the build folder's
// "test-artefacts".
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/app/MenuTags.h"
#include "ui/widgets/MyButton.h"
#include "pipeline/XmlProcessor.h"
#include "support/ui/MenuChoice.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/PaneWindow.h"
#include "support/ui/ViewMouse.h"

#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DocumentWindowProgressScreenTest : public PaneWindowTest {
protected:
    // What the window shows between two slices of the queue's work.
    struct Moment {
        QString status;
        int bar;
        int photos;         // the photos the page holds
        double headShare;   // the share done of the script under way, as its steps left tell
    };

    // Runs the queue to its end, noting what the window shows whenever the
    // event loop gets a turn between its slices.
    QList<Moment> watchQueue(const std::function<void(const Moment&)>& midway = {})
    {
        QList<Moment> moments;
        const bool idle = processEventsUntil(
            [&] {
                if (!window->statusLine()->isVisible() || document.queue().processors().isEmpty())
                    return document.queue().isIdle();
                const std::shared_ptr<XmlProcessor> head = document.queue().processors().first();
                const Moment moment { window->statusLine()->text(), window->progressBar()->value(), album->numberPhotos(), head->progress() };
                moments.append(moment);
                if (midway)
                    midway(moment);
                return false;
            },
            600000);
        EXPECT_TRUE(idle);
        return moments;
    }
};

TEST_F(DocumentWindowProgressScreenTest, TheBarShowsTheShareOfTheScriptUnderWayFromNoneToAll)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    show(album.get());
    auto* editor = pane<QZAlbumEditor>(EditorKind::Album);
    ASSERT_NE(editor, nullptr);

    // Add Photos…: twelve JPEGs, one import step each.
    constexpr int count = 12;
    QStringList files;
    for (int i = 0; i < count; ++i)
        files.append(sourcePicture(QStringLiteral("photo%1.jpg").arg(i), QColor::fromHsv(i * 30, 180, 200), QSize(2400, 1800)));
    modal.state->filesPanelAnswer = files;
    click(*editor->addPhotosButton(), editor->addPhotosButton()->rect().center());
    bool pictured = false;
    const QList<Moment> importing = watchQueue([&](const Moment& moment) {
        if (pictured || moment.photos < count / 3 || moment.photos > 2 * count / 3)
            return;
        pictured = true;
        window->grab().save(testArtefactsFolder() + QStringLiteral("/document-window-progress.png"));
    });
    ASSERT_EQ(album->numberPhotos(), count);
    QSet<int> shares;
    for (const Moment& moment : importing) {
        SCOPED_TRACE(QStringLiteral("\"%1\": bar %2, %3 photos").arg(moment.status).arg(moment.bar).arg(moment.photos).toStdString());
        EXPECT_GE(moment.bar, 0);
        EXPECT_LE(moment.bar, 100);
        // Each photo stored is one step of twelve done.
        if (moment.status == importing.first().status && moment.photos < count)
            EXPECT_EQ(moment.bar, moment.photos * 100 / count);
        if (moment.bar > 0 && moment.bar < 100)
            shares.insert(moment.bar);
    }
    EXPECT_GE(shares.size(), 2) << "the bar was seen mid-way " << shares.size() << " times";
    EXPECT_TRUE(pictured);

    // Site ▸ Rebuild Website: each script's share as its steps go.
    int midway = 0;
    chooseMenuItem(*window, MenuTag::Rebuild);
    for (const Moment& moment : watchQueue()) {
        SCOPED_TRACE(QStringLiteral("\"%1\": bar %2").arg(moment.status).arg(moment.bar).toStdString());
        EXPECT_EQ(moment.bar, static_cast<int>(moment.headShare));
        if (moment.bar > 0 && moment.bar < 100)
            ++midway;
    }
    EXPECT_GE(midway, 1) << "the rebuild was never seen mid-way";
    EXPECT_TRUE(window->progressBarHidden());
}

} // namespace
