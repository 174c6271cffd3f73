/*
 * Implements the base of the drawing objects: their attributes, a styled text kept in step with
 * the element's base64 RTF content, body geometry, and the helpers the kinds draw with. The two
 * forms of the text sync lazily: syncFromContent decodes only when the stored string differs from
 * the one last seen, and syncToContent encodes only when the styled text's revision has moved;
 * content() and writeXmlVorns go through the latter, so edits reach the XML. A kind's
 * detachedDrawing captures a Look copy, and draw runs it at once. Text is laid out by one layout
 * manager per thread, and in-place edits borrow one shared editing view, making a private one
 * while it is lent out.
 */
#include "model/imaging/XmlDrawObject.h"

#include "platform/Codecs.h"
#include "platform/Exception.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "platform/ValueStrings.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/InPlaceTextEditor.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/RtfCodec.h"
#include "platform/text/TextContainer.h"

#include <algorithm>
#include <cmath>

using namespace lq::literals;

namespace {

// The layout manager that draws the callouts' text, with its one container.
struct TextDrawing {
    lq::LayoutManager layout;
    // Effectively unbounded; drawText sets the width to the text rectangle's before each layout
    // and leaves the height this large, so text wraps only by width.
    std::shared_ptr<lq::TextContainer> container = std::make_shared<lq::TextContainer>(QSizeF(1000000, 1000000));

    // One a thread: callouts are drawn apart on the build's cores too.
    static TextDrawing& shared()
    {
        static thread_local TextDrawing drawing;
        return drawing;
    }

private:
    TextDrawing() { layout.addTextContainer(container); }
};

// The editing view lent to one edit at a time.
struct SharedEditor {
    std::unique_ptr<lq::InPlaceTextEditor> view;
    bool inUse = false;

    static SharedEditor& shared()
    {
        static SharedEditor editor;
        return editor;
    }
};

QString encodeText(const lq::StyledText& text)
{
    return lq::base64EncodeText(lq::RtfCodec::toRtf(text));
}

// Until a content text is decoded, a drawing object's styled text is the
// placeholder, made when first asked for: most drawing objects (the picture
// of every photo) never show a text. The placeholder is encoded when first
// written: its revision is not the one last encoded.
void makePlaceholderContents(std::shared_ptr<lq::StyledText>& contents, quint64& encodedRevision)
{
    if (contents)
        return;
    contents = std::make_shared<lq::StyledText>(QStringLiteral("Insert Text here"));
    // One past the text's revision, so syncToContent finds them unequal for an unedited
    // placeholder: a placeholder at revision 0 records 1 and is encoded on the next write.
    encodedRevision = contents->revision() + 1;
}

} // namespace

XmlDrawObject::XmlDrawObject(Key key)
    : XmlDraw(key)
    , pi(2.0f * std::acos(0.0f))
{
    // writeXmlVorns encodes the styled text only for objects that carry content.
    setHaveContent(true);
}

XmlDrawObject::~XmlDrawObject()
{
    // An open edit is closed; the shared view is handed back, while a private one goes with
    // _ownEditor.
    if (_editor) {
        _editor->close();
        if (_editor == SharedEditor::shared().view.get())
            SharedEditor::shared().inUse = false;
    }
}

std::shared_ptr<XmlDrawObject> XmlDrawObject::create()
{
    return make<XmlDrawObject>();
}

QString XmlDrawObject::elementName() const
{
    return QStringLiteral("IWdrawobject");
}

void XmlDrawObject::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        // Each known key goes through its setter; a colour that does not parse becomes black, the
        // background too; other keys go to XmlDraw.
        if (key == u"bodyrect"_sv)
            setBodyRect(lq::stringToRect(value));
        else if (key == u"anchor"_sv)
            setAnchorPoint(lq::stringToPoint(value));
        else if (key == u"tail"_sv)
            setTailPoint(lq::stringToPoint(value));
        else if (key == u"backgroundcolor"_sv)
            setBackgroundColor(lq::stringToColor(value).value_or(lq::Colour::black()));
        else if (key == u"foregroundcolor"_sv)
            setForegroundColor(lq::stringToColor(value).value_or(lq::Colour::black()));
        else if (key == u"thickness"_sv)
            setThickness(lq::floatValue(value));
        else
            XmlDraw::setAttributeTo(key, value);
    });
}

