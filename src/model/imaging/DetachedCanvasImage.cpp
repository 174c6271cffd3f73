/*
 * Makes canvas images away from the model. Each factory sets one optional that picks the kind of
 * image: an image already made, an icon, a picture thumbnail, a whole-canvas thumbnail, or else
 * the plain canvas drawing. draw() checks them in that order. When a stored file is set, draw()
 * first reads and decodes the file, through the shared decodes when they are set. It answers no
 * image if the header size of the file differs from the known size. drawFramed() then puts that
 * result into the frame that setFrame gave, and an atomic counter counts the calls to
 * decodeStoredPicture.
 */
#include "model/imaging/DetachedCanvasImage.h"

#include "model/imaging/StoredPictureDecodes.h"
#include "model/imaging/XmlDraw.h"
#include "platform/ConfinedFolder.h"
#include "platform/Image.h"
#include "platform/graphics/GraphicsContext.h"

#include <atomic>
#include <cmath>
#include <utility>

namespace {

// Atomic because draw(), and so decodeStoredPicture, may run on several threads at once;
// storedPicturesDecoded() reads it.
std::atomic<qint64> decodedPictures { 0 };

} // namespace

DetachedCanvasImage::DetachedCanvasImage(int width, int height, const lq::Rect& bounds,
                                         const std::optional<lq::Colour>& background, PictureDrawing picture)
    : _width(width)
    , _height(height)
    , _bounds(bounds)
    , _background(background)
    , _picture(std::move(picture))
{
}

DetachedCanvasImage DetachedCanvasImage::thumbnail(const lq::Size& size, const lq::Rect& source, const lq::Colour& background,
                                                   PictureDrawing picture, const PictureDrawing::Filter& filter)
{
    // The bounds are the whole size from the origin, so the thumbnail's part covers the full
    // image; width and height are truncated to whole pixels, 99.7 giving 99.
    DetachedCanvasImage image(static_cast<int>(size.width), static_cast<int>(size.height), lq::Rect(lq::Point(), size), background,
                              std::move(picture));
    image._thumbnail = Thumbnail { size, source, filter };
    return image;
}

DetachedCanvasImage DetachedCanvasImage::canvasThumbnail(const lq::Size& size, const lq::Rect& frame,
                                                         const lq::Colour& background, const lq::Rect& bounds,
                                                         const std::optional<lq::Colour>& fill, PictureDrawing picture)
{
    // Unlike thumbnail and icon, the bounds are the canvas's own and the fill is optional; the
    // colour that fills the whole thumbnail is kept apart in _canvasThumbnail.
    DetachedCanvasImage image(static_cast<int>(size.width), static_cast<int>(size.height), bounds, fill, std::move(picture));
    image._canvasThumbnail = CanvasThumbnail { size, frame, background };
    return image;
}

DetachedCanvasImage DetachedCanvasImage::icon(const lq::Size& size, const lq::Rect& bounding, const lq::Colour& background,
                                              PictureDrawing picture)
{
    DetachedCanvasImage image(static_cast<int>(size.width), static_cast<int>(size.height), lq::Rect(lq::Point(), size), background,
                              std::move(picture));
    image._icon = Icon { size, bounding };
    return image;
}

DetachedCanvasImage DetachedCanvasImage::ofImage(lq::GraphicsImage image)
{
    // Zero size, empty bounds and an empty picture do no harm: draw() answers _made before it
    // looks at any of them.
    DetachedCanvasImage made(0, 0, lq::Rect(), std::nullopt, PictureDrawing());
    made._made = std::move(image);
    return made;
}

void DetachedCanvasImage::setFrame(lq::GraphicsImage background, const lq::Rect& rect, std::function<void()> overlay)
{
    _frame = Frame { std::move(background), rect, std::move(overlay) };
}

lq::GraphicsImage DetachedCanvasImage::drawFramed() const
{
    // A null image skips the frame here, whereas framed() given a null image still answers the
    // background with the overlay.
    const lq::GraphicsImage image = draw();
    return image.isNull() ? image : framed(image);
}

lq::GraphicsImage DetachedCanvasImage::framed(const lq::GraphicsImage& image) const
{
    if (!_frame)
        return image;
    // The frame's background is the image drawn into; the focus makes it the current context for
    // drawInFrame and the overlay, and the inner block ends the focus before it is returned.
    lq::GraphicsImage framed = _frame->background;
    {
        lq::GraphicsImage::Focus focus(framed);
        if (!image.isNull())
            drawInFrame(image, _frame->rect);
        if (_frame->overlay)
            _frame->overlay();
    }
    return framed;
}

void DetachedCanvasImage::drawInFrame(const lq::GraphicsImage& image, const lq::Rect& rect)
{
    lq::GraphicsContext* context = lq::GraphicsContext::current();
    if (!context)
        return;
    lq::GraphicsContext::SavedState saved;
    context->setImageInterpolation(lq::ImageInterpolation::High);
    const lq::Size size = image.size();
    // Only the widths set the scale and both sides use it: a 200x100 image into a rect 50 wide
    // gives 0.25 and a 50x25 rectangle at the rect's origin, whatever the rect's height.
    const float scale = rect.width() / size.width;
    image.drawInRect(lq::Rect(rect.origin, lq::Size(size.width * scale, size.height * scale)), lq::Rect(),
                     lq::CompositingOperation::SourceOver, 1.0f);
    context->setImageInterpolation(lq::ImageInterpolation::Default);
}

void DetachedCanvasImage::setStoredFile(std::shared_ptr<const lq::ConfinedFolder> folder, QString name, const lq::Size& known,
                                         double scale)
{
    _stored = StoredFile { std::move(folder), std::move(name), known };
    _scale = scale;
}

