// What the inspector's controls write back into the starter site's photo
// page template: numbers from a stepper or typed (and refused), the menu's
// picture rollovers, the PayPal button's size, the slideshow's labels, the
// border panel of a menu's items, the thumbnail and collage dialogs, and the
// Vorn Box sheet with its list, its text and its pickers.
#include "ui/editors/CollageThumb.h"
#include "ui/editors/links/EasyLink2.h"
#include "ui/editors/text/QZTextEditor.h"
#include "elements/CollageParameters.h"
#include "elements/XmlSlideshow.h"
#include "elements/XmlWebMenu.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "application/MyApplication.h"
#include "model/files/XmlFile.h"
#include "model/files/XmlFiles.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyColorWell.h"
#include "ui/widgets/MyIntegerField.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyStepper.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/MyTextView.h"
#include "ui/widgets/TextView.h"
#include "ui/editors/XmlOutlineView.h"
#include "platform/DelayedCall.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/ui/LayoutWindow.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/SheetHands.h"
#include "templates/XmlPictureFrame.h"
#include "templates/XmlWebFont.h"
#include "ui/layout/InspectorTags.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InspectorActionsTest : public PhotoPageLayoutTest {
protected:
    void SetUp() override
    {
        PhotoPageLayoutTest::SetUp();
        layout->forward = true;
    }
    void showPhotos()
    {
        showPhotosWith({"Photo Album", "Slideshow", "Masthead", "Footer", "Content", "Page Title", "Navigation"});
        showLayoutOfPhotos();
    }
    template <class Control = QWidget>
    Control* control(int tag) const
    {
        auto* found = qobject_cast<Control*>(layout->controlWithTag(tag));
        EXPECT_NE(found, nullptr) << "control " << tag;
        return found;
    }
    // Types the text into the field and ends it with Return, as the user does.
    static void type(QLineEdit* field, const QString& text)
    {
        // Selecting all first makes the typed text replace the field's value, and Return commits
        // it as a user's entry would.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Clicks the matrix's cell of the tag, as the user does.
    void clickCell(int matrixTag, int cellTag)
    {
        // Selecting the cell only checks it; clicking that checked radio button then sends the
        // action a user's click would, and it stays checked.
        auto* matrix = control<MyMatrix>(matrixTag);
        ASSERT_NE(matrix, nullptr);
        ASSERT_TRUE(matrix->selectCellWithTag(cellTag)) << cellTag;
        for (QRadioButton* cell : matrix->findChildren<QRadioButton*>()) {
            if (cell->isChecked()) {
                cell->click();
                return;
            }
        }
        FAIL() << "no cell " << cellTag;
    }
    void choose(int popUpTag, int index) { choosePopUpItem(control<MyPopUpButton>(popUpTag), index); }
    void check(int tag, bool on)
    {
        auto* box = control<QAbstractButton>(tag);
        // Clicking only when the state differs keeps the box from flipping, and its action from
        // running, when it is already as asked.
        if (box->isChecked() != on)
            box->click();
    }
};

// --- Numbers -------------------------------------------------------------------------------------------------

TEST_F(InspectorActionsTest, AStepperGivesItsFieldItsValueAndSetsTheModelAsTypingWould)
{
    showPhotos();
    XmlBoxModel* masthead = element("Masthead");
    layout->setSelectedObject(masthead);
    // Tags 211 and 212 are the field and the stepper that edit the selected element's font size.
    auto* field = control<MyIntegerField>(211);
    auto* stepper = control<MyStepper>(212);
    const int before = masthead->font()->fontSize();
    // One step up must stay within the field's top, which the next test shows is 200.
    ASSERT_LT(before, 200);

    stepper->stepUp();
    EXPECT_EQ(field->text(), QString::number(before + 1));
    EXPECT_EQ(masthead->font()->fontSize(), before + 1);

    // A typed value moves the stepper too, so the two stay in step.
    type(field, QStringLiteral("37"));
    EXPECT_EQ(stepper->value(), 37);
    EXPECT_EQ(masthead->font()->fontSize(), 37);
}

TEST_F(InspectorActionsTest, ARefusedNumberIsCorrectedAndThenReachesTheModel)
{
    showPhotos();
    XmlBoxModel* masthead = element("Masthead");
    layout->setSelectedObject(masthead);
    auto* field = control<MyIntegerField>(211);
    // Each case types a value, then checks the text the field is corrected to and the size it then
    // stores: 500 is cut to 200, 0 is raised to 1, and text with no number falls back to the
    // stepper.
    const struct {
        const char* typed;
        const char* shown;
        int stored;
    } cases[] = {
        {"500", "200.000000", 200},
        {"0", "1.000000", 1},
        // No number: the stepper's value, the last good one.
        {"big", "1", 1},
    };
    // The cases share the masthead, so their order matters: the stepper still holds 1 from the 0
    // case when big is typed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = masthead->font()->fontSize();
        type(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(masthead->font()->fontSize(), before) << "a refused number never reaches the model at once";
        // The correction arrives later through the event loop, so QTRY waits for the text and then
        // for the model. A cut number comes back with six decimals, the stepper's value without.
        QTRY_COMPARE(field->text(), QString::fromUtf8(c.shown));
        QTRY_COMPARE(masthead->font()->fontSize(), c.stored);
        EXPECT_EQ(field->intValue(), c.stored);
        EXPECT_EQ(control<MyStepper>(212)->value(), c.stored);
    }
}

