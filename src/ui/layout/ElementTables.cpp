// The inspector's element tables: which elements the template shows on its
// pages and in its slideshow view, and its Vorn Boxes. The controller
// answers for every table, each question naming the table.
#include "ui/layout/ElementTables.h"

#include "ui/layout/InspectorTags.h"
#include "ui/layout/LayoutController.h"

#include "elements/XmlSlideshow.h"
#include "elements/XmlVornBox.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "model/site/XmlGroup.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/layout/ElementTableSource.h"
#include "ui/layout/QZLayoutView.h"
#include "model/site/XmlAlbum.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ItemModelAdaptor.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/TableColumn.h"
#include "templates/XmlStyleSheet.h"

#include <QHeaderView>
#include <QLayout>

namespace {

// Returns null when there is no template. QList::value gives a default, null pointer for any row
// outside the list, negative rows too, so every caller only has to test the result.
std::shared_ptr<XmlVornBox> vornBoxAt(const std::shared_ptr<XmlStyleSheet>& sheet, int row)
{
    return sheet ? sheet->getVornBoxes().value(row) : nullptr;
}

} // namespace

ElementTables::ElementTables(LayoutController& controller)
    : _controller(controller)
{
    // These names are the rows of any table that is none of the three: numberOfRowsInTableView
    // counts them and the "name" column shows them.
    _elementNames = {QStringLiteral("Page Background"), QStringLiteral("Text Contents"), QStringLiteral("Masthead"),
        QStringLiteral("Footer"), QStringLiteral("Page Title"), QStringLiteral("Navigation"), QStringLiteral("Photo Album"),
        QStringLiteral("Slideshow")};
}

ElementTables::~ElementTables() = default;

// Each call makes a new view and replaces the stored pointer for its kind. The data source tells
// tables apart only by comparing against these pointers, so only the latest view of a kind gets
// answers meant for that kind.
MyTableView* ElementTables::makeTable(Kind kind, QWidget* holder)
{
    // Each column is an identifier paired with its title. setUpElementTable makes "name" a text
    // column and every other identifier a checkbox.
    const QPair<QString, QString> shown {QStringLiteral("visible"), QStringLiteral("Show")};
    const QPair<QString, QString> name {QStringLiteral("name"), QStringLiteral("Element")};
    switch (kind) {
    case Kind::PageElements:
        _editElementList = new MyTableView(InspectorTag::elementList, holder);
        setUpElementTable(_editElementList, holder, {shown, name});
        return _editElementList;
    case Kind::SlideshowElements:
        _slideElementList = new MyTableView(0, holder);
        setUpElementTable(_slideElementList, holder, {shown, name});
        return _slideElementList;
    case Kind::VornBoxes:
        _vornBoxList = new MyTableView(1111, holder);
        setUpElementTable(_vornBoxList, holder,
            {{QStringLiteral("main"), QStringLiteral("Page")}, {QStringLiteral("slideshow"), QStringLiteral("Slideshow")},
                {QStringLiteral("name"), QStringLiteral("Name")}});
        return _vornBoxList;
    }
    // Reached only for a value outside the three kinds.
    return nullptr;
}

// The page list has exactly `number` rows, whatever the template holds. A row past the enabled
// children finds no element, so it shows an empty name and a tick (see
// getVisibilityOfElementAtIndex). The names feed the slideshow list, one row each.
void ElementTables::setShownElements(int number, const QStringList& visible)
{
    _numberElements = number;
    _visibleElements = visible;
}

int ElementTables::numberOfRowsInTableView(const MyTableView* table)
{
    return lq::uiFrame(&_controller, "numberOfRowsInTableView:", [&]() -> int {
        if (table == _editElementList)
            return _numberElements;
        if (table == _slideElementList)
            return int(_visibleElements.size());
        // With no template, or a page that is an external link, the Vorn Box list is empty.
        if (table == _vornBoxList) {
            const std::shared_ptr<XmlStyleSheet> sheet = _controller.getTemplate();
            return sheet ? int(sheet->getVornBoxes().size()) : 0;
        }
        return int(_elementNames.size());
    });
}

