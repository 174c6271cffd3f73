// The inspector's sheets over the starter site: every control of a sheet is
// found by its tag and is of its kind, the sheet that follows the selection,
// what each sheet shows of its element, the border panel's picture frame,
// and the album, slideshow and PayPal sheets.
#include "ui/editors/photo/ImageWell.h"
#include "elements/XmlSlideshow.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "application/MyApplication.h"
#include "model/site/XmlGroup.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyColorWell.h"
#include "ui/widgets/MyIntegerField.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MySlider.h"
#include "ui/widgets/MyStepper.h"
#include "ui/widgets/MyTextField.h"
#include "support/ui/LayoutWindow.h"
#include "support/ui/SheetHands.h"
#include "templates/XmlWebFont.h"

#include <gtest/gtest.h>

namespace {

// The kinds of control a sheet's table names. An integer is a field and its
// stepper or slider (tag, tag + 1); alignment is three two-state buttons.
enum class Kind { PopUp, Integer, Well, Check, Matrix, Alignment, Label, Text, Image, Any };

struct Control {
    int tag;
    Kind kind;
};

// Indexes the ten names in the order Kind declares its values, so a new Kind needs its name added
// at the same place or this reads past the array.
const char* kindName(Kind kind)
{
    static const char* names[] = {"pop-up", "integer", "colour well", "check box", "matrix", "alignment", "label", "text", "image well", "view"};
    return names[int(kind)];
}

// True for any of the three classes an Integer row may be built from; a null control gives false
// because qobject_cast of null is null.
bool isNumberControl(QWidget* control)
{
    return qobject_cast<MyIntegerField*>(control) || qobject_cast<MyStepper*>(control) || qobject_cast<MySlider*>(control);
}

// What is wrong with the control of the tag in the view, "" when nothing is.
QString misfit(QWidget* view, const Control& control)
{
    // A missing tag is reported before any kind is checked, so every case below works on a found
    // control, though the extra tags they look up may still be null.
    QWidget* found = lq::viewWithTag(view, control.tag);
    if (!found)
        return QStringLiteral("missing");
    switch (control.kind) {
    case Kind::PopUp:
        return qobject_cast<MyPopUpButton*>(found) ? QString() : QStringLiteral("not a pop-up");
    // Either the tag or tag + 1 may be the field and the other its stepper or slider; both must be
    // number controls and distinct. For example, masthead 211 is the field and 212 its stepper, as
    // the selection test reads them.
    case Kind::Integer: {
        QWidget* second = lq::viewWithTag(view, control.tag + 1);
        const bool oneField = qobject_cast<MyIntegerField*>(found) || qobject_cast<MyIntegerField*>(second);
        return oneField && isNumberControl(found) && isNumberControl(second) && found != second ? QString()
                                                                                                : QStringLiteral("not a field and its stepper");
    }
    case Kind::Well:
        return qobject_cast<MyColorWell*>(found) ? QString() : QStringLiteral("not a colour well");
    case Kind::Check:
        return qobject_cast<MyCheckBox*>(found) ? QString() : QStringLiteral("not a check box");
    case Kind::Matrix:
        return qobject_cast<MyMatrix*>(found) ? QString() : QStringLiteral("not a matrix");
    case Kind::Alignment:
        // Checks tag, tag + 1 and tag + 2; "which" 0 fetches the found control again, and each of
        // the three must be checkable.
        for (int which = 0; which < 3; ++which) {
            auto* button = qobject_cast<QAbstractButton*>(lq::viewWithTag(view, control.tag + which));
            if (!button || !button->isCheckable())
                return QStringLiteral("not three two-state buttons");
        }
        return QString();
    case Kind::Label:
        return qobject_cast<MyLabel*>(found) ? QString() : QStringLiteral("not a label");
    case Kind::Text:
        // An integer field is turned down even if it casts to MyTextField, so a Text row only
        // passes for a field that is not an integer field.
        return qobject_cast<MyTextField*>(found) && !qobject_cast<MyIntegerField*>(found) ? QString() : QStringLiteral("not a text field");
    case Kind::Image:
        return qobject_cast<ImageWell*>(found) ? QString() : QStringLiteral("not an image well");
    // Any asks only that the tag exists, whatever class it has.
    case Kind::Any:
        return QString();
    }
    // Reached only for a value outside the enum, since every case above returns.
    return QString();
}

using K = Kind;

// The four-tag groups of a menu item's state: background, its check box, text, underline.
std::vector<Control> menuItemStates()
{
    std::vector<Control> states;
    // Bases 314, 318, 322 and 326 give four groups, sixteen rows covering tags 314 to 329.
    for (int base = 314; base <= 326; base += 4)
        states.insert(states.end(), {{base, K::Well}, {base + 1, K::Check}, {base + 2, K::Well}, {base + 3, K::Check}});
    return states;
}

std::vector<Control> contentFonts()
{
    // 409 and the pairs 490-491 and 492-493 come before the four fonts at bases 410, 420, 430 and
    // 440; base + 2 and base + 5 have no row because they are the steppers of base + 1 and base +
    // 4.
    std::vector<Control> fonts = {{409, K::Check}, {490, K::Integer}, {492, K::Integer}};
    for (int base = 410; base <= 440; base += 10) {
        fonts.insert(fonts.end(), {{base, K::PopUp}, {base + 1, K::Integer}, {base + 3, K::Well}, {base + 4, K::Integer},
                                      {base + 6, K::Check}, {base + 7, K::Well}, {base + 8, K::Well}, {base + 9, K::Well}});
    }
    return fonts;
}

std::vector<Control> boxFont(int hundreds)
{
    // For example, boxFont(200) gives 210 to 217: the pair 211-212, no row for 212, and alignment
    // 217 covering 217, 218 and 219.
    return {{hundreds + 10, K::PopUp}, {hundreds + 11, K::Integer}, {hundreds + 13, K::Well}, {hundreds + 14, K::Check},
            {hundreds + 15, K::Check}, {hundreds + 16, K::Check}, {hundreds + 17, K::Alignment}};
}

// The identifier is the tab identifier sheetView is asked for, so it must match the sheet's
// identifier exactly.
struct SheetTable {
    const char* identifier;
    std::vector<Control> controls;
};

std::vector<SheetTable> fillTables()
{
    // 335 only has to exist; the menu item states are appended after these seventeen rows.
    std::vector<Control> navigation = {{350, K::Matrix}, {306, K::PopUp}, {307, K::Integer}, {309, K::Check}, {310, K::Check},
                                       {311, K::Alignment}, {330, K::Integer}, {334, K::PopUp}, {332, K::Integer},
                                       {335, K::Any}, {336, K::Integer}, {340, K::Matrix}, {351, K::Integer}, {360, K::Image},
                                       {361, K::Image}, {362, K::Image}, {363, K::Image}};
    const std::vector<Control> states = menuItemStates();
    navigation.insert(navigation.end(), states.begin(), states.end());
    // The masthead and page title sheets have the same layout with their tags offset by hundreds,
    // so one helper builds both.
    return {
        {"page",
         {{110, K::PopUp}, {111, K::Well}, {160, K::Integer}, {162, K::Integer}, {164, K::Any}, {165, K::Any}, {166, K::Any},
          {167, K::Any}, {170, K::Check}, {171, K::Check}, {172, K::Check}, {112, K::Image}, {113, K::Any}}},
        {"navigation", navigation},
        {"masthead", boxFont(200)},
        {"pagetitle", boxFont(800)},
        {"footer",
         {{710, K::PopUp}, {711, K::Integer}, {713, K::Well}, {720, K::Check}, {721, K::Well}, {722, K::Well}, {723, K::Well},
          {724, K::Check}, {725, K::Check}, {727, K::PopUp}, {728, K::Check}}},
        {"vornbox", {{1109, K::PopUp}, {1130, K::Image}}},
        {"content", contentFonts()},
        {"photoalbum",
         {{500, K::Label}, {501, K::Integer}, {503, K::Integer}, {505, K::PopUp}, {542, K::Integer}, {544, K::Check},
          {506, K::PopUp}, {507, K::Integer}, {509, K::Well}, {510, K::Check}, {511, K::Check}, {512, K::Check},
          {513, K::Alignment}, {516, K::Matrix}, {580, K::Check}, {582, K::Integer}, {586, K::Check}, {550, K::PopUp},
          {596, K::Label}, {595, K::Label}, {528, K::Integer}, {530, K::Integer}}},
        {"slideshow",
         {{925, K::PopUp}, {926, K::Integer}, {929, K::Check}, {930, K::Check}, {933, K::Check}, {934, K::Check},
          {935, K::Check}, {910, K::Check}, {911, K::Check}, {912, K::Check}, {913, K::Check}, {914, K::Check},
          {953, K::Check}, {915, K::Text}, {916, K::Text}, {917, K::Text}, {918, K::Text}, {919, K::Text}, {920, K::Check},
          {936, K::Check}, {946, K::PopUp}, {976, K::PopUp}, {947, K::Integer}, {977, K::Integer}, {952, K::Well},
          {982, K::Well}, {960, K::Alignment}, {949, K::Check}, {950, K::Check}, {951, K::Check}, {955, K::Integer},
          {959, K::Check}, {963, K::Check}, {964, K::Well}, {965, K::Well}, {966, K::Well}, {970, K::Check},
          {971, K::Well}, {972, K::Well}, {973, K::Well}, {941, K::Label}, {943, K::Label}}},
        {"paypal",
         {{1201, K::PopUp}, {1202, K::Matrix}, {1209, K::Integer}, {1211, K::Integer}, {1213, K::Check}, {1214, K::Check},
          {1215, K::Check}, {1216, K::Check}, {1205, K::Image}}},
    };
}

// Checked against the border panel's bbView, not a tab sheet; each Integer row also claims the
// next tag, as in 601-602 and 604-605.
const std::vector<Control> borderPanel = {
    {600, K::PopUp}, {601, K::Integer}, {603, K::Well}, {604, K::Integer}, {606, K::Integer}, {608, K::Well},
    {609, K::Integer}, {611, K::Integer}, {613, K::Well}, {614, K::Integer}, {616, K::Integer}, {618, K::Well},
    {619, K::Integer}, {621, K::PopUp}, {640, K::Check}, {622, K::Image}, {623, K::Well},
    {625, K::Check}, {626, K::Any}, {650, K::Label}, {651, K::Label}, {654, K::Label}, {652, K::Integer},
    {655, K::Integer}};

class InspectorSheetsTest : public PhotoPageLayoutTest {
protected:
    // The click op is set before the layout is shown, so the slideshow sheet, which the album's
    // click op adds or takes away, is there when the tables are checked.
    void showPhotos()
    {
        showPhotosWith({"Photo Album", "Slideshow", "Masthead", "Footer", "Content"});
        album()->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::SlideshowPage);
        showLayoutOfPhotos();
    }
    // The identifier of the selected tab, not of the element that is selected.
    QString front() const { return layout->tabview()->selectedIdentifier(); }
    // The control is looked up in the whole layout, so helpers built on it return null when a tag
    // is missing or the control has another class.
    QWidget* control(int tag) const { return layout->controlWithTag(tag); }
    MyPopUpButton* popUp(int tag) const { return qobject_cast<MyPopUpButton*>(control(tag)); }
    QString labelText(int tag) const
    {
        auto* label = qobject_cast<QLabel*>(control(tag));
        // A missing label gives text naming its tag, so a failing comparison shows which label it
        // was instead of crashing.
        return label ? label->text() : QStringLiteral("(no label %1)").arg(tag);
    }
};

