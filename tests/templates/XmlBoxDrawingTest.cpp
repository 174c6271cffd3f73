/*
 * Draws borders, backgrounds, drop shadows and text into transparent images and reads the pixels
 * back as letters. Each case paints through drawn(), which keeps a canvas in focus only while its
 * callback runs. letterFor turns a pixel into a letter by exact colour match, and row and column
 * join those letters so that one string comparison checks a whole stripe. drawBorder always
 * colours the top red, the left green, the bottom blue and the right yellow, so each letter also
 * tells which side painted the pixel.
 */
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlMasthead.h"
#include "model/site/XmlSite.h"
#include "platform/graphics/GraphicsImage.h"
#include "templates/BoxBorderDrawing.h"
#include "templates/XmlBoxModel.h"
#include "templates/XmlWebFont.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <map>

namespace {

// A box placed absolutely at a fixed size.
class DrawnBox : public XmlBoxModel {
public:
    explicit DrawnBox(Key key) : XmlBoxModel(key) {}
    // Sets all three placement flags so the box keeps the rectangle's own position and size; the
    // casts cut the float coordinates to int, so 10.7 becomes 10.
    static std::shared_ptr<DrawnBox> create(const lq::Rect& rect)
    {
        auto box = make<DrawnBox>();
        box->_widthFixed = true;
        box->_heightFixed = true;
        box->_absolute = true;
        box->_left = static_cast<int>(rect.x());
        box->_top = static_cast<int>(rect.y());
        box->_width = static_cast<int>(rect.width());
        box->_height = static_cast<int>(rect.height());
        return box;
    }
};

// What the drawing leaves on a transparent canvas of the size.
QImage drawn(int w, int h, const std::function<void()>& draw)
{
    // The canvas starts transparent, and letterFor reads any pixel with alpha 0 as '.'.
    lq::GraphicsImage canvas = lq::GraphicsImage::withSize(lq::Size(static_cast<float>(w), static_cast<float>(h)));
    {
        // Drawing reaches the canvas only while this Focus lives; the inner block ends it before
        // toQImage reads the canvas.
        lq::GraphicsImage::Focus focus(canvas);
        draw();
    }
    return canvas.toQImage();
}

// drawBorder passes these four as the top, left, bottom and right colours, in that order.
const lq::Colour inkRed(1, 0, 0);
const lq::Colour inkGreen(0, 1, 0);
const lq::Colour inkBlue(0, 0, 1);
const lq::Colour inkYellow(1, 1, 0);

// Each colour of the tests as one letter: the side colours in capitals,
// their dark shades in small letters, "." for nothing drawn, "?" for any
// other pixel.
char letterFor(const QImage& image, int x, int y)
{
    const QColor pixel = image.pixelColor(x, y);
    if (pixel.alpha() == 0)
        return '.';
    // The small letters are the half-intensity shades that groove and ridge borders use. Matching
    // is exact on rgba, so an antialiased or blended pixel reads as '?' and fails any pattern that
    // expects a letter.
    static const std::map<char, lq::Colour> letters {
        { 'R', inkRed }, { 'G', inkGreen }, { 'B', inkBlue }, { 'Y', inkYellow },
        { 'r', lq::Colour(0.5f, 0, 0) }, { 'g', lq::Colour(0, 0.5f, 0) },
        { 'b', lq::Colour(0, 0, 0.5f) }, { 'y', lq::Colour(0.5f, 0.5f, 0) },
    };
    for (const auto& [letter, colour] : letters) {
        if (pixel.rgba() == colour.toQColor().rgba())
            return letter;
    }
    return '?';
}

// Half-open range: x0 is read and x1 is not; column reads down y the same way.
std::string row(const QImage& image, int y, int x0, int x1)
{
    std::string letters;
    for (int x = x0; x < x1; ++x)
        letters += letterFor(image, x, y);
    return letters;
}

std::string column(const QImage& image, int x, int y0, int y1)
{
    std::string letters;
    for (int y = y0; y < y1; ++y)
        letters += letterFor(image, x, y);
    return letters;
}

void drawBorder(const lq::Rect& rect, int type, int t, int l, int b, int r)
{
    // Widths come in the order top, left, bottom, right; the type is cast unchecked, so values
    // such as 7 or -2 reach the drawing code as they are.
    BoxBorderDrawing::drawBorderBtypeTopLeftBottomRightTColorLColorBColorRColor(
        rect, static_cast<XmlBoxModel::BorderType>(type), t, l, b, r, inkRed, inkGreen, inkBlue, inkYellow);
}

} // namespace

