// The document window's bar under its status line, on a real X display
// (Xvfb), while the site's queue works through its scripts as a user
// meets them: photos added with "Add Photos…" and the whole site rebuilt
// from the Site menu. At every moment the bar shows the share done of the
// work the queue was given, from 0 to 100: after the third photo of twelve,
// 25; in a build, the whole build's share, which only goes forward. The
// bar is painted at the screen's pace, however many steps a build has. A
// picture of the window mid-way is kept in the build folder's
// "test-artefacts".
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "platform/Workspace.h"
#include "ui/widgets/MyButton.h"
#include "model/site/XmlHomePage.h"
#include "pipeline/XmlProcessor.h"
#include "support/ui/MenuChoice.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/PaneWindow.h"
#include "support/ui/ViewMouse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTest>
#include <QUrl>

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
        double queueShare;  // the share done of all the queue's work, as the queue tells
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
                const Moment moment { window->statusLine()->text(), window->progressBar()->value(), album->numberPhotos(), head->progress(),
                    document.queue().progress() };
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

TEST_F(DocumentWindowProgressScreenTest, TheBarShowsTheShareOfTheWorkUnderWayFromNoneToAll)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    show(album.get());
    auto* editor = pane<QZAlbumEditor>(EditorKind::Album);
    ASSERT_NE(editor, nullptr);
    // Each look at the queue's clock counts as a tenth of a second: a slice
    // holds a few steps however fast they run, so that the window turns
    // between slices mid-way through the work, in a quick build as in a
    // slow one.
    document.queue().setClock([now = qint64(0)]() mutable { return now += 100; });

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

    // Site ▸ Rebuild Website: the whole build's share as its steps go,
    // never going back while each page's script goes from none to all.
    int midway = 0;
    int before = 0;
    chooseMenuItem(*window, MenuTag::Rebuild);
    for (const Moment& moment : watchQueue()) {
        SCOPED_TRACE(QStringLiteral("\"%1\": bar %2").arg(moment.status).arg(moment.bar).toStdString());
        EXPECT_EQ(moment.bar, static_cast<int>(moment.queueShare));
        EXPECT_GE(moment.bar, before);
        before = moment.bar;
        if (moment.bar > 0 && moment.bar < 100)
            ++midway;
    }
    EXPECT_GE(midway, 1) << "the rebuild was never seen mid-way";
    EXPECT_TRUE(window->progressBarHidden());
    document.queue().setClock({});
}

// The paints of a widget, with what the bar showed at each, and its hidings.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QProgressBar& bar)
        : _bar(bar)
    {
        clock.start();
        bar.installEventFilter(this);
    }
    ~PaintWatch() override { _bar.removeEventFilter(this); }

    struct Paint {
        qint64 at;
        int value;
        int run; // counts the times the bar was hidden before
    };
    QElapsedTimer clock;
    QList<Paint> paints;
    int hidden = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &_bar && event->type() == QEvent::Paint)
            paints.append({ clock.elapsed(), _bar.value(), hidden });
        if (watched == &_bar && event->type() == QEvent::Hide)
            ++hidden;
        return false;
    }

private:
    QProgressBar& _bar;
};

// Answers the desktop's opener (a preview opens the built site) for the
// time of a test.
struct OpenedPages {
    OpenedPages()
    {
        lq::setOpenURLHandler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    ~OpenedPages() { lq::setOpenURLHandler({}); }
    QList<QUrl> opened;
};

// A build of many pages runs a few steps of each page's script: the bar is
// painted at most about once a frame of the screen all the same, and each
// paint shows the build going forward. The site is built as "Preview in
// browser" of the Send tab builds it.
TEST_F(DocumentWindowProgressScreenTest, TheBarOfABuildOfManyPagesIsPaintedAtTheScreensPaceAndOnlyGoesForward)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    constexpr int pages = 40;
    album->setTemplate(document.defaultPageTemplate());
    for (int i = 0; i < pages; ++i) {
        auto page = XmlAlbum::create();
        document.site()->homepage()->addChild(page);
        page->newDocument();
        page->setName(QStringLiteral("Page %1").arg(i));
    }
    document.clearChangeCount();
    show(album.get());
    window->setMainTab(QStringLiteral("Send"));
    QApplication::processEvents();

    // A slice holds a dozen steps or so however fast they run, so that the
    // build spans frames of the screen however fast the program is.
    document.queue().setClock([now = qint64(0)]() mutable { return now += 20; });
    OpenedPages browser;
    PaintWatch watch(*window->progressBar());
    window->exportController()->previewInBrowserButton();
    processEventsUntil([&] { return !browser.opened.isEmpty() || (document.queue().isIdle() && document.queue().failedSteps() > 0); }, 600000);
    ASSERT_FALSE(browser.opened.isEmpty()) << document.lastError().toStdString();
    QTest::qWait(100);
    const qint64 took = watch.clock.elapsed();

    ASSERT_GE(watch.paints.size(), 2) << "the bar was not painted while the site was built";
    // A frame of a screen at 60 Hz; the bar's own pace is slower.
    EXPECT_LE(watch.paints.size(), 2 + took * 60 / 1000) << watch.paints.size() << " paints in " << took << " ms";
    bool midway = false;
    for (qsizetype i = 0; i < watch.paints.size(); ++i) {
        const PaintWatch::Paint& paint = watch.paints[i];
        midway = midway || (paint.value > 0 && paint.value < 100);
        if (i > 0 && watch.paints[i - 1].run == paint.run)
            EXPECT_GE(paint.value, watch.paints[i - 1].value) << "paint " << i << " at " << paint.at << " ms";
    }
    EXPECT_TRUE(midway) << "the bar was never painted mid-way";
    EXPECT_TRUE(window->progressBarHidden());
    document.queue().setClock({});
}

} // namespace
