#include "model/imaging/XmlImage.h"

#include "model/imaging/BitmapRoutines.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlShape.h"
#include "model/core/DocumentBase.h"
#include "platform/Exception.h"
#include "platform/ExceptionFrame.h"
#include "platform/Image.h"
#include "platform/Strings.h"
#include "platform/ValueStrings.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

using namespace lq::literals;

namespace {

// Frees the bitmaps of one filtered drawing, whatever way it ends.
struct Bitmaps {
    // The bitmap that holds the whole image, either wrapped in place or copied.
    bitmap* source = nullptr;
    // The cropped region of source, taken before resampling.
    bitmap* view = nullptr;
    // The bitmap that is resampled, sharpened and adjusted, and finally drawn.
    bitmap* current = nullptr;
    // Frees current first and source last, because view is cut from source. Any early return from
    // drawFilteredPixels therefore frees only the bitmaps it has made so far.
    ~Bitmaps()
    {
        bitmap_free(current, 0);
        bitmap_free(view, 0);
        bitmap_free(source, 0);
    }
};

} // namespace

XmlImage::XmlImage(Key key)
    : XmlDrawObject(key)
    , _shape(XmlShape::create())
{
    // Unlike the callouts, the picture carries no text.
    setHaveContent(false);
    // The shape is parented to the picture it belongs to. The destructor and setShape undo this
    // parenting.
    _shape->setParent(this);
    // Sets the initial crop, border width and shadow, and marks the document changed.
    reset();
}

XmlImage::~XmlImage()
{
    // The shape is held by a shared pointer and may outlive the picture, so its parent link is
    // cleared here.
    if (_shape)
        _shape->setParent(nullptr);
}

std::shared_ptr<XmlImage> XmlImage::create()
{
    return make<XmlImage>();
}

std::shared_ptr<XmlImage> XmlImage::createFromImage(const lq::GraphicsImage& image)
{
    return lq::classFrame("XmlImage +createFromImage:", [&] {
        std::shared_ptr<XmlImage> picture = create();
        // setImage makes the body the image's pixel rectangle, for example {0, 0, 640, 480} for a
        // 640 by 480 image.
        picture->setImage(image);
        return picture;
    });
}

QString XmlImage::elementName() const
{
    return QStringLiteral("IWimage");
}

// --- Element protocol -------------------------------------------------------------------------

void XmlImage::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        // Unknown keys fall through to XmlDrawObject. A border colour that does not parse becomes
        // black. indata is only recorded here; the decoding happens in postload.
        if (key == u"crop"_sv)
            setCrop(lq::stringToRect(value));
        else if (key == u"bordercolor"_sv)
            setBorderColor(lq::stringToColor(value).value_or(lq::Colour::black()));
        else if (key == u"borderwidth"_sv)
            setBorderWidth(lq::intValue(value));
        else if (key == u"dropshadow"_sv)
            setDropShadow(lq::intValue(value) != 0);
        else if (key == u"indata"_sv)
            _indata = lq::intValue(value);
        else
            XmlDrawObject::setAttributeTo(key, value);
    });
}

void XmlImage::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        // The base attributes come first, and the picture's own attributes follow them in a fixed
        // order.
        XmlDrawObject::appendAttributes(xml);
        xml += QStringLiteral(" crop=\"%1\"").arg(lq::rectToString(_crop));
        xml += QStringLiteral(" bordercolor=\"%1\"").arg(lq::colorToString(_borderColor));
        xml += QString::asprintf(" borderwidth=\"%d\"", _borderWidth);
        xml += QString::asprintf(" dropshadow=\"%d\"", _dropShadow ? 1 : 0);
    });
}

QString XmlImage::writeXmlVorns()
{
    return lq::modelFrame(this, "writeXmlVorns", [&]() -> QString {
        // Without a shape the nested XML is empty.
        return _shape ? _shape->createXml() : QString();
    });
}

XmlBaseList XmlImage::ownedParts() const
{
    // The mask shape comes before the base class's parts.
    XmlBaseList parts;
    if (_shape)
        parts.append(_shape);
    parts.append(XmlDrawObject::ownedParts());
    return parts;
}

XmlBasePtr XmlImage::createChildFromTag(const QString& tag)
{
    return lq::modelFrame(this, "createChildFromTag:", [&]() -> XmlBasePtr {
        // With no shape, an "IWshape" tag is handled by the base class like any other tag.
        if (tag == u"IWshape"_sv && _shape)
            return _shape;
        return XmlDrawObject::createChildFromTag(tag);
    });
}

