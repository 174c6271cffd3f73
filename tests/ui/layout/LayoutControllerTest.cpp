// The layout controller over the starter site: the sheets a template gets,
// moving between pages, the template selector and the element list.
#include "elements/XmlSlideshow.h"
#include "elements/XmlVornBox.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "model/site/XmlPhoto.h"
#include "model/imaging/XmlImage.h"
#include "templates/XmlCSSImage.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/ItemModelAdaptor.h"
#include "ui/widgets/MyOutlineView.h"
#include "ui/widgets/MyPopUpButton.h"
#include "support/TestFiles.h"
#include "support/EventLoop.h"
#include "support/TestPictures.h"
#include "support/ui/LayoutWindow.h"
#include "support/ui/SheetButtons.h"
#include "ui/app/CopyElements.h"
#include "ui/app/DeleteTemplates.h"
#include "ui/editors/XmlOutlineView.h"
#include "model/core/XmlEnvelop.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The identifiers of the inspector's tabs, in order.
QStringList sheetTabs(MyTabView& tabs)
{
    // The identifiers are matched against the tab view one by one, so their order here does not
    // matter; each one is placed at the index where the tab view holds it. An identifier with no
    // tab gets index -1 and is skipped.
    static const QStringList all = {"page", "masthead", "footer", "pagetitle", "navigation", "content",
                                    "photoalbum", "slideshow", "borders", "vornbox", "paypal"};
    // Starts as one empty string per tab, so each slot can be assigned by index. A tab whose
    // identifier is not in the list keeps its empty string, so comparing the result with an
    // expected list still catches an unknown extra sheet.
    QStringList shown(tabs.count());
    for (const QString& identifier : all) {
        const int index = tabs.indexOfTabViewItemWithIdentifier(identifier);
        if (index >= 0)
            shown[index] = identifier;
    }
    // The result follows the tab order. For tabs holding page, vornbox and content, it is exactly
    // {"page", "vornbox", "content"}, so an equality check tests both which sheets exist and their
    // order.
    return shown;
}

// Adds helpers for the template, its elements and the template list on top of the window fixture,
// which supplies the document, the layout controller and the starter pages.
class LayoutControllerTest : public LayoutWindowTest {
protected:
    // An index of -1 shows the page itself. A non-negative index shows a picture preview of that
    // page, which later shows up as both the layout's and the document's global index.
    void show(const std::shared_ptr<XmlAlbum>& shown, int index = -1) { layout->setPreviewPageIndex(shown->UUID(), index); }

    void setVisible(XmlStyleSheet& sheet, const char* element, bool visible)
    {
        // The element is looked up by its displayed name and cast to its CSS form. A null result
        // means the template has no such element.
        XmlCSS* found = XmlCSS::cast(sheet.getElementWithName(QLatin1String(element)).get());
        // An ASSERT inside a void helper leaves only the helper, not the test. The failure is
        // still recorded, but the caller goes on running.
        ASSERT_NE(found, nullptr) << element;
        found->setVisible(visible);
    }

    QString selectedTemplateName()
    {
        MyOutlineView* list = layout->templateList();
        // Reads the current index rather than the selection, since choosing a template in the list
        // works through the current index.
        const QModelIndex current = list->selectionModel()->currentIndex();
        // The adaptor maps the row back to its model item. The cast assumes every listed item is
        // an XmlBase.
        const auto* chosen = static_cast<XmlBase*>(list->adaptor()->itemForIndex(current));
        // Returns an empty name when no row is current and the adaptor gives no item.
        return chosen ? chosen->name() : QString();
    }
};

