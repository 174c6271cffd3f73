/*
 * Turns stored rich text into styled text, and laid-out styled text back into absolutely
 * positioned HTML. Reading goes through a tokenizer whose sink calls the element's own paragraph
 * set-up, run append and link methods. These share per-paragraph state (pstyle, currentFont,
 * currentWebFont, paragraphType) and the current link that getLink stores. Writing walks each
 * laid-out line in pieces split at tabs. Each piece becomes one block whose runs nest b, i, u and
 * a tags through a small stack. Link colours and underlining come from the font record when there
 * is one, else from the element's own fields, which postload moves into the record.
 */
#include "elements/XmlWebText.h"

#include "model/core/DocumentBase.h"
#include "model/site/XmlAlbum.h"
#include "platform/Escaping.h"
#include "platform/ExceptionFrame.h"
#include "platform/Strings.h"
#include "platform/ValueStrings.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/ParagraphStyle.h"
#include "templates/XmlStyleSheet.h"
#include "templates/XmlWebFont.h"

#include <QRegularExpression>

#include <optional>

using namespace lq::literals;

namespace {

// Feeds what the tokenizer scans into the element's reader operations, so a
// subclass's own paragraph set-up and run styling take part.
class ElementSink : public StoredTextSink {
public:
    // Holds references only: the element and the text must outlive the sink.
    ElementSink(XmlWebText& element, lq::StyledText& text, lq::TextAlignment alignment)
        : _element(element)
        , _text(text)
        , _alignment(alignment)
    {
    }

    // The break that ends the previous paragraph is appended before endParagraph runs, so that
    // paragraph's range includes it. Only then is the new paragraph set up and its start recorded.
    void beginParagraph(const QString& tag, const QString& attributes, bool afterAnother) override
    {
        _element.doLastAppendInString(afterAnother, _text);
        endParagraph();
        _element.setUpParagraphAlignmentTag(attributes, _alignment, tag);
        _paragraphStart = _text.length();
        _paragraphAttributes = attributes;
    }
    // The paragraph read last, with the line break that ends it, takes the
    // direction of its text when it was stored with the natural one.
    void endParagraph()
    {
        // Runs only after a paragraph has begun. Example: start 10 and length 25 resolve the range
        // {10, 15}.
        if (_paragraphAttributes)
            resolveNaturalDirection(*_paragraphAttributes, _text, { _paragraphStart, _text.length() - _paragraphStart });
        _paragraphAttributes.reset();
    }
    void appendRun(const QString& raw, int bits, const StoredLink& link) override
    {
        // The link's target and new-window flag come from what readLink returned for the
        // surrounding tag.
        _element.appendTextWithAttributesInStringWithLinkNewWindow(raw, bits, _text, link.target, link.newWindow);
    }
    StoredLink readLink(const QString& attributes) override
    {
        // getLink stores the target in the element's current fields, and the sink returns those
        // fields.
        _element.getLink(attributes);
        return { _element.currentLink(), _element.currentNewWindowFlag() };
    }
    // Link starts and ends are recorded at the text's current length, so they frame the runs
    // appended between them.
    void linkStart() override { _element.addLinkStart(_text.length()); }
    void linkEnd() override { _element.addLinkEnd(_text.length()); }

private:
    XmlWebText& _element;
    lq::StyledText& _text;
    lq::TextAlignment _alignment;
    quint32 _paragraphStart = 0;
    std::optional<QString> _paragraphAttributes;
};

// The paragraph style of the text's first character (the default style for none).
lq::ParagraphStyle firstParagraphStyle(const lq::StyledText& text)
{
    return text.attributesAt(0).paragraphStyle.value_or(lq::ParagraphStyle::defaultStyle());
}

// The opening without the id that follows its tag name: an id names one
// element of the page, so a text of several lines or pieces carries it on
// its first only.
QString withoutId(const QString& opening)
{
    // Anchored at the start, it removes only an id that directly follows the tag name, with an
    // optional space each side of "=". For example, <p id="pp" class="photo" becomes <p
    // class="photo".
    static const QRegularExpression id(QStringLiteral("^(<[A-Za-z0-9]+) id ?= ?\"[^\"]*\""));
    QString rest = opening;
    return rest.replace(id, QStringLiteral("\\1"));
}

QString directionText(const lq::ParagraphStyle& style)
{
    // Only right-to-left text gets a dir attribute. Any other direction leaves the browser's
    // default.
    return style.baseWritingDirection == lq::WritingDirection::RightToLeft ? QStringLiteral(" dir=\"rtl\"")
                                                                           : QString();
}

} // namespace

