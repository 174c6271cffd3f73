// The layout and the repaint of an album page of 100, 500 and 2,000 photos,
// with a text page of the same site beside them as the reference.
//
// Each site is made from the shipped starter; its album page (the starter's
// "Photo Album" template) gets its photos as an import gives them: small JPEG
// files, in the two shapes of a camera's pictures, handed to the import script
// and run through the document's processor queue, each photo captioned with
// its file's name. The layout is the one the layout tab makes when it shows
// the page (the template laid out for it); the repaint draws the canvas as
// its paint event does, for a window of 1,200 x 800 pixels scrolled halfway
// down the page. Every cell's rectangles are asked as the page's HTML, its
// image steps and its hit tests ask them, one question of the page listing
// its photos once and asking the four rectangles of each thumbnail
// (calcPhotoObjects...); beside it each cell asked as a question of its own.
// The growth from 100 to 2,000 photos is printed against linear (20 x) and,
// for every cell's rectangles, the goal (25 x).
//
//     lumenquill_bench_album_layout [rounds]   (default 5)

#include "BenchSupport.h"

#include "application/MyApplication.h"
#include "document/DocumentElements.h"
#include "document/MyDocument.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/XmlImportPhoto.h"
#include "platform/graphics/GraphicsContext.h"
#include "templates/XmlStyleSheet.h"
#include "theme/XmlTheme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int windowWidth = 1200;
constexpr int windowHeight = 800;

XmlStyleSheet* templateNumbered(MyDocument& document, int number)
{
    for (const XmlBasePtr& child : document.theme()->children())
        if (auto* sheet = XmlStyleSheet::cast(child.get()); sheet && sheet->templateSeqNum() == number)
            return sheet;
    return nullptr;
}

void runQueue(MyDocument& document)
{
    while (!document.queue().processors().isEmpty())
        document.queue().processor();
    document.queue().stopProcessor();
}

std::shared_ptr<XmlAlbum> addPage(MyDocument& document, int templateNumber, const QString& name)
{
    auto page = XmlAlbum::create();
    document.site()->homepage()->addChild(page);
    page->newDocument();
    page->setName(name);
    page->setTemplate(templateNumbered(document, templateNumber));
    return page;
}

// Small pictures, landscape and portrait in turn, each of its own colour.
QStringList writePictures(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const bool portrait = i % 4 == 3;
        QImage picture = bench::makePicture(portrait ? 240 : 320, portrait ? 320 : 240, QImage::Format_RGB32);
        QPainter(&picture).fillRect(10, 10, 60, 60, QColor::fromHsv(i % 360, 200, 200));
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        picture.save(path, "JPG", 85);
        paths << path;
    }
    return paths;
}

// What the layout tab does when it shows the page.
void layOut(XmlStyleSheet& sheet, XmlAlbum& page)
{
    sheet.setPageView(&page, XmlStyleSheet::View::Page);
    sheet.relayoutFlags(&page, 0);
}

// The canvas's paint event for the window scrolled to the top; without a
// clip, the whole page is drawn as drawing into an image does.
void repaint(XmlStyleSheet& sheet, QImage& window, int top, bool clipped = true)
{
    QPainter painter(&window);
    // A paint event's painter is clipped to the part of the canvas it repaints.
    if (clipped)
        painter.setClipRect(QRect(0, 0, windowWidth, windowHeight));
    lq::GraphicsContext::Scope scope(painter);
    scope.context().concat(QTransform::fromTranslate(0, -top));
    const lq::Rect bounds(0, float(top), float(windowWidth), float(windowHeight));
    sheet.drawBackdrop(bounds);
    sheet.drawBackdrop2(bounds);
    sheet.draw();
}

// The median of the rounds, stopping once one round takes more than two
// seconds (the cubic layout of big pages is measured once).
template <typename Work>
double medianMilliseconds(int rounds, Work&& work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (times.back() > 2000)
            break;
    }
    return bench::median(std::move(times));
}

struct Figures {
    double layout = 0;
    double repaint = 0;
    int pageHeight = 0;
    double everyCell = 0;      // one question of the page
    double everyCellAlone = 0; // each cell a question of its own
};

// The four rectangles of every thumbnail of the page; the sum of their
// corners keeps the work from being left out.
double askEveryCell(XmlWebPhotoAlbum& album, XmlAlbum& page, bool oneQuestion)
{
    const XmlBaseList photos = page.photoObjects();
    const auto everyCell = [&] {
        double sum = 0;
        const int count = album.numberOfThumbnails(photos);
        for (int i = 0; i < count; ++i) {
            lq::Rect total, frame, thumb, caption;
            album.calcPhotoObjectsPindexIndexTotalRectFrameRectThumbRectCaptionRect(photos, album.photoIndexForThumbnail(i), i, total,
                                                                                 frame, thumb, caption);
            sum += total.x() + frame.y() + thumb.width() + caption.height();
        }
        return sum;
    };
    if (!oneQuestion)
        return everyCell();
    const PhotoAlbumLayout::Question question = album.questionAbout(photos);
    return everyCell();
}