TEST_F(LayoutControllerTest, TheSheetsFollowTheElementsTheTemplateShows)
{
    const auto about = page(QStringLiteral("About"));
    XmlStyleSheet* sheet = about->getTemplate().get();
    ASSERT_NE(sheet, nullptr);
    // These three are made visible unconditionally. setVisible asserts they exist in the starter
    // template.
    for (const char* shown : {"Content", "Masthead", "Footer"})
        setVisible(*sheet, shown, true);
    for (const char* hidden : {"Page Title", "Navigation", "Photo Album", "Slideshow"}) {
        // The starter template may lack some of these, so only those it has are hidden. Hiding an
        // absent element would fail the assertion in setVisible.
        if (sheet->getElementWithName(QLatin1String(hidden)))
            setVisible(*sheet, hidden, false);
    }
    show(about);
    // The sheets come in the controller's own order, not the order in which the elements were made
    // visible.
    EXPECT_EQ(sheetTabs(*layout->tabview()), (QStringList {"page", "vornbox", "content", "masthead", "footer"}));
    // The recorded calls include albumOptionsSet even though the album is hidden on this page.
    EXPECT_TRUE(layout->taken().contains(QStringLiteral("albumOptionsSet")));

    // A photo album showing photos brings its sheet and the PayPal sheet;
    // the border panel is never a sheet of its own.
    const auto photos = page(QStringLiteral("Photos"));
    // A photo is needed so that the album has something to show.
    ASSERT_NE(addPhoto(*photos, QStringLiteral("sea.jpg"), Qt::darkCyan), nullptr);
    XmlStyleSheet* albumSheet = photos->getTemplate().get();
    setVisible(*albumSheet, "Photo Album", true);
    setVisible(*albumSheet, "Slideshow", false);
    // A click on a photo opens the picture: no slideshow plays.
    XmlWebPhotoAlbum::cast(albumSheet->getElementWithName(QStringLiteral("Photo Album")).get())->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::NewWindow);
    show(photos);
    const QStringList tabs = sheetTabs(*layout->tabview());
    EXPECT_TRUE(tabs.contains(QStringLiteral("photoalbum")));
    EXPECT_TRUE(tabs.contains(QStringLiteral("paypal")));
    EXPECT_FALSE(tabs.contains(QStringLiteral("slideshow")));
    EXPECT_FALSE(tabs.contains(QStringLiteral("borders")));
    // The element table's visible list must match the template's own list exactly, order included.
    EXPECT_EQ(layout->elementTables().visibleElements(), albumSheet->visibleElements());
}

TEST_F(LayoutControllerTest, ChoosingASheetSelectsItsElementOnTheCanvas)
{
    showTab(QStringLiteral("layout"));
    const auto about = page(QStringLiteral("About"));
    show(about);
    // The layout tab is not in test mode. The preview tab turns it on, as the shared-template test
    // checks.
    ASSERT_FALSE(document.testMode());
    // Drains the calls recorded while the page was shown, so the next expectation sees only what
    // the tab switch caused.
    layout->taken();

    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("content"));
    EXPECT_EQ(layout->taken(), QStringList {QStringLiteral("setSelectedObject: Content")});
    EXPECT_EQ(canvas().currentSelectedObject()->name(), QStringLiteral("Content"));
    QWidget* sheet = layout->sheetView(QStringLiteral("content"));
    // Tags 499 and 498 are read on the content sheet as the controller left it on selection. Only
    // their checked states are compared.
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(lq::viewWithTag(sheet, 499))->isChecked());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(lq::viewWithTag(sheet, 498))->isChecked());
    // Outside border mode, the border panel keeps its background box hidden.
    EXPECT_TRUE(layout->borderPanel().backgroundBox()->isHidden());

    // The page sheet selects nothing; saving the editor keeps the selection,
    // so that the user goes on with the element after a save.
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("masthead"));
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("page"));
    // Both switches are recorded in order. The page sheet reports a nil selection and clears the
    // canvas selection.
    EXPECT_EQ(layout->taken(), (QStringList {QStringLiteral("setSelectedObject: Masthead"), QStringLiteral("setSelectedObject: nil")}));
    EXPECT_EQ(canvas().currentSelectedObject(), nullptr);
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("footer"));
    EXPECT_EQ(layout->taken(), QStringList {QStringLiteral("setSelectedObject: Footer")});
    ASSERT_NE(canvas().currentSelectedObject(), nullptr);
    EXPECT_EQ(canvas().currentSelectedObject()->name(), QStringLiteral("Footer"));
    // Saving must record no call and must leave the canvas selection and the front sheet where
    // they were.
    window->saveEditor();
    EXPECT_EQ(layout->taken(), QStringList());
    ASSERT_NE(canvas().currentSelectedObject(), nullptr);
    EXPECT_EQ(canvas().currentSelectedObject()->name(), QStringLiteral("Footer"));
    EXPECT_EQ(layout->tabview()->selectedIdentifier(), QStringLiteral("footer"));

    // In border mode the sheet lends its place to the border panel, and gets it back.
    layout->setBorderMode(true);
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("navigation"));
    // In border mode, the navigation item's view is replaced by the borders tab view rather than
    // getting a tab of its own.
    EXPECT_EQ(layout->tabview()->tabViewItemWithIdentifier(QStringLiteral("navigation"))->view(), layout->bordersTabView());
    layout->setBorderMode(false);
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("content"));
    // After border mode ends and another sheet is chosen, the navigation item gets its own sheet
    // view back.
    EXPECT_EQ(layout->tabview()->tabViewItemWithIdentifier(QStringLiteral("navigation"))->view(), layout->sheetView(QStringLiteral("navigation")));
}

