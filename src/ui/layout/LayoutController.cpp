/*
 * Drives the layout and preview tabs of a document window. It owns the inspector's sheets, border
 * panel, element tables, template selector, canvas helper and page navigation, each made with a
 * reference back to it. The current page and template are kept as UUID strings and resolved on
 * every use, so an object that has gone away reads as null. Choosing a page records page and
 * template, hands animations and backstore from the old template to the new one, then activateTab
 * refreshes the status, element tables, layout, sheet tabs and canvas mode. Rebuilding tabs sets
 * _tabfalsealarm and _focusKept through scoped rollbacks, so selection signals raised meanwhile do
 * nothing and keyboard focus stays put.
 */
#include "ui/layout/LayoutController.h"

#include "ui/app/CopyElements.h"
#include "ui/app/DeleteTemplates.h"
#include "ui/app/MyDocumentWindow.h"
#include "document/MyDocument.h"
#include "ui/editors/text/QZTextEditor.h"
#include "elements/XmlVornBox.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "ui/layout/AlbumDialogs.h"
#include "ui/layout/BorderPanel.h"
#include "ui/layout/BoxSheet.h"
#include "ui/layout/CanvasController.h"
#include "ui/layout/ContentSheet.h"
#include "ui/layout/ElementTables.h"
#include "ui/layout/FooterSheet.h"
#include "ui/layout/MyScrollView.h"
#include "ui/layout/NavigationSheet.h"
#include "ui/layout/PageNavigation.h"
#include "ui/layout/PageSheet.h"
#include "ui/layout/PayPalSheet.h"
#include "ui/layout/PhotoAlbumSheet.h"
#include "ui/layout/QZLayoutView.h"
#include "ui/layout/SlideshowSheet.h"
#include "ui/layout/TemplateSelector.h"
#include "ui/layout/VornBoxSheet.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/DelayedCall.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/ItemModelAdaptor.h"
#include "ui/widgets/MyMatrix.h"
#include "ui/widgets/MyOutlineView.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/MyTableView.h"
#include "templates/XmlBoxModel.h"
#include "templates/XmlStyleSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

// The sheets of the inspector, in the order the tab view holds them.
const QStringList& sheetIdentifiers()
{
    // giveSheetsTheirViews walks this list in this order.
    static const QStringList identifiers = {
        QStringLiteral("page"), QStringLiteral("masthead"), QStringLiteral("footer"), QStringLiteral("pagetitle"),
        QStringLiteral("navigation"), QStringLiteral("content"), QStringLiteral("photoalbum"), QStringLiteral("slideshow"),
        QStringLiteral("borders"), QStringLiteral("vornbox"), QStringLiteral("paypal"),
    };
    return identifiers;
}

// An element sheet: the template element it edits and the hundreds of its
// controls' tags (its Properties button is N99, its Borders button N98).
struct ElementSheet {
    // Matched against the tab identifier.
    const char* identifier;
    // The template element's name, looked up with getElementWithName.
    const char* element;
    // For example, masthead's 2 gives tag 299 for its Properties button and 298 for its Borders
    // button.
    int hundreds;
};

constexpr ElementSheet elementSheets[] = {
    {"masthead", "Masthead", 2},
    {"footer", "Footer", 7},
    {"pagetitle", "Page Title", 8},
    {"navigation", "Navigation", 3},
    {"content", "Content", 4},
    {"photoalbum", "Photo Album", 5},
    {"slideshow", "Slideshow", 9},
};

// Returns null for sheets that edit no single element: page, borders, vornbox and paypal. Callers
// that dereference the result pass only identifiers found in the table.
const ElementSheet* elementSheet(const QString& identifier)
{
    for (const ElementSheet& sheet : elementSheets) {
        if (identifier == QLatin1String(sheet.identifier))
            return &sheet;
    }
    return nullptr;
}

