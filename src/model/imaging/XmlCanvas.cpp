/*
 * Implements the canvas element: it owns one picture part, one list of drawn objects and one
 * watermark, reads and writes its attributes, and draws them in the order fill, picture, objects,
 * own watermark, then the page watermark of a CanvasHolder parent. The same framing drives both
 * immediate drawing into the current graphics context and DetachedCanvasImage values that capture
 * the picture's PictureDrawing and each part's detached drawing. Thumbnails are framed by the
 * stored offset, scale and aspect fields through calcThumbnailWithWidth; icons fit the picture's
 * bounding rectangle into a maximum size. A CanvasHolder parent forces the background fill, adds
 * its page watermark and decides whether thumbnails show the objects.
 */
#include "model/imaging/XmlCanvas.h"

#include "model/imaging/XmlDrawObject.h"
#include "model/imaging/XmlDrawObjects.h"
#include "model/imaging/XmlImage.h"
#include "model/imaging/XmlWatermark.h"
#include "model/imaging/CanvasHolder.h"
#include "model/files/XmlFiles.h"
#include "platform/Exception.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "platform/Strings.h"
#include "platform/ValueStrings.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

using namespace lq::literals;

namespace {

// Thumbnail offsets and scale are fractions of the free space, so 1.4 becomes 1 and -0.2 becomes
// 0.
float withinZeroAndOne(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Raises the context's interpolation to high while it lives, and sets it
// back to the default after.
class HighInterpolation {
public:
    explicit HighInterpolation(lq::GraphicsContext& context)
        : _context(context)
    {
        _context.setImageInterpolation(lq::ImageInterpolation::High);
    }
    ~HighInterpolation() { _context.setImageInterpolation(lq::ImageInterpolation::Default); }
    HighInterpolation(const HighInterpolation&) = delete;
    HighInterpolation& operator=(const HighInterpolation&) = delete;

private:
    lq::GraphicsContext& _context;
};

} // namespace

XmlCanvas::XmlCanvas(Key key)
    : XmlDraw(key)
    , _drawObjects(XmlDrawObjects::create())
    , _image(XmlImage::create())
    , _watermark(XmlWatermark::create())
{
    // The three parts are made here and replaced only by non-null ones in takePart, so later
    // members dereference them unchecked.
    _have_children = true;
    _drawObjects->setParent(this);
    _image->setParent(this);
    _watermark->setParent(this);
}

XmlCanvas::~XmlCanvas()
{
    // The parts may outlive the canvas in other hands; they must not point back at it.
    for (XmlBase* part : { static_cast<XmlBase*>(_image.get()), static_cast<XmlBase*>(_drawObjects.get()),
             static_cast<XmlBase*>(_watermark.get()) }) {
        if (part)
            part->setParent(nullptr);
    }
}

std::shared_ptr<XmlCanvas> XmlCanvas::create()
{
    return make<XmlCanvas>();
}

std::shared_ptr<XmlCanvas> XmlCanvas::createFromImage(const lq::GraphicsImage& image)
{
    return lq::classFrame("XmlCanvas +createFromImage:", [&] {
        std::shared_ptr<XmlCanvas> canvas = create();
        // Replaces the default picture part made by create; the old part loses its parent in
        // takePart.
        canvas->setImage(XmlImage::createFromImage(image));
        return canvas;
    });
}

QString XmlCanvas::elementName() const
{
    return QStringLiteral("IWcanvas");
}

// --- Element protocol -------------------------------------------------------------------------

void XmlCanvas::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        // A colour that does not parse becomes black rather than leaving the old value.
        if (key == u"backgroundcolor"_sv)
            setBackgroundColor(lq::stringToColor(value).value_or(lq::Colour::black()));
        else if (key == u"fillbackground"_sv)
            setFillBackground(lq::intValue(value));
        else if (key == u"toffsetx"_sv)
            setThumbOffsetX(lq::floatValue(value));
        else if (key == u"toffsety"_sv)
            setThumbOffsetY(lq::floatValue(value));
        else if (key == u"tscale"_sv)
            setThumbScale(lq::floatValue(value));
        else if (key == u"taspectx"_sv)
            setThumbAspectX(lq::floatValue(value));
        else if (key == u"taspecty"_sv)
            setThumbAspectY(lq::floatValue(value));
        // The filter values are stored as single-precision numbers.
        else if (key == u"highboost"_sv)
            setHighboost(lq::floatValue(value));
        else if (key == u"brightness"_sv)
            setBrightness(lq::floatValue(value));
        else if (key == u"contrast"_sv)
            setContrast(lq::floatValue(value));
        else if (key == u"saturation"_sv)
            setSaturation(lq::floatValue(value));
        else if (key == u"useFilter"_sv)
            setUseFilter(lq::intValue(value) != 0);
        else
            XmlDraw::setAttributeTo(key, value);
    });
}

