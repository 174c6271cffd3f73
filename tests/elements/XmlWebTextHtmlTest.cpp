/*
 * Tests that XmlWebText turns styled text into absolutely placed HTML. Inline bold, italic,
 * underline and link runs become nested tags. Block kinds become p or heading elements whose id is
 * written once per page. Layout-manager writers emit one element per tab-separated piece of each
 * laid-out line. The helpers build styled runs with the attributes the writers read back, and lay
 * them out in a zero-padding container, so expected tops and lefts can be computed from glyph
 * bounds and truncated with cut.
 */
#include "elements/StoredTextTokenizer.h"
#include "elements/XmlWebText.h"
#include "model/core/XmlBase.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/StyledText.h"
#include "platform/text/TextContainer.h"
#include "templates/XmlStyleSheet.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One run of text; bits is an InlineBits mask, and newWindow is stored only when link is non-null.
struct StyledRun {
    const char* text;
    int bits = 0;
    const char* link = nullptr;
    int newWindow = 0;
};

// Starts from the default style and sets the standard tab stops so tab characters have stops to
// reach; the tab test expects those stops at multiples of 28 pixels.
lq::ParagraphStyle paragraph(lq::TextAlignment alignment = lq::TextAlignment::Left,
                             lq::WritingDirection direction = lq::WritingDirection::LeftToRight)
{
    lq::ParagraphStyle style = lq::ParagraphStyle::defaultStyle();
    style.tabStops = lq::standardTabStops();
    style.alignment = alignment;
    style.baseWritingDirection = direction;
    return style;
}

// Styled text of runs with inline bits, as the reader makes it.
lq::StyledText styled(const std::vector<StyledRun>& runs, const lq::ParagraphStyle& style = paragraph(), int kind = 0)
{
    lq::StyledText text;
    for (const StyledRun& run : runs) {
        lq::TextAttributes attributes;
        attributes.paragraphStyle = style;
        // Every run is 12-point Helvetica, so only the bold and italic flags differ between runs,
        // and getHTMLtags can read them back from the font.
        attributes.font = lq::Font::helvetica(12).withBold(run.bits & InlineBits::bold).withItalic(run.bits & InlineBits::italic);
        if (run.bits & InlineBits::underline)
            attributes.underlineStyle = 1;
        // Both link keys are set together; a run without a link carries neither, so the writer
        // sees no link rather than an empty one.
        if (run.link) {
            attributes.setValue(lq::TextKey::linkLocation, QString::fromUtf8(run.link));
            attributes.setValue(lq::TextKey::linkNewWindow, run.newWindow);
        }
        // Every run gets the same type value; the writers take the block kind (p, h1, h2, and so
        // on) from it.
        attributes.setValue(lq::TextKey::type, kind);
        text.append(QString::fromUtf8(run.text), attributes);
    }
    return text;
}

// A container that places every line 12.7 pixels lower than proposed.
class LoweredContainer : public lq::TextContainer {
public:
    // Shifts each proposed line down by a non-integer 12.7 before the base class fits it, so the
    // bounding writer's top, 50 + 12.7 = 62.7, shows truncation to 62.
    QRectF lineFragmentRectForProposedRect(const QRectF& proposed, QRectF* remaining) const override
    {
        return lq::TextContainer::lineFragmentRectForProposedRect(proposed.translated(0, 12.7), remaining);
    }
};

// Laid-out text for the writers.
struct Laid {
    // Copies the text into shared storage; without a container the default box is 500 by 1000
    // pixels, wide enough that the short test lines never wrap.
    explicit Laid(const lq::StyledText& text, std::shared_ptr<lq::TextContainer> box = nullptr)
        : storage(std::make_shared<lq::StyledText>(text))
        , container(box ? std::move(box) : std::make_shared<lq::TextContainer>(QSizeF(500, 1000)))
    {
        // With zero padding, glyph rects start at the container edge, so expected lefts are just
        // offset plus glyph x.
        container->setLineFragmentPadding(0);
        layout.setTextStorage(storage);
        layout.addTextContainer(container);
    }
    // Bounding rect of a glyph range in container coordinates; the tests build expected tops and
    // lefts from it rather than hard-coding layout numbers.
    QRectF bounds(quint32 location, quint32 length)
    {
        return layout.boundingRectForGlyphRange({ location, length }, container.get());
    }