void setButtonState(QWidget* view, int tag, bool on)
{
    // Does nothing when no control has the tag or the control is not a button.
    if (auto* button = qobject_cast<QAbstractButton*>(lq::viewWithTag(view, tag)))
        button->setChecked(on);
}

XmlStyleSheet::View viewFor(int globalIndex)
{
    // -1 means the page view. Any other index, 0 included, means the slideshow view.
    return globalIndex != -1 ? XmlStyleSheet::View::Slideshow : XmlStyleSheet::View::Page;
}

// The template shows its page view or its slideshow view, laid out again on the canvas.
void relayoutShown(QZLayoutView& canvas, XmlStyleSheet& sheet, XmlAlbum* page, bool slideshowView)
{
    sheet.setPageView(page, slideshowView ? XmlStyleSheet::View::Slideshow : XmlStyleSheet::View::Page);
    sheet.relayoutFlags(page, 0);
    canvas.update();
    // Fitting comes after the relayout, so the canvas fits the new size.
    canvas.fitMe();
}

} // namespace

LayoutController::LayoutController(MyDocumentWindow& window)
    : _window(window)
    , _pageSheet(std::make_unique<PageSheet>(*this))
    , _boxSheet(std::make_unique<BoxSheet>(*this))
    , _footerSheet(std::make_unique<FooterSheet>(*this))
    , _contentSheet(std::make_unique<ContentSheet>(*this))
    , _navigationSheet(std::make_unique<NavigationSheet>(*this))
    , _photoAlbumSheet(std::make_unique<PhotoAlbumSheet>(*this))
    , _albumDialogs(std::make_unique<AlbumDialogs>(*this))
    , _slideshowSheet(std::make_unique<SlideshowSheet>(*this))
    , _payPalSheet(std::make_unique<PayPalSheet>(*this))
    , _vornBoxSheet(std::make_unique<VornBoxSheet>(*this))
    , _borderPanel(std::make_unique<BorderPanel>(*this))
    , _templateSelector(std::make_unique<TemplateSelector>(*this))
    , _elementTables(std::make_unique<ElementTables>(*this))
    , _canvas(std::make_unique<CanvasController>(*this))
    , _pages(std::make_unique<PageNavigation>(*this))
{
    // `_layoutView` is made before the pages and sheets are built. The tab view gets the two pages
    // only once they exist, and the selector then makes the document's default template current.
    lq::uiFrame(this, "awakeFromNib", [&] {
        _layoutView = new QZLayoutView(*this, document());
        buildLayoutPage();
        buildPreviewPage();
        buildSheets();
        _canvas->scrollLayoutView()->enableRulers();
        // The canvas starts in the mode activateTab uses outside test mode.
        _canvas->showCanvas(false);
        _window.tabView()->setViewOfItem(QStringLiteral("layout"), _layoutPage);
        _window.tabView()->setViewOfItem(QStringLiteral("preview"), _previewPage);
        updateTemplateSelector();
    });
}

LayoutController::~LayoutController()
{
    // A refused number's correction waits no longer.
    lq::cancelAll(this);
    // Tabs and rows going away with their views are nobody's choice.
    for (QObject* sender : std::initializer_list<QObject*> {_tabview, _payPalSheet->payPalTabView(), _pages->webPage(), _pages->webPage2(),
             templateList() ? templateList()->selectionModel() : nullptr}) {
        // Senders that do not exist are skipped.
        if (sender)
            disconnect(sender, nullptr, this, nullptr);
    }
    // The Vorn Box's text editor lets its view go before the view goes.
    if (QZTextEditor* text = _vornBoxSheet->vornBoxText())
        text->setCtv(nullptr);
    // The pages hold the canvas and the template list, which ask this
    // controller and its list source: they go first.
    delete _layoutPage.data();
    delete _previewPage.data();
    // `_sheetHolder` parents the sheet views lent out of the tabs, so they go with it.
    delete _sheetHolder;
}