void XmlCanvas::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        XmlDraw::appendAttributes(xml);
        xml += QStringLiteral(" backgroundcolor=\"%1\"").arg(lq::colorToString(_backgroundColor));
        // Writes what fillBackground() reports, so a canvas under a holder is written as filled
        // whatever its stored flag.
        xml += QString::asprintf(" fillbackground=\"%d\"", fillBackground());
        // Each prefix closes the previous value's quote and opens the next, e.g. ` toffsetx="0.5"
        // toffsety="0.25` and so on; the quote appended after the loop closes the last value.
        const std::pair<QStringView, double> numbers[] = {
            { u" toffsetx=\"", _thumbOffsetX }, { u"\" toffsety=\"", _thumbOffsetY }, { u"\" tscale=\"", _thumbScale },
            { u"\" taspectx=\"", _thumbAspectX }, { u"\" taspecty=\"", _thumbAspectY }, { u"\" highboost=\"", _highboost },
            { u"\" brightness=\"", _brightness }, { u"\" contrast=\"", _contrast }, { u"\" saturation=\"", _saturation },
        };
        for (const auto& [name, value] : numbers) {
            xml += name;
            lq::appendFixed(xml, value);
        }
        xml += QLatin1Char('"');
        xml += QString::asprintf(" useFilter=\"%d\"", useFilter() ? 1 : 0);
    });
}

bool XmlCanvas::canYouBeMyParent(XmlBase* child)
{
    // The picture, the callouts and the watermark are owned parts, never
    // children; of the rest only a file tree is taken.
    return lq::modelFrame(this, "canYouBeMyParent:", [&] {
        // Accepts only children that cast to XmlFiles.
        return XmlFiles::cast(child) != nullptr;
    });
}

QString XmlCanvas::writeXmlVorns()
{
    return lq::modelFrame(this, "writeXmlVorns", [&] {
        // The picture is always written; the watermark only when its placement is non-zero and the
        // objects only when there are any.
        QString xml = _image->createXml();
        if (_watermark->placement() != 0)
            xml += _watermark->createXml();
        if (_drawObjects->numberChildren() > 0)
            xml += _drawObjects->createXml();
        return xml;
    });
}

XmlBaseList XmlCanvas::ownedParts() const
{
    XmlBaseList parts { _image, _watermark, _drawObjects };
    parts.append(XmlDraw::ownedParts());
    return parts;
}

XmlBasePtr XmlCanvas::createChildFromTag(const QString& tag)
{
    return lq::modelFrame(this, "createChildFromTag:", [&]() -> XmlBasePtr {
        // Returns the existing parts so that reading fills them in place rather than replacing
        // them.
        if (tag == u"IWimage"_sv)
            return _image;
        if (tag == u"IWdrawobjects"_sv)
            return _drawObjects;
        if (tag == u"IWwatermark"_sv)
            return _watermark;
        return XmlDraw::createChildFromTag(tag);
    });
}

// --- Parts ------------------------------------------------------------------------------------

template <class Part>
void XmlCanvas::takePart(std::shared_ptr<Part>& slot, const std::shared_ptr<Part>& part)
{
    // A null part or the one already held changes nothing and marks no change.
    if (!part || part == slot)
        return;
    // The old part is cut loose before the new one takes this canvas as parent.
    slot->setParent(nullptr);
    slot = part;
    slot->setParent(this);
    docChanged();
}

void XmlCanvas::setImage(const std::shared_ptr<XmlImage>& image)
{
    lq::modelFrame(this, "setImage:", [&] { takePart(_image, image); });
}

void XmlCanvas::setDrawObjects(const std::shared_ptr<XmlDrawObjects>& drawObjects)
{
    lq::modelFrame(this, "setDrawObjects:", [&] { takePart(_drawObjects, drawObjects); });
}

