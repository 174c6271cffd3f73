// The rich-text editor over a bare text view: stored text in and out, the
// actions on the selection, links, change marks and pasting.
#include "ui/editors/text/EasyLinkOpener.h"
#include "ui/editors/text/LinkTarget.h"
#include "ui/editors/text/QZTextEditor.h"
#include "model/core/SuppressedChanges.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlHomePage.h"
#include "ui/widgets/MyTextView.h"
#include "support/Printers.h"
#include "support/SiteInDocument.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The order of these titles gives each paragraph kind its number, and the tests use those numbers
// directly: 0 Normal, 1 Heading, 2 Subheading, 3 Caption, 4 and 5 the alternates. The style
// pop-up's index counts in the same order.
const QStringList kindTitles { QStringLiteral("Normal"), QStringLiteral("Heading"), QStringLiteral("Subheading"),
                               QStringLiteral("Caption"), QStringLiteral("Alternate"), QStringLiteral("Alternate 2") };

// An editor with its controls and view in a window, bound to a site in a
// recording document, with two pages whose texts it can load.
class TextEditorTest : public ::testing::Test {
protected:
    // The steps run in a needed order. The controls exist before setFontStyles shows or hides
    // them, and the editor is bound to the document and the view before any text loads. The pages
    // are made and added to the home page before the document lists them. Adding them can count as
    // changes, so the count is set back to 0 last and each test measures only its own edits.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QWidget(&window);
        layout->addWidget(bar);
        layout->addWidget(view);
        // Empty options build every control, the kind buttons and the kind pop-up included; a
        // standalone test below turns those two off.
        editor.setControls(QZTextEditor::buildControls(bar, {}));
        editor.setFontStyles(kindTitles);
        editor.setDocument(&site.document);
        editor.setCtv(view);
        // Assigning through the pointer fills the members pageA and pageB themselves, so both are
        // set once the loop ends.
        for (auto* page : { &pageA, &pageB }) {
            *page = XmlAlbum::create();
            site.site->homepage()->addChild(*page);
        }
        site.document.pages = { pageA, pageB };
        site.document.changes = 0;
    }

    // Loads the text into the view through page A and answers what the
    // editor writes back.
    QString roundTrip(const QString& stored)
    {
        {
            // The stored text is set while the page's changes are suppressed. The guard ends with
            // this block, before loading, so filling the page counts no change and the suppression
            // is already lifted when the editor reads and writes.
            const SuppressedChanges quiet(*pageA);
            pageA->webcontent()->setContent(stored);
        }
        editor.loadMyTextView(pageA->webcontent().get());
        return editor.createContent();
    }
    // Key clicks reach the view only when its window is shown and the view has focus, so both are
    // set first; the keys then pass through the view's own handling, change counting and live
    // updates included.
    void type(const QString& keys)
    {
        window.show();
        view->setFocus();
        QTest::keyClicks(view, keys);
    }
    const QZTextEditor::Controls& controls() const { return editor.controls(); }

    SiteInDocument site;
    std::shared_ptr<XmlAlbum> pageA;
    std::shared_ptr<XmlAlbum> pageB;
    QWidget window;
    // The view takes the window as parent, so it must be declared after the window, which deletes
    // it. The editor is declared last, so it is destroyed first, while the view it was given still
    // exists.
    MyTextView* view = new MyTextView(&window);
    QZTextEditor editor;
};

} // namespace

// --- Stored text in and out --------------------------------------------------------------------

TEST_F(TextEditorTest, LoadedTextIsWrittenBackAsItWasStored)
{
    const QString stored = QStringLiteral("<h1 class=\"center\">Title</h1><p>One <b>bold</b> word</p>");
    EXPECT_EQ(roundTrip(stored), stored);

    const lq::StyledText text = view->styledText();
    // The paragraph break is one character: Title takes offsets 0 to 4, the break takes 5, and the
    // second paragraph starts at 6.
    EXPECT_EQ(text.string(), QStringLiteral("Title\nOne bold word"));
    const lq::TextAttributes title = text.attributesAt(0);
    ASSERT_TRUE(title.paragraphStyle);
    EXPECT_EQ(title.paragraphStyle->alignment, lq::TextAlignment::Center);
    // Kind 1, the heading, comes from the h1 tag and brings the 18-point font; the plain paragraph
    // at offset 6 has kind 0.
    EXPECT_EQ(title.value(lq::TextKey::paragraphKind), QVariant(1));
    EXPECT_EQ(title.font, lq::Font::helvetica(18));
    // Offset 10 is the b of bold, since "One " fills 6 to 9; bold stays on the normal 12-point
    // font.
    EXPECT_EQ(text.attributesAt(10).font, lq::Font::helvetica(12).withBold(true));
    EXPECT_EQ(text.attributesAt(6).value(lq::TextKey::paragraphKind), QVariant(0));
}