MyDocument& LayoutController::document() const
{
    return _window.document();
}

// --- What the page elements ask, through the document ------------------------------------------------

void LayoutController::addTrackingDataForObjectDataRect(const QString& uuid, const QString& data, const lq::Rect& rect)
{
    // The tracking calls forward to the canvas view: areas of the page that answer the pointer,
    // kept by object UUID.
    _layoutView->addTrackingDataForObjectDataRect(uuid, data, rect);
}

void LayoutController::clearTrackingDataForObject(const QString& uuid)
{
    _layoutView->clearTrackingDataForObject(uuid);
}

void LayoutController::clearTrackingData()
{
    _layoutView->clearTrackingData();
}

void LayoutController::redisplayRect(const lq::Rect& rect)
{
    // Any rectangle, the empty one too, repaints the whole canvas.
    _layoutView->redisplayRect(rect);
    // The page status line is refreshed after every repaint request.
    _pages->displayStatusString();
}

lq::PreviewView* LayoutController::getWidgetView(int number)
{
    return _layoutView->getWidgetView(number);
}

void LayoutController::layoutViewSelectedObjectRefresh()
{
    _layoutView->selectedObjectRefresh();
}

void LayoutController::enableRTL(int flag)
{
    // Nonzero turns right-to-left on. Nothing happens while the Vorn Box sheet has no text editor.
    if (QZTextEditor* text = _vornBoxSheet->vornBoxText())
        text->enableRTL(flag != 0);
}

void LayoutController::refreshEditor()
{
    // Same as relayoutSheet.
    relayoutSheet();
}

void LayoutController::saveEdits()
{
    lq::uiFrame(this, "saveEdits", [&] {
        // A field of the inspector being typed in gives its text now, as
        // leaving it would; the selection, its sheet and the keyboard focus
        // stay, so that what the user types next goes on into the field.
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // Only a modified field inside the layout page counts. Clearing the flag before emitting
        // marks its text as already given.
        if (field && field->isModified() && _layoutPage && _layoutPage->isAncestorOf(field)) {
            field->setModified(false);
            Q_EMIT field->editingFinished();
        }
    });
}

void LayoutController::focusCanvas()
{
    _layoutView->setFocus(Qt::OtherFocusReason);
}

// --- Pages and templates ---------------------------------------------------------------------------------

std::shared_ptr<XmlAlbum> LayoutController::getAlbum()
{
    // Null when the UUID names nothing or names something that is not an album.
    return std::dynamic_pointer_cast<XmlAlbum>(XmlBase::UUID(_currentAlbum));
}

std::shared_ptr<XmlStyleSheet> LayoutController::currentTemplate() const
{
    return std::dynamic_pointer_cast<XmlStyleSheet>(XmlBase::UUID(_currentTemplate));
}

std::shared_ptr<XmlStyleSheet> LayoutController::getTemplate()
{
    const std::shared_ptr<XmlAlbum> page = getAlbum();
    // A page that is an external link has no template here, although currentTemplate still
    // resolves. Callers going through getTemplate then show no tabs and no element rows.
    if (page && page->isExternalLink())
        return nullptr;
    return currentTemplate();
}

void LayoutController::switchTemplate(XmlStyleSheet* from, XmlStyleSheet* to, bool differ)
{
    // With `differ` false nothing happens. The new template is loaded and started before the old
    // one is stopped and released, and when from equals to it is only loaded and started.
    if (!differ)
        return;
    if (to) {
        to->loadBackstore(this);
        to->startAnimations();
    }
    if (from && from != to) {
        from->stopAnimations();
        from->releaseBackstore(this);
    }
}