TEST_F(InspectorSheetsTest, EveryControlOfASheetsTableIsFoundByItsTagAndIsOfItsKind)
{
    showPhotos();
    for (const SheetTable& table : fillTables()) {
        SCOPED_TRACE(table.identifier);
        QWidget* view = layout->sheetView(QLatin1String(table.identifier));
        // An ASSERT here ends the whole test at the first missing sheet; the rows of each sheet
        // are only EXPECTed, so every misfit of a sheet is reported.
        ASSERT_NE(view, nullptr);
        for (const Control& control : table.controls)
            EXPECT_EQ(misfit(view, control), QString()) << control.tag << " (" << kindName(control.kind) << ")";
    }
    for (const Control& control : borderPanel)
        EXPECT_EQ(misfit(layout->borderPanel().bbView(), control), QString()) << control.tag << " (" << kindName(control.kind) << ")";
}

TEST_F(InspectorSheetsTest, TheSheetInFrontFollowsTheSelectionAndShowsTheElement)
{
    showPhotos();
    auto* masthead = element("Masthead");
    ASSERT_NE(masthead, nullptr);
    // The size is set before selecting, so the values read back can only come from the sheet
    // loading the element.
    masthead->font()->setFontSize(24);
    layout->setSelectedObject(masthead);
    EXPECT_EQ(front(), QStringLiteral("masthead"));
    EXPECT_EQ(qobject_cast<MyIntegerField*>(control(211))->intValue(), 24);
    EXPECT_EQ(qobject_cast<MyStepper*>(control(212))->value(), 24);

    // Nothing selected is the template: the slices show only for a sliced background.
    struct Background {
        int kind;
        bool slices;
    };
    // Kind 6 shows the slices and 0 and 5 hide them; kind 6 comes first, so each case after it
    // changes what is shown.
    for (const Background background : {Background {6, true}, Background {0, false}, Background {5, false}}) {
        SCOPED_TRACE(background.kind);
        sheet->setBkgnd(background.kind);
        // Selecting the masthead and then nothing makes the page sheet load again after the change
        // of kind.
        layout->setSelectedObject(masthead);
        layout->setSelectedObject(nullptr);
        EXPECT_EQ(front(), QStringLiteral("page"));
        // 161 and 163 are the steppers of the pairs at 160 and 162; 164 to 167 are checked for
        // visibility only.
        for (int tag : {160, 161, 162, 163, 164, 165, 166, 167})
            EXPECT_EQ(!control(tag)->isHidden(), background.slices) << tag;
    }

    // The footer is a content box with a sheet of its own.
    layout->setSelectedObject(element("Footer"));
    EXPECT_EQ(front(), QStringLiteral("footer"));
    layout->setSelectedObject(element("Content"));
    EXPECT_EQ(front(), QStringLiteral("content"));
}