TEST_F(InspectorActionsTest, ARefusedNumberOfTheBorderPanelReachesTheElementToo)
{
    showPhotos();
    XmlBoxModel* masthead = element("Masthead");
    layout->setSelectedObject(masthead);
    // The border is set to 2 first, and setBandB shows the border panel for the masthead; its
    // field 601 edits bt.
    masthead->setBt(2);
    layout->setBandB(masthead);
    auto* field = control<MyIntegerField>(601);
    // 5000 is past the field's top of 999. The border stays 2 at once, becomes 999 after the
    // correction, and the layout is sent action3 with the tag.
    type(field, QStringLiteral("5000"));
    EXPECT_EQ(masthead->bt(), 2);
    QTRY_COMPARE(field->text(), QStringLiteral("999.000000"));
    QTRY_COMPARE(masthead->bt(), 999);
    EXPECT_TRUE(layout->sent.contains(QStringLiteral("action3: 601")));
}

TEST_F(InspectorActionsTest, ACorrectionIsDroppedWhenAnotherElementIsSelectedMeanwhile)
{
    showPhotos();
    XmlBoxModel* masthead = element("Masthead");
    XmlBoxModel* title = element("Page Title");
    // Different sizes tell the two elements apart once a correction could have run.
    masthead->font()->setFontSize(30);
    title->font()->setFontSize(24);
    layout->setSelectedObject(masthead);
    auto* field = control<MyIntegerField>(211);
    type(field, QStringLiteral("500"));
    // The field's text and its action are put right later: both are armed,
    // then run (or not) for the selection of their time.
    const void* controller = static_cast<LayoutController*>(layout);
    // The deferred calls are counted under this key, made from the field's address, so the two
    // armed corrections can be seen waiting.
    const QString corrections = QStringLiteral("formatCorrection:") + QString::number(reinterpret_cast<quintptr>(field));
    EXPECT_EQ(lq::pendingCalls(controller, corrections), 2);
    // Selecting the title before they run must drop both.
    layout->setSelectedObject(title);
    // Events run until no correction is left pending; a false answer fails the test.
    ASSERT_TRUE(processEventsUntil([&] { return lq::pendingCalls(controller, corrections) == 0; }));
    EXPECT_EQ(title->font()->fontSize(), 24) << "the masthead's number went to the page title";
    EXPECT_EQ(masthead->font()->fontSize(), 30);
    // The field is left showing the masthead's 30, and no plain action for tag 211 is sent.
    EXPECT_EQ(field->text(), QStringLiteral("30"));
    EXPECT_FALSE(layout->sent.contains(QStringLiteral("action: 211")));
}

// --- Element sheets ----------------------------------------------------------------------------------------