void LayoutController::setPreviewPageIndex(const QString& uuid, int index)
{
    lq::uiFrame(this, "setPreviewPage:index:", [&] {
        const std::shared_ptr<XmlAlbum> page = std::dynamic_pointer_cast<XmlAlbum>(XmlBase::UUID(uuid));
        // An unknown page leaves page, template and view as they were.
        if (!page)
            return;
        _currentAlbum = uuid;
        _window.setCurrentObject(page.get());

        const std::shared_ptr<XmlStyleSheet> shown = page->getTemplate();
        const std::shared_ptr<XmlStyleSheet> before = currentTemplate();
        // Another template object is another template, even under the same
        // number: a revert or a new theme replaces the templates whole.
        switchTemplate(before.get(), shown.get(), shown != before);
        _currentTemplate = shown ? shown->UUID() : QString();
        _templateSelector->selectTemplateInList(shown.get());
        // The index chooses the view: -1 shows the page view, anything else the slideshow view
        // (see viewFor).
        _globalIndex = index;
        activateTab(document().testMode());
    });
}

void LayoutController::setPageWithTemplate(const QString& pageUUID, const QString& sheetUUID)
{
    lq::uiFrame(this, "setPage:withTemplate:", [&] {
        const std::shared_ptr<XmlAlbum> page = std::dynamic_pointer_cast<XmlAlbum>(XmlBase::UUID(pageUUID));
        const std::shared_ptr<XmlStyleSheet> chosen = std::dynamic_pointer_cast<XmlStyleSheet>(XmlBase::UUID(sheetUUID));
        // A page never loses its template to a name that resolves to nothing.
        if (!page || !chosen)
            return;
        const std::shared_ptr<XmlStyleSheet> before = currentTemplate();
        // Here templates are compared by UUID; setPreviewPageIndex compares the objects.
        switchTemplate(before.get(), chosen.get(), chosen->UUID() != _currentTemplate);
        _currentTemplate = chosen->UUID();
        _templateSelector->selectTemplateInList(chosen.get());
        _currentAlbum = pageUUID;
        _window.setCurrentObject(page.get());
        // A chosen template always opens in the page view.
        _globalIndex = -1;
        page->setTemplate(chosen.get());
        activateTab(document().testMode());
    });
}

// Uses the page's own template, not getTemplate. In test mode the view for `_globalIndex` is
// applied again before the relayout.
void LayoutController::relayoutSheet()
{
    lq::uiFrame(this, "relayoutSheet", [&] {
        const std::shared_ptr<XmlAlbum> page = getAlbum();
        if (!page)
            return;
        const std::shared_ptr<XmlStyleSheet> sheet = page->getTemplate();
        if (!sheet)
            return;
        if (document().testMode())
            sheet->setPageView(page.get(), viewFor(_globalIndex));
        sheet->relayoutFlags(page.get(), 0);
        _layoutView->updateBrowserViews();
        _layoutView->fitMe();
        _layoutView->update();
    });
}

void LayoutController::activateTab(bool testMode)
{
    lq::modelFrame(this, "activateTab:", [&] {
        const std::shared_ptr<XmlStyleSheet> sheet = getTemplate();
        const std::shared_ptr<XmlAlbum> page = getAlbum();
        _pages->displayStatusString();
        _pages->fillWebPages();
        // setPageView returns the row count of the page element list. Both tables are refilled
        // before the layout runs.
        const int number = sheet ? sheet->setPageView(page.get(), viewFor(_globalIndex)) : 0;
        _elementTables->setShownElements(number, sheet ? sheet->visibleElements() : QStringList());
        _elementTables->reloadElementTables();
        if (sheet) {
            sheet->relayoutFlags(page.get(), 0);
        } else {
            // Nothing is laid out for a page without a template: the areas
            // of the page shown before must not answer the pointer.
            clearTrackingData();
        }
        // Tabs are rebuilt for the template's visible elements, then the selected tab is chosen
        // again. That call returns at once in test mode or while `_tabfalsealarm` is set.
        removeAllTabs();
        // The sheet shown anew; the keyboard focus stays where the user has it.
        {
            const QScopedValueRollback<bool> keep(_focusKept, true);
            tabViewDidSelectTabViewItem(_tabview, _tabview->selectedIdentifier());
        }
        // Test mode shows the canvas and runs the template's animations; otherwise they stop.
        if (testMode) {
            _canvas->showCanvas(true);
            _layoutView->setTestMode(true);
            if (sheet)
                sheet->startAnimations();
        } else {
            _canvas->showCanvas(false);
            _layoutView->setTestMode(false);
            if (sheet)
                sheet->stopAnimations();
        }
        _layoutView->updateBrowserViews();
        _layoutView->update();
        _layoutView->fitMe();
        compactUI(false);
    });
}

