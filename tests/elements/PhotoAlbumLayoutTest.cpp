// The album page's layout kept between questions: the cells follow every
// change of what they are made from (settings, frame, box, photos, their
// shapes, the page shown, a preference) without a new layout, in a site whose
// document counts its changes; and the canvas draws only the cells that reach
// the part it repaints, the same pixels as drawing the whole page.
#include "elements/PhotoAlbumLayout.h"
#include "elements/XmlSlideshow.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "application/MyApplication.h"
#include "model/core/ElementRegistry.h"
#include "model/core/SuppressedChanges.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlImage.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlPhoto.h"
#include "pipeline/SiteCopy.h"
#include "pipeline/XmlImportPhoto.h"
#include "pipeline/XmlProcessor.h"
#include "pipeline/XmlResizeThumbnail.h"
#include "platform/ValueStrings.h"
#include "platform/graphics/GraphicsContext.h"
#include "templates/XmlPictureFrame.h"
#include "support/EventLoop.h"
#include "support/StarterSite.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Every cell of the album for the page's photos, as text.
QString cellsText(XmlWebPhotoAlbum& album, XmlAlbum& page)
{
    const XmlBaseList photos = page.photoObjects();
    QString text = QStringLiteral("height %1\n").arg(album.height());
    for (int i = 0; i < album.numberOfThumbnails(photos); ++i) {
        const XmlWebPhotoAlbum::Cell cell = album.cellRects(photos, album.photoIndexForThumbnail(i), i);
        for (const lq::Rect& rect : { cell.total, cell.frame, cell.thumb, cell.caption })
            text += QStringLiteral("%1 %2 %3 %4 ").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        text += QLatin1Char('\n');
    }
    return text;
}

class PhotoAlbumLayoutTest : public StarterSiteTest {
public:
    PhotoAlbumLayoutTest()
        : StarterSiteTest(QStringLiteral("Layout.lqxl"))
    {
    }

    void SetUp() override
    {
        StarterSiteTest::SetUp();
        savedBeforeAfter = MyApplication::shared().enableBeforeAfter();
        MyApplication::shared().setEnableBeforeAfter(1);
        page = pageOfPhotos(QStringLiteral("Harbour"), 9);
        sheet = page->getTemplate();
        album = sheet->childrenOfType<XmlWebPhotoAlbum>().front();
    }

    void TearDown() override { MyApplication::shared().setEnableBeforeAfter(savedBeforeAfter); }

    // An album page of photos imported from JPEG files, landscape and portrait in turn.
    std::shared_ptr<XmlAlbum> pageOfPhotos(const QString& name, int count)
    {
        const std::shared_ptr<XmlAlbum> made = addPage(home(), 1, name);
        const QString camera = work.filePath(name);
        EXPECT_TRUE(QDir().mkpath(camera));
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString file = camera + QStringLiteral("/%1 %2.jpg").arg(name).arg(i + 1);
            writeAll(file, i % 3 == 1 ? jpegBytes(60, 80, Qt::darkRed) : jpegBytes(80, 60, Qt::darkBlue));
            files << file;
        }
        document.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(files, made->UUID(), -1));
        runQueue();
        EXPECT_EQ(made->numberPhotos(), count);
        return made;
    }

    XmlPhoto& photo(int index) { return *XmlPhoto::cast(page->childAtIndex(index).get()); }

    // What the layout tab does when it shows the page.
    void layOut(XmlAlbum& shown)
    {
        sheet->setPageView(&shown, XmlStyleSheet::View::Page);
        sheet->relayoutFlags(&shown, 0);
    }

    // The page drawn as the canvas draws it: whole, or in strips of the
    // height, each with the painter clipped to it as a paint event's is.
    QImage drawn(int strip = 0)
    {
        QImage image(sheet->pageRight() + 20, sheet->pageHeight() + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for (int top = 0; top < image.height(); top += strip > 0 ? strip : image.height()) {
            QPainter painter(&image);
            if (strip > 0)
                painter.setClipRect(QRect(0, top, image.width(), strip));
            lq::GraphicsContext::Scope scope(painter);
            const lq::Rect bounds(0, 0, float(image.width()), float(image.height()));
            sheet->drawBackdrop(bounds);
            sheet->drawBackdrop2(bounds);
            sheet->draw();
        }
        return image;
    }

    int savedBeforeAfter = 0;
    std::shared_ptr<XmlAlbum> page;
    std::shared_ptr<XmlStyleSheet> sheet;
    std::shared_ptr<XmlWebPhotoAlbum> album;
};