void XmlCanvas::setWatermark(const std::shared_ptr<XmlWatermark>& watermark)
{
    lq::modelFrame(this, "setWatermark:", [&] { takePart(_watermark, watermark); });
}

void XmlCanvas::setBackgroundColor(const lq::Colour& colour)
{
    _backgroundColor = colour;
    docChanged();
}

int XmlCanvas::fillBackground() const
{
    // Any CanvasHolder parent makes the canvas filled regardless of the stored value.
    return holder() ? 1 : _fillBackground;
}

void XmlCanvas::setFillBackground(int fill)
{
    _fillBackground = fill;
    docChanged();
}

void XmlCanvas::bringObjectToTop(XmlDrawObject* object)
{
    lq::modelFrame(this, "bringObjectToTop:", [&] {
        const int index = _drawObjects->indexOfChild(object);
        if (index == NotFound)
            return;
        // The shared pointer keeps the object alive between removal and re-adding; appended last,
        // it is drawn after all others, on top.
        const XmlBasePtr held = _drawObjects->childAtIndex(index);
        _drawObjects->removeChildWithoutDeletingChildren(object);
        _drawObjects->addChild(held);
    });
}

void XmlCanvas::clearBalloons()
{
    lq::modelFrame(this, "clearBalloons", [&] { _drawObjects->removeAllChildren(); });
}

void XmlCanvas::reset()
{
    lq::modelFrame(this, "reset", [&] {
        _image->reset();
        clearBalloons();
        _watermark->reset();
        docChanged();
    });
}

// --- Thumbnail framing ------------------------------------------------------------------------

void XmlCanvas::setThumbOffsetX(float offset)
{
    _thumbOffsetX = withinZeroAndOne(offset);
    docChanged();
}

void XmlCanvas::setThumbOffsetY(float offset)
{
    _thumbOffsetY = withinZeroAndOne(offset);
    docChanged();
}

void XmlCanvas::setThumbScale(float scale)
{
    _thumbScale = withinZeroAndOne(scale);
    docChanged();
}

void XmlCanvas::setThumbAspectX(float aspect)
{
    // Keeping both aspects at 1 or more keeps the divisors in calcThumbnailWithWidth and
    // thumbnailFrameWidth non-zero.
    _thumbAspectX = std::max(aspect, 1.0f);
    docChanged();
}

void XmlCanvas::setThumbAspectY(float aspect)
{
    _thumbAspectY = std::max(aspect, 1.0f);
    docChanged();
}

// --- Drawing ----------------------------------------------------------------------------------

const CanvasHolder* XmlCanvas::holder() const
{
    // Only a parent that is a CanvasHolder counts; any other parent gives none.
    return dynamic_cast<const CanvasHolder*>(parent());
}

XmlWatermark* XmlCanvas::pageWatermark() const
{
    const CanvasHolder* owner = holder();
    return owner ? owner->pageWatermark() : nullptr;
}

void XmlCanvas::drawParts(bool withImage, bool filtered, bool fillAndWatermark)
{
    if (withImage) {
        lq::GraphicsContext* context = lq::GraphicsContext::current();
        // The background is filled only when the fill and watermark are wanted and
        // fillBackground() is 1, over the full bounds including shadow and objects.
        if (context && fillAndWatermark && fillBackground() == 1) {
            context->setColor(_backgroundColor);
            context->fillRect(boundingRect(lq::Rect()));
        }
        struct FilterFlag {
            bool& flag;
            ~FilterFlag() { flag = false; }
        } flag { _isInDrawWithFilter };
        // The flag is true only while the picture draws; FilterFlag's destructor clears it even if
        // the draw throws.
        _isInDrawWithFilter = filtered;
        _image->draw();
    }
    for (const XmlBasePtr& child : _drawObjects->children()) {
        XmlDrawObject* object = XmlDrawObject::cast(child.get());
        // Drawing stops at the first child that does not cast to a draw object.
        if (!object)
            break;
        // Without the picture, image-kind draw objects are left out as well.
        if (!withImage && XmlImage::cast(object))
            continue;
        object->draw();
    }
    // The canvas's own watermark is tied to the fill flag; the page watermark is drawn in every
    // case.
    if (fillAndWatermark)
        _watermark->draw();
    if (XmlWatermark* page = pageWatermark())
        page->draw();
}

