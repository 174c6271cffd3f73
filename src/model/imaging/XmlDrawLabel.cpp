/*
 * Draws a label callout: a pointer line from the body's centre to the anchor with an arrowhead,
 * then the filled and stroked box and its text over it. The returned drawing holds copies of the
 * look, body and anchor, so it can run later on its own.
 */
#include "model/imaging/XmlDrawLabel.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include "platform/ExceptionFrame.h"

XmlDrawLabel::XmlDrawLabel(Key key)
    : XmlDrawObject(key)
{
}

std::shared_ptr<XmlDrawLabel> XmlDrawLabel::create()
{
    return make<XmlDrawLabel>();
}

QString XmlDrawLabel::elementName() const
{
    return QStringLiteral("IWdrawlabel");
}


std::function<void()> XmlDrawLabel::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        return std::function<void()>([look = look(), body = bodyRect(), anchor = _anchorPoint] {
            if (!lq::GraphicsContext::current())
                return;
            const lq::Point centre(body.midX(), body.midY());
            lq::BezierPath path;
            path.moveTo(centre);
            path.lineTo(anchor);
            look.strokeWith(path, look.thickness);
            // No head when the anchor sits at the centre: there is no pointer for it to end.
            if (!(anchor == centre)) {
                look.appendHead(path, anchor, std::atan2(anchor.y - centre.y, anchor.x - centre.x));
                lq::GraphicsContext::current()->setColor(look.foreground);
                path.fill();
                look.strokeWith(path, look.thickness);
            }
            // The box covers the pointer's start.
            path.removeAllPoints();
            path.appendRect(body);
            look.fillThenStroke(path, look.thickness);
            look.drawText();
        });
    });
}