// A paragraph stored without a direction shows as it was typed: in Hebrew
// from the right and right to left, in English from the left; both are
// written back as they were stored.
TEST_F(TextEditorTest, AParagraphStoredWithoutADirectionShowsAsItWasTyped)
{
    const QString stored = QStringLiteral("<p>Hello world</p><p>\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd!</p>"
                                          "<p dir=\"rtl\">\u05de\u05d1\u05d7\u05df</p>");
    // The window is sized and shown, and events run after loading, so the blocks are laid out and
    // their first lines have places to compare.
    window.resize(400, 300);
    view->resize(400, 300);
    window.show();
    EXPECT_EQ(roundTrip(stored), stored);
    QApplication::processEvents();
    QTextDocument* document = view->document();
    ASSERT_EQ(document->blockCount(), 3);
    // Answers the rectangle of the first line of the numbered block; a block with no laid-out
    // lines is reported with its number.
    const auto line = [&](int number) {
        const QTextBlock block = document->findBlockByNumber(number);
        EXPECT_GT(block.layout()->lineCount(), 0) << number;
        return block.layout()->lineAt(0).naturalTextRect();
    };
    const qreal width = document->textWidth();
    EXPECT_EQ(document->findBlockByNumber(0).textDirection(), Qt::LeftToRight);
    EXPECT_EQ(document->findBlockByNumber(1).textDirection(), Qt::RightToLeft);
    // A left edge under 10 means the English line starts at the left; for the other line, a left
    // edge past half the width means it starts from the right.
    EXPECT_LT(line(0).left(), 10.0);
    EXPECT_GT(line(1).left(), width / 2) << "from the right of " << width;
    // A paragraph marked right to left keeps its own side, the left.
    EXPECT_EQ(document->findBlockByNumber(2).textDirection(), Qt::RightToLeft);
    EXPECT_LT(line(2).left(), 10.0);
}

