/*
 * Checks with GoogleTest the float rectangle, point and size types and the colour type. It covers
 * edge arithmetic, unions and intersections where empty rectangles drop out, half-open
 * containment, snapping outward to whole numbers, Qt conversions and a text form that must parse
 * back to the same floats. Most tests are table-driven: a local Case list is looped over under
 * SCOPED_TRACE, so a failure names its case. Binary operations run in both operand orders, so each
 * case also asserts symmetry, and the PrintTo overloads make failures show geometry in its text
 * form.
 */
#include "platform/Colour.h"
#include "platform/Geometry.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

namespace lq {
// Internal linkage: other test files may print geometry their own way.
[[maybe_unused]] static void PrintTo(const Rect& r, std::ostream* os)
{
    *os << r.toString().toStdString();
}
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads only take effect while
// they stay in namespace lq beside the types they print.
[[maybe_unused]] static void PrintTo(const Point& p, std::ostream* os)
{
    *os << p.toString().toStdString();
}
[[maybe_unused]] static void PrintTo(const Size& s, std::ostream* os)
{
    *os << s.toString().toStdString();
}
} // namespace lq

using lq::Point;
using lq::Rect;
using lq::Size;

TEST(Geometry, AccessorsAndEmptiness)
{
    const Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.minX(), 10);
    // Middles and maxima come from origin plus size: midX is 10 + 30 / 2 = 25, maxX is 10 + 30 =
    // 40, midY is 20 + 40 / 2 = 40 and maxY is 20 + 40 = 60.
    EXPECT_EQ(r.midX(), 25);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.midY(), 40);
    EXPECT_EQ(r.maxY(), 60);
    EXPECT_EQ(r, Rect(Point(10, 20), Size(30, 40)));
    EXPECT_NE(r, Rect(10, 20, 30, 41));

    EXPECT_TRUE(Rect().isZero());
    EXPECT_TRUE(Rect().isEmpty());
    EXPECT_FALSE(r.isEmpty());
    // Emptiness means a width or height of zero or below, while zero means every field is zero, so
    // a rectangle at (5, 5) with zero width is empty but not zero.
    EXPECT_TRUE(Rect(5, 5, 0, 10).isEmpty());
    EXPECT_TRUE(Rect(5, 5, 10, -1).isEmpty());
    EXPECT_FALSE(Rect(5, 5, 0, 10).isZero());
}

TEST(Geometry, UnionIgnoresEmptyRectangles)
{
    struct Case {
        const char* what;
        Rect a, b, expected;
    };
    // Worked case "negative origins": the union spans x from -10 to max(-5, 1) = 1 and y from -20
    // to max(-15, 1) = 1, giving width 11 and height 21. An empty operand is skipped rather than
    // stretching the result toward its origin, which lets a running union start from Rect().
    const std::vector<Case> cases = {
        { "two rectangles", Rect(0, 0, 10, 10), Rect(20, 5, 10, 20), Rect(0, 0, 30, 25) },
        { "one inside the other", Rect(0, 0, 100, 100), Rect(10, 10, 5, 5), Rect(0, 0, 100, 100) },
        { "negative origins", Rect(-10, -20, 5, 5), Rect(0, 0, 1, 1), Rect(-10, -20, 11, 21) },
        { "running union from the zero rectangle", Rect(), Rect(50, 60, 10, 10), Rect(50, 60, 10, 10) },
        { "zero width on the left", Rect(-100, -100, 0, 500), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4) },
        { "zero height on the right", Rect(1, 2, 3, 4), Rect(500, 500, 10, 0), Rect(1, 2, 3, 4) },
        { "negative width", Rect(1, 2, 3, 4), Rect(0, 0, -10, 10), Rect(1, 2, 3, 4) },
        { "both empty", Rect(5, 5, 0, 3), Rect(7, 7, 3, 0), Rect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.united(c.b), c.expected);
        // Swapping the operands must give the same rectangle, so the rule for skipping empty
        // rectangles applies on both sides.
        EXPECT_EQ(c.b.united(c.a), c.expected);
    }
}

