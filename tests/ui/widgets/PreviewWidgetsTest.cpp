/*
 * Checks what lq::installPreviewWidgets changes about lq::PreviewView::make: with a canvas
 * installed, web and movie views become child widgets of that canvas, placed by page coordinates;
 * with no canvas, or with the web engine's helper process missing, views are plain objects that
 * only keep their state. Every test that installs a canvas does it through Installed, and the
 * canvas is always declared before it.
 */
#include "ui/widgets/PreviewWidgets.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "support/TestMovie.h"
#include "support/ui/WebPageLoad.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWidget>

namespace {

// Installs the canvas for one scope. Being declared after the canvas, it is destroyed first, so
// the install is undone while the canvas still exists.
struct Installed {
    explicit Installed(QWidget* canvas) { lq::installPreviewWidgets(canvas); }
    ~Installed() { lq::installPreviewWidgets(nullptr); }
};

} // namespace

TEST(PreviewWidgets, AWebPreviewShowsThePageOverTheCanvas)
{
    QTemporaryDir folder;
    // The space in "a b" makes the base URL need percent-encoding (hence FullyEncoded below), and
    // the trailing slash makes it a folder.
    const QString files = folder.filePath(QStringLiteral("a b/files/"));
    ASSERT_TRUE(QDir().mkpath(files));
    QWidget canvas;
    canvas.resize(400, 300);
    // A red canvas lets the grab at the end tell the canvas showing through from the page's own
    // background.
    canvas.setAutoFillBackground(true);
    QPalette red = canvas.palette();
    red.setColor(QPalette::Window, Qt::red);
    canvas.setPalette(red);
    Installed installed(&canvas);
    // When the web engine can't be used, the failure message carries the reason
    // lq::webEngineUnavailability gives.
    ASSERT_TRUE(lq::PreviewView::canShow(lq::PreviewView::Kind::Web)) << qPrintable(lq::webEngineUnavailability());

    std::unique_ptr<lq::PreviewView> view = lq::PreviewView::make(lq::PreviewView::Kind::Web, lq::Rect(10, 20, 200, 100));
    auto* browser = dynamic_cast<lq::WebPreviewWidget*>(view.get());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->parentWidget(), &canvas);
    EXPECT_EQ(browser->geometry(), QRect(10, 20, 200, 100));
    // Page coordinates: the view moves with the canvas's page origin.
    lq::setPreviewOrigin(&canvas, QPoint(30, 5));
    // The origin is added to the frame: (10, 20) + (30, 5) gives (40, 25), and the size is
    // unchanged.
    EXPECT_EQ(browser->geometry(), QRect(40, 25, 200, 100));
    view->setFrame(lq::Rect(5, 6, 70, 80));
    // A new frame is also moved by the origin: (5 + 30, 6 + 5) is (35, 11).
    EXPECT_EQ(browser->geometry(), QRect(35, 11, 70, 80));
    lq::setPreviewOrigin(&canvas, QPoint());
    // Origin and frame are put back, so the point grabbed at (150, 110) lies inside the page, 90
    // rows down, below the text.
    view->setFrame(lq::Rect(10, 20, 200, 100));

    // With no background drawn, the page's colour is fully transparent, which the check at the end
    // depends on.
    view->setDrawsBackground(false);
    EXPECT_EQ(browser->page()->backgroundColor().alpha(), 0);
    const QUrl base = QUrl::fromLocalFile(files);
    view->loadHTMLString(QStringLiteral("<html><head><base href=\"") + base.toString(QUrl::FullyEncoded)
                         + QStringLiteral("\" ></head><body style=\"margin:0\"><div id=\"t\"></div>"
                                          "<script>document.getElementById('t').textContent = 'Hello ' + 'there';</script></body></html>"));
    EXPECT_EQ(browser->baseUrl(), base);
    // The canvas is shown before waiting for the load, and the wait allows up to a minute.
    canvas.show();
    ASSERT_TRUE(waitForPageLoaded(*browser, 60000));
    QString text;
    // toPlainText answers through its callback, not on return, so the events are turned until the
    // text arrives.
    browser->page()->toPlainText([&](const QString& result) { text = result; });
    ASSERT_TRUE(processEventsUntil([&] { return !text.isEmpty(); }, 60000));
    // The script ran.
    EXPECT_EQ(text.trimmed(), QStringLiteral("Hello there"));

    view->setHidden(true);
    // The check names QWidget's isHidden so that it reads the widget's own state.
    EXPECT_TRUE(browser->QWidget::isHidden());
    // The view is shown again before the grab, since a hidden child would leave the canvas red
    // regardless of the page.
    view->setHidden(false);
    // The canvas shows through where the page has no ink.
    const QImage shot = canvas.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(150, 110)), QColor(Qt::red));
}

