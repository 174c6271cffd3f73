/*
 * Tests the web photo album element of a page template: its XML round trip, its collage and
 * floating-rectangle settings, the grid layout, the HTML, script and build steps each page pass
 * writes, canvas hit-testing and drawing, click handling, shop placeholders and theme
 * housekeeping. Most tests use a fixture that links a site, a theme, a style sheet holding the
 * album and one album page to a recording FakeDocument, then add photos and change album settings
 * before asking for a page pass or a layout. The FakeDocument's counters and lists (changes,
 * tracking areas, selected pages) are how the tests see side effects. The fixture turns the
 * before-and-after preference on for each test and restores it, together with the URL-open handler
 * and the documents, in TearDown.
 */
#include "templates/XmlPictureFrame.h"
#include "elements/CollageParameters.h"
#include "elements/XmlSlideshow.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "application/MyApplication.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPayPalCommon.h"
#include "model/site/XmlPayPalData.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/Workspace.h"
#include "platform/graphics/GraphicsImage.h"
#include "templates/XmlCSSImage.h"
#include "templates/XmlStyleSheet.h"
#include "support/FakeDocument.h"
#include "support/Printers.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QTemporaryDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

int occurrences(const QString& text, const QString& part)
{
    // QString::count returns qsizetype; the value is narrowed to int so it compares directly with
    // the int literals in EXPECT_EQ.
    return static_cast<int>(text.count(part));
}

// A site with one album page of photos numbered 1, 2, ...; a theme whose
// template holds the photo album; both in one recording document.
class XmlWebPhotoAlbumTest : public ::testing::Test {
protected:
    // Sets up the site, then the theme, sheet and album, then the page; every fixture test starts
    // from this tree with no photos on the page.
    void SetUp() override
    {
        // The slideshow's before-and-after styles count only while the preference is on.
        savedBeforeAfter = MyApplication::shared().enableBeforeAfter();
        MyApplication::shared().setEnableBeforeAfter(1);
        site->newDocument();
        document.siteRoot = site.get();
        site->setDocument(&document);
        theme->setDocument(&document);
        theme->addChild(sheet);
        sheet->addChild(album);
        album->newDocument();
        album->setName(QStringLiteral("Photo Album"));
        // Page number 7 is where later expectations such as the slideshow7.html links come from.
        page->setPageSeqNumber(7);
        page->setFileName(QStringLiteral("page7.html"));
        site->homepage()->addChild(page);
        // With the album at the origin, thumbnail styles read top: 0px; left: 0px and the collage
        // box covers (0, 0) in the hit tests.
        album->setTop(0);
        album->setLeft(0);
    }
    void TearDown() override
    {
        // Restores the preference saved in SetUp so the global application state does not carry
        // into the next test.
        MyApplication::shared().setEnableBeforeAfter(savedBeforeAfter);
        // Clears the handler because some tests install a lambda that captures a local list by
        // reference, and that list is gone once the test ends.
        lq::setOpenURLHandler({});
        // Detaches site and theme from the fixture document before the members are destroyed.
        site->setDocument(nullptr);
        theme->setDocument(nullptr);
    }

    // Appends count photos to the fixture page and records them in photos, in page order.
    void addPhotos(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto photo = XmlPhoto::create();
            page->addChild(photo);
            // Each number is the page's photo count after the add, so the photos are numbered 1,
            // 2, ...; this is why pictures/thumb1.jpg belongs to photos[0].
            photo->setImageSeqNumber(page->numberPhotos());
            photos.push_back(photo);
        }
        // Called after the loop so the album sees every photo; calling addPhotos again adds more
        // and points the album at the page again.
        album->setCurrentAlbum(page.get());
    }

    // Value of enableBeforeAfter from before SetUp, written back in TearDown.
    int savedBeforeAfter = 0;

    // Builds the HTML of one page pass for the fixture page into a fresh string, so repeated calls
    // inside a test do not pile up earlier output.
    QString pass(PagePass number)
    {
        QString html;
        album->appendHTMLPagePassSheet(html, page.get(), number, sheet.get());
        return html;
    }

    // A collage of 3 cells and floating rectangles at x = 1000, 1050, ...
    // (each 100 x 100, overlapping its neighbour) in mode 2.
    void freestyle(int floating)
    {
        // Mode 2 is the one in which the collage and the floating rectangles apply.
        album->settings().setAfterDescription(2);
        // Passing the settings' own collage string back through the attribute turns the collage
        // on; the tests below then see 3 cells in a 600 x 200 box at the origin.
        album->setAttributeTo(QStringLiteral("collage"), album->settings().collageString());
        album->settings().setAutoCropFreestyle(1);
        // For k = 0..3 the rectangles start at x 1000, 1050, 1100, 1150; each is 100 wide, so each
        // overlaps its neighbour by 50.
        for (int k = 0; k < floating; ++k)
            album->settings().addFloatingRect(lq::Rect(1000 + 50 * k, 500, 100, 100));
    }

    // Records document changes, tracking areas and page selections, which the tests inspect to see
    // side effects.
    FakeDocument document;
    std::shared_ptr<XmlSite> site = XmlSite::create();
    std::shared_ptr<XmlTheme> theme = XmlTheme::create();
    std::shared_ptr<XmlStyleSheet> sheet = XmlStyleSheet::create();
    std::shared_ptr<XmlWebPhotoAlbum> album = XmlWebPhotoAlbum::create();
    std::shared_ptr<XmlAlbum> page = XmlAlbum::create();
    // Kept in page order, so photos[i] has image sequence number i + 1.
    std::vector<std::shared_ptr<XmlPhoto>> photos;
};

} // namespace

// --- Model ---------------------------------------------------------------------------------------