// A new element is a fixed, absolutely placed 100 by 100 box at the origin.
XmlWebText::XmlWebText(Key key)
    : XmlBoxModel(key)
{
    _heightFixed = true;
    _widthFixed = true;
    _absolute = true;
    _top = 0;
    _left = 0;
    _width = 100;
    _height = 100;
    _links.reserve(30);
}

std::shared_ptr<XmlWebText> XmlWebText::create()
{
    return make<XmlWebText>();
}

QString XmlWebText::elementName() const
{
    return QStringLiteral("cssWebText");
}

// --- Element protocol --------------------------------------------------------------------------

void XmlWebText::setAttributeTo(const QString& key, const QString& value)
{
    // A colour that doesn't parse becomes black. fontsHaveData is set by the key alone, whatever
    // its value. Any other key goes to XmlBoxModel.
    lq::modelFrame(this, "setAttribute:to:", [&] {
        const auto colour = [&] { return lq::stringToColor(value).value_or(lq::Colour::black()); };
        if (key == u"underlineLinks"_sv)
            _underlineLinks = lq::intValue(value) != 0;
        else if (key == u"linkNormal"_sv)
            _linkNormal = colour();
        else if (key == u"linkHover"_sv)
            _linkHover = colour();
        else if (key == u"linkVisited"_sv)
            _linkVisited = colour();
        else if (key == u"normalLS"_sv)
            _normalLS = lq::intValue(value);
        else if (key == u"firstline"_sv)
            _firstLine = lq::intValue(value) != 0;
        else if (key == u"fontsHaveData"_sv)
            _fontsHaveLinkData = true;
        else
            XmlBoxModel::setAttributeTo(key, value);
    });
}

void XmlWebText::appendAttributes(QString& xml)
{
    lq::modelFrame(this, "appendAttributes:", [&] {
        // Each link setting is written from the font record when there is one, else from the
        // element's field.
        XmlBoxModel::appendAttributes(xml);
        // An element whose font record lives elsewhere (a Vorn Box outside a
        // template) writes the link settings it holds itself.
        const std::shared_ptr<XmlWebFont> record = font();
        const bool underline = record ? record->underlineLinks() : _underlineLinks;
        xml += QString::asprintf(" underlineLinks=\"%d\"", underline ? 1 : 0);
        xml += QStringLiteral(" linkNormal=\"") + lq::colorToCSSString(record ? record->linkNormal() : _linkNormal)
            + QStringLiteral("\"");
        xml += QStringLiteral(" linkHover=\"") + lq::colorToCSSString(record ? record->linkHover() : _linkHover)
            + QStringLiteral("\"");
        xml += QStringLiteral(" linkVisited=\"") + lq::colorToCSSString(record ? record->linkClicked() : _linkVisited)
            + QStringLiteral("\"");
        xml += QString::asprintf(" firstline=\"%d\"", _firstLine ? 1 : 0);
        // Always written, so a reloaded element skips the copy of its link fields into the record
        // in postload.
        xml += QStringLiteral(" fontsHaveData=\"1\"");
    });
}

void XmlWebText::postload()
{
    // Runs before XmlBoxModel's postload.
    lq::modelFrame(this, "postload", [&] {
        const std::shared_ptr<XmlWebFont> record = font();
        // An old line spacing is moved into the record once and then cleared, so it is never
        // applied again.
        if (_normalLS != 0 && record) {
            record->setLineSpacing(_normalLS);
            _normalLS = 0;
        }
        // Only a file written without fontsHaveData had its link settings on the element. Copying
        // them lets the record rule from now on.
        if (!_fontsHaveLinkData && record) {
            record->setUnderlineLinks(_underlineLinks);
            record->setLinkNormal(_linkNormal);
            record->setLinkHover(_linkHover);
            record->setLinkClicked(_linkVisited);
        }
        XmlBoxModel::postload();
    });
}