struct Change {
    const char* what;
    std::function<void(PhotoAlbumLayoutTest&)> make;
};

TEST_F(PhotoAlbumLayoutTest, CellsFollowEveryChangeWithoutANewLayout)
{
    album->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::SameAspect);
    const std::shared_ptr<XmlAlbum> other = pageOfPhotos(QStringLiteral("Market"), 4);
    const std::vector<Change> changes = {
        { "more columns", [](PhotoAlbumLayoutTest& t) { t.album->settings().setCols(4); } },
        { "a wider space between rows", [](PhotoAlbumLayoutTest& t) { t.album->settings().setSpaceRows(31); } },
        { "thumbnails of one size", [](PhotoAlbumLayoutTest& t) { t.album->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::SameSize); } },
        { "thumbnails centred in their frames",
          [](PhotoAlbumLayoutTest& t) { t.album->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::Centred); } },
        { "a wider frame padding", [](PhotoAlbumLayoutTest& t) { t.album->frame()->setPl(9); } },
        { "a frame with a shadow", [](PhotoAlbumLayoutTest& t) { t.album->frame()->setDropShadow(1); } },
        { "a caption space", [](PhotoAlbumLayoutTest& t) { t.album->settings().setCaptionSpace(7); } },
        { "captions above", [](PhotoAlbumLayoutTest& t) { t.album->settings().setCaptionsAbove(true); } },
        { "the album moved", [](PhotoAlbumLayoutTest& t) { t.album->setTop(t.album->top2() + 55); } },
        { "a change kept from the document's count of edits",
          [](PhotoAlbumLayoutTest& t) {
              const SuppressedChanges quiet(*t.album);
              t.album->settings().setCols(2);
          } },
        { "a photo cropped to a portrait", [](PhotoAlbumLayoutTest& t) { t.photo(0).canvas()->image()->setCrop(lq::Rect(10, 0, 30, 60)); } },
        { "a photo shown with what is drawn on it", [](PhotoAlbumLayoutTest& t) { t.photo(2).setShowObjects(true); } },
        { "the page's slideshow in pairs of before and after",
          [](PhotoAlbumLayoutTest& t) {
              XmlSlideshow::cast(t.sheet->getElementWithName(QStringLiteral("Slideshow")).get())->settings().setStyle(2);
          } },
        { "before and after turned off in the preferences", [](PhotoAlbumLayoutTest&) { MyApplication::shared().setEnableBeforeAfter(0); } },
        { "a collage with floating photos",
          [](PhotoAlbumLayoutTest& t) {
              t.album->settings().setAfterDescription(2);
              t.album->settings().setHasCollage(1);
              t.album->settings().setNumFloatingRects(4);
          } },
        { "a floating photo moved",
          [](PhotoAlbumLayoutTest& t) { t.album->settings().setFloatingRectForIndex(lq::Rect(400, 90, 200, 150), 1); } },
        { "fewer floating photos", [](PhotoAlbumLayoutTest& t) { t.album->settings().setNumFloatingRects(2); } },
        { "the grid again", [](PhotoAlbumLayoutTest& t) { t.album->settings().setAfterDescription(0); } },
        { "no captions", [](PhotoAlbumLayoutTest& t) { t.album->settings().setShowCaptions(false); } },
        { "a photo moved to the end",
          [](PhotoAlbumLayoutTest& t) {
              const XmlBasePtr first = t.page->childAtIndex(0);
              first->removeFromParentWithoutDeletingChildren();
              t.page->addChild(first);
          } },
        { "a photo deleted", [](PhotoAlbumLayoutTest& t) { t.page->removeChild(t.page->childAtIndex(1).get()); } },
    };

    layOut(*page);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Asked before the change, so that cells are kept from it.
        cellsText(*album, *page);
        change.make(*this);
        const QString kept = cellsText(*album, *page);
        // A new layout makes everything afresh, the captions too.
        layOut(*page);
        EXPECT_EQ(kept.toStdString(), cellsText(*album, *page).toStdString());
    }

    // Another page on the template: its own photos, without a new layout.
    cellsText(*album, *page);
    album->setCurrentAlbum(other.get());
    const QString kept = cellsText(*album, *other);
    layOut(*other);
    EXPECT_EQ(kept.toStdString(), cellsText(*album, *other).toStdString());
    EXPECT_EQ(album->numberOfThumbnails(other->photoObjects()), 4);
}

