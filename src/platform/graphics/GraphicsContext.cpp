/*
 * Draws onto a QPainter through a context that keeps its own colours and shadow, while the painter
 * keeps the transform and clip. A Scope wraps a painter, or a device with a painter it owns, and
 * makes its context the thread's current one; on destruction it restores the previously current
 * context. saveGraphicsState pairs a push of the context state with a painter save, so both stacks
 * grow and shrink together. Each fill, stroke or image draw is wrapped in a lambda and passed to
 * paint. paint runs the lambda once into an offscreen mask to cast the shadow, then again on the
 * real painter.
 */
#include "platform/graphics/GraphicsContext.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace lq {

namespace {

// The innermost context in force on this thread.
thread_local GraphicsContext* currentContext = nullptr;

// Clear and Copy map to Qt's Clear and Source modes; SourceOver, and any value the switch does not
// list, falls through to SourceOver.
QPainter::CompositionMode compositionModeFor(CompositingOperation operation)
{
    switch (operation) {
    case CompositingOperation::Clear:
        return QPainter::CompositionMode_Clear;
    case CompositingOperation::Copy:
        return QPainter::CompositionMode_Source;
    case CompositingOperation::SourceOver:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

// The part of the source rectangle inside the image, with the destination
// shrunk in proportion, as drawing only ever takes pixels the image has.
// False when nothing of the source lies inside the image.
bool clipSourceToImage(const QSize& imageSize, QRectF& source, QRectF& destination)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(imageSize));
    const QRectF inside = source.intersected(bounds);
    if (inside.isEmpty())
        return false;
    // Example: for an image of 100×100, a source of (-50,0,100,100) and a destination of
    // (0,0,200,200), the scale sx is 2 and inside is (0,0,50,100), so the destination becomes
    // (100,0,100,200).
    if (inside != source) {
        const double sx = destination.width() / source.width();
        const double sy = destination.height() / source.height();
        destination = QRectF(destination.x() + (inside.x() - source.x()) * sx,
                             destination.y() + (inside.y() - source.y()) * sy, inside.width() * sx,
                             inside.height() * sy);
        source = inside;
    }
    return true;
}

// The part of the image inside the rectangle, reading the image's own
// pixels rather than a copy of them: a picture is large, and a reduction
// reads each pixel once. (Writing into the part would copy it first.)
QImage imagePart(const QImage& image, const QRect& rect)
{
    // Example: for a 100×100 image and a rect of (90,90,20,20), the area is (90,90,10,10); a rect
    // covering the whole image returns the image itself.
    const QRect area = rect & image.rect();
    if (area == image.rect())
        return image;
    // The byte offset of the first pixel needs a whole number of bytes per pixel, so packed
    // formats (1-bit, for instance) and empty areas take a real copy.
    if (image.depth() % 8 != 0 || area.isEmpty())
        return image.copy(area);
    const uchar* first = image.constScanLine(area.y()) + static_cast<qsizetype>(area.x()) * (image.depth() / 8);
    // The part points into the image's memory and uses the full image's row stride, so the image
    // must stay alive and unchanged for as long as the part is used.
    QImage part(first, area.width(), area.height(), image.bytesPerLine(), image.format());
    // An 8-bit indexed part built over raw bytes has no palette of its own, so the image's colour
    // table is copied onto it.
    if (image.format() == QImage::Format_Indexed8)
        part.setColorTable(image.colorTable());
    return part;
}

} // namespace

// --- Scope ----------------------------------------------------------------------------------

GraphicsContext::Scope::Scope(QPainter& painter)
    : _context(new GraphicsContext(painter))
    , _previous(currentContext)
{
    // The save comes before the hints so that the destructor's restore also undoes them.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    currentContext = _context.get();
}

// _ownPainter is declared before _context, so it is built first and the context is handed a live
// painter.
GraphicsContext::Scope::Scope(QPaintDevice& device)
    : _ownPainter(std::make_unique<QPainter>(&device))
    , _context(new GraphicsContext(*_ownPainter))
    , _previous(currentContext)
{
    _ownPainter->save();
    _ownPainter->setRenderHint(QPainter::Antialiasing, true);
    _ownPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    currentContext = _context.get();
}

