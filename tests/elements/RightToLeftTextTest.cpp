// Text typed in Hebrew on a site made from the starter: a paragraph of the
// natural direction whose first strong character runs right to left is laid
// out right to left on the canvas, from the right, and the page says so
// (dir="rtl" and the side it starts from); a paragraph that starts with a
// Latin letter is written as it always was. The pages are built through the
// document's queue and checked against the HTML 4.01 Transitional DTD.
#include "elements/XmlWebBox.h"
#include "elements/XmlWebContent.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlMasthead.h"
#include "pipeline/SiteScripts.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/StyledText.h"
#include "platform/text/TextContainer.h"
#include "support/HtmlValidator.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "templates/XmlStyleSheet.h"
#include "templates/XmlWebFont.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString english = QStringLiteral("Tell your visitors who you are.");
// As the user typed it: an exclamation mark, brackets and a year, which
// take their places from the Hebrew around them.
const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd! \u05d6\u05d4 (\u05de\u05d1\u05d7\u05df) 2026.");

class RightToLeftTextTest : public StarterSiteTest {
protected:
    RightToLeftTextTest()
        : StarterSiteTest(QStringLiteral("Shalom.lqxl"))
    {
    }

    std::shared_ptr<XmlAlbum> about()
    {
        for (const XmlBasePtr& item : home().webItems())
            if (item->name() == u"About")
                return std::dynamic_pointer_cast<XmlAlbum>(item);
        return nullptr;
    }

    template <class Element>
    Element* element(XmlStyleSheet& sheet, const std::function<bool(Element&)>& test)
    {
        for (const XmlBasePtr& child : sheet.children())
            if (auto* found = dynamic_cast<Element*>(child.get()); found && test(*found))
                return found;
        return nullptr;
    }

    // Builds the site through the document's queue and answers the page's
    // lines as written.
    QStringList builtLines(const QString& fileName)
    {
        lq::createProcessor(site());
        runQueue();
        return QString::fromUtf8(readAll(homepage(fileName))).split(u'\n');
    }

    static QString lineHolding(const QStringList& lines, const QString& text)
    {
        for (const QString& line : lines)
            if (line.contains(text))
                return line;
        return QString();
    }

    // The rectangle of the canvas line that holds the character.
    static QRectF fragmentHolding(XmlBoxModel& box, quint32 character)
    {
        for (const lq::LineFragment& line : box.layoutManager()->lineFragments())
            if (line.characterRange.location <= character && character < line.characterRange.end())
                return line.rect;
        return QRectF();
    }

    // The bounds of the characters on the box's canvas layout.
    static QRectF bounds(XmlBoxModel& box, lq::Range characters)
    {
        lq::LayoutManager* layout = box.layoutManager();
        return layout->boundingRectForGlyphRange(layout->glyphRangeForCharacterRange(characters),
                                                 box.textContainer().get());
    }
};

} // namespace