TEST_F(TextEditorTest, RoundTripsReduceTextToTheStoredSubset)
{
    // Each pair is the stored text and what the editor writes after reading it. h3 is read as the
    // heading and comes back as h1. Of two class attributes the last one wins. h2, h4, h5 and h6
    // keep their tags, and links by page number or by address keep their attributes.
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        { "<h3>x</h3>", "<h1>x</h1>" },
        { "<p class=\"center\" class=\"right\">x</p>", "<p class=\"right\">x</p>" },
        { "<p>&nbsp;</p>", "<p> </p>" },
        { "<p><a pseq=\"12\" target=\"_blank\">go</a></p>", "<p><a pseq=\"12\" target=\"_blank\">go</a></p>" },
        { "<p><a href=\"http://example.com/?a=1&b=2\">go</a> on</p>", "<p><a href=\"http://example.com/?a=1&b=2\">go</a> on</p>" },
        { "", "" },
        { "<p><b><i>both</i></b><i>italic</i></p>", "<p><b><i>both</i></b><i>italic</i></p>" },
        { "<p dir=\"rtl\" class=\"center\">x</p><h2>s</h2><h4>c</h4><h5>a</h5><h6>b</h6>",
          "<p dir=\"rtl\" class=\"center\">x</p><h2>s</h2><h4>c</h4><h5>a</h5><h6>b</h6>" },
        // Text between paragraphs, closing tags at the top level and comments go.
        { "lost<p>a</p></p><!-- note --><p>b<font>c</font>d</p><p>1 &lt; 2</p>", "<p>a</p><p>bd</p><p>1 &lt; 2</p>" },
        // An element without its closing tag takes the next closing tag with it.
        { "<p>b<br>c</p><p>d</p>", "<p>b</p>" },
        { "<p><u>under</u> <a href=\"x\"><b>bold link</b></a></p>", "<p><u>under</u> <a href=\"x\"><b>bold link</b></a></p>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundTrip(QString::fromUtf8(c.stored)), QString::fromUtf8(c.written)) << c.stored;

    // The page-number link is read again to see what the view holds: pseq becomes the link value
    // 12, target _blank becomes linkNewWindow 1, and offset 0, the g of go, is coloured.
    roundTrip(QStringLiteral("<p><a pseq=\"12\" target=\"_blank\">go</a></p>"));
    const lq::TextAttributes link = view->styledText().attributesAt(0);
    EXPECT_EQ(link.value(lq::TextKey::link), QVariant(12));
    EXPECT_EQ(link.value(lq::TextKey::linkNewWindow), QVariant(1));
    EXPECT_EQ(link.foregroundColour, lq::Colour(0, 0, 1, 1)); // shown as a link
}

TEST_F(TextEditorTest, ReadingTheEmptyTextLeavesNormalLeftAlignedTyping)
{
    // A centred heading is loaded first. The checks below then show that reading empty text resets
    // the typing attributes and the buttons, instead of keeping the heading's kind, font or
    // alignment.
    roundTrip(QStringLiteral("<h1 class=\"center\">Title</h1>"));
    EXPECT_EQ(roundTrip(QString()), QString());
    EXPECT_TRUE(view->styledText().isEmpty());
    const lq::TextAttributes typing = view->typingAttributes();
    EXPECT_EQ(typing.value(lq::TextKey::paragraphKind), QVariant(0));
    EXPECT_EQ(typing.font, lq::Font::helvetica(12));
    ASSERT_TRUE(typing.paragraphStyle);
    EXPECT_EQ(typing.paragraphStyle->alignment, lq::TextAlignment::Left);
    EXPECT_TRUE(controls().pLeft->isChecked());
    EXPECT_TRUE(controls().pNormal->isChecked());
    EXPECT_FALSE(controls().pHeading->isChecked());
}

TEST(TextEditorKinds, AnEditorWithoutKindControlsKeepsEveryParagraphNormal)
{
    QWidget bar;
    MyTextView view;
    QZTextEditor editor;
    // With both kind controls off, h1 and h2 are read as normal 12-point paragraphs and written as
    // p, while the second keeps its right alignment.
    editor.setControls(QZTextEditor::buildControls(&bar, { .kindButtons = false, .kindPopUp = false }));
    editor.setCtv(&view);
    const auto element = XmlBase::create();
    element->setHaveContent(true);
    element->setContent(QStringLiteral("<h1>x</h1><h2 class=\"right\">y</h2>"));
    editor.loadMyTextView(element.get());
    EXPECT_EQ(view.styledText().attributesAt(0).font, lq::Font::helvetica(12));
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>x</p><p class=\"right\">y</p>"));

    // One kind button is enough for the kinds to count.
    QWidget otherBar;
    QZTextEditor::Controls controls = QZTextEditor::buildControls(&otherBar, { .kindPopUp = false });
    // Nulling pHeading after the build leaves pNormal as this editor's only kind control.
    controls.pHeading = nullptr;
    QZTextEditor withNormal;
    withNormal.setControls(controls);
    withNormal.setCtv(&view);
    withNormal.loadMyTextView(element.get());
    EXPECT_EQ(withNormal.createContent(), QStringLiteral("<h1>x</h1><h2 class=\"right\">y</h2>"));
}

// --- Actions ---------------------------------------------------------------------------------------

TEST_F(TextEditorTest, BoldOnASelectionAndOnTheTyping)
{
    // In "a b c" offset 2 is the b, so a range from 2 of length 1 selects only that letter.
    roundTrip(QStringLiteral("<p>a b c</p>"));
    view->setSelectedRange({ 2, 1 });
    editor.bold();
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>a <b>b</b> c</p>"));
    EXPECT_TRUE(controls().pBold->isChecked());

    // A click on the button does the same; without a selection it only
    // changes what is typed next.
    view->setSelectedRange({ 2, 1 });
    // The selection is already bold, so the click takes bold off again.
    controls().pBold->click();
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>a b c</p>"));
    // Offset 5 is the end of the text and length 0 leaves a bare caret, so italic can only change
    // what is typed next.
    view->setSelectedRange({ 5, 0 });
    window.show();
    view->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view->hasFocus());
    // A real mouse click could take focus from the view, which click() would not test; the check
    // after it shows the view keeps the focus.
    QTest::mouseClick(controls().pItalic, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(view->hasFocus()); // the keyboard stays in the text
    // The typed ! lands at the caret at 5 and is written inside i.
    type(QStringLiteral("!"));
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>a b c<i>!</i></p>"));
}

