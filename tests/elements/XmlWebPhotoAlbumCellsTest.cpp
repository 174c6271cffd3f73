// The cells of an album page, cell for cell: for each placement (a grid at
// the album's place, a grid below the page text, a collage with floating
// photos), caption style, column count and number of photos, the four
// rectangles of every thumbnail (the whole cell, the frame, the thumbnail and
// the caption) and the album's box, as the layout tab lays the page out. The
// site is made from the starter; its photos come through the import script
// from JPEG files of five shapes, each captioned with its file's name.
#include "elements/CollageParameters.h"
#include "elements/XmlSlideshow.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "application/MyApplication.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlPhoto.h"
#include "pipeline/XmlImportPhoto.h"
#include "templates/XmlPictureFrame.h"
#include "support/StarterSite.h"
#include "support/TestPictures.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Chooses the caption text captionFor gives each photo; None also makes arrange turn captions off
// through setShowCaptions(false), while the imported text stays on the photos.
enum class Captions {
    None,         // no captions shown
    OneLine,      // the file names the import gave
    SeveralLines, // every caption wraps and has a second paragraph
    // Cycles by photo index modulo 4, so the expected caption heights run 0, 12, 36, 36, 0, ... as
    // in ThreeColumnsOfMixedHeights.
    Mixed,        // none, one line, a wrapped line and two paragraphs in turn
};

using Aspect = XmlWebPhotoAlbum::ThumbAspect;

// One parameter set for the suite; cases set only the fields that differ from these defaults,
// using designated initializers in declaration order.
struct CellsCase {
    const char* name;
    int photos = 7;
    // Passed unchanged to setAfterDescription; only the value 2 opens the collage and floating
    // branch in arrange.
    int placement = 0; // "after": 0 grid, 1 grid below the page text, 2 collage and floating photos
    int columns = 3;
    // Passed to setRows. With 2, TwoRowsOfThirteen expects the same thirteen cells as
    // ThreeColumnsOfMixedHeights, but a box height of 278 instead of 650.
    int rows = 0;
    Captions captions = Captions::OneLine;
    // With captions above, the expected caption rect starts at the cell top and the frame moves
    // down: in GridBelowTheTextCaptionsAbove, caption y 261 height 12, then 3 of space, then frame
    // y 276.
    bool above = false;
    // The gap between the thumbnail and its caption. In FourColumnsOfSeveralLines the thumbnail
    // ends at 368 + 90 = 458 and the caption starts at 463, so the cell height is 90 + 5 + 72 =
    // 167.
    int captionSpace = 0;
    Aspect aspect = Aspect::SameSize;
    // Gives the frame a border of 2 and a padding of 5 on each side, plus a drop shadow; the
    // thumbnail then sits 7 in from the frame, as in cell 0 of FramedPhotosInTheirAspect (frame x
    // 12, thumb x 19).
    bool framed = false;
    bool collage = false;   // mode 2: a collage of five cells first
    int floating = 0;       // mode 2: floating photos in rows of six
    // Only sets the Slideshow style in arrange. In BeforeAndAfterPairs, 12 photos give 6
    // thumbnails, and their caption heights 0, 36, 0, 36 match the Mixed captions of photos 0, 2,
    // 4, and so on.
    bool pairs = false;     // before-and-after pairs, each one thumbnail
    // The box, then per thumbnail: total, frame, thumbnail and caption,
    // each "x y w h".
    const char* cells = "";
};

std::string PrintToString(const CellsCase& cells)
{
    return cells.name;
}

// Google Test finds this overload by argument-dependent lookup, because CellsCase lives in the
// same namespace, so failure output names the case instead of dumping its bytes.
void PrintTo(const CellsCase& cells, std::ostream* out)
{
    *out << cells.name;
}

// The shapes of the pictures in turn: landscape, portrait, square, a
// panorama and a tall strip.
QSize pictureShape(int index)
{
    // With SameAspect these fit a 120 by 90 thumbnail as 120x90, 67x90 (240x320 scaled by 90/320,
    // rounded down from 67.5), 90x90, 120x30 and 22x90, which are the thumb sizes in the framed
    // cases.
    static const QSize shapes[] = { { 320, 240 }, { 240, 320 }, { 300, 300 }, { 400, 100 }, { 90, 360 } };
    // The index wraps, so photo 5 is landscape again, like photo 0; cell 5 of
    // FramedPhotosInTheirAspect has a 120 by 90 thumb.
    return shapes[index % 5];
}

