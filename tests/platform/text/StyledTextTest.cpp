/*
 * Tests StyledText, a string whose attributes are kept as runs of ranges, each range being a start
 * and a length. The tests check how runs split and join after edits, which text a query or an edit
 * covers, that out-of-range calls throw and leave the text unchanged, and how paragraph and line
 * ranges and natural directions are derived. Most checks compare run boundaries through runRanges,
 * without comparing attributes.
 */
#include "platform/Exception.h"
#include "platform/text/StyledText.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <optional>

using lq::Range;
using lq::StyledText;
using lq::TextAttributes;

namespace {

// Differs from plain() only in the bold flag, so text appended with one never joins a neighbouring
// run made with the other.
TextAttributes bold()
{
    TextAttributes attributes;
    attributes.font = lq::Font::helvetica(14).withBold(true);
    return attributes;
}

TextAttributes plain()
{
    TextAttributes attributes;
    attributes.font = lq::Font::helvetica(14);
    return attributes;
}

// Plain attributes plus the type key, so a typed run stays apart from a plain neighbour, and typed
// runs join each other only when their values are equal.
TextAttributes typed(int type)
{
    TextAttributes attributes = plain();
    attributes.setValue(lq::TextKey::type, type);
    return attributes;
}

// Reduces runs to their ranges, so an expectation pins only where the runs split.
std::vector<Range> runRanges(const StyledText& text)
{
    std::vector<Range> ranges;
    for (const lq::AttributeRun& run : text.runs())
        ranges.push_back(run.range);
    return ranges;
}

} // namespace

TEST(TextStyledText, EqualNeighboursJoinAndAddedAttributesSplitRuns)
{
    StyledText text;
    // "ab" is bold, and "cd" and "ef" are plain and join, giving {0,2},{2,4}. Adding the type to
    // {1,2} covers "b" and "c", which splits both runs into {0,1},{1,1},{2,1},{3,3}.
    text.append(QStringLiteral("ab"), bold());
    text.append(QStringLiteral("cd"), plain());
    text.append(QStringLiteral("ef"), plain());
    EXPECT_EQ(text.string(), QStringLiteral("abcdef"));
    EXPECT_EQ(runRanges(text), (std::vector<Range> { { 0, 2 }, { 2, 4 } }));

    text.addAttribute(lq::TextKey::type, 1, { 1, 2 });
    EXPECT_EQ(runRanges(text), (std::vector<Range> { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 3 } }));
    EXPECT_EQ(text.attributesAt(1).value(lq::TextKey::type), QVariant(1));
    // The added key sits beside the font the run already had; it does not replace it.
    EXPECT_TRUE(text.attributesAt(1).font->isBold());
    EXPECT_FALSE(text.attributesAt(3).custom.contains(QStringLiteral("QZType")));

    // Taking the key off again joins the runs it split.
    text.removeAttribute(lq::TextKey::type, { 0, 6 });
    // Removing over {0,6}, including where the key never was, leaves runs that are equal again,
    // and they merge back.
    EXPECT_EQ(runRanges(text), (std::vector<Range> { { 0, 2 }, { 2, 4 } }));
}