// --- Settings ----------------------------------------------------------------------------------

bool XmlWebText::underlineLinks()
{
    // The record wins over the element's own field. The same holds for the three colour getters
    // below.
    return lq::modelFrame(this, "underlineLinks", [&] {
        const std::shared_ptr<XmlWebFont> record = font();
        return record ? record->underlineLinks() : _underlineLinks;
    });
}

lq::Colour XmlWebText::linkNormal()
{
    return lq::modelFrame(this, "linkNormal", [&] {
        const std::shared_ptr<XmlWebFont> record = font();
        return record ? record->linkNormal() : _linkNormal;
    });
}

lq::Colour XmlWebText::linkHover()
{
    return lq::modelFrame(this, "linkHover", [&] {
        const std::shared_ptr<XmlWebFont> record = font();
        return record ? record->linkHover() : _linkHover;
    });
}

lq::Colour XmlWebText::linkVisited()
{
    return lq::modelFrame(this, "linkVisited", [&] {
        const std::shared_ptr<XmlWebFont> record = font();
        return record ? record->linkClicked() : _linkVisited;
    });
}

void XmlWebText::setFirstLine(bool firstLine)
{
    setStored(_firstLine, firstLine, "setFirstLine:");
}

bool XmlWebText::enabled()
{
    return false;
}

void XmlWebText::createTextLayoutStuff()
{
}

// --- Reading stored rich text ------------------------------------------------------------------

lq::StyledText XmlWebText::getAttributedStringWithAlignmentAttr(const QString& text, lq::TextAlignment alignment,
                                                                int bits)
{
    // The sink calls back into this element for each paragraph, run and link. With _firstLine only
    // the first line is read.
    return lq::modelFrame(this, "getAttributedString:withAlignment:attr:", [&] {
        lq::StyledText result;
        ElementSink sink(*this, result, alignment);
        StoredTextTokenizer::Options options;
        options.firstLineOnly = _firstLine;
        options.initialBits = bits;
        StoredTextTokenizer::read(text, sink, options);
        // beginParagraph ends only the paragraph before it, so the last one is resolved here.
        sink.endParagraph();
        return result;
    });
}

void XmlWebText::setUpParagraphAlignmentTag(const QString& attributes, lq::TextAlignment alignment, const QString&)
{
    lq::modelFrame(this, "setUpParagraph:alignment:tag:", [&] {
        const std::shared_ptr<XmlWebFont> record = font();
        // Every paragraph starts fresh: standard tabs, no paragraph spacing, the record's line
        // spacing and the normal font. Then its attributes apply.
        pstyle = lq::ParagraphStyle::defaultStyle();
        pstyle.tabStops = lq::standardTabStops();
        pstyle.paragraphSpacing = 0;
        pstyle.lineSpacing = record->lineSpacing();
        currentFont = normalFont;
        currentWebFont = record;
        paragraphType = 0;
        alignParagraph(attributes, alignment);
    });
}

void XmlWebText::alignParagraph(const QString& attributes, lq::TextAlignment alignment)
{
    readParagraphAttributes(attributes, alignment, pstyle);
}