TEST_F(TextEditorTest, StylesOverFontsOfTwoKindsTakeTheFirstCharactersFont)
{
    // The text is "Head\nbody". The range from 2 of length 5 covers "ad", the break at 4, and "bo"
    // at 5 and 6.
    roundTrip(QStringLiteral("<h1>Head</h1><p>body</p>"));
    view->setSelectedRange({ 2, 5 });
    editor.bold();
    const lq::StyledText text = view->styledText();
    // Offset 6, the o of body, now has the heading's 18-point bold font, taken from the first
    // selected character. The written text keeps only the b and u tags, so the size does not show
    // in it.
    EXPECT_EQ(text.attributesAt(6).font, lq::Font::helvetica(18).withBold(true));
    editor.underline();
    EXPECT_EQ(editor.createContent(), QStringLiteral("<h1>He<b><u>ad</u></b></h1><p><b><u>bo</u></b>dy</p>"));
}

TEST_F(TextEditorTest, ParagraphKindsAndAlignmentReachEveryParagraphOfTheSelection)
{
    // The line spacings are set before loading, so the kinds given below carry them.
    editor.setHeadingLS(6);
    editor.setCaptionLS(3);
    roundTrip(QStringLiteral("<p>one</p><h1>two</h1><p>three</p>"));
    // In "one\ntwo\nthree" this range touches one and two, so both become captions while three is
    // untouched.
    view->setSelectedRange({ 1, 5 }); // "ne\ntw"
    editor.fontStyleInt(3);
    EXPECT_EQ(editor.createContent(), QStringLiteral("<h4>one</h4><h4>two</h4><p>three</p>"));
    const lq::StyledText captions = view->styledText();
    // Offset 4 is the t of two: it is now a caption, with kind 3's font and the caption spacing of
    // 3.
    EXPECT_EQ(captions.attributesAt(4).font, editor.fontForKind(3));
    EXPECT_EQ(captions.attributesAt(4).paragraphStyle->lineSpacing, 3);

    // Alignment takes the line spacing of the kind at the caret for all of them.
    view->setSelectedRange({ 5, 6 }); // "wo\nthr"
    // From 5 of length 6 the range runs from the w of two into three, so both are centred and one
    // stays left.
    editor.center();
    EXPECT_TRUE(controls().pCenter->isChecked());
    EXPECT_FALSE(controls().pLeft->isChecked());
    EXPECT_EQ(editor.createContent(),
              QStringLiteral("<h4>one</h4><h4 class=\"center\">two</h4><p class=\"center\">three</p>"));
    // Offset 9 is the h of three, a normal paragraph that now has the caption's spacing of 3.
    EXPECT_EQ(view->styledText().attributesAt(9).paragraphStyle->lineSpacing, 3);

    // The caret at 9 sits in three, so the direction button turns only that paragraph; dir is
    // written before class.
    view->setSelectedRange({ 9, 0 });
    controls().RTLButton->click();
    EXPECT_EQ(editor.createContent(),
              QStringLiteral("<h4>one</h4><h4 class=\"center\">two</h4><p dir=\"rtl\" class=\"center\">three</p>"));

    // The buttons and the pop-up follow the caret.
    view->setSelectedRange({ 0, 0 });
    // At offset 0 the caret is in one, a caption, so the pop-up shows index 3; one was never
    // centred, so the left button is on.
    EXPECT_EQ(controls().fStyle->currentIndex(), 3);
    EXPECT_TRUE(controls().pLeft->isChecked());
    view->setSelectedRange({ 0, 0 });
    controls().pHeading->click();
    EXPECT_EQ(editor.createContent().left(15), QStringLiteral("<h1>one</h1><h4"));
    EXPECT_TRUE(controls().pHeading->isChecked());
    EXPECT_FALSE(controls().pNormal->isChecked());
    // setCurrentIndex sends no activated signal, so the signal is sent by hand as a user's choice
    // would send it; index 2, the subheading, writes h2.
    controls().fStyle->setCurrentIndex(2);
    Q_EMIT controls().fStyle->activated(2);
    EXPECT_EQ(editor.createContent().left(12), QStringLiteral("<h2>one</h2>"));
    editor.normal();
    EXPECT_EQ(editor.createContent().left(10), QStringLiteral("<p>one</p>"));
}