// --- Page navigation ---------------------------------------------------------------------------------------

// --- Template selector ----------------------------------------------------------------------------------------

void LayoutController::updateTemplateSelector()
{
    lq::uiFrame(this, "updateTemplateSelector", [&] {
        _templateSelector->showTheme(document().theme());
        XmlStyleSheet* first = document().defaultTemplate();
        // Without a default template only the theme's list is shown and the current template
        // stays.
        if (!first)
            return;
        _currentTemplate = first->UUID();
        // The default template opens in the page view.
        _globalIndex = -1;
        first->loadBackstore(this);
        _templateSelector->selectTemplateInList(first);
    });
}

void LayoutController::showThemesTemplates()
{
    lq::uiFrame(this, "showThemesTemplates", [&] {
        _templateSelector->showTheme(document().theme());
        // The row of the page's template is chosen again in the longer list.
        _templateSelector->selectTemplateInList(currentTemplate().get());
    });
}

// --- The template's elements ---------------------------------------------------------------------------------

// --- Sheets ---------------------------------------------------------------------------------------------------------

QWidget* LayoutController::sheetView(const QString& identifier) const
{
    const auto found = _sheetViews.find(identifier);
    // Null for an identifier with no sheet view.
    return found == _sheetViews.end() ? nullptr : found->second.data();
}

void LayoutController::showSheetTab(const QString& identifier, bool shown)
{
    const bool showing = _tabview->indexOfTabViewItemWithIdentifier(identifier) >= 0;
    if (shown && !showing) {
        // Inserting can select the new tab, and that selection is ignored. Removal is not quieted.
        const QScopedValueRollback<bool> quiet(_tabfalsealarm, true);
        _tabview->insertTabViewItem(identifier, _tabview->count());
    } else if (!shown && showing) {
        _tabview->removeTabViewItem(identifier);
    }
}

void LayoutController::removeAllTabs()
{
    // Shows rather than removes. Page and vornbox are always present, and each element sheet
    // appears while its element's base visibility is on. A template showing only Masthead and
    // Photo Album gives page, vornbox, masthead, photoalbum and paypal. With no template the tabs
    // stay as they are.
    lq::uiFrame(this, "removeAllTabs", [&] {
        const std::shared_ptr<XmlStyleSheet> sheet = getTemplate();
        if (!sheet)
            return;
        // While the sheets are rebuilt, choosing a sheet means nothing.
        const QScopedValueRollback<bool> quiet(_tabfalsealarm, true);
        const auto shows = [&](const char* element) {
            XmlCSS* found = XmlCSS::cast(sheet->getElementWithName(QLatin1String(element)).get());
            return found && found->baseVisibility();
        };
        QStringList sheets { QStringLiteral("page"), QStringLiteral("vornbox") };
        for (const char* identifier : {"content", "masthead", "footer", "pagetitle", "navigation"}) {
            if (shows(elementSheet(QLatin1String(identifier))->element))
                sheets.append(QLatin1String(identifier));
        }
        const bool album = shows("Photo Album");
        const bool slideshow = shows("Slideshow");
        if (album)
            sheets.append(QStringLiteral("photoalbum"));
        if (slideshow)
            sheets.append(QStringLiteral("slideshow"));
        // The paypal tab needs an album or a slideshow.
        if (album || slideshow)
            sheets.append(QStringLiteral("paypal"));
        // The sheets a page shows already stay in their tabs: a tab taken
        // out and put back lays its whole sheet out again.
        _tabview->showTabViewItems(sheets);
        // The background box comes back for every sheet; selectSheetElement hides it again for
        // content and photo album.
        _borderPanel->backgroundBox()->show();
        albumOptionsSet();
    });
}