void XmlCanvas::draw()
{
    lq::modelFrame(this, "draw", [&] { drawParts(true, false); });
}

void XmlCanvas::drawWithFilter()
{
    lq::modelFrame(this, "drawWithFilter", [&] { drawParts(true, true); });
}

void XmlCanvas::drawWithoutFillAndWatermark()
{
    lq::modelFrame(this, "drawWithoutFillAndWatermark", [&] { drawParts(true, false, false); });
}

void XmlCanvas::drawObjectsNoImage()
{
    lq::modelFrame(this, "drawObjectsNoImage", [&] { drawParts(false, false); });
}

lq::Rect XmlCanvas::boundingRect(const lq::Rect& rect)
{
    return lq::modelFrame(this, "boundingRect:", [&] {
        lq::Rect r = _image->boundingRect(rect);
        // A drop shadow widens the picture's rectangle by 10 on each side: 0,0,100,80 becomes
        // -10,-10,120,100.
        if (_image->dropShadow())
            r = r.inset(-10, -10);
        for (const XmlBasePtr& child : _drawObjects->children()) {
            if (XmlDrawObject* object = XmlDrawObject::cast(child.get()))
                r = object->boundingRect(r);
        }
        // The watermarks place themselves within the rectangle; they add nothing to it.
        _watermark->boundingRect(r);
        if (XmlWatermark* page = pageWatermark())
            page->boundingRect(r);
        return r;
    });
}

std::optional<DetachedCanvasImage> XmlCanvas::detachedImageWithLimitWidthAndLimitHeight(int limitW, int limitH)
{
    return lq::modelFrame(this, "detachedImageWithLimitWidth:andLimitHeight:", [&]() -> std::optional<DetachedCanvasImage> {
        // The bounds first: the watermarks draw within the frame they give them.
        const lq::Rect b = boundingRect(lq::Rect());
        int w = 0;
        int h = 0;
        // Empty bounds, a failing limitedSize or a zero result all give no image.
        if (b.width() <= 0 || b.height() <= 0 || !limitedSize(b, limitW, limitH, w, h) || w <= 0 || h <= 0)
            return std::nullopt;
        std::optional<std::vector<std::function<void()>>> over = detachedDrawingsOver();
        // If any part cannot supply a detached drawing, no detached image is made at all.
        if (!over)
            return std::nullopt;
        std::optional<lq::Colour> background;
        if (fillBackground() == 1)
            background = _backgroundColor;
        // The picture's drawing is taken now, on this thread; the image needs no further access to
        // the element.
        DetachedCanvasImage image(w, h, b, background, _image->drawing());
        image.setDrawingsOver(std::move(*over));
        return image;
    });
}

std::optional<std::vector<std::function<void()>>> XmlCanvas::detachedDrawingsOver()
{
    std::vector<std::function<void()>> drawings;
    const auto take = [&](XmlDraw& part) {
        std::function<void()> drawing = part.detachedDrawing();
        // An empty function means the part cannot be drawn detached.
        if (!drawing)
            return false;
        drawings.push_back(std::move(drawing));
        return true;
    };
    // As drawParts draws them.
    for (const XmlBasePtr& child : _drawObjects->children()) {
        XmlDrawObject* object = XmlDrawObject::cast(child.get());
        // Stops at the first non-object child, matching drawParts so both draw the same objects.
        if (!object)
            break;
        if (!take(*object))
            return std::nullopt;
    }
    if (!take(*_watermark))
        return std::nullopt;
    if (XmlWatermark* page = pageWatermark(); page && !take(*page))
        return std::nullopt;
    return drawings;
}

XmlDrawObject* XmlCanvas::objectAtPoint(const lq::Point& point)
{
    return lq::modelFrame(this, "objectAtPoint:", [&]() -> XmlDrawObject* {
        // A point counts as near when it lies in the 10-by-10 square centred on it, within 5 on
        // each axis.
        const auto near = [&](const lq::Point& p) { return lq::Rect(p.x - 5, p.y - 5, 10, 10).contains(point); };
        // Children are tested in drawing order, so the lowest hit object is returned, not the
        // topmost.
        for (int i = 0; i < _drawObjects->numberChildren(); ++i) {
            XmlDrawObject* object = XmlDrawObject::cast(_drawObjects->childAtIndex(i).get());
            if (!object)
                continue;
            if (object->bodyRect().contains(point) || (object->hasAnchorPoint() && near(object->anchorPoint()))
                || (object->hasTailPoint() && near(object->tailPoint())))
                return object;
        }
        return nullptr;
    });
}

