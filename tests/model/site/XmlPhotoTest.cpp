/*
 * Google Test cases for the photo element of the site model and the kinds built on it: the
 * representative page picture and the widget photo. The first group builds photos in memory and
 * checks their XML, the attributes read back, the names taken from captions and the file lists.
 * The XmlPhotoFilesTest fixture works on a site document in a temporary folder. Its cases take
 * pictures from files through numbering, storing and the reference-counted in-memory copy, and
 * check the size limits and the camera orientation tags on that path. The last case reads a whole
 * site with photos and writes it back unchanged.
 */
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlImage.h"
#include "application/MyApplication.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPayPalCommon.h"
#include "model/site/XmlPayPalData.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlPhotoRep.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlTrash.h"
#include "model/site/XmlWidgetPhoto.h"
#include "platform/Image.h"
#include "platform/PictureOrientation.h"
#include "support/FakeDocument.h"
#include "support/OrientedPictures.h"
#include "support/PhotoText.h"
#include "support/Printers.h"
#include "support/SiteInDocument.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <QFile>
#include <QPainter>
#include <QTransform>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Parses text as a root element with an empty root folder and casts it to T. The result is null
// when the root element is not a T, so callers check it before use.
template <class T = XmlPhoto>
std::shared_ptr<T> readElement(const QString& text)
{
    // dynamic_pointer_cast shares ownership with the created element, so the returned pointer
    // keeps it alive.
    return std::dynamic_pointer_cast<T>(XmlBase::createWithXmlRootDir(text, QString()));
}

// The start tag of the element's text, up to its first ">".
QString photoStartTag(XmlBase& element)
{
    // indexOf gives -1 when the text has no '>', so left(0) then yields an empty string rather
    // than the whole text.
    const QString xml = element.createXml();
    return xml.left(xml.indexOf('>') + 1);
}

// True while the picture is held in memory; the stored file on disk plays no part. It goes through
// canvas and image, so both must exist.
bool hasPicture(XmlPhoto& photo)
{
    return !photo.canvas()->image()->image().isNull();
}

// --- The element --------------------------------------------------------------------------------

TEST(XmlPhotoTest, NewPhotoWritesItsAttributesThenCaptionCanvasAndPayPal)
{
    // The name is derived from the caption, so setting it has no effect on the XML; the empty
    // caption below is what is written.
    const auto photo = XmlPhoto::create();
    photo->setName("never written");
    EXPECT_FALSE(photo->canEditName());
    EXPECT_FALSE(photo->canHaveChildren());
    EXPECT_EQ(photo->createXml(),
        phototext::photo("QZphoto", 0, " iseq=\"0\" s=\"0\" alt=\"\"", " linkType=\"1\" link=\"\" window=\"0\"", "", ""));
    // Caption, canvas and payment parts each point back to the photo as parent even though, as the
    // next test shows, they are not counted among its children.
    for (XmlBase* part : { static_cast<XmlBase*>(photo->caption().get()), static_cast<XmlBase*>(photo->canvas().get()),
             static_cast<XmlBase*>(photo->paypal().get()) })
        EXPECT_EQ(part->parent(), photo.get()) << part->elementName().toStdString();
}

TEST(XmlPhotoTest, AttributesAndPartsAreReadBackInPlace)
{
    // The alt text carries escaped quotes and ampersand; reading must unescape them, and writing
    // must escape them again for the final round trip to match.
    const QString text = phototext::photo("QZphoto", 0, " iseq=\"12\" s=\"1\" alt=\"A &quot;view&quot; &amp; more\"",
        " linkType=\"0\" link=\"4\" window=\"1\"", "<p>Lake <i>view</i></p>", " itemname=\"Lake\" price=\"9\"");
    const auto photo = readElement(text);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->imageSeqNumber(), 12);
    EXPECT_TRUE(photo->showObjects());
    EXPECT_EQ(photo->altText(), QString("A \"view\" & more"));
    EXPECT_EQ(photo->caption()->content(), QString("<p>Lake <i>view</i></p>"));
    EXPECT_EQ(photo->caption()->newWindow(), 1);
    // The name is the caption's text with its markup removed: "<p>Lake <i>view</i></p>" becomes
    // "Lake view".
    EXPECT_EQ(photo->name(), QString("Lake view"));
    // The item name and price in the payment part are what make the photo purchasable here.
    EXPECT_TRUE(photo->canBePurchased());
    // The parts are filled in place, never attached.
    EXPECT_EQ(photo->numberChildren(), 0);
    EXPECT_EQ(photo->caption()->parent(), photo.get());
    // Writing back must give the exact input text, so attribute order and escaping are fixed.
    EXPECT_EQ(photo->createXml(), text);
}

TEST(XmlPhotoTest, CanvasPictureSettingsTravelWithThePhoto)
{
    const auto photo = XmlPhoto::create();
    // Crop and border width are set on the canvas image, and the round trip below shows they are
    // written inside the photo's XML.
    photo->canvas()->image()->setCrop(lq::Rect(10, 20, 30, 40));
    photo->canvas()->image()->setBorderWidth(3);
    const auto copy = readElement(photo->createXml());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->canvas()->image()->crop(), lq::Rect(10, 20, 30, 40));
    EXPECT_EQ(copy->canvas()->image()->borderWidth(), 3);
    // After reading, the image's parent is the canvas and the canvas has no children: parts are
    // filled in place at each level.
    EXPECT_EQ(copy->canvas()->image()->parent(), copy->canvas().get());
    EXPECT_EQ(copy->canvas()->numberChildren(), 0);
    EXPECT_EQ(copy->createXml(), photo->createXml());
}

TEST(XmlPhotoTest, OldRectangleIsReadButNeverWritten)
{
    // Old files gave the position as t, l, w and h. They are read into legacyRect with l as x and
    // t as y, giving Rect(20, 10, 300, 200).
    const auto photo = readElement("<QZphoto iseq=\"3\" t=\"10\" l=\"20\" w=\"300\" h=\"200\"/>");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->legacyRect(), lq::Rect(20, 10, 300, 200));
    // Only the current attributes are written back; the start tag lists no t, l, w or h.
    EXPECT_EQ(photoStartTag(*photo), QString("<QZphoto iseq=\"3\" s=\"0\" alt=\"\">"));
    // A new photo has an empty legacy rectangle.
    EXPECT_EQ(XmlPhoto::create()->legacyRect(), lq::Rect());
}