QVariant ElementTables::tableViewObjectValueForTableColumnRow(const MyTableView* table, const QString& column, int row)
{
    const QVariant value = lq::uiFrame(&_controller, "tableView:objectValueForTableColumn:row:", [&]() -> QVariant {
        // For the Vorn Box list, a row without a box shows an empty string in every column. The
        // checkbox columns give 0 or 1, and any other column gives the box's full name.
        if (table == _vornBoxList) {
            const std::shared_ptr<XmlVornBox> box = vornBoxAt(_controller.getTemplate(), row);
            if (!box)
                return QString();
            // "main" is whether the box shows on the pages, whichever view
            // the template shows: it is what a tick there changes.
            if (column == u"main")
                return int(box->baseVisibility());
            if (column == u"slideshow")
                return int(box->visibleInSlideshow());
            return box->fullname();
        }
        if (table == _editElementList) {
            if (column == u"name") {
                const XmlBasePtr element = getElementAtIndex(row);
                return element ? element->name() : QString();
            }
            // Any column other than "name" in the page list is the tick.
            return int(getVisibilityOfElementAtIndex(row));
        }
        if (table == _slideElementList) {
            const QString name = _visibleElements.value(row);
            if (column == u"name")
                return name;
            // The slideshow tick reads the template element with the row's name. No template, or
            // no element of that name, shows 0.
            const std::shared_ptr<XmlStyleSheet> sheet = _controller.getTemplate();
            const XmlCSS* element = sheet ? XmlCSS::cast(sheet->getElementWithName(name).get()) : nullptr;
            return int(element && element->visibleInSlideshow());
        }
        if (column == u"name")
            return _elementNames.value(row);
        return QString();
    });
    // Whatever comes back invalid is turned into an empty string, so the view always receives a
    // valid value.
    return value.isValid() ? value : QVariant(QString());
}

void ElementTables::tableViewSetObjectValueForTableColumnRow(const MyTableView* table, const QVariant& value,
                                                                 const QString& column, int row)
{
    lq::uiFrame(&_controller, "tableView:setObjectValue:forTableColumn:row:", [&] {
        // Any nonzero integer counts as ticked.
        const bool flag = value.toInt() != 0;
        const std::shared_ptr<XmlStyleSheet> sheet = _controller.getTemplate();
        if (table == _vornBoxList) {
            const std::shared_ptr<XmlVornBox> box = vornBoxAt(sheet, row);
            if (!box)
                return;
            // A rename changes no layout, so it returns before the relayout.
            if (column == u"name") {
                box->setFullname(value.toString());
                return;
            }
            // A column that is neither "main" nor "slideshow" changes nothing and skips the
            // relayout. `sheet` is not null past this point, because the box was found through it.
            if (column == u"main")
                box->setVisible(flag);
            else if (column == u"slideshow")
                box->setVisibleInSlideshow(flag);
            else
                return;
            // The page ticks relayout against the current album and refit the canvas. The
            // slideshow-list tick further down relayouts with no album and only repaints.
            sheet->relayoutFlags(_controller.getAlbum().get(), 0);
            _controller.layoutView()->fitMe();
        } else if (table == _editElementList) {
            if (column == u"visible")
                setVisibilityOfElementAtIndexVisible(row, flag);
        } else if (table == _slideElementList) {
            if (column != u"visible" || !sheet)
                return;
            if (XmlCSS* element = XmlCSS::cast(sheet->getElementWithName(_visibleElements.value(row)).get())) {
                element->setVisibleInSlideshow(flag);
                sheet->relayoutFlags(nullptr, 0);
                _controller.layoutView()->update();
            }
        }
    });
}

// Every Vorn Box column is editable, its name included. In the other tables only "visible" is
// editable, and the row is never looked at.
bool ElementTables::tableViewShouldEditTableColumnRow(const MyTableView* table, const QString& column, int)
{
    return lq::uiFrame(&_controller, "tableView:shouldEditTableColumn:row:",
                       [&] { return table == _vornBoxList || column == u"visible"; });
}

// `_tableSources` owns each data source for the life of this object, while the view is handed only
// a raw pointer. A column's editable flag is fixed once here by asking with row 0.
void ElementTables::setUpElementTable(MyTableView* table, QWidget* holder, const QList<QPair<QString, QString>>& columns)
{
    _tableSources.push_back(std::make_unique<ElementTableSource>(*this, table));
    QList<TableColumn> kinds;
    for (const auto& [identifier, title] : columns) {
        const TableColumn::Kind kind = identifier == u"name" ? TableColumn::Kind::Text : TableColumn::Kind::Check;
        kinds.append(TableColumn {identifier, title, kind, tableViewShouldEditTableColumnRow(table, identifier, 0), {}});
    }
    table->setDataSource(_tableSources.back().get(), kinds);
    table->setDragEnabled(false);
    table->setDragDropMode(QAbstractItemView::NoDragDrop);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Each table stays between 80 and 170 pixels tall.
    table->setMinimumHeight(80);
    table->setMaximumHeight(170);
    holder->layout()->addWidget(table);
}