// --- Thumbnails and icons ---------------------------------------------------------------------

lq::Rect XmlCanvas::calcThumbnailWithWidth(const lq::Rect& r, int W)
{
    return lq::modelFrame(this, "calcThumbnail:withWidth:", [&] {
        const float tw = static_cast<float>(W);
        lq::guardDivisor(_thumbAspectX, QStringLiteral("_thumbAspectX = 0"));
        // The frame's smallest size is W wide with the stored aspect: W 160 and aspect 4:3 give
        // 160 by 120.
        const float th = static_cast<float>(W) * _thumbAspectY / _thumbAspectX;
        lq::guardDivisor(th, QStringLiteral("thumb.height = 0"));
        const float ratio = tw / th;
        const float fullHeightWidth = r.height() * ratio;
        lq::guardDivisor(ratio, QStringLiteral("aspectRatio = 0"));
        const float fullWidthHeight = r.width() / ratio;
        // The largest frame of that aspect fitting r: for r 400 by 400 and ratio 4/3, 533 is not
        // less than 400, so it is 400 by 300.
        const lq::Size largest = r.width() > fullHeightWidth ? lq::Size(fullHeightWidth, r.height())
                                                              : lq::Size(r.width(), fullWidthHeight);
        const float s = thumbScale();
        // Scale 0 gives the smallest frame and 1 the largest, e.g. 0.5 gives 280 by 210 in that
        // example.
        const float width = (largest.width - tw) * s + tw;
        const float height = (largest.height - th) * s + th;
        // Offsets place the frame within the free space: offset 0.5 with widths 400 and 160 gives
        // x 120.
        const float x = r.x() + (r.width() - width) * _thumbOffsetX;
        const float y = r.y() + (r.height() - height) * _thumbOffsetY;
        // Rounding up can widen the frame by up to one unit on each side.
        return lq::Rect(std::ceil(x), std::ceil(y), std::ceil(width), std::ceil(height));
    });
}

void XmlCanvas::drawThumbNailWithWidthImageOnly(const lq::Rect& dest, int W, bool imageOnly)
{
    lq::modelFrame(this, "drawThumbNail:withWidth:imageOnly:", [&] {
        lq::GraphicsContext* context = lq::GraphicsContext::current();
        // Without a current context nothing is drawn.
        if (!context)
            return;
        const lq::Rect bounds = imageOnly ? _image->boundingRect(lq::Rect()) : boundingRect(lq::Rect());
        const lq::Rect frame = calcThumbnailWithWidth(bounds, W);
        // The saved state restores the clip and transform set below when the lambda returns, on
        // either path.
        lq::GraphicsContext::SavedState saved;
        HighInterpolation interpolation(*context);
        lq::guardDivisor(frame.width(), QStringLiteral("thumb.size.width = 0"));
        // Only the width sets the scale; dest is assumed to share the frame's aspect.
        const float scale = dest.width() / frame.width();
        context->setColor(_backgroundColor);
        context->fillRect(dest);

        if (imageOnly) {
            // The picture alone is drawn through the thumbnail filter without changing the
            // context's transform.
            _image->drawing().drawPart(frame.integral(), dest, thumbnailFilter());
            return;
        }
        context->clipToRect(dest);
        // Maps the frame's top-left corner to dest's top-left and scales the rest by dest.width /
        // frame.width.
        context->concat(QTransform::fromTranslate(-frame.x(), -frame.y()) * QTransform::fromScale(scale, scale)
                        * QTransform::fromTranslate(dest.x(), dest.y()));
        // Draws the whole canvas with the picture filtered, clipped to dest.
        drawWithFilter();
    });
}

