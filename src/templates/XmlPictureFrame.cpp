/*
 * Frames photo-album and slideshow thumbnails with padding, borders, background and shadow.
 * Background mode 6 (overlayMode) works differently: the picture is kept out of the CSS background
 * and is instead painted over the thumbnail, clipped to the frame. drawObjectBackground chooses
 * between the ordinary box drawing and that overlay. detachedOverlay packages the overlay as a
 * closure that can run later, against whatever GraphicsContext is current at that time.
 */
#include "templates/XmlPictureFrame.h"

#include "model/imaging/XmlImage.h"
#include "platform/ExceptionFrame.h"
#include "platform/graphics/GraphicsContext.h"
#include "templates/XmlCSSImage.h"

#include <QPainter>

namespace {

// The background mode whose picture is an overlay of the thumbnail.
constexpr int overlayMode = 6;

} // namespace

XmlPictureFrame::XmlPictureFrame(Key key)
    : XmlBoxModel(key)
{
    _heightFixed = false;
    _widthFixed = false;
    _absolute = false;
}

std::shared_ptr<XmlPictureFrame> XmlPictureFrame::create()
{
    return make<XmlPictureFrame>();
}

QString XmlPictureFrame::elementName() const
{
    return QStringLiteral("cssPictureFrame");
}

bool XmlPictureFrame::allowImageInBackground()
{
    // Only mode 6 refuses the background picture, because in that mode the picture belongs to the
    // overlay instead.
    return bkgnd() != overlayMode;
}

bool XmlPictureFrame::useFloatPhoto() const
{
    return dropShadow() != 0 || _bkgnd == overlayMode;
}

void XmlPictureFrame::drawObjectBackground(const lq::Rect& rect, bool background)
{
    lq::modelFrame(this, "drawObject:background:", [&] {
        // In the foreground pass the overlay closure is built and then called at once, so it draws
        // into the current context immediately.
        if (background)
            drawObject(rect);
        else
            detachedOverlay(rect)();
    });
}

std::function<void()> XmlPictureFrame::detachedOverlay(const lq::Rect& rect)
{
    return lq::modelFrame(this, "detachedOverlay:", [&] {
        // The picture is taken only in mode 6, and only when the whole image chain is present;
        // otherwise it stays a null image, which the closure skips.
        const lq::GraphicsImage picture
            = bkgnd() == overlayMode && image() && image()->image() ? image()->image()->image() : lq::GraphicsImage();
        // The picture and rect are captured by value, so the closure stays valid after rect's
        // referent is gone.
        return std::function<void()>([picture, rect] {
            lq::GraphicsContext* context = lq::GraphicsContext::current();
            if (picture.isNull() || !context)
                return;
            // The clip is set between save and restore, so it does not limit later drawing.
            context->saveGraphicsState();
            context->clipToRect(rect);
            context->painter().drawImage(rect.origin.toQPointF(), picture.toQImage());
            context->restoreGraphicsState();
        });
    });
}
