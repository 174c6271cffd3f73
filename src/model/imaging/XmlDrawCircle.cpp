/*
 * Draws the circle callout as the stroked outline of the oval inscribed in its body. The look and
 * body are captured when detachedDrawing is called.
 */
#include "model/imaging/XmlDrawCircle.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include "platform/ExceptionFrame.h"

XmlDrawCircle::XmlDrawCircle(Key key)
    : XmlDrawObject(key)
{
}

std::shared_ptr<XmlDrawCircle> XmlDrawCircle::create()
{
    return make<XmlDrawCircle>();
}

QString XmlDrawCircle::elementName() const
{
    return QStringLiteral("IWdrawcircle");
}


std::function<void()> XmlDrawCircle::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        return std::function<void()>([look = look(), body = bodyRect()] {
            // The oval is only stroked, never filled, so what lies beneath shows through inside
            // it.
            lq::BezierPath path = lq::BezierPath::withOval(body);
            look.strokeWith(path, look.thickness);
        });
    });
}