TEST(XmlPhotoTest, NameIsTheShortCaptionCutAfterFifteenCharacters)
{
    // Texts of up to fifteen characters are kept whole. Longer ones keep their first sixteen
    // characters and gain "..."; "Seventeen letters" (17) becomes "Seventeen letter...". An empty
    // caption gives an empty name.
    const std::vector<std::pair<const char*, const char*>> cases = {
        { "<p>Fourteen chars</p>", "Fourteen chars" },
        { "<p>Exactly fifteen</p>", "Exactly fifteen" },
        { "<p>Sixteen letters!</p>", "Sixteen letters!..." },
        { "<p>Seventeen letters</p>", "Seventeen letter..." },
        { "<p>A much longer caption text</p>", "A much longer ca..." },
        { "", "" },
    };
    // A fresh photo per case, so that no caption is left over from the previous case.
    for (const auto& [content, name] : cases) {
        const auto photo = XmlPhoto::create();
        photo->caption()->setContent(content);
        EXPECT_EQ(photo->name(), QString(name)) << content;
    }
}

TEST(XmlPhotoTest, SettersMarkTheDocumentChanged)
{
    // The photo must sit in an album under the site's home page so that its setters can reach the
    // document and mark it.
    SiteInDocument fixture;
    const auto album = XmlAlbum::create();
    fixture.site->homepage()->addChild(album);
    const auto photo = XmlPhoto::create();
    album->addChild(photo);
    // Each setter is run alone and must mark the document exactly once.
    expectEachMarksTheDocumentOnce(fixture.document, {
        { "setImageSeqNumber", [&] { photo->setImageSeqNumber(4); } },
        { "setAltText", [&] { photo->setAltText("alt"); } },
        { "setShowObjects", [&] { photo->setShowObjects(true); } },
    });
}

TEST(XmlPhotoTest, InternalImageNames)
{
    struct Case {
        int number;
        const char* thumbnail;
        const char* fullSize;
        const char* icon;
    };
    // The expected names for each sequence number are fixed values that the three static name
    // functions must reproduce exactly. Each name is relative to the site folder, under "temp".
    const std::vector<Case> cases = {
        { 0, "temp/A0Z.jpg", "temp/ZE0.jpg", "temp/AW0.jpg" },
        { 1, "temp/B1Y.jpg", "temp/YF1.jpg", "temp/BV1.jpg" },
        { 42, "temp/Q2AW.jpg", "temp/JN2A.jpg", "temp/QW2A.jpg" },
        { 300, "temp/O12CY.jpg", "temp/LH12C.jpg", "temp/OQ12C.jpg" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlPhoto::thumbnailName(c.number), QString(c.thumbnail)) << c.number;
        EXPECT_EQ(XmlPhoto::fullSizeName(c.number), QString(c.fullSize)) << c.number;
        EXPECT_EQ(XmlPhoto::iconName(c.number), QString(c.icon)) << c.number;
    }
}

// The list of files to copy for one photo, without and with the derived pictures.
TEST(XmlPhotoTest, FilesToCopy)
{
    const auto album = XmlAlbum::create();
    const auto photo = XmlPhoto::create();
    photo->setImageSeqNumber(42);
    album->addChild(photo);

    QStringList files;
    // With false only the stored picture under "pictures" is listed, named from sequence number
    // 42.
    photo->listOfFilesToCopyAll(files, false);
    EXPECT_EQ(files, QStringList { "pictures/image42.jpg" });

    files.clear();
    photo->listOfFilesToCopyAll(files, true);
    // With true the three derived files follow in the order thumbnail, full size, icon, matching
    // the names checked in InternalImageNames.
    EXPECT_EQ(files, (QStringList { "pictures/image42.jpg", "temp/Q2AW.jpg", "temp/JN2A.jpg", "temp/QW2A.jpg" }));

    // The walk over a page reaches its photos.
    files.clear();
    // Called on the album, the walk reaches each photo and adds the same entry.
    album->listOfFilesToCopyAll(files, false);
    EXPECT_EQ(files, QStringList { "pictures/image42.jpg" });
}

// --- Files --------------------------------------------------------------------------------------

// A site document in a temporary folder, with an album page for the photos
// and a "temp" folder for the pictures made from them.
class XmlPhotoFilesTest : public SiteInFolderTest {
protected:
    // Builds the base site fixture first; ASSERT_NO_FATAL_FAILURE stops the setup if that fails,
    // so root is never taken from a half-made folder.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteInFolderTest::SetUp());
        root = folder.path();
        // The derived pictures (thumbnail, full size, icon) go under "temp", which the base
        // fixture does not create.
        ASSERT_TRUE(QDir(root).mkpath("temp"));
    }

    // Absolute path of the temporary site folder, used to build the expected derived file names.
    QString root;
};


TEST_F(XmlPhotoFilesTest, PictureFromAFileIsHeldAtItsPixelSize)
{
    // A 600 by 300 JPEG; the other arguments only change colour and encoding, not the pixel size.
    const auto photo = XmlPhoto::createFromFile(source("dense.jpg", jpegBytes(600, 300, Qt::red, 80, 300)));
    ASSERT_NE(photo, nullptr);
    const lq::GraphicsImage picture = photo->canvas()->image()->image();
    EXPECT_EQ(picture.size(), lq::Size(600, 300));
    // The body rectangle follows the pixel size. A photo read from a file has no number and no
    // parent until it is put into a site.
    EXPECT_EQ(photo->canvas()->image()->bodyRect(), lq::Rect(0, 0, 600, 300));
    EXPECT_EQ(photo->imageSeqNumber(), 0);
    EXPECT_EQ(photo->parent(), nullptr);
}

TEST_F(XmlPhotoFilesTest, LargePicturesAreLimitedProportionally)
{
    // With limits of 400 by 300 in force, each picture is scaled by the smaller of the two ratios.
    // For 800 by 200 that is min(0.5, 1.5) = 0.5, giving 400 by 100. For 300 by 600 it is
    // min(1.33, 0.5) = 0.5, giving 150 by 300.
    const PictureLimits limits(400, 300);
    struct Case {
        int width, height;
        lq::Size expected;
    };
    const std::vector<Case> cases = {
        { 800, 200, lq::Size(400, 100) },
        { 300, 600, lq::Size(150, 300) },
        { 200, 100, lq::Size(200, 100) }, // never enlarged
    };
    for (const Case& c : cases) {
        const auto photo = XmlPhoto::createFromFile(source("big.jpg", jpegBytes(c.width, c.height)));
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->canvas()->image()->image().size(), c.expected) << c.width << "x" << c.height;
    }
}

