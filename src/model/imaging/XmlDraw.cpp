/*
 * Implements the base drawable's scaled drawing. Each entry point takes the bounds b from
 * boundingRect of the zero rectangle and works out a target size: fixed, fitted into a box, or
 * shrunk to a limit. It then either concatenates a transform onto the current graphics context and
 * calls draw(), or renders into a new image through imageOfDrawing. The fitted and limited paths
 * only compute w and h and pass them to the fixed-size methods, so the mapping itself is worked
 * out there. The scaled entry points run inside lq::modelFrame under a selector-style name.
 */
#include "model/imaging/XmlDraw.h"

#include "platform/Exception.h"
#include "platform/ExceptionFrame.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>

XmlDraw::XmlDraw(Key key)
    : XmlBase(key)
{
}

std::shared_ptr<XmlDraw> XmlDraw::create()
{
    return make<XmlDraw>();
}

QString XmlDraw::elementName() const
{
    return QStringLiteral("IWdraw");
}

void XmlDraw::draw()
{
}

// An empty std::function, which tests false; the base offers no detached drawing.
std::function<void()> XmlDraw::detachedDrawing()
{
    return {};
}

lq::Rect XmlDraw::boundingRect(const lq::Rect&)
{
    return lq::Rect();
}

// --- Fixed size -------------------------------------------------------------------------------

void XmlDraw::drawImageWithWidthAndHeightAtPoint(int w, int h, const lq::Point& p)
{
    lq::modelFrame(this, "drawImageWithWidth:andHeight:atPoint:", [&] {
        const lq::Rect b = boundingRect(lq::Rect());
        // Nothing is drawn for a non-positive target size, for bounds without area, or when there
        // is no current graphics context.
        if (w <= 0 || h <= 0 || b.width() <= 0 || b.height() <= 0 || !lq::GraphicsContext::current())
            return;
        // Qt applies the factors left to right: b's origin goes to 0,0, b is scaled onto w x h,
        // then moved to p. Example: b = (10, 20, 200, 100), w = h = 100, p = (5, 5) maps (10, 20)
        // to (5, 5) and (210, 120) to (105, 105).
        const QTransform transform = QTransform::fromTranslate(-b.x(), -b.y())
            * QTransform::fromScale(w / static_cast<double>(b.width()), h / static_cast<double>(b.height()))
            * QTransform::fromTranslate(p.x, p.y);
        // Kept alive across the concat and draw(), scoping the transform change to this call.
        lq::GraphicsContext::SavedState saved;
        lq::GraphicsContext::current()->concat(transform);
        draw();
    });
}

lq::GraphicsImage XmlDraw::makeImageWithWidthAndHeight(int w, int h)
{
    return lq::modelFrame(this, "makeImageWithWidth:andHeight:", [&]() -> lq::GraphicsImage {
        const lq::Rect b = boundingRect(lq::Rect());
        if (w <= 0 || h <= 0 || b.width() <= 0 || b.height() <= 0)
            return lq::GraphicsImage();
        // The target size and b were checked above, so imageOfDrawing never divides by zero from
        // here.
        return imageOfDrawing(w, h, b, [this] { draw(); });
    });
}

lq::GraphicsImage XmlDraw::imageOfDrawing(int w, int h, const lq::Rect& b, const std::function<void()>& drawing)
{
    // A null image, when one of this size cannot be made, is returned as it is, with nothing
    // drawn.
    lq::GraphicsImage image = lq::GraphicsImage::withSize(lq::Size(static_cast<float>(w), static_cast<float>(h)));
    if (image.isNull())
        return image;
    {
        // Focus makes the image the drawing target for the inner block; both Focus and SavedState
        // end before the image is returned.
        lq::GraphicsImage::Focus focus(image);
        lq::GraphicsContext::SavedState saved;
        // The same mapping as the fixed-size draw without the final move. It divides by b's width
        // and height with no check of its own.
        focus.context().concat(QTransform::fromTranslate(-b.x(), -b.y())
                               * QTransform::fromScale(w / static_cast<double>(b.width()), h / static_cast<double>(b.height())));
        drawing();
    }
    return image;
}

lq::GraphicsImage XmlDraw::makeImage()
{
    return lq::modelFrame(this, "makeImage", [&] {
        const lq::Rect b = boundingRect(lq::Rect());
        // Bounds narrower or shorter than 1 truncate to 0, and makeImageWithWidthAndHeight then
        // returns a null image.
        return makeImageWithWidthAndHeight(static_cast<int>(b.width()), static_cast<int>(b.height()));
    });
}

// --- Maximum size -----------------------------------------------------------------------------

void XmlDraw::fittedSize(const lq::Rect& b, int maxW, int maxH, int& w, int& h)
{
    if (b.width() == 0 || b.height() == 0)
        lq::raise(QStringLiteral("Divide By 0"), QStringLiteral("width or height = 0"));
    // A uniform scale: the smaller ratio, so the result fits both ways. Example: b of 400 x 200 in
    // a 100 x 100 box gives s = min(0.25, 0.5) = 0.25, so w = 100 and h = 50.
    const float s = std::min(static_cast<float>(maxW) / b.width(), static_cast<float>(maxH) / b.height());
    w = static_cast<int>(b.width() * s);
    h = static_cast<int>(b.height() * s);
}