TEST_F(LayoutControllerTest, TheVornBoxSheetSelectsTheTemplatesBox)
{
    showTab(QStringLiteral("layout"));
    const auto about = page(QStringLiteral("About"));
    XmlStyleSheet* sheet = about->getTemplate().get();
    show(about);
    // The control tagged 1109 is taken from the vornbox sheet before the sheet is shown. It is
    // hidden while the template has no box.
    QWidget* kind = lq::viewWithTag(layout->sheetView(QStringLiteral("vornbox")), 1109);
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("vornbox"));
    EXPECT_TRUE(kind->isHidden());
    // With no box to select, showing the vornbox sheet leaves the canvas selection empty.
    EXPECT_EQ(canvas().currentSelectedObject(), nullptr);

    // The boxes are added after the page is shown. The sheet only picks them up when it comes to
    // the front again.
    const auto first = sheet->addVornBox();
    const auto second = sheet->addVornBox();
    // The sheet fits itself to the box when the selection fills it and again
    // when the sheet comes to the front.
    const QStringList calls = {QStringLiteral("setSelectedObject: Vorn Box"), QStringLiteral("correctVornBoxUI: Vorn Box"),
                               QStringLiteral("correctVornBoxUI: Vorn Box")};
    // Switching to the page sheet and draining the recorded calls makes the next expectation count
    // only the return to the vornbox sheet.
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("page"));
    layout->taken();
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("vornbox"));
    EXPECT_FALSE(kind->isHidden());
    EXPECT_EQ(layout->taken(), calls);
    // With no current widget set on the template, the first box added is the one selected.
    EXPECT_EQ(canvas().currentSelectedObject(), first);

    // The template's current widget wins over the first box.
    sheet->setCurrentWidget(second->UUID());
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("page"));
    layout->taken();
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("vornbox"));
    EXPECT_EQ(layout->taken(), calls);
    EXPECT_EQ(canvas().currentSelectedObject(), second);
}