TEST_F(XmlPhotoFilesTest, LimitsThatWereNeverSetCountAsTheSmallestAllowed)
{
    // Limits of zero do not shrink the picture to nothing. The 2048 by 512 source comes out at
    // half size, 1024 by 256.
    const PictureLimits limits(0, 0);
    const auto photo = XmlPhoto::createFromFile(source("wide.jpg", jpegBytes(2048, 512)));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->canvas()->image()->image().size(), lq::Size(1024, 256));
}

TEST_F(XmlPhotoFilesTest, PicturesDecodedSmallerForTheLimitLookLikeTheWholePictureLimited)
{
    // The 1600 by 1200 source must come out at 400 by 300 (scale 0.25), so the decoder may read it
    // at a reduced size. The result is compared with decoding the whole picture and then limiting
    // it.
    const PictureLimits limits(400, 300);
    // Four quarters of different colours, so that a shifted or cropped decode shows.
    QImage quarters(1600, 1200, QImage::Format_RGB32);
    {
        QPainter painter(&quarters);
        painter.fillRect(0, 0, 800, 600, Qt::red);
        painter.fillRect(800, 0, 800, 600, Qt::green);
        painter.fillRect(0, 600, 800, 600, Qt::blue);
        painter.fillRect(800, 600, 800, 600, Qt::yellow);
    }
    const QString path = source("quarters.jpg", encoded(quarters, "jpeg"));
    const auto photo = XmlPhoto::createFromFile(path);
    ASSERT_NE(photo, nullptr);
    const QImage imported = photo->canvas()->image()->image().toQImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(imported.size(), QSize(400, 300));
    // The whole picture decoded, then limited.
    QImage whole;
    ASSERT_TRUE(whole.load(path));
    // Reference result: the full-size decode passed through the same limiting function the import
    // uses.
    const QImage expected = XmlImage::resizeImageToLimitSize(lq::GraphicsImage(whole), lq::Size(400, 300))
                                .toQImage()
                                .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), imported.size());
    // Within the quarters the colours are the same; only along the edges
    // between them may the two differ a little.
    int inside = 0, alongEdges = 0;
    // Every pixel is compared channel by channel, and the largest difference is kept separately
    // for the bands along the quarter edges and for the rest.
    for (int y = 0; y < imported.height(); ++y)
        for (int x = 0; x < imported.width(); ++x) {
            const QRgb a = imported.pixel(x, y), b = expected.pixel(x, y);
            const int difference = std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                              std::abs(qBlue(a) - qBlue(b)) });
            // At 400 by 300 the quarters meet at x = 200 and y = 150. Pixels within 8 of either
            // line count as along the edges, where resampling blurs the colours.
            int& largest = std::abs(x - 200) < 8 || std::abs(y - 150) < 8 ? alongEdges : inside;
            largest = std::max(largest, difference);
        }
    // Away from the edges the two results must agree to within 3 per channel; along the edges up
    // to 64 is allowed.
    EXPECT_LE(inside, 3);
    EXPECT_LE(alongEdges, 64);
}

TEST_F(XmlPhotoFilesTest, FilesThatAreNoPicturesMakeNoPhoto)
{
    // Each unusable path must give null from all three factory functions: a file that is absent,
    // text that is no picture, an empty file, a folder, and an empty path.
    const std::vector<std::pair<const char*, QString>> cases = {
        { "missing", sources.filePath("missing.jpg") },
        { "garbage", source("garbage.jpg", "this is no picture") },
        { "empty", source("empty.jpg", QByteArray()) },
        { "folder", sources.path() },
        { "no path", QString() },
    };
    for (const auto& [what, path] : cases) {
        EXPECT_EQ(XmlPhoto::createFromFile(path), nullptr) << what;
        EXPECT_EQ(XmlPhotoRep::createFromFile(path), nullptr) << what;
        EXPECT_EQ(XmlWidgetPhoto::createFromFile(path), nullptr) << what;
    }
}

TEST_F(XmlPhotoFilesTest, NumberingStoresAReencodedCopyAndDropsThePicture)
{
    const QByteArray original = jpegBytes(320, 240, Qt::blue, 40);
    const QString path = source("holiday.jpg", original);
    // The site's counter is set to 7 so that the number the photo draws, and the counter's next
    // value, are known.
    site->setImageSeqNumber(7);
    const auto photo = XmlPhoto::createFromFile(path);
    ASSERT_NE(photo, nullptr);
    album->addChild(photo);
    const int before = document.changes;
    // newDocument numbers the photo from the site counter, stores a copy under that number and
    // then drops the in-memory picture.
    photo->newDocument(path);

    EXPECT_EQ(photo->imageSeqNumber(), 7);
    EXPECT_EQ(site->imageSeqTest(), 8);
    // The stored file then becomes the photo's original file name.
    EXPECT_EQ(photo->originalFilename(), stored(7));
    const QByteArray copy = readAll(stored(7));
    ASSERT_FALSE(copy.isEmpty());
    // The stored copy is a new encoding, not the source bytes, but it keeps the 320 by 240 size.
    EXPECT_NE(copy, original);
    EXPECT_EQ(pictureSize(stored(7)), QSize(320, 240));
    EXPECT_FALSE(hasPicture(*photo));
    // Once stored, nothing holds the picture: the backstore count is 0 and the canvas image is
    // null.
    EXPECT_EQ(photo->backstoreCount(), 0);
    EXPECT_GT(document.changes, before);
}

TEST_F(XmlPhotoFilesTest, NumberingNeedsASiteDocument)
{
    const QString path = source("a.jpg", jpegBytes(40, 30));
    const auto loose = XmlPhoto::createFromFile(path);
    ASSERT_NE(loose, nullptr);
    // A photo with no parent reaches no site. It stays unnumbered and keeps its picture, and the
    // site counter stays at 1.
    loose->newDocument(path);
    EXPECT_EQ(loose->imageSeqNumber(), 0);
    EXPECT_TRUE(hasPicture(*loose));
    EXPECT_EQ(site->imageSeqTest(), 1);
}