    std::shared_ptr<lq::StyledText> storage;
    std::shared_ptr<lq::TextContainer> container;
    lq::LayoutManager layout;
};

// Truncates toward zero, as the writers do: 100.9 becomes 100 and 62.7 becomes 62 in the expected
// strings.
int cut(double value)
{
    return static_cast<int>(value);
}

} // namespace

// Each case is written at x 3, y 4 with "<p" and "</p>", so the expected HTML is the run markup
// wrapped in that positioned paragraph.
TEST(XmlWebTextHtml, RunsOpenAndCloseTheirTagsInStackOrder)
{
    struct Case {
        const char* what;
        std::vector<StyledRun> runs;
        const char* html;
    };
    using namespace InlineBits;
    // Tags close in reverse order of opening. When bold ends while italic goes on, both close and
    // italic reopens, as in "bold italic, then italic". A lone blank between styled runs becomes
    // &nbsp;, and a linked run loses its underline tag.
    const std::vector<Case> cases {
        { "plain", { { "x" } }, "x" },
        { "bold, then bold italic", { { "x", bold }, { "y", bold | italic } }, "<b>x<i>y</i></b>" },
        { "italic, then bold italic", { { "x", italic }, { "y", bold | italic } }, "<i>x<b>y</b></i>" },
        { "bold italic, then italic", { { "x", bold | italic }, { "y", italic } }, "<b><i>x</i></b><i>y</i>" },
        { "a single blank between styled runs", { { "a", bold }, { " " }, { "b", italic } }, "<b>a</b>&nbsp;<i>b</i>" },
        { "underline", { { "u", underline }, { "v" } }, "<u>u</u>v" },
        { "a link drops its underline", { { "l", underline, "page2.html" } }, "<a href=\"page2.html\">l</a>" },
        { "a link in a new window, bold inside", { { "n", 0, "http://x.example/", 1 }, { "b", bold, "http://x.example/", 1 } },
          "<a href=\"http://x.example/\" target=\"_blank\">n<b>b</b></a>" },
        // Each link keeps its own target, also when nothing lies between them.
        { "two links side by side", { { "a", 0, "a.html" }, { "b", bold, "b.html" }, { "c", 0, "b.html", 1 } },
          "<a href=\"a.html\">a</a><a href=\"b.html\"><b>b</b></a><a href=\"b.html\" target=\"_blank\">c</a>" },
        { "text is escaped", { { "<&>\"", 0 } }, "&lt;&amp;&gt;&quot;" },
        // A page's address cannot end the attribute it stands in.
        { "link targets are attribute-escaped", { { "l", 0, "a.html?x=1&y=\"2\"<>" } },
          "<a href=\"a.html?x=1&amp;y=&quot;2&quot;&lt;&gt;\">l</a>" },
    };
    const auto text = XmlWebText::create();
    for (const Case& c : cases) {
        // The opening gets a style attribute with top before left and is closed with ">"; the
        // closing text is appended unchanged.
        const QString html = text->createHTMLfromAttributedStringAtXAtYPrePost(styled(c.runs), 3, 4, "<p", "</p>");
        EXPECT_EQ(html, QString("<p style=\"top: 4px; left: 3px;\">") + QString::fromUtf8(c.html) + "</p>") << c.what;
    }
}

