/*
 * Draws a letter: only its text, in the foreground colour, with no box or outline; the deferred
 * drawing keeps a copy of the look and does nothing without a current graphics context.
 */
#include "model/imaging/XmlDrawLetter.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include "platform/ExceptionFrame.h"

XmlDrawLetter::XmlDrawLetter(Key key)
    : XmlDrawObject(key)
{
}

std::shared_ptr<XmlDrawLetter> XmlDrawLetter::create()
{
    return make<XmlDrawLetter>();
}

QString XmlDrawLetter::elementName() const
{
    return QStringLiteral("IWletter");
}


std::function<void()> XmlDrawLetter::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        return std::function<void()>([look = look()] {
            lq::GraphicsContext* context = lq::GraphicsContext::current();
            if (!context)
                return;
            context->setColor(look.foreground);
            look.drawText();
        });
    });
}
