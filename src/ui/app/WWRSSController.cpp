/*
 * Edits a site's RSS feed: a Publish switch, the feed's title, link and description fields, a
 * one-column table of its entries and a modal sheet for one entry. Every control writes straight
 * into the document's feed (rss(), which may be absent) and then marks the document changed.
 * updateGUI copies the feed back into the controls while _updating mutes the write-back handlers.
 * The controller is the entry table's data source; double-click and Add Entry go through the
 * sheet, and the Delete key removes the selected row, each reloading the table afterwards.
 */
#include "ui/app/WWRSSController.h"

#include "document/MyDocument.h"
#include "ui/app/MyDocumentWindow.h"
#include "model/core/DocumentBase.h"
#include "model/feed/XmlRSS.h"
#include "model/feed/XmlRSSItem.h"
#include "model/site/XmlWebItem.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/SheetBuilder.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

const QString TitleColumn = QStringLiteral("title");

} // namespace

WWRSSController::WWRSSController(MyDocumentWindow* document, QWidget* view)
    : QObject(view)
    , _document(document->document())
{
    // The view holds the settings fields, the entry table and the Add Entry row, top to bottom.
    auto* layout = new QVBoxLayout(view);
    auto* fields = new QWidget;
    SheetBuilder settings(fields, this, [this](QWidget* sender) {
        // Only the Publish box has an action here; the text fields report through textEdited
        // below.
        if (sender == Publish)
            clickPublish();
    });
    Publish = settings.check(0, QStringLiteral("Publish the RSS feed"));
    Title = settings.label(QStringLiteral("Title")).textField(0);
    Link = settings.label(QStringLiteral("Link")).textField(0);
    Description = settings.label(QStringLiteral("Description")).textField(0);
    // textEdited fires for typing only, not for setText, so updateGUI's refills are not written
    // back.
    for (MyTextField* field : {Title, Link, Description})
        connect(field, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    layout->addWidget(fields);

    EntryTable = new MyTableView(0);
    // One read-only column keyed by TitleColumn, which objectValueForColumn answers; entries
    // change only through the sheet.
    EntryTable->setDataSource(this, {TableColumn{TitleColumn, QStringLiteral("Entries"), TableColumn::Kind::Text, false, {}}});
    EntryTable->setSelectionMode(QAbstractItemView::SingleSelection);
    EntryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EntryTable->horizontalHeader()->setStretchLastSection(true);
    // The row goes to childOfItem; a row with no entry opens nothing.
    connect(EntryTable, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { doubleClickItem(index.row()); });
    layout->addWidget(EntryTable);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* add = new MyButton(0, QStringLiteral("Add Entry"));
    connect(add, &QPushButton::clicked, this, [this] { addEntry(); });
    buttons->addWidget(add);
    layout->addLayout(buttons);

    // The entry sheet.
    RSSItemWindow = new QDialog(document);
    // The sheet belongs to the document window, not to this view, and is kept for every later
    // edit; editRSSItem refills it each time it opens.
    RSSItemWindow->setWindowTitle(QStringLiteral("RSS Entry"));
    auto* sheetLayout = new QVBoxLayout(RSSItemWindow);
    auto* sheetFields = new QWidget;
    SheetBuilder item(sheetFields, this, [](QWidget*) {});
    RSSItemTitle = item.label(QStringLiteral("Title")).textField(0);
    RSSItemDescription = item.label(QStringLiteral("Description")).textField(0);
    // The page pop-up starts empty; editRSSItem fills it with the site's pages each time.
    RSSItemLink = item.label(QStringLiteral("Page")).popUp(0, {});
    // Wide enough for a title, a sentence of description and a page's name.
    const int wide = RSSItemTitle->fontMetrics().averageCharWidth() * 60;
    for (QWidget* field : std::initializer_list<QWidget*> { RSSItemTitle, RSSItemDescription, RSSItemLink })
        field->setMinimumWidth(wide);
    // OK (and Return) keeps what the sheet shows, Cancel (and Escape) changes nothing.
    item.sheetButtons(RSSItemWindow);
    sheetLayout->addWidget(sheetFields);

    // Fills the controls from the feed as it stands when the controller is made.
    updateGUI();
}

WWRSSController::~WWRSSController()
{
    // The table asks its data source until it is gone: it goes first.
    delete EntryTable;
}

// May be null when the document has no feed; each caller in this file checks.
XmlRSS* WWRSSController::rss() const
{
    return _document.rss();
}

void WWRSSController::changed()
{
    // The feed root tells the document of no change, so the edit is marked here.
    _document.updateChangeCount(DocumentBase::ChangeDone);
}

void WWRSSController::updateGUI()
{
    lq::uiFrame(this, "updateGUI", [&] {
        XmlRSS* feed = rss();
        // While set, clickPublish and controlTextDidChange return at once, so the refill is not
        // taken for an edit.
        _updating = true;
        Publish->setChecked(feed && feed->publish());
        for (auto [field, text] : {std::pair{Title, feed ? feed->title() : QString()},
                 std::pair{Link, feed ? feed->link() : QString()},
                 std::pair{Description, feed ? feed->description() : QString()}}) {
            // A field already showing the text is left alone, keeping its cursor and selection.
            if (field->text() != text)
                field->setText(text);
        }
        EntryTable->reloadData();
    });
    _updating = false;
}

void WWRSSController::clickPublish()
{
    lq::uiFrame(this, "clickPublish:", [&] {
        if (_updating)
            return;
        if (XmlRSS* feed = rss()) {
            feed->setPublish(Publish->isChecked());
            changed();
        }
    });
}

void WWRSSController::controlTextDidChange()
{
    lq::uiFrame(this, "controlTextDidChange:", [&] {
        if (_updating)
            return;
        if (XmlRSS* feed = rss()) {
            // All three fields are written on any one field's edit, so the feed matches the whole
            // form.
            feed->setTitle(Title->text());
            feed->setLink(Link->text());
            feed->setDescription(Description->text());
            changed();
        }
    });
}

int WWRSSController::numberOfChildrenOfItem(const void* item) const
{
    return lq::uiFrame(this, "numberOfRowsInTableView:", [&] {
        XmlRSS* feed = rss();
        // Only the root (null item) has rows, one per feed entry; entries have no children, and a
        // missing feed shows an empty table.
        return item || !feed ? 0 : feed->numberChildren();
    });
}

void* WWRSSController::childOfItem(int index, const void* item) const
{
    return lq::uiFrame(this, "childOfItem", [&]() -> void* {
        XmlRSS* feed = rss();
        // A non-root parent, a missing feed and an out-of-range row all give null.
        if (item || !feed || index < 0 || index >= feed->numberChildren())
            return nullptr;
        return feed->childAtIndex(index).get();
    });
}

void* WWRSSController::parentOfItem(const void*) const
{
    return nullptr;
}

QVariant WWRSSController::objectValueForColumn(const QString& column, const void* item) const
{
    return lq::uiFrame(this, "tableView:objectValueForTableColumn:row:", [&] {
        // Items are the feed's children from childOfItem; anything that is not an RSS entry, or
        // any other column, shows nothing.
        auto* entry = XmlRSSItem::cast(static_cast<XmlBase*>(const_cast<void*>(item)));
        return column == TitleColumn && entry ? QVariant(entry->title()) : QVariant();
    });
}

bool WWRSSController::editRSSItem(XmlRSSItem* entry)
{
    return lq::uiFrame(this, "editRSSItem:", [&] {
        if (!entry)
            return false;
        RSSItemTitle->setText(entry->title());
        RSSItemDescription->setText(entry->description());
        const QList<std::shared_ptr<XmlBase>> pages = _document.webItems();
        RSSItemLink->clear();
        // Stays 0 when no page's UUID matches the entry's link: for pages A and B and a link to
        // neither, the pop-up shows A, and OK links the entry to A.
        int selected = 0;
        for (int i = 0; i < pages.size(); ++i) {
            // Each tag is the page's index in pages, the same list read back after the sheet
            // closes.
            RSSItemLink->addItemWithTag(pages[i]->name(), i);
            auto* page = XmlWebItem::cast(pages[i].get());
            if (page && page->pageUUID() == entry->link())
                selected = i;
        }
        // -1 leaves the pop-up blank when the site has no pages.
        RSSItemLink->setCurrentIndex(pages.isEmpty() ? -1 : selected);

        // 1 comes from OK (doneRSSItem passes 1); anything else leaves the entry as it was.
        if (lq::modalHandler().runSheet(RSSItemWindow) != 1)
            return false;

        entry->setTitle(RSSItemTitle->text());
        entry->setDescription(RSSItemDescription->text());
        const int chosen = RSSItemLink->currentIndex();
        // A blank pop-up, or a page that is not a web item, keeps the entry's old link.
        if (chosen >= 0 && chosen < pages.size()) {
            if (auto* page = XmlWebItem::cast(pages[chosen].get()))
                entry->setLink(page->pageUUID());
        }
        changed();
        return true;
    });
}

void WWRSSController::doneRSSItem()
{
    lq::uiFrame(this, "doneRSSItem:", [&] { RSSItemWindow->done(1); });
}

void WWRSSController::doubleClickItem(int row)
{
    lq::uiFrame(this, "doubleClickItem:", [&] {
        // A row past the end gives null, which editRSSItem turns down without showing the sheet.
        editRSSItem(XmlRSSItem::cast(static_cast<XmlBase*>(childOfItem(row, nullptr))));
        EntryTable->reloadData();
    });
}

void WWRSSController::addEntry()
{
    lq::uiFrame(this, "addEntry:", [&] {
        XmlRSS* feed = rss();
        if (!feed)
            return;
        auto entry = XmlRSSItem::create();
        entry->setTitle(QStringLiteral("Type Title Here"));
        entry->setDescription(QStringLiteral("Type Description Here"));
        // A cancelled sheet drops the new entry and leaves the feed untouched.
        if (!editRSSItem(entry.get()))
            return;
        // Newest first: the entry goes to the top and entries fall off the end while the feed has
        // more than maxEntries, so a full feed loses its last one.
        feed->insertChildAtIndex(entry, 0);
        while (feed->numberChildren() > maxEntries)
            feed->removeChild(feed->lastChild().get());
        EntryTable->reloadData();
        changed();
    });
}

bool WWRSSController::deleteKeyPressed(QAbstractItemView* view)
{
    lq::uiFrame(this, "deleteKeyPressed:", [&] {
        XmlRSS* feed = rss();
        // Only the first selected row of the given view is removed.
        const QModelIndexList rows = view && view->selectionModel() ? view->selectionModel()->selectedRows() : QModelIndexList();
        const int row = rows.isEmpty() ? -1 : rows.first().row();
        if (feed && row >= 0 && row < feed->numberChildren()) {
            feed->removeChild(feed->childAtIndex(row).get());
            changed();
        }
        // Reloaded even when nothing was removed.
        EntryTable->reloadData();
    });
    // The key counts as handled whether or not a row went.
    return true;
}