void LayoutController::giveSheetsTheirViews()
{
    for (const QString& identifier : sheetIdentifiers()) {
        QWidget* own = sheetView(identifier);
        // The borders view is lent into other sheets' tabs in border mode, so it has no tab of its
        // own to take back.
        if (!own || identifier == u"borders")
            continue;
        // A view handed back by the tab is reparented to the holder rather than left parentless.
        if (QWidget* lent = _tabview->swapViewOfItem(identifier, own))
            lent->setParent(_sheetHolder);
    }
}


void LayoutController::tabViewDidSelectTabViewItem(MyTabView* tabs, const QString& identifier)
{
    lq::uiFrame(this, "tabView:didSelectTabViewItem:", [&] {
        if (_tabfalsealarm || document().testMode())
            return;
        const std::shared_ptr<XmlStyleSheet> sheet = getTemplate();
        if (!sheet)
            return;
        const std::shared_ptr<XmlAlbum> page = getAlbum();
        // Tabs of another view only select the canvas object's sheet. Inside the PayPal sheet, the
        // slideshow tab switches to the slideshow view and the others switch back only when the
        // view is not already the page.
        if (tabs != _tabview) {
            setSelectedObject(XmlBoxModel::cast(_layoutView->currentSelectedObject().get()));
            if (tabs == _payPalSheet->payPalTabView()) {
                if (identifier == u"slideshow")
                    relayoutShown(*_layoutView, *sheet, page.get(), true);
                else if (sheet->view() != XmlStyleSheet::View::Page)
                    relayoutShown(*_layoutView, *sheet, page.get(), false);
                albumOptionsSet();
            }
            return;
        }
        // The sheets get their own views back before any border-mode swap below.
        giveSheetsTheirViews();
        // The slideshow view is shown for the slideshow tab, or for the paypal tab while its own
        // slideshow tab is selected. Otherwise the view changes back only when needed, avoiding a
        // needless relayout.
        const bool slideshowView = identifier == u"slideshow"
            || (identifier == u"paypal" && _payPalSheet->payPalTabView()->selectedIdentifier() == u"slideshow");
        if (slideshowView)
            relayoutShown(*_layoutView, *sheet, page.get(), true);
        else if (sheet->view() != XmlStyleSheet::View::Page)
            relayoutShown(*_layoutView, *sheet, page.get(), false);

        if (identifier == u"page" || identifier == u"picture")
            _layoutView->setCurrentSelectedObject(nullptr);
        else if (elementSheet(identifier))
            selectSheetElement(identifier, *sheet, page.get());
        else if (identifier == u"vornbox")
            selectVornBoxSheet(*sheet);
        // The sheet the user chose: the arrow keys move its element.
        if (!_focusKept)
            _layoutView->setFocus();
        _layoutView->update();
    });
}