void XmlDrawObject::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        XmlDraw::appendAttributes(xml);
        // storedBodyRect, so a kind that shows another body than it stores writes the stored one.
        xml += QStringLiteral(" bodyrect=\"%1\"").arg(lq::rectToString(storedBodyRect()));
        if (hasAnchorPoint())
            xml += QStringLiteral(" anchor=\"%1\"").arg(lq::pointToString(_anchorPoint));
        if (hasTailPoint())
            xml += QStringLiteral(" tail=\"%1\"").arg(lq::pointToString(_tailPoint));
        // %f gives six decimals: the default thickness 2 is written as "2.000000".
        xml += QString::asprintf(" thickness=\"%f\"", static_cast<double>(_thickness));
        xml += QStringLiteral(" backgroundcolor=\"%1\"").arg(lq::colorToString(_backgroundColor));
        xml += QStringLiteral(" foregroundcolor=\"%1\"").arg(lq::colorToString(_foregroundColor));
    });
}

QString XmlDrawObject::writeXmlVorns()
{
    return lq::modelFrame(this, "writeXmlVorns", [&] {
        if (haveContent())
            syncToContent();
        return XmlDraw::writeXmlVorns();
    });
}

// --- The text ---------------------------------------------------------------------------------

void XmlDrawObject::syncFromContent() const
{
    // The base's string, not the override, which encodes first and would call back here.
    const QString& stored = XmlBase::content();
    // Unchanged since last seen: the current styled text, edited or not, is kept.
    if (stored == _contentsSource)
        return;
    // A text that fails to decode leaves an empty styled text and the stored string untouched, so
    // it is written back as read until the styled text is edited.
    const std::optional<lq::StyledText> decoded = lq::RtfCodec::fromRtf(lq::base64DecodeText(stored));
    // A new storage, as any editing view holds on to the one it was given.
    _contents = std::make_shared<lq::StyledText>(decoded.value_or(lq::StyledText()));
    _undecoded = !decoded.has_value();
    _contentsSource = stored;
    // Recording the revision makes syncToContent skip encoding until the styled text is edited.
    _contentsRevision = _contents->revision();
}

void XmlDrawObject::syncToContent() const
{
    // Decode first, so a newly set content is not overwritten by the older styled text.
    syncFromContent();
    makePlaceholderContents(_contents, _contentsRevision);
    // Revision unchanged means no edit since the last decode or encode, so the stored string stays
    // byte for byte as it is.
    if (_contents->revision() == _contentsRevision)
        return;
    // content() and the getters are const, yet encoding rewrites the stored string.
    auto* self = const_cast<XmlDrawObject*>(this);
    self->mutableContent() = encodeText(*_contents);
    // Remembering the new string stops syncFromContent from decoding it back into a new storage.
    _contentsSource = XmlBase::content();
    _contentsRevision = _contents->revision();
    _undecoded = false;
}

const QString& XmlDrawObject::content() const
{
    // The explicit reference return type keeps the lambda from answering a copy of the stored
    // string.
    return lq::modelFrame(this, "content", [&]() -> const QString& {
        syncToContent();
        return XmlBase::content();
    });
}

void XmlDrawObject::setContent(const QString& content)
{
    lq::modelFrame(this, "setContent:", [&] {
        // The base stores the text and marks the document changed; the
        // styled text follows it.
        XmlDraw::setContent(content);
        // Decoded at once into a new storage; setting again the string last seen keeps the current
        // styled text.
        syncFromContent();
    });
}