TEST(PreviewWidgets, WithoutTheWebEnginesHelperWebPreviewsArePlaceholders)
{
    // qgetenv gives a null array when the variable was unset, which is how it is told apart from
    // an empty value when restoring it below.
    const QByteArray saved = qgetenv("QTWEBENGINE_PROCESS_PATH");
    qputenv("QTWEBENGINE_PROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    LogCapture log;
    QWidget canvas;
    {
        Installed installed(&canvas);
        EXPECT_FALSE(lq::PreviewView::canShow(lq::PreviewView::Kind::Web));
        EXPECT_TRUE(lq::PreviewView::canShow(lq::PreviewView::Kind::Movie));
        // Exactly one line is logged, naming the missing helper's path.
        EXPECT_EQ(log.lines, QStringList {QStringLiteral("Web previews are drawn as placeholders: the web engine's helper process is missing: "
                                                         "/nonexistent/QtWebEngineProcess")});
        // No web engine view is made.
        std::unique_ptr<lq::PreviewView> view = lq::PreviewView::make(lq::PreviewView::Kind::Web, lq::Rect(0, 0, 10, 10));
        // The placeholder is not a widget, so nothing is placed on the canvas.
        EXPECT_EQ(dynamic_cast<QWidget*>(view.get()), nullptr);
    }
    saved.isNull() ? qunsetenv("QTWEBENGINE_PROCESS_PATH") : qputenv("QTWEBENGINE_PROCESS_PATH", saved);
    // Once the variable is restored, web views are reported showable again.
    EXPECT_TRUE(lq::PreviewView::canShow(lq::PreviewView::Kind::Web));
}

TEST(PreviewWidgets, AMoviePreviewNamesTheFileAndItsSize)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.mov"));
    writeAll(path, testmovie::movie(320, 240));
    QWidget canvas;
    Installed installed(&canvas);

    std::unique_ptr<lq::PreviewView> view = lq::PreviewView::make(lq::PreviewView::Kind::Movie, lq::Rect(0, 0, 320, 256));
    auto* widget = dynamic_cast<lq::MoviePreviewWidget*>(view.get());
    ASSERT_NE(widget, nullptr);
    // The label stays empty until a movie is set.
    EXPECT_EQ(widget->label(), QStringLiteral(""));
    const std::optional<lq::Movie> movie = lq::Movie::open(path);
    ASSERT_TRUE(movie.has_value());
    view->setMovie(*movie);
    view->setShowsController(true);
    // The label is the file's name and, on a second line, its width and height joined by a
    // multiplication sign.
    EXPECT_EQ(widget->label(), QStringLiteral("clip.mov\n320 \u00d7 240"));
    // The natural size is the movie's 240 rows plus 16 for the controller shown since
    // setShowsController.
    EXPECT_EQ(view->naturalSize(), lq::Size(320, 256));
    const QImage shot = widget->grab().toImage();
    // Row 250 lies within those last 16 rows, where the controller bar is grey.
    EXPECT_EQ(QColor(shot.pixel(2, 250)), QColor(200, 200, 200)); // the controller bar
}

TEST(PreviewWidgets, WithoutTheWidgetsViewsOnlyKeepTheirState)
{
    // With no canvas installed, views are made without widgets.
    lq::installPreviewWidgets(nullptr);
    std::unique_ptr<lq::PreviewView> view = lq::PreviewView::make(lq::PreviewView::Kind::Web, lq::Rect(1, 2, 3, 4));
    EXPECT_EQ(dynamic_cast<QWidget*>(view.get()), nullptr);
    view->loadHTMLString(QStringLiteral("<p>x</p>"));
    EXPECT_EQ(view->html(), QStringLiteral("<p>x</p>"));
    // The view still keeps the HTML it was given and counts each load.
    EXPECT_EQ(view->loads(), 1);
}