TEST(XmlWebTextHtml, ElementFormsCarryPlaceDirectionAndAlignment)
{
    const auto text = XmlWebText::create();
    const lq::StyledText plain = styled({ { "x" } });
    const lq::StyledText right = styled({ { "x" } }, paragraph(lq::TextAlignment::Right));
    const lq::StyledText rtlCentred =
        styled({ { "x" } }, paragraph(lq::TextAlignment::Center, lq::WritingDirection::RightToLeft));

    // Rect form writes "left:" without a space, then the width, truncating 100.9, 62.7 and 300.5
    // to 100, 62 and 300.
    EXPECT_EQ(text->createHTMLfromAttributedStringInRectPrePost(plain, lq::Rect(100.9f, 62.7f, 300.5f, 14), "<p id=\"pt\" class=\"pt\"", "</p>\n"),
              QString("<p id=\"pt\" class=\"pt\" style=\"top: 62px; left:100px; width: 300px;\">x</p>\n"));
    EXPECT_EQ(text->createHTMLfromAttributedStringInRectPrePost(right, lq::Rect(1, 2, 3, 4), "<p", "</p>"),
              QString("<p style=\"top: 2px; left:1px; width: 3px; text-align: right;\">x</p>"));
    // Right-to-left adds dir="rtl" before the style attribute, and a non-natural alignment adds
    // text-align.
    EXPECT_EQ(text->createHTMLfromAttributedStringInRectPrePost(rtlCentred, lq::Rect(1, 2, 3, 4), "<p", "</p>"),
              QString("<p dir=\"rtl\" style=\"top: 2px; left:1px; width: 3px; text-align: center;\">x</p>"));
    EXPECT_EQ(text->createHTMLfromAttributedStringAtXAtYPrePost(rtlCentred, 5, 6, "<span", "</span>"),
              QString("<span dir=\"rtl\" style=\"top: 6px; left: 5px;\">x</span>"));
    // A right-to-left line spanning the box starts at the right unless it
    // is aligned left, which it then says.
    const auto rectForm = [&](lq::TextAlignment alignment, lq::WritingDirection direction) {
        return text->createHTMLfromAttributedStringInRectPrePost(styled({ { "x" } }, paragraph(alignment, direction)),
                                                                 lq::Rect(1, 2, 3, 4), "<p", "</p>");
    };
    // text-align is written only when it differs from the direction's natural side: left is
    // written for right-to-left, but omitted for left-to-right, as is natural.
    EXPECT_EQ(rectForm(lq::TextAlignment::Left, lq::WritingDirection::RightToLeft),
              QString("<p dir=\"rtl\" style=\"top: 2px; left:1px; width: 3px; text-align: left;\">x</p>"));
    EXPECT_EQ(rectForm(lq::TextAlignment::Natural, lq::WritingDirection::RightToLeft),
              QString("<p dir=\"rtl\" style=\"top: 2px; left:1px; width: 3px;\">x</p>"));
    EXPECT_EQ(rectForm(lq::TextAlignment::Right, lq::WritingDirection::RightToLeft),
              QString("<p dir=\"rtl\" style=\"top: 2px; left:1px; width: 3px; text-align: right;\">x</p>"));
    EXPECT_EQ(rectForm(lq::TextAlignment::Left, lq::WritingDirection::LeftToRight),
              QString("<p style=\"top: 2px; left:1px; width: 3px;\">x</p>"));

    // Empty text gives nothing at all.
    EXPECT_EQ(text->createHTMLfromAttributedStringInRectPrePost(lq::StyledText(), lq::Rect(1, 2, 3, 4), "<p", "</p>"), QString(""));
    // All three string-returning forms give an empty string for empty text, with no opening or
    // closing.
    EXPECT_EQ(text->createHTMLfromAttributedStringAtXAtYPrePost(lq::StyledText(), 1, 2, "<p", "</p>"), QString(""));
    EXPECT_EQ(text->createHTMLfromAttributedStringAtXAtYWidth(lq::StyledText(), 1, 2, 3), QString(""));
}

