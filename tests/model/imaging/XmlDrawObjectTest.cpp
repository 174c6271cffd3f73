/*
 * Checks the drawing-object element that pictures and labels build on: its defaults, how a body
 * rectangle is widened to whole numbers or dropped to the zero rectangle, that each setter marks
 * the owning document changed once, and how its attributes are written as element text and read
 * back. Each test builds objects through the create factories and inspects them through accessors,
 * the element text or the shared unionRectWithRect helper. The last test reaches a picture through
 * a base reference to show that the kind supplies its own body.
 */
#include "model/imaging/XmlDrawObject.h"
#include "model/imaging/XmlImage.h"
#include "model/site/XmlSite.h"
#include "support/FakeDocument.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

// A fresh object counts as having content even though its body is the zero rectangle.
TEST(XmlDrawObject, Defaults)
{
    auto object = XmlDrawObject::create();
    EXPECT_EQ(object->elementName(), QStringLiteral("IWdrawobject"));
    EXPECT_TRUE(object->haveContent());
    EXPECT_TRUE(object->bodyRect().isZero());
    EXPECT_EQ(object->backgroundColor(), lq::Colour(1, 1, 1, 1));
    EXPECT_EQ(object->foregroundColor(), lq::Colour(0, 0, 0, 1));
    EXPECT_EQ(object->thickness(), 2.0f);
    // A zero body united with a zero rectangle stays the zero rectangle.
    EXPECT_TRUE(object->boundingRect(lq::Rect()).isZero());

    // Every drawable has no extent of its own unless it says otherwise.
    EXPECT_TRUE(XmlDraw::create()->boundingRect(lq::Rect(1, 2, 3, 4)).isZero());
}