struct CopyChange {
    const char* what;
    std::function<void(XmlWebPhotoAlbum&, XmlAlbum&)> make;
};

TEST_F(PhotoAlbumLayoutTest, ASiteCopyKeepsItsLayoutUntilItsElementsChange)
{
    layOut(*page);
    const QString original = cellsText(*album, *page);
    const SiteCopy::Snapshot snapshot = SiteCopy::take(document);
    // The copy in a registry of its own, as the thread writing pages ahead has it.
    const ElementRegistry::ThreadScope registry;
    const std::unique_ptr<SiteCopy> copy = SiteCopy::make(snapshot);
    ASSERT_NE(copy, nullptr);
    const std::shared_ptr<XmlAlbum> copiedPage = std::dynamic_pointer_cast<XmlAlbum>(XmlBase::UUID(page->UUID()));
    ASSERT_NE(copiedPage, nullptr);
    ASSERT_NE(copiedPage.get(), page.get());
    const std::shared_ptr<XmlStyleSheet> copiedSheet = copiedPage->getTemplate();
    ASSERT_NE(copiedSheet, nullptr);
    const std::shared_ptr<XmlWebPhotoAlbum> copiedAlbum = copiedSheet->childrenOfType<XmlWebPhotoAlbum>().front();
    const auto layOutCopy = [&] {
        copiedSheet->setPageView(copiedPage.get(), XmlStyleSheet::View::Page);
        copiedSheet->relayoutFlags(copiedPage.get(), 0);
    };
    layOutCopy();
    EXPECT_EQ(cellsText(*copiedAlbum, *copiedPage).toStdString(), original.toStdString());

    // The copy counts its changes, so that its cells are kept between
    // questions; asking for them changes nothing.
    ASSERT_TRUE(copy->changesSeen().has_value());
    const quint64 seen = *copy->changesSeen();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cellsText(*copiedAlbum, *copiedPage).toStdString(), original.toStdString());
    EXPECT_EQ(copy->changesSeen(), seen);

    // Every change of the copy's elements, held back as page writing holds
    // them or not, moves the count and reaches the cells: the copy's page
    // laid out again has the cells the open document's has after the same
    // change.
    const std::vector<CopyChange> changes = {
        { "more columns, held back",
          [](XmlWebPhotoAlbum& a, XmlAlbum&) {
              const SuppressedChanges quiet(a);
              a.settings().setCols(4);
          } },
        { "a longer caption",
          [](XmlWebPhotoAlbum&, XmlAlbum& p) {
              XmlPhoto::cast(p.childAtIndex(1).get())
                  ->caption()
                  ->setContent(QStringLiteral("<p>Nets drying on the quay wall in the evening light, by the old harbour</p>"));
          } },
        { "a wider frame padding", [](XmlWebPhotoAlbum& a, XmlAlbum&) { a.frame()->setPl(11); } },
        { "a photo deleted", [](XmlWebPhotoAlbum&, XmlAlbum& p) { p.removeChild(p.childAtIndex(0).get()); } },
    };
    for (const CopyChange& change : changes) {
        SCOPED_TRACE(change.what);
        const QString before = cellsText(*copiedAlbum, *copiedPage);
        const std::optional<quint64> counted = copy->changesSeen();
        change.make(*copiedAlbum, *copiedPage);
        EXPECT_NE(copy->changesSeen(), counted);
        layOutCopy();
        const QString after = cellsText(*copiedAlbum, *copiedPage);
        EXPECT_NE(after.toStdString(), before.toStdString());
        change.make(*album, *page);
        layOut(*page);
        EXPECT_EQ(after.toStdString(), cellsText(*album, *page).toStdString());
    }
}

