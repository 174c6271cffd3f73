/*
 * A watermark element that stores a placement code, text size and text colour, and draws its text
 * content at one of nine positions relative to its frame. Every layout goes through one shared
 * layout manager per thread: storage is attached, laid out and drawn, then detached again.
 * boundingRect remembers the rectangle it is given as the frame for later drawing, and for
 * placements 6 to 9 it grows that rectangle by the height of the text. detachedDrawing copies the
 * text and size, so it can draw later without the element.
 */
#include "model/imaging/XmlWatermark.h"

#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "platform/ValueStrings.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/StyledText.h"
#include "platform/text/TextContainer.h"

using namespace lq::literals;

namespace {

// Used as a container dimension so that text laid out in it does not wrap.
constexpr qreal unbounded = 100000.0;

lq::TextContainer* firstContainer(lq::LayoutManager& layout)
{
    // Assumes at least one container exists, which make_text_layout guarantees by adding one when
    // it is created.
    return layout.textContainers().front().get();
}

} // namespace

XmlWatermark::XmlWatermark(Key key)
    : XmlDraw(key)
{
    // Unlike the picture, the watermark keeps text content.
    setHaveContent(true);
}

std::shared_ptr<XmlWatermark> XmlWatermark::create()
{
    return make<XmlWatermark>();
}

QString XmlWatermark::elementName() const
{
    return QStringLiteral("IWwatermark");
}

void XmlWatermark::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        if (key == u"placement"_sv)
            setPlacement(lq::intValue(value));
        else if (key == u"textsize"_sv)
            setTextSize(lq::floatValue(value));
        else if (key == u"textcolor"_sv)
            setTextColor(lq::stringToColor(value).value_or(lq::Colour::black()));
        else
            XmlDraw::setAttributeTo(key, value);
    });
}

void XmlWatermark::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        XmlDraw::appendAttributes(xml);
        xml += QString::asprintf(" placement=\"%d\"", _placement);
        // The size is written with printf's %f, so it has six decimals.
        xml += QString::asprintf(" textsize=\"%f\"", static_cast<double>(_textSize));
        xml += QStringLiteral(" textcolor=\"%1\"").arg(lq::colorToString(_textColor));
    });
}

void XmlWatermark::reset()
{
    // Neither the text colour nor the document's change mark is touched.
    _placement = 0;
    _textSize = 24.0f;
}

void XmlWatermark::setPlacement(int placement)
{
    _placement = placement;
    docChanged();
}

void XmlWatermark::setTextSize(float size)
{
    _textSize = size;
    docChanged();
}

void XmlWatermark::setTextColor(const lq::Colour& colour)
{
    _textColor = colour;
    docChanged();
}

void XmlWatermark::setTextColorWithoutAlpha(const lq::Colour& colour)
{
    // The new colour's alpha is ignored, and the current alpha is kept.
    _textColor = lq::Colour(colour.r, colour.g, colour.b, _textColor.a);
    docChanged();
}

void XmlWatermark::setTextAlpha(float alpha)
{
    _textColor.a = alpha;
    docChanged();
}

lq::LayoutManager& XmlWatermark::make_text_layout()
{
    // One a thread: watermarks are drawn apart on the build's cores too.
    static thread_local lq::LayoutManager* layout = [] {
        // Built once on each thread, with a single very large container that layOutText later
        // resizes for each layout.
        static thread_local lq::LayoutManager manager;
        manager.addTextContainer(std::make_shared<lq::TextContainer>(QSizeF(1.0e6, 1.0e6)));
        return &manager;
    }();
    return *layout;
}

float XmlWatermark::drawingTextSize() const
{
    // A nonzero divisor makes the size follow the saved bounds. Example: 300 by 200 bounds with a
    // divisor of 25 gives 500 / 25 = 20.
    if (_variableSizeText != 0)
        return (savedBounds.height() + savedBounds.width()) / static_cast<float>(_variableSizeText);
    return _textSize;
}

QSizeF XmlWatermark::layOutText(const Text& text, float size, const std::shared_ptr<lq::StyledText>& storage, bool* any)
{
    lq::TextAttributes attributes;
    attributes.font = lq::Font(QStringLiteral("Helvetica-Bold"), size);
    attributes.foregroundColour = text.colour;
    storage->setText(lq::StyledText(text.content, attributes));

    lq::LayoutManager& layout = make_text_layout();
    lq::TextContainer* container = firstContainer(layout);
    // Placements 6 and 7 run along the frame's width, and 8 and 9 run rotated along its height, so
    // they wrap at that length. All other placements do not wrap.
    if (text.placement == 6 || text.placement == 7)
        container->setContainerSize(QSizeF(text.frame.width(), unbounded));
    else if (text.placement == 8 || text.placement == 9)
        container->setContainerSize(QSizeF(text.frame.height(), unbounded));
    else
        container->setContainerSize(QSizeF(unbounded, unbounded));
    // The storage stays attached to the shared layout until the caller detaches it.
    layout.setTextStorage(storage);
    const lq::Range glyphs = layout.glyphRangeForCharacterRange({ 0, storage->length() });
    *any = glyphs.length > 0;
    if (!*any)
        return QSizeF();
    return layout.boundingRectForGlyphRange(glyphs, container).size();
}