TEST(TextEditorControls, StyleListsAndRightToLeftShowAndHideTheirControls)
{
    QWidget bar;
    QZTextEditor editor;
    editor.setControls(QZTextEditor::buildControls(&bar, {}));
    const QZTextEditor::Controls& c = editor.controls();
    // An empty style list hides the pop-up and the bold, italic, underline and alignment controls,
    // while the kind buttons and the link controls stay.
    editor.setFontStyles({});
    for (QWidget* hidden : std::initializer_list<QWidget*> { c.fStyle, c.pUnderline, c.pItalic, c.pBold, c.pLeft,
                                                              c.pCenter, c.pRight })
        EXPECT_TRUE(hidden->isHidden());
    for (QWidget* kept : std::initializer_list<QWidget*> { c.pNormal, c.pHeading, c.lLink, c.NewWindow })
        EXPECT_FALSE(kept->isHidden());
    // One style is enough to show them again, and the pop-up then lists only that title.
    editor.setFontStyles({ QStringLiteral("Footer") });
    EXPECT_FALSE(c.pBold->isHidden());
    EXPECT_EQ(c.fStyle->count(), 1);
    EXPECT_EQ(c.fStyle->itemText(0), QStringLiteral("Footer"));

    editor.enableRTL(false);
    EXPECT_TRUE(c.RTLButton->isHidden());
    editor.enableRTL(true);
    EXPECT_FALSE(c.RTLButton->isHidden());

    editor.setControlsEnabled(false);
    EXPECT_FALSE(c.pBold->isEnabled());
    EXPECT_FALSE(c.lLink->isEnabled());
    EXPECT_FALSE(c.fStyle->isEnabled());
}

// --- Links -------------------------------------------------------------------------------------------

TEST_F(TextEditorTest, LinksGoOverTheSelectionTheLinkAtTheCaretOrTheWord)
{
    // In "see the page here" the link covers offsets 4 to 11 and here covers 13 to 16; the link
    // field shows the address under the caret.
    roundTrip(QStringLiteral("<p>see <a href=\"old\">the page</a> here</p>"));
    // The caret inside a link: the whole link is replaced.
    view->setSelectedRange({ 6, 0 });
    EXPECT_EQ(controls().lLink->text(), QStringLiteral("old"));
    // An integer is taken as a page number and written as pseq, and 1 adds target _blank; the link
    // keeps its full extent.
    editor.linkNewWindow(12, 1);
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>see <a pseq=\"12\" target=\"_blank\">the page</a> here</p>"));
    EXPECT_EQ(view->styledText().attributesAt(4).foregroundColour, lq::Colour(0, 0, 1, 1));

    // The caret in a plain word: the word.
    view->setSelectedRange({ 15, 0 });
    editor.linkNewWindow(QStringLiteral("http://example.com"), 0);
    EXPECT_EQ(editor.createContent(), QStringLiteral(
        "<p>see <a pseq=\"12\" target=\"_blank\">the page</a> <a href=\"http://example.com\">here</a></p>"));

    // Nothing takes the link away; values of other kinds and empty addresses do nothing.
    view->setSelectedRange({ 5, 0 });
    editor.linkNewWindow(QVariant(), 0);
    view->setSelectedRange({ 0, 3 });
    editor.linkNewWindow(QVariant(2.5), 0);
    editor.linkNewWindow(QString(), 0);
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>see the page <a href=\"http://example.com\">here</a></p>"));
    // With the link gone, offset 4 has no colour of its own.
    EXPECT_FALSE(view->styledText().attributesAt(4).foregroundColour.has_value());

    // The new-window box changes the whole link at the caret.
    view->setSelectedRange({ 16, 0 });
    controls().NewWindow->click();
    EXPECT_EQ(editor.createContent(),
              QStringLiteral("<p>see the page <a href=\"http://example.com\" target=\"_blank\">here</a></p>"));
}

