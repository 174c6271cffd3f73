/*
 * Tests how stored page markup becomes styled text. The fixture puts a text element in a theme
 * tied to a recording document. It sets a colour on the element's font record and gives the
 * element a normal font made from that record. Its read helper passes stored text, a default
 * alignment and initial inline bits to getAttributedStringWithAlignmentAttr. The cases check the
 * plain string produced, run styles from inline tags, paragraph styles from defaults, class, dir
 * and the first strong character, link keys and ranges, the first-line option, Vorn Box links,
 * very deep nesting, and the order of events a tokenizer sink receives.
 */
#include "elements/StoredTextTokenizer.h"
#include "elements/XmlVornBox.h"
#include "elements/XmlWebContent.h"
#include "elements/XmlWebText.h"
#include "model/site/XmlAlbum.h"
#include "theme/XmlTheme.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/StyledText.h"
#include "templates/XmlStyleSheet.h"
#include "templates/XmlWebFont.h"
#include "support/FakeDocument.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A text element in a theme of a recording document, with its font record
// set up as a caller of the reader sets it.
class XmlWebTextReader : public ::testing::Test {
protected:
    // The theme gets the document before the text element is added, so the element joins a tree
    // that already has a document. Every run is later expected to carry the colour set on the
    // record, and the normal font is made from that same record.
    void SetUp() override
    {
        theme = XmlTheme::create();
        theme->setDocument(&document);
        theme->addChild(text);
        record = text->font();
        record->setFontColor(lq::Colour(0.5f, 0, 0, 1));
        text->setNormalFont(record->createFont());
        // Later tests dereference the normal font without checking, so setup stops here if it is
        // missing.
        ASSERT_TRUE(text->getNormalFont().has_value());
    }
    // Detaches the theme from the fixture's document before the fixture's members are destroyed.
    void TearDown() override { theme->setDocument(nullptr); }

    // The defaults stand for a caller with no options: left alignment and no initial inline bits.
    lq::StyledText read(const QString& stored, lq::TextAlignment alignment = lq::TextAlignment::Left, int bits = 0)
    {
        return text->getAttributedStringWithAlignmentAttr(stored, alignment, bits);
    }

    FakeDocument document;
    std::shared_ptr<XmlTheme> theme;
    // Created when the fixture is built, so SetUp can add it to the theme and take its font
    // record.
    std::shared_ptr<XmlWebText> text = XmlWebText::create();
    std::shared_ptr<XmlWebFont> record;
};

// The runs of styled text as (text, bold) pairs.
std::vector<std::pair<QString, bool>> boldRuns(const lq::StyledText& styled)
{
    std::vector<std::pair<QString, bool>> runs;
    // Each run's range picks its text out of the whole string, and a run without a font counts as
    // not bold. For "<p><b>x</b> y</p>" this gives ("x", true) and (" y", false).
    for (const lq::AttributeRun& run : styled.runs())
        runs.emplace_back(styled.string().mid(run.range.location, run.range.length),
                          run.attributes.font && run.attributes.font->isBold());
    return runs;
}

} // namespace