TEST_F(LayoutControllerTest, PagesWrapAroundAndAPicturePreviewReturnsToItsPage)
{
    const auto home = page(QStringLiteral("Home"));
    const auto about = page(QStringLiteral("About"));
    show(about);
    // About is the page shown, and the second navigation pop-up lists all three starter pages.
    EXPECT_EQ(layout->pageNavigation().webPage()->currentText(), QStringLiteral("About"));
    EXPECT_EQ(layout->pageNavigation().webPage2()->count(), 3);

    // The order is Home, Photos, About (index 1 is Photos further down). So the next page after
    // About, the last one, wraps to Home, and the window's current object follows.
    layout->pageNavigation().nextPage();
    EXPECT_EQ(layout->getAlbum(), home);
    EXPECT_EQ(window->currentObject(), home);
    EXPECT_EQ(layout->pageNavigation().webPage2()->currentText(), QStringLiteral("Home"));
    // Going back from Home, the first page, wraps to About.
    layout->pageNavigation().prevPage();
    EXPECT_EQ(layout->getAlbum(), about);

    // During a picture preview the previous page is the same page.
    show(about, 2);
    EXPECT_EQ(layout->globalIndex(), 2);
    EXPECT_EQ(document.globalIndex(), 2);
    // From a picture preview, the previous page is About itself with the preview ended, so the
    // global index returns to -1.
    layout->pageNavigation().prevPage();
    EXPECT_EQ(layout->getAlbum(), about);
    EXPECT_EQ(layout->globalIndex(), -1);

    layout->pageNavigation().webPage()->setCurrentIndex(1);
    // Picking index 1 in the pop-up only takes effect through selectPage, which moves to Photos.
    layout->pageNavigation().selectPage(layout->pageNavigation().webPage());
    EXPECT_EQ(layout->getAlbum(), page(QStringLiteral("Photos")));
    layout->pageNavigation().homePage();
    EXPECT_EQ(layout->getAlbum(), home);
    // After the home page is shown, the status line carries a fixed hint.
    EXPECT_EQ(layout->pageNavigation().statusLine()->text(), QStringLiteral("Control + Click to Edit Photos"));
}

TEST_F(LayoutControllerTest, ThePayPalSheetsInnerTabShowsTheTemplatesSlideshowViewOrItsPageView)
{
    const auto photos = page(QStringLiteral("Photos"));
    ASSERT_NE(addPhoto(*photos, QStringLiteral("sea.jpg"), Qt::darkCyan), nullptr);
    XmlStyleSheet* sheet = photos->getTemplate().get();
    setVisible(*sheet, "Photo Album", true);
    // Both the album and the slideshow are shown, and a click on a photo goes to the slideshow
    // page. The inner tab's slideshow item switches the template's view on these settings.
    setVisible(*sheet, "Slideshow", true);
    XmlWebPhotoAlbum::cast(sheet->getElementWithName(QStringLiteral("Photo Album")).get())
        ->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::SlideshowPage);
    showTab(QStringLiteral("layout"));
    show(photos);
    ASSERT_FALSE(document.testMode());
    // The template starts on the page view. Every switch below is measured from this state.
    ASSERT_EQ(sheet->view(), XmlStyleSheet::View::Page);
    ASSERT_GE(layout->tabview()->indexOfTabViewItemWithIdentifier(QStringLiteral("paypal")), 0);
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("paypal"));

    // Back and forth: the slideshow's captions show on the slideshow view.
    for (const char* inner : {"slideshow", "thumbnail", "slideshow", "thumbnail"}) {
        layout->payPalSheet().payPalTabView()->selectTabViewItemWithIdentifier(QLatin1String(inner));
        const bool slideshow = QLatin1String(inner) == QLatin1String("slideshow");
        EXPECT_EQ(sheet->view(), slideshow ? XmlStyleSheet::View::Slideshow : XmlStyleSheet::View::Page) << inner;
    }
    // Coming to the sheet with its slideshow item in front shows the slideshow view too.
    layout->payPalSheet().payPalTabView()->selectTabViewItemWithIdentifier(QStringLiteral("slideshow"));
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("page"));
    // Leaving the "paypal" sheet returns the template to the page view.
    EXPECT_EQ(sheet->view(), XmlStyleSheet::View::Page);
    layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("paypal"));
    // Coming back restores the slideshow view from the inner item still in front.
    EXPECT_EQ(sheet->view(), XmlStyleSheet::View::Slideshow);
}

