/*
 * Checks the picture element: its defaults, how its body follows the image and the crop, which
 * setters mark the document changed, how attributes and the owned shape are written and read, the
 * embedded-data form, the rotate and resize helpers, and how it draws. Drawing tests render the
 * element through the drawing base into a white target and probe single pixels with a colour
 * tolerance. They therefore judge clipping, borders, shadows, the crop and the canvas filters by
 * colour rather than by whole images. PictureInSite links a picture under a canvas under a site
 * whose fake document counts changes and holds the inTestMode flag that the filter cases switch.
 */
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlImage.h"
#include "model/imaging/XmlShape.h"
#include "model/site/XmlSite.h"
#include "platform/Codecs.h"
#include "platform/Exception.h"
#include "platform/ImageFiles.h"
#include "platform/graphics/GraphicsImage.h"
#include "support/FakeDocument.h"
#include "support/LogCapture.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// A picture in a canvas of a site whose document the test controls.
struct PictureInSite {
    FakeDocument document;
    std::shared_ptr<XmlSite> site = XmlSite::create();
    std::shared_ptr<XmlCanvas> canvas = XmlCanvas::create();
    std::shared_ptr<XmlImage> picture = XmlImage::create();

    PictureInSite()
    {
        // Filters on, with no sharpening and no colour change to start from.
        canvas->setUseFilter(true);
        canvas->setHighboost(0);
        // The chain is built top down, site to canvas to picture, so the picture reaches the
        // document and the canvas settings through its parents.
        site->setDocument(&document);
        canvas->setParent(site.get());
        picture->setParent(canvas.get());
        // Building the chain may itself count changes, so the counter is zeroed last and each test
        // starts from none.
        document.changes = 0;
    }
    ~PictureInSite()
    {
        // The links are cut bottom up before the members are destroyed.
        picture->setParent(nullptr);
        canvas->setParent(nullptr);
        site->setDocument(nullptr);
    }
};

QImage solidImage(int w, int h, const QColor& colour, QImage::Format format = QImage::Format_ARGB32)
{
    // The default format is ARGB32; the filter tests pass RGB32 or RGB888 to reach the 32-bit and
    // 24-bit paths.
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// An image whose top half is one colour and bottom half another.
QImage halves(int w, int h, const QColor& top, const QColor& bottom, QImage::Format format)
{
    QImage image(w, h, format);
    // The whole image is filled with the bottom colour and the top rows are painted over it, so
    // the split falls at h / 2 and an odd height gives the bottom the extra row.
    image.fill(bottom);
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h / 2, top);
    return image;
}

// The element drawn at the offset into a white image of the size, through
// the drawing base as the canvas draws its parts.
QImage render(XmlDraw& element, QSize size, QPointF offset = QPointF())
{
    lq::GraphicsImage target = lq::GraphicsImage::withSize(lq::Size(size.width(), size.height()));
    {
        // element.draw() takes no target, so it draws into whatever this Focus makes current. The
        // inner braces end that focus before the pixels are read.
        lq::GraphicsImage::Focus focus(target);
        focus.context().setColor(lq::Colour::white());
        focus.context().fillRect(lq::Rect(0, 0, size.width(), size.height()));
        // The translation moves the element by the offset, so a picture whose body starts at the
        // origin lands at the offset.
        focus.context().concat(QTransform::fromTranslate(offset.x(), offset.y()));
        element.draw();
    }
    return target.toQImage();
}

bool near(const QColor& actual, const QColor& expected, int tolerance = 8)
{
    // Only red, green and blue are compared; alpha is ignored, and a tolerance of 0 asks for an
    // exact match.
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

std::string describe(const QColor& c)
{
    return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue()) + ")";
}