TEST(TextStyledText, AttributesAtAnIndexComeWithTheirLongestRange)
{
    StyledText text;
    text.append(QStringLiteral("one "), typed(0));
    text.append(QStringLiteral("two "), bold());
    text.append(QStringLiteral("three"), typed(0));
    // Runs: "one " {0,4} typed, "two " {4,4} bold, "three" {8,5} typed. The link spans 2..10,
    // which splits these into {0,2},{2,2},{4,4},{8,2},{10,3}.
    text.addAttribute(lq::TextKey::linkLocation, QStringLiteral("index.html"), { 2, 8 });

    Range effective;
    text.attributesAt(5, &effective);
    EXPECT_EQ(effective, (Range { 4, 4 }));
    // The effective range {4,4} is clipped to the limit {5,8}, which gives {5,3}.
    text.attributesAt(5, &effective, { 5, 8 });
    EXPECT_EQ(effective, (Range { 5, 3 }));

    // One key's range crosses runs that differ in other attributes.
    EXPECT_EQ(text.longestEffectiveRange(lq::TextKey::linkLocation, 5), (Range { 2, 8 }));
    // Index 0 has no link, so the range returned is the stretch without the key.
    EXPECT_EQ(text.longestEffectiveRange(lq::TextKey::linkLocation, 0), (Range { 0, 2 }));
    EXPECT_EQ(text.longestEffectiveRange(lq::TextKey::linkLocation, 5, { 3, 4 }), (Range { 3, 4 }));
    // The font at 9 equals the font of "one ", but the bold run lies between them, so the range
    // stops at {8,5}.
    EXPECT_EQ(text.longestEffectiveRange(lq::TextKey::font, 9), (Range { 8, 5 }));

    // Asking for {3,3} clips the first and last runs it touches, {2,2} to {3,1} and {4,4} to
    // {4,2}.
    const std::vector<lq::AttributeRun> runs = text.runs({ 3, 3 });
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].range, (Range { 3, 1 }));
    EXPECT_EQ(runs[1].range, (Range { 4, 2 }));
    EXPECT_EQ(runs[1].attributes.font, bold().font);
}

TEST(TextStyledText, ReplacedTextTakesTheAttributesAroundIt)
{
    StyledText base;
    base.append(QStringLiteral("ab"), bold());
    base.append(QStringLiteral("cd"), plain());

    struct Case {
        const char* name;
        Range range;
        const char* insert;
        const char* result;
        std::vector<Range> runs;
    };
    const Case cases[] = {
        // The first replaced character gives its attributes.
        { "replace across runs", { 1, 2 }, "XY", "aXYd", { { 0, 3 }, { 3, 1 } } },
        // Nothing replaced: the character before.
        { "insert after bold", { 2, 0 }, "Z", "abZcd", { { 0, 3 }, { 3, 2 } } },
        // At the start there is none before: the first character.
        { "insert at start", { 0, 0 }, "Z", "Zabcd", { { 0, 3 }, { 3, 2 } } },
        { "delete", { 1, 2 }, "", "ad", { { 0, 1 }, { 1, 1 } } },
        { "append at end", { 4, 0 }, "e", "abcde", { { 0, 2 }, { 2, 3 } } },
    };
    for (const Case& c : cases) {
        // Each case edits its own copy of base, so one case's edit never carries into the next.
        StyledText text = base;
        text.replace(c.range, QString::fromLatin1(c.insert));
        EXPECT_EQ(text.string(), QString::fromLatin1(c.result)) << c.name;
        EXPECT_EQ(runRanges(text), c.runs) << c.name;
    }

    // Styled text inserted between equal attributes joins both neighbours.
    StyledText text = base;
    // The plain "--" joins "cd" to give {2,4}; replacing bold "ab" with plain "xy" then leaves one
    // run, {0,6}.
    text.replace({ 2, 0 }, StyledText(QStringLiteral("--"), plain()));
    text.replace({ 0, 2 }, StyledText(QStringLiteral("xy"), plain()));
    EXPECT_EQ(text.string(), QStringLiteral("xy--cd"));
    EXPECT_EQ(runRanges(text), (std::vector<Range> { { 0, 6 } }));

    // A text may be inserted into itself.
    StyledText twice = base;
    // "abcd" goes in at 2: "ab"+"ab" are bold and "cd"+"cd" are plain, giving {0,4},{4,4}.
    twice.replace({ 2, 0 }, twice);
    EXPECT_EQ(twice.string(), QStringLiteral("ababcdcd"));
    EXPECT_EQ(runRanges(twice), (std::vector<Range> { { 0, 4 }, { 4, 4 } }));
}