// Kinds 1, 2 and 3 map to h1, h2 and h4; 4 and 5 map to h5 and h6; 0 and unknown kinds give p.
TEST(XmlWebTextHtml, BlocksByKindCarryTheFontCheckIdOncePerPage)
{
    const auto sheet = XmlStyleSheet::create();
    const auto text = XmlWebText::create();
    // Adding the element under the sheet links it to the sheet's font bag, which records which ids
    // this page has already written.
    sheet->addChild(text);
    const auto block = [&](int kind, const lq::ParagraphStyle& style = paragraph()) {
        return text->createHTMLfromAttributedStringAtXAtYWidth(styled({ { "x" } }, style, kind), 3, 4, 200);
    };

    const lq::ParagraphStyle rtlCentred = paragraph(lq::TextAlignment::Center, lq::WritingDirection::RightToLeft);
    // The first kind-0 block gets id "cp"; the next kind-0 block at 175 has none because the id is
    // already in the bag.
    EXPECT_EQ(block(0, rtlCentred),
              QString("<p id=\"cp\" dir=\"rtl\" style=\"top: 4px; left: 3px; width: 200px; text-align: center;\">x</p>"));
    // For kind 0, a non-natural alignment brings the width along with text-align; the left-aligned
    // blocks at 188 and 190 carry neither.
    EXPECT_EQ(block(0, paragraph(lq::TextAlignment::Right)),
              QString("<p style=\"top: 4px; left: 3px; width: 200px; text-align: right;\">x</p>"));
    EXPECT_EQ(block(1), QString("<h1 id=\"ch1\" style=\"top: 4px; left: 3px;\">x</h1>"));
    EXPECT_EQ(block(2), QString("<h2 id=\"ch2\" style=\"top: 4px; left: 3px;\">x</h2>"));
    // The first h4 carries id "ch4", and a second kind-3 block right after has none. Kinds 4, 5
    // and 9 show no id even on first use.
    EXPECT_EQ(block(3), QString("<h4 id=\"ch4\" style=\"top: 4px; left: 3px;\">x</h4>"));
    EXPECT_EQ(block(3), QString("<h4 style=\"top: 4px; left: 3px;\">x</h4>"));
    EXPECT_EQ(block(4), QString("<h5 style=\"top: 4px; left: 3px;\">x</h5>"));
    EXPECT_EQ(block(5), QString("<h6 style=\"top: 4px; left: 3px;\">x</h6>"));
    EXPECT_EQ(block(9), QString("<p style=\"top: 4px; left: 3px;\">x</p>"));

    // A new page empties the bag; in browser flow no block carries an id.
    sheet->clearFontBag();
    // Browser flow suppresses the id even though the bag was just emptied.
    sheet->setBrowserFlow(true);
    EXPECT_EQ(block(0), QString("<p style=\"top: 4px; left: 3px;\">x</p>"));
    sheet->setBrowserFlow(false);
    // With browser flow off again and the bag still empty, the kind-0 id returns.
    EXPECT_EQ(block(0), QString("<p id=\"cp\" style=\"top: 4px; left: 3px;\">x</p>"));
}