TEST_F(TextEditorTest, TheLinkFieldEditsTheLinkAndShowsPagesByTheirAddress)
{
    // Page B gets page number 12 and a file name, so a pseq 12 link can be shown by that name.
    pageB->setPageSeqNumber(12);
    pageB->setFileName(QStringLiteral("second.html"));
    roundTrip(QStringLiteral("<p>go <a pseq=\"12\">there</a></p>"));
    view->setSelectedRange({ 4, 0 });
    // The caret at 4 is in there. The field shows the page's file name, while link() answers the
    // page number.
    EXPECT_EQ(controls().lLink->text(), QStringLiteral("second.html"));
    EXPECT_EQ(editor.link(), QVariant(12));

    view->setSelectedRange({ 0, 2 });
    // go is selected. The field needs no Return, and an address with @ is written with mailto: in
    // front.
    QTest::keyClicks(controls().lLink, QStringLiteral("me@example.com"));
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p><a href=\"mailto:me@example.com\">go</a> <a pseq=\"12\">there</a></p>"));
    // Emptied by typing, the field takes the link off go, unlike an empty string handed to
    // linkNewWindow, which left the link in place.
    controls().lLink->clear();
    QTest::keyClicks(controls().lLink, QStringLiteral("x"));
    QTest::keyClick(controls().lLink, Qt::Key_Backspace);
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>go <a pseq=\"12\">there</a></p>"));
}

TEST_F(TextEditorTest, TypingASpaceRightAfterALinkEndsIt)
{
    roundTrip(QStringLiteral("<p><a href=\"x\">go</a></p>"));
    // The caret at 2 is the end of go, just after the link.
    view->setSelectedRange({ 2, 0 });
    type(QStringLiteral(" on"));
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p><a href=\"x\">go</a> on</p>"));

    // Inside a link a space stays linked.
    view->setSelectedRange({ 1, 0 });
    type(QStringLiteral(" "));
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p><a href=\"x\">g o</a> on</p>"));
}

namespace {

// It starts with a link and the new-window flag set, so the editor's controls must show these
// values once the target is given.
struct RecordingLinkTarget : LinkTarget {
    QVariant getLink() override { return link; }
    int getNewWindow() override { return newWindow; }
    void setLink(const QVariant& value) override { link = value; }
    void setNewWindow(int value) override { newWindow = value; }
    QVariant link = QStringLiteral("photo.html");
    int newWindow = 1;
};

// Answers every request for the link picker with a chosen link, as the
// picker does when the user picks one.
struct AnsweringLinkPicker : EasyLinkOpener {
    // Counts each request. An invalid answer plays a cancelled picker and hands nothing back.
    void easyLink(QZTextEditor* editor) override
    {
        ++opened;
        if (answer.isValid())
            editor->setEasyLink(answer);
    }
    QVariant answer;
    int opened = 0;
};

} // namespace

TEST_F(TextEditorTest, ALinkTargetTakesTheLinksInsteadOfTheText)
{
    roundTrip(QStringLiteral("<p>caption</p>"));
    RecordingLinkTarget target;
    // Once the target is set, the link field and the new-window box show and edit its values
    // instead of the text's.
    editor.setLinkTarget(&target);
    EXPECT_EQ(controls().lLink->text(), QStringLiteral("photo.html"));
    EXPECT_TRUE(controls().NewWindow->isChecked());
    view->setSelectedRange({ 0, 7 });
    // The field is not cleared, so the key adds to its text and the target's link becomes
    // photo.htmlx, while the selected caption stays unlinked.
    QTest::keyClicks(controls().lLink, QStringLiteral("x"));
    EXPECT_EQ(target.link, QVariant(QStringLiteral("photo.htmlx")));
    controls().NewWindow->click();
    EXPECT_EQ(target.newWindow, 0);
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>caption</p>"));
}

