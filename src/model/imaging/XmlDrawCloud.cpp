/*
 * Builds the cloud outline once, in the constructor, from a table of segments, each turned into
 * three chained Bézier arcs in a 400 x 300 frame. detachedDrawing scales a copy of that outline
 * onto the body. Before the outline it draws three oval bubbles on the line from the anchor toward
 * the body's centre, shrinking toward the anchor. The text is drawn last.
 */
#include "model/imaging/XmlDrawCloud.h"

#include "platform/ExceptionFrame.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>

XmlDrawCloud::XmlDrawCloud(Key key)
    : XmlDrawObject(key)
    , segments { {
          { 225, 0, 90, 0, 50 },
          { 180, 10, 120, 10, 65 },
          { 135, 0, 90, 0, 70 },
          { 135, 10, 100, 0, 60 },
          { 110, 10, 110, 0, 70 },
          { 45, 10, 100, 10, 65 },
          { 45, 0, 90, 0, 50 },
          { 0, 20, 135, 0, 65 },
          { 305, 10, 90, 10, 80 },
          { 305, 0, 90, 0, 100 },
          { 250, 20, 130, 10, 73 },
      } }
{
    // Each arc starts where the previous one ended. Each segment adds three arcs of its radius,
    // with the clockwise flag false, true, false; the second and third start from angles offset by
    // the earlier arcs.
    lq::Point p(25, 152);
    cloudPath.moveTo(p);
    for (const Segment& s : segments) {
        p = addCurveToPathWithStartPointWithStartAngleWithArcWithRadiusClockwise(cloudPath, p, s.startAngle, s.backtrack1,
                                                                                 s.radius, false);
        p = addCurveToPathWithStartPointWithStartAngleWithArcWithRadiusClockwise(
            cloudPath, p, s.startAngle + s.backtrack1, s.segmentAngle, s.radius, true);
        p = addCurveToPathWithStartPointWithStartAngleWithArcWithRadiusClockwise(
            cloudPath, p, s.startAngle + s.backtrack1 - s.segmentAngle, s.backtrack2, s.radius, false);
    }
    cloudPath.closePath();
}

std::shared_ptr<XmlDrawCloud> XmlDrawCloud::create()
{
    return make<XmlDrawCloud>();
}

QString XmlDrawCloud::elementName() const
{
    return QStringLiteral("IWdrawcloud");
}

lq::Rect XmlDrawCloud::textRect() const
{
    const lq::Rect body = bodyRect();
    // Inset by a ninth of the width and a seventh of the height on each side. Example: 180 x 140
    // becomes 140 x 100.
    return body.inset(body.width() / 9.0f, body.height() / 7.0f);
}

lq::Point XmlDrawCloud::findCenterWithRadiusWithStartAngle(const lq::Point& p, float radius, float angle) const
{
    // Turning by 180 degrees puts the centre radius away from p, opposite to angle, so p lies on
    // the circle at angle from the centre.
    const float theta = (angle - 180.0f) / 180.0f * pi;
    return lq::Point(p.x + radius * std::cos(theta), p.y + radius * std::sin(theta));
}

lq::Point XmlDrawCloud::addCurveToPathWithStartPointWithStartAngleWithArcWithRadiusClockwise(
    lq::BezierPath& path, const lq::Point& p, float angle, float arc, float radius, bool clockwise) const
{
    const float d = clockwise ? 1.0f : -1.0f;
    const auto radians = [this](float degrees) { return degrees / 180.0f * pi; };
    // The control-arm length grows in proportion to the arc and the radius, scaled by magic per 90
    // degrees.
    const float arm = magic / 90.0f * arc * radius;
    const lq::Point c = findCenterWithRadiusWithStartAngle(p, radius, angle);
    // The end angle turns against the start by arc, in the direction d gives. Example: angle 90,
    // arc 90, clockwise gives 0.
    const float end = angle - arc * d;
    const lq::Point e(c.x + radius * std::cos(radians(end)), c.y + radius * std::sin(radians(end)));
    // Each control point lies arm away from its end of the arc, on the line turned 90 degrees from
    // the radius there.
    const lq::Point control1(p.x + arm * std::cos(radians(angle - 90.0f * d)), p.y + arm * std::sin(radians(angle - 90.0f * d)));
    const lq::Point control2(e.x + arm * std::cos(radians(end + 90.0f * d)), e.y + arm * std::sin(radians(end + 90.0f * d)));
    path.curveTo(e, control1, control2);
    // The end point is returned so that the next arc starts from it.
    return e;
}

std::function<void()> XmlDrawCloud::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        return std::function<void()>([look = look(), body = bodyRect(), a = _anchorPoint, outline = cloudPath] {
            lq::GraphicsContext* context = lq::GraphicsContext::current();
            if (!context)
                return;
            const float w = body.width();
            const float h = body.height();
            // The vector from the anchor to the body's centre; the bubbles are placed at fractions
            // of it.
            const float dx = body.midX() - a.x;
            const float dy = body.midY() - a.y;
            const auto bubble = [&](float divisor, lq::Point centre) {
                const float bw = w / divisor;
                const float bh = h / divisor;
                lq::BezierPath oval = lq::BezierPath::withOval(lq::Rect(centre.x - bw / 2, centre.y - bh / 2, bw, bh));
                look.fillThenStroke(oval, look.thickness);
            };
            // The largest bubble, a fifth of the body's size, sits a third of the way toward the
            // centre, then a seventh-size one, and a ninth-size one on the anchor. Example: a 200
            // x 150 body gives 40 x 30, about 28.6 x 21.4, and about 22.2 x 16.7.
            bubble(5, lq::Point(a.x + dx / 3, a.y + dy / 3));
            bubble(7, lq::Point(a.x + dx / 7, a.y + dy / 7));
            bubble(9, a);

            {
                lq::GraphicsContext::SavedState saved;
                // Maps the 400 x 300 outline frame onto the body: scaled first, then moved to the
                // body's corner.
                context->concat(QTransform::fromScale(w / 400.0, h / 300.0) * QTransform::fromTranslate(body.x(), body.y()));
                lq::BezierPath scaled = outline;
                look.fillThenStroke(scaled, look.thickness * 3);
            }
            // Drawn after the scaled block has ended, so the text is in body coordinates, in the
            // foreground colour.
            context->setColor(look.foreground);
            look.drawText();
        });
    });
}