TEST(Geometry, IntersectionOfDisjointRectanglesIsZero)
{
    struct Case {
        const char* what;
        Rect a, b, expected;
        bool intersects;
    };
    // Worked case "overlap": x runs from max(0, 5) = 5 to min(10, 15) = 10 and y from 6 to 10,
    // giving (5, 6, 5, 4). Shared edges or corners give the zero rectangle. An empty rectangle
    // inside the other comes back as itself, yet intersects() stays false, so intersects() is not
    // the same as a nonzero intersection.
    const std::vector<Case> cases = {
        { "overlap", Rect(0, 0, 10, 10), Rect(5, 6, 10, 10), Rect(5, 6, 5, 4), true },
        { "contained", Rect(0, 0, 100, 100), Rect(10, 20, 5, 5), Rect(10, 20, 5, 5), true },
        { "apart", Rect(0, 0, 10, 10), Rect(20, 20, 5, 5), Rect(), false },
        { "apart in y only", Rect(0, 0, 10, 10), Rect(0, 30, 10, 5), Rect(), false },
        { "touching edges", Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), Rect(), false },
        { "touching corners", Rect(0, 0, 10, 10), Rect(10, 10, 10, 10), Rect(), false },
        { "empty inside", Rect(0, 0, 10, 10), Rect(5, 5, 0, 2), Rect(5, 5, 0, 2), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.intersected(c.b), c.expected);
        EXPECT_EQ(c.b.intersected(c.a), c.expected);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.intersects(c.a), c.intersects);
    }
}

TEST(Geometry, PointIsInsideOnMinEdgesButNotOnMaxEdges)
{
    const Rect r(10, 20, 30, 40);
    struct Case {
        Point p;
        bool inside;
    };
    // Containment is half-open: x must lie in [10, 40) and y in [20, 60), so points on the min
    // edges count and points on the max edges do not.
    const std::vector<Case> cases = {
        { Point(10, 20), true }, // the min corner
        { Point(10, 59.9f), true },
        { Point(39.9f, 20), true },
        { Point(25, 40), true },
        { Point(40, 30), false }, // on the max x edge
        { Point(20, 60), false }, // on the max y edge
        { Point(40, 60), false },
        { Point(9.99f, 30), false },
        { Point(20, 19.99f), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.toString().toStdString());
        EXPECT_EQ(r.contains(c.p), c.inside);
    }
    // An empty rectangle holds no point, not even its origin.
    EXPECT_FALSE(Rect(10, 20, 0, 40).contains(Point(10, 20)));
}

TEST(Geometry, ContainsRectangle)
{
    const Rect r(0, 0, 100, 50);
    EXPECT_TRUE(r.contains(r));
    // The far edges may coincide, since 10 + 90 = 100 and 10 + 40 = 50. One more unit of width
    // reaches 101 and fails.
    EXPECT_TRUE(r.contains(Rect(10, 10, 90, 40)));
    EXPECT_FALSE(r.contains(Rect(10, 10, 91, 40)));
    EXPECT_FALSE(r.contains(Rect(-1, 0, 10, 10)));
    // An empty rectangle is rejected even when it lies wholly within the bounds.
    EXPECT_FALSE(r.contains(Rect(10, 10, 0, 5))); // empty
}

TEST(Geometry, IntegralIsSmallestWholeRectangleContainingIt)
{
    struct Case {
        Rect r, expected;
    };
    // Minima are floored and maxima ceiled. For (0.5, 1.5, 2, 2) the max corner (2.5, 3.5) becomes
    // (3, 4) and the origin (0, 1), so the size is 3 by 3. For (1.9, 0, 0.2, 1), floor 1.9 is 1
    // and ceil 2.1 is 3, giving width 2.
    const std::vector<Case> cases = {
        { Rect(0.5f, 1.5f, 2, 2), Rect(0, 1, 3, 3) },
        { Rect(0.25f, 0.25f, 0.5f, 0.5f), Rect(0, 0, 1, 1) },
        { Rect(-0.5f, -1.2f, 1, 1), Rect(-1, -2, 2, 2) },
        { Rect(3, 4, 5, 6), Rect(3, 4, 5, 6) },
        { Rect(1.9f, 0, 0.2f, 1), Rect(1, 0, 2, 1) },
        // Empty rectangles become the zero rectangle, wherever they lie.
        { Rect(3.5f, 4, 0, 5), Rect() },
        { Rect(3.5f, 4, 5, -2), Rect() },
        // So does a rectangle whose whole-number extent a float cannot hold:
        // far from the origin the far edge rounds onto the near one.
        { Rect(0, 1.1111111e17f, 1.1111111e27f, 1), Rect() },
        { Rect(3e38f, 0, 3e38f, 1), Rect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r.toString().toStdString());
        EXPECT_EQ(c.r.integral(), c.expected);
        // A rectangle that is already whole, including the zero rectangle, must pass through
        // integral() unchanged.
        EXPECT_EQ(c.expected.integral(), c.expected);
    }
}

TEST(Geometry, InsetAndOffset)
{
    const Rect r(10, 10, 100, 50);
    // Insetting moves each side inward by the given amount, so the width loses 2 × 5 = 90 left and
    // the height 2 × 10 = 30 left. Negative amounts grow the rectangle, while offset moves only
    // the origin.
    EXPECT_EQ(r.inset(5, 10), Rect(15, 20, 90, 30));
    EXPECT_EQ(r.inset(-10, -10), Rect(0, 0, 120, 70));
    EXPECT_EQ(r.offset(-10, 5), Rect(0, 15, 100, 50));
}