// Any saves the drawing left unmatched are popped first, so the painter's restore below undoes
// exactly the save made in the constructor.
GraphicsContext::Scope::~Scope()
{
    while (_context->savedStateCount() > 0)
        _context->restoreGraphicsState();
    _context->painter().restore();
    // Puts back the context that was current at construction, so Scopes must end in the reverse
    // order of their creation.
    currentContext = _previous;
    // The context is destroyed before an owned painter is ended, and the painter itself is
    // destroyed later with the members.
    _context.reset();
    if (_ownPainter)
        _ownPainter->end();
}

// --- SavedState -----------------------------------------------------------------------------

GraphicsContext::SavedState::SavedState()
    : _context(GraphicsContext::current())
{
    // Binds to whichever context is current at construction and restores that same one, even if
    // another Scope becomes current in between.
    if (_context)
        _context->saveGraphicsState();
}

GraphicsContext::SavedState::~SavedState()
{
    if (_context)
        _context->restoreGraphicsState();
}

// --- Context --------------------------------------------------------------------------------

GraphicsContext::GraphicsContext(QPainter& painter)
    : _painter(&painter)
{
}

GraphicsContext* GraphicsContext::current()
{
    return currentContext;
}

void GraphicsContext::saveGraphicsState()
{
    // The context state and the painter are saved together, so one restore brings back the colours
    // and shadow together with the transform and clip.
    _saved.push_back(_state);
    _painter->save();
}

void GraphicsContext::restoreGraphicsState()
{
    // An unmatched restore returns before touching the painter, so the painter is never restored
    // below the save its Scope made.
    if (_saved.empty())
        return;
    _state = _saved.back();
    _saved.pop_back();
    _painter->restore();
}

QTransform GraphicsContext::transform() const
{
    return _painter->worldTransform();
}

void GraphicsContext::concat(const QTransform& transform)
{
    // With combine set to true, Qt multiplies the given transform in front of the current one, so
    // points pass through it first.
    _painter->setWorldTransform(transform, true);
}