TEST_F(InspectorSheetsTest, SelectingTheSameElementAgainReloadsItsSheetWhereverTheUserIs)
{
    showPhotos();
    auto* masthead = element("Masthead");
    ASSERT_NE(masthead, nullptr);
    layout->setSelectedObject(masthead);
    auto* colour = qobject_cast<MyColorWell*>(control(213));
    ASSERT_NE(colour, nullptr);
    // Activates the masthead's font colour well, whose state the reselection below must keep.
    colour->setActive(true);

    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("paypal"));
    // The counter is zeroed after switching tabs, so only layout passes caused by the reselection
    // are counted.
    layout->layouts = 0;
    masthead->font()->setFontSize(31);
    layout->setSelectedObject(masthead);
    // Selecting the same element leaves the user's tab in front and counts no layout pass, yet the
    // field shows the new size of 31.
    EXPECT_EQ(front(), QStringLiteral("paypal"));
    EXPECT_EQ(layout->layouts, 0);
    EXPECT_EQ(qobject_cast<MyIntegerField*>(control(211))->intValue(), 31);
    EXPECT_TRUE(colour->isActive());

    // Another element: the wells of the one before no longer take colours.
    layout->setSelectedObject(element("Footer"));
    EXPECT_EQ(front(), QStringLiteral("footer"));
    // A different element counts at least one layout pass and turns off the well that was active
    // before.
    EXPECT_GT(layout->layouts, 0);
    EXPECT_FALSE(colour->isActive());
}