TEST(XmlWebTextHtml, TabsCutALineIntoPiecesAtTheirOwnPlaces)
{
    const auto text = XmlWebText::create();
    // Glyphs 0 to 3 are "Name", 4 is the tab, and 5 to 9 are "Value".
    Laid laid(styled({ { "Name\tValue" } }));
    const QRectF name = laid.bounds(0, 4);
    const QRectF value = laid.bounds(5, 5);
    // The second piece starts at a tab stop after the first.
    ASSERT_GT(value.x(), name.right());
    // The second piece starts exactly on a stop, so its x is a whole multiple of 28.
    EXPECT_EQ(std::fmod(value.x(), 28.0), 0.0);

    QString html;
    // Offset form: each piece's top and left are the offset plus that piece's glyph rect,
    // truncated.
    text->appendHTMLFromLayoutManagerPrePostOffset(html, &laid.layout, "<p", "</p>\n", lq::Point(10, 20));
    EXPECT_EQ(html, QString::asprintf("<p style=\"top: %dpx; left: %dpx;\">Name</p>\n"
                                      "<p style=\"top: %dpx; left: %dpx;\">Value</p>\n",
                                      cut(20 + name.y()), cut(10 + name.x()), cut(20 + value.y()), cut(10 + value.x())));

    // In the bounding variant every piece spans the box.
    html.clear();
    // Bounding form: every piece takes left and width from the rect, and top is rect top plus line
    // y, so the pieces differ only by line.
    text->appendHTMLFromLayoutManagerPrePostBounding(html, &laid.layout, "<p", "</p>\n", lq::Rect(100, 50, 300, 40));
    EXPECT_EQ(html, QString::asprintf("<p style=\"top: %dpx; left:100px; width: 300px;\">Name</p>\n"
                                      "<p style=\"top: %dpx; left:100px; width: 300px;\">Value</p>\n",
                                      cut(50 + name.y()), cut(50 + value.y())));

    // An id names one element of the page: only the first piece carries it,
    // whichever variant writes them, and the rest of the opening stays.
    html.clear();
    // Only the first piece keeps the id, even spelled "id =". The "id=" inside the href value and
    // the class stay on every piece.
    text->appendHTMLFromLayoutManagerPrePostBounding(html, &laid.layout, "<a id =\"mh\" class=\"mh\" href=\"x id=1.html\"",
                                                     "</a>\n", lq::Rect(100, 50, 300, 40));
    EXPECT_EQ(html, QString::asprintf("<a id =\"mh\" class=\"mh\" href=\"x id=1.html\" style=\"top: %dpx; left:100px; width: 300px;\">Name</a>\n"
                                      "<a class=\"mh\" href=\"x id=1.html\" style=\"top: %dpx; left:100px; width: 300px;\">Value</a>\n",
                                      cut(50 + name.y()), cut(50 + value.y())));
    html.clear();
    text->appendHTMLFromLayoutManagerPrePostOffset(html, &laid.layout, "<p id=\"pp\" class=\"photo\"", "</p>\n", lq::Point(10, 20));
    EXPECT_EQ(html, QString::asprintf("<p id=\"pp\" class=\"photo\" style=\"top: %dpx; left: %dpx;\">Name</p>\n"
                                      "<p class=\"photo\" style=\"top: %dpx; left: %dpx;\">Value</p>\n",
                                      cut(20 + name.y()), cut(10 + name.x()), cut(20 + value.y()), cut(10 + value.x())));
}

TEST(XmlWebTextHtml, BlanksAndTabsThatLeadALineAreNeverWritten)
{
    const auto text = XmlWebText::create();
    // Splits into four lines: "one  ", " \t two", "   " and "three". Their glyph indices put "two"
    // at 9 to 11.
    Laid laid(styled({ { "one  \n \t two\n   \nthree" } }));
    const std::vector<lq::LineFragment> lines = laid.layout.lineFragments();
    ASSERT_EQ(lines.size(), 4u);

    QString html;
    // The trailing two blanks of the first line come out as "&#160; ". The second line's leading
    // blank and tab are dropped, so its left is the x of "two". The blanks-only line writes no
    // element.
    text->appendHTMLFromLayoutManagerPrePostOffset(html, &laid.layout, "<p", "</p>", lq::Point(0, 0));
    // Inner and trailing blanks stay in the piece; the line of blanks writes nothing.
    EXPECT_EQ(html, QString::asprintf("<p style=\"top: %dpx; left: 0px;\">one&#160; </p>"
                                      "<p style=\"top: %dpx; left: %dpx;\">two</p>"
                                      "<p style=\"top: %dpx; left: 0px;\">three</p>",
                                      cut(lines[0].rect.y()), cut(lines[1].rect.y()), cut(laid.bounds(9, 3).x()),
                                      cut(lines[3].rect.y())));

    // Nothing laid out, nothing written.
    Laid empty { lq::StyledText() };
    html.clear();
    // A layout of empty text appends nothing, leaving the string null.
    text->appendHTMLFromLayoutManagerPrePostOffset(html, &empty.layout, "<p", "</p>", lq::Point(0, 0));
    EXPECT_EQ(html, QString());
}