TEST_F(XmlPhotoFilesTest, PictureNumbersAreNeverReused)
{
    const QString path = source("a.jpg", jpegBytes(40, 30));
    // Importing with index -1 and an empty caption, removing the photo, then importing again must
    // draw a fresh number. A removed photo's number is not handed out again.
    const auto first = album->importPhotoIndexCaption(path, -1, QString());
    ASSERT_NE(first, nullptr);
    const int firstNumber = first->imageSeqNumber();
    album->removeChild(first.get());
    const auto second = album->importPhotoIndexCaption(path, -1, QString());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->imageSeqNumber(), firstNumber);
}

TEST_F(XmlPhotoFilesTest, HeldPictureIsReadOnceAndDroppedByTheLastRelease)
{
    // After import the picture is stored and dropped, so nothing is held at the start.
    const auto photo = album->importPhotoIndexCaption(source("a.jpg", jpegBytes(64, 48)), -1, QString());
    ASSERT_NE(photo, nullptr);
    ASSERT_FALSE(hasPicture(*photo));

    struct Step {
        bool load;
        int count;
        bool held;
    };
    // Each load adds one to the count and each release takes one away. The picture is read on the
    // first load and dropped when the count returns to 0; a release at 0 leaves it at 0.
    const std::vector<Step> steps = {
        { true, 1, true },
        { true, 2, true },
        { false, 1, true },
        { false, 0, false },
        { false, 0, false }, // one release too many leaves the count at 0
        { true, 1, true },
        { false, 0, false },
    };
    // Loading and releasing only read the stored file, so the document's change count must not
    // move.
    const int changes = document.changes;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].load)
            photo->loadBackstore(nullptr);
        else
            photo->releaseBackstore(nullptr);
        EXPECT_EQ(photo->backstoreCount(), steps[i].count) << i;
        EXPECT_EQ(hasPicture(*photo), steps[i].held) << i;
    }
    // Reading the picture back is no edit.
    EXPECT_EQ(document.changes, changes);

    // A fresh load after the count reached 0 reads the stored file again at its full 64 by 48.
    photo->loadBackstore(nullptr);
    EXPECT_EQ(photo->canvas()->image()->image().size(), lq::Size(64, 48));
    photo->releaseBackstore(nullptr);
}

TEST_F(XmlPhotoFilesTest, MissingStoredPictureLeavesTheCanvasWithoutImage)
{
    const auto photo = XmlPhoto::create();
    album->addChild(photo);
    // Number 99 has no stored file at this point. Loading still counts as held but gives no
    // picture; a file holding text that is no picture gives none either.
    photo->setImageSeqNumber(99);
    photo->loadBackstore(nullptr);
    EXPECT_EQ(photo->backstoreCount(), 1);
    EXPECT_FALSE(hasPicture(*photo));
    writeAll(stored(99), "broken");
    photo->loadBackstore(nullptr);
    EXPECT_FALSE(hasPicture(*photo));
}

TEST_F(XmlPhotoFilesTest, NewImageReplacesTheStoredPictureAndIsHeldOnce)
{
    const auto photo = album->importPhotoIndexCaption(source("a.jpg", jpegBytes(64, 48)), -1, QString());
    ASSERT_NE(photo, nullptr);
    const int n = photo->imageSeqNumber();
    // Fill the three derived files so that their deletion can be seen.
    for (const QString& file : { photo->thumbnailFilename(), photo->fullSizeFilename(), photo->iconFilename() })
        writeAll(file, "cache");

    QImage replacement(30, 20, QImage::Format_RGB32);
    replacement.fill(Qt::yellow);
    // setNewImage rewrites the stored picture under the same number and deletes the derived files,
    // which are now out of date.
    photo->setNewImage(lq::GraphicsImage(replacement));

    EXPECT_EQ(pictureSize(stored(n)), QSize(30, 20));
    for (const QString& file : { photo->thumbnailFilename(), photo->fullSizeFilename(), photo->iconFilename() })
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    // The new picture stays held once, so a single release drops it.
    EXPECT_EQ(photo->backstoreCount(), 1);
    EXPECT_EQ(photo->canvas()->image()->image().size(), lq::Size(30, 20));
    photo->releaseBackstore(nullptr);
    EXPECT_FALSE(hasPicture(*photo));
}

TEST_F(XmlPhotoFilesTest, NewCanvasBecomesTheStoredPicture)
{
    const auto photo = album->importPhotoIndexCaption(source("a.jpg", jpegBytes(64, 48)), -1, QString());
    ASSERT_NE(photo, nullptr);
    // Kept so that the test can check the old canvas is detached once it has been replaced.
    const auto old = photo->canvas();
    QImage edited(50, 40, QImage::Format_RGB32);
    edited.fill(Qt::green);
    const auto canvas = XmlCanvas::create();
    canvas->image()->setImage(lq::GraphicsImage(edited));

    // Replacing the canvas parents the new one to the photo, clears the old one's parent and
    // stores the new canvas's 50 by 40 picture under the photo's number.
    photo->setCanvas(canvas);
    EXPECT_EQ(photo->canvas(), canvas);
    EXPECT_EQ(canvas->parent(), photo.get());
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(pictureSize(stored(photo->imageSeqNumber())), QSize(50, 40));

    // A canvas whose picture is not in memory leaves the stored picture alone.
    photo->setCanvas(XmlCanvas::create());
    EXPECT_EQ(pictureSize(stored(photo->imageSeqNumber())), QSize(50, 40));
    // No canvas is refused.
    const auto current = photo->canvas();
    // Passing nullptr is ignored; the current canvas stays.
    photo->setCanvas(nullptr);
    EXPECT_EQ(photo->canvas(), current);

    // The photo's own canvas, edited in place, is stored all the same.
    QImage redrawn(70, 35, QImage::Format_RGB32);
    redrawn.fill(Qt::red);
    current->image()->setImage(lq::GraphicsImage(redrawn));
    // Setting the canvas the photo already holds still stores its edited picture, here 70 by 35.
    photo->setCanvas(current);
    EXPECT_EQ(photo->canvas(), current);
    EXPECT_EQ(current->parent(), photo.get());
    EXPECT_EQ(pictureSize(stored(photo->imageSeqNumber())), QSize(70, 35));
}