TEST(XmlWebPhotoAlbum, NewAlbumWritesItsAttributesAfterTheTextAttributesAndItsPartsInOrder)
{
    auto album = XmlWebPhotoAlbum::create();
    // A new album has no photo selected (-1) and no collage.
    EXPECT_EQ(album->elementName(), QString("cssPhotoAlbum"));
    EXPECT_EQ(album->uniquename(), QString("album"));
    EXPECT_TRUE(album->absolute());
    EXPECT_FALSE(album->canDoubleClick());
    EXPECT_EQ(album->currentPhoto(), -1);
    EXPECT_EQ(album->settings().hasCollage(), 0);

    // The attributes are matched as one contiguous substring, so their order, spacing and default
    // values all count.
    const QString xml = album->createXml();
    const QString attributes = QStringLiteral(
        " fontsHaveData=\"1\" taspect=\"0\" twidth=\"120\" theight=\"90\" cols=\"3\" rows=\"0\" hspace=\"10\" vspace=\"10\" "
        "showcaptions=\"1\" showtooltips=\"0\" click=\"0\" cabove=\"0\" cspace=\"0\" after=\"0\" asf=\"0\" carttype=\"0\" "
        "buttontype=\"0\" buttonwidth=\"0\" buttonheight=\"0\" thumbcaption=\"0\" slidecaption=\"0\" thumbbutton=\"0\" "
        "slidebutton=\"0\"");
    EXPECT_TRUE(xml.contains(attributes)) << xml.toStdString();
    // A new album is not in mode 2 and has no collage, so neither attribute is written.
    EXPECT_FALSE(xml.contains("collage=")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("floating=")) << xml.toStdString();

    // indexOf gives -1 for a missing part; the ASSERT guards the frame, and any later part that is
    // missing makes one of the ordering checks fail.
    const qsizetype frame = xml.indexOf("<cssPictureFrame");
    const qsizetype thumbnail = xml.indexOf("<thumbnailText");
    const qsizetype slideshow = xml.indexOf("<slideshowText");
    const qsizetype button = xml.indexOf("<buttonHTML");
    const qsizetype image = xml.indexOf("<buttonImage");
    ASSERT_GT(frame, 0) << xml.toStdString();
    EXPECT_LT(frame, thumbnail);
    EXPECT_LT(thumbnail, slideshow);
    EXPECT_LT(slideshow, button);
    EXPECT_LT(button, image);
    // Both texts default to the DESCRIPTION and PRICE placeholders on separate lines; the button
    // HTML stays empty until setDefaultButtonHTML runs with a cart type.
    EXPECT_EQ(album->thumbnailText()->content(), QString("{DESCRIPTION}\n${PRICE}\n"));
    EXPECT_EQ(album->slideshowText()->content(), QString("{DESCRIPTION}\n${PRICE}\n"));
    EXPECT_EQ(album->buttonHTML()->content(), QString(""));
}

