/*
 * Draws an arrow as a stroked line from its tail to its anchor, with a head at the anchor when the
 * two differ. The look and both points are captured when detachedDrawing is called.
 */
#include "model/imaging/XmlDrawArrow.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include "platform/ExceptionFrame.h"

XmlDrawArrow::XmlDrawArrow(Key key)
    : XmlDrawObject(key)
{
}

std::shared_ptr<XmlDrawArrow> XmlDrawArrow::create()
{
    return make<XmlDrawArrow>();
}

QString XmlDrawArrow::elementName() const
{
    return QStringLiteral("IWdrawarrow");
}

lq::Rect XmlDrawArrow::bodyRect() const
{
    return lq::Rect();
}

std::function<void()> XmlDrawArrow::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        // The look and points are captured by value, so the drawing reads no element when it runs.
        return std::function<void()>([look = look(), tail = _tailPoint, anchor = _anchorPoint] {
            if (!lq::GraphicsContext::current())
                return;
            lq::BezierPath path;
            path.moveTo(tail);
            path.lineTo(anchor);
            look.strokeWith(path, look.thickness);
            // A zero-length arrow has no direction for atan2, so only the line is stroked.
            if (!(anchor == tail)) {
                // The head points along tail to anchor. It is appended to the same path, which is
                // stroked again and filled.
                look.appendHead(path, anchor, std::atan2(anchor.y - tail.y, anchor.x - tail.x));
                look.strokeWith(path, look.thickness);
                path.fill();
            }
        });
    });
}