lq::GraphicsImage XmlCanvas::createThumbnailWithSize(const lq::Size& size)
{
    return lq::modelFrame(this, "createThumbnailWithSize:", [&]() -> lq::GraphicsImage {
        // Empty sizes or bounds give a null image rather than drawing.
        if (size.width <= 0 || size.height <= 0)
            return lq::GraphicsImage();
        const bool imageOnly = thumbnailOfImageOnly();
        const lq::Rect bounds = boundingRect(lq::Rect());
        if (bounds.width() <= 0 || bounds.height() <= 0)
            return lq::GraphicsImage();
        lq::GraphicsImage thumbnail = lq::GraphicsImage::withSize(size);
        if (thumbnail.isNull())
            return thumbnail;
        {
            // The focus makes the thumbnail the current context only inside this block, so it ends
            // before the image is returned.
            lq::GraphicsImage::Focus focus(thumbnail);
            lq::guardDivisor(_thumbAspectY, QStringLiteral("_thumbAspect = 0"));
            drawThumbNailWithWidthImageOnly(lq::Rect(lq::Point(), size), thumbnailFrameWidth(), imageOnly);
        }
        return thumbnail;
    });
}

PictureDrawing::Filter XmlCanvas::thumbnailFilter() const
{
    // Copies the element's filter values; whether they are used is decided by the caller.
    return PictureDrawing::Filter { _highboost, _brightness, _contrast, _saturation };
}

std::optional<DetachedCanvasImage> XmlCanvas::detachedThumbnailWithSize(const lq::Size& size)
{
    return lq::modelFrame(this, "detachedThumbnailWithSize:", [&]() -> std::optional<DetachedCanvasImage> {
        // A zero height aspect yields nothing instead of reaching the division in
        // thumbnailFrameWidth.
        if (size.width <= 0 || size.height <= 0 || _thumbAspectY == 0)
            return std::nullopt;
        const bool imageOnly = thumbnailOfImageOnly();
        const lq::Rect bounds = boundingRect(lq::Rect());
        if (bounds.width() <= 0 || bounds.height() <= 0)
            return std::nullopt;
        // Picture-only thumbnails are framed within the picture's rectangle; full ones within the
        // whole canvas.
        const lq::Rect frame = calcThumbnailWithWidth(imageOnly ? _image->boundingRect(lq::Rect()) : bounds, thumbnailFrameWidth());
        if (frame.width() == 0)
            return std::nullopt;
        if (imageOnly)
            return DetachedCanvasImage::thumbnail(size, frame.integral(), _backgroundColor, _image->drawing(), thumbnailFilter());
        // The whole canvas drawn through the filters, as drawWithFilter draws it.
        std::optional<std::vector<std::function<void()>>> over = detachedDrawingsOver();
        if (!over)
            return std::nullopt;
        std::optional<lq::Colour> fill;
        if (fillBackground() == 1)
            fill = _backgroundColor;
        PictureDrawing picture;
        {
            struct FilterFlag {
                bool& flag;
                ~FilterFlag() { flag = false; }
            } flag { _isInDrawWithFilter };
            // The drawing is taken as during drawWithFilter, so it carries the filter; the flag is
            // cleared when the block ends.
            _isInDrawWithFilter = true;
            picture = _image->drawing();
        }
        // Both frame and bounds travel with the image so the detached drawing can map the canvas
        // into the thumbnail as drawThumbNailWithWidthImageOnly does.
        DetachedCanvasImage image = DetachedCanvasImage::canvasThumbnail(size, frame, _backgroundColor, bounds, fill, std::move(picture));
        image.setDrawingsOver(std::move(*over));
        return image;
    });
}

bool XmlCanvas::thumbnailOfImageOnly() const
{
    const CanvasHolder* owner = holder();
    // Objects appear in thumbnails only under a holder whose showObjects() is true.
    return !(owner && owner->showObjects());
}

int XmlCanvas::thumbnailFrameWidth() const
{
    // The frame is 120 high for aspects no wider than 4:3: 4:3 gives 160 wide, 1:1 gives 120 and
    // 3:4 gives 90; wider aspects such as 16:9 stay 160 wide.
    return _thumbAspectY / _thumbAspectX <= 0.75f ? 160 : static_cast<int>(120.0f * _thumbAspectX / _thumbAspectY);
}

