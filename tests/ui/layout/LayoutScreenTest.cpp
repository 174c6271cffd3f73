// The layout editor on a real X display (Xvfb): a Vorn Box's web preview
// runs its script and finds its files, and the layout tab of the starter
// site is measured against the generated page in headless Chromium. The
// pictures are kept in the build folder's "test-artefacts".
#include "elements/XmlVornBox.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/SiteScripts.h"
#include "ui/widgets/PreviewWidgets.h"
#include "support/EventLoop.h"
#include "support/HeadlessChromium.h"
#include "support/TestFiles.h"
#include "support/ui/LayoutWindow.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/WebPageLoad.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using LayoutScreenTest = LayoutWindowTest;

// How many pixels of the picture's rectangle have the colour (each channel
// within the tolerance).
int pixelsNear(const QImage& picture, const QRect& area, const QColor& colour, int tolerance = 40)
{
    int count = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor seen(picture.pixel(x, y));
            if (std::abs(seen.red() - colour.red()) <= tolerance && std::abs(seen.green() - colour.green()) <= tolerance
                && std::abs(seen.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

TEST_F(LayoutScreenTest, AWebPreviewRunsItsScriptAndFindsItsFilesOverTheCanvas)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    ASSERT_TRUE(lq::PreviewView::canShow(lq::PreviewView::Kind::Web)) << qPrintable(lq::webEngineUnavailability());
    // A picture in the site's own files, which the snippet names relative to them.
    QImage dot(30, 30, QImage::Format_RGB32);
    dot.fill(QColor(0, 170, 0));
    ASSERT_TRUE(dot.save(work.filePath(QStringLiteral("Site.lqxl/files/dot.png"))));

    const auto about = page(QStringLiteral("About"));
    const auto box = about->getTemplate()->addVornBox();
    box->settings().setType(2);
    box->setLeft(40);
    box->setTop(320);
    box->setWidth(320);
    box->setHeight(160);
    box->htmlSnippet()->setContent(QStringLiteral(
        "<div style=\"width:120px;height:50px;background-color:rgb(0,96,255)\"></div>"
        "<img src=\"dot.png\" width=\"30\" height=\"30\">"
        "<p id=\"out\" style=\"margin:0;color:rgb(210,0,0);font:bold 28px sans-serif\"></p>"
        "<script>document.getElementById('out').textContent = 'Written by script';</script>"));

    window->resize(1200, 850);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->setCurrentObject(about.get());
    showTab(QStringLiteral("preview"));
    canvas().grab();
    auto* view = dynamic_cast<lq::WebPreviewWidget*>(canvas().getWidgetView(box->vornSeqNum()));
    ASSERT_NE(view, nullptr);
    // The web engine's first page in a sanitized program takes most of a
    // minute on a busy two-core machine: the wait ends on the page's load,
    // and the limit only stops a page that never loads.
    ASSERT_TRUE(waitForPageLoaded(*view, 180000));

    // Where the box's inner rectangle lies on the canvas.
    const lq::Rect inner = box->internalRect();
    const QPoint origin(int(inner.x()) + canvas().pageOffset().x(), int(inner.y()) + canvas().pageOffset().y());
    const QColor blue(0, 96, 255);
    const QColor green(0, 170, 0);
    const QColor red(210, 0, 0);
    QImage shot;
    const bool drawn = processEventsUntil([&] {
        shot = canvas().grab().toImage();
        return pixelsNear(shot, QRect(origin, QSize(120, 50)), blue) > 5000 && pixelsNear(shot, QRect(origin, QSize(320, 160)), red) > 100;
    }, 180000);
    shot.save(testArtefactsFolder() + QStringLiteral("/layout-web-preview.png"));
    ASSERT_TRUE(drawn) << "the snippet never showed on the canvas";
    // The block's colour from its style, the picture through the files folder, the script's text.
    EXPECT_GT(pixelsNear(shot, QRect(origin, QSize(120, 50)), blue), 5500);
    EXPECT_GT(pixelsNear(shot, QRect(origin + QPoint(0, 50), QSize(60, 40)), green), 700);
    EXPECT_GT(pixelsNear(shot, QRect(origin + QPoint(0, 80), QSize(320, 80)), red), 150);
    QString text;
    view->page()->toPlainText([&](const QString& result) { text = result; });
    ASSERT_TRUE(processEventsUntil([&] { return !text.isEmpty(); }, 30000));
    EXPECT_TRUE(text.contains(QStringLiteral("Written by script")));
    EXPECT_EQ(view->baseUrl(), QUrl::fromLocalFile(work.filePath(QStringLiteral("Site.lqxl/files/"))));
}

// What share of the pixels of two pictures differ (any channel by more than
// the tolerance), over the area both cover; the differing pixels are marked
// red on a pale copy of the first.
double differingShare(const QImage& first, const QImage& second, QImage* marked, int tolerance = 48)
{
    const QSize size = first.size().boundedTo(second.size());
    *marked = QImage(size, QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor a(first.pixel(x, y));
            const QColor b(second.pixel(x, y));
            const bool differs = std::abs(a.red() - b.red()) > tolerance || std::abs(a.green() - b.green()) > tolerance
                || std::abs(a.blue() - b.blue()) > tolerance;
            differing += differs ? 1 : 0;
            marked->setPixel(x, y, differs ? qRgb(255, 0, 0) : QColor(a).lighter(160).rgb());
        }
    }
    return size.isEmpty() ? 1.0 : double(differing) / (double(size.width()) * size.height());
}

TEST_F(LayoutScreenTest, TheLayoutTabOfTheStarterSiteAgainstTheGeneratedPage)
{
    if (!runningOnXvfb()) {
        const XvfbRun run = runThisTestOnXvfb();
        checkRunOnXvfb(run);
        static const QRegularExpression measured(QStringLiteral("differing pixels: ([0-9.]+)%"));
        const QRegularExpressionMatch match = measured.match(QString::fromUtf8(run.output));
        if (match.hasMatch()) {
            RecordProperty("differingPercent", match.captured(1).toStdString());
            std::cout << "Layout tab against the generated page: " << match.captured(1).toStdString() << "% of the pixels differ\n";
        }
        return;
    }
    // The whole site, built as a publication builds it.
    lq::createProcessor(*document.site());
    for (int turn = 0; turn < 100000 && !document.queue().processors().isEmpty(); ++turn)
        document.queue().processor();
    document.queue().stopProcessor();
    const QString index = work.filePath(QStringLiteral("Site.lqxl/homepage/index.html"));
    ASSERT_TRUE(QFileInfo::exists(index));

    // The home page on the layout tab: nothing selected, no page boundaries, no grid.
    window->resize(1280, 880);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->setCurrentObject(page(QStringLiteral("Home")).get());
    showTab(QStringLiteral("layout"));
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas().currentSelectedObject(), nullptr);
    ASSERT_FALSE(canvas().pageBoundariesEnabled());
    ASSERT_FALSE(canvas().showGrid());
    const QImage layoutShot = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QString folder = testArtefactsFolder();
    const QString browserFile = folder + QStringLiteral("/starter-home-chromium.png");
    QFile::remove(browserFile);
    QByteArray out;
    QByteArray err;
    const QStringList arguments = {QStringLiteral("--headless"), QStringLiteral("--hide-scrollbars"),
                                   QStringLiteral("--force-device-scale-factor=1"),
                                   QStringLiteral("--window-size=") + QString::number(layoutShot.width()) + QLatin1Char(',') + QString::number(layoutShot.height()),
                                   QStringLiteral("--screenshot=") + browserFile};
    if (runHeadlessChromium(arguments, QUrl::fromLocalFile(index).toString(), &out, &err) != 0)
        GTEST_SKIP() << "chromium cannot start here: " << err.left(400).constData();
    const QImage browserShot = QImage(browserFile).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(browserShot.isNull()) << err.left(2000).constData();
    ASSERT_TRUE(layoutShot.save(folder + QStringLiteral("/starter-home-layout.png")));

    QImage marked;
    const double share = differingShare(layoutShot, browserShot, &marked);
    marked.save(folder + QStringLiteral("/starter-home-differences.png"));
    // A measure, not a gate: the share is reported, the pictures stay.
    std::cout << "differing pixels: " << QString::number(share * 100.0, 'f', 2).toStdString() << "%\n";
    EXPECT_EQ(browserShot.size(), layoutShot.size());
}

} // namespace
