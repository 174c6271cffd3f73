/*
 * Edits site-wide settings kept on the home page: the masthead text and link, the footer, the pass
 * phrase and submit label of protected pages, and a table of every page. It acts only while the
 * host's current object is exactly an XmlHomePage. The masthead, footer and password fields are
 * loaded and saved as a whole by loadEditor and saveEditor. Table cells instead write into each
 * XmlWebItem as soon as they are edited, through data-source methods the MyTableView calls with
 * opaque item pointers. _rows holds a snapshot of the page list, taken by reloadTable; it maps
 * those pointers and rows back to pages.
 */
#include "ui/editors/panes/QZWebsiteEditor.h"

#include "document/MyDocument.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "ui/editors/text/TextMenuTags.h"
#include "model/core/SuppressedChanges.h"
#include "model/site/XmlFooter.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlMasthead.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlWebItem.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ActionConnection.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/ScreenText.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <typeinfo>

// Titles of the Kind column's pop-up; objectValueForColumn answers NormalPage, LinkPage or
// PasswordPage as that column's value.
const QStringList QZWebsiteEditor::pageKindTitles { QStringLiteral("None"), QStringLiteral("Link To:"),
                                                    QStringLiteral("Password:") };

namespace {

// Column identifiers the table passes back to every data-source method; each method compares
// against them to pick the cell.
const QString pageColumn = QStringLiteral("page");
const QString showColumn = QStringLiteral("show");
const QString saveAsColumn = QStringLiteral("saveas");
const QString linkColumn = QStringLiteral("link");
const QString externalLinkColumn = QStringLiteral("externallink");

// Whether a page's file name keeps the character (XmlHomePage::validatedFileNameForItem).
bool keptInFileName(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-';
}

// What the line under the pages table says when a page got another file
// name than the one typed for it ("" when it got what was typed, with
// ".html" added or not). The page's own name is its default one.
QString noteOnFileName(const QString& typed, const QString& stored)
{
    // A typed name stored unchanged needs no note.
    if (stored == typed)
        return QString();
    if (typed.isEmpty())
        return QStringLiteral("An empty file name gives the page its own name, \"%1\".").arg(stored);
    QString named = typed;
    // Both tests match anywhere in the name, so "a.html.bak" gets no ".html" added.
    if (!named.contains(u".html") && !named.contains(u".php"))
        named += QStringLiteral(".html");
    if (stored == named)
        return QString();
    // Example: "my page" becomes "my page.html" and then kept is "mypage.html"; if that is what
    // was stored, the note cites the character rule. For "!!", kept is ".html", which starts with
    // '.'. Any other difference means the validator gave the page its own name because kept was
    // taken.
    QString kept;
    for (const QChar c : named) {
        if (keptInFileName(c))
            kept.append(c);
    }
    const QString rule = QStringLiteral("a page's file name keeps only the letters a to z and A to Z, the digits, \".\" and \"-\"");
    if (stored == kept)
        return QStringLiteral("\"%1\" is saved as \"%2\": %3.").arg(typed, stored, rule);
    if (kept.startsWith(u'.'))
        return QStringLiteral("\"%1\" is saved as \"%2\", the page's own name: %3, and nothing of the name typed is left before its extension.")
            .arg(typed, stored, rule);
    return QStringLiteral("\"%1\" is saved as \"%2\", the page's own name: another page uses \"%3\".").arg(typed, stored, kept);
}

} // namespace

QZWebsiteEditor::QZWebsiteEditor(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QZWebsiteEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(buildMastheadGroup());

    QZTextEditor::ControlOptions footerOptions;
    footerOptions.kindButtons = false;
    footerOptions.kindPopUp = false;
    // The footer editor shows neither the kind buttons nor the kind pop-up.
    _footer = new TextEditorArea(QStringLiteral("Footer"), footerOptions, this);
    // A footer of a few lines shows whole; a pane too low for it scrolls.
    _footer->setLinesShownAtLeast(4);
    // The room beyond what the pane needs goes to the footer: the pages
    // show every row, and the pane scrolls as one area.
    column->addWidget(_footer, 1);
    column->addWidget(buildPagesGroup());
    column->addWidget(buildPasswordGroup());

    // The Edit HTML button sits alone at the right, pushed there by the stretch.
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* html = new MyButton(0, QStringLiteral("Edit HTML..."), this);
    html->setToolTip(QStringLiteral("Edits the HTML, description, keywords and language of every page"));
    lq::connectAction(html, &QPushButton::clicked, this, "addHTML:", [this] { addHTML(); });
    bottom->addWidget(html);
    column->addLayout(bottom);
}