// Only text inside paragraph and heading elements is kept, with one newline between elements and
// none at the end. Text outside them and the content of unknown or skipped elements is dropped,
// and entities become their characters. For "<p>a</p><p>b</p>" the string is "a\nb".
TEST_F(XmlWebTextReader, ReadsTheStringsOfStoredText)
{
    struct Case {
        const char* stored;
        const char* expected;
    };
    const std::vector<Case> cases {
        { "plain text without tags", "" },
        { "<p>a</p><p>b</p>", "a\nb" },
        { "<p><b>x</b> y</p>", "x y" },
        { "<p>a<x>hidden</x>b</p>", "ab" },
        // The unknown "br" consumes "b</p>" as its own content.
        { "<p>a<br>b</p>", "a" },
        { "outside<p>in</p>outside too", "in" },
        { "<h1>Head</h1>\n<h3>three</h3><h6>six</h6>", "Head\nthree\nsix" },
        { "<div><p>skipped with the div</p></div><p>kept</p>", "kept" },
        { "<p>&amp; &lt;tag&gt; &#160; two&nbsp;</p>", "& <tag>   two " },
        { "<p>&nbsp;</p><p>after an empty one</p>", " \nafter an empty one" },
        // A "<" that starts no tag is dropped.
        { "<p>1 <= 2</p>", "1 = 2" },
        // Text that ends inside elements is read up to its end.
        { "<p>open <b>bold <i>and", "open bold and" },
        { "<p>a<b", "a" },
        { "<p>a<x>never closed", "a" },
    };
    // The stored text is printed with any failure, so the failing case can be told apart from the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(read(QString::fromUtf8(c.stored)).string(), QString::fromUtf8(c.expected)) << c.stored;
}

TEST_F(XmlWebTextReader, InlineTagsGiveTheRunsTheirStyle)
{
    const lq::StyledText styled = read("<p><b>x</b> y</p>");
    const std::vector<std::pair<QString, bool>> expected { { "x", true }, { " y", false } };
    EXPECT_EQ(boldRuns(styled), expected);

    // The string is "iiuu". Index 0 is italic only, indexes 1 and 2 are italic and underlined, and
    // index 3 is underlined only. Nested tags add their styles, and a closed tag takes its style
    // away again.
    const lq::StyledText mixed = read("<p><i>i<u>iu</u></i><u>u</u></p>");
    const lq::TextAttributes italic = mixed.attributesAt(0);
    EXPECT_TRUE(italic.font->isItalic());
    EXPECT_FALSE(italic.underlineStyle.has_value());
    const lq::TextAttributes italicUnderlined = mixed.attributesAt(1);
    EXPECT_TRUE(italicUnderlined.font->isItalic());
    // An underlined run has underline style 1, and a run outside the tag has no underline style at
    // all.
    EXPECT_EQ(italicUnderlined.underlineStyle, 1);
    const lq::TextAttributes underlined = mixed.attributesAt(3);
    EXPECT_FALSE(underlined.font->isItalic());
    EXPECT_EQ(underlined.underlineStyle, 1);

    // Every run: the record's colour, kind 0, the element's font family and size.
    for (const lq::AttributeRun& run : mixed.runs()) {
        EXPECT_EQ(run.attributes.foregroundColour, lq::Colour(0.5f, 0, 0, 1));
        EXPECT_EQ(run.attributes.value(lq::TextKey::type), QVariant(0));
        EXPECT_EQ(run.attributes.font->face(), text->getNormalFont()->face());
        EXPECT_EQ(run.attributes.font->pixelSize(), text->getNormalFont()->pixelSize());
    }

    // Initial bits apply to every paragraph, the newline between them excepted.
    const lq::StyledText allBold = read("<p>a</p><p>b</p>", lq::TextAlignment::Left, InlineBits::bold);
    // In "a\nb" index 0 is "a", 1 is the newline and 2 is "b".
    EXPECT_TRUE(allBold.attributesAt(0).font->isBold());
    EXPECT_FALSE(allBold.attributesAt(1).font->isBold());
    EXPECT_TRUE(allBold.attributesAt(2).font->isBold());
}

