/*
 * Draws a canvas's picture into the current graphics context. draw() paints the fill, then a faded
 * whole picture when the crop is shown, then the body clipped to the outline, with an optional
 * shadow, filter and border. drawIcon and drawPart draw single parts for icons and thumbnails.
 * Source rectangles are given in the whole picture's pixels and pass through imageRectForRect,
 * which maps them onto a picture decoded smaller; setPicture records a whole size only when it
 * differs from the image's size.
 */
#include "model/imaging/PictureDrawing.h"

#include "model/imaging/XmlImage.h"
#include "platform/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Shadow.h"

namespace {

// The shadow under a masked picture.
const lq::Shadow pictureShadow(10.0f, lq::Colour::black(), lq::Size(5.0f, -5.0f));

} // namespace

lq::Rect PictureDrawing::imageRectForRect(const lq::Rect& rect, const lq::GraphicsImage& image, const lq::Size& wholeSize)
{
    if (image.isNull() || wholeSize.width <= 0 || wholeSize.height <= 0)
        return rect;
    // A 1000-pixel-wide decode of a picture 4000 wide gives 0.25, turning (400, 0, 800, 600) into
    // (100, 0, 200, 150); an empty whole size leaves the rect as it is.
    const float sx = static_cast<float>(image.pixelsWide()) / wholeSize.width;
    const float sy = static_cast<float>(image.pixelsHigh()) / wholeSize.height;
    return lq::Rect(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy);
}

void PictureDrawing::setPicture(const lq::GraphicsImage& image, const lq::Size& size)
{
    picture = image;
    // An empty size marks a picture held at its whole size, so no rectangle is rescaled.
    wholeSize = image.isNull() || image.size() == size ? lq::Size() : size;
}

void PictureDrawing::draw() const
{
    lq::GraphicsContext* context = lq::GraphicsContext::current();
    if (!context)
        return;
    if (fill) {
        context->setColor(*fill);
        context->fillRect(fillRect);
    }
    if (showCrop) {
        const lq::Rect all = whole.integral();
        // The whole picture at 0.4 opacity under the body shows what the crop leaves out.
        picture.drawInRect(all, imageRectForRect(all, picture, wholeSize), lq::CompositingOperation::SourceOver, 0.4f);
    }

    context->setImageInterpolation(lq::ImageInterpolation::High);
    // This save keeps the outline's clip in force through the border and lifts it at the final
    // restore.
    context->saveGraphicsState();
    if (outline) {
        if (dropShadow) {
            // The inner save confines the shadow to the outline's fill, so the picture itself is
            // drawn without one.
            context->saveGraphicsState();
            context->setShadow(pictureShadow);
            context->setColor(shadowFill);
            outline->fill();
            context->restoreGraphicsState();
        }
        outline->addClip();
    }

    bool drawn = false;
    if (filter) {
        if (const std::optional<lq::BitmapImageRep> rep = picture.bitmapRepresentation()) {
            // Only 24- or 32-bit pixels go through the filter; other depths are logged and, like a
            // filter draw that fails, fall back to the plain draw below.
            if (rep->bitsPerPixel == 32 || rep->bitsPerPixel == 24)
                drawn = XmlImage::drawFilteredPixels(*rep, imageRectForRect(body, picture, wholeSize), body, filter->highboost,
                                                     filter->brightness, filter->contrast, filter->saturation);
            else
                lq::log(QStringLiteral("bits per pixel: %1").arg(rep->bitsPerPixel));
        }
    }
    if (!drawn) {
        const lq::Rect target = body.integral();
        picture.drawInRect(target, imageRectForRect(target, picture, wholeSize), lq::CompositingOperation::SourceOver, 1.0f);
    }

    if (outline && borderWidth != 0) {
        // The clip is still in force: only the inner half of the line shows.
        lq::BezierPath border = *outline;
        context->setColor(borderColor);
        border.setLineWidth(static_cast<float>(borderWidth));
        border.setLineCapStyle(lq::BezierPath::LineCap::Square);
        border.stroke();
    }
    context->restoreGraphicsState();
}

void PictureDrawing::drawIcon(const lq::Rect& box, const lq::Rect& bounding) const
{
    picture.drawInRect(box.integral(), imageRectForRect(bounding.integral(), picture, wholeSize), lq::CompositingOperation::SourceOver,
                       1.0f);
}

void PictureDrawing::drawPart(const lq::Rect& source, const lq::Rect& destination, const Filter& filter) const
{
    // The same fallback as draw(): a filter that cannot draw the pixels leaves the plain,
    // unfiltered draw.
    const lq::Rect area = imageRectForRect(source, picture, wholeSize);
    if (const std::optional<lq::BitmapImageRep> rep = picture.bitmapRepresentation()) {
        if (rep->bitsPerPixel == 32 || rep->bitsPerPixel == 24) {
            if (XmlImage::drawFilteredPixels(*rep, area, destination, filter.highboost, filter.brightness, filter.contrast,
                                             filter.saturation))
                return;
        } else {
            lq::log(QStringLiteral("bits per pixel: %1").arg(rep->bitsPerPixel));
        }
    }
    picture.drawInRect(destination.integral(), area, lq::CompositingOperation::SourceOver, 1.0f);
}