TEST_F(XmlPhotoFilesTest, InternalImagesAreDeletedOnlyInASiteDocument)
{
    const auto photo = XmlPhoto::create();
    album->addChild(photo);
    photo->setImageSeqNumber(42);
    // The derived file names are the static names under the site folder's "temp" directory.
    EXPECT_EQ(photo->thumbnailFilename(), root + "/temp/Q2AW.jpg");
    EXPECT_EQ(photo->fullSizeFilename(), root + "/temp/JN2A.jpg");
    EXPECT_EQ(photo->iconFilename(), root + "/temp/QW2A.jpg");
    const QStringList files = { photo->thumbnailFilename(), photo->fullSizeFilename(), photo->iconFilename(), stored(42) };
    for (const QString& file : files)
        writeAll(file, "x");

    // With the document detached from the site, deleteFiles removes nothing.
    site->setDocument(nullptr);
    photo->deleteFiles();
    for (const QString& file : files)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    site->setDocument(&document);
    // With the document back, the three derived files go. The stored picture (the fourth entry)
    // stays, because it is the photo's only copy.
    photo->deleteFiles();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(QFile::exists(files[i])) << files[i].toStdString();
    EXPECT_TRUE(QFile::exists(stored(42)));
}

TEST_F(XmlPhotoFilesTest, MissingPicturesFolderIsMadeRatherThanLosingThePicture)
{
    // With the "pictures" folder gone, the import must create it again and store the 64 by 48
    // picture there.
    ASSERT_TRUE(QDir(root + "/pictures").removeRecursively());
    const auto photo = album->importPhotoIndexCaption(source("a.jpg", jpegBytes(64, 48)), -1, QString());
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(pictureSize(photo->originalFilename()), QSize(64, 48));
}

// --- Representative pictures and widget photos ------------------------------------------------

TEST(XmlPhotoRepTest, PlaceholdersHoldTheirOwnNoImagePicture)
{
    // Two placeholders made the same way, to check that they do not share one picture.
    const auto one = XmlPhotoRep::createNoImage();
    const auto two = XmlPhotoRep::createNoImage();
    const QImage noImage = lq::namedImage("noimage");
    ASSERT_FALSE(noImage.isNull());
    EXPECT_EQ(one->imageSeqNumber(), 0);
    EXPECT_EQ(one->elementName(), QString("QZphotoRep"));
    // The placeholder has sequence number 0, is written as QZphotoRep, and holds the named
    // "noimage" picture at its own size.
    EXPECT_EQ(one->canvas()->image()->image().toQImage().size(), noImage.size());

    // Drawing into the first placeholder's picture leaves the second's alone.
    lq::GraphicsImage edited = one->canvas()->image()->image();
    {
        // Drawing goes through a Focus on the image; the inner block ends the Focus before the
        // image is set back.
        lq::GraphicsImage::Focus focus(edited);
        focus.context().setColor(lq::Colour::black());
        focus.context().fillRect(lq::Rect(0, 0, edited.size().width, edited.size().height));
    }
    one->canvas()->image()->setImage(edited);
    EXPECT_EQ(one->canvas()->image()->image().toQImage().pixelColor(0, 0), QColor(Qt::black));
    // After the first placeholder is painted black, the second still equals the untouched
    // "noimage" picture.
    EXPECT_EQ(two->canvas()->image()->image().toQImage(), lq::GraphicsImage(noImage).toQImage());
}

TEST_F(XmlPhotoFilesTest, RepresentativePictureTakesANewPictureUnderItsOwnNumber)
{
    // The album's own rep() gives null here, while the qualified XmlWebItem::rep() still reaches
    // the page's placeholder object.
    const auto rep = album->rep();
    EXPECT_EQ(rep, nullptr);
    auto& picture = *album->XmlWebItem::rep();
    // The placeholder is given number 5 and a stored picture, so that the test can see whether a
    // failed replacement changes it.
    picture.setImageSeqNumber(5);
    writeAll(stored(5), jpegBytes(20, 10));
    const QByteArray before = readAll(stored(5));
    const int counter = site->imageSeqTest();

    // Unreadable sources leave the stored bytes and the number unchanged.
    for (const QString& unreadable : { sources.filePath("missing.png"), source("bad.jpg", "no picture") }) {
        picture.setNewImageFromFile(unreadable);
        EXPECT_EQ(readAll(stored(5)), before) << unreadable.toStdString();
        EXPECT_EQ(picture.imageSeqNumber(), 5);
    }

    // The change count is reset so that the readable replacement below must mark the document.
    document.changes = 0;
    picture.setNewImageFromFile(source("chosen.jpg", jpegBytes(90, 60, Qt::magenta)));
    EXPECT_GT(document.changes, 0);
    const QImage icon = picture.iconImage();
    ASSERT_FALSE(icon.isNull());
    // The middle of the icon must be strongly red, since the new picture is magenta, so the icon
    // shows the new picture rather than the old one.
    EXPECT_GT(icon.pixelColor(icon.width() / 2, icon.height() / 2).red(), 200) << "the icon shows the new picture";
    EXPECT_EQ(picture.imageSeqNumber(), 5);
    // The placeholder keeps its own number 5 and draws none from the site counter. The picture is
    // stored at 90 by 60 and not held afterwards.
    EXPECT_EQ(site->imageSeqTest(), counter);
    EXPECT_EQ(pictureSize(stored(5)), QSize(90, 60));
    EXPECT_FALSE(hasPicture(picture));
    EXPECT_EQ(picture.backstoreCount(), 0);
    // Once it has a stored picture, the album's rep() returns the placeholder.
    EXPECT_EQ(album->rep().get(), &picture);
}

TEST_F(XmlPhotoFilesTest, RepresentativePictureWithoutANumberDrawsOneBeforeStoring)
{
    // A placeholder with number 0 draws from the site counter (here 40) before storing, so nothing
    // is ever written as image0.
    site->setImageSeqNumber(40);
    XmlPhotoRep& picture = *album->XmlWebItem::rep();
    ASSERT_EQ(picture.imageSeqNumber(), 0);
    picture.setNewImageFromFile(source("chosen.jpg", jpegBytes(90, 60)));
    EXPECT_EQ(picture.imageSeqNumber(), 40);
    EXPECT_EQ(pictureSize(stored(40)), QSize(90, 60));
    EXPECT_FALSE(QFile::exists(stored(0)));
    EXPECT_EQ(album->rep().get(), &picture);
    // The page's list of pictures in use then names only the newly numbered file.
    EXPECT_EQ(album->picturesInSite(), QStringList { "image40.jpg" });
}