// The imported argument is the caption the import gave the photo. The index matters only for
// Mixed, where it picks one of four texts.
QString captionFor(Captions captions, int index, const QString& imported)
{
    static const QString wrapped = QStringLiteral("<p>Sunrise over the harbour on the first morning of the trip</p>");
    static const QString paragraphs = QStringLiteral("<p>The old bridge</p><p>seen from the east bank at noon</p>");
    switch (captions) {
    case Captions::None:
    case Captions::OneLine:
        // None keeps the imported name too; those captions are only hidden by the settings, and
        // the expected caption rects then have height 0.
        return imported;
    case Captions::SeveralLines:
        return wrapped + paragraphs;
    case Captions::Mixed:
        // Mixed leaves the first switch and picks its text by index in the second.
        break;
    }
    switch (index % 4) {
    case 0:
        // Photos at indices 0, 4, 8 and 12 get an empty caption, and their expected caption height
        // is 0 even though captions are shown.
        return QString();
    case 1:
        return imported;
    case 2:
        return wrapped;
    default:
        return paragraphs;
    }
}

// Formats a rectangle as "x y w h" with single spaces, the form every expected line in the cases
// table uses.
QString rectText(const lq::Rect& rect)
{
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Each parameter builds its own album page on the starter site, lays it out and compares its cell
// rectangles as one block of text.
class XmlWebPhotoAlbumCells : public StarterSiteTest, public ::testing::WithParamInterface<CellsCase> {
protected:
    // The site file name handed to StarterSiteTest, which sets up the starter site for each case.
    XmlWebPhotoAlbumCells()
        : StarterSiteTest(QStringLiteral("Cells.lqxl"))
    {
    }

    void SetUp() override
    {
        // The base setup runs first, so the starter site and the shared application exist before
        // the before-and-after setting is changed.
        StarterSiteTest::SetUp();
        // The switch is saved here and restored in TearDown, so the value this suite sets does not
        // stay on the shared application for later tests.
        savedBeforeAfter = MyApplication::shared().enableBeforeAfter();
        // Before-and-after is turned on for every case, not only the pairs case, so all expected
        // cells are laid out with it enabled.
        MyApplication::shared().setEnableBeforeAfter(1);
    }

    void TearDown() override { MyApplication::shared().setEnableBeforeAfter(savedBeforeAfter); }

    // An album page of the photos, imported from the pictures' files.
    std::shared_ptr<XmlAlbum> pageOfPhotos(int count)
    {
        // The new album page is placed under the home page; its template is what laidOutCells
        // searches for the album element.
        const std::shared_ptr<XmlAlbum> page = addPage(home(), 1, QStringLiteral("Holidays"));
        const QString camera = work.filePath(QStringLiteral("camera"));
        // mkpath returns true whether the folder is created or already exists, so a rerun in the
        // same work directory does not fail here.
        EXPECT_TRUE(QDir().mkpath(camera));
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QSize shape = pictureShape(i);
            // File names are padded to four digits, so photo 7 becomes IMG_0007.jpg.
            const QString file = camera + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            // Each photo gets its own hue, i times 37 modulo 360; photo 10 gets hue 10.
            writeAll(file, jpegBytes(shape.width(), shape.height(), QColor::fromHsv(i * 37 % 360, 180, 200)));
            files << file;
        }
        // The import runs as a queued processor; runQueue drains that queue, so the photos are on
        // the page before the count is checked.
        document.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(files, page->UUID(), -1));
        runQueue();
        // EXPECT instead of ASSERT, so a short import still lays out and prints its cells, and the
        // text mismatch shows what is missing.
        EXPECT_EQ(page->numberPhotos(), count);
        return page;
    }

    // Writes one case into the album's settings and frame, and for pairs into the Slideshow
    // element of the same style sheet. It must run before layout, since the cells are read only
    // after relayoutFlags.
    void arrange(XmlWebPhotoAlbum& album, XmlStyleSheet& sheet, const CellsCase& given)
    {
        PhotoAlbumSettings& settings = album.settings();
        settings.setAfterDescription(given.placement);
        settings.setCols(given.columns);
        settings.setRows(given.rows);
        // Only None hides captions. Mixed still shows them, with some empty ones.
        settings.setShowCaptions(given.captions != Captions::None);
        settings.setCaptionsAbove(given.above);
        settings.setCaptionSpace(given.captionSpace);
        settings.setThumbAspect(given.aspect);
        if (given.framed) {
            XmlPictureFrame& frame = *album.frame();
            // Loops over member-function pointers so the four borders share one call; each gets 2.
            for (auto setter : { &XmlBoxModel::setBt, &XmlBoxModel::setBl, &XmlBoxModel::setBb, &XmlBoxModel::setBr })
                (frame.*setter)(2);
            // The same for the four paddings, each set to 5.
            for (auto setter : { &XmlBoxModel::setPt, &XmlBoxModel::setPl, &XmlBoxModel::setPb, &XmlBoxModel::setPr })
                (frame.*setter)(5);
            frame.setDropShadow(1);
        }
        if (given.placement == 2) {
            // Auto-cropping of freestyle cells is on only for SameSize. The SameAspect collage
            // case keeps each floating photo's shape, for example cell 8 with a 120 by 30 panorama
            // thumb.
            settings.setAutoCropFreestyle(given.aspect == Aspect::SameSize ? 1 : 0);
            if (given.collage) {
                settings.setHasCollage(1);
                // In the expected cells, the first five thumbnails then fill x 12 to 612 and y 368
                // to 768: three columns 400 high and a fourth split into two cells 198 high.
                settings.setCollageString(CollageParameters::collageStringFor(5, 600, 400, 1, 4, 0));
            }
            // Thumbnails after the collage and the floating photos come out as all-zero
            // rectangles: with 5 collage cells and 6 floating ones, cells 11 and 12 are zero.
            settings.setNumFloatingRects(given.floating);
            // One floating photo made larger by hand.
            if (given.floating > 1)
                settings.setFloatingRectForIndex(lq::Rect(700, 90, 230, 170), 1);
        }
        if (given.pairs) {
            XmlSlideshow* show = XmlSlideshow::cast(sheet.getElementWithName(QStringLiteral("Slideshow")).get());
            // ASSERT_NE returns from arrange only on failure, so laidOutCells still goes on to lay
            // out the page; the failure is recorded either way.
            ASSERT_NE(show, nullptr);
            show->settings().setStyle(2);
        }
    }

    // Runs the whole path: import the photos, set the page text, arrange the album, rewrite the
    // captions, lay the page out as the layout tab shows it, then print the box and every
    // thumbnail's four rectangles.
    QString laidOutCells(const CellsCase& given)
    {
        const std::shared_ptr<XmlAlbum> page = pageOfPhotos(given.photos);
        // A page text is set in every case; the expected album box starts at y 253 when placed
        // below the text, and at 360 for the other placements.
        page->webcontent()->setContent(QStringLiteral("<p>Three days by the sea, with the boats, the harbour and the old town "
                                                      "at every hour of the day.</p>"));
        const std::shared_ptr<XmlStyleSheet> sheet = page->getTemplate();
        const auto albums = sheet->childrenOfType<XmlWebPhotoAlbum>();
        // The starter template is expected to hold exactly one photo album, which is the one
        // arranged and measured.
        EXPECT_EQ(albums.size(), 1u);
        XmlWebPhotoAlbum& album = *albums.front();
        arrange(album, *sheet, given);
        const XmlBaseList photos = page->photoObjects();
        for (int i = 0; i < photos.size(); ++i) {
            XmlPhoto* photo = XmlPhoto::cast(photos.at(i).get());
            // The current caption is read before it is overwritten, because captionFor returns it
            // unchanged for None and OneLine and for every fourth Mixed photo.
            photo->caption()->setContent(captionFor(given.captions, i, photo->caption()->content()));
        }

        // What the layout tab does when it shows the page.
        sheet->setPageView(page.get(), XmlStyleSheet::View::Page);
        // Layout runs after the settings and captions change; the rectangles read below are those
        // this layout produces.
        sheet->relayoutFlags(page.get(), 0);

        QString text = QStringLiteral("box ") + rectText(album.objectRect()) + QLatin1Char('\n');
        // The thumbnail count can differ from the photo count: in BeforeAndAfterPairs, 12 photos
        // give 6 thumbnails.
        const int thumbnails = album.numberOfThumbnails(photos);
        for (int i = 0; i < thumbnails; ++i) {
            // Each thumbnail is mapped back to its photo index before asking for its cell, so
            // pairs and plain grids are read the same way.
            const XmlWebPhotoAlbum::Cell cell = album.cellRects(photos, album.photoIndexForThumbnail(i), i);
            text += QStringLiteral("%1: ").arg(i) + rectText(cell.total) + QStringLiteral(" | ") + rectText(cell.frame)
                + QStringLiteral(" | ") + rectText(cell.thumb) + QStringLiteral(" | ") + rectText(cell.caption)
                + QLatin1Char('\n');
        }
        return text;
    }

    // Holds the before-and-after setting found in SetUp until TearDown puts it back.
    int savedBeforeAfter = 0;
};