TEST_F(XmlWebTextReader, ParagraphStylesFromTheDefaultAndTheAttributes)
{
    // The record's line spacing is expected on every paragraph style below.
    record->setLineSpacing(3);
    struct Case {
        const char* stored;
        lq::TextAlignment alignment;
        lq::TextAlignment expected;
        lq::WritingDirection direction;
    };
    // The element's default alignment holds unless the class gives center or right. dir="rtl" sets
    // the writing direction, and an explicit centre class wins over a default of right.
    const std::vector<Case> cases {
        { "<p>x</p>", lq::TextAlignment::Left, lq::TextAlignment::Left, lq::WritingDirection::LeftToRight },
        { "<p>x</p>", lq::TextAlignment::Center, lq::TextAlignment::Center, lq::WritingDirection::LeftToRight },
        { "<p class=\"center\">x</p>", lq::TextAlignment::Left, lq::TextAlignment::Center,
          lq::WritingDirection::LeftToRight },
        { "<h2 class=\"right\">x</h2>", lq::TextAlignment::Left, lq::TextAlignment::Right,
          lq::WritingDirection::LeftToRight },
        // Right is tested after centre and wins.
        { "<p class=\"center\" class=\"right\">x</p>", lq::TextAlignment::Left, lq::TextAlignment::Right,
          lq::WritingDirection::LeftToRight },
        { "<p dir=\"rtl\" class=\"center\">x</p>", lq::TextAlignment::Right, lq::TextAlignment::Center,
          lq::WritingDirection::RightToLeft },
    };
    for (const Case& c : cases) {
        const lq::StyledText styled = read(QString::fromUtf8(c.stored), c.alignment);
        ASSERT_FALSE(styled.isEmpty()) << c.stored;
        // The paragraph style of the first character stands for the whole text of one paragraph.
        const lq::ParagraphStyle style = *styled.attributesAt(0).paragraphStyle;
        EXPECT_EQ(style.alignment, c.expected) << c.stored;
        EXPECT_EQ(style.baseWritingDirection, c.direction) << c.stored;
        EXPECT_EQ(style.lineSpacing, 3) << c.stored;
        // Whatever the case, paragraph spacing stays 0 and the tab stops are the standard ones.
        EXPECT_EQ(style.paragraphSpacing, 0) << c.stored;
        EXPECT_EQ(style.tabStops, lq::standardTabStops()) << c.stored;
    }

    // The newline between two paragraphs keeps the first one's style.
    const lq::StyledText two = read("<p class=\"right\">a</p><p>b</p>");
    // In "a\nb" index 1 is the newline, styled right like "a", and index 2 is "b", at the default
    // left.
    EXPECT_EQ(two.attributesAt(1).paragraphStyle->alignment, lq::TextAlignment::Right);
    EXPECT_EQ(two.attributesAt(2).paragraphStyle->alignment, lq::TextAlignment::Left);
}