TEST(Geometry, QtConversions)
{
    const Rect r(1.5f, -2, 3, 4.25f);
    EXPECT_EQ(r.toQRectF(), QRectF(1.5, -2, 3, 4.25));
    // All the values are exact in both float and double, so the conversion back from QRectF must
    // give the very same floats.
    EXPECT_EQ(Rect::fromQRectF(r.toQRectF()), r);
    EXPECT_EQ(Point::fromQPointF(QPointF(3.5, -1)), Point(3.5f, -1));
    EXPECT_EQ(Point(3.5f, -1).toQPointF(), QPointF(3.5, -1));
    EXPECT_EQ(Size::fromQSizeF(QSizeF(7, 8.5)), Size(7, 8.5f));
    EXPECT_EQ(Size(7, 8.5f).toQSizeF(), QSizeF(7, 8.5));
}

TEST(Geometry, TextForms)
{
    struct Case {
        Rect r;
        const char* text;
    };
    // The form is {{x, y}, {w, h}}, written with the same number format as points and sizes, and
    // the zero rectangle writes plain zeros.
    const std::vector<Case> cases = {
        { Rect(1.5f, 2, 3, 4), "{{1.5, 2}, {3, 4}}" },
        { Rect(0, 0, 199, 200), "{{0, 0}, {199, 200}}" },
        // More than six significant digits where a float needs them to read
        // back as itself.
        { Rect(-1, 0.25f, 1e6f, 1234567), "{{-1, 0.25}, {1e+06, 1234567}}" },
        { Rect(0, 1.1111111e17f, 1.1111111e27f, 0), "{{0, 1.1111111e+17}, {1.1111111e+27, 0}}" },
        { Rect(), "{{0, 0}, {0, 0}}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.r.toString(), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(Point(0.1f, -7).toString(), QStringLiteral("{0.1, -7}"));
    EXPECT_EQ(Size(640, 480.5f).toString(), QStringLiteral("{640, 480.5}"));
}

// Each number is written in the shortest "%g" form that reads back the
// same, whole numbers too, on either side of where "%g" turns to exponents.
TEST(Geometry, NumbersAreWrittenInTheShortestGeneralForm)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        { 0, "0" }, { -0.0f, "0" }, { 1, "1" }, { -1, "-1" }, { 800, "800" }, { -12345, "-12345" }, { 999999, "999999" },
        { -999999, "-999999" }, { 1000000, "1e+06" }, { -1000000, "-1e+06" }, { 1234567, "1234567" }, { 16777216, "16777216" },
        { 3e9f, "3e+09" }, { 0.5f, "0.5" }, { 999999.5f, "999999.5" }, { 0.1f, "0.1" }, { 1e-7f, "1e-07" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Point(c.value, 0).toString(), QStringLiteral("{") + QString::fromLatin1(c.text) + QStringLiteral(", 0}"));
        // Every printed form must parse back to the float it came from. Here 1234567 keeps all
        // seven digits, because 1.23457e+06 would read back as 1234570. The -0.0f case passes
        // because float == treats -0 and 0 as equal.
        EXPECT_EQ(Point::fromString(Point(c.value, 0).toString()).x, c.value);
    }
}

TEST(Geometry, ParsersReadNumbersInOrderAndZeroTheMissing)
{
    struct Case {
        QString text;
        Rect expected;
    };
    // Parsing takes numbers in order and skips any other characters. Missing fields become 0 and
    // extra numbers are dropped. A bare x or a lone minus sign is skipped, so 2 and 4 fill x and
    // y. The six-digit 1.23457e+06 reads as 1234570, not 1234567.
    const std::vector<Case> cases = {
        { QStringLiteral("{{1.5, 2}, {3, 4}}"), Rect(1.5f, 2, 3, 4) },
        { QStringLiteral("{{1, 2}}"), Rect(1, 2, 0, 0) },
        { QStringLiteral("{{-1.5, 2e1}, {+3, .5}}"), Rect(-1.5f, 20, 3, 0.5f) },
        { QStringLiteral("{{1e+06, 1.23457e+06}, {0, 0}}"), Rect(1e6f, 1234570, 0, 0) },
        { QStringLiteral("1 2 3 4 5"), Rect(1, 2, 3, 4) },
        { QStringLiteral("{{x, 2}, {-, 4}}"), Rect(2, 4, 0, 0) },
        // Hexadecimal and named values are not numbers; their digits are.
        { QStringLiteral("{{0x10, inf}, {nan, 3}}"), Rect(0, 10, 3, 0) },
        // What does not fit a float reads as 0.
        { QStringLiteral("{{1e999, -1e40}, {5, 6}}"), Rect(0, 0, 5, 6) },
        { QStringLiteral("garbage"), Rect() },
        { QStringLiteral(""), Rect() },
        { QString(), Rect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Rect::fromString(c.text), c.expected);
    }
    EXPECT_EQ(Point::fromString(QStringLiteral("{3.25, -4}")), Point(3.25f, -4));
    EXPECT_EQ(Point::fromString(QStringLiteral("{3.25}")), Point(3.25f, 0));
    EXPECT_EQ(Size::fromString(QStringLiteral("{640, 480}")), Size(640, 480));
    EXPECT_EQ(Size::fromString(QStringLiteral("")), Size());
}