TEST(XmlWebPhotoAlbum, ReadsBackItsSettingsCollageFloatingRectanglesAndParts)
{
    // Changes one value of each kind (mode, collage, floating rectangles, cart, caption space,
    // text, frame, button image), writes the XML and reads it back as a new element.
    auto album = XmlWebPhotoAlbum::create();
    album->settings().setAfterDescription(2);
    // The header 4,500,300,1 is read back below as 4 photos, 500 x 300, photos allowed; the one
    // cell rectangle after the bar is not checked.
    album->setAttributeTo("collage", "4,500,300,1,2,1|{{0, 0}, {10, 10}}");
    album->settings().addFloatingRect(lq::Rect(100, 120, 60, 40));
    album->settings().addFloatingRect(lq::Rect(200, 220, 60, 40));
    album->settings().setCartType(XmlWebPhotoAlbum::CartType::AddToCart);
    // A negative caption space must survive the round trip.
    album->settings().setCaptionSpace(-40);
    album->thumbnailText()->setContent("{DESCRIPTION} only");
    album->frame()->setBt(3);
    album->buttonImage()->setBkgnd(1);

    // dynamic_pointer_cast gives null if the XML is read back as another class, which the ASSERT
    // catches before any dereference.
    const auto back = std::dynamic_pointer_cast<XmlWebPhotoAlbum>(XmlBase::createWithXmlRootDir(album->createXml(), QString()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->afterDescription(), 2);
    EXPECT_EQ(back->settings().hasCollage(), 1);
    EXPECT_EQ(back->settings().collageNumberPhotos(), 4);
    EXPECT_EQ(back->settings().collageWidth(), 500);
    EXPECT_EQ(back->settings().collageHeight(), 300);
    EXPECT_EQ(back->settings().collageAllowPhotos(), 1);
    EXPECT_EQ(back->settings().numFloatingRects(), 2);
    EXPECT_EQ(back->settings().floatingRect(1), lq::Rect(200, 220, 60, 40));
    EXPECT_EQ(back->cartType(), XmlWebPhotoAlbum::CartType::AddToCart);
    EXPECT_EQ(back->settings().captionSpace(), -40);
    EXPECT_EQ(back->thumbnailText()->content(), QString("{DESCRIPTION} only"));
    EXPECT_EQ(back->frame()->bt(), 3);
    EXPECT_EQ(back->buttonImage()->bkgnd(), 1);
    // The read-back frame is parented to the new album itself.
    EXPECT_EQ(back->frame()->parent(), back.get());
    // The parts were filled in place, never attached as children.
    for (const XmlBasePtr& child : back->children())
        EXPECT_NE(child->elementName(), QString("cssPictureFrame"));
}

TEST(XmlWebPhotoAlbum, DefaultCollageAndThePickersCollageCells)
{
    auto album = XmlWebPhotoAlbum::create();
    // This string has a five-field header, one fewer than the picker writes below, and it still
    // parses into count, width, height and allow-photos.
    album->setAttributeTo("collage", "3,600,200,0,2|{{0, 0}, {199, 200}}|{{201, 0}, {198, 200}}|{{401, 0}, {199, 200}}");
    EXPECT_EQ(album->settings().hasCollage(), 1);
    EXPECT_EQ(album->settings().collageNumberPhotos(), 3);
    EXPECT_EQ(album->settings().collageWidth(), 600);
    EXPECT_EQ(album->settings().collageHeight(), 200);
    EXPECT_EQ(album->settings().collageAllowPhotos(), 0);

    // Worked example: layout 3, style 0 in 600 x 200 with gap 2 gives widths 199, 198 and 199; 199
    // + 2 + 198 + 2 + 199 = 600, so the cells start at x 0, 201 and 401.
    const QStringList cells = CollageParameters::collagePreviewCells(CollageParameters::collageLayout(3, 0), 600, 200, 2);
    EXPECT_EQ(cells, QStringList({ "{{0, 0}, {199, 200}}", "{{201, 0}, {198, 200}}", "{{401, 0}, {199, 200}}" }));
    // The picker's own string has six header fields.
    EXPECT_EQ(CollageParameters::collageStringFor(3, 600, 200, 0, 2, 1),
              QString("3,600,200,0,2,1|{{0, 0}, {199, 200}}|{{201, 0}, {198, 200}}|{{401, 0}, {199, 200}}"));
    // Every layout of the table has one cell per photo.
    for (int photos = 1; photos <= 8; ++photos) {
        // Covers all 24 layouts, 1 to 8 photos in 3 styles each, at 600 x 400 with gap 4.
        for (int style = 0; style < 3; ++style)
            EXPECT_EQ(CollageParameters::collagePreviewCells(CollageParameters::collageLayout(photos, style), 600, 400, 4).size(),
                      photos)
                << photos << " " << style;
    }
}

TEST(XmlWebPhotoAlbum, FloatingRectanglesGrowInRowsOfSixAndAnswerZeroOutsideTheList)
{
    // Growing the list fills in default 120 x 90 rectangles laid out six to a row.
    auto album = XmlWebPhotoAlbum::create();
    album->settings().setNumFloatingRects(8);
    ASSERT_EQ(album->settings().numFloatingRects(), 8);
    // Index i sits at x = 100 * (i % 6 + 1), y = 100 * (i / 6 + 1): index 5 is at (600, 100),
    // index 6 wraps to (100, 200) and index 7 is at (200, 200).
    EXPECT_EQ(album->settings().floatingRect(0), lq::Rect(100, 100, 120, 90));
    EXPECT_EQ(album->settings().floatingRect(5), lq::Rect(600, 100, 120, 90));
    EXPECT_EQ(album->settings().floatingRect(6), lq::Rect(100, 200, 120, 90));
    EXPECT_EQ(album->settings().floatingRect(7), lq::Rect(200, 200, 120, 90));
    // Indexes outside 0..count-1 answer an empty rectangle and do not fail.
    EXPECT_EQ(album->settings().floatingRect(-1), lq::Rect());
    EXPECT_EQ(album->settings().floatingRect(8), lq::Rect());
    // Setting index 8 when there are 8 rectangles does not append one, so the count stays 8.
    album->settings().setFloatingRectForIndex(lq::Rect(1, 2, 3, 4), 8);
    EXPECT_EQ(album->settings().numFloatingRects(), 8);
    // Shrinking keeps the first rectangles; floatingString joins them with a bar.
    album->settings().setNumFloatingRects(2);
    EXPECT_EQ(album->settings().floatingString(), QString("{{100, 100}, {120, 90}}|{{200, 100}, {120, 90}}"));
    EXPECT_EQ(album->settings().thumbSizeString(), QString("120 x 90\nSame Size"));

    // Mode 2 without floating photos reads back without any.
    album->settings().setNumFloatingRects(0);
    album->settings().setAfterDescription(2);
    const QString xml = album->createXml();
    EXPECT_TRUE(xml.contains(" floating=\"\"")) << xml.toStdString();
    const auto back = std::dynamic_pointer_cast<XmlWebPhotoAlbum>(XmlBase::createWithXmlRootDir(xml, QString()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->settings().numFloatingRects(), 0);
}

TEST_F(XmlWebPhotoAlbumTest, FewerFloatingPhotosMarkTheDocumentChangedAsMoreDo)
{
    // Growing from 0 to 3 may count more than one change, so only an increase is checked.
    const int before = document.changes;
    album->settings().setNumFloatingRects(3);
    EXPECT_GT(document.changes, before);
    const int more = document.changes;
    // Shrinking to 1 counts exactly one change.
    album->settings().setNumFloatingRects(1);
    EXPECT_EQ(document.changes, more + 1);
    EXPECT_EQ(album->settings().numFloatingRects(), 1);
    // The same number again changes nothing.
    album->settings().setNumFloatingRects(1);
    EXPECT_EQ(document.changes, more + 1);
}

// --- Layout ------------------------------------------------------------------------------------------

TEST_F(XmlWebPhotoAlbumTest, GridSizeOfSevenPhotosInAFramedCell)
{
    // Seven photos with a 1-pixel border and 4-pixel padding on every side of the frame.
    addPhotos(7);
    album->settings().setShowCaptions(false);
    XmlPictureFrame& frame = *album->frame();
    // Member-function pointers apply the same width to all four sides.
    for (auto setter : { &XmlBoxModel::setBt, &XmlBoxModel::setBl, &XmlBoxModel::setBb, &XmlBoxModel::setBr })
        (frame.*setter)(1);
    for (auto setter : { &XmlBoxModel::setPt, &XmlBoxModel::setPl, &XmlBoxModel::setPb, &XmlBoxModel::setPr })
        (frame.*setter)(4);
    // Cell: 120 + 2 * 1 + 2 * 4 = 130 wide and 90 + 2 + 8 = 100 high. With 3 columns and rows 0, 7
    // photos take 3 rows: width 3 * 130 + 2 * 10 = 410, height 3 * 100 + 2 * 10 = 320.
    album->calcPhotoAlbum();
    EXPECT_EQ(album->photoWidth(), 130);
    EXPECT_EQ(album->photoHeight(), 100);
    EXPECT_EQ(album->internalWidth(), 410);
    EXPECT_EQ(album->internalHeight(), 320);

    // The drop shadow adds 8 to each side length of the cell: 138 x 108.
    frame.setDropShadow(1);
    album->calcPhotoAlbum();
    EXPECT_EQ(album->photoWidth(), 138);
    EXPECT_EQ(album->photoHeight(), 108);

    // With one row the height is a single cell of 108, and the grid holds 3 of the 7 photos.
    album->settings().setRows(1);
    EXPECT_EQ(album->internalHeight(), 108);
    EXPECT_EQ(album->settings().cellCount(7), 3);
    // A 0 x 0 grid holds no cells and has no height.
    album->settings().setCols(0);
    album->settings().setRows(0);
    EXPECT_EQ(album->settings().cellCount(7), 0);
    EXPECT_EQ(album->internalHeight(), 0);
}

TEST_F(XmlWebPhotoAlbumTest, ThumbnailCellsStepByTheFramedSizeAndMoveDownUnderCaptions)
{
    // Five photos in the default 3-column grid, album at (30, 20).
    addPhotos(5);
    album->setTop(20);
    album->setLeft(30);
    const XmlBaseList list = page->photoObjects();
    lq::Rect total, frameRect, thumb, caption;
    album->settings().setShowCaptions(false);
    // Photo index 4 is row 1, column 1. Without a frame the cells step by 120 + 10 = 130 across
    // and 90 + 10 = 100 down, so the thumbnail is at (160, 120).
    album->calcPhotoObjectsPindexIndexTotalRectFrameRectThumbRectCaptionRect(list, 4, 4, total, frameRect, thumb, caption);
    EXPECT_EQ(thumb, lq::Rect(30 + 130, 20 + 100, 120, 90));
    EXPECT_EQ(frameRect, thumb);
    EXPECT_EQ(total, frameRect);

    // Captions of one line: row 0 is as tall as its tallest caption.
    for (const auto& photo : photos)
        photo->caption()->setContent("<p>Caption</p>");
    album->settings().setShowCaptions(true);
    album->settings().setCaptionSpace(3);
    // Relayout measures the captions; heightForCaptionRow reads that measurement, so it has to run
    // first.
    album->relayoutFlags(page.get(), 0);
    const int row = album->heightForCaptionRow(0);
    ASSERT_GT(row, 0);
    album->calcPhotoObjectsPindexIndexTotalRectFrameRectThumbRectCaptionRect(list, 4, 4, total, frameRect, thumb, caption);
    // Row 1 moves down by row 0's caption height plus the caption space of 3.
    EXPECT_EQ(thumb.y(), 20 + 100 + row + 3);
    EXPECT_EQ(caption.y(), thumb.maxY() + 3);
    EXPECT_EQ(caption.x(), 30 + 130);
    EXPECT_EQ(total, frameRect.united(caption));

    // A photo past the list gets the fallback rectangles.
    album->calcPhotoObjectsPindexIndexTotalRectFrameRectThumbRectCaptionRect(list, 9, 9, total, frameRect, thumb, caption);
    EXPECT_EQ(thumb, lq::Rect(0, 0, 120, 90));
    EXPECT_EQ(caption, thumb);
}

TEST_F(XmlWebPhotoAlbumTest, RelayoutRegistersPhotoAndCaptionLinkHotRectangles)
{
    addPhotos(3);
    photos[1]->caption()->setContent("<p>See <a href=\"http://example.com/x\">this</a></p>");
    // Relayout registers one tracking area per photo ("photo|index") and one per caption link
    // ("caption|index|..."), tagged with the album's UUID.
    album->relayoutFlags(page.get(), 0);
    QStringList data;
    for (const auto& area : document.trackingAreas) {
        if (area.uuid == album->UUID())
            data.append(area.data);
    }
    EXPECT_EQ(data.filter(QRegularExpression("^photo\\|")).size(), 3) << data.join(" ").toStdString();
    const QStringList captions = data.filter(QRegularExpression("^caption\\|1\\|"));
    ASSERT_EQ(captions.size(), 1) << data.join(" ").toStdString();

    // The caption's link is opened by the system; the page's photos show the slideshow photo.
    QList<QUrl> opened;
    lq::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // The caption area's own data string is sent back as the click, and the link goes to the
    // installed URL handler.
    album->mouseClick(captions.first());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl("http://example.com/x"));
    // A photo click selects the fixture page with the clicked photo's index.
    album->mouseClick("photo|2");
    ASSERT_EQ(document.selectedPages.size(), 1u);
    EXPECT_EQ(document.selectedPages.back().page, page.get());
    EXPECT_EQ(document.selectedPages.back().index, 2);

    // Click operation 2 registers no photo areas.
    album->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::Nothing);
    album->relayoutFlags(page.get(), 0);
    for (const auto& area : document.trackingAreas)
        EXPECT_FALSE(area.data.startsWith("photo|"));
}