TEST_F(LayoutControllerTest, APageThatSharesTheTemplateKeepsItsPictureAndItsRunningSlideshow)
{
    const auto photos = page(QStringLiteral("Photos"));
    // Two photos are added so that the running slideshow has a next slide to wait for.
    for (const auto& [name, colour] : {std::pair {"sea.jpg", QColor(Qt::darkCyan)}, std::pair {"sky.jpg", QColor(Qt::darkBlue)}})
        ASSERT_NE(addPhoto(*photos, QLatin1String(name), colour), nullptr);
    // The test keeps its own shared pointer so that the template outlives every switch between
    // pages.
    const std::shared_ptr<XmlStyleSheet> shared = photos->getTemplate();
    // The album's thumbnails play in the page's slideshow.
    setVisible(*shared, "Photo Album", true);
    setVisible(*shared, "Slideshow", true);
    XmlWebPhotoAlbum::cast(shared->getElementWithName(QStringLiteral("Photo Album")).get())
        ->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::SlideshowElement);
    auto* slideshow = XmlSlideshow::cast(shared->getElementWithName(QStringLiteral("Slideshow")).get());
    ASSERT_NE(slideshow, nullptr);
    slideshow->settings().setAutoStart(true);
    // The template's own picture, from a real PNG file.
    const QString picture = work.filePath(QStringLiteral("paper.png"));
    // A real encoded PNG is written into the work folder, because the template's picture is loaded
    // from a file.
    writeAll(picture, encoded(solid(64, 48, Qt::yellow), "PNG"));
    ASSERT_TRUE(shared->image()->setNewImageFromFile(picture));
    // A second page with the same template, and its own photo.
    auto trips = XmlAlbum::create();
    trips->setName(QStringLiteral("Trips"));
    home().addChild(trips);
    // Trips gets the very same template object, so moving from Photos to Trips does not change
    // templates.
    trips->setTemplate(shared.get());
    ASSERT_NE(addPhoto(*trips, QStringLiteral("hill.jpg"), Qt::darkGreen), nullptr);
    const auto about = page(QStringLiteral("About"));
    // About must have another template, or showing it would not release anything.
    ASSERT_NE(about->getTemplate(), shared);

    show(photos);
    showTab(QStringLiteral("preview"));
    ASSERT_TRUE(document.testMode());
    // Showing the page in the preview tab makes the picture's backstore count positive. Its value
    // is kept to compare against after each switch.
    const int held = shared->image()->backstore();
    ASSERT_GT(held, 0);
    // The slideshow plays: its wait for the next slide has begun.
    ASSERT_TRUE(processEventsUntil([&] { return slideshow->waitTime() > 0; }));

    // Moving to a page with the same template keeps the count, the picture and the running
    // slideshow untouched.
    show(trips);
    EXPECT_EQ(layout->getAlbum(), trips);
    EXPECT_EQ(shared->image()->backstore(), held);
    EXPECT_TRUE(slideshow->playingSlides());
    EXPECT_GT(slideshow->waitTime(), 0);
    EXPECT_FALSE(shared->image()->image()->image().isNull());

    // A page of another template lets them go.
    show(about);
    // A page of another template drops the count by exactly one and stops the slideshow, bringing
    // its wait back to 0.
    EXPECT_EQ(shared->image()->backstore(), held - 1);
    EXPECT_FALSE(slideshow->playingSlides());
    EXPECT_EQ(slideshow->waitTime(), 0);
}