TEST(TextStyledText, SettingAndAddingAttributesOverARange)
{
    StyledText text(QStringLiteral("abcdef"), typed(2));

    TextAttributes colour;
    colour.foregroundColour = lq::Colour { 0, 0, 0.5f, 1 };
    text.addAttributes(colour, { 2, 2 });
    EXPECT_EQ(text.attributesAt(2).value(lq::TextKey::type), QVariant(2)) << "adding keeps what was there";
    EXPECT_EQ(text.attributesAt(3).foregroundColour, colour.foregroundColour);

    // This covers 1..5, which includes the colour on 2..3, so only the typed ends {0,1} and {5,1}
    // remain.
    text.setAttributes(plain(), { 1, 4 });
    EXPECT_EQ(text.attributesAt(2), plain()) << "setting replaces everything";
    EXPECT_EQ(runRanges(text), (std::vector<Range> { { 0, 1 }, { 1, 4 }, { 5, 1 } }));

    text.removeAttribute(lq::TextKey::font, { 0, 6 });
    EXPECT_FALSE(text.attributesAt(2).font.has_value());
    // plain() holds only a font, so removing the font leaves nothing.
    EXPECT_TRUE(text.attributesAt(2).isEmpty());
}

TEST(TextStyledText, RangesBeyondTheTextRaise)
{
    StyledText text(QStringLiteral("abc"), plain());
    const quint64 revision = text.revision();
    // Returns true only for an lq::Exception with that name. Another name, or no throw at all,
    // gives false; any other exception type propagates out of the lambda.
    auto raisesRangeException = [](const std::function<void()>& operation) {
        try {
            operation();
        } catch (const lq::Exception& e) {
            return e.name() == QStringLiteral("NSRangeException");
        }
        return false;
    };
    // On "abc", index 3 equals the length and is refused. {2,2} ends at 4, and {4,0} starts past
    // the end even though its length is 0.
    EXPECT_TRUE(raisesRangeException([&] { text.attributesAt(3); }));
    EXPECT_TRUE(raisesRangeException([&] { text.replace({ 2, 2 }, QStringLiteral("x")); }));
    EXPECT_TRUE(raisesRangeException([&] { text.addAttributes(plain(), { 4, 0 }); }));
    EXPECT_TRUE(raisesRangeException([&] { text.runs({ 0, 4 }); }));
    // An empty text has no index 0.
    EXPECT_TRUE(raisesRangeException([&] { StyledText().attributesAt(0); }));
    EXPECT_EQ(text.string(), QStringLiteral("abc"));
    EXPECT_EQ(text.revision(), revision) << "a refused edit changes nothing";
}

TEST(TextStyledText, EveryEditChangesTheRevision)
{
    StyledText text(QStringLiteral("abc"), plain());
    quint64 revision = text.revision();
    const std::vector<std::function<void()>> edits = {
        [&] { text.append(QStringLiteral("d"), plain()); },
        [&] { text.replace({ 0, 1 }, QStringLiteral("x")); },
        [&] { text.addAttribute(lq::TextKey::type, 3, { 0, 2 }); },
        [&] { text.removeAttribute(lq::TextKey::type, { 0, 2 }); },
        [&] { text.setAttributes(bold(), { 1, 1 }); },
    };
    // Each edit is compared with the revision after the edit before it, not only with the first,
    // so every single edit must move it.
    for (std::size_t i = 0; i < edits.size(); ++i) {
        edits[i]();
        EXPECT_NE(text.revision(), revision) << "edit " << i;
        revision = text.revision();
    }
}