// --- Page output ----------------------------------------------------------------------------------------

TEST_F(XmlWebPhotoAlbumTest, PassesOfAnAlbumWithoutLinksOrShop)
{
    // Five photos with no click action and no captions: no links, no lightbox files, only
    // thumbnails.
    addPhotos(5);
    album->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::Nothing);
    album->settings().setShowCaptions(false);
    // The head script is a single font-check registration for the "pp" id and the p.photo class;
    // its second argument may be any number.
    EXPECT_TRUE(QRegularExpression("^fc\\.addfs\\(\"pp\", \\d+, 14, \"p\\.photo\"\\);\n$").match(pass(PagePass::HeadScript)).hasMatch())
        << pass(PagePass::HeadScript).toStdString();
    EXPECT_EQ(pass(PagePass::Head), QString(""));
    EXPECT_EQ(occurrences(pass(PagePass::AlbumBox), "<div id=\"albumbox\""), 1);
    const QString thumbnails = pass(PagePass::Thumbnails);
    // One plain img per photo, none wrapped in an anchor because clicks do nothing.
    EXPECT_EQ(occurrences(thumbnails, "<img class=\"photo\" src=\"pictures/thumb"), 5) << thumbnails.toStdString();
    EXPECT_FALSE(thumbnails.contains("<a "));
    EXPECT_TRUE(thumbnails.contains("<img class=\"photo\" src=\"pictures/thumb1.jpg\" alt=\"\" style=\"top: 0px; left: 0px; "
                                    "width: 120px; height: 90px;\"/>\n"))
        << thumbnails.toStdString();
    const QString steps = pass(PagePass::Steps);
    // One build step per photo, at the default thumbnail size only, with no full-size image and no
    // copied files.
    EXPECT_EQ(occurrences(steps, "<QZcreateWebImage "), 5);
    for (const auto& photo : photos)
        EXPECT_TRUE(steps.contains("<QZcreateWebImage photo=\"" + photo->UUID() + "\" thumbSize=\"{120, 90}\" />"));
    EXPECT_FALSE(steps.contains("fullSize"));
    EXPECT_FALSE(steps.contains("QZcopy"));
}

TEST_F(XmlWebPhotoAlbumTest, LightboxWritesItsHeadLinesCopyStepsAndFullSizeImages)
{
    addPhotos(2);
    // The lightbox needs its stylesheet and three scripts in the head.
    album->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::Lightbox);
    EXPECT_EQ(pass(PagePass::Head), QString("<link rel=\"stylesheet\" href=\"lightbox.css\" type=\"text/css\" media=\"screen\">\n"
                               "<script type=\"text/javascript\" src=\"prototype.js\"></script>\n"
                               "<script type=\"text/javascript\" src=\"scriptaculous.js?load=effects\"></script>\n"
                               "<script type=\"text/javascript\" src=\"lightbox.js\"></script>\n"));
    const QString steps = pass(PagePass::Steps);
    // Ten copy steps must open the step list in this order: five images into homepage/bitmaps,
    // then five script and style files into homepage.
    const QString copies = QStringLiteral(
        "<QZcopy dir=\"homepage/bitmaps\" filename=\"blank.gif\" /><QZcopy dir=\"homepage/bitmaps\" filename=\"close.gif\" />"
        "<QZcopy dir=\"homepage/bitmaps\" filename=\"loading.gif\" /><QZcopy dir=\"homepage/bitmaps\" filename=\"next.gif\" />"
        "<QZcopy dir=\"homepage/bitmaps\" filename=\"prev.gif\" /><QZcopy dir=\"homepage\" filename=\"prototype.js\" />"
        "<QZcopy dir=\"homepage\" filename=\"scriptaculous.js\" /><QZcopy dir=\"homepage\" filename=\"lightbox.js\" />"
        "<QZcopy dir=\"homepage\" filename=\"effects.js\" /><QZcopy dir=\"homepage\" filename=\"lightbox.css\" />");
    EXPECT_TRUE(steps.startsWith(copies)) << steps.toStdString();
    EXPECT_EQ(occurrences(steps, "<QZcreateWebImage "), 2);
    // Each photo also gets a full-size image, which the lightbox anchor links to.
    EXPECT_EQ(occurrences(steps, "fullSize=\"1\" "), 2);
    // An empty caption gives the lightbox a one-blank title.
    EXPECT_TRUE(pass(PagePass::Thumbnails).contains("<a href=\"pictures/image1.jpg\" rel=\"lightbox[lq]\" title=\" \">")) << pass(PagePass::Thumbnails).toStdString();
}

TEST_F(XmlWebPhotoAlbumTest, FramedThumbnailsCarryTheFrameInTheirStepsAndIEFixUps)
{
    // A frame with a 2-pixel border on every side and a drop shadow.
    addPhotos(2);
    album->frame()->setDropShadow(1);
    album->frame()->setBt(2);
    album->frame()->setBl(2);
    album->frame()->setBb(2);
    album->frame()->setBr(2);
    album->settings().setShowCaptions(false);
    const QString steps = pass(PagePass::Steps);
    // Worked example: 120 + 2 + 2 + 8 = 132 and 90 + 4 + 8 = 102; the thumbnail sits inside the
    // border at (2, 2).
    EXPECT_TRUE(steps.contains(" frame=\"" + album->frame()->UUID() + "\" frameRect=\"{{0, 0}, {132, 102}}\" thumbRect=\"{{2, 2}, {120, 90}}\"/>"))
        << steps.toStdString();
    // Framed thumbnails are PNG files with an id and are shown at the full frame size.
    EXPECT_TRUE(pass(PagePass::Thumbnails).contains("<img id=\"thumb1\" class=\"floatphoto\" src=\"pictures/thumb1.png\" alt=\"\" style=\"top: 0px; "
                                  "left: 0px; width: 132px; height: 102px;\"/>"))
        << pass(PagePass::Thumbnails).toStdString();
    QString css;
    // The IE suffix CSS has one img#thumb rule per framed photo.
    album->appendCSSWinIESuffix(css, "_ie");
    EXPECT_EQ(occurrences(css, "img#thumb"), 2);
    QString script;
    // The IE script first points thumb1 at the transparent GIF.
    album->appendJavascriptWinIE(script);
    EXPECT_TRUE(script.startsWith("\nvar imgElement;\nimgElement = document.getElementById('thumb1');\n"
                                  "imgElement.src = \"bitmaps/transparent.gif\";\n"))
        << script.toStdString();
}