TEST_F(InspectorActionsTest, PictureRolloversMakeAHorizontalMenuFixedWidth)
{
    showPhotos();
    auto* menu = element<XmlWebMenu>("Navigation");
    const struct {
        int orientation;
        int becomes;
        bool widthShown;
    } cases[] = {{1, 2, true}, {0, 0, false}, {2, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        // Each case starts with rollovers off and selects the menu again, so the sheet reads the
        // new orientation.
        menu->setUseGraphicRollover(false);
        menu->setOrientation(c.orientation);
        layout->setSelectedObject(menu);
        // Cell 1 turns picture rollovers on and shows the imagerollovers tab, and the pop-up of
        // tag 334 shows the new orientation.
        clickCell(350, 1);
        EXPECT_TRUE(menu->useGraphicRollover());
        EXPECT_EQ(menu->orientation(), c.becomes);
        EXPECT_EQ(layout->navigationSheet().menuBkgndTabView()->selectedIdentifier(), QStringLiteral("imagerollovers"));
        EXPECT_EQ(control<MyPopUpButton>(334)->currentIndex(), c.becomes);
        for (int tag : {332, 333, 335})
            EXPECT_EQ(control(tag)->isHidden(), !c.widthShown) << tag;
        // Cell 0 turns them off again and brings back the colorwells tab.
        clickCell(350, 0);
        EXPECT_FALSE(menu->useGraphicRollover());
        EXPECT_EQ(layout->navigationSheet().menuBkgndTabView()->selectedIdentifier(), QStringLiteral("colorwells"));
    }
}

TEST_F(InspectorActionsTest, TheStandardPayPalButtonTakesTheCartsSize)
{
    showPhotos();
    XmlWebPhotoAlbum* photoAlbum = album();
    const struct {
        int buttonType;
        int cart;
        int width;
        int height;
    } cases[] = {{0, 1, 86, 21}, {0, 2, 96, 21}, {1, 2, 50, 40}, {0, 0, 50, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.buttonType << ", cart " << c.cart);
        // The size is set to 50 by 40 each time, so a kept size can be told from a given one.
        photoAlbum->settings().setButtonType(c.buttonType);
        photoAlbum->settings().setButtonWidth(50);
        photoAlbum->settings().setButtonHeight(40);
        choose(1201, c.cart);
        EXPECT_EQ(static_cast<int>(photoAlbum->cartType()), c.cart);
        EXPECT_EQ(photoAlbum->settings().buttonWidth(), c.width);
        EXPECT_EQ(photoAlbum->settings().buttonHeight(), c.height);
        // After each choice the sheet's text shows the album's button HTML.
        EXPECT_EQ(layout->payPalSheet().payPalHTML()->toPlainText(), photoAlbum->buttonHTML()->content());
    }
    // The sheet shows the size it gave.
    photoAlbum->settings().setButtonType(0);
    // Cart 1 again, so the size fields must show 86 and 21.
    choose(1201, 1);
    EXPECT_EQ(control<MyIntegerField>(1209)->intValue(), 86);
    EXPECT_EQ(control<MyIntegerField>(1211)->intValue(), 21);
}

TEST_F(InspectorActionsTest, CaptionsAndLayoutOfThePhotoAlbum)
{
    showPhotos();
    XmlWebPhotoAlbum* photoAlbum = album();
    layout->setSelectedObject(photoAlbum);
    const struct {
        int index;
        bool captions;
        bool toolTips;
    } captions[] = {{3, false, true}, {1, true, false}, {0, false, false}};
    for (const auto& c : captions) {
        choose(505, c.index);
        EXPECT_EQ(photoAlbum->settings().showCaptions(), c.captions) << c.index;
        EXPECT_EQ(photoAlbum->settings().showToolTips(), c.toolTips) << c.index;
    }

    // A grid: the fields are its columns and rows.
    choose(550, 0);
    EXPECT_EQ(control<QLabel>(596)->text(), QStringLiteral("Columns"));
    EXPECT_EQ(control<QLabel>(595)->text(), QStringLiteral("Rows"));
    type(control<MyIntegerField>(528), QStringLiteral("4"));
    type(control<MyIntegerField>(530), QStringLiteral("3"));
    EXPECT_EQ(photoAlbum->settings().cols(), 4);
    EXPECT_EQ(photoAlbum->settings().rows(), 3);
    // Free style: its width and height.
    choose(550, 2);
    EXPECT_EQ(photoAlbum->afterDescription(), 2);
    EXPECT_EQ(control<QLabel>(596)->text(), QStringLiteral("Width"));
    EXPECT_EQ(control<MyIntegerField>(528)->intValue(), photoAlbum->width());
    type(control<MyIntegerField>(530), QStringLiteral("5"));
    EXPECT_EQ(photoAlbum->settings().rows(), 3);
    EXPECT_TRUE(layout->photoAlbumSheet().paThumbnail()->isHidden());
}

TEST_F(InspectorActionsTest, SlideshowLabelsFollowItsStyle)
{
    MyApplication::shared().setEnableBeforeAfter(true);
    showPhotos();
    auto* slideshow = element<XmlSlideshow>("Slideshow");
    layout->setSelectedObject(slideshow);
    const struct {
        int style;
        const char* first;
        const char* second;
    } cases[] = {{2, "before", "after"}, {0, "play", "stop"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        choose(925, c.style);
        ASSERT_EQ(slideshow->style(), c.style);
        auto* first = control<MyTextField>(917);
        auto* second = control<MyTextField>(918);
        first->clear();
        // Keys reach the settings without Return or leaving the field.
        QTest::keyClicks(first, QStringLiteral("One"));
        second->clear();
        QTest::keyClicks(second, QStringLiteral("Two"));
        const bool before = c.style == 2;
        EXPECT_EQ(before ? slideshow->settings().beforeLabel() : slideshow->settings().playLabel(), QStringLiteral("One"));
        EXPECT_EQ(before ? slideshow->settings().afterLabel() : slideshow->settings().stopLabel(), QStringLiteral("Two"));
    }
}

TEST_F(InspectorActionsTest, TheBorderPanelOfAMenusItemsLeavesTheMenusBackground)
{
    showPhotos();
    auto* menu = element<XmlWebMenu>("Navigation");
    layout->setSelectedObject(menu);
    // Tab 0 aims the panel at the menu's items, so the background pop-up and the colour well below
    // leave the menu's own background and colour alone.
    layout->borderPanel().setNavigationbbtab(0);
    layout->setBandB(menu);
    const int kind = menu->bkgnd();
    const lq::Colour colour = menu->bkgndColor();
    // The other background kind is chosen, so a change would show.
    choose(621, kind == 1 ? 2 : 1);
    auto* well = control<MyColorWell>(623);
    well->takeColor(QColor(10, 200, 30));
    EXPECT_EQ(menu->bkgnd(), kind);
    EXPECT_EQ(menu->bkgndColor(), colour);
    // Items' borders go to the items; drop shadow and offsets to the menu.
    type(control<MyIntegerField>(601), QStringLiteral("3"));
    EXPECT_EQ(menu->itemStyle().mibt(), 3);
    // The box is asked for the opposite of the menu's drop shadow, so it is clicked and the shadow
    // follows it.
    check(640, menu->dropShadow() == 0);
    EXPECT_EQ(menu->dropShadow() != 0, control<QAbstractButton>(640)->isChecked());

    // The menu's own box.
    ASSERT_TRUE(layout->borderPanel().whichBorderMatrix()->selectCellWithTag(634));
    Q_EMIT layout->borderPanel().whichBorderMatrix()->selectionChanged(634);
    EXPECT_EQ(layout->borderPanel().navigationbbtab(), 1);
    type(control<MyIntegerField>(601), QStringLiteral("5"));
    EXPECT_EQ(menu->bt(), 5);
    EXPECT_EQ(menu->itemStyle().mibt(), 3);
}

TEST_F(InspectorActionsTest, BordersAndPropertiesSwitchTheSheet)
{
    showPhotos();
    layout->setSelectedObject(element("Masthead"));
    // Button 298 enters border mode and checks the panel's borders button; the properties button
    // leaves it.
    control<QAbstractButton>(298)->click();
    EXPECT_TRUE(layout->borderMode());
    EXPECT_TRUE(layout->borderPanel().bordersButton()->isChecked());
    layout->borderPanel().propertiesButton()->click();
    EXPECT_FALSE(layout->borderMode());
}

// --- The thumbnail and collage dialogs ----------------------------------------------------------------------

TEST_F(InspectorActionsTest, TheThumbnailDialogWritesWhatItShowsOnOKAndNothingOnCancel)
{
    showPhotos();
    XmlWebPhotoAlbum* photoAlbum = album();
    // The album gets afterDescription 0 and a 120 by 90 same-aspect thumbnail, the values the
    // dialog must show.
    photoAlbum->settings().setAfterDescription(0);
    photoAlbum->settings().setThumbWidth(120);
    photoAlbum->settings().setThumbHeight(90);
    photoAlbum->settings().setThumbAspect(XmlWebPhotoAlbum::ThumbAspect::SameAspect);
    layout->setSelectedObject(photoAlbum);

    // The answer runs while the dialog is open. It checks the shown values, changes them without
    // committing and cancels, so nothing may reach the album.
    modal.state->sheetAnswer = [&](QDialog* dialog) {
        EXPECT_EQ(dialog, layout->albumDialogs().thumbnailWindow());
        auto* width = dialog->findChild<MyIntegerField*>(QStringLiteral("ThumbnailWidth"));
        auto* sizing = dialog->findChild<MyMatrix*>(QStringLiteral("ThumbnailSizing"));
        EXPECT_EQ(width->intValue(), 120);
        // Sizing cell 1 shows the same-aspect setting read from the album.
        EXPECT_EQ(sizing->selectedTag(), 1);
        width->setText(QStringLiteral("150"));   // typed, not committed
        sizing->selectCellWithTag(2);
        endSheet(dialog, width, Ending::CancelButton);
        return dialog->result();
    };
    control<QAbstractButton>(540)->click();
    EXPECT_EQ(photoAlbum->settings().thumbWidth(), 120);
    EXPECT_EQ(photoAlbum->settings().thumbAspect(), XmlWebPhotoAlbum::ThumbAspect::SameAspect);

    // The same edits now end with the default button: the width 150 is written though never
    // committed, the height stays 90, and cell 2 stores Centred.
    modal.state->sheetAnswer = [&](QDialog* dialog) {
        dialog->findChild<MyIntegerField*>(QStringLiteral("ThumbnailWidth"))->setText(QStringLiteral("150"));
        dialog->findChild<MyMatrix*>(QStringLiteral("ThumbnailSizing"))->selectCellWithTag(2);
        pressDefaultButton(dialog);
        return dialog->result();
    };
    control<QAbstractButton>(540)->click();
    EXPECT_EQ(photoAlbum->settings().thumbWidth(), 150);
    EXPECT_EQ(photoAlbum->settings().thumbHeight(), 90);
    EXPECT_EQ(photoAlbum->settings().thumbAspect(), XmlWebPhotoAlbum::ThumbAspect::Centred);
    // The sheet's label shows the new size string.
    EXPECT_EQ(control<QLabel>(500)->text(), photoAlbum->settings().thumbSizeString());
}

TEST_F(InspectorActionsTest, TheCollageDialogWritesTheMiniaturesCollage)
{
    showPhotos();
    XmlWebPhotoAlbum* photoAlbum = album();
    photoAlbum->settings().setAfterDescription(2);
    CollageParameters stored;
    // The stored collage has 4 photos, style 1 and a size of 480 by 240.
    stored.setNumberPhotos(4);
    stored.setStyle(1);
    stored.setWidth(480);
    stored.setHeight(240);
    photoAlbum->settings().setCollageString(stored.collageString());
    layout->setSelectedObject(photoAlbum);
    const QString before = photoAlbum->settings().collageString();

    // Untouched: the collage as the miniature makes it from what it read.
    CollageParameters reread;
    // Parsing the stored string and writing it again gives the text an untouched OK must store.
    reread.setCollageString(before);
    modal.state->sheetAnswer = [&](QDialog* dialog) {
        EXPECT_EQ(layout->albumDialogs().collageMiniView()->numberPhotos(), 4);
        // On opening, the miniature shows 4 photos and the button of tag 1607 is on.
        EXPECT_TRUE(lq::viewWithTag(dialog, 1607)->property("checked").toBool());
        pressDefaultButton(dialog);
        return dialog->result();
    };
    control<QAbstractButton>(581)->click();
    EXPECT_EQ(photoAlbum->settings().collageString(), reread.collageString());

    // A width typed and Done pressed without leaving the field; the third layout.
    modal.state->sheetAnswer = [&](QDialog* dialog) {
        // The button of tag 1608 sets style 2 and turns off 1606 and 1607; one step up then raises
        // the photo count from 4 to 5.
        qobject_cast<QAbstractButton*>(lq::viewWithTag(dialog, 1608))->click();
        EXPECT_EQ(layout->albumDialogs().collageMiniView()->style(), 2);
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(lq::viewWithTag(dialog, 1606))->isChecked());
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(lq::viewWithTag(dialog, 1607))->isChecked());
        qobject_cast<MyStepper*>(lq::viewWithTag(dialog, 1602))->stepUp();
        EXPECT_EQ(qobject_cast<MyIntegerField*>(lq::viewWithTag(dialog, 1601))->text(), QStringLiteral("5"));
        // The width is set as text with no commit, and the default button still writes 700, while
        // the height keeps the stored 240.
        qobject_cast<QLineEdit*>(lq::viewWithTag(dialog, 1609))->setText(QStringLiteral("700"));
        pressDefaultButton(dialog);
        return dialog->result();
    };
    control<QAbstractButton>(581)->click();
    CollageParameters written;
    written.setCollageString(photoAlbum->settings().collageString());
    EXPECT_EQ(written.width(), 700);
    EXPECT_EQ(written.style(), 2);
    EXPECT_EQ(written.numberPhotos(), 5);
    EXPECT_EQ(written.height(), 240);

    // Cancel leaves the album's collage.
    const QString kept = photoAlbum->settings().collageString();
    modal.state->sheetAnswer = [&](QDialog* dialog) {
        // Escape ends the dialog as a cancel, so the typed 900 is dropped.
        qobject_cast<QLineEdit*>(lq::viewWithTag(dialog, 1609))->setText(QStringLiteral("900"));
        endSheet(dialog, lq::viewWithTag(dialog, 1609), Ending::Escape);
        return dialog->result();
    };
    control<QAbstractButton>(581)->click();
    EXPECT_EQ(photoAlbum->settings().collageString(), kept);
}