TEST_F(InspectorSheetsTest, TheBorderPanelOffersThePictureFrameOnlyForAnAlbumsFrame)
{
    showPhotos();
    XmlWebPhotoAlbum* photoAlbum = album();
    ASSERT_NE(photoAlbum, nullptr);
    ASSERT_NE(photoAlbum->frame(), nullptr);
    // 621 is the border panel's pop-up of kinds; the cases read its item count.
    MyPopUpButton* kinds = popUp(621);
    ASSERT_NE(kinds, nullptr);
    struct Case {
        const char* element;
        int part;
        int items;
        bool dropShadow;
    };
    // Twice over: the seventh item goes with the frame and comes back with it.
    for (const Case& test : {Case {"Photo Album", 0, 7, true}, Case {"Content", 0, 6, false}, Case {"Photo Album", 0, 7, true},
                             Case {"Photo Album", 1, 6, false}, Case {"Photo Album", 0, 7, true}, Case {"Masthead", 0, 6, false}}) {
        SCOPED_TRACE(std::string(test.element) + " part " + std::to_string(test.part));
        // The part is set before setBandB so the panel is loaded for that part of the element.
        layout->borderPanel().setPhotoalbumbbtab(test.part);
        layout->setBandB(element(test.element));
        ASSERT_EQ(kinds->count(), test.items);
        if (test.items == 7) {
            EXPECT_EQ(kinds->itemText(6), QStringLiteral("Picture Frame"));
        }
        EXPECT_EQ(!control(640)->isHidden(), test.dropShadow);
    }
}