TEST_F(XmlWebPhotoAlbumTest, BuyNowFormIsExactAndItemValuesReachItEscaped)
{
    addPhotos(1);
    // Without a cart, the default button HTML is empty.
    album->settings().setCartType(XmlWebPhotoAlbum::CartType::None);
    album->setDefaultButtonHTML();
    EXPECT_EQ(album->buttonHTML()->content(), QString(""));
    album->settings().setCartType(XmlWebPhotoAlbum::CartType::BuyNow);
    album->setDefaultButtonHTML();
    // The form is compared character for character; ACCOUNT, DESCRIPTION, PRICE, CURRENCY and MORE
    // stay as placeholders until a photo fills them.
    const QString form = "<form target=\"paypal\" action=\"" + XmlPayPalCommon::paymentEndpoint() + "\" method=\"post\">\n"
        "<div style=\"display: block; width: 86px; position: relative; margin: 0 auto;\">\n"
        "<input type=\"image\" src=\"bitmaps/buynow.png\" style=\"border: 0;\" name=\"submit\" alt=\"PayPal - The safer, easier way to pay online!\">\n"
        "</div>\n"
        "<input type=\"hidden\" name=\"cmd\" value=\"_xclick\">\n"
        "<input type=\"hidden\" name=\"business\" value=\"{ACCOUNT}\">\n"
        "<input type=\"hidden\" name=\"item_name\" value=\"{DESCRIPTION}\">\n"
        "<input type=\"hidden\" name=\"amount\" value=\"{PRICE}\">\n"
        "<input type=\"hidden\" name=\"currency_code\" value=\"{CURRENCY}\">\n"
        "<input type=\"hidden\" name=\"bn\" value=\"PP-BuyNowBF\">\n"
        "{MORE}</form>\n";
    EXPECT_EQ(album->buttonHTML()->content(), form);
    EXPECT_TRUE(XmlPayPalCommon::paymentEndpoint().startsWith("https://"));

    XmlPayPalData& item = *photos[0]->paypal();
    // The quotes in the item name test HTML escaping inside the attribute value.
    item.setItemname("8\"x10\" print");
    item.setPrice("12.50");
    item.setWeight("2");
    const QString filled = album->textSubberPhoto(album->buttonHTML()->content(), photos[0].get());
    EXPECT_TRUE(filled.contains("name=\"item_name\" value=\"8&quot;x10&quot; print\">")) << filled.toStdString();
    EXPECT_TRUE(filled.contains("name=\"amount\" value=\"12.50\">"));
    // A weight adds a weight line and a weight_unit line in place of {MORE}; the unit is lbs here
    // because the site's weight unit is left at its default.
    EXPECT_TRUE(filled.contains("<input type=\"hidden\" name=\"weight\" value=\"2\">\n<input type=\"hidden\" name=\"weight_unit\" value=\"lbs\">\n"))
        << filled.toStdString();
    EXPECT_FALSE(filled.contains("{MORE}"));
    // Placeholders are case-sensitive: a lowercase one is left as it is.
    EXPECT_EQ(album->textSubberPhoto("{description}", photos[0].get()), QString("{description}"));

    // The page carries the form under the caption, with the copy of the button.
    album->settings().setThumbnailButton(1);
    album->relayoutFlags(page.get(), 0);
    const QString thumbnails = pass(PagePass::Thumbnails);
    EXPECT_EQ(occurrences(thumbnails, "<form target=\"paypal\""), 1) << thumbnails.toStdString();
    EXPECT_TRUE(thumbnails.contains("8&quot;x10&quot; print"));
    EXPECT_TRUE(pass(PagePass::Steps).contains("<QZcopy dir=\"homepage/bitmaps\" filename=\"buynow.png\" />"));
}

// --- Canvas ------------------------------------------------------------------------------------------------

TEST_F(XmlWebPhotoAlbumTest, OverlappingFloatingPhotosSelectTheOneOnTopAndStepInOrder)
{
    // Five photos: 3 fill the collage cells and the remaining 2 take floating rectangles 0 and 1;
    // rectangles 2 and 3 have no photo.
    addPhotos(5);
    freestyle(4);
    // Floating photos 0 (x 1000..1100) and 1 (x 1050..1150) overlap at x 1075.
    EXPECT_EQ(album->objectAtPoint(lq::Point(1075, 550)).get(), album.get());
    EXPECT_EQ(album->currentPhoto(), 1);
    EXPECT_EQ(album->top(), 500);
    EXPECT_EQ(album->left(), 1050);

    // A miss outside every photo and the collage box.
    EXPECT_EQ(album->objectAtPoint(lq::Point(3000, 3000)), nullptr);
    EXPECT_EQ(album->currentPhoto(), -1);
    // The collage box answers the album without a photo.
    EXPECT_EQ(album->objectAtPoint(lq::Point(10, 10)).get(), album.get());
    EXPECT_EQ(album->currentPhoto(), -1);

    // Stepping visits only the two floating photos that have a photo, 0 then 1; the third step
    // answers false and clears the selection.
    EXPECT_TRUE(album->hasNextSelectableObjectInside(false));
    EXPECT_EQ(album->currentPhoto(), 0);
    EXPECT_TRUE(album->hasNextSelectableObjectInside(false));
    EXPECT_EQ(album->currentPhoto(), 1);
    EXPECT_FALSE(album->hasNextSelectableObjectInside(false));
    EXPECT_EQ(album->currentPhoto(), -1);
    // Selects photo 0 again; a step with true from there answers false and clears the selection.
    album->hasNextSelectableObjectInside(false);
    EXPECT_FALSE(album->hasNextSelectableObjectInside(true));
    EXPECT_EQ(album->currentPhoto(), -1);

    // Moving the selected photo moves its rectangle only.
    album->objectAtPoint(lq::Point(1010, 510));
    ASSERT_EQ(album->currentPhoto(), 0);
    // With photo 0 selected, setTop moves only that rectangle's y from 500 to 600, and top2
    // answers 0.
    album->setTop(600);
    EXPECT_EQ(album->settings().floatingRect(0), lq::Rect(1000, 600, 100, 100));
    EXPECT_EQ(album->top2(), 0);
    // The page's album box is the collage box, whatever is selected.
    EXPECT_TRUE(pass(PagePass::AlbumBox).startsWith("<div id=\"albumbox\" style=\"top: 0px; left: 0px; width: 600px; height: 200px;\">"))
        << pass(PagePass::AlbumBox).toStdString();
    EXPECT_EQ(album->currentPhoto(), 0);
}