// Every photo's cell of the photos, the partners of a group too, as text:
// each cell asked alone, or all of them in one question of the page.
QString everyCellText(XmlWebPhotoAlbum& album, const XmlBaseList& photos, bool oneQuestion)
{
    const auto ask = [&] {
        QString text;
        const int perThumbnail = album.photoIndexForThumbnail(1);
        for (int i = 0; i < album.numberOfThumbnails(photos); ++i) {
            for (int p = album.photoIndexForThumbnail(i); p < album.photoIndexForThumbnail(i) + perThumbnail; ++p) {
                lq::Rect total, frame, thumb, caption;
                album.calcPhotoObjectsPindexIndexTotalRectFrameRectThumbRectCaptionRect(photos, p, i, total, frame, thumb, caption);
                text += QStringList { lq::rectToString(total), lq::rectToString(frame), lq::rectToString(thumb), lq::rectToString(caption) }
                            .join(QLatin1Char(' '))
                    + QLatin1Char('\n');
            }
        }
        return text;
    };
    if (!oneQuestion)
        return ask();
    const PhotoAlbumLayout::Question question = album.questionAbout(photos);
    return ask();
}

// One question of the page checks the layout once and then answers each cell
// as a question of its own does, in every placement; what changes between
// questions reaches the next one, and another list of photos asked inside a
// question has its own cells.
TEST_F(PhotoAlbumLayoutTest, OneQuestionOfThePageAnswersEachCellAsItsOwnQuestionDoes)
{
    const std::vector<Change> placements = {
        { "a grid with captions under the photos", [](PhotoAlbumLayoutTest& t) { t.album->settings().setCols(4); } },
        { "captions above, thumbnails in their own shape",
          [](PhotoAlbumLayoutTest& t) {
              t.album->settings().setCaptionsAbove(true);
              t.album->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::SameAspect);
          } },
        { "pairs of before and after",
          [](PhotoAlbumLayoutTest& t) {
              XmlSlideshow::cast(t.sheet->getElementWithName(QStringLiteral("Slideshow")).get())->settings().setStyle(2);
          } },
        { "a collage with floating photos",
          [](PhotoAlbumLayoutTest& t) {
              t.album->settings().setAfterDescription(2);
              t.album->settings().setHasCollage(1);
              t.album->settings().setNumFloatingRects(4);
          } },
    };
    for (const Change& placement : placements) {
        SCOPED_TRACE(placement.what);
        placement.make(*this);
        layOut(*page);
        const XmlBaseList photos = page->photoObjects();
        const QString alone = everyCellText(*album, photos, false);
        EXPECT_EQ(everyCellText(*album, photos, true).toStdString(), alone.toStdString());
        // The page's own list, asked again in a question of its own.
        EXPECT_EQ(everyCellText(*album, page->photoObjects(), true).toStdString(), alone.toStdString());
    }

    // A question ends with its scope: a change after it shows in the next one.
    const XmlBaseList photos = page->photoObjects();
    const QString before = everyCellText(*album, photos, true);
    album->frame()->setPl(13);
    const QString after = everyCellText(*album, photos, true);
    EXPECT_NE(after.toStdString(), before.toStdString());
    EXPECT_EQ(after.toStdString(), everyCellText(*album, photos, false).toStdString());

    // Inside a question, another list is checked for itself, and the
    // question's own list afterwards again for its own photos.
    const XmlBaseList fewer = photos.mid(2);
    const QString fewerAlone = everyCellText(*album, fewer, false);
    ASSERT_NE(fewerAlone.toStdString(), after.toStdString());
    {
        const PhotoAlbumLayout::Question question = album->questionAbout(photos);
        EXPECT_EQ(everyCellText(*album, photos, false).toStdString(), after.toStdString());
        EXPECT_EQ(everyCellText(*album, fewer, false).toStdString(), fewerAlone.toStdString());
        EXPECT_EQ(everyCellText(*album, fewer, true).toStdString(), fewerAlone.toStdString());
        EXPECT_EQ(everyCellText(*album, photos, false).toStdString(), after.toStdString());
        // Captions laid out again inside the question let the cells go; they are made again.
        album->relayoutFlags(page.get(), 0);
        EXPECT_EQ(everyCellText(*album, photos, false).toStdString(), after.toStdString());
    }
}