// --- The Vorn Box sheet --------------------------------------------------------------------------------------

class VornBoxSheetTest : public InspectorActionsTest {
protected:
    void showVornBoxes(int count)
    {
        showPhotos();
        // Adds the boxes to the page's sheet, then reloads the list so they show as rows, and
        // shows the vornbox tab.
        for (int made = 0; made < count; ++made)
            sheet->addVornBox();
        layout->elementTables().vornBoxList()->reloadData();
        layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("vornbox"));
    }
    // Finds the selected object by its UUID and casts it, so it can be compared with boxes from
    // the sheet.
    XmlVornBox* selectedBox() const { return XmlVornBox::cast(XmlBase::UUID(layout->currentSelectedObject()).get()); }
    void press(int tag) { control<QAbstractButton>(tag)->click(); }
    // True only when both the position control and the kind tab are visible.
    bool positionShown() const { return !layout->vornBoxSheet().vornBoxPosition()->isHidden() && !layout->vornBoxSheet().vornBoxTab()->isHidden(); }
};

TEST_F(VornBoxSheetTest, TheKindShowsItsPageWithTheBoxsContent)
{
    showVornBoxes(1);
    XmlVornBox* box = sheet->getVornBoxes().first().get();
    layout->setSelectedObject(box);
    // The snippet is set before the kinds are chosen, so the snippet page can show it.
    box->htmlSnippet()->setContent(QStringLiteral("<b>Hello</b>"));
    const struct {
        int kind;
        const char* item;
    } kinds[] = {{2, "HTMLsnippet"}, {1, "vorntext"}, {3, "imageonly"}, {0, "externalfile"}};
    for (const auto& k : kinds) {
        choose(1109, k.kind);
        EXPECT_EQ(box->type(), k.kind);
        EXPECT_EQ(layout->vornBoxSheet().vornBoxTab()->selectedIdentifier(), QLatin1String(k.item));
    }
    choose(1109, 2);
    EXPECT_EQ(layout->vornBoxSheet().htmlSnippetEditor()->toPlainText(), QStringLiteral("<b>Hello</b>"));
    // Typing in the snippet editor stores the snippet.
    layout->vornBoxSheet().htmlSnippetEditor()->setPlainText(QStringLiteral("<i>Bye</i>"));
    EXPECT_EQ(box->htmlSnippet()->content(), QStringLiteral("<i>Bye</i>"));

    // A kind stored out of range shows the first page.
    box->settings().setType(7);
    box->settings().setExternalType(9);
    layout->correctVornBoxUI(box);
    EXPECT_EQ(layout->vornBoxSheet().vornBoxTab()->selectedIdentifier(), QStringLiteral("externalfile"));
    EXPECT_EQ(layout->vornBoxSheet().vornBoxExternalTab()->selectedIdentifier(), QStringLiteral("default"));

    // A layer stored as any other text shows as the foreground.
    box->settings().setType(3);
    box->settings().setZlocation(QStringLiteral("Somewhere"));
    layout->correctVornBoxUI(box);
    // Index 2 is the foreground here; choosing index 0 stores Background.
    EXPECT_EQ(control<MyPopUpButton>(1131)->currentIndex(), 2);
    choose(1131, 0);
    EXPECT_EQ(box->zlocation(), QStringLiteral("Background"));
}