TEST_F(XmlWebPhotoAlbumTest, FreestylePagesWriteCollageCellsWithoutFramesAndFloatingPhotosLinked)
{
    // Three collage photos and two floating photos, with a drop shadow on the frame and no
    // captions.
    addPhotos(5);
    freestyle(4);
    album->frame()->setDropShadow(1);
    album->settings().setShowCaptions(false);
    const QString thumbnails = pass(PagePass::Thumbnails);
    // Collage cells are written as plain floatphoto images; only the 2 floating photos get the
    // framed thumb ids.
    EXPECT_EQ(occurrences(thumbnails, "<img class=\"floatphoto\" src=\"pictures/thumb"), 3) << thumbnails.toStdString();
    EXPECT_EQ(occurrences(thumbnails, "<img id=\"thumb"), 2);
    // The collage's photos are not in the slideshow: only floating photos link to it.
    EXPECT_EQ(occurrences(thumbnails, "<a href=\"slideshow7.html#"), 2);
    EXPECT_TRUE(thumbnails.contains("<a href=\"slideshow7.html#3\">"));
    const QString steps = pass(PagePass::Steps);
    // All 5 photos get a build step, but only the 2 floating ones carry a frame.
    EXPECT_EQ(occurrences(steps, "<QZcreateWebImage "), 5);
    EXPECT_EQ(occurrences(steps, " frame=\""), 2);

    // (1140, 550) is inside rectangle 1 (x 1050..1150) but not rectangle 0 (x 1000..1100), so the
    // hit is the second floating photo, photos[4].
    const std::shared_ptr<XmlPhoto> found = album->photoForEditingAtPoint(lq::Point(1140, 550));
    EXPECT_EQ(found, photos[4]);
    // A Control-click on the canvas asks the template, which asks the album.
    EXPECT_EQ(sheet->objectForEditingAtPoint(lq::Point(1140, 550)), photos[4]);
    EXPECT_EQ(album->objectRectArray().size(), 3);
}

TEST_F(XmlWebPhotoAlbumTest, BeforeAndAfterGroupsShareTheGeometryOfTheirThumbnail)
{
    auto show = XmlSlideshow::create();
    show->setName("Slideshow");
    sheet->addChild(show);
    // Slideshow style 2 with thumbnail rollovers turns the album's before-and-after on, given the
    // preference set in SetUp.
    show->settings().setStyle(2);
    show->settings().setThumbRollovers(true);
    addPhotos(6);
    album->settings().setShowCaptions(false);
    EXPECT_TRUE(album->beforeAfter());
    // Six photos form two thumbnails, one for each group of three.
    EXPECT_EQ(album->numberOfThumbnails(page->photoObjects()), 2);
    const QString thumbnails = pass(PagePass::Thumbnails);
    EXPECT_EQ(occurrences(thumbnails, "<img "), 2);
    // The second group shows picture 4 and rolls over to picture 6, its first and last pictures.
    EXPECT_TRUE(thumbnails.contains("onload=\"thumbrr4 = new rollOver('thumb4', 'pictures/thumb4.jpg', 'pictures/thumb6.jpg')\""))
        << thumbnails.toStdString();
    const QString steps = pass(PagePass::Steps);
    // Every photo still gets a build step, including the one no thumbnail shows.
    EXPECT_EQ(occurrences(steps, "<QZcreateWebImage "), 6);
    // x 135 falls in column 1 (cells step by 130), whose group starts with photos[3].
    const std::shared_ptr<XmlPhoto> second = album->photoForEditingAtPoint(lq::Point(130 + 5, 5));
    EXPECT_EQ(second, photos[3]);
}

TEST_F(XmlWebPhotoAlbumTest, AlbumOnAPageWithoutPhotosIsInvisible)
{
    // A page without photos makes the album invisible, and both hit tests answer null.
    album->setCurrentAlbum(page.get());
    EXPECT_FALSE(album->visible());
    EXPECT_EQ(album->objectAtPoint(lq::Point(5, 5)), nullptr);
    EXPECT_EQ(album->photoForEditingAtPoint(lq::Point(5, 5)), nullptr);
}

TEST_F(XmlWebPhotoAlbumTest, CentredThumbnailsKeepTheFrameAndArePaddedIntoItsMiddle)
{
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    const QString path = sources.filePath("wide.jpg");
    // A 60 x 30 picture is twice as wide as it is high, unlike the 120 x 90 thumbnail box.
    writeAll(path, jpegBytes(60, 30));
    const std::shared_ptr<XmlPhoto> wide = XmlPhoto::createFromFile(path);
    ASSERT_TRUE(wide);
    page->addChild(wide);
    wide->setImageSeqNumber(1);
    album->setCurrentAlbum(page.get());
    album->settings().setShowCaptions(false);

    const XmlBaseList list = page->photoObjects();
    // Centred keeps the 120 x 90 frame and scales the picture to 120 x 60; (90 - 60) / 2 = 15
    // pixels go above and below, written as CSS padding.
    album->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::Centred);
    XmlWebPhotoAlbum::Cell cell = album->cellRects(list, 0, 0);
    EXPECT_EQ(cell.frame, lq::Rect(0, 0, 120, 90));
    EXPECT_EQ(cell.thumb, lq::Rect(0, 15, 120, 60));
    EXPECT_TRUE(pass(PagePass::Thumbnails).contains("width: 120px; height: 60px; padding: 15px 0px 15px 0px;\"/>")) << pass(PagePass::Thumbnails).toStdString();

    // Same aspect shrinks the frame to the scaled picture, which stays 15 pixels down.
    album->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::SameAspect);
    cell = album->cellRects(list, 0, 0);
    EXPECT_EQ(cell.frame, cell.thumb);
    EXPECT_EQ(cell.thumb, lq::Rect(0, 15, 120, 60));

    // Same size stretches the picture to the full 120 x 90.
    album->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::SameSize);
    EXPECT_EQ(album->cellRects(list, 0, 0).thumb, lq::Rect(0, 0, 120, 90));
}

TEST_F(XmlWebPhotoAlbumTest, CaptionsAboveStandOverTheirFrameAndPushTheRowDown)
{
    addPhotos(2);
    for (const auto& photo : photos)
        photo->caption()->setContent("<p>Caption</p>");
    // Captions go above their frames with 4 pixels between caption and frame.
    album->settings().setCaptionsAbove(true);
    album->settings().setCaptionSpace(4);
    album->relayoutFlags(page.get(), 0);
    const int row = album->heightForCaptionRow(0);
    ASSERT_GT(row, 0);
    // Photo index 1 is in row 0; its frame starts below the row's caption height plus 4, and its
    // caption ends 4 above the frame.
    const XmlWebPhotoAlbum::Cell cell = album->cellRects(page->photoObjects(), 1, 1);
    EXPECT_EQ(cell.frame.y(), row + 4);
    EXPECT_EQ(cell.caption.maxY(), cell.frame.y() - 4);
    // Two photos make one row: 90 + caption row + 4.
    EXPECT_EQ(album->internalHeight(), 90 + row + 4);
    // Every caption paragraph but the page's first goes without the font-check id.
    const QString thumbnails = pass(PagePass::Thumbnails);
    // The font-check id pp goes on one paragraph only; the other captions get the class alone.
    EXPECT_EQ(occurrences(thumbnails, "<p id=\"pp\" class=\"photo\""), 1) << thumbnails.toStdString();
    EXPECT_GE(occurrences(thumbnails, "<p class=\"photo\""), 1);
}