void XmlWebText::appendTextWithAttributesInStringWithLinkNewWindow(const QString& raw, int bits, lq::StyledText& text,
                                                                   const QVariant& link, int newWindow)
{
    lq::modelFrame(this, "appendText:withAttributes:inString:withLink:newWindow:", [&] {
        // Uses the record chosen at paragraph set-up when there is one.
        const std::shared_ptr<XmlWebFont> record = currentWebFont ? currentWebFont : font();
        lq::TextAttributes attributes;
        attributes.paragraphStyle = pstyle;
        attributes.setValue(lq::TextKey::type, paragraphType);
        // Both flags are set on every run, so bold from one run never carries into the next.
        if (currentFont) {
            currentFont = currentFont->withBold((bits & InlineBits::bold) != 0)
                              .withItalic((bits & InlineBits::italic) != 0);
            attributes.font = currentFont;
        }
        // A link uses the record's link colour when links follow the record's style, else its
        // plain text colour. It is underlined unless it follows that style and the record says no
        // underline.
        if (bits & InlineBits::link) {
            const bool recordStyle = linksFollowRecordStyle();
            if (record)
                attributes.foregroundColour = recordStyle ? record->linkNormal() : record->fontColor();
            if (link.isValid()) {
                // A string target is stored as it is. A number is a page sequence number, looked
                // up among the document's album pages. With no match the run keeps no location but
                // still gets its new-window flag.
                if (link.typeId() == QMetaType::QString) {
                    attributes.setValue(lq::TextKey::linkLocation, link.toString());
                } else if (DocumentBase* document = myDocument()) {
                    const int number = link.toInt();
                    for (const XmlBasePtr& item : document->webItems()) {
                        XmlAlbum* page = XmlAlbum::cast(item.get());
                        if (page && page->pageSeqNumber() == number) {
                            attributes.setValue(lq::TextKey::linkLocation, page->linkAddress());
                            break;
                        }
                    }
                }
                attributes.setValue(lq::TextKey::linkNewWindow, newWindow);
            }
            if (!recordStyle || (record && record->underlineLinks()))
                attributes.underlineStyle = 1;
        } else {
            if (record)
                attributes.foregroundColour = record->fontColor();
            // The underline bit counts only outside links. Inside a link, underlining follows the
            // rules above.
            if (bits & InlineBits::underline)
                attributes.underlineStyle = 1;
        }
        // The stored run is unescaped before it joins the text.
        text.append(lq::unescape(raw), attributes);
    });
}

void XmlWebText::doLastAppendInString(bool flag, lq::StyledText& text)
{
    lq::modelFrame(this, "doLastAppend:inString:", [&] {
        // The paragraph break carries no inline bits and no link.
        if (flag)
            appendTextWithAttributesInStringWithLinkNewWindow(QStringLiteral("\n"), 0, text, QVariant(), 0);
    });
}

void XmlWebText::getLink(const QString& attributes)
{
    lq::modelFrame(this, "getLink:", [&] {
        const StoredLink link = readStoredLink(attributes);
        currentlink = link.target;
        currentNewWindow = link.newWindow;
    });
}

void XmlWebText::addLinkStart(quint32 position)
{
    // A link opens as a zero-length range at its start position. addLinkEnd fills in the length.
    _links.append(lq::Range { position, 0 }.toString());
}

void XmlWebText::addLinkEnd(quint32 position)
{
    if (_links.isEmpty())
        return;
    const lq::Range started = lq::Range::fromString(_links.last());
    // An end before its start gives length 0. Example: start 12 and end 20 give {12, 8}.
    const quint32 length = position > started.location ? position - started.location : 0;
    _links.last() = lq::Range { started.location, length }.toString();
}

// --- Inline tags -------------------------------------------------------------------------------

QString XmlWebText::attributeEscape(const QString& text)
{
    QString escaped = text;
    // "&" must go first. Done later, it would turn the "&quot;" made below into "&amp;quot;".
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped;
}

// Returns the run's inline bits. As a side effect, it stores the run's link in currentlink and
// currentNewWindow for appendRunsOfString to read right after.
int XmlWebText::getHTMLtags(const lq::TextAttributes& attributes)
{
    return lq::modelFrame(this, "getHTMLtags:", [&] {
        int bits = 0;
        if (attributes.font) {
            if (attributes.font->isItalic())
                bits |= InlineBits::italic;
            if (attributes.font->isBold())
                bits |= InlineBits::bold;
        }
        if (attributes.isUnderlined())
            bits |= InlineBits::underline;
        currentlink = attributes.value(lq::TextKey::linkLocation);
        currentNewWindow = attributes.value(lq::TextKey::linkNewWindow).toInt();
        if (currentlink.isValid()) {
            bits |= InlineBits::link;
            // A link drops the underline bit, since its <a> tag stands in for <u>.
            bits &= ~InlineBits::underline;
        }
        return bits;
    });
}

