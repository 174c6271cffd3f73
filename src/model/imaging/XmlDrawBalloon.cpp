/*
 * Draws a speech balloon as one closed path. A rounded rectangle is traced from the middle of the
 * right side, down and round through the bottom, left and top. A tail to the anchor is spliced
 * into whichever of eight half-side segments the anchor's direction falls in. The path is then
 * filled, stroked, and the text drawn.
 */
#include "model/imaging/XmlDrawBalloon.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include "platform/ExceptionFrame.h"

XmlDrawBalloon::XmlDrawBalloon(Key key)
    : XmlDrawObject(key)
{
}

std::shared_ptr<XmlDrawBalloon> XmlDrawBalloon::create()
{
    return make<XmlDrawBalloon>();
}

QString XmlDrawBalloon::elementName() const
{
    return QStringLiteral("IWdrawballoon");
}

lq::Rect XmlDrawBalloon::textRect() const
{
    const lq::Rect body = bodyRect();
    // Example: a 160 x 80 body is inset by 5 on every side, giving 150 x 70.
    const float inset = std::min(body.width(), body.height()) / 16.0f;
    return body.inset(inset, inset);
}

std::function<void()> XmlDrawBalloon::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        return std::function<void()>([look = look(), body = bodyRect(), anchor = _anchorPoint] {
            if (!lq::GraphicsContext::current())
                return;
            const float pi = look.pi;
            const float x = body.x();
            const float y = body.y();
            const float w = body.width();
            const float h = body.height();
            const float s = std::min(w, h);
            // r is the corner radius, an eighth of the smaller side, and m is a further margin of
            // a sixteenth. Example: s = 80 gives r = 10 and m = 5.
            const float r = s * 0.125f;
            const float m = s * 0.0625f;
            float gx = 0;
            float gy = 0;
            // gx and gy set how far from a side's middle the tail's inner edge sits on the longer
            // sides: half the surplus length less r + m, never below 0. Example: 160 x 80 gives gx
            // = 40 - 10 - 5 = 25 and gy = 0.
            if (w > h)
                gx = std::max(0.0f, (w - h) / 2 - r - m);
            else
                gy = std::max(0.0f, (h - w) / 2 - r - m);

            // With the anchor inside the body, t = 4π lies beyond every range below, so no tail is
            // drawn.
            float t = 4 * pi;
            float k = pi / 4;
            if (!body.contains(anchor)) {
                // The anchor's angle from the body's centre, moved into [0, 2π). Because y grows
                // downward, angles turn clockwise from the right on screen.
                t = std::atan2(anchor.y - (y + h / 2), anchor.x - (x + w / 2));
                if (t < 0)
                    t += 2 * pi;
                // k is the angle to the bottom-right corner and splits each side at its corner.
                // Example: 160 x 80 gives atan2(40, 80) ≈ 0.4636.
                k = std::atan2(h / 2, w / 2);
            }
            // The tail: out of the side at the first point, to the anchor, back in at the last.
            lq::BezierPath path;
            // Adds the tail only when t falls in [from, to). The eight ranges abut and cover 0 to
            // 2π, so an outside anchor gets one tail.
            const auto tail = [&](float from, float to, lq::Point out, lq::Point back) {
                if (from <= t && t < to) {
                    path.lineTo(out);
                    path.lineTo(anchor);
                    path.lineTo(back);
                }
            };
            path.moveTo(lq::Point(x + w, y + h / 2));
            tail(0, k, lq::Point(x + w, y + h / 2 + gy), lq::Point(x + w, y + h - r - m));
            path.appendArcFromPointToPoint(lq::Point(x + w, y + h), lq::Point(x, y + h), r);
            tail(k, pi / 2, lq::Point(x + w - r - m, y + h), lq::Point(x + w / 2 + gx, y + h));
            path.lineTo(lq::Point(x + w / 2, y + h));
            tail(pi / 2, pi - k, lq::Point(x + w / 2 - gx, y + h), lq::Point(x + r + m, y + h));
            path.appendArcFromPointToPoint(lq::Point(x, y + h), lq::Point(x, y), r);
            tail(pi - k, pi, lq::Point(x, y + h - r - m), lq::Point(x, y + h / 2 + gy));
            path.lineTo(lq::Point(x, y + h / 2));
            tail(pi, pi + k, lq::Point(x, y + h / 2 - gy), lq::Point(x, y + r + m));
            path.appendArcFromPointToPoint(lq::Point(x, y), lq::Point(x + w, y), r);
            tail(pi + k, 3 * pi / 2, lq::Point(x + r + m, y), lq::Point(x + w / 2 - gx, y));
            path.lineTo(lq::Point(x + w / 2, y));
            tail(3 * pi / 2, 2 * pi - k, lq::Point(x + w / 2 + gx, y), lq::Point(x + w - r - m, y));
            path.appendArcFromPointToPoint(lq::Point(x + w, y), lq::Point(x + w, y + h), r);
            tail(2 * pi - k, 2 * pi, lq::Point(x + w, y + r + m), lq::Point(x + w, y + h / 2 - gy));
            path.closePath();

            // The text is drawn after the fill and stroke, so it lies on top of them.
            look.fillThenStroke(path, look.thickness);
            look.drawText();
        });
    });
}