const std::shared_ptr<lq::StyledText>& XmlDrawObject::contents() const
{
    syncFromContent();
    // Answers a reference to the member pointer: a later decode replaces the pointer, and callers
    // that copied it keep the old text.
    makePlaceholderContents(_contents, _contentsRevision);
    return _contents;
}

bool XmlDrawObject::keepsUndecodedContent() const
{
    syncToContent();
    return _undecoded;
}

void XmlDrawObject::setDefaultFontSize(int size)
{
    lq::modelFrame(this, "setDefaultFontSize:", [&] {
        const std::optional<lq::Font> font = lq::Font::withName(QStringLiteral("Helvetica"), size);
        if (!font) {
            lq::log(QStringLiteral("No Helvetica Font installed"));
            return;
        }
        const std::shared_ptr<lq::StyledText>& text = contents();
        lq::TextAttributes attributes;
        attributes.font = *font;
        text->addAttributes(attributes, { 0, text->length() });
    });
}

// --- Geometry and colours ---------------------------------------------------------------------

lq::Rect XmlDrawObject::bodyRect() const
{
    return _objectBodyRect;
}

void XmlDrawObject::setBodyRect(const lq::Rect& rect)
{
    // Example: (0.5, 0.5, 10, 10) spans 0.5 to 10.5 and is stored as (0, 0, 11, 11).
    setStored(_objectBodyRect, rect.integral(), "setBodyRect:");
}

void XmlDrawObject::setAnchorPoint(const lq::Point& point)
{
    // Marks the document changed on every call, equal point or not; the same holds for the tail.
    _anchorPoint = point;
    docChanged();
}

void XmlDrawObject::setTailPoint(const lq::Point& point)
{
    _tailPoint = point;
    docChanged();
}

void XmlDrawObject::setBackgroundColor(const lq::Colour& colour)
{
    setStored(_backgroundColor, colour, "setBackgroundColor:");
}

void XmlDrawObject::setForegroundColor(const lq::Colour& colour)
{
    setStored(_foregroundColor, colour, "setForegroundColor:");
}

void XmlDrawObject::setThickness(float thickness)
{
    setStored(_thickness, thickness, "setThickness:");
}

lq::Rect XmlDrawObject::boundingRect(const lq::Rect& rect)
{
    return lq::modelFrame(this, "boundingRect:", [&] {
        lq::Rect r = unionRectWithRect(bodyRect(), rect);
        if (hasAnchorPoint())
            r = unionRectWithPoint(r, _anchorPoint);
        if (hasTailPoint())
            r = unionRectWithPoint(r, _tailPoint);
        return r;
    });
}

lq::Rect XmlDrawObject::unionRectWithRect(const lq::Rect& a, const lq::Rect& b)
{
    // Equal first, then zero rectangles drop out: zero with (5, 5, 10, 10) gives (5, 5, 10, 10);
    // (0, 0, 10, 10) with (5, 5, 10, 10) gives (0, 0, 15, 15).
    if (a == b)
        return a;
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    const float left = std::min(a.minX(), b.minX());
    const float top = std::min(a.minY(), b.minY());
    return lq::Rect(left, top, std::max(a.maxX(), b.maxX()) - left, std::max(a.maxY(), b.maxY()) - top);
}

lq::Rect XmlDrawObject::unionRectWithPoint(const lq::Rect& r, const lq::Point& p)
{
    // A zero rectangle at the origin with the point (10, 5) gives (0, 0, 10, 5): the origin stays
    // in.
    const float left = std::min(p.x, r.x());
    const float top = std::min(p.y, r.y());
    const float right = std::max(p.x, r.maxX());
    const float bottom = std::max(p.y, r.maxY());
    return lq::Rect(left, top, right - left, bottom - top);
}

// --- Drawing helpers of the kinds -------------------------------------------------------------