TEST_F(TextEditorTest, TheLinkPickerAnswersWithALink)
{
    // Page A gets number 7 and a file name, so the picker's answer can be shown by name.
    pageA->setPageSeqNumber(7);
    pageA->setFileName(QStringLiteral("index.html"));
    roundTrip(QStringLiteral("<p>home</p>"));
    AnsweringLinkPicker picker;
    controls().linkButton->click(); // no picker: nothing happens
    editor.setEasyLinkOpener(&picker);
    view->setSelectedRange({ 1, 0 });
    // The caret at 1 is in home. The answer is still invalid, so the picker is asked once and
    // nothing is linked.
    controls().linkButton->click();
    EXPECT_EQ(picker.opened, 1);
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>home</p>")); // cancelled

    // An answer of 7 links the word home to page A. The box, checked first, adds target _blank,
    // and the field then shows page A's file name.
    picker.answer = 7;
    controls().NewWindow->setChecked(true);
    controls().linkButton->click();
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p><a pseq=\"7\" target=\"_blank\">home</a></p>"));
    EXPECT_EQ(controls().lLink->text(), QStringLiteral("index.html"));
}

// --- Change marks and binding ---------------------------------------------------------------------

TEST_F(TextEditorTest, SavingStoresTextAndSelectionWithoutMarkingTheDocument)
{
    roundTrip(QStringLiteral("<p>abc</p>"));
    view->setSelectedRange({ 1, 2 });
    // The range from 1 of length 2 covers bc. Saving writes the text and that range into page B
    // without counting a change, and leaves no suppression open.
    editor.saveMyTextView(pageB->webcontent().get());
    EXPECT_EQ(pageB->webcontent()->content(), QStringLiteral("<p>abc</p>"));
    EXPECT_EQ(pageB->webcontent()->selectedRange(), lq::Range(1, 2));
    EXPECT_EQ(site.document.changes, 0);
    EXPECT_EQ(site.document.suppressed, 0);
    editor.saveMyTextView(nullptr);

    // The typed x replaces the selected bc, which leaves "ax" and one counted change.
    type(QStringLiteral("x"));
    EXPECT_EQ(site.document.changes, 1);
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>ax</p>"));

    // Loading puts the selection back.
    editor.loadMyTextView(pageB->webcontent().get());
    EXPECT_EQ(view->selectedRange(), lq::Range(1, 2));
    EXPECT_EQ(site.document.changes, 1);
}

TEST_F(TextEditorTest, LoadingAnotherElementNeverKeepsTheFormerText)
{
    // These contents are set without suppression, so the count is put back to 0 after them; page
    // B's paragraph has no closing tag.
    pageA->webcontent()->setContent(QStringLiteral("<p>Photo A's caption</p>"));
    pageB->webcontent()->setContent(QStringLiteral("<p>abc"));
    site.document.changes = 0;
    editor.loadMyTextView(pageA->webcontent().get());
    editor.loadMyTextView(pageB->webcontent().get());
    EXPECT_EQ(view->styledText().string(), QStringLiteral("abc"));
    editor.saveMyTextView(pageB->webcontent().get());
    // Saving closes the paragraph and counts no change.
    EXPECT_EQ(pageB->webcontent()->content(), QStringLiteral("<p>abc</p>"));
    EXPECT_EQ(site.document.suppressed, 0);
    EXPECT_EQ(site.document.changes, 0);
    // A rename still counts, so loading and saving left no suppression behind.
    pageB->setName(QStringLiteral("renamed"));
    EXPECT_EQ(site.document.changes, 1);

    // Open inline elements end with the text too.
    EXPECT_EQ(roundTrip(QStringLiteral("<p>x <b>y <a href=\"z\">w")), QStringLiteral("<p>x <b>y <a href=\"z\">w</a></b></p>"));
}

TEST_F(TextEditorTest, NoElementEmptiesTheViewAndDisablesEditing)
{
    roundTrip(QStringLiteral("<p>text</p>"));
    // Loading no element empties the view, makes it read-only and disables the controls, all
    // without counting a change; loading text again lifts all of it.
    editor.loadMyTextView(nullptr);
    EXPECT_TRUE(view->styledText().isEmpty());
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_FALSE(controls().pBold->isEnabled());
    EXPECT_EQ(site.document.suppressed, 0);
    EXPECT_EQ(site.document.changes, 0);
    roundTrip(QStringLiteral("<p>text</p>"));
    EXPECT_FALSE(view->isReadOnly());
    EXPECT_TRUE(controls().pBold->isEnabled());
}