void GraphicsContext::clipToRect(const Rect& rect)
{
    // The first clip replaces the absence of a clip; every later clip intersects with the one
    // already in force.
    _painter->setClipRect(rect.toQRectF(), _painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void GraphicsContext::clipToPath(const QPainterPath& path)
{
    _painter->setClipPath(path, _painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

std::optional<Rect> GraphicsContext::clipBounds() const
{
    if (!_painter->hasClipping())
        return std::nullopt;
    // Qt returns this rectangle in the painter's current logical coordinates, which are user
    // space.
    return Rect(_painter->clipBoundingRect());
}

void GraphicsContext::setColor(const Colour& colour)
{
    _state.fill = colour;
    _state.stroke = colour;
}

void GraphicsContext::fillRect(const Rect& rect)
{
    if (rect.isEmpty())
        return;
    const QRectF area = rect.toQRectF();
    const QColor colour = _state.fill.toQColor();
    // The colour is read before paint is called, and the lambda is run twice when a shadow is
    // cast.
    paint(area, [&](QPainter& p) { p.fillRect(area, colour); });
}

void GraphicsContext::fillPath(const QPainterPath& path)
{
    if (path.isEmpty())
        return;
    const QColor colour = _state.fill.toQColor();
    paint(path.controlPointRect(), [&](QPainter& p) { p.fillPath(path, colour); });
}

void GraphicsContext::strokePath(const QPainterPath& path, const QPen& pen)
{
    if (path.isEmpty())
        return;
    QPen coloured(pen);
    coloured.setColor(_state.stroke.toQColor());
    // Enough room for the widest join (miter) on every side.
    const double reach = std::max(1.0, pen.widthF()) * std::max(1.0, pen.miterLimit()) + 1.0;
    const QRectF bounds = path.controlPointRect().adjusted(-reach, -reach, reach, reach);
    paint(bounds, [&](QPainter& p) { p.strokePath(path, coloured); });
}

void GraphicsContext::drawImage(const QImage& image, const Rect& destination, const Rect& source,
                                CompositingOperation operation, float fraction)
{
    if (image.isNull() || destination.isEmpty())
        return;
    QRectF target = destination.toQRectF();
    // An empty source rectangle means the whole image.
    QRectF from = source.isEmpty() ? QRectF(image.rect()) : source.toQRectF();
    if (!clipSourceToImage(image.size(), from, target))
        return;
    // The lambda can run twice (once for the shadow mask, once on the device), and save/restore
    // inside it leaves each painter as it was.
    const ImageInterpolation interpolation = _interpolation;
    paint(target, [&](QPainter& p) {
        p.save();
        p.setCompositionMode(compositionModeFor(operation));
        // The fraction is clamped to 0–1 and scales the opacity already in force, rather than
        // replacing it.
        p.setOpacity(p.opacity() * std::clamp(fraction, 0.0f, 1.0f));
        p.setRenderHint(QPainter::SmoothPixmapTransform, interpolation != ImageInterpolation::None);
        const QTransform& world = p.worldTransform();
        // Only translate-and-scale transforms qualify, because for them mapRect gives the exact
        // drawn size in device pixels.
        if (interpolation == ImageInterpolation::High && world.type() <= QTransform::TxScale) {
            // Bilinear filtering reads only the four nearest pixels of each
            // drawn pixel, which leaves a strongly reduced image grainy: the
            // source is averaged down to the drawn size first.
            const QRectF device = world.mapRect(target);
            // Example: a 1000-pixel-wide source drawn 300 device pixels wide gives 600 < 1000, so
            // the image is first reduced to 300 pixels across.
            if (device.width() * 2 < from.width() || device.height() * 2 < from.height()) {
                // Each size is rounded to whole pixels and kept at least 1, so that scaled never
                // receives an empty size.
                const QSize size(std::max(1, static_cast<int>(std::lround(device.width()))),
                                 std::max(1, static_cast<int>(std::lround(device.height()))));
                // toAlignedRect widens a fractional source to whole pixels before the part is
                // taken.
                const QImage reduced = imagePart(image, from.toAlignedRect())
                                           .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                p.drawImage(target, reduced, QRectF(reduced.rect()));
                p.restore();
                return;
            }
        }
        p.drawImage(target, image, from);
        p.restore();
    });
}

void GraphicsContext::paint(const QRectF& bounds, const std::function<void(QPainter&)>& drawing)
{
    // The shadow is laid down before the drawing so that it sits underneath it; a shadow colour
    // with zero alpha is skipped.
    if (_state.shadow && _state.shadow->colour().a > 0)
        castShadow(*_state.shadow, bounds, drawing);
    drawing(*_painter);
}

void GraphicsContext::castShadow(const Shadow& shadow, const QRectF& bounds,
                                 const std::function<void(QPainter&)>& drawing)
{
    const QTransform world = _painter->worldTransform();
    const int extent = shadow.blurExtent();
    // The drawing's bounds are taken to device pixels and grown by the blur extent, because
    // blurring spreads the coverage that far.
    QRect area = world.mapRect(bounds).toAlignedRect().adjusted(-extent, -extent, extent, extent);
    // Only the part of the shadow that can land on the device is made.
    const QPointF offset = shadow.deviceOffset();
    const QPaintDevice* device = _painter->device();
    if (device) {
        // The device rectangle is moved back by the offset and widened by the extent plus 1.
        // Example: for 800×600, an offset of (10,10) and an extent of 4, x runs from -15 through
        // 794.
        QRect reachable(0, 0, device->width(), device->height());
        reachable.translate(-static_cast<int>(std::floor(offset.x())), -static_cast<int>(std::floor(offset.y())));
        reachable.adjust(-extent - 1, -extent - 1, extent + 1, extent + 1);
        area &= reachable;
    }
    if (area.isEmpty())
        return;

    // The drawing's coverage, unclipped, in the shadow's colour.
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHints(_painter->renderHints());
        // The world transform is applied first and then shifted, so device pixel area.topLeft()
        // lands on the mask's (0,0).
        maskPainter.setTransform(world * QTransform::fromTranslate(-area.x(), -area.y()));
        drawing(maskPainter);
        maskPainter.resetTransform();
        maskPainter.setOpacity(1.0);
        // SourceIn keeps the coverage alpha the drawing left and replaces its colour with the
        // shadow's colour, at full opacity.
        maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        maskPainter.fillRect(mask.rect(), shadow.colour().toQColor());
    }
    // The block above has already ended maskPainter, so its painting is finished before the mask
    // is blurred.
    shadow.blur(mask);

    // Laid down in device pixels, through the clip in force.
    _painter->save();
    // The mask is in device pixels, so it is placed with no transform and moved by the device
    // offset.
    _painter->resetTransform();
    // The shadow always composites source over, whatever mode the drawing itself uses.
    _painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    _painter->drawImage(QPointF(area.topLeft()) + offset, mask);
    _painter->restore();
}

} // namespace lq