void XmlDraw::drawImageWithMaxWidthAndMaxHeightAtPoint(int maxW, int maxH, const lq::Point& p)
{
    lq::modelFrame(this, "drawImageWithMaxWidth:andMaxHeight:atPoint:", [&] {
        const lq::Rect b = boundingRect(lq::Rect());
        if (b.isZero())
            return;
        int w = 0;
        int h = 0;
        fittedSize(b, maxW, maxH, w, h);
        // Centres the fitted size in the box using integer halves, so an odd leftover puts the
        // extra pixel after the drawing. Example continued: y moves down by (100 - 50) / 2 = 25.
        const lq::Point at(p.x + static_cast<float>((maxW - w) / 2), p.y + static_cast<float>((maxH - h) / 2));
        drawImageWithWidthAndHeightAtPoint(w, h, at);
    });
}

lq::GraphicsImage XmlDraw::makeImageWithMaxWidthAndMaxHeight(int maxW, int maxH)
{
    return lq::modelFrame(this, "makeImageWithMaxWidth:andMaxHeight:", [&]() -> lq::GraphicsImage {
        const lq::Rect b = boundingRect(lq::Rect());
        if (b.isZero())
            return lq::GraphicsImage();
        int w = 0;
        int h = 0;
        fittedSize(b, maxW, maxH, w, h);
        return makeImageWithWidthAndHeight(w, h);
    });
}

// --- Limit ------------------------------------------------------------------------------------

bool XmlDraw::limitedSize(const lq::Rect& b, int limitW, int limitH, int& w, int& h) const
{
    if (b.isZero())
        return false;
    // Starts from the bounds' own size, fractions cut off; a drawable within both limits keeps
    // that size and is never scaled up.
    w = static_cast<int>(b.width());
    h = static_cast<int>(b.height());
    // Width first. The height is scaled by limitW / w in 64 bits, so the product cannot overflow
    // int, and is then truncated.
    if (w > limitW) {
        lq::guardDivisor(w, QStringLiteral("width = 0"));
        h = static_cast<int>(static_cast<long long>(limitW) * h / w);
        w = limitW;
    }
    // Height second, on the already-reduced size, so both limits hold afterwards. Example: 800 x
    // 600 with limits 400 x 250 becomes 400 x 300, then 333 x 250 (250 * 400 / 300).
    if (h > limitH) {
        lq::guardDivisor(h, QStringLiteral("height = 0"));
        w = static_cast<int>(static_cast<long long>(limitH) * w / h);
        h = limitH;
    }
    return true;
}

void XmlDraw::drawImageWithLimitWidthAndLimitHeightAtPointTopAlign(int limitW, int limitH, const lq::Point& p, bool topAlign)
{
    lq::modelFrame(this, "drawImageWithLimitWidth:andLimitHeight:atPoint:topAlign:", [&] {
        int w = 0;
        int h = 0;
        if (!limitedSize(boundingRect(lq::Rect()), limitW, limitH, w, h))
            return;
        // Always centred horizontally using integer halves; with topAlign the top edge stays at
        // p.y.
        lq::Point at(p.x + static_cast<float>((limitW - w) / 2), p.y);
        if (!topAlign)
            at.y += static_cast<float>((limitH - h) / 2);
        drawImageWithWidthAndHeightAtPoint(w, h, at);
    });
}

lq::GraphicsImage XmlDraw::makeImageWithLimitWidthAndLimitHeight(int limitW, int limitH)
{
    return lq::modelFrame(this, "makeImageWithLimitWidth:andLimitHeight:", [&]() -> lq::GraphicsImage {
        int w = 0;
        int h = 0;
        if (!limitedSize(boundingRect(lq::Rect()), limitW, limitH, w, h))
            return lq::GraphicsImage();
        return makeImageWithWidthAndHeight(w, h);
    });
}

void XmlDraw::adjustImageWithLimitWidthAndLimitHeightNewWidthNewHeight(int limitW, int limitH, int* newWidth, int* newHeight)
{
    lq::modelFrame(this, "adjustImageWithLimitWidth:andLimitHeight:newWidth:newHeight:", [&] {
        int w = 0;
        int h = 0;
        if (!limitedSize(boundingRect(lq::Rect()), limitW, limitH, w, h))
            return;
        // Null out-arguments are skipped, so a caller can ask for just one side.
        if (newWidth)
            *newWidth = w;
        if (newHeight)
            *newHeight = h;
    });
}

double XmlDraw::scaleOfImageWithLimitWidthAndLimitHeight(int limitW, int limitH)
{
    return lq::modelFrame(this, "scaleOfImageWithLimitWidth:andLimitHeight:", [&] {
        const lq::Rect b = boundingRect(lq::Rect());
        int w = 0;
        int h = 0;
        // Positive bounds are checked first, so the divisions below are by positive numbers.
        if (b.width() <= 0 || b.height() <= 0 || !limitedSize(b, limitW, limitH, w, h))
            return 1.0;
        // The two per-axis scales differ only by truncation. Example: 800 x 600 limited to 333 x
        // 250 gives max(0.41625, 0.41667) = 0.41667.
        return std::max(w / static_cast<double>(b.width()), h / static_cast<double>(b.height()));
    });
}