QZWebsiteEditor::~QZWebsiteEditor()
{
    // The table asks its source (this pane) while it goes.
    delete _navTable;
}

QWidget* QZWebsiteEditor::buildMastheadGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Masthead"), this);
    auto* form = new QFormLayout(group);
    _masthead = new MyTextField(0, group);
    _masthead->setToolTip(QStringLiteral("The site's name as the masthead of every page shows it"));
    _mastheadLink = new MyTextField(0, group);
    _mastheadLink->setPlaceholderText(QStringLiteral("http://"));
    _mastheadLink->setToolTip(QStringLiteral("Where a click on the masthead leads"));
    form->addRow(lq::plainLabel(QStringLiteral("Text")), _masthead);
    form->addRow(lq::plainLabel(QStringLiteral("Link")), _mastheadLink);
    for (MyTextField* field : { _masthead, _mastheadLink })
        lq::connectAction(field, &QLineEdit::textEdited, this, "controlTextDidChange:", [this] { markChanged(); });
    return group;
}

QWidget* QZWebsiteEditor::buildPagesGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Pages"), this);
    auto* column = new QVBoxLayout(group);
    _navTable = new MyTableView(0, group);
    _navTable->setDragEnabled(false);
    _navTable->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Cells are edited in place by double-click, by clicking a selected cell, by the edit key or
    // by typing.
    _navTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                               | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    _navTable->setDataSource(this, {
        { pageColumn, QStringLiteral("Page"), TableColumn::Kind::Text, true, {} },
        { showColumn, QStringLiteral("Menu"), TableColumn::Kind::Check, true, {} },
        { saveAsColumn, QStringLiteral("File Name"), TableColumn::Kind::Text, true, {} },
        { linkColumn, QStringLiteral("Kind"), TableColumn::Kind::PopUp, true, pageKindTitles },
        { externalLinkColumn, QStringLiteral("Address or Password"), TableColumn::Kind::Text, true, {} },
    });
    _navTable->verticalHeader()->hide();
    _navTable->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first four columns; the last, address or password, takes the remaining width.
    _navTable->setColumnWidth(0, 160);
    _navTable->setColumnWidth(1, 50);
    _navTable->setColumnWidth(2, 140);
    _navTable->setColumnWidth(3, 100);
    _navTable->setToolTip(QStringLiteral("Double-click a cell to change it"));
    // Every page shows: a site of many pages makes the pane scroll, as one
    // area, never the table inside it.
    _navTable->setShowsEveryRow(true);
    column->addWidget(_navTable);
    // Hidden until storeFileName has a note about a name that was saved differently from what was
    // typed.
    _fileNameNote = lq::plainLabel(QString(), group);
    _fileNameNote->setWordWrap(true);
    _fileNameNote->hide();
    column->addWidget(_fileNameNote);
    // The pages' passwords show as bullets until the user asks to see them.
    _showPasswords = new MyCheckBox(0, QStringLiteral("Show passwords"), group);
    _showPasswords->setToolTip(QStringLiteral("Shows the passwords of password-protected pages in the table"));
    // Toggling reloads the table so isCellMasked is asked again for every password cell.
    lq::connectAction(_showPasswords, &QCheckBox::toggled, this, "showPasswords:", [this] { _navTable->reloadData(); });
    column->addWidget(_showPasswords);
    return group;
}

QWidget* QZWebsiteEditor::buildPasswordGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Password-protected pages"), this);
    auto* form = new QFormLayout(group);
    _passPhrase = new MyTextField(0, group);
    _passPhrase->setToolTip(QStringLiteral("What a protected page asks its visitor"));
    _passSubmit = new MyTextField(0, group);
    _passSubmit->setToolTip(QStringLiteral("The label of the button that sends the password"));
    form->addRow(lq::plainLabel(QStringLiteral("Pass phrase")), _passPhrase);
    form->addRow(lq::plainLabel(QStringLiteral("Submit button")), _passSubmit);
    // Stored when the pane is saved, which marks nothing: typing does.
    for (MyTextField* field : { _passPhrase, _passSubmit })
        lq::connectAction(field, &QLineEdit::textEdited, this, "controlTextDidChange:", [this] { markChanged(); });
    return group;
}