void XmlImage::postload()
{
    lq::modelFrame(this, "postload", [&] {
        // The element's data is decoded before the base postload runs, so the base sees the
        // image's body rectangle.
        if (_indata != 0)
            setImageData(data());
        XmlDrawObject::postload();
    });
}

// --- The picture ------------------------------------------------------------------------------

lq::GraphicsImage XmlImage::image()
{
    return lq::modelFrame(this, "image", [&] {
        // The decoding is done lazily, and only while no image is held. Once an image is set, the
        // data is not read again.
        if (_image.isNull() && _indata != 0)
            setImageData(data());
        return _image;
    });
}

void XmlImage::setImage(const lq::GraphicsImage& image)
{
    lq::modelFrame(this, "setImage:", [&] {
        _image = image;
        // Clearing _wholeSize makes the picture no longer reduced, even when the new image is
        // null.
        _wholeSize = lq::Size();
        if (_image.isNull())
            return;
        // One point of the image is one pixel.
        _objectBodyRect = lq::Rect(0, 0, static_cast<float>(_image.pixelsWide()), static_cast<float>(_image.pixelsHigh()));
        docChanged();
    });
}

void XmlImage::setPictureSize(const lq::Size& size)
{
    lq::modelFrame(this, "setPictureSize:", [&] {
        const lq::Rect body(0, 0, size.width, size.height);
        // An unchanged size leaves the document's change mark alone.
        if (body == _objectBodyRect)
            return;
        _objectBodyRect = body;
        docChanged();
    });
}

void XmlImage::setReducedImage(const lq::GraphicsImage& image, const lq::Size& wholeSize)
{
    lq::modelFrame(this, "setReducedImage:wholeSize:", [&] {
        // Without a usable whole size, or when the image already is that size, this behaves
        // exactly like setImage. Example: a 250 by 200 image with a whole size of 1000 by 800
        // gives the body {0, 0, 1000, 800}, and isReduced() becomes true.
        if (image.isNull() || wholeSize.width <= 0 || wholeSize.height <= 0 || image.size() == wholeSize) {
            setImage(image);
            return;
        }
        _image = image;
        _wholeSize = wholeSize;
        _objectBodyRect = lq::Rect(lq::Point(), wholeSize);
        docChanged();
    });
}

bool XmlImage::isReduced() const
{
    return !_image.isNull() && _wholeSize.width > 0 && _wholeSize.height > 0;
}

lq::Rect XmlImage::imageRectForRect(const lq::Rect& rect) const
{
    return PictureDrawing::imageRectForRect(rect, _image, _wholeSize);
}

void XmlImage::setImageData(const QByteArray& data)
{
    lq::modelFrame(this, "setImageData:", [&] {
        // A decoded image is always full size, so any reduction is dropped first.
        _wholeSize = lq::Size();
        QList<QImage> decoded = lq::decodeImageRepresentations(data);
        // When decoding fails, the body rectangle and the change mark stay as they were.
        if (decoded.isEmpty()) {
            _image = lq::GraphicsImage();
            return;
        }
        // Handed over, not shared: the picture's pixels are brought into
        // their layout in place rather than in a copy.
        _image = lq::GraphicsImage(std::move(decoded.first()));
        _objectBodyRect = lq::Rect(0, 0, static_cast<float>(_image.pixelsWide()), static_cast<float>(_image.pixelsHigh()));
        docChanged();
    });
}

void XmlImage::setCrop(const lq::Rect& crop)
{
    // setStored receives the crop rounded to whole pixels.
    setStored(_crop, crop.integral(), "setCrop:");
}

lq::Rect XmlImage::storedBodyRect() const
{
    return _objectBodyRect;
}

lq::Rect XmlImage::bodyRect() const
{
    // Example: the crop {-10, -10, 100, 100} on the body {0, 0, 640, 480} gives {0, 0, 90, 90}.
    // The default zero crop, or a crop lying outside the body, gives the whole body.
    const lq::Rect visible = _crop.intersected(_objectBodyRect);
    if (visible.isZero() || visible.isEmpty())
        return _objectBodyRect;
    return visible;
}

void XmlImage::setShape(const std::shared_ptr<XmlShape>& shape)
{
    lq::modelFrame(this, "setShape:", [&] {
        // The old shape is released before the new one is parented, so only the current shape
        // points back to this picture.
        if (_shape)
            _shape->setParent(nullptr);
        _shape = shape;
        if (_shape)
            _shape->setParent(this);
        docChanged();
    });
}

void XmlImage::setBorderColor(const lq::Colour& colour)
{
    setStored(_borderColor, colour, "setBorderColor:");
}

void XmlImage::setBorderWidth(int width)
{
    setStored(_borderWidth, width, "setBorderWidth:");
}