TEST_F(VornBoxSheetTest, AddDeleteAndMoveWorkOnTheListsRow)
{
    showVornBoxes(1);
    // Tag 1118 adds a box and selects it as the new last one.
    press(1118);
    QList<std::shared_ptr<XmlVornBox>> boxes = sheet->getVornBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(selectedBox(), boxes.last().get());
    EXPECT_TRUE(positionShown());

    // Without a row of the list chosen, up, down and delete change nothing.
    layout->elementTables().vornBoxList()->clearSelection();
    const int changes = document.changeCount();
    // With no row selected, the up, down and delete buttons, tags 1140, 1141 and 1119, leave the
    // list and the change count as they were.
    for (int tag : {1140, 1141, 1119}) {
        press(tag);
        EXPECT_EQ(sheet->getVornBoxes(), boxes) << tag;
    }
    EXPECT_EQ(document.changeCount(), changes);

    // The last row up: it becomes the first, and stays selected.
    layout->elementTables().vornBoxList()->selectRow(1);
    // Row 1 moved up takes row 0's place.
    press(1140);
    EXPECT_EQ(sheet->getVornBoxes().first(), boxes.last());
    EXPECT_EQ(selectedBox(), boxes.last().get());

    // Deleting the last row's box selects the new last box.
    layout->elementTables().vornBoxList()->selectRow(1);
    // Deleting row 1 leaves one box, which becomes the selection.
    press(1119);
    ASSERT_EQ(sheet->getVornBoxes().size(), 1);
    EXPECT_EQ(selectedBox(), sheet->getVornBoxes().last().get());

    // Deleting the only box hides the position and kind controls.
    layout->elementTables().vornBoxList()->selectRow(0);
    // With the list empty, the position, the kind pop-up 1109 and the layout view's body area are
    // all gone.
    press(1119);
    EXPECT_TRUE(sheet->getVornBoxes().isEmpty());
    EXPECT_FALSE(positionShown());
    EXPECT_TRUE(control(1109)->isHidden());
    EXPECT_TRUE(layout->layoutView()->bodyRect().isEmpty());
}