TEST_F(XmlPhotoFilesTest, EachKindOfPhotoIsMadeFromAFileAsItsOwnClass)
{
    const QString path = source("a.jpg", jpegBytes(40, 30));
    const auto rep = XmlPhotoRep::createFromFile(path);
    const auto widget = XmlWidgetPhoto::createFromFile(path);
    const auto photo = XmlPhoto::createFromFile(path);
    ASSERT_NE(rep, nullptr);
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(photo, nullptr);
    // Each factory returns its own dynamic type, not a plain XmlPhoto, and each holds the same 40
    // by 30 picture.
    EXPECT_EQ(typeid(*rep), typeid(XmlPhotoRep));
    EXPECT_EQ(typeid(*widget), typeid(XmlWidgetPhoto));
    EXPECT_EQ(typeid(*photo), typeid(XmlPhoto));
    for (XmlPhoto* each : { static_cast<XmlPhoto*>(rep.get()), static_cast<XmlPhoto*>(widget.get()), photo.get() })
        EXPECT_EQ(each->canvas()->image()->image().size(), lq::Size(40, 30));
}

// --- Orientation --------------------------------------------------------------------------------

// A picture a camera stored turned comes in upright, once: what the site
// stores is the upright picture without the tag, and the limits hold for
// the upright picture (a tall one is limited by its height).
TEST_F(XmlPhotoFilesTest, APictureComesInUprightAndIsStoredWithoutItsTag)
{
    // The upright picture is 200 by 400. Under 400 by 300 limits its height decides: 300/400 =
    // 0.75, giving 150 by 300. Each of the eight camera orientations must end up with that result.
    const PictureLimits limits(400, 300);
    const QImage upright = oriented::uprightPicture(QSize(200, 400));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString file = source(QStringLiteral("camera%1.jpg").arg(orientation), oriented::cameraJpeg(upright, orientation));
        const auto photo = album->importPhotoIndexCaption(file, -1, QString());
        ASSERT_NE(photo, nullptr);
        // The stored bytes carry no turn, and exactly one picture decodes from them.
        const QByteArray stored = readAll(this->stored(photo->imageSeqNumber()));
        EXPECT_EQ(lq::pictureOrientation(stored), lq::PictureOrientation::Upright);
        const QList<QImage> decoded = lq::decodeImageRepresentations(stored);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.first().size(), QSize(150, 300));
        // The decode must match the upright picture scaled by 0.75, with under 3% of pixels
        // differing by more than the tolerance of 40.
        EXPECT_LT(oriented::differingShare(decoded.first(), upright.transformed(QTransform::fromScale(0.75, 0.75), Qt::SmoothTransformation), 40), 0.03);
        // The icon and the thumbnail are made from it.
        const QImage icon = photo->iconImage();
        // A tall upright picture gives a tall icon, so the icon is made from the turned result and
        // not from the raw camera bytes.
        EXPECT_GT(icon.height(), icon.width());
    }
}