void XmlWebText::pushStack(int bit)
{
    if (stack.capacity() == 0)
        stack.reserve(10);
    stack.push_back(bit);
}

int XmlWebText::popStack()
{
    // An empty stack yields 0, the same value as the bottom marker, so callers stop either way.
    if (stack.empty())
        return 0;
    const int bit = stack.back();
    stack.pop_back();
    return bit;
}

// --- Positioned HTML ---------------------------------------------------------------------------

void XmlWebText::walkLinePieces(lq::LayoutManager* layoutManager,
                                const std::function<void(const lq::StyledText&, const QRectF&)>& write)
{
    // Covers only glyphs in the first text container. Each line is cut at tabs, and whitespace
    // before a piece is skipped. Example: the line "ab\tcd\n" at 0 gives {0,2} "ab" and {3,3}
    // "cd\n". Spaces inside a piece are kept.
    if (!layoutManager || layoutManager->numberOfGlyphs() == 0)
        return;
    const std::shared_ptr<lq::StyledText>& storage = layoutManager->textStorage();
    if (!storage)
        return;
    lq::Range held;
    lq::TextContainer* container = layoutManager->textContainerForGlyphAtIndex(0, &held);
    if (!container)
        return;
    const QString& string = storage->string();
    const auto isTab = [&](quint32 i) { return string.at(qsizetype(i)) == QLatin1Char('\t'); };
    for (const lq::LineFragment& line : layoutManager->lineFragmentsForTextContainer(container)) {
        // Lines past the container's glyph range are left out.
        if (line.glyphRange.location >= held.end())
            break;
        // The end is the smallest of the line's end, the container's end and the storage length,
        // so at() never reads past the string.
        const quint32 end = quint32(std::min<quint64>({ line.characterRange.end(), held.end(), storage->length() }));
        quint32 i = line.characterRange.location;
        while (i < end) {
            const QChar c = string.at(qsizetype(i));
            if (c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char('\n')) {
                ++i;
                continue;
            }
            quint32 j = i;
            while (j < end && !isTab(j))
                ++j;
            const lq::Range piece { i, j - i };
            write(storage->substring(piece), layoutManager->boundingRectForGlyphRange(piece, container));
            i = j;
        }
    }
}

void XmlWebText::appendHTMLFromLayoutManagerPrePostBounding(QString& html, lq::LayoutManager* layoutManager,
                                                            const QString& pre, const QString& post,
                                                            const lq::Rect& bounding)
{
    lq::modelFrame(this, "appendHTML:fromLayoutManager:pre:post:bounding:", [&] {
        // Only the first block keeps pre's id. Later pieces use pre without it.
        QString opening = pre;
        walkLinePieces(layoutManager, [&](const lq::StyledText& piece, const QRectF& r) {
            // Each block takes the bounding rect's x and width, with its top shifted by the
            // piece's line offset.
            const QRectF rect(bounding.x(), double(bounding.y()) + r.y(), bounding.width(), r.height());
            html += createHTMLfromAttributedStringInRectPrePost(piece, lq::Rect(rect), opening, post);
            opening = withoutId(pre);
        });
    });
}

void XmlWebText::appendHTMLFromLayoutManagerPrePostOffset(QString& html, lq::LayoutManager* layoutManager,
                                                          const QString& pre, const QString& post,
                                                          const lq::Point& offset)
{
    lq::modelFrame(this, "appendHTML:fromLayoutManager:pre:post:offset:", [&] {
        QString opening = pre;
        walkLinePieces(layoutManager, [&](const lq::StyledText& piece, const QRectF& r) {
            // Each piece sits at its laid-out position plus the offset.
            html += createHTMLfromAttributedStringAtXAtYPrePost(piece, lq::truncatedPixel(double(offset.x) + r.x()),
                                                                lq::truncatedPixel(double(offset.y) + r.y()), opening,
                                                                post);
            opening = withoutId(pre);
        });
    });
}