TEST_P(XmlWebPhotoAlbumCells, EveryCellKeepsItsRectangles)
{
    const CellsCase& given = GetParam();
    // Compared as std::string, so a failure prints both texts and shows which cell lines differ.
    EXPECT_EQ(laidOutCells(given).toStdString(), std::string(given.cells));
}

// In the grids, columns step by 130 (a width of 120 plus 10) and a row is as tall as its tallest
// cell: in ThreeColumnsOfMixedHeights, row 0 has captions of 0, 12 and 36, so row 1 starts at 368
// + 126 + 10 = 504. The box keeps 8 above the first row and 8 below the last. With no columns
// (NoColumnsNoRows), all five cells fall in one row and the box is 0 by 0.
const CellsCase cases[] = {
    { .name = "OnePhotoOneLine", .photos = 1,
      .cells =
        "box 0 360 404 118\n"
        "0: 12 368 120 102 | 12 368 120 90 | 12 368 120 90 | 12 458 120 12\n" },
    { .name = "GridWithoutCaptions", .captions = Captions::None,
      .cells =
        "box 0 360 404 306\n"
        "0: 12 368 120 90 | 12 368 120 90 | 12 368 120 90 | 12 0 120 0\n"
        "1: 142 368 120 90 | 142 368 120 90 | 142 368 120 90 | 142 0 120 0\n"
        "2: 272 368 120 90 | 272 368 120 90 | 272 368 120 90 | 272 0 120 0\n"
        "3: 12 468 120 90 | 12 468 120 90 | 12 468 120 90 | 12 0 120 0\n"
        "4: 142 468 120 90 | 142 468 120 90 | 142 468 120 90 | 142 0 120 0\n"
        "5: 272 468 120 90 | 272 468 120 90 | 272 468 120 90 | 272 0 120 0\n"
        "6: 12 568 120 90 | 12 568 120 90 | 12 568 120 90 | 12 0 120 0\n" },
    { .name = "GridOfOneLineCaptions",
      .cells =
        "box 0 360 404 342\n"
        "0: 12 368 120 102 | 12 368 120 90 | 12 368 120 90 | 12 458 120 12\n"
        "1: 142 368 120 102 | 142 368 120 90 | 142 368 120 90 | 142 458 120 12\n"
        "2: 272 368 120 102 | 272 368 120 90 | 272 368 120 90 | 272 458 120 12\n"
        "3: 12 480 120 102 | 12 480 120 90 | 12 480 120 90 | 12 570 120 12\n"
        "4: 142 480 120 102 | 142 480 120 90 | 142 480 120 90 | 142 570 120 12\n"
        "5: 272 480 120 102 | 272 480 120 90 | 272 480 120 90 | 272 570 120 12\n"
        "6: 12 592 120 102 | 12 592 120 90 | 12 592 120 90 | 12 682 120 12\n" },
    { .name = "FourColumnsOfSeveralLines", .photos = 13, .columns = 4, .captions = Captions::SeveralLines, .captionSpace = 5,
      .cells =
        "box 0 360 534 714\n"
        "0: 12 368 120 167 | 12 368 120 90 | 12 368 120 90 | 12 463 120 72\n"
        "1: 142 368 120 167 | 142 368 120 90 | 142 368 120 90 | 142 463 120 72\n"
        "2: 272 368 120 167 | 272 368 120 90 | 272 368 120 90 | 272 463 120 72\n"
        "3: 402 368 120 167 | 402 368 120 90 | 402 368 120 90 | 402 463 120 72\n"
        "4: 12 545 120 167 | 12 545 120 90 | 12 545 120 90 | 12 640 120 72\n"
        "5: 142 545 120 167 | 142 545 120 90 | 142 545 120 90 | 142 640 120 72\n"
        "6: 272 545 120 167 | 272 545 120 90 | 272 545 120 90 | 272 640 120 72\n"
        "7: 402 545 120 167 | 402 545 120 90 | 402 545 120 90 | 402 640 120 72\n"
        "8: 12 722 120 167 | 12 722 120 90 | 12 722 120 90 | 12 817 120 72\n"
        "9: 142 722 120 167 | 142 722 120 90 | 142 722 120 90 | 142 817 120 72\n"
        "10: 272 722 120 167 | 272 722 120 90 | 272 722 120 90 | 272 817 120 72\n"
        "11: 402 722 120 167 | 402 722 120 90 | 402 722 120 90 | 402 817 120 72\n"
        "12: 12 899 120 167 | 12 899 120 90 | 12 899 120 90 | 12 994 120 72\n" },
    { .name = "ThreeColumnsOfMixedHeights", .photos = 13, .captions = Captions::Mixed,
      .cells =
        "box 0 360 404 650\n"
        "0: 12 368 120 90 | 12 368 120 90 | 12 368 120 90 | 12 458 120 0\n"
        "1: 142 368 120 102 | 142 368 120 90 | 142 368 120 90 | 142 458 120 12\n"
        "2: 272 368 120 126 | 272 368 120 90 | 272 368 120 90 | 272 458 120 36\n"
        "3: 12 504 120 126 | 12 504 120 90 | 12 504 120 90 | 12 594 120 36\n"
        "4: 142 504 120 90 | 142 504 120 90 | 142 504 120 90 | 142 594 120 0\n"
        "5: 272 504 120 102 | 272 504 120 90 | 272 504 120 90 | 272 594 120 12\n"
        "6: 12 640 120 126 | 12 640 120 90 | 12 640 120 90 | 12 730 120 36\n"
        "7: 142 640 120 126 | 142 640 120 90 | 142 640 120 90 | 142 730 120 36\n"
        "8: 272 640 120 90 | 272 640 120 90 | 272 640 120 90 | 272 730 120 0\n"
        "9: 12 776 120 102 | 12 776 120 90 | 12 776 120 90 | 12 866 120 12\n"
        "10: 142 776 120 126 | 142 776 120 90 | 142 776 120 90 | 142 866 120 36\n"
        "11: 272 776 120 126 | 272 776 120 90 | 272 776 120 90 | 272 866 120 36\n"
        "12: 12 912 120 90 | 12 912 120 90 | 12 912 120 90 | 12 1002 120 0\n" },
    { .name = "OneColumnOfMixedHeights", .photos = 5, .columns = 1, .captions = Captions::Mixed,
      .cells =
        "box 0 360 144 590\n"
        "0: 12 368 120 90 | 12 368 120 90 | 12 368 120 90 | 12 458 120 0\n"
        "1: 12 468 120 102 | 12 468 120 90 | 12 468 120 90 | 12 558 120 12\n"
        "2: 12 580 120 126 | 12 580 120 90 | 12 580 120 90 | 12 670 120 36\n"
        "3: 12 716 120 126 | 12 716 120 90 | 12 716 120 90 | 12 806 120 36\n"
        "4: 12 852 120 90 | 12 852 120 90 | 12 852 120 90 | 12 942 120 0\n" },
    { .name = "MixedHeightsAboveTheirPhotos", .photos = 13, .columns = 5, .captions = Captions::Mixed, .above = true,
      .captionSpace = 4,
      .cells =
        "box 0 360 664 426\n"
        "0: 12 408 120 90 | 12 408 120 90 | 12 408 120 90 | 12 404 120 0\n"
        "1: 142 392 120 106 | 142 408 120 90 | 142 408 120 90 | 142 392 120 12\n"
        "2: 272 368 120 130 | 272 408 120 90 | 272 408 120 90 | 272 368 120 36\n"
        "3: 402 368 120 130 | 402 408 120 90 | 402 408 120 90 | 402 368 120 36\n"
        "4: 532 408 120 90 | 532 408 120 90 | 532 408 120 90 | 532 404 120 0\n"
        "5: 12 532 120 106 | 12 548 120 90 | 12 548 120 90 | 12 532 120 12\n"
        "6: 142 508 120 130 | 142 548 120 90 | 142 548 120 90 | 142 508 120 36\n"
        "7: 272 508 120 130 | 272 548 120 90 | 272 548 120 90 | 272 508 120 36\n"
        "8: 402 548 120 90 | 402 548 120 90 | 402 548 120 90 | 402 544 120 0\n"
        "9: 532 532 120 106 | 532 548 120 90 | 532 548 120 90 | 532 532 120 12\n"
        "10: 12 648 120 130 | 12 688 120 90 | 12 688 120 90 | 12 648 120 36\n"
        "11: 142 648 120 130 | 142 688 120 90 | 142 688 120 90 | 142 648 120 36\n"
        "12: 272 688 120 90 | 272 688 120 90 | 272 688 120 90 | 272 684 120 0\n" },
    { .name = "FramedPhotosInTheirAspect", .photos = 13, .captions = Captions::Mixed, .aspect = Aspect::SameAspect, .framed = true,
      .cells =
        "box 0 360 470 748\n"
        "0: 12 368 142 112 | 12 368 142 112 | 19 375 120 90 | 12 480 142 0\n"
        "1: 164 368 142 124 | 191 368 89 112 | 198 375 67 90 | 164 480 142 12\n"
        "2: 316 368 142 136 | 331 368 112 112 | 338 375 90 90 | 316 480 142 24\n"
        "3: 12 544 142 88 | 12 544 142 52 | 19 551 120 30 | 12 596 142 36\n"
        "4: 213 514 44 112 | 213 514 44 112 | 220 521 22 90 | 164 626 142 0\n"
        "5: 316 514 142 124 | 316 514 142 112 | 323 521 120 90 | 316 626 142 12\n"
        "6: 12 672 142 136 | 39 672 89 112 | 46 679 67 90 | 12 784 142 24\n"
        "7: 164 672 142 148 | 179 672 112 112 | 186 679 90 90 | 164 784 142 36\n"
        "8: 316 702 142 52 | 316 702 142 52 | 323 709 120 30 | 316 754 142 0\n"
        "9: 12 830 142 124 | 61 830 44 112 | 68 837 22 90 | 12 942 142 12\n"
        "10: 164 830 142 136 | 164 830 142 112 | 171 837 120 90 | 164 942 142 24\n"
        "11: 316 830 142 148 | 343 830 89 112 | 350 837 67 90 | 316 942 142 36\n"
        "12: 27 988 112 112 | 27 988 112 112 | 34 995 90 90 | 12 1100 142 0\n" },
    { .name = "FramedPhotosCentred", .photos = 13, .columns = 4, .captions = Captions::Mixed, .aspect = Aspect::Centred,
      .framed = true,
      .cells =
        "box 0 360 622 602\n"
        "0: 12 368 142 112 | 12 368 142 112 | 19 375 120 90 | 12 480 142 0\n"
        "1: 164 368 142 124 | 164 368 142 112 | 198 375 67 90 | 164 480 142 12\n"
        "2: 316 368 142 136 | 316 368 142 112 | 338 375 90 90 | 316 480 142 24\n"
        "3: 468 368 142 148 | 468 368 142 112 | 475 405 120 30 | 468 480 142 36\n"
        "4: 12 526 142 112 | 12 526 142 112 | 68 533 22 90 | 12 638 142 0\n"
        "5: 164 526 142 124 | 164 526 142 112 | 171 533 120 90 | 164 638 142 12\n"
        "6: 316 526 142 136 | 316 526 142 112 | 350 533 67 90 | 316 638 142 24\n"
        "7: 468 526 142 148 | 468 526 142 112 | 490 533 90 90 | 468 638 142 36\n"
        "8: 12 684 142 112 | 12 684 142 112 | 19 721 120 30 | 12 796 142 0\n"
        "9: 164 684 142 124 | 164 684 142 112 | 220 691 22 90 | 164 796 142 12\n"
        "10: 316 684 142 136 | 316 684 142 112 | 323 691 120 90 | 316 796 142 24\n"
        "11: 468 684 142 148 | 468 684 142 112 | 502 691 67 90 | 468 796 142 36\n"
        "12: 12 842 142 112 | 12 842 142 112 | 34 849 90 90 | 12 954 142 0\n" },
    { .name = "TwoRowsOfThirteen", .photos = 13, .rows = 2, .captions = Captions::Mixed,
      .cells =
        "box 0 360 404 278\n"
        "0: 12 368 120 90 | 12 368 120 90 | 12 368 120 90 | 12 458 120 0\n"
        "1: 142 368 120 102 | 142 368 120 90 | 142 368 120 90 | 142 458 120 12\n"
        "2: 272 368 120 126 | 272 368 120 90 | 272 368 120 90 | 272 458 120 36\n"
        "3: 12 504 120 126 | 12 504 120 90 | 12 504 120 90 | 12 594 120 36\n"
        "4: 142 504 120 90 | 142 504 120 90 | 142 504 120 90 | 142 594 120 0\n"
        "5: 272 504 120 102 | 272 504 120 90 | 272 504 120 90 | 272 594 120 12\n"
        "6: 12 640 120 126 | 12 640 120 90 | 12 640 120 90 | 12 730 120 36\n"
        "7: 142 640 120 126 | 142 640 120 90 | 142 640 120 90 | 142 730 120 36\n"
        "8: 272 640 120 90 | 272 640 120 90 | 272 640 120 90 | 272 730 120 0\n"
        "9: 12 776 120 102 | 12 776 120 90 | 12 776 120 90 | 12 866 120 12\n"
        "10: 142 776 120 126 | 142 776 120 90 | 142 776 120 90 | 142 866 120 36\n"
        "11: 272 776 120 126 | 272 776 120 90 | 272 776 120 90 | 272 866 120 36\n"
        "12: 12 912 120 90 | 12 912 120 90 | 12 912 120 90 | 12 1002 120 0\n" },
    { .name = "NoColumnsNoRows", .photos = 5, .columns = 0, .captions = Captions::Mixed,
      .cells =
        "box 0 360 0 0\n"
        "0: 12 368 120 90 | 12 368 120 90 | 12 368 120 90 | 12 458 120 0\n"
        "1: 142 368 120 102 | 142 368 120 90 | 142 368 120 90 | 142 458 120 12\n"
        "2: 272 368 120 126 | 272 368 120 90 | 272 368 120 90 | 272 458 120 36\n"
        "3: 402 368 120 126 | 402 368 120 90 | 402 368 120 90 | 402 458 120 36\n"
        "4: 532 368 120 90 | 532 368 120 90 | 532 368 120 90 | 532 458 120 0\n" },
    { .name = "GridBelowTheText", .photos = 13, .placement = 1, .captions = Captions::Mixed,
      .cells =
        "box 0 253 404 650\n"
        "0: 12 261 120 90 | 12 261 120 90 | 12 261 120 90 | 12 351 120 0\n"
        "1: 142 261 120 102 | 142 261 120 90 | 142 261 120 90 | 142 351 120 12\n"
        "2: 272 261 120 126 | 272 261 120 90 | 272 261 120 90 | 272 351 120 36\n"
        "3: 12 397 120 126 | 12 397 120 90 | 12 397 120 90 | 12 487 120 36\n"
        "4: 142 397 120 90 | 142 397 120 90 | 142 397 120 90 | 142 487 120 0\n"
        "5: 272 397 120 102 | 272 397 120 90 | 272 397 120 90 | 272 487 120 12\n"
        "6: 12 533 120 126 | 12 533 120 90 | 12 533 120 90 | 12 623 120 36\n"
        "7: 142 533 120 126 | 142 533 120 90 | 142 533 120 90 | 142 623 120 36\n"
        "8: 272 533 120 90 | 272 533 120 90 | 272 533 120 90 | 272 623 120 0\n"
        "9: 12 669 120 102 | 12 669 120 90 | 12 669 120 90 | 12 759 120 12\n"
        "10: 142 669 120 126 | 142 669 120 90 | 142 669 120 90 | 142 759 120 36\n"
        "11: 272 669 120 126 | 272 669 120 90 | 272 669 120 90 | 272 759 120 36\n"
        "12: 12 805 120 90 | 12 805 120 90 | 12 805 120 90 | 12 895 120 0\n" },
    { .name = "GridBelowTheTextCaptionsAbove", .photos = 5, .placement = 1, .columns = 2, .above = true, .captionSpace = 3,
      .cells =
        "box 0 253 274 351\n"
        "0: 12 261 120 105 | 12 276 120 90 | 12 276 120 90 | 12 261 120 12\n"
        "1: 142 261 120 105 | 142 276 120 90 | 142 276 120 90 | 142 261 120 12\n"
        "2: 12 376 120 105 | 12 391 120 90 | 12 391 120 90 | 12 376 120 12\n"
        "3: 142 376 120 105 | 142 391 120 90 | 142 391 120 90 | 142 376 120 12\n"
        "4: 12 491 120 105 | 12 506 120 90 | 12 506 120 90 | 12 491 120 12\n" },
    { .name = "BeforeAndAfterPairs", .photos = 12, .captions = Captions::Mixed, .pairs = true,
      .cells =
        "box 0 360 404 278\n"
        "0: 12 368 120 90 | 12 368 120 90 | 12 368 120 90 | 12 458 120 0\n"
        "1: 142 368 120 126 | 142 368 120 90 | 142 368 120 90 | 142 458 120 36\n"
        "2: 272 368 120 90 | 272 368 120 90 | 272 368 120 90 | 272 458 120 0\n"
        "3: 12 504 120 126 | 12 504 120 90 | 12 504 120 90 | 12 594 120 36\n"
        "4: 142 504 120 90 | 142 504 120 90 | 142 504 120 90 | 142 594 120 0\n"
        "5: 272 504 120 126 | 272 504 120 90 | 272 504 120 90 | 272 594 120 36\n" },
    { .name = "CollageAndFloatingWithoutCaptions", .photos = 13, .placement = 2, .captions = Captions::None, .collage = true,
      .floating = 6,
      .cells =
        "box 0 360 624 416\n"
        "0: 12 368 147 400 | 12 368 147 400 | 12 368 147 400 | 12 368 147 0\n"
        "1: 163 368 147 400 | 163 368 147 400 | 163 368 147 400 | 163 368 147 0\n"
        "2: 314 368 147 400 | 314 368 147 400 | 314 368 147 400 | 314 368 147 0\n"
        "3: 465 368 147 198 | 465 368 147 198 | 465 368 147 198 | 465 368 147 0\n"
        "4: 465 570 147 198 | 465 570 147 198 | 465 570 147 198 | 465 570 147 0\n"
        "5: 100 100 120 90 | 100 100 120 90 | 100 100 120 90 | 100 0 120 0\n"
        "6: 700 90 230 170 | 700 90 230 170 | 700 90 230 170 | 700 0 230 0\n"
        "7: 300 100 120 90 | 300 100 120 90 | 300 100 120 90 | 300 0 120 0\n"
        "8: 400 100 120 90 | 400 100 120 90 | 400 100 120 90 | 400 0 120 0\n"
        "9: 500 100 120 90 | 500 100 120 90 | 500 100 120 90 | 500 0 120 0\n"
        "10: 600 100 120 90 | 600 100 120 90 | 600 100 120 90 | 600 0 120 0\n"
        "11: 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0\n"
        "12: 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0\n" },
    { .name = "CollageAndFramedFloatingInTheirAspect", .photos = 13, .placement = 2, .captions = Captions::Mixed,
      .aspect = Aspect::SameAspect, .framed = true, .collage = true, .floating = 8,
      .cells =
        "box 0 360 624 416\n"
        "0: 12 368 147 400 | 12 368 147 400 | 12 368 147 400 | 12 368 147 0\n"
        "1: 163 368 147 400 | 163 368 147 400 | 163 368 147 400 | 163 368 147 0\n"
        "2: 314 368 147 400 | 314 368 147 400 | 314 368 147 400 | 314 368 147 0\n"
        "3: 465 368 147 198 | 465 368 147 198 | 465 368 147 198 | 465 368 147 0\n"
        "4: 465 570 147 198 | 465 570 147 198 | 465 570 147 198 | 465 570 147 0\n"
        "5: 93 93 142 124 | 93 93 142 112 | 100 100 120 90 | 93 205 142 12\n"
        "6: 745 83 149 216 | 745 83 149 192 | 752 90 127 170 | 745 275 149 24\n"
        "7: 308 93 112 148 | 308 93 112 112 | 315 100 90 90 | 308 205 112 36\n"
        "8: 393 123 142 52 | 393 123 142 52 | 400 130 120 30 | 393 175 142 0\n"
        "9: 542 93 44 136 | 542 93 44 112 | 549 100 22 90 | 542 205 44 24\n"
        "10: 593 93 142 136 | 593 93 142 112 | 600 100 120 90 | 593 205 142 24\n"
        "11: 120 193 89 148 | 120 193 89 112 | 127 200 67 90 | 120 305 89 36\n"
        "12: 208 193 112 112 | 208 193 112 112 | 215 200 90 90 | 208 305 112 0\n" },
    { .name = "CollageAndFloatingCaptionsAbove", .photos = 13, .placement = 2, .captions = Captions::Mixed, .above = true,
      .captionSpace = 6, .collage = true, .floating = 8,
      .cells =
        "box 0 360 624 416\n"
        "0: 12 368 147 400 | 12 368 147 400 | 12 368 147 400 | 12 368 147 0\n"
        "1: 163 368 147 400 | 163 368 147 400 | 163 368 147 400 | 163 368 147 0\n"
        "2: 314 368 147 400 | 314 368 147 400 | 314 368 147 400 | 314 368 147 0\n"
        "3: 465 368 147 198 | 465 368 147 198 | 465 368 147 198 | 465 368 147 0\n"
        "4: 465 570 147 198 | 465 570 147 198 | 465 570 147 198 | 465 570 147 0\n"
        "5: 100 82 120 108 | 100 100 120 90 | 100 100 120 90 | 100 82 120 12\n"
        "6: 700 60 230 200 | 700 90 230 170 | 700 90 230 170 | 700 60 230 24\n"
        "7: 300 58 120 132 | 300 100 120 90 | 300 100 120 90 | 300 58 120 36\n"
        "8: 400 100 120 90 | 400 100 120 90 | 400 100 120 90 | 400 94 120 0\n"
        "9: 500 82 120 108 | 500 100 120 90 | 500 100 120 90 | 500 82 120 12\n"
        "10: 600 58 120 132 | 600 100 120 90 | 600 100 120 90 | 600 58 120 36\n"
        "11: 100 158 120 132 | 100 200 120 90 | 100 200 120 90 | 100 158 120 36\n"
        "12: 200 200 120 90 | 200 200 120 90 | 200 200 120 90 | 200 194 120 0\n" },
    { .name = "FloatingPhotosFewerThanPhotos", .photos = 7, .placement = 2, .captions = Captions::SeveralLines, .floating = 5,
      .cells =
        "box 0 360 624 216\n"
        "0: 100 100 120 162 | 100 100 120 90 | 100 100 120 90 | 100 190 120 72\n"
        "1: 700 90 230 218 | 700 90 230 170 | 700 90 230 170 | 700 260 230 48\n"
        "2: 300 100 120 162 | 300 100 120 90 | 300 100 120 90 | 300 190 120 72\n"
        "3: 400 100 120 162 | 400 100 120 90 | 400 100 120 90 | 400 190 120 72\n"
        "4: 500 100 120 162 | 500 100 120 90 | 500 100 120 90 | 500 190 120 72\n"
        "5: 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 1008\n"
        "6: 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 1008\n" },
};

// Each case is named by its name field, so names must stay unique and use only letters, digits and
// underscores, as Google Test requires.
INSTANTIATE_TEST_SUITE_P(Layouts, XmlWebPhotoAlbumCells, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<CellsCase>& info) { return std::string(info.param.name); });

} // namespace