Figures measure(MyDocument& document, XmlAlbum& page, int rounds)
{
    XmlStyleSheet* sheet = page.getTemplate().get();
    Figures figures;
    layOut(*sheet, page);
    figures.pageHeight = sheet->pageHeight();
    const int top = std::max(0, figures.pageHeight / 2 - windowHeight / 2);
    QImage window(windowWidth, windowHeight, QImage::Format_ARGB32_Premultiplied);
    // The first drawing of the whole page queues the thumbnails to make at
    // the album's size; they are made before anything is timed.
    repaint(*sheet, window, 0, false);
    runQueue(document);
    figures.layout = medianMilliseconds(rounds, [&] { layOut(*sheet, page); });
    figures.repaint = medianMilliseconds(rounds, [&] { repaint(*sheet, window, top); });
    const auto albums = sheet->childrenOfType<XmlWebPhotoAlbum>();
    if (!albums.empty()) {
        volatile double sink = 0;
        figures.everyCell = medianMilliseconds(rounds, [&] { sink = sink + askEveryCell(*albums.front(), page, true); });
        figures.everyCellAlone = medianMilliseconds(rounds, [&] { sink = sink + askEveryCell(*albums.front(), page, false); });
    }
    return figures;
}

struct Site {
    QTemporaryDir work;
    MyDocument document;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    MyApplication app;
    lq::registerDocumentElements();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::vector<std::pair<int, Figures>> albums;
    Figures text;
    for (const int photos : { 100, 500, 2000 }) {
        Site site;
        if (!site.document.newDocument(site.work.filePath(QStringLiteral("Bench.lqxl")))) {
            std::fprintf(stderr, "cannot make the site: %s\n", qPrintable(site.document.lastError()));
            return 1;
        }
        const std::shared_ptr<XmlAlbum> page = addPage(site.document, 1, QStringLiteral("Holidays"));
        const QStringList pictures = writePictures(site.work.filePath(QStringLiteral("camera")), photos);
        QElapsedTimer importing;
        importing.start();
        site.document.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(pictures, page->UUID(), -1));
        runQueue(site.document);
        if (page->numberPhotos() != photos) {
            std::fprintf(stderr, "the import gave %d photos of %d\n", page->numberPhotos(), photos);
            return 1;
        }
        std::fprintf(stderr, "%d photos imported in %.1f s\n", photos, double(importing.nsecsElapsed()) / 1e9);
        const Figures figures = measure(site.document, *page, rounds);
        albums.emplace_back(photos, figures);
        std::printf("album page of %4d photos (page %6d px high): layout %9.2f ms, repaint %8.2f ms, every cell's rectangles "
                    "%8.3f ms (each cell asked alone %8.3f ms)\n",
                    photos, figures.pageHeight, figures.layout, figures.repaint, figures.everyCell, figures.everyCellAlone);
        std::fflush(stdout);

        if (photos == 100) {
            const std::shared_ptr<XmlAlbum> words = addPage(site.document, 2, QStringLiteral("About"));
            QString body;
            for (int p = 0; p < 12; ++p)
                body += QStringLiteral("<p>A paragraph of the page's own text, a few lines long, about where the photos were "
                                       "taken and by whom, with <b>a bold word</b> and <i>a slanted one</i>.</p>");
            words->webcontent()->setContent(body);
            text = measure(site.document, *words, rounds);
        }
    }
    std::printf("reference: text page (page %d px high): layout %.2f ms, repaint %.2f ms\n", text.pageHeight, text.layout,
                text.repaint);
    const double growth = albums.back().second.layout / albums.front().second.layout;
    const double repaintGrowth = albums.back().second.repaint / albums.front().second.repaint;
    std::printf("growth from 100 to 2,000 photos: layout %.1f x, repaint %.1f x (linear: 20 x)\n", growth, repaintGrowth);
    const double cellsGrowth = albums.back().second.everyCell / albums.front().second.everyCell;
    const double aloneGrowth = albums.back().second.everyCellAlone / albums.front().second.everyCellAlone;
    std::printf("growth from 100 to 2,000 photos: every cell's rectangles %.1f x (goal: at most 25 x; linear: 20 x), "
                "each cell asked alone %.1f x\n",
                cellsGrowth, aloneGrowth);
    std::printf("500 photos against the text page: layout %.1f x, repaint %.1f x\n", albums[1].second.layout / text.layout,
                albums[1].second.repaint / text.repaint);
    return 0;
}
