/*
 * Draws a rectangle outline around the element's body. detachedDrawing copies the look and the
 * body rectangle when it is called, so the returned function strokes that rectangle at the look's
 * thickness even if the element changes afterwards.
 */
#include "model/imaging/XmlDrawSquare.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include "platform/ExceptionFrame.h"

XmlDrawSquare::XmlDrawSquare(Key key)
    : XmlDrawObject(key)
{
}

std::shared_ptr<XmlDrawSquare> XmlDrawSquare::create()
{
    return make<XmlDrawSquare>();
}

QString XmlDrawSquare::elementName() const
{
    return QStringLiteral("IWdrawsquare");
}


std::function<void()> XmlDrawSquare::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        return std::function<void()>([look = look(), body = bodyRect()] {
            lq::BezierPath path = lq::BezierPath::withRect(body);
            look.strokeWith(path, look.thickness);
        });
    });
}