void XmlImage::setDropShadow(bool shadow)
{
    setStored(_dropShadow, shadow, "setDropShadow:");
}

void XmlImage::setUseShape(bool use)
{
    setStored(_useShape, use, "setUseShape:");
}

void XmlImage::reset()
{
    // Only the crop, the border width and the drop shadow are reset. The border colour, the shape
    // and useShape keep their values.
    _crop = lq::Rect();
    _borderWidth = 0;
    _dropShadow = false;
    docChanged();
}

// --- Drawing ----------------------------------------------------------------------------------

void XmlImage::draw()
{
    lq::modelFrame(this, "draw", [&] {
        if (lq::GraphicsContext::current())
            drawing().draw();
    });
}

std::function<void()> XmlImage::detachedDrawing()
{
    // The PictureDrawing is copied into the function when it is made, so later edits do not change
    // what it draws.
    return lq::modelFrame(this, "detachedDrawing", [&] { return std::function<void()>([drawing = drawing()] { drawing.draw(); }); });
}

PictureDrawing XmlImage::drawing()
{
    return lq::modelFrame(this, "drawing", [&] {
        PictureDrawing drawing;
        // Calls image() rather than reading _image, so embedded data that has not been decoded yet
        // is decoded first.
        drawing.picture = image();
        // A zero whole size tells the drawing that the image is not reduced.
        drawing.wholeSize = isReduced() ? _wholeSize : lq::Size();
        drawing.whole = _objectBodyRect;
        if (_fillBkgnd) {
            drawing.fill = backgroundColor();
            drawing.fillRect = boundingRect(lq::Rect());
        }
        drawing.showCrop = _showCrop;
        const lq::Rect r = bodyRect();
        drawing.body = r;
        // The shape is built with y growing upwards; mirrored onto r it
        // stands upright in the y-down context.
        if (_useShape && _shape)
            drawing.outline = _shape->makePathWithWidthAndHeight(static_cast<int>(r.width()), static_cast<int>(r.height()));
        // The shape is first flipped vertically and then moved. Example: for r = {10, 20, 100,
        // 50}, the shape's point (0, 0) lands at (10, 70) and its point (0, 50) at (10, 20).
        if (drawing.outline)
            drawing.outline->transformUsingAffineTransform(QTransform::fromScale(1, -1)
                                                           * QTransform::fromTranslate(r.x(), r.y() + r.height()));
        drawing.dropShadow = _dropShadow;
        drawing.shadowFill = backgroundColor();
        drawing.borderWidth = _borderWidth;
        drawing.borderColor = _borderColor;
        // Only a picture in a canvas is drawn through filters; the picture of
        // a theme's background image never is.
        const XmlCanvas* canvas = XmlCanvas::cast(parent());
        // Filters are set only when the parent is a canvas that uses them and the owning document
        // is in test mode. Otherwise drawing.filter keeps its default.
        if (canvas && canvas->useFilter()) {
            DocumentBase* document = myDocument();
            if (document && document->testMode())
                drawing.filter = PictureDrawing::Filter { canvas->highboost(), canvas->brightness(), canvas->contrast(),
                                                          canvas->saturation() };
        }
        return drawing;
    });
}