// Only the top side is drawn, on a rectangle 10 high. For dotted borders, dots and gaps are n wide
// and the leftover pixels join the end dots: 20 = 3 + 7 × 2 + 3. For dashed borders, dashes and
// gaps are 3n wide (6 each on 30); a side of 9 gets two short dashes, and a side of 8 comes out
// solid.
TEST(XmlBoxDrawing, TopBorderPatternsAlongTheSide)
{
    struct Case {
        const char* what;
        int type;
        int width; // of the rectangle
        int n;     // of the top border
        std::string pattern;
    };
    const std::vector<Case> cases {
        { "solid", 0, 12, 2, "RRRRRRRRRRRR" },
        { "dotted 2 on 20", 2, 20, 2, "RRR..RR..RR..RR..RRR" },
        { "dotted 1 on 7", 2, 7, 1, "R.R.R.R" },
        { "dashed 2 on 30", 3, 30, 2, "RRRRRR......RRRRRR......RRRRRR" },
        { "dashed 2 on 9", 3, 9, 2, "RR.....RR" },
        { "dashed 2 on 8", 3, 8, 2, "RRRRRRRR" },
    };
    for (const Case& c : cases) {
        // The rectangle sits 2 pixels in from the canvas edge, so row 1, just above it, must stay
        // empty.
        const QImage image = drawn(c.width + 4, 14, [&] { drawBorder(lq::Rect(2, 2, static_cast<float>(c.width), 10), c.type, c.n, 0, 0, 0); });
        EXPECT_EQ(row(image, 2, 2, 2 + c.width), c.pattern) << c.what;
        // The row just under the n border rows is empty for every style, so the border is exactly
        // n thick.
        EXPECT_EQ(row(image, 2 + c.n, 2, 2 + c.width), std::string(static_cast<std::size_t>(c.width), '.')) << c.what;
        // Nothing outside the rectangle.
        EXPECT_EQ(row(image, 1, 0, c.width + 4), std::string(static_cast<std::size_t>(c.width + 4), '.')) << c.what;
    }
}

TEST(XmlBoxDrawing, LeftAndRightSidesRunDownTheHeight)
{
    // Dotted 2 down a height of 20 at the left, dashed 2 down 30 at the right.
    const QImage dotted = drawn(14, 24, [] { drawBorder(lq::Rect(2, 2, 10, 20), 2, 0, 2, 0, 0); });
    // A left width of 2 paints columns 2 and 3 with the same dot pattern the top side uses; column
    // 4 lies inside the box.
    EXPECT_EQ(column(dotted, 2, 2, 22), "GGG..GG..GG..GG..GGG");
    EXPECT_EQ(column(dotted, 3, 2, 22), "GGG..GG..GG..GG..GGG");
    EXPECT_EQ(column(dotted, 4, 2, 22), std::string(20, '.'));

    const QImage dashed = drawn(14, 34, [] { drawBorder(lq::Rect(2, 2, 10, 30), 3, 0, 0, 0, 2); });
    // The rectangle spans x 2 to 11, so a right width of 2 paints columns 10 and 11 and leaves
    // column 9 clear.
    EXPECT_EQ(column(dashed, 11, 2, 32), "YYYYYY......YYYYYY......YYYYYY");
    EXPECT_EQ(column(dashed, 9, 2, 32), std::string(30, '.'));

    // The bottom side lies at the rectangle's bottom edge.
    const QImage bottom = drawn(24, 14, [] { drawBorder(lq::Rect(2, 2, 20, 10), 2, 0, 0, 2, 0); });
    // The rectangle spans y 2 to 11, so a bottom width of 2 paints rows 10 and 11 and leaves row 9
    // clear.
    EXPECT_EQ(row(bottom, 11, 2, 22), "BBB..BB..BB..BB..BBB");
    EXPECT_EQ(row(bottom, 9, 2, 22), std::string(20, '.'));
}