// A paragraph stored without a direction has the natural one: its first
// strong character decides (Unicode's paragraph rule), and a paragraph that
// runs right to left without an alignment of its own starts at the right.
TEST_F(XmlWebTextReader, AParagraphOfNaturalDirectionRunsAsItsFirstStrongCharacter)
{
    using Alignment = lq::TextAlignment;
    using Direction = lq::WritingDirection;
    struct Case {
        const char* stored;
        Alignment alignment; // the element's default
        Alignment expected;
        Direction direction;
    };
    // Right is expected only when the direction found from the text is right to left and the
    // element's default is left. A centre class or a centred default stays centred.
    const std::vector<Case> cases {
        { "<p>\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd!</p>", Alignment::Left, Alignment::Right, Direction::RightToLeft },
        { "<p>\u0645\u0631\u062d\u0628\u0627 Lumenquill</p>", Alignment::Left, Alignment::Right, Direction::RightToLeft },
        // Digits, blanks and punctuation are not strong; markup is not text.
        { "<p>2026 (<b>\u05de\u05d1\u05d7\u05df</b>)</p>", Alignment::Left, Alignment::Right, Direction::RightToLeft },
        { "<h2 class=\"center\">\u05e9\u05dc\u05d5\u05dd</h2>", Alignment::Left, Alignment::Center, Direction::RightToLeft },
        { "<p>\u05e9\u05dc\u05d5\u05dd</p>", Alignment::Center, Alignment::Center, Direction::RightToLeft },
        // Left to right as before: a Latin letter first, or no strong character.
        { "<p>Hello \u05e9\u05dc\u05d5\u05dd</p>", Alignment::Left, Alignment::Left, Direction::LeftToRight },
        { "<p>2026.</p>", Alignment::Left, Alignment::Left, Direction::LeftToRight },
        { "<p>\u3053\u3093\u306b\u3061\u306f</p>", Alignment::Left, Alignment::Left, Direction::LeftToRight },
        // A paragraph marked right to left keeps the alignment it has.
        { "<p dir=\"rtl\">\u05e9\u05dc\u05d5\u05dd</p>", Alignment::Left, Alignment::Left, Direction::RightToLeft },
        { "<p dir=\"rtl\">Hello</p>", Alignment::Left, Alignment::Left, Direction::RightToLeft },
    };
    // Every run is checked, not only the first, so a bold run or a run after digits carries the
    // same paragraph style as the rest of its paragraph.
    for (const Case& c : cases) {
        const lq::StyledText styled = read(QString::fromUtf8(c.stored), c.alignment);
        ASSERT_FALSE(styled.isEmpty()) << c.stored;
        for (const lq::AttributeRun& run : styled.runs()) {
            EXPECT_EQ(run.attributes.paragraphStyle->alignment, c.expected) << c.stored;
            EXPECT_EQ(run.attributes.paragraphStyle->baseWritingDirection, c.direction) << c.stored;
        }
    }

    // Each paragraph by its own text, the line break ending it included;
    // with the first-line option too.
    const lq::StyledText mixed = read(QString::fromUtf8("<p>Hello</p><p>\u05e9\u05dc\u05d5\u05dd</p><p>World</p>"));
    // "Hello" takes indexes 0 to 4 and its newline is 5. The four right-to-left letters take 6 to
    // 9, their newline is 10, and "World" starts at 11.
    ASSERT_EQ(mixed.string(), QString::fromUtf8("Hello\n\u05e9\u05dc\u05d5\u05dd\nWorld"));
    const auto directionAt = [&](quint32 i) { return mixed.attributesAt(i).paragraphStyle->baseWritingDirection; };
    EXPECT_EQ(directionAt(5), Direction::LeftToRight);
    EXPECT_EQ(directionAt(6), Direction::RightToLeft);
    EXPECT_EQ(directionAt(10), Direction::RightToLeft) << "the Hebrew paragraph's line break";
    EXPECT_EQ(directionAt(11), Direction::LeftToRight);
    // With the first-line option only the first paragraph is read, and its direction is still
    // found from its own text.
    text->setFirstLine(true);
    const lq::StyledText first = read(QString::fromUtf8("<p>\u05e9\u05dc\u05d5\u05dd</p><p>World</p>"));
    EXPECT_EQ(first.attributesAt(0).paragraphStyle->baseWritingDirection, Direction::RightToLeft);
}