void XmlWebText::appendHTMLFromLayoutManagerOffset(QString& html, lq::LayoutManager* layoutManager,
                                                   const lq::Point& offset)
{
    lq::modelFrame(this, "appendHTML:fromLayoutManager:offset:", [&] {
        walkLinePieces(layoutManager, [&](const lq::StyledText& piece, const QRectF& r) {
            const int x = lq::truncatedPixel(double(offset.x) + r.x());
            const int y = lq::truncatedPixel(double(offset.y) + r.y());
            const lq::TextAlignment alignment = firstParagraphStyle(piece).alignment;
            // Right and centred pieces span the element's inner rect, so text-align has room.
            // Left-aligned pieces keep their own x and width.
            if (alignment == lq::TextAlignment::Right || alignment == lq::TextAlignment::Center) {
                const lq::Rect inner = internalRect();
                html += createHTMLfromAttributedStringAtXAtYWidth(piece, lq::truncatedPixel(inner.x()), y,
                                                                  lq::truncatedPixel(inner.width()));
            } else {
                html += createHTMLfromAttributedStringAtXAtYWidth(piece, x, y, lq::truncatedPixel(r.width()));
            }
        });
    });
}

QString XmlWebText::createHTMLfromAttributedStringInRectPrePost(const lq::StyledText& text, const lq::Rect& rect,
                                                                const QString& pre, const QString& post)
{
    return lq::modelFrame(this, "createHTMLfromAttributedString:inRect:pre:post:", [&]() -> QString {
        // An empty piece writes nothing, not even pre or post.
        if (text.isEmpty())
            return QStringLiteral("");
        const lq::ParagraphStyle style = firstParagraphStyle(text);
        // A line running right to left starts at the right unless told: one
        // aligned left says so, as the canvas shows it.
        const bool leftOfRightToLeft = style.alignment == lq::TextAlignment::Left
            && style.baseWritingDirection == lq::WritingDirection::RightToLeft;
        const char* align = style.alignment == lq::TextAlignment::Right    ? " text-align: right;"
                          : style.alignment == lq::TextAlignment::Center ? " text-align: center;"
                          : leftOfRightToLeft                             ? " text-align: left;"
                                                                          : "";
        QString html = pre + directionText(style);
        html += QString::asprintf(" style=\"top: %dpx; left:%dpx; width: %dpx;%s\">", lq::truncatedPixel(rect.y()),
                                  lq::truncatedPixel(rect.x()), lq::truncatedPixel(rect.width()), align);
        appendRunsOfString(html, text);
        html += post;
        return html;
    });
}

QString XmlWebText::createHTMLfromAttributedStringAtXAtYPrePost(const lq::StyledText& text, int x, int y,
                                                                const QString& pre, const QString& post)
{
    return lq::modelFrame(this, "createHTMLfromAttributedString:atX:atY:pre:post:", [&]() -> QString {
        if (text.isEmpty())
            return QStringLiteral("");
        QString html = pre + directionText(firstParagraphStyle(text));
        html += QString::asprintf(" style=\"top: %dpx; left: %dpx;\">", y, x);
        appendRunsOfString(html, text);
        html += post;
        return html;
    });
}

QString XmlWebText::createHTMLfromAttributedStringAtXAtYWidth(const lq::StyledText& text, int x, int y, int width)
{
    return lq::modelFrame(this, "createHTMLfromAttributedString:atX:atY:width:", [&]() -> QString {
        if (text.isEmpty())
            return QStringLiteral("");
        const lq::TextAttributes first = text.attributesAt(0);
        const lq::ParagraphStyle style = first.paragraphStyle.value_or(lq::ParagraphStyle::defaultStyle());
        // The type stored with the first character picks both the tag and its font-check id.
        const int kind = first.value(lq::TextKey::type).toInt();
        const QLatin1String tag = paragraphTagForKind(kind);
        QString html = QStringLiteral("<") + tag + fontCheckId(kind) + directionText(style);
        if (style.alignment == lq::TextAlignment::Right)
            html += QString::asprintf(" style=\"top: %dpx; left: %dpx; width: %dpx; text-align: right;\">", y, x, width);
        else if (style.alignment == lq::TextAlignment::Center)
            html += QString::asprintf(" style=\"top: %dpx; left: %dpx; width: %dpx; text-align: center;\">", y, x, width);
        else
            html += QString::asprintf(" style=\"top: %dpx; left: %dpx;\">", y, x);
        appendRunsOfString(html, text);
        html += QStringLiteral("</") + QLatin1String(tag) + QStringLiteral(">");
        return html;
    });
}