TEST_F(VornBoxSheetTest, TextFieldsAndTheRichTextReachTheBoxAsTheyAreTyped)
{
    showVornBoxes(1);
    XmlVornBox* box = sheet->getVornBoxes().first().get();
    layout->setSelectedObject(box);
    // External kind 3 shows the image page, whose link field is tag 1126.
    choose(1110, 3);
    EXPECT_EQ(layout->vornBoxSheet().vornBoxExternalTab()->selectedIdentifier(), QStringLiteral("image"));
    auto* link = control<MyTextField>(1126);
    link->clear();
    // Each batch of keys reaches the box's click link at once, and the second batch adds to the
    // first.
    QTest::keyClicks(link, QStringLiteral("http"));
    EXPECT_EQ(box->settings().clickLinkTo(), QStringLiteral("http"));
    QTest::keyClicks(link, QStringLiteral("://example.org/"));
    EXPECT_EQ(box->settings().clickLinkTo(), QStringLiteral("http://example.org/"));
    EXPECT_EQ(link->text(), QStringLiteral("http://example.org/"));

    // The rich text.
    choose(1109, 1);
    // Kind 1 shows the rich text page. Its editor's view is typed into like any text view, and
    // selecting all makes the keys replace the text.
    lq::TextView* view = layout->vornBoxSheet().vornBoxText()->ctv();
    ASSERT_NE(view, nullptr);
    view->selectAll();
    QTest::keyClicks(view, QStringLiteral("Welcome"));
    EXPECT_TRUE(box->content().contains(QStringLiteral("Welcome"))) << qPrintable(box->content());

    // Showing the box again loads its text without storing it back.
    const QString stored = box->content();
    // Another element is selected and the count is cleared before the box is shown again, so only
    // the reload could count a change.
    layout->setSelectedObject(element("Masthead"));
    document.clearChangeCount();
    layout->setSelectedObject(box);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Welcome"));
    EXPECT_EQ(box->content(), stored);
    EXPECT_EQ(document.changeCount(), 0);
}

TEST_F(VornBoxSheetTest, TheTextsDirectionButtonFollowsThePreferenceAndTurnsTheBoxsParagraph)
{
    // The preference is shared by the whole application, so the guard puts it back however the
    // test ends.
    const auto restore = qScopeGuard([kept = MyApplication::shared().enableRTL()] { MyApplication::shared().setEnableRTL(kept); });
    showVornBoxes(1);
    XmlVornBox* box = sheet->getVornBoxes().first().get();
    layout->setSelectedObject(box);
    choose(1109, 1);
    QAbstractButton* direction = layout->vornBoxSheet().vornBoxText()->controls().RTLButton;
    ASSERT_NE(direction, nullptr);

    // The window hands the preference to the sheet's editor as to the panes'.
    for (int rtl : {1, 0, 1}) {
        MyApplication::shared().setEnableRTL(rtl);
        window->setSimpleMode();
        EXPECT_EQ(direction->isHidden(), rtl == 0) << rtl;
    }

    lq::TextView* view = layout->vornBoxSheet().vornBoxText()->ctv();
    view->selectAll();
    QTest::keyClicks(view, QStringLiteral("Shalom"));
    // Shalom replaces the text, and the click turns its paragraph right to left, which the box's
    // stored text shows as dir.
    direction->click();
    EXPECT_TRUE(box->content().contains(QStringLiteral("dir=\"rtl\""))) << qPrintable(box->content());
    // The box's text shown again turns the button on at its caret.
    layout->setSelectedObject(element("Masthead"));
    layout->setSelectedObject(box);
    // Once the box is shown again, the caret at 2 sits in that paragraph.
    view->setSelectedRange({2, 0});
    EXPECT_TRUE(direction->isChecked());
}