TEST_F(XmlWebTextReader, LinksCarryTheirTargetsAndRanges)
{
    // The pages are listed out of sequence order, so a pseq link finds its page by sequence number
    // and not by its position in the list.
    const auto page7 = XmlAlbum::create();
    page7->setPageSeqNumber(7);
    page7->setFileName(QStringLiteral("seven.html"));
    const auto page3 = XmlAlbum::create();
    page3->setPageSeqNumber(3);
    page3->setFileName(QStringLiteral("page3.html"));
    document.pages = { page3, page7 };

    // In the string, "here" runs from 4 to 7, "seven" from 13 to 17, "three" from 22 to 26 and
    // "nine" from 32 to 35. These are the locations checked below.
    const lq::StyledText styled = read("<p>see <a href=\"u\" target=\"_blank\">here</a> and "
                                       "<a pseq=\"7\"><b>seven</b></a> or <a pseq=\"3\">three</a>"
                                       " not <a pseq=\"9\">nine</a></p>");
    ASSERT_EQ(styled.string(), QString("see here and seven or three not nine"));

    const lq::TextAttributes here = styled.attributesAt(4);
    EXPECT_EQ(here.value(lq::TextKey::linkLocation), QVariant(QString("u")));
    // target="_blank" gives new window 1, and the pseq link without a target gives 0.
    EXPECT_EQ(here.value(lq::TextKey::linkNewWindow), QVariant(1));
    // Link runs keep the text colour and are underlined outside Vorn Boxes.
    EXPECT_EQ(here.foregroundColour, lq::Colour(0.5f, 0, 0, 1));
    EXPECT_EQ(here.underlineStyle, 1);

    const lq::TextAttributes seven = styled.attributesAt(13);
    EXPECT_EQ(seven.value(lq::TextKey::linkLocation), QVariant(QString("seven.html")));
    EXPECT_EQ(seven.value(lq::TextKey::linkNewWindow), QVariant(0));
    // Inline styles inside a link still apply to its run.
    EXPECT_TRUE(seven.font->isBold());

    EXPECT_EQ(styled.attributesAt(22).value(lq::TextKey::linkLocation), QVariant(QString("page3.html")));

    // No page 9: the link run has no location.
    const lq::TextAttributes nine = styled.attributesAt(32);
    EXPECT_FALSE(nine.value(lq::TextKey::linkLocation).isValid());
    EXPECT_EQ(nine.underlineStyle, 1);

    // The text outside links carries none of the link keys.
    EXPECT_FALSE(styled.attributesAt(0).value(lq::TextKey::linkLocation).isValid());
    EXPECT_FALSE(styled.attributesAt(0).value(lq::TextKey::linkNewWindow).isValid());

    // Each link is listed as "{location, length}" in the order of the text, including the one
    // without a location. "nine" at 32 with length 4 gives "{32, 4}".
    EXPECT_EQ(text->links(), QStringList({ "{4, 4}", "{13, 5}", "{22, 5}", "{32, 4}" }));
}

// readStoredLink parses only an a tag's attribute text. href is kept as written, entities
// included, and pseq gives an integer target. target "_blank" gives a new window. An empty value,
// a name in other letter cases, a name without a value, or anything after a "/" gives no target.
TEST(XmlWebTextLinks, LinkAttributeTexts)
{
    struct Case {
        const char* attributes;
        QVariant target;
        int newWindow;
    };
    const std::vector<Case> cases {
        { "", QVariant(), 0 },
        { "href=\"http://a.example/?x=1&amp;y=2\"", QVariant(QString("http://a.example/?x=1&amp;y=2")), 0 },
        { "pseq=\"12\" target=\"_blank\"", QVariant(12), 1 },
        { "target=\"_self\" href=\"u\"", QVariant(QString("u")), 0 },
        // An empty attribute is passed over.
        { "title=\"\" href=\"v\"", QVariant(QString("v")), 0 },
        { "href=\"\"", QVariant(), 0 },
        // Names compare exactly; reading stops at "/".
        { "HREF=\"w\"", QVariant(), 0 },
        { "/ href=\"x\"", QVariant(), 0 },
        { "href", QVariant(), 0 },
    };
    for (const Case& c : cases) {
        const StoredLink link = readStoredLink(QString::fromUtf8(c.attributes));
        EXPECT_EQ(link.target, c.target) << c.attributes;
        EXPECT_EQ(link.newWindow, c.newWindow) << c.attributes;
    }
}

TEST_F(XmlWebTextReader, FirstLineOptionReadsOnlyALeadingParagraph)
{
    text->setFirstLine(true);
    // Only the first paragraph's text is read.
    EXPECT_EQ(read("<p>one</p><p>two</p>").string(), QString("one"));
    // As in the reading cases above, the unknown "br" takes the rest of the text as its content,
    // so nothing is left to read.
    EXPECT_EQ(read("<br><p>a</p>").string(), QString(""));
    // Text outside elements before the paragraph does not count as a first paragraph.
    EXPECT_EQ(read("text <p>a</p>").string(), QString("a"));
}