TEST(Geometry, TextFormsRoundTrip)
{
    // Values such as 0.1f and 2.0f / 3.0f have no short exact decimal, and -3.4e38f and 1e-30f lie
    // near the ends of the float range, so the round trip holds only if enough digits are written.
    const std::vector<Rect> rects = { Rect(1.5f, 2, 3, 4), Rect(-120, 0.125f, 1024, 768), Rect(0.5f, 1e-3f, 3e5f, 2),
        Rect(0.1f, 1234567.4f, 16777217.0f, 1.1111111e27f), Rect(-3.4e38f, 1e-30f, 0.3f, 2.0f / 3.0f) };
    for (const Rect& r : rects) {
        SCOPED_TRACE(r.toString().toStdString());
        EXPECT_EQ(Rect::fromString(r.toString()), r);
        EXPECT_EQ(Point::fromString(r.origin.toString()), r.origin);
        EXPECT_EQ(Size::fromString(r.size.toString()), r.size);
    }
}

// The device colour goes to QColor only for painting; the conversions keep
// what QColor's 16-bit channels can hold.
TEST(Colour, QColorConversions)
{
    using lq::Colour;
    const QColor painted = Colour(1, 0.5f, 0, 0.25f).toQColor();
    EXPECT_TRUE(painted.isValid());
    EXPECT_NEAR(painted.redF(), 1.0, 1e-4);
    EXPECT_NEAR(painted.greenF(), 0.5, 1e-4);
    EXPECT_NEAR(painted.blueF(), 0.0, 1e-4);
    EXPECT_NEAR(painted.alphaF(), 0.25, 1e-4);

    // Out-of-range components are clamped rather than turning into extended RGB.
    const QColor clamped = Colour(2, -1, 0.5f, 1.5f).toQColor();
    // Each component is clamped to [0, 1] before conversion: 2 becomes 1, -1 becomes 0 and the
    // alpha of 1.5 becomes 1.
    EXPECT_EQ(clamped, QColor::fromRgbF(1.0f, 0.0f, 0.5f, 1.0f)); // plain RGB, not extended
    EXPECT_EQ(clamped.red(), 255);
    EXPECT_EQ(clamped.green(), 0);
    EXPECT_EQ(clamped.alpha(), 255);

    const Colour fromRgb = Colour::fromQColor(QColor(255, 128, 0));
    EXPECT_NEAR(fromRgb.r, 1.0f, 1e-4);
    // Eight-bit channels come back divided by 255, so 128 gives about 0.502. The tolerance covers
    // QColor's 16-bit storage.
    EXPECT_NEAR(fromRgb.g, 128 / 255.0f, 1e-4);
    EXPECT_NEAR(fromRgb.b, 0.0f, 1e-4);
    EXPECT_EQ(fromRgb.a, 1.0f);

    // Other colour models come over as their RGB equivalent.
    const Colour grey = Colour::fromQColor(QColor::fromHsvF(0.3f, 0, 0.5f, 0.75f));
    // With zero saturation the hue no longer matters, and an HSV value of 0.5 turns into equal
    // red, green and blue of 0.5.
    EXPECT_NEAR(grey.r, 0.5f, 1e-4);
    EXPECT_NEAR(grey.g, 0.5f, 1e-4);
    EXPECT_NEAR(grey.b, 0.5f, 1e-4);
    EXPECT_NEAR(grey.a, 0.75f, 1e-4);

    // An invalid QColor and a default Colour both come out as black.
    EXPECT_EQ(Colour::fromQColor(QColor()), Colour::black());
    EXPECT_EQ(Colour(), Colour::black());
    // clamped() limits each component to [0, 1] and turns a NaN alpha into 0.
    EXPECT_EQ(Colour(0.2f, 0.4f, 2, std::numeric_limits<float>::quiet_NaN()).clamped(), Colour(0.2f, 0.4f, 1, 0));
}