// --- Editor panel --------------------------------------------------------------------------------

void QZWebsiteEditor::setDocument(EditorHost* document)
{
    _document = document;
    _footer->setHost(document);
}

// Exact type match: an object of any other class, derived or not, gives null.
XmlHomePage* QZWebsiteEditor::homepage() const
{
    if (!_document)
        return nullptr;
    const std::shared_ptr<XmlBase> current = _document->currentObject();
    return current && typeid(*current) == typeid(XmlHomePage) ? static_cast<XmlHomePage*>(current.get()) : nullptr;
}

void QZWebsiteEditor::loadEditor()
{
    lq::uiFrame(this, "loadEditor", [&] {
        XmlHomePage* home = homepage();
        if (!home)
            return;
        footer()->loadMyTextView(home->footer().get());
        _masthead->setText(home->masthead()->content());
        _mastheadLink->setText(home->masthead()->linkTo());
        _passPhrase->setText(home->passPhrase());
        _passSubmit->setText(home->submitLabel());
        // A note left from an earlier edit is cleared whenever the pane loads.
        _fileNameNote->clear();
        _fileNameNote->hide();
        reloadTable();
    });
}

void QZWebsiteEditor::saveEditor()
{
    lq::uiFrame(this, "saveEditor", [&] {
        XmlHomePage* home = homepage();
        if (!home)
            return;
        const SuppressedChanges quiet(*home);
        footer()->saveMyTextView(home->footer().get());
        home->masthead()->setContent(_masthead->text());
        home->masthead()->setLinkTo(_mastheadLink->text());
        home->setPassPhrase(_passPhrase->text());
        home->setSubmitLabel(_passSubmit->text());
        // The standard phrase follows a new label: the field shows what is stored.
        if (_passPhrase->text() != home->passPhrase())
            _passPhrase->setText(home->passPhrase());
    });
}

void QZWebsiteEditor::refreshEditor()
{
    lq::uiFrame(this, "refreshEditor", [&] {
        // A cell being edited is kept while the pages stay the same.
        if (homepage() && !_rows.holds(webItems()))
            reloadTable();
    });
}

int QZWebsiteEditor::getMenuItemState(int tag)
{
    // Only bold, italic and underline apply, all to the footer; every other tag reports -1.
    const bool style = tag == TextMenuTag::bold || tag == TextMenuTag::italic || tag == TextMenuTag::underline;
    return style ? TextEditorArea::menuItemState({ footer() }) : -1;
}

void QZWebsiteEditor::menuClicked(int tag)
{
    if (tag == TextMenuTag::bold || tag == TextMenuTag::italic || tag == TextMenuTag::underline)
        footer()->menuCommand(tag);
}

void QZWebsiteEditor::enableRTL(int flag)
{
    footer()->enableRTL(flag != 0);
}

void QZWebsiteEditor::addHTML()
{
    if (_document)
        _document->switchToHTMLEditor();
}

void QZWebsiteEditor::markChanged()
{
    if (_document)
        _document->document().updateChangeCount(DocumentBase::ChangeDone);
}

// --- The pages table -----------------------------------------------------------------------------

XmlBaseList QZWebsiteEditor::webItems() const
{
    return lq::uiFrame(this, "webItems", [&] {
        // Without a host the list is empty, and so is the table.
        return _document ? _document->document().webItems() : XmlBaseList();
    });
}

void QZWebsiteEditor::reloadTable()
{
    // The snapshot is taken before reloadData, because the table then asks this pane for rows
    // through _rows.
    _rows.reset(webItems());
    _navTable->reloadData();
}

XmlWebItem* QZWebsiteEditor::page(const void* item) const
{
    // Maps the opaque pointer the table hands back to its page; an item not held by _rows yields
    // null, and callers return an empty or false answer.
    return XmlWebItem::cast(_rows.element(item).get());
}

XmlWebItem* QZWebsiteEditor::pageAtRow(int row) const
{
    return page(_rows.item(row));
}

int QZWebsiteEditor::numberOfChildrenOfItem(const void* item) const
{
    // The table is flat: the root (a null item) has one child per page, and pages have no
    // children.
    return item ? 0 : _rows.count();
}

void* QZWebsiteEditor::childOfItem(int index, const void* item) const
{
    return item ? nullptr : _rows.item(index);
}