void ElementTables::reloadElementTables()
{
    // Tables not made yet are skipped.
    for (MyTableView* table : {_editElementList, _slideElementList, _vornBoxList}) {
        if (table)
            table->reloadData();
    }
}

// Only enabled XmlCSS children are counted. For children A (enabled), B (disabled) and C
// (enabled), index 0 gives A, 1 gives C and 2 gives null. A negative index or a missing template
// also gives null.
XmlBasePtr ElementTables::getElementAtIndex(int index)
{
    return lq::uiFrame(&_controller, "getElementAtIndex:", [&]() -> XmlBasePtr {
        const std::shared_ptr<XmlStyleSheet> sheet = _controller.getTemplate();
        if (!sheet || index < 0)
            return nullptr;
        int counted = 0;
        for (const auto& element : sheet->childrenOfType<XmlCSS>()) {
            if (!element->enabled())
                continue;
            if (counted++ == index)
                return element;
        }
        return nullptr;
    });
}

// This is the inverse of getElementAtIndex. In that example, C gives 1, while B gives -1 because
// disabled children have no row.
int ElementTables::getIndexForElement(XmlBase* element)
{
    return lq::uiFrame(&_controller, "getIndexForElement:", [&] {
        const std::shared_ptr<XmlStyleSheet> sheet = _controller.getTemplate();
        if (!sheet || !element)
            return -1;
        int counted = 0;
        for (const auto& candidate : sheet->childrenOfType<XmlCSS>()) {
            if (!candidate->enabled())
                continue;
            if (candidate.get() == element)
                return counted;
            ++counted;
        }
        return -1;
    });
}

bool ElementTables::getVisibilityOfElementAtIndex(int index)
{
    XmlCSS* element = XmlCSS::cast(getElementAtIndex(index).get());
    // A row with no element reads as visible.
    return !element || element->baseVisibility();
}

// A refused slideshow tick returns before anything is rebuilt. Any other row, even one with no
// element, rebuilds the sheet tabs to match, relayouts the page and refills the slideshow list
// from the names the template shows now.
void ElementTables::setVisibilityOfElementAtIndexVisible(int index, bool visible)
{
    lq::uiFrame(&_controller, "setVisibilityOfElementAtIndex:visible:", [&] {
        const std::shared_ptr<XmlStyleSheet> sheet = _controller.getTemplate();
        if (!sheet)
            return;
        XmlCSS* element = XmlCSS::cast(getElementAtIndex(index).get());
        if (XmlSlideshow::cast(element)) {
            if (!showPageSlideshow(*sheet, visible))
                return;
        } else if (element) {
            element->setVisible(visible);
        }
        _controller.removeAllTabs();
        _controller.relayoutSheet();
        _visibleElements = sheet->visibleElements();
        // The slideshow view's table lists the elements shown now.
        _slideElementList->reloadData();
    });
}

// Both a "Photo Album" element in the template and a current page with photos of its own are
// needed. A group, a missing page or a page with no photos is refused, and the alert names
// whichever of the two is missing.
bool ElementTables::showPageSlideshow(XmlStyleSheet& sheet, bool shown)
{
    // The slideshow shows the photos of the album page, on a click on one of
    // them in the template's photo album: its tick is the album's choice.
    auto* album = XmlWebPhotoAlbum::cast(sheet.getElementWithName(QStringLiteral("Photo Album")).get());
    const std::shared_ptr<XmlAlbum> page = _controller.getAlbum();
    const bool photos = page && !XmlGroup::cast(page.get()) && page->numberPhotos() > 0;
    if (!album || !photos) {
        lq::runAlert(&_controller.window(), QStringLiteral("The slideshow shows the photos of an album page"),
            album ? QStringLiteral("This page has no photos of its own to show. Choose an album page with photos, then tick "
                                   "Slideshow here, or choose Photo Album ▸ A click on a photo shows ▸ The page's slideshow.")
                  : QStringLiteral("This template has no photo album, whose photos a slideshow shows. Choose a template with a "
                                   "photo album for an album page, then tick Slideshow."));
        return false;
    }
    // Ticking also shows the album. Unticking leaves the album's own visibility as it was.
    if (shown)
        album->setVisible(true);
    album->setShowsPageSlideshow(shown);
    _controller.albumOptionsSet();
    return true;
}

void ElementTables::selectElementListRow(XmlBoxModel* element)
{
    // A null element, or one that is not enabled, has no row, so the selection is cleared.
    const int row = element ? getIndexForElement(element) : -1;
    if (row < 0)
        _editElementList->clearSelection();
    else
        _editElementList->selectRow(row);
}