bool XmlImage::drawFilteredPixels(const lq::BitmapImageRep& rep, const lq::Rect& source, const lq::Rect& destination,
                                  double highboost, double brightness, double contrast, double saturation)
{
    lq::GraphicsContext* context = lq::GraphicsContext::current();
    // A missing context, missing pixels or any other pixel depth returns false, and nothing is
    // drawn.
    if (!context || !rep.bitmapData || (rep.bitsPerPixel != 32 && rep.bitsPerPixel != 24))
        return false;
    const lq::Rect area = source.integral();
    const int x = static_cast<int>(area.x());
    const int y = static_cast<int>(area.y());
    const int w = static_cast<int>(area.width());
    const int h = static_cast<int>(area.height());
    const lq::Rect target = destination.integral();
    const int targetW = static_cast<int>(target.width());
    const int targetH = static_cast<int>(target.height());
    const bool wide = rep.bitsPerPixel == 32;

    Bitmaps bitmaps;
    int row = 0;
    if (wide) {
        // The image's own pixels, read in place, top row first. The routines
        // only read a source bitmap.
        bitmaps.source = bitmap_wrap(const_cast<uint8_t*>(rep.bitmapData), rep.pixelsWide, rep.pixelsHigh, rep.bytesPerRow);
        row = y;
    } else {
        // A copy, bottom row first.
        bitmaps.source = bitmap_from_rgb(rep.bitmapData, rep.pixelsWide, rep.pixelsHigh, rep.bytesPerRow);
        // Because the copy starts with the bottom row, the crop row is counted from the bottom.
        // Example: an image 480 pixels high with y = 100 and h = 200 gives row 180.
        row = rep.pixelsHigh - h - y;
    }
    if (!bitmaps.source)
        return false;
    bitmaps.view = bitmap_crop(bitmaps.source, row, x, w, h);
    if (!bitmaps.view)
        return false;
    bitmaps.current = bitmap_alloc(targetW, targetH);
    if (!bitmaps.current)
        return false;
    // The cropped pixels are scaled to the destination's whole-pixel width and height.
    bitmap_resample(bitmaps.view, bitmaps.current);

    if (highboost != 0) {
        // A bitmap too small to sharpen is drawn as it is.
        if (bitmap* sharpened = bitmap_sharpen(bitmaps.current, highboost * 0.25)) {
            bitmap_free(bitmaps.current, 0);
            bitmaps.current = sharpened;
        }
    }
    if (brightness != 0 || contrast != 0 || saturation != 0)
        bitmap_adjust(bitmaps.current, brightness, contrast, saturation);

    const QImage pixels = bitmap_to_cgimage(bitmaps.current);
    if (wide) {
        context->drawImage(pixels, destination, lq::Rect(), lq::CompositingOperation::SourceOver, 1.0f);
    } else {
        // Bottom row first: drawn mirrored about the destination's middle, it stands upright.
        lq::GraphicsContext::SavedState saved;
        // This maps y to 2·dy + dh − y, which swaps the destination's top and bottom edges. The
        // saved state restores the context's transform when this scope ends.
        context->concat(QTransform(1, 0, 0, -1, 0, 2.0 * destination.y() + destination.height()));
        context->drawImage(pixels, destination, lq::Rect(), lq::CompositingOperation::SourceOver, 1.0f);
    }
    return true;
}

// --- Image operations -------------------------------------------------------------------------

lq::GraphicsImage XmlImage::resizeImageToSize(const lq::GraphicsImage& image, const lq::Size& size)
{
    return lq::classFrame("XmlImage resizeImage:toSize", [&] { return image.resizedTo(size); });
}

lq::GraphicsImage XmlImage::resizeImageToLimitSize(const lq::GraphicsImage& image, const lq::Size& limit)
{
    return lq::classFrame("XmlImage resizeImage:toLimitSize:", [&] {
        const lq::Size size = image.size();
        // A width or height below one pixel also truncates to zero and raises an error.
        if (static_cast<int>(size.width) == 0 || static_cast<int>(size.height) == 0)
            lq::raise(QStringLiteral("Divide By 0"), QStringLiteral("width or height = 0"));
        return image.resizedTo(limitedSize(size, limit));
    });
}

lq::Size XmlImage::limitedSize(const lq::Size& size, const lq::Size& limit)
{
    int w = static_cast<int>(size.width);
    int h = static_cast<int>(size.height);
    // Each limit is applied in turn, and the sizes are truncated to whole pixels. Example: 4000 by
    // 3000 with a 1000 by 1000 limit gives 1000 by 750. Example: 1000 by 3000 with the same limit
    // gives 333 by 1000.
    if (w > limit.width) {
        h = static_cast<int>(static_cast<double>(limit.width) * h / w);
        w = static_cast<int>(limit.width);
    }
    // h can only reach zero here if the first step truncated it to zero. guardDivisor is called
    // before the division.
    if (h > limit.height) {
        lq::guardDivisor(h, QStringLiteral("width or height = 0"));
        w = static_cast<int>(static_cast<double>(limit.height) * w / h);
        h = static_cast<int>(limit.height);
    }
    return lq::Size(static_cast<float>(w), static_cast<float>(h));
}

lq::GraphicsImage XmlImage::rotateImageDegrees(const lq::GraphicsImage& image, int degrees)
{
    return lq::classFrame("XmlImage rotateImage:degrees:", [&] { return image.rotatedBy(degrees); });
}

lq::Rect XmlImage::rectTurnedBy(const lq::Rect& rect, const lq::Size& size, int degrees)
{
    if (rect.isZero())
        return rect;
    // The picture's top left corner goes to the top right (90), the bottom
    // left (-90) or the bottom right (half a turn).
    if (degrees == 90)
        return lq::Rect(size.height - rect.maxY(), rect.x(), rect.height(), rect.width());
    if (degrees == -90)
        return lq::Rect(rect.y(), size.width - rect.maxX(), rect.height(), rect.width());
    // Any value other than 90 or -90 is treated as a half turn, matching rotateImageDegrees.
    return lq::Rect(size.width - rect.maxX(), size.height - rect.maxY(), rect.width(), rect.height());
}