TEST(XmlDrawObject, BodyIsStoredIntegral)
{
    auto object = XmlDrawObject::create();
    struct Case {
        const char* what;
        lq::Rect given;
        lq::Rect stored;
    };
    // The origin is floored and the far edges are raised to the next whole number. For 10.5, 20.2,
    // 30.1, 40.0 the right edge 40.6 becomes 41 and the bottom 60.2 becomes 61, so the stored
    // width is 41 - 10 = 31 and the height is 61 - 20 = 41.
    const std::vector<Case> cases = {
        { "fractions widen outward", lq::Rect(10.5f, 20.2f, 30.1f, 40.0f), lq::Rect(10, 20, 31, 41) },
        { "whole numbers stay", lq::Rect(-3, 4, 5, 6), lq::Rect(-3, 4, 5, 6) },
        { "no width is the zero rectangle", lq::Rect(7, 8, 0, 9), lq::Rect() },
        { "negative height is the zero rectangle", lq::Rect(7, 8, 9, -1), lq::Rect() },
        // Far from the origin a float cannot hold a height of one: the
        // bottom edge rounds onto the top one.
        { "an extent too small for its place is the zero rectangle", lq::Rect(0, 1.1111111e17f, 1.1111111e27f, 1),
            lq::Rect() },
        { "large whole numbers stay", lq::Rect(-16777215, 1234567, 98765432, 3e9f),
            lq::Rect(-16777215, 1234567, 98765432, 3e9f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One object is reused, so each case also shows that a new body replaces the previous one
        // entirely, including going back to the zero rectangle.
        object->setBodyRect(c.given);
        EXPECT_EQ(object->bodyRect(), c.stored);
    }
}

TEST(XmlDrawObject, SettersMarkTheDocumentChanged)
{
    FakeDocument document;
    auto site = XmlSite::create();
    // The object reaches the document only through its parent site, so both links are made before
    // any setter runs.
    site->setDocument(&document);
    auto object = XmlDrawObject::create();
    object->setParent(site.get());

    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        { "body", [&] { object->setBodyRect(lq::Rect(1, 2, 3, 4)); } },
        { "background", [&] { object->setBackgroundColor(lq::Colour(0, 1, 0)); } },
        { "foreground", [&] { object->setForegroundColor(lq::Colour(0, 0, 1)); } },
        { "thickness", [&] { object->setThickness(4.5f); } },
    };
    for (const auto& [what, set] : setters) {
        SCOPED_TRACE(what);
        // The counter is reset before every call, so the count of one belongs to that setter
        // alone.
        document.changes = 0;
        set();
        EXPECT_EQ(document.changes, 1);
    }
    // The links are cut in the reverse order they were made, before the locals are destroyed.
    object->setParent(nullptr);
    site->setDocument(nullptr);
}

TEST(XmlDrawObject, ElementText)
{
    auto defaults = XmlDrawObject::create();
    // Floats are written with six decimals, the body as {{x, y}, {w, h}} and colours as four
    // space-separated components. Defaults are written too, so even the default element carries
    // all four attributes.
    EXPECT_TRUE(defaults->createXml().startsWith(QStringLiteral(
        "<IWdrawobject bodyrect=\"{{0, 0}, {0, 0}}\" thickness=\"2.000000\" "
        "backgroundcolor=\"1.000000 1.000000 1.000000 1.000000\" "
        "foregroundcolor=\"0.000000 0.000000 0.000000 1.000000\"")))
        << defaults->createXml().toStdString();

    auto object = XmlDrawObject::create();
    object->setBodyRect(lq::Rect(10.5f, 20.2f, 30.1f, 40.0f));
    object->setThickness(3.25f);
    object->setBackgroundColor(lq::Colour(0.25f, 0.5f, 0.75f, 0.5f));
    object->setForegroundColor(lq::Colour(1, 0, 0, 1));
    const QString xml = object->createXml();
    EXPECT_TRUE(xml.startsWith(QStringLiteral(
        "<IWdrawobject bodyrect=\"{{10, 20}, {31, 41}}\" thickness=\"3.250000\" "
        "backgroundcolor=\"0.250000 0.500000 0.750000 0.500000\" "
        "foregroundcolor=\"1.000000 0.000000 0.000000 1.000000\"")))
        << xml.toStdString();

    // The generic reader builds the element from the text alone, here with an empty root
    // directory, and the result must cast back to a drawing object.
    XmlBasePtr read = XmlBase::createWithXmlRootDir(xml, QString());
    auto* copy = XmlDrawObject::cast(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->bodyRect(), lq::Rect(10, 20, 31, 41));
    EXPECT_EQ(copy->thickness(), 3.25f);
    EXPECT_EQ(copy->backgroundColor(), lq::Colour(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_EQ(copy->foregroundColor(), lq::Colour(1, 0, 0, 1));
    // Writing the copy again must give the identical text, so one read-write pass is stable.
    EXPECT_EQ(copy->createXml(), xml);
}

// The body a label writes reads back as the same rectangle, and the text
// written again is the same, wherever the rectangle lies and however large
// it is (a drawing label read from a damaged file once wrote a body that
// read back as the zero rectangle).
TEST(XmlDrawObject, WrittenBodyReadsBackTheSame)
{
    struct Case {
        const char* what;
        QString bodyText;
    };
    const std::vector<Case> cases = {
        { "an ordinary body", QStringLiteral("{{10, 20}, {31, 41}}") },
        { "a small extent far out", QStringLiteral("{{0, 111111111111111110}, {1111111111111111111111111111, 1}}") },
        { "numbers a float rounds", QStringLiteral("{{0.1, 1234567.4}, {98765432.1, 16777217}}") },
        { "the largest floats", QStringLiteral("{{-3.4e38, 0}, {3.4e38, 3.4e38}}") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QStringLiteral("<IWdrawlabel name=\"a\" bodyrect=\"%1\"></IWdrawlabel>").arg(c.bodyText);
        // The label is read from the text, written, then read again. The second read is compared
        // with the first rather than with the original text, which lets the first read round the
        // body or drop it to zero as it must.
        const XmlBasePtr first = XmlBase::createWithXmlRootDir(text, QString());
        auto* label = XmlDrawObject::cast(first.get());
        ASSERT_NE(label, nullptr);
        const QString once = label->createXml();
        const XmlBasePtr second = XmlBase::createWithXmlRootDir(once, QString());
        auto* copy = XmlDrawObject::cast(second.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->bodyRect(), label->bodyRect());
        // The second write must equal the first, so a body stops changing once it has been
        // written.
        EXPECT_EQ(copy->createXml(), once);
    }
}

TEST(XmlDrawObject, ReadsEachAttribute)
{
    struct Case {
        const char* key;
        const char* value;
        std::function<bool(XmlDrawObject&)> holds;
    };
    // The body text is widened the same way as setBodyRect: x = 1.5 floors to 1 and the right edge
    // 4.5 rises to 5, giving width 4. Colours are accepted as #RRGGBB hex or as space-separated
    // components with alpha.
    const std::vector<Case> cases = {
        { "bodyrect", "{{1.5, 2}, {3, 4}}", [](XmlDrawObject& o) { return o.bodyRect() == lq::Rect(1, 2, 4, 4); } },
        { "thickness", "0.5", [](XmlDrawObject& o) { return o.thickness() == 0.5f; } },
        { "backgroundcolor", "#00FF00", [](XmlDrawObject& o) { return o.backgroundColor() == lq::Colour(0, 1, 0, 1); } },
        { "foregroundcolor", "0 0 1 0.5", [](XmlDrawObject& o) { return o.foregroundColor() == lq::Colour(0, 0, 1, 0.5f); } },
        // A colour text that holds no colour reads as black.
        { "backgroundcolor", "", [](XmlDrawObject& o) { return o.backgroundColor() == lq::Colour::black(); } },
        // Names of the element base still reach it.
        { "name", "Balloon", [](XmlDrawObject& o) { return o.name() == QStringLiteral("Balloon"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // A fresh object per case keeps one attribute from colouring the next check.
        auto object = XmlDrawObject::create();
        object->setAttributeTo(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        EXPECT_TRUE(c.holds(*object));
    }
}

TEST(XmlDrawObject, BoundingRectangle)
{
    struct Case {
        const char* what;
        lq::Rect a, b, united;
    };
    // A zero rectangle on either side is ignored rather than pulling the union to the origin.
    // Apart: (0, 0, 10, 10) with (20, 30, 5, 5) reaches x 25 and y 35. Overlapping: left -5, top
    // 0, right max(5, 10) = 10 and bottom max(20, 15) = 20, which gives 15 x 20.
    const std::vector<Case> cases = {
        { "equal", lq::Rect(1, 2, 3, 4), lq::Rect(1, 2, 3, 4), lq::Rect(1, 2, 3, 4) },
        { "zero first", lq::Rect(), lq::Rect(5, 6, 7, 8), lq::Rect(5, 6, 7, 8) },
        { "zero second", lq::Rect(5, 6, 7, 8), lq::Rect(), lq::Rect(5, 6, 7, 8) },
        { "apart", lq::Rect(0, 0, 10, 10), lq::Rect(20, 30, 5, 5), lq::Rect(0, 0, 25, 35) },
        { "overlapping", lq::Rect(-5, 10, 10, 10), lq::Rect(0, 0, 10, 15), lq::Rect(-5, 0, 15, 20) },
    };
    auto object = XmlDrawObject::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(XmlDrawObject::unionRectWithRect(c.a, c.b), c.united);
        // The object's bounding rectangle is the union of its own body with the rectangle passed
        // in, so it must agree with the static helper.
        object->setBodyRect(c.a);
        EXPECT_EQ(object->boundingRect(c.b), c.united);
    }
}

TEST(XmlDrawObject, KindsAnswerTheirOwnBody)
{
    // The picture's body is its crop, and the base's bounding rectangle and
    // "bodyrect" attribute ask the kind for it.
    QImage pixels(40, 20, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    std::shared_ptr<XmlImage> picture = XmlImage::createFromImage(lq::GraphicsImage(pixels));
    picture->setCrop(lq::Rect(5, 5, 10, 10));
    XmlDrawObject& object = *picture;
    EXPECT_EQ(object.bodyRect(), lq::Rect(5, 5, 10, 10));
    // The crop (5, 5, 10, 10) united with (30, 30, 5, 5) reaches 35 on both axes, so the union
    // starts at 5 and is 30 wide and tall.
    EXPECT_EQ(object.boundingRect(lq::Rect(30, 30, 5, 5)), lq::Rect(5, 5, 30, 30));
}