QByteArray pngBytes(const QImage& image)
{
    // Encodes the image as PNG in memory for the embedded-data test.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(XmlImage, Defaults)
{
    auto picture = XmlImage::create();
    EXPECT_EQ(picture->elementName(), QStringLiteral("IWimage"));
    // A new picture reports no content, unlike the plain drawing object, yet it already owns a
    // rectangle shape parented to it.
    EXPECT_FALSE(picture->haveContent());
    EXPECT_TRUE(picture->image().isNull());
    EXPECT_TRUE(picture->crop().isZero());
    ASSERT_NE(picture->shape(), nullptr);
    EXPECT_EQ(picture->shape()->parent(), picture.get());
    EXPECT_EQ(picture->shape()->shape(), XmlShape::ShapeKind::Rectangle);
    EXPECT_EQ(picture->borderColor(), lq::Colour::black());
    EXPECT_EQ(picture->borderWidth(), 0);
    EXPECT_TRUE(picture->useShape());
    EXPECT_FALSE(picture->dropShadow());
    EXPECT_FALSE(picture->showCrop());
    EXPECT_FALSE(picture->fillBkgnd());
    EXPECT_EQ(picture->indata(), 0);
    EXPECT_EQ(picture->backgroundColor(), lq::Colour::white());
}

TEST(XmlImage, ImageFromFilesSetsTheBody)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : { "picture.jpg", "picture.png" }) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromLatin1(name));
        QImage original = solidImage(64, 48, QColor(200, 30, 30));
        original.setDotsPerMeterX(11811); // 300 dpi: the size in points is still the pixel size
        original.setDotsPerMeterY(11811);
        // 0.9 is the save quality, and a failed save stops the test.
        ASSERT_TRUE(lq::saveImageFile(original, path, 0.9f));
        const lq::GraphicsImage image(lq::loadImageFile(path));
        // For both formats the body must match the pixel count, 64 x 48, whatever resolution the
        // file records.
        auto picture = XmlImage::createFromImage(image);
        EXPECT_EQ(picture->bodyRect(), lq::Rect(0, 0, 64, 48));
        EXPECT_EQ(picture->image().size(), lq::Size(64, 48));
    }
}