TEST_F(PhotoAlbumLayoutTest, DrawingInStripsPaintsWhatTheWholePageDoes)
{
    // Framed photos with shadows, captions of several lines and a page long
    // enough for many strips.
    for (int i = 0; i < 9; ++i)
        photo(i).caption()->setContent(i % 2 ? QStringLiteral("<p>Boats at dawn in the old harbour, before the market</p>")
                                              : QStringLiteral("<p>Quay</p>"));
    album->settings().setCols(2);
    album->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::Centred);
    album->frame()->setPl(6);
    album->frame()->setPt(6);
    album->frame()->setBl(3);
    album->frame()->setBb(3);
    album->frame()->setDropShadow(1);
    layOut(*page);
    // The first drawing queues the thumbnails to make at the album's size;
    // they are drawn on other cores, and the canvas shows them once they came.
    drawn();
    runQueue();
    ASSERT_TRUE(processEventsUntil([&] {
        for (int i = 0; i < 9; ++i)
            if (photo(i).thumbnailUnderWay())
                return false;
        return true;
    }));

    const QImage whole = drawn();
    for (const int strip : { 37, 100, 251 }) {
        SCOPED_TRACE(strip);
        const QImage pieces = drawn(strip);
        ASSERT_EQ(pieces.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += pieces.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(PhotoAlbumLayoutTest, AClippedDrawingLeavesOutTheCellsOutOfView)
{
    album->settings().setCols(1);
    album->settings().setShowCaptions(false);
    layOut(*page);
    // Every thumbnail is of another size than the album's: the ones drawn
    // are queued to be made again, in one script.
    album->settings().setThumbWidth(100);
    album->settings().setThumbHeight(70);
    const lq::Rect middle = album->cellRects(page->photoObjects(), 4, 4).thumb;
    QImage image(sheet->pageRight() + 20, sheet->pageHeight() + 20, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        // A thin band across the fifth thumbnail.
        painter.setClipRect(QRectF(0, middle.midY() - 4, image.width(), 8));
        lq::GraphicsContext::Scope scope(painter);
        ASSERT_TRUE(scope.context().clipBounds());
        album->drawText();
    }
    ASSERT_EQ(document.queue().processors().size(), 1);
    const XmlBaseList steps = document.queue().processors().front()->children();
    ASSERT_EQ(steps.size(), 1);
    ASSERT_NE(XmlResizeThumbnail::cast(steps.front().get()), nullptr);
    EXPECT_EQ(XmlResizeThumbnail::cast(steps.front().get())->photo(), photo(4).UUID());
    runQueue();

    // Without a clip, the others.
    {
        QPainter painter(&image);
        lq::GraphicsContext::Scope scope(painter);
        EXPECT_FALSE(scope.context().clipBounds());
        album->drawText();
    }
    ASSERT_EQ(document.queue().processors().size(), 1);
    EXPECT_EQ(document.queue().processors().front()->children().size(), 8);
}

} // namespace