TEST_F(VornBoxSheetTest, TheFilePickerPreselectsTheNamedFileAndFillsTheField)
{
    showVornBoxes(1);
    XmlVornBox* box = sheet->getVornBoxes().first().get();
    layout->setSelectedObject(box);
    XmlFiles& files = *document.site()->files();
    const QString source = work.filePath(QStringLiteral("movie.html"));
    // A file is written and imported into the site's files, so the picker has one to offer.
    writeAll(source, "<p>movie</p>");
    ASSERT_TRUE(files.importFilename(source));
    const XmlBasePtr file = EasyLink2::elementWithPath(&files, QStringLiteral("movie.html"));
    ASSERT_NE(file, nullptr);

    // Each case types a name, opens the picker, and picks the file or cancels. A name with no file
    // preselects nothing, a pick replaces the field's text, an imported file's name is
    // preselected, and a cancel keeps what was typed.
    const struct {
        const char* typed;
        bool preselected;
        bool pick;
        const char* result;
    } cases[] = {
        {"elsewhere.html", false, false, "elsewhere.html"},
        {"elsewhere.html", false, true, "movie.html"},
        {"movie.html", true, false, "movie.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* field = control<MyTextField>(1120);
        field->setText(QString::fromUtf8(c.typed));
        // The layout is told of the new text directly, so the box holds it before the picker
        // opens.
        layout->textChange(field);
        XmlBasePtr shown;
        modal.state->sheetAnswer = [&](QDialog* dialog) {
            XmlOutlineView* list = layout->vornBoxSheet().easyLink2().linkList();
            // The picker's selection is read on opening, before anything is picked.
            shown = list->selectedObject();
            if (c.pick) {
                list->selectObject(file.get());
                pressDefaultButton(dialog);
            } else {
                endSheet(dialog, list, Ending::CancelButton);
            }
            return dialog->result();
        };
        // Opens the picker, inside which the answer above runs.
        layout->vornBoxSheet().vornEasyLink();
        EXPECT_EQ(shown != nullptr, c.preselected);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.result));
        EXPECT_EQ(box->settings().externalHTML(), QString::fromUtf8(c.result));
    }
}

} // namespace

// The Slideshow under "Elements shown on the pages" and the album sheet's
// "A click on a photo shows ▸ The page's slideshow" both add the page's
// slideshow, placed below the album it would cover. On a page without
// photos the tick tells why it stays off and where a slideshow is made.
TEST_F(InspectorActionsTest, TheSlideshowIsAddedApartFromTheAlbumByItsTickOrTheAlbumSheet)
{
    showPhotos();
    auto* slideshow = element<XmlSlideshow>("Slideshow");
    ASSERT_NE(slideshow, nullptr);
    MyTableView* elements = layout->elementTables().editElementList();
    // Answers the slideshow's row in the element table, or -1 when it has none.
    const auto slideshowRow = [&] {
        for (int row = 0; row < layout->elementTables().numberElements(); ++row) {
            if (layout->elementTables().getElementAtIndex(row).get() == slideshow)
                return row;
        }
        return -1;
    };
    const auto ticked = [&] {
        // Reads the check state of the slideshow row's cell in the visible column.
        const QModelIndex cell = elements->adaptor()->index(slideshowRow(), elements->adaptor()->columnWithIdentifier(QStringLiteral("visible")));
        return cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    const auto tick = [&] {
        const QModelIndex cell = elements->adaptor()->index(slideshowRow(), elements->adaptor()->columnWithIdentifier(QStringLiteral("visible")));
        // Ticks that cell through the table's model, as a click would; setData's result says
        // whether the tick was taken.
        return elements->adaptor()->setData(cell, Qt::Checked, Qt::CheckStateRole);
    };

    for (const bool byTick : {true, false}) {
        SCOPED_TRACE(byTick ? "the tick" : "the album sheet");
        // Both where the starter put them, one over the other.
        album()->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::SlideshowPage);
        // Each pass starts with a photo click opening the slideshow page and the slideshow at the
        // album's top left, over the album.
        slideshow->setTop(lq::truncatedPixel(album()->objectRect().y()));
        slideshow->setLeft(lq::truncatedPixel(album()->objectRect().x()));
        layout->setPreviewPageIndex(photos->UUID(), -1);
        ASSERT_GE(slideshowRow(), 0);
        EXPECT_FALSE(ticked());
        if (byTick)
            EXPECT_TRUE(tick());
        else {
            // The album's sheet is the selected album's.
            layout->setSelectedObject(album());
            clickCell(516, 521);
        }
        layout->setPreviewPageIndex(photos->UUID(), -1);
        // Either route switches the click to the slideshow element, shows the slideshow, ticks it
        // and moves it off the album, without an alert.
        EXPECT_EQ(album()->clickOp(), XmlWebPhotoAlbum::ClickOperation::SlideshowElement);
        EXPECT_TRUE(slideshow->visible());
        EXPECT_TRUE(ticked());
        EXPECT_FALSE(slideshow->objectRect().intersects(album()->objectRect()))
            << slideshow->objectRect().toString().toStdString() << " over " << album()->objectRect().toString().toStdString();
        EXPECT_TRUE(modal.state->alerts.isEmpty());
        // A picture of the canvas is saved to the artefacts folder for each route.
        canvas().grab().save(testArtefactsFolder() + QStringLiteral("/slideshow-added-by-") + (byTick ? QStringLiteral("tick") : QStringLiteral("album-sheet")) + QStringLiteral(".png"));
    }

    // A page without photos: the tick stays off and says why.
    const auto about = page(QStringLiteral("About"));
    // The About page's template is made the current sheet, and the slideshow is looked up again
    // there.
    sheet = about->getTemplate().get();
    layout->setPreviewPageIndex(about->UUID(), -1);
    slideshow = element<XmlSlideshow>("Slideshow");
    // The checks run only when the About page has a slideshow row; ticking it then gives one
    // alert, and the tick stays off.
    if (slideshow && slideshowRow() >= 0) {
        tick();
        ASSERT_EQ(modal.state->alerts.size(), 1);
        EXPECT_EQ(modal.state->alerts[0].title, QStringLiteral("The slideshow shows the photos of an album page"));
        EXPECT_TRUE(modal.state->alerts[0].message.contains(QStringLiteral("The page's slideshow")));
        EXPECT_FALSE(ticked());
    }
}