TEST(XmlImage, CropAndBody)
{
    auto picture = XmlImage::createFromImage(lq::GraphicsImage(solidImage(40, 20, Qt::red)));
    struct Case {
        const char* what;
        lq::Rect crop;
        lq::Rect stored;
        lq::Rect body;
    };
    // Crops are widened like bodies: 1.5, 2.2, 3.1, 4 gives x 1, right edge 4.6 rising to 5, so
    // width 4, and y 2, bottom 6.2 rising to 7, so height 5. The body is the crop's overlap with
    // the 40 x 20 image: (30, 10, 20, 20) overlaps from x 30 to 40 and y 10 to 20, so 10 x 10,
    // while the stored crop keeps its full size.
    const std::vector<Case> cases = {
        { "no crop shows the whole", lq::Rect(), lq::Rect(), lq::Rect(0, 0, 40, 20) },
        { "zero width stores no crop", lq::Rect(5, 5, 0, 10), lq::Rect(), lq::Rect(0, 0, 40, 20) },
        { "negative height stores no crop", lq::Rect(5, 5, 10, -3), lq::Rect(), lq::Rect(0, 0, 40, 20) },
        { "fractions widen to whole pixels", lq::Rect(1.5f, 2.2f, 3.1f, 4), lq::Rect(1, 2, 4, 5), lq::Rect(1, 2, 4, 5) },
        { "partly outside shows the overlap", lq::Rect(30, 10, 20, 20), lq::Rect(30, 10, 20, 20), lq::Rect(30, 10, 10, 10) },
        { "wholly outside shows the whole", lq::Rect(50, 50, 10, 10), lq::Rect(50, 50, 10, 10), lq::Rect(0, 0, 40, 20) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picture->setCrop(c.crop);
        EXPECT_EQ(picture->crop(), c.stored);
        EXPECT_EQ(picture->bodyRect(), c.body);
    }
    // The bounding rectangle starts from the body, so a 10 x 10 crop united with (20, 20, 5, 5)
    // gives (0, 0, 25, 25).
    picture->setCrop(lq::Rect(0, 0, 10, 10));
    EXPECT_EQ(picture->boundingRect(lq::Rect()), lq::Rect(0, 0, 10, 10));
    EXPECT_EQ(picture->boundingRect(lq::Rect(20, 20, 5, 5)), lq::Rect(0, 0, 25, 25));
}

TEST(XmlImage, ChangeMarks)
{
    PictureInSite t;
    XmlImage& picture = *t.picture;
    // Setting a null image on a picture that has none counts no change and leaves the zero body.
    picture.setImage(lq::GraphicsImage());
    EXPECT_EQ(t.document.changes, 0);
    EXPECT_TRUE(picture.bodyRect().isZero());

    picture.setImage(lq::GraphicsImage(solidImage(30, 10, Qt::blue)));
    EXPECT_EQ(t.document.changes, 1);
    EXPECT_EQ(picture.bodyRect(), lq::Rect(0, 0, 30, 10));
    // No image leaves the body as it was.
    picture.setImage(lq::GraphicsImage());
    EXPECT_EQ(picture.bodyRect(), lq::Rect(0, 0, 30, 10));
    EXPECT_EQ(t.document.changes, 1);

    // Show-crop and fill-background are not counted as changes.
    picture.setShowCrop(true);
    picture.setFillBkgnd(true);
    EXPECT_EQ(t.document.changes, 1);

    picture.setCrop(lq::Rect(1, 1, 5, 5));
    picture.setBorderWidth(3);
    picture.setBorderColor(lq::Colour(1, 0, 0));
    picture.setDropShadow(true);
    picture.setUseShape(false);
    // The five setters before this check add one change each, taking the count from 1 to 6.
    EXPECT_EQ(t.document.changes, 6);

    // reset counts one change; it clears the crop, the border width and the shadow.
    picture.reset();
    EXPECT_EQ(t.document.changes, 7);
    EXPECT_TRUE(picture.crop().isZero());
    EXPECT_EQ(picture.borderWidth(), 0);
    EXPECT_FALSE(picture.dropShadow());
    EXPECT_EQ(picture.borderColor(), lq::Colour(1, 0, 0)); // stays
    EXPECT_FALSE(picture.useShape());                       // stays

    // A new shape becomes the picture's; the old one is let go.
    auto shape = XmlShape::create();
    XmlShape* old = picture.shape();
    picture.setShape(shape);
    EXPECT_EQ(shape->parent(), &picture);
    EXPECT_NE(old, shape.get());
    // Only a lower bound is checked, so any number of marks from replacing the shape passes.
    EXPECT_GE(t.document.changes, 8);
}

TEST(XmlImage, ElementText)
{
    auto picture = XmlImage::createFromImage(lq::GraphicsImage(solidImage(40, 20, Qt::red)));
    picture->setCrop(lq::Rect(5, 5, 10, 10));
    picture->setBorderColor(lq::Colour(1, 0, 0, 1));
    picture->setBorderWidth(3);
    picture->setDropShadow(true);
    picture->shape()->setShape(XmlShape::ShapeKind::RoundedRectangle);
    picture->shape()->setAttribute(15);
    picture->setShowCrop(true);

    // The picture's own crop, border and shadow attributes follow the four written by the drawing
    // object. indata is absent because this picture holds no embedded data.
    const QString xml = picture->createXml();
    // The body is written as the whole image, whatever the crop.
    EXPECT_TRUE(xml.startsWith(QStringLiteral(
        "<IWimage bodyrect=\"{{0, 0}, {40, 20}}\" thickness=\"2.000000\" backgroundcolor=\"1.000000 1.000000 1.000000 "
        "1.000000\" foregroundcolor=\"0.000000 0.000000 0.000000 1.000000\" crop=\"{{5, 5}, {10, 10}}\" "
        "bordercolor=\"1.000000 0.000000 0.000000 1.000000\" borderwidth=\"3\" dropshadow=\"1\">")))
        << xml.toStdString();
    // The shape is written as a child element with its kind as a number, RoundedRectangle as 2,
    // and its attribute 15.
    EXPECT_TRUE(xml.contains(QStringLiteral("<IWshape shape=\"2\" attribute=\"15\"/>"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("indata")));
    EXPECT_EQ(picture->crop(), lq::Rect(5, 5, 10, 10)); // put back after writing

    XmlBasePtr read = XmlBase::createWithXmlRootDir(xml, QString());
    auto* copy = XmlImage::cast(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->crop(), lq::Rect(5, 5, 10, 10));
    EXPECT_EQ(copy->borderColor(), lq::Colour(1, 0, 0, 1));
    EXPECT_EQ(copy->borderWidth(), 3);
    EXPECT_TRUE(copy->dropShadow());
    EXPECT_FALSE(copy->showCrop()); // never stored
    // The copy's body comes back as the stored crop, although the text carried the whole image's
    // body.
    EXPECT_EQ(copy->bodyRect(), lq::Rect(5, 5, 10, 10));
    // The shape is read into the picture's own shape, not attached as a child.
    ASSERT_NE(copy->shape(), nullptr);
    EXPECT_EQ(copy->shape()->shape(), XmlShape::ShapeKind::RoundedRectangle);
    EXPECT_EQ(copy->shape()->attribute(), 15);
    EXPECT_EQ(copy->shape()->parent(), copy);
    EXPECT_EQ(copy->numberChildren(), 0);
    // Writing the copy reproduces the text exactly, body attribute included, even though the copy
    // holds no image.
    EXPECT_EQ(copy->createXml(), xml);
}

TEST(XmlImage, EmbeddedLegacyPicture)
{
    const QByteArray png = pngBytes(solidImage(12, 7, Qt::green));
    // The PNG bytes sit base64-encoded between two data comments, with indata set to 1.
    const QString xml = QStringLiteral("<IWimage indata=\"1\"><!-- data -->%1<!-- data --></IWimage>\n")
                            .arg(lq::base64EncodeText(png));
    XmlBasePtr read = XmlBase::createWithXmlRootDir(xml, QString());
    auto* picture = XmlImage::cast(read.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->indata(), 1);
    // Decoded once reading ends, before anybody asks for the image.
    EXPECT_EQ(picture->bodyRect(), lq::Rect(0, 0, 12, 7));
    EXPECT_EQ(picture->image().size(), lq::Size(12, 7));

    // Bytes that are no picture leave a picture without one.
    auto plain = XmlImage::create();
    // Text that is no image leaves the image null rather than making the call fail.
    plain->setImageData(QByteArray("not a picture"));
    EXPECT_TRUE(plain->image().isNull());
}

TEST(XmlImage, RotateImage)
{
    QImage source = solidImage(40, 20, Qt::white);
    // One red pixel in the top-left corner of a white 40 x 20 image shows where the turn moves it.
    source.setPixelColor(0, 0, Qt::red);
    const lq::GraphicsImage image(source);
    struct Case {
        int degrees;
        QSize size;
        QPoint red;
    };
    const std::vector<Case> cases = {
        { 90, QSize(20, 40), QPoint(19, 0) },   // clockwise: top left to top right
        { -90, QSize(20, 40), QPoint(0, 39) },  // counter-clockwise: to bottom left
        { 180, QSize(40, 20), QPoint(39, 19) },
        { 0, QSize(40, 20), QPoint(39, 19) },   // any other value turns by half a turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const QImage turned = XmlImage::rotateImageDegrees(image, c.degrees).toQImage();
        ASSERT_EQ(turned.size(), c.size);
        // Exactly one pixel may lie within 2 of red, so the turn must not smear or duplicate the
        // marker; that pixel must then be exactly red.
        int reds = 0;
        for (int y = 0; y < turned.height(); ++y)
            for (int x = 0; x < turned.width(); ++x)
                reds += near(turned.pixelColor(x, y), Qt::red, 2) ? 1 : 0;
        EXPECT_EQ(reds, 1);
        EXPECT_TRUE(near(turned.pixelColor(c.red), Qt::red, 0)) << describe(turned.pixelColor(c.red));
    }
}

TEST(XmlImage, ResizeImage)
{
    struct Case {
        QSize source;
        lq::Size limit;
        QSize expected;
    };
    // The image is scaled by the smaller of the two ratios of limit to source, never above 1. For
    // 1000 x 1600 into 800 x 600 the ratios are 0.8 and 0.375, and 0.375 gives 375 x 600.
    const std::vector<Case> cases = {
        { QSize(1000, 500), lq::Size(400, 400), QSize(400, 200) },
        { QSize(500, 1000), lq::Size(400, 400), QSize(200, 400) },
        { QSize(300, 200), lq::Size(400, 400), QSize(300, 200) }, // never enlarged
        { QSize(1600, 1000), lq::Size(800, 600), QSize(800, 500) },
        { QSize(1000, 1600), lq::Size(800, 600), QSize(375, 600) },
    };
    for (const Case& c : cases) {
        const lq::GraphicsImage image(solidImage(c.source.width(), c.source.height(), Qt::darkCyan));
        const lq::GraphicsImage limited = XmlImage::resizeImageToLimitSize(image, c.limit);
        EXPECT_EQ(limited.toQImage().size(), c.expected) << c.source.width() << "x" << c.source.height();
        // The centre pixel must keep the fill colour within 1, so scaling does not blend in
        // anything else.
        EXPECT_TRUE(near(limited.toQImage().pixelColor(c.expected.width() / 2, c.expected.height() / 2), Qt::darkCyan, 1));
    }
    // resizeImageToSize ignores the aspect ratio and gives exactly the size asked, here 10 x 10 to
    // 3 x 17.
    const QImage exact = XmlImage::resizeImageToSize(lq::GraphicsImage(solidImage(10, 10, Qt::red)), lq::Size(3, 17)).toQImage();
    EXPECT_EQ(exact.size(), QSize(3, 17));
    EXPECT_TRUE(near(exact.pixelColor(1, 8), Qt::red, 1));

    LogCapture log;
    // A null image has zero width and height; resizing it to a limit throws lq::Exception, and a
    // log line naming the division by zero goes with the throw.
    EXPECT_THROW(XmlImage::resizeImageToLimitSize(lq::GraphicsImage(), lq::Size(10, 10)), lq::Exception);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Catch:XmlImage resizeImage:toLimitSize: Divide By 0: width or height = 0")))
        << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST(XmlImage, DrawsWithShapeBorderAndShadow)
{
    const QColor blue(0, 0, 255), red(255, 0, 0), white(255, 255, 255);
    // A darker probe only asks that red fall below 235, meaning the white target was shaded,
    // without fixing the shadow's colour.
    struct Probe {
        QPoint at;
        QColor colour;   // expected colour, unless darker is set
        bool darker = false;
    };
    struct Case {
        const char* what;
        // The raw kind number: as the case names use it, 0 is the rectangle, 1 the oval, and 12 a
        // value no kind has.
        int shape;
        bool useShape;
        int border;
        bool shadow;
        std::vector<Probe> probes;
    };
    // A 100 x 100 blue picture drawn at (10, 10) into a white 120 x 120 image.
    const std::vector<Case> cases = {
        { "oval", 1, true, 0, false, { { QPoint(12, 12), white }, { QPoint(60, 60), blue }, { QPoint(98, 98), white } } },
        { "oval with a red border", 1, true, 4, false,
          { { QPoint(11, 60), red }, { QPoint(60, 11), red }, { QPoint(108, 60), red }, { QPoint(60, 60), blue },
            { QPoint(12, 12), white }, { QPoint(8, 60), white } } },
        { "oval with a drop shadow", 1, true, 0, true,
          { { QPoint(98, 98), white, true }, { QPoint(60, 113), white, true }, { QPoint(60, 60), blue },
            { QPoint(12, 12), white } } },
        { "rectangle with a drop shadow", 0, true, 0, true,
          { { QPoint(112, 60), white, true }, { QPoint(60, 112), white, true }, { QPoint(5, 60), white } } },
        { "no shape: no clip, no border, no shadow", 1, false, 4, true,
          { { QPoint(12, 12), blue }, { QPoint(11, 60), blue }, { QPoint(98, 98), blue }, { QPoint(113, 60), white },
            { QPoint(60, 113), white } } },
        { "an unknown shape draws unclipped", 12, true, 4, true,
          { { QPoint(12, 12), blue }, { QPoint(11, 60), blue }, { QPoint(60, 113), white } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto picture = XmlImage::createFromImage(lq::GraphicsImage(solidImage(100, 100, blue)));
        picture->shape()->setShape(static_cast<XmlShape::ShapeKind>(c.shape));
        picture->setUseShape(c.useShape);
        picture->setBorderColor(lq::Colour(1, 0, 0));
        picture->setBorderWidth(c.border);
        picture->setDropShadow(c.shadow);
        // The picture covers 10 to 109 of the 120 x 120 target, which leaves a 10-pixel white
        // margin on each side for the border and shadow probes.
        const QImage drawn = render(*picture, QSize(120, 120), QPointF(10, 10));
        for (const Probe& probe : c.probes) {
            const QColor actual = drawn.pixelColor(probe.at);
            if (probe.darker)
                EXPECT_LT(actual.red(), 235) << probe.at.x() << "," << probe.at.y() << " " << describe(actual);
            else
                EXPECT_TRUE(near(actual, probe.colour)) << probe.at.x() << "," << probe.at.y() << " " << describe(actual);
        }
    }
}

TEST(XmlImage, DrawsTheCropAndItsSurroundings)
{
    // Top half red, bottom half blue; the crop takes the top half.
    auto picture = XmlImage::createFromImage(lq::GraphicsImage(halves(40, 40, Qt::red, Qt::blue, QImage::Format_ARGB32)));
    picture->setCrop(lq::Rect(0, 0, 40, 20));
    // Outside crop mode only the crop is drawn, so the bottom half shows the white target.
    QImage drawn = render(*picture, QSize(40, 40));
    EXPECT_TRUE(near(drawn.pixelColor(20, 10), Qt::red));
    EXPECT_TRUE(near(drawn.pixelColor(20, 30), Qt::white));

    // In crop mode the rest shows faded.
    picture->setShowCrop(true);
    drawn = render(*picture, QSize(40, 40));
    EXPECT_TRUE(near(drawn.pixelColor(20, 10), Qt::red));
    // (153, 153, 255) is what blue drawn at 40% opacity over white gives: 255 x 0.6 = 153 in red
    // and green.
    EXPECT_TRUE(near(drawn.pixelColor(20, 30), QColor(153, 153, 255), 3)) << describe(drawn.pixelColor(20, 30));

    // With the background filled first, the bounding rectangle takes its colour.
    picture->setShowCrop(false);
    picture->setFillBkgnd(true);
    picture->setBackgroundColor(lq::Colour(0, 1, 0));
    picture->shape()->setShape(XmlShape::ShapeKind::Oval);
    drawn = render(*picture, QSize(40, 40));
    // (1, 1) lies inside the bounding rectangle but outside the oval, so green there shows the
    // fill covers the whole bounding rectangle. (20, 30), outside the crop, stays white.
    EXPECT_TRUE(near(drawn.pixelColor(1, 1), Qt::green));
    EXPECT_TRUE(near(drawn.pixelColor(20, 30), Qt::white));
}

TEST(XmlImage, DrawsThroughTheFiltersOnlyWhenAsked)
{
    // Saturation -1 turns pure red into its luma, 0.299 x 255 = 76.2, which is why this grey is
    // the sign that the filters ran.
    const QColor grey(76, 76, 76);
    struct Case {
        const char* what;
        bool inCanvas, useFilter, testMode;
        QColor expected;
    };
    const std::vector<Case> cases = {
        { "canvas asks, preview shown", true, true, true, grey },
        { "layout tab selected", true, true, false, Qt::red },
        { "canvas does not ask", true, false, true, Qt::red },
        { "picture outside a canvas", false, true, true, Qt::red },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureInSite t;
        t.document.inTestMode = c.testMode;
        t.canvas->setUseFilter(c.useFilter);
        t.canvas->setSaturation(-1.0);
        if (!c.inCanvas)
            t.picture->setParent(t.site.get());
        t.picture->setImage(lq::GraphicsImage(solidImage(20, 20, Qt::red)));
        const QImage drawn = render(*t.picture, QSize(20, 20));
        EXPECT_TRUE(near(drawn.pixelColor(10, 10), c.expected, 1)) << describe(drawn.pixelColor(10, 10));
    }
}

TEST(XmlImage, FilteredPicturesStayUpright)
{
    // 32-bit pixels are read in place, 24-bit ones copied bottom row first;
    // both come out the right way up, cropped to the right half.
    for (QImage::Format format : { QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGB888 }) {
        SCOPED_TRACE(static_cast<int>(format));
        PictureInSite t;
        t.document.inTestMode = true;
        // Brightness adds 255 x brightness / 4, truncated, so 0.2 lifts the zero channels to 12;
        // highboost 0.5 also sharpens, which leaves the flat areas probed here as they are.
        t.canvas->setBrightness(0.2);
        t.canvas->setHighboost(0.5);
        t.picture->setImage(lq::GraphicsImage(halves(20, 20, Qt::red, Qt::blue, format)));
        const std::optional<lq::BitmapImageRep> rep = t.picture->image().bitmapRepresentation();
        ASSERT_TRUE(rep);
        // The bitmap keeps the source depth, 24 bits for RGB888 and 32 otherwise, so both reading
        // paths are exercised.
        EXPECT_EQ(rep->bitsPerPixel, format == QImage::Format_RGB888 ? 24 : 32);

        QImage drawn = render(*t.picture, QSize(20, 20));
        const QColor top = drawn.pixelColor(10, 4), bottom = drawn.pixelColor(10, 15);
        EXPECT_TRUE(near(top, QColor(255, 12, 12), 2)) << describe(top);
        EXPECT_TRUE(near(bottom, QColor(12, 12, 255), 2)) << describe(bottom);

        // Cropping to the bottom half must show filtered blue below and exact white above; rows
        // read upside down would put red there instead.
        t.picture->setCrop(lq::Rect(0, 10, 20, 10)); // the bottom half only
        drawn = render(*t.picture, QSize(20, 20));
        EXPECT_TRUE(near(drawn.pixelColor(10, 4), Qt::white, 0)) << describe(drawn.pixelColor(10, 4));
        EXPECT_TRUE(near(drawn.pixelColor(10, 15), QColor(12, 12, 255), 2)) << describe(drawn.pixelColor(10, 15));
    }
}

TEST(XmlImage, FilteredPictureTooSmallToSharpenIsDrawnUnsharpened)
{
    PictureInSite t;
    t.document.inTestMode = true;
    t.canvas->setHighboost(1.0);
    // The image is only two rows tall; at full highboost its pixels must still come out plain red.
    t.picture->setImage(lq::GraphicsImage(solidImage(10, 2, Qt::red)));
    const QImage drawn = render(*t.picture, QSize(10, 2));
    EXPECT_TRUE(near(drawn.pixelColor(5, 1), Qt::red, 1)) << describe(drawn.pixelColor(5, 1));
}

TEST(XmlImage, FilterStepsTakeTheCanvasSettings)
{
    // A 3 x 3 picture drawn at its own size through the filters: the centre
    // pixel shows what each setting did to it. The centre is grey 60 among
    // grey 50 (mean luma 460 / 9), or one colour all over.
    struct Case {
        const char* what;
        QColor centre, around;
        double highboost, brightness, contrast, saturation;
        QColor expected;
    };
    const QColor grey60(60, 60, 60), grey50(50, 50, 50), warm(200, 100, 50);
    // Saturation -1 replaces warm (200, 100, 50) by its luma: 0.299 x 200 + 0.587 x 100 + 0.114 x
    // 50 = 124.2, truncated to 124.
    const std::vector<Case> cases = {
        // Sharpened by a quarter of the amount: 60 x 3 - 0.25 x 400.
        { "sharpening by a quarter", grey60, grey50, 1.0, 0, 0, 0, QColor(80, 80, 80) },
        // 60 + 255 x 0.1, truncated.
        { "brightness only", grey60, grey50, 0, 0.4, 0, 0, QColor(85, 85, 85) },
        // (60 - 51.1) x 1.25 + 51.1, truncated.
        { "contrast only", grey60, grey50, 0, 0, 1.0, 0, QColor(62, 62, 62) },
        { "saturation only", warm, warm, 0, 0, 0, -1.0, QColor(124, 124, 124) },
        // All three 0: the colours are not recomputed (which would truncate
        // 200, 100, 50 to 199, 100, 49).
        { "no colour change", warm, warm, 0, 0, 0, 0, warm },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureInSite t;
        t.document.inTestMode = true;
        t.canvas->setHighboost(c.highboost);
        t.canvas->setBrightness(c.brightness);
        t.canvas->setContrast(c.contrast);
        t.canvas->setSaturation(c.saturation);
        // RGB32 keeps the 32-bit path; the centre pixel is replaced after the fill.
        QImage pixels = solidImage(3, 3, c.around, QImage::Format_RGB32);
        pixels.setPixelColor(1, 1, c.centre);
        t.picture->setImage(lq::GraphicsImage(pixels));
        // With the shape off, no clip, border or shadow touches the picture, so the centre pixel
        // is the filter output alone.
        t.picture->setUseShape(false);
        const QImage drawn = render(*t.picture, QSize(3, 3));
        // A tolerance of 0 pins each case to its exact truncated value.
        EXPECT_TRUE(near(drawn.pixelColor(1, 1), c.expected, 0)) << describe(drawn.pixelColor(1, 1));
    }
}