TEST_F(LayoutControllerTest, WhatNamesNoPageChangesNothing)
{
    const auto about = page(QStringLiteral("About"));
    show(about);
    const auto shownTemplate = layout->getTemplate();
    // The album is destroyed at once, so its UUID names nothing in the document.
    auto stray = XmlAlbum::create();
    const QString gone = stray->UUID();
    stray.reset();
    // Three identifiers name no page: one whose album is gone, the theme's, and the empty string.
    // Each is given index 3, and none may change the page or the template or start a preview.
    for (const QString& uuid : {gone, document.theme()->UUID(), QString()}) {
        layout->setPreviewPageIndex(uuid, 3);
        EXPECT_EQ(layout->getAlbum(), about);
        EXPECT_EQ(layout->getTemplate(), shownTemplate);
        EXPECT_EQ(layout->globalIndex(), -1);
    }
    // A template that does not resolve leaves the page its own.
    layout->setPageWithTemplate(about->UUID(), gone);
    EXPECT_EQ(about->getTemplate(), shownTemplate);
}

TEST_F(LayoutControllerTest, AnExternalLinkPageLeavesTheSheetsAsTheyWere)
{
    const auto about = page(QStringLiteral("About"));
    show(about);
    const QStringList before = sheetTabs(*layout->tabview());
    const auto photos = page(QStringLiteral("Photos"));
    photos->setExternalLink(QStringLiteral("http://example.org/"));
    photos->setIsExternalLink(true);
    show(photos);
    // A page that is an external link has no template. The sheets keep the set About gave them,
    // while the element tables and the canvas tracking are emptied.
    EXPECT_EQ(layout->getTemplate(), nullptr);
    EXPECT_EQ(sheetTabs(*layout->tabview()), before);
    EXPECT_EQ(layout->elementTables().numberElements(), 0);
    EXPECT_TRUE(layout->elementTables().visibleElements().isEmpty());
    EXPECT_EQ(canvas().trackingData().numberTracking(), 0);
}

TEST_F(LayoutControllerTest, AddTemplateCopiesTheTemplateUnderThePagesName)
{
    const auto photos = page(QStringLiteral("Photos"));
    show(photos);
    const std::shared_ptr<XmlStyleSheet> original = layout->getTemplate();
    const int templates = document.theme()->numberChildren();
    // The change count is cleared so that the edited flag checked below can come only from adding
    // the template.
    document.clearChangeCount();

    layout->templateSelector().addTemplate();
    ASSERT_EQ(document.theme()->numberChildren(), templates + 1);
    // The copy is appended, so it sits at the old child count. With two templates before, it is
    // the child at index 2.
    const auto copy = std::dynamic_pointer_cast<XmlStyleSheet>(document.theme()->childAtIndex(templates));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), QStringLiteral("Photos"));
    EXPECT_NE(copy, original);
    // The copy gets its own sequence number, and the page's template number switches to it.
    EXPECT_NE(copy->templateSeqNum(), original->templateSeqNum());
    EXPECT_EQ(copy->numberChildren(), original->numberChildren());
    // The copy is the page's template at once, and the one shown and listed.
    EXPECT_EQ(photos->getTemplate(), copy);
    EXPECT_EQ(photos->templateNum(), copy->templateSeqNum());
    EXPECT_EQ(layout->getTemplate(), copy);
    EXPECT_EQ(selectedTemplateName(), QStringLiteral("Photos"));
    // The template list shows one more row at once.
    EXPECT_EQ(layout->templateList()->adaptor()->rowCount(), templates + 1);
    EXPECT_TRUE(document.isDocumentEdited());

    // Choosing a template in the list gives it to the page.
    const auto textPage = templateNamed(QStringLiteral("Text Page"));
    const QModelIndex row = layout->templateList()->adaptor()->indexForItem(textPage);
    // Setting the current index alone assigns the template to the page. No other call is made.
    layout->templateList()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(photos->getTemplate().get(), textPage);
    EXPECT_EQ(layout->getTemplate().get(), textPage);
    // Templates are leaves in the list, and only the theme above them expands.
    EXPECT_FALSE(layout->templateSelector().outlineViewIsItemExpandable(textPage));
    EXPECT_TRUE(layout->templateSelector().outlineViewIsItemExpandable(document.theme()));
}