lq::GraphicsImage DetachedCanvasImage::draw() const
{
    if (_made)
        return *_made;
    PictureDrawing picture = _picture;
    if (_stored) {
        // A missing folder or an unreadable file leaves no bytes, so the size below stays invalid
        // and no image is drawn.
        const std::optional<QByteArray> bytes = _stored->folder ? _stored->folder->readFile(_stored->name, -1) : std::nullopt;
        const QSize stored = bytes ? lq::headerPixelSize(*bytes) : QSize();
        // Only the picture the drawing was worked out for keeps its geometry.
        if (!stored.isValid() || lq::Size(static_cast<float>(stored.width()), static_cast<float>(stored.height())) != _stored->known)
            return lq::GraphicsImage();
        QSize whole;
        lq::GraphicsImage decoded;
        if (_decodes) {
            std::optional<StoredPictureDecodes::Picture> shared
                = _decodes->picture(_stored->folder->path() + QLatin1Char('/') + _stored->name, *bytes, picture.whole.size, _scale);
            // No answer leaves decoded null, and draw() then answers no image.
            if (shared) {
                decoded = std::move(shared->image);
                whole = shared->whole;
            }
        } else {
            decoded = decodeStoredPicture(*bytes, picture.whole.size, _scale, &whole);
        }
        if (decoded.isNull())
            return lq::GraphicsImage();
        // The full pixel size goes with the decode so setPicture records it when the decode is
        // smaller, and rectangles in the picture's pixels are mapped onto the reduced image.
        picture.setPicture(decoded, lq::Size(static_cast<float>(whole.width()), static_cast<float>(whole.height())));
    }
    // An image of the size at high interpolation, the rectangle filled with
    // the colour and the part drawn over it.
    const auto filled = [](const lq::Size& size, const lq::Colour& colour, const lq::Rect& rect, const std::function<void()>& part) {
        lq::GraphicsImage image = lq::GraphicsImage::withSize(size);
        if (image.isNull())
            return image;
        {
            lq::GraphicsImage::Focus focus(image);
            lq::GraphicsContext::SavedState saved;
            lq::GraphicsContext& context = focus.context();
            context.setImageInterpolation(lq::ImageInterpolation::High);
            context.setColor(colour);
            context.fillRect(rect);
            part();
            context.setImageInterpolation(lq::ImageInterpolation::Default);
        }
        return image;
    };
    // An icon or a thumbnail of the picture alone: the picture's part over the background.
    const lq::Colour background = _background.value_or(lq::Colour::white());
    if (_icon)
        return filled(_icon->size, background, _bounds, [&] { picture.drawIcon(_bounds, _icon->bounding); });
    if (_thumbnail)
        return filled(_thumbnail->size, background, _bounds, [&] { picture.drawPart(_thumbnail->source, _bounds, _thumbnail->filter); });
    // Draws into whichever context is current when it is called: the focused image of filled or
    // the one imageOfDrawing makes. Fill first, then the picture, then each drawing over in order.
    const auto drawCanvas = [&] {
        lq::GraphicsContext* context = lq::GraphicsContext::current();
        if (context && _background) {
            context->setColor(*_background);
            context->fillRect(_bounds);
        }
        picture.draw();
        for (const std::function<void()>& over : _over)
            over();
    };
    if (_canvasThumbnail) {
        // The canvas's frame mapped onto the thumbnail, clipped to it.
        const CanvasThumbnail& thumbnail = *_canvasThumbnail;
        const lq::Rect dest(lq::Point(), thumbnail.size);
        return filled(thumbnail.size, thumbnail.background, dest, [&] {
            lq::GraphicsContext* context = lq::GraphicsContext::current();
            // With a thumbnail 100 wide and a frame 400 wide the scale is 0.25 on both axes; the
            // transform moves the frame's origin to zero, scales, then moves to the destination's
            // origin.
            const float scale = dest.width() / thumbnail.frame.width();
            context->clipToRect(dest);
            context->concat(QTransform::fromTranslate(-thumbnail.frame.x(), -thumbnail.frame.y()) * QTransform::fromScale(scale, scale)
                            * QTransform::fromTranslate(dest.x(), dest.y()));
            drawCanvas();
        });
    }
    return XmlDraw::imageOfDrawing(_width, _height, _bounds, drawCanvas);
}

lq::GraphicsImage DetachedCanvasImage::decodeStoredPicture(const QByteArray& bytes, const lq::Size& known, double scale,
                                                            QSize* whole)
{
    QSize full;
    // Counted before decoding, so files that fail to decode are counted too.
    ++decodedPictures;
    // decodeImageAtLeast hands the file's size to the callback, which records it as the whole size
    // and answers the least size to decode.
    QImage picture = lq::decodeImageAtLeast(bytes, [&](const QSize& fileSize) {
        full = fileSize;
        return leastDecodedSize(fileSize, known, scale);
    });
    if (picture.isNull())
        return lq::GraphicsImage();
    *whole = full.isValid() ? full : picture.size();
    return lq::GraphicsImage(lq::atPixelSize(std::move(picture)));
}

QSize DetachedCanvasImage::leastDecodedSize(const QSize& fileSize, const lq::Size& known, double scale)
{
    // A file of another size than the picture the canvas knows is not the
    // picture the scale was worked out for: it is read whole.
    if (fileSize != QSize(static_cast<int>(known.width), static_cast<int>(known.height)) || !(scale > 0) || scale >= 1)
        return fileSize;
    return QSize(static_cast<int>(std::ceil(fileSize.width() * scale)), static_cast<int>(std::ceil(fileSize.height() * scale)));
}

qint64 DetachedCanvasImage::storedPicturesDecoded()
{
    return decodedPictures.load();
}