TEST(XmlWebTextHtml, BoundingVariantPlacesEachLineAtItsTop)
{
    const auto text = XmlWebText::create();
    // Centred text in the lowered container: the line fragment starts 12.7 pixels down.
    Laid laid(styled({ { "Aligned" } }, paragraph(lq::TextAlignment::Center)), std::make_shared<LoweredContainer>());
    ASSERT_NEAR(laid.bounds(0, 7).y(), 12.7, 1e-4);
    QString html;
    // The left stays the rect's 100 for centred text; centring is left to text-align within the
    // 300-pixel width.
    text->appendHTMLFromLayoutManagerPrePostBounding(html, &laid.layout, "<p", "</p>", lq::Rect(100, 50, 300, 40));
    EXPECT_EQ(html, QString("<p style=\"top: 62px; left:100px; width: 300px; text-align: center;\">Aligned</p>"));
}

TEST(XmlWebTextHtml, BlocksOfAlignedPiecesSpanTheInnerWidth)
{
    const auto text = XmlWebText::create();
    // The padding values make the inner width 250 - 5 - 5 = 240 for aligned blocks.
    text->setLeft(40);
    text->setTop(30);
    text->setWidth(250);
    text->setPl(5);
    text->setPr(5);
    Laid centred(styled({ { "Mid" } }, paragraph(lq::TextAlignment::Center)));
    QString html;
    // A centred piece takes its left straight from the offset and its width from the inner width.
    // With no sheet above the element, each block here carries the id.
    text->appendHTMLFromLayoutManagerOffset(html, &centred.layout, lq::Point(45, 30));
    EXPECT_EQ(html, QString::asprintf("<p id=\"cp\" style=\"top: %dpx; left: 45px; width: 240px; text-align: center;\">Mid</p>",
                                      cut(30 + centred.bounds(0, 3).y())));

    Laid left(styled({ { "Left" } }));
    html.clear();
    // A left-aligned piece has no width, and its left adds the glyph x to the offset.
    text->appendHTMLFromLayoutManagerOffset(html, &left.layout, lq::Point(45, 30));
    EXPECT_EQ(html, QString::asprintf("<p id=\"cp\" style=\"top: %dpx; left: %dpx;\">Left</p>",
                                      cut(30 + left.bounds(0, 4).y()), cut(45 + left.bounds(0, 4).x())));
}

TEST(XmlWebTextHtml, InlineBitsOfARun)
{
    const auto text = XmlWebText::create();
    lq::TextAttributes attributes;
    // Default attributes give no bits.
    EXPECT_EQ(text->getHTMLtags(attributes), 0);
    attributes.font = lq::Font::helvetica(12).withBold(true).withItalic(true);
    attributes.underlineStyle = 1;
    EXPECT_EQ(text->getHTMLtags(attributes), InlineBits::bold | InlineBits::italic | InlineBits::underline);
    EXPECT_FALSE(text->currentLink().isValid());
    attributes.setValue(lq::TextKey::linkLocation, QStringLiteral("x.html"));
    attributes.setValue(lq::TextKey::linkNewWindow, 1);
    // Once a link is set, underline drops out of the mask, the link bit appears, and the location
    // and new-window flag become the current link.
    EXPECT_EQ(text->getHTMLtags(attributes), InlineBits::bold | InlineBits::italic | InlineBits::link);
    EXPECT_EQ(text->currentLink(), QVariant(QString("x.html")));
    EXPECT_EQ(text->currentNewWindowFlag(), 1);

    // The stack returns pushed values last in, first out, and popping it when empty gives 0.
    text->pushStack(2);
    text->pushStack(8);
    EXPECT_EQ(text->popStack(), 8);
    EXPECT_EQ(text->popStack(), 2);
    EXPECT_EQ(text->popStack(), 0);
}