QString XmlWebText::fontCheckId(int kind)
{
    // A sheet in browser flow puts ids on no block. Kinds 0 to 3 map to the four ids, and any
    // other kind gets none.
    XmlStyleSheet* sheet = XmlStyleSheet::cast(_parent);
    if (sheet && sheet->browserFlow())
        return QString();
    const char* id = nullptr;
    switch (kind) {
    case 0:
        id = "cp";
        break;
    case 1:
        id = "ch1";
        break;
    case 2:
        id = "ch2";
        break;
    case 3:
        id = "ch4";
        break;
    default:
        return QString();
    }
    // Without a template there is no bag: every block carries its id.
    if (sheet && sheet->addFontBag(QLatin1String(id)))
        return QString();
    return QStringLiteral(" id=\"") + QLatin1String(id) + QStringLiteral("\"");
}

void XmlWebText::appendRunsOfString(QString& html, const lq::StyledText& text)
{
    lq::modelFrame(this, "appendRunsOfString:", [&] {
        // The stack starts with a 0 marker that is never closed.
        stack.clear();
        pushStack(0);
        int open = 0;
        QVariant openLink;
        int openNewWindow = 0;
        const std::vector<lq::AttributeRun> runs = text.runs();
        for (std::size_t index = 0; index < runs.size(); ++index) {
            const lq::AttributeRun& run = runs[index];
            const int bits = getHTMLtags(run.attributes);
            // Tags opened later close first, so a tag still wanted may close
            // here and open again below. A link to another target closes the
            // open one, so that each keeps its own target.
            int toClose = open & ~bits;
            // Two adjacent links with different targets or window flags are closed and opened
            // apart.
            if ((open & bits & InlineBits::link) && (currentlink != openLink || currentNewWindow != openNewWindow))
                toClose |= InlineBits::link;
            while (toClose != 0) {
                const int bit = popStack();
                // At the marker the stack is empty of tags. The marker goes back, and nothing more
                // can close.
                if (bit == 0) {
                    pushStack(0);
                    break;
                }
                html += closingTagForInlineBit(bit);
                open &= ~bit;
                toClose &= ~bit;
            }
            const int toOpen = bits & ~open;
            openLink = currentlink;
            openNewWindow = currentNewWindow;
            if (toOpen & InlineBits::link) {
                // Only a string target writes an <a>. The link bit is pushed either way, so the
                // stack follows the open bits.
                if (currentlink.typeId() == QMetaType::QString) {
                    html += QStringLiteral("<a href=\"") + attributeEscape(currentlink.toString()) + QStringLiteral("\"")
                        + (currentNewWindow != 0 ? QStringLiteral(" target=\"_blank\"") : QString())
                        + QStringLiteral(">");
                }
                pushStack(InlineBits::link);
            }
            if (toOpen & InlineBits::bold) {
                html += QStringLiteral("<b>");
                pushStack(InlineBits::bold);
            }
            if (toOpen & InlineBits::italic) {
                html += QStringLiteral("<i>");
                pushStack(InlineBits::italic);
            }
            if (toOpen & InlineBits::underline) {
                html += QStringLiteral("<u>");
                pushStack(InlineBits::underline);
            }
            // The run's characters are escaped by lq::escapeForDemo.
            html += lq::escapeForDemo(text.string().mid(qsizetype(run.range.location), qsizetype(run.range.length)));
            // After the last run, every tag still open closes down to the marker.
            if (index + 1 == runs.size()) {
                for (int bit = popStack(); bit != 0; bit = popStack())
                    html += closingTagForInlineBit(bit);
            }
            open = bits;
        }
    });
}