TEST_F(InspectorSheetsTest, TheAlbumSheetShowsCaptionsAndLayout)
{
    showPhotos();
    XmlWebPhotoAlbum* photoAlbum = album();
    ASSERT_NE(photoAlbum, nullptr);
    ASSERT_NE(photoAlbum->frame(), nullptr);
    struct Captions {
        bool show;
        bool above;
        bool toolTips;
        int index;
    };
    // Four of the eight combinations of show, above and tool tips, each with the index the pop-up
    // 505 is expected to show, for example captions shown below with tool tips give 1.
    for (const Captions captions : {Captions {true, true, false, 2}, Captions {true, false, true, 1}, Captions {false, true, true, 3},
                                    Captions {false, false, false, 0}}) {
        photoAlbum->settings().setShowCaptions(captions.show);
        photoAlbum->settings().setCaptionsAbove(captions.above);
        photoAlbum->settings().setShowToolTips(captions.toolTips);
        layout->setSelectedObject(photoAlbum);
        EXPECT_EQ(front(), QStringLiteral("photoalbum"));
        EXPECT_EQ(popUp(505)->currentIndex(), captions.index) << captions.show << captions.above << captions.toolTips;
    }

    struct Layout {
        int afterDescription;
        const char* width;
        const char* height;
    };
    // After description 2 labels the sizes Width and Height, 0 and 1 label them Columns and Rows;
    // pop-up 550's index equals the value.
    for (const Layout shape : {Layout {2, "Width", "Height"}, Layout {0, "Columns", "Rows"}, Layout {1, "Columns", "Rows"}}) {
        SCOPED_TRACE(shape.afterDescription);
        photoAlbum->settings().setAfterDescription(shape.afterDescription);
        layout->setSelectedObject(photoAlbum);
        EXPECT_EQ(labelText(596), QLatin1String(shape.width));
        EXPECT_EQ(labelText(595), QLatin1String(shape.height));
        EXPECT_EQ(popUp(550)->currentIndex(), shape.afterDescription);
    }
    EXPECT_GE(layout->tabview()->indexOfTabViewItemWithIdentifier(QStringLiteral("slideshow")), 0);

    // A click that opens the picture plays no slideshow: the sheet goes.
    photoAlbum->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::NewWindow);
    // albumOptionsSet is called after each change of click op; the tab is checked straight after
    // it.
    layout->albumOptionsSet();
    EXPECT_LT(layout->tabview()->indexOfTabViewItemWithIdentifier(QStringLiteral("slideshow")), 0);
    photoAlbum->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::SlideshowElement);
    layout->albumOptionsSet();
    EXPECT_GE(layout->tabview()->indexOfTabViewItemWithIdentifier(QStringLiteral("slideshow")), 0);
}