TEST_F(XmlWebPhotoAlbumTest, AFirstCaptionOfSeveralLinesCarriesTheFontCheckIdOnce)
{
    addPhotos(2);
    // The first caption is long enough to wrap under its thumbnail, and the id is still written
    // once.
    photos[0]->caption()->setContent("<p>Sunrise over the harbour on the first morning</p>");
    photos[1]->caption()->setContent("<p>Caption</p>");
    album->relayoutFlags(page.get(), 0);
    const QString thumbnails = pass(PagePass::Thumbnails);
    // The caption wraps under its 120-pixel thumbnail; an id names one element of the page.
    EXPECT_EQ(occurrences(thumbnails, "<p id=\"pp\" class=\"photo\""), 1) << thumbnails.toStdString();
    EXPECT_GE(occurrences(thumbnails, "<p class=\"photo\""), 2) << thumbnails.toStdString();
}

TEST_F(XmlWebPhotoAlbumTest, ClicksOnPhotosOpenThePictureOrFollowTheCaptionLink)
{
    addPhotos(2);
    QList<QUrl> opened;
    lq::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // NewWindow opens the local full-size picture; photo|1 has sequence number 2, hence
    // image2.jpg.
    album->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::NewWindow);
    album->mouseClick("photo|1");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().isLocalFile());
    EXPECT_TRUE(opened.first().toLocalFile().endsWith("/pictures/image2.jpg")) << opened.first().toString().toStdString();

    // A link that is a page of the site shows that page; any other is opened.
    auto other = XmlAlbum::create();
    other->setPageSeqNumber(8);
    other->setFileName("page8.html");
    site->homepage()->addChild(other);
    // Pages are listed in the document so that an embedded page UUID can be found.
    document.pages = { page, other };
    album->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::CaptionLink);
    photos[0]->caption()->setEmbeddedLink(other->UUID());
    photos[1]->caption()->setEmbeddedLink(QStringLiteral("http://example.org/"));
    // A link to a page of the site selects that page with index -1, and the URL handler is not
    // called.
    album->mouseClick("photo|0");
    ASSERT_EQ(document.selectedPages.size(), 1u);
    EXPECT_EQ(document.selectedPages.back().page, other.get());
    EXPECT_EQ(document.selectedPages.back().index, -1);
    // A link that is not a page UUID is passed to the URL handler as a URL.
    album->mouseClick("photo|1");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last(), QUrl("http://example.org/"));

    // Nothing happens for unknown kinds and for click operation 2.
    album->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::Nothing);
    // Neither a photo click with no click action nor an unknown kind changes the opened URLs or
    // the selection.
    album->mouseClick("photo|0");
    album->mouseClick("other|0");
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(document.selectedPages.size(), 1u);
}

TEST_F(XmlWebPhotoAlbumTest, SitePlaceholdersAndOptionalItemFields)
{
    addPhotos(1);
    XmlPayPalCommon& common = *site->homepage()->paypal();
    // Site-wide values: account, currency and weight unit 1, which the expected text shows as kgs.
    common.setPaypaladdress("shop@example.com");
    common.setCurrency("EUR");
    common.setWeightunit(1);
    XmlPayPalData& item = *photos[0]->paypal();
    item.setItemname("Print");
    item.setPrice("5");
    // The angle brackets check that the ID is escaped both where {ID} appears and inside its
    // hidden field.
    item.setItemid("A<1>");
    item.setShipping("2");
    item.setSalestax("1");
    // {MORE} gets item_number, shipping and tax lines in that order, and no weight line because
    // this item has no weight.
    const QString filled =
        album->textSubberPhoto("{ACCOUNT} {CURRENCY} {MEASUREMENT} {ID} {PRICE}|{MORE}", photos[0].get());
    EXPECT_EQ(filled, QString("shop@example.com EUR kgs A&lt;1&gt; 5|"
                              "<input type=\"hidden\" name=\"item_number\" value=\"A&lt;1&gt;\">\n"
                              "<input type=\"hidden\" name=\"shipping\" value=\"2\">\n"
                              "<input type=\"hidden\" name=\"tax\" value=\"1\">\n"));
}

namespace {

// Records the thumbnail resizes the album queues.
class QueueingDocument : public FakeDocument {
public:
    // Keeps each batch as it arrives, so the number of calls and the photos in each batch can both
    // be checked.
    void resizeThumbnails(const QList<ThumbnailResize>& thumbnails) override { resizes.push_back(thumbnails); }
    std::vector<QList<ThumbnailResize>> resizes;
};

} // namespace

TEST(XmlWebPhotoAlbumCanvas, DrawingQueuesTheThumbnailsOfTheWrongSizeAndDrawsTheOthers)
{
    // Builds its own tree instead of using the fixture because it needs the queueing document.
    QueueingDocument document;
    auto site = XmlSite::create();
    site->newDocument();
    document.siteRoot = site.get();
    site->setDocument(&document);
    auto theme = XmlTheme::create();
    theme->setDocument(&document);
    auto sheet = XmlStyleSheet::create();
    theme->addChild(sheet);
    auto album = XmlWebPhotoAlbum::create();
    sheet->addChild(album);
    auto page = XmlAlbum::create();
    site->homepage()->addChild(page);

    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    for (int i = 0; i < 2; ++i) {
        const QString path = sources.filePath(QString("p%1.jpg").arg(i));
        // Two red 120 x 90 pictures, while the album asks for 60 x 45 thumbnails.
        writeAll(path, jpegBytes(120, 90, Qt::red));
        auto photo = XmlPhoto::createFromFile(path);
        ASSERT_TRUE(photo);
        page->addChild(photo);
    }
    album->setCurrentAlbum(page.get());
    album->settings().setShowCaptions(false);
    album->settings().setThumbWidth(60);
    album->settings().setThumbHeight(45);

    lq::GraphicsImage canvas = lq::GraphicsImage::withSize(lq::Size(200, 100));
    {
        lq::GraphicsImage::Focus focus(canvas);
        // Drawing finds both thumbnails at the wrong size and queues them in one batch instead of
        // drawing them.
        album->drawObject();
        album->drawText();
    }
    ASSERT_EQ(document.resizes.size(), 1u);
    ASSERT_EQ(document.resizes[0].size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(document.resizes[0][i].photo, page->photoObjects()[i]->UUID());
        EXPECT_EQ(document.resizes[0][i].size, lq::Size(60, 45));
    }

    // Once made at the album's size, the thumbnails are drawn where their cells are.
    for (const XmlBasePtr& child : page->photoObjects())
        XmlPhoto::cast(child.get())->resizeThumbnail("{60, 45}");
    {
        lq::GraphicsImage::Focus focus(canvas);
        // No new batch is queued now, and the thumbnails are drawn.
        album->drawText();
    }
    EXPECT_EQ(document.resizes.size(), 1u);
    const QImage drawn = canvas.toQImage();
    // JPEG red, a shade either way.
    EXPECT_GT(QColor(drawn.pixel(30, 20)).red(), 240);
    EXPECT_GT(QColor(drawn.pixel(100, 20)).red(), 240);
    EXPECT_LT(QColor(drawn.pixel(100, 20)).green(), 20);
    EXPECT_EQ(qAlpha(drawn.pixel(65, 20)), 0);

    // This test has no TearDown, so it detaches its own documents.
    site->setDocument(nullptr);
    theme->setDocument(nullptr);
}