TEST(TextStyledText, SubstringAndParagraphRanges)
{
    StyledText text;
    // The text is "ab\ncd\r\nef", nine characters. Its paragraphs are {0,3}, {3,4} (ending in
    // "\r\n") and {7,2}.
    text.append(QStringLiteral("ab\n"), bold());
    text.append(QStringLiteral("cd\r\nef"), plain());
    // {1,4} takes "b\n" from the bold run and "cd" from the plain one.
    const StyledText middle = text.substring({ 1, 4 });
    EXPECT_EQ(middle.string(), QStringLiteral("b\ncd"));
    EXPECT_EQ(runRanges(middle), (std::vector<Range> { { 0, 2 }, { 2, 2 } }));

    struct Case {
        Range range;
        Range paragraphs;
    };
    const Case cases[] = {
        { { 0, 0 }, { 0, 3 } },
        { { 1, 1 }, { 0, 3 } },
        { { 2, 1 }, { 0, 3 } }, // the terminator itself
        { { 3, 0 }, { 3, 4 } }, // "\r\n" is one terminator
        { { 5, 1 }, { 3, 4 } },
        { { 6, 0 }, { 3, 4 } },
        { { 2, 2 }, { 0, 7 } },
        { { 8, 1 }, { 7, 2 } },
        { { 9, 0 }, { 7, 2 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(text.paragraphRangeForRange(c.range), c.paragraphs) << c.range.location << "," << c.range.length;
}

TEST(TextStyledText, LineRangesAlsoEndAtLineSeparators)
{
    // A line separator (U+2028, or U+0085) breaks a line inside a paragraph.
    const StyledText text(QStringLiteral("ab") + QChar(0x2028) + QStringLiteral("cd\r\nef") + QChar(0x0085) + QStringLiteral("g"), plain());
    struct Case {
        Range range;
        Range lines;
        Range paragraphs;
    };
    const Case cases[] = {
        { { 0, 0 }, { 0, 3 }, { 0, 7 } },
        { { 2, 1 }, { 0, 3 }, { 0, 7 } },
        { { 3, 0 }, { 3, 4 }, { 0, 7 } },
        { { 6, 0 }, { 3, 4 }, { 0, 7 } }, // inside "\r\n"
        { { 4, 4 }, { 3, 7 }, { 0, 11 } },
        { { 8, 1 }, { 7, 3 }, { 7, 4 } },
        { { 11, 0 }, { 10, 1 }, { 7, 4 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text.lineRangeForRange(c.range), c.lines) << c.range.location << "," << c.range.length;
        EXPECT_EQ(text.paragraphRangeForRange(c.range), c.paragraphs) << c.range.location << "," << c.range.length;
    }
    // {11,1} reaches past the end and throws, while {11,0} above is accepted.
    EXPECT_THROW(text.lineRangeForRange({ 11, 1 }), lq::Exception);
}

// Each paragraph of the natural direction takes the direction of its own
// first strong character; a set direction stays, and so does a run without
// a paragraph style.
TEST(TextStyledText, NaturalDirectionsFollowEachParagraphsText)
{
    using Direction = lq::WritingDirection;
    // Gives plain attributes with a paragraph style set to the given direction.
    const auto styled = [](Direction direction) {
        TextAttributes attributes = plain();
        lq::ParagraphStyle style;
        style.baseWritingDirection = direction;
        attributes.paragraphStyle = style;
        return attributes;
    };
    StyledText text;
    // The paragraphs are 0..10, then 11..24 (three runs), then Arabic 25..30 with a set direction,
    // then "2026." 31..35.
    text.append(QStringLiteral("Hello \u05e9\u05dc\u05d5\u05dd\n"), styled(Direction::Natural));
    text.append(QStringLiteral("12 \u05e9\u05dc\u05d5\u05dd "), styled(Direction::Natural));
    text.append(QStringLiteral("world\n"), bold());
    text.append(QStringLiteral("\u0645\u0631\u062d\u0628\u0627\n"), styled(Direction::LeftToRight));
    text.append(QStringLiteral("2026."), styled(Direction::Natural));
    text.resolveNaturalDirections();

    const auto directionAt = [&](quint32 i) -> std::optional<Direction> {
        const std::optional<lq::ParagraphStyle> style = text.attributesAt(i).paragraphStyle;
        return style ? std::optional(style->baseWritingDirection) : std::nullopt;
    };
    EXPECT_EQ(directionAt(0), Direction::LeftToRight);
    EXPECT_EQ(directionAt(10), Direction::LeftToRight) << "the paragraph's line break";
    // The paragraph starting at 11 opens with "12 ", whose digits are skipped, so the Hebrew that
    // follows makes it right-to-left.
    EXPECT_EQ(directionAt(11), Direction::RightToLeft) << "digits are not strong";
    EXPECT_EQ(directionAt(18), Direction::RightToLeft);
    // Index 19 falls in "world\n", which lies in that paragraph but was appended with bold() and
    // has no style to change.
    EXPECT_EQ(directionAt(19), std::nullopt) << "a run without a paragraph style";
    EXPECT_EQ(directionAt(25), Direction::LeftToRight) << "a set direction stays";
    EXPECT_EQ(directionAt(31), Direction::LeftToRight) << "no strong character";
    EXPECT_EQ(text.string().mid(31), QStringLiteral("2026."));
}