// --- Free style ------------------------------------------------------------------------------------------------

// Free style shows the page's photos in its collage's cells and its floating
// photos; those past them are on no cell. Drawing the page logs no error for
// them, and the sheet says how many there are until there are cells enough.
TEST_F(InspectorActionsTest, FreeStyleSaysHowManyPhotosNoCellShowsAndLogsNoErrorForThem)
{
    showPhotos();
    // Three more photos make the page hold more photos than the collage has cells.
    for (const char* name : { "hill.jpg", "lake.jpg", "wood.jpg" })
        ASSERT_NE(addPhoto(*photos, QLatin1String(name), Qt::darkGreen), nullptr);
    const int onThePage = photos->numberPhotos();
    XmlWebPhotoAlbum* photoAlbum = album();
    ASSERT_NE(photoAlbum, nullptr);
    layout->setSelectedObject(photoAlbum);
    auto* line = control<QLabel>(InspectorTag::photosNotShown);
    ASSERT_NE(line, nullptr);
    // isVisibleTo judges visibility within the window, so it answers whether or not the window is
    // on screen; under the grid the line is hidden.
    EXPECT_FALSE(line->isVisibleTo(line->window())) << "a grid says nothing of it";

    // Log capture starts before the layout changes, so errors from laying it out are caught.
    LogCapture log;
    choose(550, 2);
    check(580, true);
    // Each floating photo is fitted into its box, as the picture's shape asks.
    check(586, false);
    const int cells = photoAlbum->settings().collageNumberPhotos();
    ASSERT_GT(cells, 0);
    // At least two photos must be left out, so both the plural and the singular message appear.
    ASSERT_LT(cells + 1, onThePage) << "the collage holds every photo";
    // For example, with 6 photos and 4 cells: 0 floating says 2 of 6 are not shown, 1 floating
    // says 1 of 6 is not shown, and 2 floating hides the line.
    const struct {
        int floating;
        QString says;   // "" for nothing shown
    } steps[] = {
        { 0, QString::number(onThePage - cells) + QStringLiteral(" of the page's ") + QString::number(onThePage)
                + QStringLiteral(" photos are not shown: add floating photos or collage cells for them.") },
        { onThePage - cells - 1,
            QStringLiteral("1 of the page's ") + QString::number(onThePage)
                + QStringLiteral(" photos is not shown: add floating photos or collage cells for it.") },
        { onThePage - cells, QString() },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.floating);
        // Field 582 sets the number of floating photos, and QTRY waits until the model holds it.
        type(control<QLineEdit>(582), QString::number(step.floating));
        QTRY_COMPARE(photoAlbum->settings().numFloatingRects(), step.floating);
        EXPECT_EQ(line->isVisibleTo(line->window()), !step.says.isEmpty());
        if (!step.says.isEmpty())
            EXPECT_EQ(line->text(), step.says);
        // The page is laid out and drawn with its photos, those left out too.
        canvas().grab();
        QApplication::processEvents();
    }
    // Neither marker may appear in the log from any of the three steps.
    EXPECT_TRUE(log.lines.filter(QStringLiteral("Catch:")).isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines.filter(QStringLiteral("Divide By 0")).isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();

    // Chosen again, the sheet says the same.
    type(control<QLineEdit>(582), QStringLiteral("0"));
    QTRY_COMPARE(photoAlbum->settings().numFloatingRects(), 0);
    layout->setSelectedObject(photoAlbum);
    EXPECT_TRUE(line->isVisibleTo(line->window()));
    EXPECT_EQ(line->text(), steps[0].says);
}