TEST(XmlWebTextVornLinks, VornBoxLinksFollowTheRecord)
{
    // A Vorn Box writes in the records of its template's content box.
    const auto sheet = XmlStyleSheet::create();
    const auto content = XmlWebContent::create();
    content->setName(QStringLiteral("Content"));
    sheet->addChild(content);
    const auto box = sheet->addVornBox();
    const auto record = box->font();
    // The box's font record is the content element's record, so settings made through the box
    // reach that record.
    ASSERT_EQ(record, content->font());
    record->setLinkNormal(lq::Colour(0, 1, 0, 1));
    box->setNormalFont(record->createFont());
    // Both settings read the same markup. The link colour comes from the record, and the underline
    // follows the record even when the link text sits in a "u" tag.
    for (bool underline : { true, false }) {
        record->setUnderlineLinks(underline);
        const lq::StyledText styled =
            box->getAttributedStringWithAlignmentAttr("<p><a href=\"x\"><u>l</u></a></p>", lq::TextAlignment::Left, 0);
        const lq::TextAttributes link = styled.attributesAt(0);
        EXPECT_EQ(link.foregroundColour, lq::Colour(0, 1, 0, 1));
        EXPECT_EQ(link.underlineStyle.has_value(), underline);
    }
}

TEST(StoredTextTokenizer, DeepNestingEndsWithoutExhaustingTheStack)
{
    QString stored = QStringLiteral("<p>");
    // 100000 bold tags that are never closed: reading still reaches the "x" and ends.
    for (int i = 0; i < 100000; ++i)
        stored += QStringLiteral("<b>");
    stored += QStringLiteral("x");
    QString skipped = QStringLiteral("<p>a<x>");
    // 100000 unknown elements inside one that never closes. Everything after "a", including the
    // second paragraph, becomes their content and is dropped.
    for (int i = 0; i < 100000; ++i)
        skipped += QStringLiteral("<y>");
    skipped += QStringLiteral("</p><p>b</p>");

    const auto text = XmlWebText::create();
    // An element with only a normal font, in no theme and no document, is enough for reading.
    text->setNormalFont(lq::Font::helvetica(12));
    EXPECT_EQ(text->getAttributedStringWithAlignmentAttr(stored, lq::TextAlignment::Left, 0).string(), QString("x"));
    EXPECT_EQ(text->getAttributedStringWithAlignmentAttr(skipped, lq::TextAlignment::Left, 0).string(), QString("a"));
}

TEST(StoredTextTokenizer, SinksSeeParagraphsRunsAndLinks)
{
    // Records each sink call as a line, so the test compares the whole order of events.
    struct Recorder : StoredTextSink {
        QStringList events;
        void beginParagraph(const QString& tag, const QString& attributes, bool afterAnother) override
        {
            // The paragraph line carries the tag name, the raw attribute text and whether another
            // paragraph came before: 0 for the first, 1 after it.
            events << QStringLiteral("P %1 [%2] %3").arg(tag, attributes).arg(afterAnother);
        }
        void appendRun(const QString& raw, int bits, const StoredLink& link) override
        {
            events << QStringLiteral("R [%1] %2 %3").arg(raw).arg(bits).arg(link.target.toString());
        }
        void linkStart() override { events << QStringLiteral("LS"); }
        void linkEnd() override { events << QStringLiteral("LE"); }
    } recorder;
    // The link target goes with each run between LS and LE. Runs inside the link have bits 8, and
    // the italic "c" inside it has 9, so italics add 1 there. "a " and "d" outside the link have
    // 0.
    StoredTextTokenizer::read("<h4 class=\"c\">a <a href=\"u\">b<i>c</i></a></h4><p>d</p>", recorder);
    EXPECT_EQ(recorder.events, QStringList({
                                   "P h4 [class=\"c\"] 0",
                                   "R [a ] 0 ",
                                   "LS",
                                   "R [b] 8 u",
                                   "R [c] 9 u",
                                   "LE",
                                   "P p [] 1",
                                   "R [d] 0 ",
                               }));
}