QVariant QZWebsiteEditor::objectValueForColumn(const QString& column, const void* item) const
{
    return lq::uiFrame(this, "tableView:objectValueForTableColumn:row:", [&]() -> QVariant {
        XmlWebItem* shown = page(item);
        if (!shown)
            return QVariant();
        const bool external = shown->isExternalLink();
        if (column == pageColumn)
            return shown->name();
        if (column == showColumn)
            return shown->showInNav() ? 1 : 0;
        if (column == saveAsColumn)
            return external ? QString() : shown->fileName();
        // An external link outranks the password flag when the Kind cell is shown.
        if (column == linkColumn)
            return external ? LinkPage : shown->isPassword() ? PasswordPage : NormalPage;
        if (column == externalLinkColumn) {
            // A password page shows its password in the address column; other pages show their
            // link only when it may be edited, and an empty cell otherwise.
            if (!external && shown->isPassword())
                return shown->password();
            return shown->canEditLink() ? shown->externalLink() : QString();
        }
        return QVariant();
    });
}

bool QZWebsiteEditor::isCellMasked(const QString& column, const void* item) const
{
    // Only the address or password column is masked, and only while Show passwords is off, and
    // only for password pages that are not external links.
    if (column != externalLinkColumn || _showPasswords->isChecked())
        return false;
    const XmlWebItem* shown = page(item);
    return shown && !shown->isExternalLink() && shown->isPassword();
}

bool QZWebsiteEditor::shouldEditColumn(const QString& column, const void* item) const
{
    return lq::uiFrame(this, "tableView:shouldEditTableColumn:row:", [&] {
        XmlWebItem* shown = page(item);
        if (!shown)
            return false;
        if (column == pageColumn || column == showColumn || column == linkColumn)
            return true;
        if (column == saveAsColumn)
            return !shown->isExternalLink() && shown->canEditFileName();
        // A normal page has neither an address nor a password to type.
        if (column == externalLinkColumn)
            return shown->isExternalLink() || shown->isPassword();
        return false;
    });
}

void QZWebsiteEditor::storeFileName(XmlWebItem& page, const QString& typed)
{
    // The home page validates the typed name for this page, so the stored name may differ; the
    // note then explains the difference, and the navigation editor is updated to the new name.
    page.setFileName(page.homepage()->validatedFileNameForItem(typed, &page));
    const QString note = noteOnFileName(typed, page.fileName());
    _fileNameNote->setText(note);
    _fileNameNote->setVisible(!note.isEmpty());
    markChanged();
    _document->updateNavEditor();
}

void QZWebsiteEditor::willDisplayCell(CellAppearance& cell, const QString& column, const void* item) const
{
    // Cells that cannot be edited are drawn in dark grey.
    if (!shouldEditColumn(column, item))
        cell.textColour = QColor(Qt::darkGray);
}

bool QZWebsiteEditor::setObjectValueForColumn(const QVariant& value, const QString& column, void* item)
{
    // Returns false when the value was not stored, for an unknown item or column, or for a cell
    // that does not take one.
    return lq::uiFrame(this, "tableView:setObjectValue:forTableColumn:row:", [&] {
        XmlWebItem* edited = page(item);
        if (!edited)
            return false;
        if (column == pageColumn) {
            edited->setName(value.toString());
            _document->updateNavEditor();
        } else if (column == showColumn) {
            edited->setShowInNav(value.toInt() != 0);
            markChanged();
        } else if (column == saveAsColumn) {
            if (!shouldEditColumn(column, item) || !edited->homepage())
                return false;
            storeFileName(*edited, value.toString());
        } else if (column == linkColumn) {
            const int kind = value.toInt();
            // The flags are set together. LinkPage becomes an external link only where the page
            // allows links, and it clears the password flag. None clears both flags.
            edited->setIsExternalLink(kind == LinkPage && edited->canEditLink());
            edited->setIsPassword(kind == PasswordPage);
            // The row's other cells follow the kind.
            QMetaObject::invokeMethod(this, [this] { _navTable->reloadData(); }, Qt::QueuedConnection);
        } else if (column == externalLinkColumn) {
            if (edited->isExternalLink()) {
                edited->setExternalLink(value.toString());
                markChanged();
            } else if (edited->isPassword()) {
                // Unlike an address, a new password does not call markChanged here.
                edited->setPassword(value.toString());
            } else {
                return false;
            }
        } else {
            return false;
        }
        return true;
    });
}

QZTextEditor* QZWebsiteEditor::footer() const
{
    return _footer->editor();
}