void XmlDrawObject::Look::fillThenStroke(lq::BezierPath& path, float width) const
{
    lq::GraphicsContext* context = lq::GraphicsContext::current();
    if (!context)
        return;
    context->setColor(background);
    path.fill();
    strokeWith(path, width);
}

void XmlDrawObject::Look::strokeWith(lq::BezierPath& path, float width) const
{
    lq::GraphicsContext* context = lq::GraphicsContext::current();
    if (!context)
        return;
    context->setColor(foreground);
    path.setLineWidth(width);
    path.stroke();
}

void XmlDrawObject::Look::appendHead(lq::BezierPath& path, const lq::Point& at, float angle) const
{
    // A ninth of pi is 20 degrees. Example: angle 0 at (100, 50) gives sides ending near (90.6,
    // 53.4) and (90.6, 46.6), behind the point.
    const float side = pi / 9.0f;
    path.moveTo(at);
    path.lineTo(lq::Point(at.x - 10.0f * std::cos(angle - side), at.y - 10.0f * std::sin(angle - side)));
    path.lineTo(lq::Point(at.x - 10.0f * std::cos(angle + side), at.y - 10.0f * std::sin(angle + side)));
    path.closePath();
}

XmlDrawObject::Look XmlDrawObject::look() const
{
    // Starts without text; only text-box kinds with no open edit and a non-empty text get a copy,
    // so a deferred drawing is not changed by later edits.
    Look look { _backgroundColor, _foregroundColor, _thickness, pi, nullptr, lq::Rect() };
    // hasTextbox is tested first, so kinds without a text box do not make the placeholder; for the
    // others the placeholder text is shown.
    if (hasTextbox() && !isEditing() && !contents()->isEmpty()) {
        look.text = std::make_shared<const lq::StyledText>(*contents());
        look.textRect = textRect();
    }
    return look;
}

void XmlDrawObject::draw()
{
    lq::modelFrame(this, "draw", [&] {
        if (const std::function<void()> drawing = detachedDrawing())
            drawing();
    });
}

// --- Text drawing -----------------------------------------------------------------------------

void XmlDrawObject::Look::drawText() const
{
    lq::GraphicsContext* context = lq::GraphicsContext::current();
    if (!context || !text)
        return;
    const lq::Rect& r = textRect;
    TextDrawing& drawing = TextDrawing::shared();
    // Lines wrap at the rectangle's width; the tall container lets layout go on past its height,
    // and only glyphs inside the rectangle's height are then taken.
    drawing.container->setContainerSize(QSizeF(r.width(), 1000000));
    // The layout takes mutable storage; it is detached again below so the per-thread layout does
    // not hold the copy after this call.
    drawing.layout.setTextStorage(std::const_pointer_cast<lq::StyledText>(text));
    const lq::Range glyphs = drawing.layout.glyphRangeForBoundingRect(QRectF(0, 0, r.width(), r.height()), drawing.container.get());
    if (glyphs.length > 0)
        drawing.layout.drawGlyphsForGlyphRange(glyphs, QPointF(r.x(), r.y()), &context->painter());
    drawing.layout.setTextStorage(nullptr);
}

void XmlDrawObject::DrawTextContents()
{
    lq::modelFrame(this, "DrawTextContents", [&] { look().drawText(); });
}

// --- Editing ----------------------------------------------------------------------------------