TEST_F(XmlWebPhotoAlbumTest, EmptyGridsWriteNothingAndEachCartCopiesItsOwnButton)
{
    addPhotos(3);
    // A 0 x 0 grid writes no box, no thumbnails and no image steps, though the page has photos.
    album->settings().setCols(0);
    album->settings().setRows(0);
    EXPECT_EQ(pass(PagePass::AlbumBox), QString(""));
    EXPECT_EQ(pass(PagePass::Thumbnails), QString(""));
    EXPECT_FALSE(pass(PagePass::Steps).contains("QZcreateWebImage"));

    album->settings().setCols(3);
    const struct {
        XmlWebPhotoAlbum::CartType cart;
        const char* copied;
        const char* other;
    } carts[] = { { XmlWebPhotoAlbum::CartType::BuyNow, "buynow.png", "addtocart.png" },
                  { XmlWebPhotoAlbum::CartType::AddToCart, "addtocart.png", "buynow.png" } };
    // Each cart type copies its own button image once and never the other one.
    for (const auto& cart : carts) {
        album->settings().setCartType(cart.cart);
        const QString steps = pass(PagePass::Steps);
        EXPECT_EQ(occurrences(steps, QString("filename=\"") + cart.copied + "\""), 1) << cart.copied;
        EXPECT_FALSE(steps.contains(cart.other)) << cart.copied;
    }
}

TEST_F(XmlWebPhotoAlbumTest, BeforeAndAfterRolloversFixEveryShownPhotoForIE)
{
    auto show = XmlSlideshow::create();
    show->setName("Slideshow");
    sheet->addChild(show);
    // Style 3 with rollovers also turns before-and-after on; six photos form groups 1..3 and 4..6.
    show->settings().setStyle(3);
    show->settings().setThumbRollovers(true);
    addPhotos(6);
    album->frame()->setDropShadow(1);
    QString css;
    album->appendCSSWinIESuffix(css, "_ie");
    // Photos 0, 2, 3 and 5 (picture numbers 1, 3, 4, 6): each thumbnail and its rollover.
    QStringList rules;
    for (const QRegularExpressionMatch& match : QRegularExpression("img#thumb(\\d+) ").globalMatch(css))
        rules.append(match.captured(1));
    // Each group's shown thumbnail and its rollover picture need an IE rule: pictures 1 and 3,
    // then 4 and 6; 2 and 5 are never shown.
    EXPECT_EQ(rules, QStringList({ "1", "3", "4", "6" })) << css.toStdString();
    QString script;
    album->appendJavascriptWinIE(script);
    // One src swap in the IE script per fixed picture.
    EXPECT_EQ(occurrences(script, "imgElement.src"), 4);
}

TEST_F(XmlWebPhotoAlbumTest, GroupPagesLinkEachThumbnailToItsPage)
{
    // A group page with two child album pages, numbered 10 and 11.
    auto group = XmlGroup::create();
    group->setPageSeqNumber(3);
    group->setFileName("page3.html");
    site->homepage()->addChild(group);
    std::vector<std::shared_ptr<XmlAlbum>> pages;
    for (int i = 0; i < 2; ++i) {
        auto child = XmlAlbum::create();
        child->setPageSeqNumber(10 + i);
        child->setFileName(QString("page%1.html").arg(10 + i));
        group->addChild(child);
        pages.push_back(child);
    }
    album->setCurrentAlbum(group.get());
    album->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::Nothing);
    album->settings().setShowCaptions(false);
    QString html;
    // Each thumbnail links to its child page even though clicks are set to do nothing.
    album->appendHTMLPagePassSheet(html, group.get(), PagePass::Thumbnails, sheet.get());
    EXPECT_TRUE(html.contains("<a href=\"page10.html\">")) << html.toStdString();
    EXPECT_TRUE(html.contains("<a href=\"page11.html\">")) << html.toStdString();

    // A group page registers its photos whatever the click operation; a click shows the page.
    album->relayoutFlags(group.get(), 0);
    int photoAreas = 0;
    for (const auto& area : document.trackingAreas)
        photoAreas += area.data.startsWith("photo|") ? 1 : 0;
    EXPECT_EQ(photoAreas, 2);
    album->mouseClick("photo|1");
    ASSERT_EQ(document.selectedPages.size(), 1u);
    EXPECT_EQ(document.selectedPages.back().page, pages[1].get());
    EXPECT_EQ(document.selectedPages.back().index, -1);
}

// The theme's housekeeping (which pictures a save keeps, which it renames,
// what a publish copies) reaches the pictures of the frame and the button
// image, which the album owns outside its children.
TEST_F(XmlWebPhotoAlbumTest, ThemeHousekeepingReachesTheFrameAndTheButtonPicture)
{
    // Sets a picture on the album, on its frame and on its button image.
    album->image()->setImageUUID(QStringLiteral("A000000000000001"));
    album->frame()->image()->setImageUUID(QStringLiteral("F000000000000002"));
    album->buttonImage()->image()->setImageUUID(QStringLiteral("B000000000000003"));

    QStringList names;
    sheet->listOfBitmaps(names);
    // The list holds the frame's picture, then the button's, then the album's own.
    EXPECT_EQ(names, (QStringList { "F000000000000002", "B000000000000003", "A000000000000001" }));

    QStringList files;
    album->listOfFilesToCopyAll(files, true);
    // All three pictures are copied, the frame's first under bitmaps2.
    EXPECT_EQ(files.size(), 3) << files.join(u' ').toStdString();
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("bitmaps2/F000000000000002"))) << files.first().toStdString();

    // Renames the frame and button pictures to one new UUID; the album's own picture is not in the
    // map and keeps its UUID.
    sheet->changeImageUUID({ { QStringLiteral("F000000000000002"), QStringLiteral("C000000000000004") },
                             { QStringLiteral("B000000000000003"), QStringLiteral("C000000000000004") } });
    EXPECT_EQ(album->frame()->image()->imageUUID(), QStringLiteral("C000000000000004"));
    EXPECT_EQ(album->buttonImage()->image()->imageUUID(), QStringLiteral("C000000000000004"));
    EXPECT_EQ(album->image()->imageUUID(), QStringLiteral("A000000000000001"));
}