TEST_F(InspectorSheetsTest, ShowingThePageAgainKeepsEverySheetInItsTab)
{
    showPhotos();
    MyTabView& tabs = *layout->tabview();
    QStringList before;
    for (int index = 0; index < tabs.count(); ++index)
        before.append(tabs.tabText(index));
    // At least four tabs are required, so matching lists below cannot come from an empty tab view.
    ASSERT_GE(before.size(), 4);
    // The album's sheet is put in front so the later check that the page's sheet is in front tells
    // that showing the page moved it.
    ASSERT_TRUE(tabs.selectTabViewItemWithIdentifier(QStringLiteral("photoalbum")));

    // A sheet taken out of its tab and put back is laid out and shown anew,
    // which the window's thread paid for at every Layout tab. The slideshow's
    // sheet is left out: the album's options add it or take it away after.
    struct Moves final : QObject {
        int taken = 0;
        // Counts each change of parent of a watched sheet and returns false, so the event still
        // reaches the sheet.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ParentChange)
                ++taken;
            return false;
        }
    } moves;
    // Each tab's widget except the slideshow sheet is watched.
    for (int index = 0; index < tabs.count(); ++index) {
        if (tabs.widget(index) != layout->sheetView(QStringLiteral("slideshow")))
            tabs.widget(index)->installEventFilter(&moves);
    }
    // Shows the same photos page again with index -1.
    layout->setPreviewPageIndex(photos->UUID(), -1);

    QStringList after;
    for (int index = 0; index < tabs.count(); ++index)
        after.append(tabs.tabText(index));
    EXPECT_EQ(after, before);
    // No watched sheet changed parent, so none was taken out of its tab and put back.
    EXPECT_EQ(moves.taken, 0);
    // The page's sheet is in front, as every time the page is shown.
    EXPECT_EQ(front(), QStringLiteral("page"));
}

TEST_F(InspectorSheetsTest, AGroupPageHasNoSlideshowSheet)
{
    showPhotos();
    auto group = XmlGroup::create();
    home().addChild(group);
    group->setTemplate(sheet);
    ASSERT_NE(addPhoto(*group, QStringLiteral("hill.jpg"), Qt::darkGreen), nullptr);
    layout->setPreviewPageIndex(group->UUID(), -1);
    // The group must be the layout's album; otherwise the missing slideshow tab below would prove
    // nothing about a group page.
    ASSERT_EQ(layout->getAlbum().get(), group.get());
    // Even with the click op that plays a slideshow page, a group page gets no slideshow sheet.
    album()->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::SlideshowPage);
    layout->albumOptionsSet();
    EXPECT_LT(layout->tabview()->indexOfTabViewItemWithIdentifier(QStringLiteral("slideshow")), 0);
}

TEST_F(InspectorSheetsTest, TheBackgroundKindShowsTheTransparencyAndPositionControlsItUses)
{
    layout->forward = true;
    showPhotos();
    XmlBoxModel* content = element("Content");
    ASSERT_NE(content, nullptr);
    // The offsets are set once; every case checks that the position fields still show 30 and 70.
    content->setBxoffset(30);
    content->setByoffset(70);
    layout->setSelectedObject(content);
    struct Case {
        int kind;
        bool transparency; // 625, 626
        bool label;        // 650
        bool across;       // 651 to 653
        bool down;         // 654 to 656
    };
    // In an order where each kind follows one that shows other controls.
    const Case cases[] = {{2, true, true, true, true},    {0, false, false, false, false}, {3, true, true, false, true},
                          {1, false, false, false, false}, {4, true, true, true, false},    {5, true, false, false, false},
                          {2, true, true, true, true}};
    const auto check = [&](const Case& c) {
        // Each group pairs its tags with whether they should show; 653 and 656 are the steppers of
        // the pairs at 652 and 655.
        const std::pair<std::vector<int>, bool> groups[] = {
            {{625, 626}, c.transparency}, {{650}, c.label}, {{651, 652, 653}, c.across}, {{654, 655, 656}, c.down}};
        for (const auto& [tags, shown] : groups) {
            for (int tag : tags) {
                // An ASSERT inside the lambda ends only the lambda, so the next case still runs.
                ASSERT_NE(control(tag), nullptr) << tag;
                EXPECT_EQ(!control(tag)->isHidden(), shown) << "kind " << c.kind << ", control " << tag;
            }
        }
        // The position shows whether or not its controls do.
        EXPECT_EQ(qobject_cast<MyIntegerField*>(control(652))->intValue(), 30) << c.kind;
        EXPECT_EQ(qobject_cast<MyIntegerField*>(control(655))->intValue(), 70) << c.kind;
    };
    // The kind stored in the element, as the panel loads it.
    for (const Case& c : cases) {
        content->setBkgnd(c.kind);
        layout->setSelectedObject(content);
        check(c);
    }
    // The kind chosen in the pop-up.
    for (const Case& c : cases) {
        // Then item c.kind is chosen in the pop-up, which requires the pop-up's index to equal the
        // kind; the element's bkgnd must follow the choice.
        choosePopUpItem(popUp(621), c.kind);
        EXPECT_EQ(content->bkgnd(), c.kind);
        check(c);
    }
}