// A turned picture is limited before it is turned, and comes out as turning
// the whole decoded picture first made it: upright, of the same size, the
// same pixels within the resampling's rounding. The picture has fine lines
// across it, so that any resampling difference shows, and is large enough
// to be decoded at a half and then limited.
TEST_F(XmlPhotoFilesTest, ATurnedPictureLimitedBeforeItsTurnIsWhatTurningFirstGave)
{
    // With 300 by 300 limits the 800 by 600 upright picture is kept at 300 by 225.
    const PictureLimits limits(300, 300);
    const lq::Size limit(300, 300);
    QImage upright = oriented::uprightPicture(QSize(800, 600));
    {
        QPainter painter(&upright);
        painter.setPen(QPen(QColor(250, 250, 250), 1));
        // Thin light diagonal lines every 7 pixels make any difference in resampling show in the
        // comparison.
        for (int x = 0; x < upright.width(); x += 7)
            painter.drawLine(x, 0, x + upright.height() / 3, upright.height());
    }
    for (const int orientation : { 1, 2, 3, 4, 5, 6, 7, 8 }) {
        SCOPED_TRACE(orientation);
        const QByteArray bytes = oriented::cameraJpeg(upright, orientation);
        const lq::PictureOrientation tag = lq::pictureOrientation(bytes);
        // The camera JPEG must carry the intended tag, so each case truly tests that orientation.
        ASSERT_EQ(static_cast<int>(tag), orientation);

        // Today's picture: decoded as small as the limits allow, turned
        // whole, then limited.
        const QImage decoded = lq::decodeImageAtLeast(bytes, [&](const QSize& full) {
            const QSize standing = lq::uprightSize(full, tag);
            const lq::Size kept = XmlImage::limitedSize(lq::Size(float(standing.width()), float(standing.height())), limit);
            return lq::uprightSize(QSize(int(kept.width), int(kept.height)), tag);
        });
        // For tags 5 to 8 width and height are swapped in the stored picture, so the half-size
        // decode is 300 by 400 rather than 400 by 300.
        ASSERT_EQ(decoded.size(), orientation >= 5 ? QSize(300, 400) : QSize(400, 300)) << "decoded at a half";
        const QImage turnedFirst
            = XmlImage::resizeImageToLimitSize(lq::GraphicsImage(lq::atPixelSize(lq::uprightImage(decoded, tag))), limit).toQImage();

        // The import's road, at the same limits.
        const QImage limitedFirst = XmlPhoto::importedPictureOfData(bytes).toQImage();
        ASSERT_EQ(limitedFirst.size(), QSize(300, 225));
        EXPECT_EQ(limitedFirst.size(), turnedFirst.size());
        QString where;
        // Pixels may differ by at most 2; where reports the first place they do not.
        EXPECT_TRUE(oriented::samePixels(limitedFirst, turnedFirst, 2, &where)) << where.toStdString();
        // Upright: the corners where the upright picture has them.
        EXPECT_LT(oriented::differingShare(limitedFirst, upright.scaled(limitedFirst.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 48),
                  0.1);
    }
}

// A picture stored before orientations were applied (a copy with its tag
// still in it) shows what it always showed: neither the photo nor the
// page's representative picture made from it turns it now. Replaced, the
// new picture comes in upright.
TEST_F(XmlPhotoFilesTest, APictureAlreadyStoredWithATagIsNotTurnedUntilReplaced)
{
    const QImage upright = oriented::uprightPicture(QSize(120, 80));
    const auto photo = album->importPhotoIndexCaption(source("first.jpg", jpegBytes(60, 40)), -1, QString());
    ASSERT_NE(photo, nullptr);
    // The stored file is overwritten with a JPEG tagged 6 whose raw pixels are 80 by 120, standing
    // in for a picture stored before tags were applied.
    const QByteArray tagged = oriented::cameraJpeg(upright, 6);
    writeAll(stored(photo->imageSeqNumber()), tagged);

    photo->loadBackstore(nullptr);
    // Loading gives the raw 80 by 120 without turning, and the page's representative picture does
    // the same.
    EXPECT_EQ(photo->canvas()->image()->image().size(), lq::Size(80, 120)) << "as stored";
    photo->releaseBackstore(nullptr);
    const auto rep = album->rep();
    ASSERT_NE(rep, nullptr);
    rep->loadBackstore(nullptr);
    EXPECT_EQ(rep->canvas()->image()->image().size(), lq::Size(80, 120)) << "as stored";
    rep->releaseBackstore(nullptr);

    // The photo editor's Replace reads the file the user chose as an import does.
    const lq::GraphicsImage replacement = XmlPhoto::importedPicture(source("replacement.jpg", tagged));
    EXPECT_EQ(replacement.size(), lq::Size(120, 80));
    photo->setNewImage(replacement);
    EXPECT_EQ(pictureSize(stored(photo->imageSeqNumber())), QSize(120, 80));
    // The replacement is stored at 120 by 80 with no turn left in the file.
    EXPECT_EQ(lq::pictureOrientation(readAll(stored(photo->imageSeqNumber()))), lq::PictureOrientation::Upright);
    photo->releaseBackstore(nullptr);
}

// The photo editor's turns act on the upright picture.
TEST_F(XmlPhotoFilesTest, TurnsActOnTheUprightPicture)
{
    const QImage upright = oriented::uprightPicture(QSize(120, 80));
    // Tag 8 is applied on import, so the stored picture is already upright.
    const auto photo = album->importPhotoIndexCaption(source("camera.jpg", oriented::cameraJpeg(upright, 8)), -1, QString());
    ASSERT_NE(photo, nullptr);
    photo->loadBackstore(nullptr);
    // The turn needs the picture in memory, hence the load just before it.
    photo->turnPicture(90);
    const QList<QImage> decoded = lq::decodeImageRepresentations(readAll(stored(photo->imageSeqNumber())));
    ASSERT_EQ(decoded.size(), 1);
    // Within the JPEG's losses along the colours' edges.
    EXPECT_LT(oriented::differingShare(decoded.first(), upright.transformed(QTransform().rotate(90)), 48), 0.1);
    photo->releaseBackstore(nullptr);
}

TEST(XmlWidgetPhotoTest, SettingsAreWrittenAfterThePhotosAttributes)
{
    const auto widget = XmlWidgetPhoto::create();
    // The widget's four settings are written after the photo's iseq, s and alt, in this order.
    EXPECT_EQ(photoStartTag(*widget),
        QString("<QZwidgetphoto iseq=\"0\" s=\"0\" alt=\"\" resize=\"0\" click=\"0\" link=\"\" tooltip=\"\">"));
    EXPECT_EQ(XmlWidgetPhoto::cast(widget.get()), widget.get());
    // cast returns the pointer for a widget photo and null for a plain photo.
    EXPECT_EQ(XmlWidgetPhoto::cast(XmlPhoto::create().get()), nullptr);

    widget->setImageSeqNumber(8);
    widget->setDontResize(true);
    widget->setClickImage(true);
    // The link's ampersand and the tooltip's quotes must be escaped in the tag and unescaped on
    // reading back.
    widget->setLink("http://example.com/?a=1&b=2");
    widget->setToolTip("Say \"hi\"");
    widget->caption()->setContent("<p>Badge</p>");
    EXPECT_EQ(photoStartTag(*widget),
        QString("<QZwidgetphoto iseq=\"8\" s=\"0\" alt=\"\" resize=\"1\" click=\"1\" "
                "link=\"http://example.com/?a=1&amp;b=2\" tooltip=\"Say &quot;hi&quot;\">"));

    const auto copy = readElement<XmlWidgetPhoto>(widget->createXml());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->imageSeqNumber(), 8);
    EXPECT_TRUE(copy->dontResize());
    EXPECT_TRUE(copy->clickImage());
    EXPECT_EQ(copy->link(), QString("http://example.com/?a=1&b=2"));
    EXPECT_EQ(copy->toolTip(), QString("Say \"hi\""));
    EXPECT_EQ(copy->caption()->content(), QString("<p>Badge</p>"));
    // The copy must write the same text as the original, caption included.
    EXPECT_EQ(copy->createXml(), widget->createXml());
}

TEST(XmlWidgetPhotoTest, SettersMarkTheDocumentChanged)
{
    SiteInDocument fixture;
    const auto widget = XmlWidgetPhoto::create();
    // The trash belongs to the site too, so a widget placed there can still reach the document and
    // mark it.
    fixture.site->trash()->addChild(widget);
    expectEachMarksTheDocumentOnce(fixture.document, {
        { "setDontResize", [&] { widget->setDontResize(true); } },
        { "setClickImage", [&] { widget->setClickImage(true); } },
        { "setLink", [&] { widget->setLink("x"); } },
        { "setToolTip", [&] { widget->setToolTip("y"); } },
    });
}

// --- A whole site ---------------------------------------------------------------------------------