double XmlCanvas::scaleOfThumbnailWithSize(const lq::Size& size)
{
    return lq::modelFrame(this, "scaleOfThumbnailWithSize:", [&] {
        // The aspect is kept at 1 or more, so the frame always has a width.
        const lq::Rect bounds = thumbnailOfImageOnly() ? _image->boundingRect(lq::Rect()) : boundingRect(lq::Rect());
        if (size.width <= 0 || size.height <= 0 || bounds.width() <= 0 || bounds.height() <= 0)
            return 1.0;
        const lq::Rect frame = calcThumbnailWithWidth(bounds, thumbnailFrameWidth());
        if (frame.width() <= 0 || frame.height() <= 0)
            return 1.0;
        // The larger of the two ratios, so the frame covers the size in both directions: frame 160
        // by 120 and size 320 by 200 give 2.
        return std::max(size.width / static_cast<double>(frame.width()), size.height / static_cast<double>(frame.height()));
    });
}

double XmlCanvas::scaleOfIconImageWithMaxSize(const lq::Size& max)
{
    return lq::modelFrame(this, "scaleOfIconImageWithMaxSize:", [&] {
        const lq::Rect b = _image->boundingRect(lq::Rect());
        if (max.width <= 0 || max.height <= 0 || b.width() <= 0 || b.height() <= 0)
            return 1.0;
        // The smaller ratio, so the picture fits within the maximum.
        return std::min(max.width / static_cast<double>(b.width()), max.height / static_cast<double>(b.height()));
    });
}

void XmlCanvas::drawIconImageBoundingImageOnly(const lq::Size& size, const lq::Rect& bounding, bool imageOnly)
{
    lq::modelFrame(this, "drawIconImage:bounding:imageOnly:", [&] {
        lq::GraphicsContext* context = lq::GraphicsContext::current();
        if (!context)
            return;
        lq::GraphicsContext::SavedState saved;
        HighInterpolation interpolation(*context);
        lq::guardDivisor(bounding.width(), QStringLiteral("bounding.size.width = 0"));
        // The scale comes from the width alone; callers pass a size of the bounding's aspect, as
        // iconSizeWithMaxSize gives.
        const float scale = size.width / bounding.width();
        const lq::Rect box(lq::Point(), size);
        context->setColor(_backgroundColor);
        context->fillRect(box);
        if (imageOnly) {
            _image->drawing().drawIcon(box, bounding);
            return;
        }
        context->clipToRect(box);
        // Maps the bounding's top-left corner to the icon's origin at that scale.
        context->concat(QTransform::fromTranslate(-bounding.x(), -bounding.y()) * QTransform::fromScale(scale, scale));
        draw();
    });
}

std::optional<lq::Size> XmlCanvas::iconSizeWithMaxSize(const lq::Size& max, const lq::Rect& b)
{
    if (max.width <= 0 || max.height <= 0 || b.width() <= 0 || b.height() <= 0)
        return std::nullopt;
    lq::Size size = max;
    // Shrinks one side to keep b's aspect: max 100 by 100 and b 200 by 100 give 100 by 50; b 100
    // by 200 gives 50 by 100.
    if (max.width >= max.height * b.width() / b.height())
        size.width = std::ceil(b.width() * max.height / b.height());
    else
        size.height = std::ceil(b.height() * max.width / b.width());
    return size;
}

std::optional<DetachedCanvasImage> XmlCanvas::detachedIconImageWithMaxSize(const lq::Size& max)
{
    return lq::modelFrame(this, "detachedIconImageWithMaxSize:", [&]() -> std::optional<DetachedCanvasImage> {
        const lq::Rect b = _image->boundingRect(lq::Rect());
        const std::optional<lq::Size> size = iconSizeWithMaxSize(max, b);
        if (!size)
            return std::nullopt;
        // Icons show the picture alone, with no objects or watermark.
        return DetachedCanvasImage::icon(*size, b, _backgroundColor, _image->drawing());
    });
}

lq::GraphicsImage XmlCanvas::createIconImageWithMaxSize(const lq::Size& max)
{
    return lq::modelFrame(this, "createIconImageWithMaxSize:", [&]() -> lq::GraphicsImage {
        const lq::Rect b = _image->boundingRect(lq::Rect());
        const std::optional<lq::Size> fitted = iconSizeWithMaxSize(max, b);
        if (!fitted)
            return lq::GraphicsImage();
        const lq::Size size = *fitted;
        lq::GraphicsImage icon = lq::GraphicsImage::withSize(size);
        if (icon.isNull())
            return icon;
        {
            lq::GraphicsImage::Focus focus(icon);
            // Icons made here always use the picture-only path.
            drawIconImageBoundingImageOnly(size, b, true);
        }
        return icon;
    });
}