TEST_F(TextEditorTest, EveryEditIsReportedToTheLiveUpdateAndFocusIsFollowed)
{
    int updates = 0;
    // The callback copies the editor's text into page B on each call, so the call count and page
    // B's content show what each edit reported.
    editor.setLiveUpdate([&] {
        ++updates;
        editor.liveUpdateGetContent(pageB->webcontent().get());
    });
    roundTrip(QStringLiteral("<p>a</p>"));
    // Both counts are set back to zero after loading, so only the typing is measured.
    site.document.changes = 0;
    updates = 0;
    // The caret at 1 is the end of a, and each of the two keys gives one update.
    view->setSelectedRange({ 1, 0 });
    type(QStringLiteral("bc"));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(pageB->webcontent()->content(), QStringLiteral("<p>abc</p>"));
    EXPECT_GE(site.document.changes, 2);
    // Focus moves are seen only after events run, so events are run before each check.
    QApplication::processEvents();
    EXPECT_TRUE(editor.textViewFirstResponder());
    controls().lLink->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(editor.textViewFirstResponder());

    // A view let go reports nothing more.
    editor.setCtv(nullptr);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("d"));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(editor.createContent(), QString());
}

TEST_F(TextEditorTest, PastedTextIsReducedToWhatStoredTextHolds)
{
    // The caret at 1 will sit between the brackets, where the pasted text goes.
    roundTrip(QStringLiteral("<p>[]</p>"));
    lq::TextAttributes red;
    red.font = lq::Font::helvetica(20).withBold(true);
    red.foregroundColour = lq::Colour(1, 0, 0);
    {
        MyTextView source;
        source.setStyledText(lq::StyledText(QStringLiteral("Red"), red));
        source.setSelectedRange({ 0, 3 });
        source.copy();
    }
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(MyTextView::pasteboardType));
    view->setSelectedRange({ 1, 0 });
    // Pasting keeps bold but drops the size to the normal 12 points and drops the colour, which
    // leaves "[Red]".
    view->paste();
    const lq::StyledText text = view->styledText();
    EXPECT_EQ(text.string(), QStringLiteral("[Red]"));
    EXPECT_EQ(text.attributesAt(1).font, lq::Font::helvetica(12).withBold(true));
    EXPECT_FALSE(text.attributesAt(1).foregroundColour.has_value());
    EXPECT_EQ(editor.createContent(), QStringLiteral("<p>[<b>Red</b>]</p>"));
    // The caret ends after the pasted word: 1 + 3 = 4. The paste counts as an edit, as typing
    // does.
    EXPECT_EQ(view->selectedRange(), lq::Range(4, 0));
    EXPECT_EQ(site.document.suppressed, 0);
    EXPECT_GE(site.document.changes, 1);
}

TEST(TextEditorFonts, DefaultFontsFollowTheInstalledFaces)
{
    QZTextEditor editor;
    // With no fonts given, kinds 0 to 3 have their own sizes: 12, 18, 15 and 13.
    EXPECT_EQ(editor.fontForKind(0), lq::Font::helvetica(12));
    EXPECT_EQ(editor.fontForKind(1), lq::Font::helvetica(18));
    EXPECT_EQ(editor.fontForKind(2), lq::Font::helvetica(15));
    const lq::Font times(QStringLiteral("Times Roman"), 13);
    // Kind 3 uses Times Roman only when that face is installed, and Helvetica at the same size
    // otherwise.
    EXPECT_EQ(editor.fontForKind(3), times.isInstalled() ? times : lq::Font::helvetica(13));
    // The alternates have no font until one is given: they write as normal text.
    EXPECT_EQ(editor.fontForKind(4), lq::Font::helvetica(12));
    // The given font goes to kind 4, while a kind past the list, such as 9, falls back to the
    // normal 12-point font.
    editor.setAlternateFont(lq::Font::helvetica(30));
    EXPECT_EQ(editor.fontForKind(4), lq::Font::helvetica(30));
    EXPECT_EQ(editor.fontForKind(9), lq::Font::helvetica(12));
}