TEST_F(InspectorSheetsTest, TheAlbumOptionsAreHiddenOnAGroupPageAndShownOnAnAlbumPage)
{
    showPhotos();
    // A group of one album page: the group's album shows the page.
    auto group = XmlGroup::create();
    home().addChild(group);
    group->setTemplate(sheet);
    auto hills = XmlAlbum::create();
    group->addChild(hills);
    hills->setTemplate(sheet);
    ASSERT_NE(addPhoto(*hills, QStringLiteral("hill.jpg"), Qt::darkGreen), nullptr);
    ASSERT_NE(layout->photoAlbumSheet().paOptions(), nullptr);
    // Group and album page alternate twice, so each showing follows the other kind of page.
    for (const std::shared_ptr<XmlAlbum>& shown : {std::static_pointer_cast<XmlAlbum>(group), photos,
                                                   std::static_pointer_cast<XmlAlbum>(group), photos}) {
        layout->setPreviewPageIndex(shown->UUID(), -1);
        layout->setSelectedObject(album());
        EXPECT_EQ(front(), QStringLiteral("photoalbum"));
        // The options are hidden only when the group is shown, and shown again on the album page.
        EXPECT_EQ(layout->photoAlbumSheet().paOptions()->isHidden(), shown == group) << qPrintable(shown->name());
    }
}

TEST_F(InspectorSheetsTest, TheSlideshowSheetOffersBeforeAndAfterOnlyWhenEnabled)
{
    showPhotos();
    auto* slideshow = element<XmlSlideshow>("Slideshow");
    ASSERT_NE(slideshow, nullptr);
    // The style and the four labels are set once; only the application's before and after flag
    // changes from case to case.
    slideshow->settings().setStyle(3);
    slideshow->settings().setPlayLabel(QStringLiteral("Go"));
    slideshow->settings().setStopLabel(QStringLiteral("Halt"));
    slideshow->settings().setBeforeLabel(QStringLiteral("Then"));
    slideshow->settings().setAfterLabel(QStringLiteral("Now"));
    struct Case {
        int enabled;
        int items;
        const char* first;
        const char* second;
        const char* firstText;
        const char* secondText;
    };
    // Flag 0 gives two items with the Play and Stop labels, 1 gives four with Before and After;
    // the last case checks the sheet goes back when the flag is turned off.
    for (const Case test : {Case {0, 2, "Play", "Stop", "Go", "Halt"}, Case {1, 4, "Before", "After", "Then", "Now"},
                            Case {0, 2, "Play", "Stop", "Go", "Halt"}}) {
        SCOPED_TRACE(test.enabled);
        MyApplication::shared().setEnableBeforeAfter(test.enabled);
        layout->setSelectedObject(slideshow);
        ASSERT_EQ(popUp(925)->count(), test.items);
        EXPECT_EQ(labelText(941), QLatin1String(test.first));
        EXPECT_EQ(labelText(943), QLatin1String(test.second));
        // Fields 917 and 918 show the labels that go with whatever names 941 and 943 show.
        EXPECT_EQ(qobject_cast<QLineEdit*>(control(917))->text(), QLatin1String(test.firstText));
        EXPECT_EQ(qobject_cast<QLineEdit*>(control(918))->text(), QLatin1String(test.secondText));
        // 933 shows only when the flag is on, the pair at 926 only when it is off, and 935 stays
        // hidden in every case.
        EXPECT_EQ(!control(933)->isHidden(), test.enabled == 1);
        EXPECT_EQ(!control(926)->isHidden(), test.enabled == 0);
        EXPECT_TRUE(control(935)->isHidden());
    }
}

} // namespace