lq::Rect XmlWatermark::boundingRect(const lq::Rect& rect)
{
    return lq::modelFrame(this, "boundingRect:", [&] {
        // The rectangle is saved before any early return; text() and drawing later use it as the
        // frame.
        savedBounds = rect;
        if (_placement < 6 || content().isEmpty())
            return rect;
        auto storage = std::make_shared<lq::StyledText>();
        bool any = false;
        // The growth is measured at _textSize, not at drawingTextSize().
        const QSizeF box = layOutText(text(), _textSize, storage, &any);
        make_text_layout().setTextStorage(nullptr);
        if (!any)
            return rect;
        const float th = static_cast<float>(box.height());
        lq::Rect r = rect;
        // The text's height is added on the side where drawText puts it. Example: {0, 0, 100, 50}
        // with a 12-point-high text at placement 7 becomes {0, -12, 100, 62}.
        switch (_placement) {
        case 6:
            r.size.height += th;
            break;
        case 7:
            r.origin.y -= th;
            r.size.height += th;
            break;
        case 8:
            r.origin.x -= th;
            r.size.width += th;
            break;
        case 9:
            r.size.width += th;
            break;
        default:
            break;
        }
        return r;
    });
}

bool XmlWatermark::drawsNothing() const
{
    // Only placements 1 to 9 draw anything.
    return content().isEmpty() || _placement <= 0 || _placement > 9;
}

XmlWatermark::Text XmlWatermark::text() const
{
    return Text { _placement, content(), _textColor, savedBounds };
}

void XmlWatermark::draw()
{
    lq::modelFrame(this, "draw", [&] {
        if (lq::GraphicsContext::current() && !drawsNothing())
            drawText(text(), drawingTextSize());
    });
}

std::function<void()> XmlWatermark::detachedDrawing()
{
    return lq::modelFrame(this, "detachedDrawing", [&] {
        if (drawsNothing())
            return std::function<void()>([] {});
        // The text and size are copied now, so the function draws what the element held at this
        // moment.
        return std::function<void()>([text = text(), size = drawingTextSize()] { drawText(text, size); });
    });
}

void XmlWatermark::drawText(const Text& text, float size)
{
    lq::GraphicsContext* context = lq::GraphicsContext::current();
    if (!context)
        return;
    auto storage = std::make_shared<lq::StyledText>();
    bool any = false;
    const QSizeF box = layOutText(text, size, storage, &any);
    lq::LayoutManager& layout = make_text_layout();
    if (any) {
        const qreal tw = box.width();
        const qreal th = box.height();
        const lq::Rect& f = text.frame;
        const lq::Range glyphs { 0, storage->length() };
        const auto drawCopy = [&] { layout.drawGlyphsForGlyphRange(glyphs, QPointF(0, 0), &context->painter()); };
        const auto rotateThenMove = [](qreal degrees, qreal dx, qreal dy) {
            return QTransform().rotate(degrees) * QTransform::fromTranslate(dx, dy);
        };
        lq::GraphicsContext::SavedState saved;
        switch (text.placement) {
        case 1:
            // Centres the text box in the frame.
            context->concat(QTransform::fromTranslate((f.width() - tw) * 0.5 + f.x(), (f.height() - th) * 0.5 + f.y()));
            drawCopy();
            break;
        case 2:
            context->concat(QTransform::fromTranslate(f.x(), f.y()));
            drawCopy();
            // Each step moves by half the free space, so the copies sit at the frame's top left,
            // its centre and its bottom right. Example: a 200 by 100 frame with an 80 by 20 text
            // gives offsets (0, 0), (60, 40) and (120, 80).
            for (int copy = 0; copy < 2; ++copy) {
                context->concat(QTransform::fromTranslate((f.width() - tw) * 0.5, (f.height() - th) * 0.5));
                drawCopy();
            }
            break;
        case 3:
        case 4: {
            // The extent of the text box turned 45 degrees, since 0.707 approximates cos 45°. It
            // is used to centre the slanted text in the frame.
            const qreal d = tw * 0.707 + th * 0.707;
            context->concat(rotateThenMove(-45, (f.width() - d) * 0.5 + f.x(), (d + f.height()) * 0.5 + f.y() + th * -0.5));
            drawCopy();
            if (text.placement == 4) {
                // The translations build on each other: one copy is a quarter of the frame's
                // height back and one a quarter forward from the first copy.
                context->concat(QTransform::fromTranslate(f.height() * -0.25, f.height() * -0.25));
                drawCopy();
                context->concat(QTransform::fromTranslate(f.height() * 0.5, f.height() * 0.5));
                drawCopy();
            }
            break;
        }
        case 5:
            // Sits at the bottom of the frame, with its right end a tenth of the text's width in
            // from the frame's right edge.
            context->concat(QTransform::fromTranslate(f.x() + f.width() + tw * -1.1, f.height() - th + f.y()));
            drawCopy();
            break;
        case 6:
            context->concat(QTransform::fromTranslate(f.x(), f.y() + f.height() - th));
            drawCopy();
            break;
        case 7:
            context->concat(QTransform::fromTranslate(f.x(), f.y() - th));
            drawCopy();
            break;
        case 8:
            // Turned to read upwards along the frame's left side, starting at its bottom.
            context->concat(rotateThenMove(-90, f.x() - th, f.y() + f.height()));
            drawCopy();
            break;
        case 9:
            context->concat(rotateThenMove(-90, f.x() + f.width() - th, f.y() + f.height()));
            drawCopy();
            break;
        default:
            break;
        }
    }
    // The storage is detached even when no glyphs were drawn, so the shared layout holds no text
    // between calls.
    layout.setTextStorage(nullptr);
}