void LayoutController::selectSheetElement(const QString& identifier, XmlStyleSheet& sheet, XmlAlbum*)
{
    // Callers reach this only after elementSheet found the identifier.
    const ElementSheet& kind = *elementSheet(identifier);
    if (identifier == u"slideshow")
        _slideshowSheet->slideVisible()->setHidden(sheet.view() == XmlStyleSheet::View::Page);
    const XmlBasePtr element = sheet.getElementWithName(QLatin1String(kind.element));
    if (!element)
        return;
    _layoutView->setCurrentSelectedObject(XmlCSS::cast(element.get()));
    // In border mode the borders panel takes this tab, and the sheet's own view waits in the
    // holder.
    if (_borderMode) {
        if (QWidget* own = _tabview->swapViewOfItem(identifier, _bordersTabView))
            own->setParent(_sheetHolder);
        _borderPanel->showFor(identifier);
        return;
    }
    QWidget* own = sheetView(identifier);
    // Properties checked and Borders unchecked marks the sheet as showing properties.
    setButtonState(own, kind.hundreds * 100 + 99, true);
    setButtonState(own, kind.hundreds * 100 + 98, false);
    if (identifier == u"content" || identifier == u"photoalbum")
        _borderPanel->backgroundBox()->hide();
    if (identifier == u"photoalbum") {
        const XmlWebPhotoAlbum* album = XmlWebPhotoAlbum::cast(element.get());
        // The sheet shows either the free-style controls or the thumbnail controls, never both.
        const bool freeStyle = album && album->afterDescription() == 2;
        _photoAlbumSheet->paFreeStyle()->setVisible(freeStyle);
        _photoAlbumSheet->paThumbnail()->setVisible(!freeStyle);
    }
}

void LayoutController::selectVornBoxSheet(XmlStyleSheet& sheet)
{
    QWidget* own = sheetView(QStringLiteral("vornbox"));
    const QList<std::shared_ptr<XmlVornBox>> boxes = sheet.getVornBoxes();
    // 1109 is InspectorTag::vornBoxKind.
    QWidget* kind = lq::viewWithTag(own, 1109);
    for (QWidget* control : {kind, _vornBoxSheet->vornBoxPosition(), static_cast<QWidget*>(_vornBoxSheet->vornBoxTab())}) {
        if (control)
            control->setVisible(!boxes.isEmpty());
    }
    // A template without Vorn Boxes hides the box controls and selects nothing.
    if (boxes.isEmpty())
        return;
    // The template's current widget is selected if it resolves; otherwise the first box. `box` is
    // null when the selected object is not a Vorn Box, and the sheet is then not fitted.
    XmlCSS* current = XmlCSS::cast(XmlBase::UUID(sheet.currentWidget()).get());
    XmlBoxModel* selected = _layoutView->setCurrentSelectedObject(current ? current : boxes.first().get());
    XmlVornBox* box = XmlVornBox::cast(selected);
    if (_borderMode) {
        if (QWidget* lent = _tabview->swapViewOfItem(QStringLiteral("vornbox"), _bordersTabView))
            lent->setParent(_sheetHolder);
        _borderPanel->showForVornBox(box);
        return;
    }
    // 1199 and 1198 are the Properties and Borders buttons of hundreds 11.
    setButtonState(own, 1199, true);
    setButtonState(own, 1198, false);
    if (box)
        correctVornBoxUI(box);
}

void LayoutController::correctVornBoxUI(XmlVornBox* box)
{
    _vornBoxSheet->fit(box);
}

void LayoutController::setBandB(XmlBoxModel* element)
{
    _borderPanel->fill(element);
}

MyOutlineView* LayoutController::templateList() const
{
    return _templateSelector->templateList();
}

// --- The canvas's delegate ----------------------------------------------------------------------------------

void LayoutController::moveSelectedObject(XmlBoxModel* element)
{
    // The selected element's geometry goes to its sheet's fields.
    lq::uiFrame(this, "moveSelectedObject:", [&] { _canvas->showGeometryOf(element); });
}

lq::Rect LayoutController::willMoveObjectRect(XmlCSS* element, const lq::Rect& rect)
{
    // The canvas helper returns the rectangle the element actually takes.
    return _canvas->moveObjectToRect(element, rect);
}

void LayoutController::doubleClickedObject(XmlBase* element)
{
    _canvas->openContentOf(element);
}

void LayoutController::compactUI(bool)
{
    // The argument is ignored; the canvas tools are always rearranged.
    _canvas->arrangeTools();
}