// A site with photos (captions with page and address links, PayPal items, alt
// texts), a page with a representative picture, a page without one, PayPal
// settings, and a trash holding a photo, a widget photo and a page with a photo.
QString siteWithPhotos()
{
    using namespace phototext;
    // Empty content as the writer emits it: an empty CDATA section between two comments.
    const QString emptyText = "<!-- x --><![CDATA[]]><!-- x -->";
    // Builds the watermark and content parts that each album writes, indented to the given depth.
    auto pageParts = [&](int depth, const QString& content) {
        return indent(depth) + "<IWwatermark" + phototext::watermarkAttributes() + ">" + emptyText + indent(depth) + "</IWwatermark>\n" + indent(depth)
            + "<QZcontent><!-- x --><![CDATA[" + content + "]]><!-- x -->" + indent(depth) + "</QZcontent>\n";
    };
    // Builds a home-page part with empty content at depth 2.
    auto homePart = [&](const QString& tag) { return "  <" + tag + ">" + emptyText + "  </" + tag + ">\n"; };
    // The site counters appear in the text only so that it reads back unchanged.
    return QString("<QZsite imageseq=\"30\" pageseq=\"4\" widgetseq=\"1\" disableImageWell=\"0\">"
                   " <QZhomepage lc=\"0\" passPhrase=\"Enter your Password below and click Submit\" "
                   "submitLabel=\"Submit\">"
                   "  <QZmasthead linkto=\"\">" + emptyText + "  </QZmasthead>\n")
        + homePart("QZfooter") + homePart("headHTML") + homePart("bodyHTML") + homePart("descriptionMETA")
        + homePart("searchMETA")
        + "  <QZpaypalcommon paypaladdress=\"shop@example.com\" currency=\"GBP\" weightunit=\"1\"/>\n"
          "  <QZalbum name=\"Lake\" pageuuid=\"0000000000000001\" showInNav=\"1\" link=\"page1.html\" isExternal=\"0\" "
          "filename=\"page1.html\" seq=\"1\" template=\"0\">" + emptyText
        + photo("QZphotoRep", 3, " iseq=\"21\" s=\"0\" alt=\"\"", " linkType=\"1\" link=\"\" window=\"0\"", "", "")
        + pageParts(3, "<p>At the lake</p>")
        + photo("QZphoto", 3, " iseq=\"20\" s=\"0\" alt=\"\"", " linkType=\"0\" link=\"2\" window=\"0\"",
            "<p>Sunset <b>over</b> the lake</p><p>Second line</p>",
            " itemid=\"L-1\" itemname=\"Sunset print\" price=\"12.50\" weight=\"0.2\" shipping=\"3\" salestax=\"8%\"")
        + photo("QZphoto", 3, " iseq=\"22\" s=\"1\" alt=\"Boat &amp; dock\"",
            " linkType=\"1\" link=\"http://example.com/?a=1&amp;b=2\" window=\"1\"", "<p>The boat</p>", "")
        + "  </QZalbum>\n"
          "  <QZalbum name=\"Other\" pageuuid=\"0000000000000002\" showInNav=\"1\" link=\"page2.html\" isExternal=\"0\" "
          "filename=\"page2.html\" seq=\"2\" template=\"0\">" + emptyText
        + emptyRep(3) + pageParts(3, "") + "  </QZalbum>\n"
        + " </QZhomepage>\n"
          " <QZtrash>"
        + photo("QZphoto", 2, " iseq=\"9\" s=\"0\" alt=\"\"", " linkType=\"1\" link=\"\" window=\"0\"", "<p>Gone</p>", "")
        + photo("QZwidgetphoto", 2, " iseq=\"12\" s=\"0\" alt=\"\" resize=\"1\" click=\"0\" link=\"w.html\" tooltip=\"Tip\"",
            " linkType=\"1\" link=\"\" window=\"0\"", "", "")
        + "  <QZalbum name=\"Old\" pageuuid=\"0000000000000003\" showInNav=\"1\" link=\"page3.html\" isExternal=\"0\" "
          "filename=\"page3.html\" seq=\"3\" template=\"0\">" + emptyText
        + emptyRep(3) + pageParts(3, "")
        + photo("QZphoto", 3, " iseq=\"11\" s=\"0\" alt=\"\"", " linkType=\"1\" link=\"\" window=\"0\"", "<p>Old one</p>", "")
        + "  </QZalbum>\n"
          " </QZtrash>\n"
          "</QZsite>\n";
}

TEST(XmlPhotoSiteTest, SiteWithPhotosIsReadAndWrittenBackIdentically)
{
    const QString text = siteWithPhotos();
    // Reading the whole site must give back exactly the same text, both directly and through a
    // copy.
    const auto site = readElement<XmlSite>(text);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->createXml(), text);
    EXPECT_EQ(site->copyWithZone()->createXml(), text);

    XmlHomePage* home = site->homepage();
    ASSERT_EQ(home->numberChildren(), 2);
    auto* lake = XmlAlbum::cast(home->firstChild().get());
    ASSERT_NE(lake, nullptr);
    // The representative picture is the page's own part, not one of its photos.
    EXPECT_EQ(lake->numberPhotos(), 2);
    ASSERT_NE(lake->rep(), nullptr);
    EXPECT_EQ(lake->rep()->imageSeqNumber(), 21);
    EXPECT_EQ(lake->rep()->parent(), lake);
    EXPECT_EQ(lake->photoCaptions(),
        (QStringList { "<p>Sunset <b>over</b> the lake</p><p>Second line</p>", "<p>The boat</p>" }));

    auto* sunset = XmlPhoto::cast(lake->childAtIndex(0).get());
    auto* boat = XmlPhoto::cast(lake->childAtIndex(1).get());
    ASSERT_NE(sunset, nullptr);
    ASSERT_NE(boat, nullptr);
    // The caption's two paragraphs read as "Sunset over the lake Second line ", with a trailing
    // space. The name keeps its first sixteen characters plus "...".
    EXPECT_EQ(sunset->name(), QString("Sunset over the ..."));
    EXPECT_EQ(sunset->caption()->longCaption(), QString("Sunset over the lake Second line "));
    // A link type of 0 with link 2 gives href "page2.html", the second album's file; window 0
    // gives target "_self".
    EXPECT_EQ(sunset->caption()->href(), QString("page2.html"));
    EXPECT_EQ(sunset->caption()->target(), QString("_self"));
    EXPECT_TRUE(sunset->canBePurchased());
    EXPECT_EQ(sunset->paypal()->salestax(), QString("8%"));
    EXPECT_EQ(boat->caption()->href(), QString("http://example.com/?a=1&b=2"));
    // A link type of 1 uses the stored address as the href, and window 1 gives "_blank".
    EXPECT_EQ(boat->caption()->target(), QString("_blank"));
    EXPECT_EQ(boat->altText(), QString("Boat & dock"));
    // The boat has no payment item attributes, so it cannot be bought.
    EXPECT_FALSE(boat->canBePurchased());
    EXPECT_EQ(home->paypal()->currencyTag(), 2);

    EXPECT_EQ(site->trash()->numberChildren(), 3);
    // Trash order is kept: photo, widget photo, page.
    EXPECT_NE(XmlWidgetPhoto::cast(site->trash()->childAtIndex(1).get()), nullptr);
    // Every picture of the site counts as in use, those in the trash included.
    EXPECT_EQ(site->picturesInSite(),
        (QStringList { "image21.jpg", "image20.jpg", "image22.jpg", "image0.jpg", "image9.jpg", "image12.jpg",
            "image0.jpg", "image11.jpg" }));
    // The queries above changed nothing.
    EXPECT_EQ(site->createXml(), text);
}

} // namespace