// The column at x 12 crosses the top border, and each expected string runs past the border so the
// inside is seen empty. Bands and gap split n as 2 → 1+0+1, 3 → 1+1+1, 5 → 2+1+2 and 6 → 2+2+2.
TEST(XmlBoxDrawing, DoubleBordersSplitIntoTwoBands)
{
    struct Case {
        int n;
        std::string across; // from the outer edge inward
    };
    const std::vector<Case> cases {
        { 1, "R.." },   // like solid
        { 2, "RR.." },  // two bands, no gap
        { 3, "R.R.." }, // one-pixel bands and gap
        { 5, "RR.RR.." },
        { 6, "RR..RR.." },
    };
    for (const Case& c : cases) {
        const QImage image = drawn(24, 24, [&] { drawBorder(lq::Rect(2, 2, 20, 20), 1, c.n, 0, 0, 0); });
        EXPECT_EQ(column(image, 12, 2, 2 + static_cast<int>(c.across.size())), c.across) << c.n;
    }
}

// Each string crosses one side at the middle of a 40 by 40 box. Groove puts the dark shade on the
// outer half of the top and left and on the inner half of the bottom and right; ridge swaps them.
// With n of 1, the single pixel takes the outer half's shade.
TEST(XmlBoxDrawing, GrooveAndRidgeShadeOppositeSides)
{
    struct Case {
        const char* what;
        int type, n;
        std::string top, bottom, left, right; // each from the outside in... top/left read downward/rightward
    };
    const std::vector<Case> cases {
        { "groove 4", 4, 4, "rrRR.", ".bbBB", "ggGG.", ".yyYY" },
        { "ridge 4", 5, 4, "RRrr.", ".BBbb", "GGgg.", ".YYyy" },
        { "groove 1", 4, 1, "r....", "....B", "g....", "....Y" },
        { "ridge 1", 5, 1, "R....", "....b", "G....", "....y" },
    };
    for (const Case& c : cases) {
        const QImage image = drawn(40, 40, [&] { drawBorder(lq::Rect(0, 0, 40, 40), c.type, c.n, c.n, c.n, c.n); });
        EXPECT_EQ(column(image, 20, 0, 5), c.top) << c.what;
        EXPECT_EQ(column(image, 20, 35, 40), c.bottom) << c.what;
        EXPECT_EQ(row(image, 20, 0, 5), c.left) << c.what;
        EXPECT_EQ(row(image, 20, 35, 40), c.right) << c.what;
    }
}

TEST(XmlBoxDrawing, SolidSidesEachTakeTheirOwnWidthAndColour)
{
    const QImage image = drawn(30, 30, [] { drawBorder(lq::Rect(5, 5, 20, 20), 0, 2, 3, 4, 5); });
    // The box spans 5 to 24: a top of 2 covers y 5–6 and a bottom of 4 covers y 21–24, leaving 14
    // rows between; across, the left 3 (x 5–7) and right 5 (x 20–24) leave 12.
    EXPECT_EQ(column(image, 14, 4, 26), ".RR" + std::string(14, '.') + "BBBB.");
    EXPECT_EQ(row(image, 14, 4, 26), ".GGG" + std::string(12, '.') + "YYYYY.");

    // Unknown styles draw solid; widths of 0 or less draw nothing.
    const auto sample = [](int type, int n) {
        return drawn(30, 30, [&] { drawBorder(lq::Rect(5, 5, 20, 20), type, n, n, n, n); });
    };
    // Types outside 0 to 5 draw exactly as solid does, compared image to image.
    EXPECT_EQ(sample(7, 3), sample(0, 3));
    EXPECT_EQ(sample(-2, 3), sample(0, 3));
    const QImage blank = drawn(30, 30, [] {});
    for (int type = 0; type <= 5; ++type) {
        // A width of 0 or less leaves the image equal to a blank canvas for every one of the six
        // styles.
        EXPECT_EQ(sample(type, 0), blank) << type;
        EXPECT_EQ(sample(type, -3), blank) << type;
    }
}