TEST_F(LayoutControllerTest, TheElementListCountsTheEnabledElements)
{
    const auto about = page(QStringLiteral("About"));
    show(about);
    const std::shared_ptr<XmlStyleSheet> sheet = layout->getTemplate();
    QList<XmlCSS*> enabled;
    // Counts only the enabled CSS children, in the template's order. The element table is expected
    // to index exactly these.
    for (const auto& element : sheet->childrenOfType<XmlCSS>()) {
        if (element->enabled())
            enabled.append(element.get());
    }
    ASSERT_GE(enabled.size(), 3);
    for (int index = 0; index < enabled.size(); ++index) {
        EXPECT_EQ(layout->elementTables().getElementAtIndex(index).get(), enabled[index]) << index;
        EXPECT_EQ(layout->elementTables().getIndexForElement(enabled[index]), index);
    }
    // One past the last index gives no element, and an element outside the list gives -1.
    EXPECT_EQ(layout->elementTables().getElementAtIndex(int(enabled.size())), nullptr);
    EXPECT_EQ(layout->elementTables().getIndexForElement(document.theme()), -1);
    // An index past the end still reports the element as visible.
    EXPECT_TRUE(layout->elementTables().getVisibilityOfElementAtIndex(int(enabled.size())));

    const int masthead = layout->elementTables().getIndexForElement(sheet->getElementWithName(QStringLiteral("Masthead")).get());
    ASSERT_GE(masthead, 0);
    // Hiding the masthead through the table removes its sheet, and showing it again brings the
    // sheet back.
    layout->elementTables().setVisibilityOfElementAtIndexVisible(masthead, false);
    EXPECT_FALSE(layout->elementTables().getVisibilityOfElementAtIndex(masthead));
    EXPECT_FALSE(sheetTabs(*layout->tabview()).contains(QStringLiteral("masthead")));
    layout->elementTables().setVisibilityOfElementAtIndexVisible(masthead, true);
    EXPECT_TRUE(sheetTabs(*layout->tabview()).contains(QStringLiteral("masthead")));
}

TEST_F(LayoutControllerTest, TheTemplateButtonsOpenTheDeleteAndCopySheetsForTheListedTemplate)
{
    const auto photos = page(QStringLiteral("Photos"));
    show(photos);
    const std::shared_ptr<XmlStyleSheet> shown = layout->getTemplate();
    QString source;
    QString offered;
    // Each dialog opened as a sheet is inspected, then closed with Escape, so neither copying nor
    // deleting takes place.
    modal.state->sheetAnswer = [&](QDialog* sheet) {
        if (auto* copying = dynamic_cast<CopyElements*>(sheet)) {
            // "Page Settings" stands for the chosen template itself.
            const XmlBasePtr settings = copying->elementList()->rootElement()->firstChild();
            // The first child of the copy list stands for the chosen template. Its envelope's UUID
            // is the template the dialog copies from, or empty when the list has no child.
            source = settings ? XmlEnvelop::cast(settings.get())->xmlUUID() : QString();
        } else if (auto* deleting = dynamic_cast<DeleteTemplates*>(sheet)) {
            // The count is kept as a string, so an empty value means the delete dialog never
            // opened, while "0" means it opened with nothing to offer.
            offered = QString::number(deleting->deleteList()->rootElement()->numberChildren());
        }
        return pressKey(sheet, Qt::Key_Escape);
    };
    QWidget* page = layout->layoutPage();
    ASSERT_NE(buttonTitled(page, QStringLiteral("Copy…")), nullptr);
    buttonTitled(page, QStringLiteral("Copy…"))->click();
    EXPECT_EQ(source, shown->UUID());
    // Every template of the starter site is in use.
    buttonTitled(page, QStringLiteral("Delete…"))->click();
    // The delete dialog opens but offers no template.
    EXPECT_EQ(offered, QStringLiteral("0"));
}

} // namespace