TEST_F(RightToLeftTextTest, AHebrewParagraphOfThePageTextRunsFromTheRightOnTheCanvasAndThePage)
{
    auto page = about();
    ASSERT_NE(page, nullptr);
    const std::shared_ptr<XmlStyleSheet> sheet = page->getTemplate<XmlStyleSheet>();
    ASSERT_NE(sheet, nullptr);
    auto* content = element<XmlWebContent>(*sheet, [](XmlWebContent& box) { return box.pageRole() == XmlCSS::PageRole::Text; });
    ASSERT_NE(content, nullptr);

    // The English paragraph alone, as the page was before.
    page->webcontent()->setContent(QStringLiteral("<p>") + english + QStringLiteral("</p>"));
    const QString englishAlone = lineHolding(builtLines(page->fileName()), english);
    ASSERT_FALSE(englishAlone.isEmpty());
    EXPECT_FALSE(englishAlone.contains(QStringLiteral("dir="))) << englishAlone.toStdString();

    // Then followed by the Hebrew one, stored as the editor stores typed
    // text: with the natural direction, no dir attribute and no alignment.
    page->webcontent()->setContent(QStringLiteral("<p>") + english + QStringLiteral("</p><p>") + hebrew + QStringLiteral("</p>"));
    const QStringList lines = builtLines(page->fileName());
    EXPECT_EQ(lineHolding(lines, english), englishAlone) << "the English paragraph is written byte for byte as before";
    const QString hebrewLine = lineHolding(lines, QStringLiteral("\u05e9\u05dc\u05d5\u05dd"));
    static const QRegularExpression written(QStringLiteral(
        "^<p dir=\"rtl\" style=\"top: (\\d+)px; left: (-?\\d+)px; width: (\\d+)px; text-align: right;\">(.*)</p>$"));
    const QRegularExpressionMatch match = written.match(hebrewLine);
    ASSERT_TRUE(match.hasMatch()) << hebrewLine.toStdString();
    EXPECT_EQ(match.captured(4), hebrew) << "the text in the order it was typed";

    // The canvas: the Hebrew line ends at the right edge of the text and
    // begins there, its first word right of its closing full stop; the
    // English line starts at the left.
    sheet->relayoutFlags(page.get(), 0);
    const QString laid = content->textStorage()->string();
    const qsizetype start = laid.indexOf(hebrew);
    ASSERT_GE(start, 0) << laid.toStdString();
    const QRectF line = bounds(*content, { quint32(start), quint32(hebrew.size()) });
    const QRectF firstWord = bounds(*content, { quint32(start), 4 });
    const QRectF fullStop = bounds(*content, { quint32(start + hebrew.size() - 1), 1 });
    const QRectF englishLine = bounds(*content, { quint32(laid.indexOf(english)), quint32(english.size()) });
    const QRectF fragment = fragmentHolding(*content, quint32(start));
    EXPECT_NEAR(line.right(), fragment.right(), 1.0) << "ends at the right edge of the line";
    EXPECT_GT(line.left(), fragment.left() + fragment.width() / 3) << "a short line starts well right of the left edge";
    EXPECT_GT(firstWord.left(), fullStop.right()) << "read from the right";
    EXPECT_NEAR(englishLine.left(), fragmentHolding(*content, quint32(laid.indexOf(english))).left(), 1.0);
    // The page puts the line's right edge where the canvas has it.
    const int pageRight = match.captured(2).toInt() + match.captured(3).toInt();
    EXPECT_NEAR(pageRight, content->internalRect().origin.x + line.right(), 1.0);

    if (!htmlValidatorAvailable())
        GTEST_SKIP() << "onsgmls and the W3C DTDs (opensp, w3c-sgml-lib) are not installed";
    const QString errors = validationErrors(homepage(page->fileName()));
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
}

// The masthead is plain text in the template's alignment: in Hebrew it runs
// right to left, on the side the template gives it, on the canvas and the
// page alike; in English it is written as before.
TEST_F(RightToLeftTextTest, AHebrewMastheadRunsRightToLeftOnTheSideTheTemplateGivesIt)
{
    auto page = about();
    ASSERT_NE(page, nullptr);
    const std::shared_ptr<XmlStyleSheet> sheet = page->getTemplate<XmlStyleSheet>();
    ASSERT_NE(sheet, nullptr);
    auto* box = element<XmlWebBox>(*sheet, [](XmlWebBox& found) { return found.name() == u"Masthead"; });
    ASSERT_NE(box, nullptr);
    const QString englishLine = lineHolding(builtLines(page->fileName()), QStringLiteral("class=\"mh\""));
    ASSERT_FALSE(englishLine.isEmpty());
    EXPECT_FALSE(englishLine.contains(QStringLiteral("dir=")));

    const QString title = QStringLiteral("\u05d4\u05d0\u05ea\u05e8 \u05e9\u05dc\u05d9!");
    home().masthead()->setContent(title);
    struct Side {
        XmlWebFont::Alignment alignment;
        const char* style;
    };
    for (const Side& side : { Side { XmlWebFont::Alignment::Left, " text-align: left;" },
                              Side { XmlWebFont::Alignment::Center, " text-align: center;" },
                              Side { XmlWebFont::Alignment::Right, " text-align: right;" } }) {
        box->font()->setAlignment(side.alignment);
        const QString line = lineHolding(builtLines(page->fileName()), QStringLiteral("class=\"mh\""));
        EXPECT_TRUE(line.startsWith(QStringLiteral("<p id =\"mh\" class=\"mh\" dir=\"rtl\" style="))) << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromLatin1(side.style) + QStringLiteral("\">"))) << line.toStdString();
        EXPECT_TRUE(line.contains(title)) << line.toStdString();

        box->relayoutFlags(page.get(), 0);
        const QRectF laid = bounds(*box, { 0, quint32(title.size()) });
        const QRectF firstWord = bounds(*box, { 0, 4 });
        const QRectF mark = bounds(*box, { quint32(title.size() - 1), 1 });
        EXPECT_GT(firstWord.left(), mark.right()) << side.style;
        const QRectF fragment = fragmentHolding(*box, 0);
        if (side.alignment == XmlWebFont::Alignment::Left)
            EXPECT_NEAR(laid.left(), fragment.left(), 1.0);
        else if (side.alignment == XmlWebFont::Alignment::Right)
            EXPECT_NEAR(laid.right(), fragment.right(), 1.0);
        else
            EXPECT_NEAR(laid.center().x(), fragment.center().x(), 1.0);
    }
}