TEST(XmlBoxDrawing, BoxDrawsItsBackgroundInsideItsBorders)
{
    // A 40 by 30 box at (5, 5) with 2-pixel red borders on every side and a green background.
    const auto box = DrawnBox::create(lq::Rect(5, 5, 40, 30));
    box->setBkgnd(1);
    box->setBkgndColor(inkGreen);
    box->setBt(2);
    box->setBl(2);
    box->setBb(2);
    box->setBr(2);
    for (auto setter : { &XmlBoxModel::setBtColor, &XmlBoxModel::setBlColor, &XmlBoxModel::setBbColor, &XmlBoxModel::setBrColor })
        ((*box).*setter)(inkRed);

    const QImage solid = drawn(50, 40, [&] { box->drawObject(); });
    // At x 25, y 4 lies outside, y 5–6 is border, 26 rows (30 − 2 − 2) are background, y 33–34 is
    // border and y 35 is outside; the row at y 20 does the same across 40.
    EXPECT_EQ(column(solid, 25, 4, 36), ".RR" + std::string(26, 'G') + "RR.");
    EXPECT_EQ(row(solid, 20, 4, 46), ".RR" + std::string(36, 'G') + "RR.");

    // The dots leave the background's own inset uncovered.
    box->setBType(XmlBoxModel::BorderType::Dotted);
    const QImage dotted = drawn(50, 40, [&] { box->drawObject(); });
    // Column 8 meets a gap between dots and column 10 a dot; both turn green from y 7, so the
    // background starts at the border's inner edge and nothing fills under the gaps.
    EXPECT_EQ(column(dotted, 8, 4, 9), "...GG");
    EXPECT_EQ(column(dotted, 10, 4, 9), ".RRGG");

    // Without a graphics context nothing is drawn and nothing fails.
    EXPECT_NO_THROW(box->drawObject());
}

TEST(XmlBoxDrawing, DropShadowFallsIntoTheStripAtRightAndBottom)
{
    const lq::Colour fill(0.2f, 0.4f, 0.6f);
    // With drop shadow 1 the filled box is 8 smaller each way, 92 by 42, covering x 10–101 and y
    // 10–51; the shadow goes in the 8-pixel strips at the right and bottom.
    const auto box = DrawnBox::create(lq::Rect(10, 10, 100, 50));
    box->setBkgnd(1);
    box->setBkgndColor(fill);
    box->setDropShadow(1);
    const QImage image = drawn(130, 80, [&] { box->drawObject(); });
    const QRgb fillPixel = fill.toQColor().rgba();

    // The box itself is 92 by 42.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> { { 10, 10 }, { 101, 10 }, { 10, 51 }, { 101, 51 }, { 60, 30 } })
        EXPECT_EQ(image.pixelColor(x, y).rgba(), fillPixel) << x << ", " << y;
    // The first pixel past the fill on the right and below is no longer the fill colour.
    EXPECT_NE(image.pixelColor(102, 30).rgba(), fillPixel);
    EXPECT_NE(image.pixelColor(60, 52).rgba(), fillPixel);

    // The shadow: dark, mostly opaque, in the strip; none above or left of the box.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> { { 104, 35 }, { 60, 54 } }) {
        // Samples taken inside the right strip (x 104) and the bottom strip (y 54).
        const QColor shadow = image.pixelColor(x, y);
        EXPECT_GT(shadow.alpha(), 100) << x << ", " << y;
        EXPECT_LT(shadow.red() + shadow.green() + shadow.blue(), 30) << x << ", " << y;
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>> { { 8, 30 }, { 60, 8 }, { 8, 8 } })
        EXPECT_EQ(image.pixelColor(x, y).alpha(), 0) << x << ", " << y;
}

TEST(XmlBoxDrawing, TextIsDrawnInTheInnerRectangle)
{
    // The site's masthead reads "WWWW"; a box named Masthead takes that text once it is laid out
    // against the album page.
    const auto site = XmlSite::create();
    site->newDocument();
    const auto album = XmlAlbum::create();
    site->homepage()->addChild(album);
    site->homepage()->masthead()->setContent(QStringLiteral("WWWW"));

    const auto box = DrawnBox::create(lq::Rect(10, 10, 200, 60));
    box->setName(QStringLiteral("Masthead"));
    // A top border of 10 and a left border of 20 put the inner rectangle's corner at (30, 20).
    box->setBt(10);
    box->setBl(20);
    box->font()->setFontSize(24);
    box->font()->setFontColor(inkRed);

    // No page known: nothing to draw.
    EXPECT_EQ(drawn(220, 80, [&] { box->drawText(); }), drawn(220, 80, [] {}));

    // Flags 0 give the box its page, which drawText lacked in the comparison above.
    box->relayoutFlags(album.get(), 0);
    const QImage image = drawn(220, 80, [&] { box->drawText(); });
    int inside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            EXPECT_GE(x, 30) << x << ", " << y;
            EXPECT_GE(y, 20) << x << ", " << y;
            // The font is pure red, so a pixel with any green came from something other than the
            // text.
            EXPECT_EQ(pixel.green(), 0);
            ++inside;
        }
    }
    // More than 50 inked pixels show that text was drawn, so the bounds checks above did not pass
    // on an empty image.
    EXPECT_GT(inside, 50);
}
