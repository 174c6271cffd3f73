/*
 * Draws a letter box: the body filled with the background colour, then the text in the foreground
 * colour, with no stroked outline. The deferred drawing holds copies of the look and body and is
 * skipped without a current graphics context.
 */
#include "model/imaging/XmlDrawLetterBox.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include "platform/ExceptionFrame.h"

XmlDrawLetterBox::XmlDrawLetterBox(Key key)
    : XmlDrawObject(key)
{
}

std::shared_ptr<XmlDrawLetterBox> XmlDrawLetterBox::create()
{
    return make<XmlDrawLetterBox>();
}

QString XmlDrawLetterBox::elementName() const
{
    return QStringLiteral("IWletterbox");
}


std::function<void()> XmlDrawLetterBox::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        return std::function<void()>([look = look(), body = bodyRect()] {
            lq::GraphicsContext* context = lq::GraphicsContext::current();
            if (!context)
                return;
            context->setColor(look.background);
            context->fillRect(body);
            context->setColor(look.foreground);
            look.drawText();
        });
    });
}