void XmlDrawObject::startEditingWithEventInViewWithTransformAndScale(QEvent* event, QObject* view,
                                                                     const QTransform& transform, float scale)
{
    lq::modelFrame(this, "startEditingWithEvent:inView:withTransform:andScale:", [&] {
        if (!hasTextbox() || _editor)
            return;
        // Raised before a view is lent, so none is left marked in use.
        if (scale == 0)
            lq::raise(QStringLiteral("Divide By 0"), QStringLiteral("scale = 0"));
        SharedEditor& shared = SharedEditor::shared();
        // The shared view is lent when free, made at first need; otherwise this object makes its
        // own.
        if (!shared.inUse) {
            if (!shared.view)
                shared.view = lq::InPlaceTextEditor::make();
            if (!shared.view)
                return;
            shared.inUse = true;
            _editor = shared.view.get();
        } else {
            _ownEditor = lq::InPlaceTextEditor::make();
            if (!_ownEditor)
                return;
            _editor = _ownEditor.get();
        }
        // Layout width is the canvas width, while the frame is in view coordinates: under a
        // transform doubling sizes, (10, 10, 100, 50) maps to (20, 20, 200, 100) and the width 100
        // is kept.
        const lq::Rect r = textRect();
        const QRectF frame = transform.mapRect(r.toQRectF());
        _editor->open(view, contents(), r.width(), frame, scale);
        _editor->setTextDidChange([this] { textDidChange(); });
        _editor->focus(event);
    });
}

void XmlDrawObject::endEditingInView()
{
    lq::modelFrame(this, "endEditingInView", [&] {
        if (!hasTextbox() || !_editor)
            return;
        // Cleared first so the view, once closed and lent again, no longer calls into this object.
        _editor->setTextDidChange(nullptr);
        _editor->close();
        SharedEditor& shared = SharedEditor::shared();
        if (_editor == shared.view.get())
            shared.inUse = false;
        else
            _ownEditor.reset();
        _editor = nullptr;
    });
}

bool XmlDrawObject::isEditing() const
{
    return hasTextbox() && _editor != nullptr;
}

void XmlDrawObject::setAlignmentInViewWithTransformAndScale(int alignment, QObject* view, const QTransform& transform,
                                                            float scale)
{
    lq::modelFrame(this, "setAlignment:inView:withTransform:andScale:", [&] {
        if (!hasTextbox())
            return;
        // With no edit open, one is opened just for this call and closed at the end.
        const bool opened = !_editor;
        if (opened)
            startEditingWithEventInViewWithTransformAndScale(nullptr, view, transform, scale);
        if (_editor) {
            _editor->setAlignment(lq::ParagraphStyle::alignmentFromCode(alignment));
        } else {
            // No editing view can be made: the whole text takes the alignment.
            const std::shared_ptr<lq::StyledText>& text = contents();
            // Each run keeps its paragraph style, or the default one, with only the alignment
            // replaced.
            for (const lq::AttributeRun& run : text->runs()) {
                lq::TextAttributes attributes;
                attributes.paragraphStyle = run.attributes.paragraphStyle.value_or(lq::ParagraphStyle::defaultStyle());
                attributes.paragraphStyle->alignment = lq::ParagraphStyle::alignmentFromCode(alignment);
                text->addAttributes(attributes, run.range);
            }
        }
        if (opened)
            endEditingInView();
    });
}

int XmlDrawObject::getAlignmentInViewWithTransformAndScale(QObject* view, const QTransform& transform, float scale)
{
    return lq::modelFrame(this, "getAlignmentInView:withTransform:andScale:", [&] {
        if (!hasTextbox())
            return 0;
        const bool opened = !_editor;
        if (opened)
            startEditingWithEventInViewWithTransformAndScale(nullptr, view, transform, scale);
        int alignment = 0;
        if (_editor) {
            alignment = static_cast<int>(_editor->alignment());
        } else {
            const std::shared_ptr<lq::StyledText>& text = contents();
            // An empty text has no first character and answers natural (4).
            const lq::TextAttributes first = text->isEmpty() ? lq::TextAttributes() : text->attributesAt(0);
            alignment = first.paragraphStyle ? first.paragraphStyle->alignmentCode()
                                             : static_cast<int>(lq::TextAlignment::Natural);
        }
        if (opened)
            endEditingInView();
        return alignment;
    });
}

void XmlDrawObject::textDidChange()
{
    // Typing is an edit of the callout.
    docChanged();
    if (_editor)
        _editor->redisplayHost();
}
