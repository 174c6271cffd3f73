/*
 * A document's saved versions, shown as a two-column table whose rows, text and edits all come
 * from a version controller. The widget is the table's data source: each row travels as an opaque
 * item pointer holding the row number plus one, and the null item is the table's root. The
 * controller calls reload whenever its list changes, and the window passes in its own handler for
 * edit mode. Revert works on the single selected row: it asks first when unsaved edits would be
 * lost, then reports an immediate failure here or a later write failure through a callback.
 */
#include "ui/app/VersionList.h"

#include "document/MyDocument.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/SheetBuilder.h"
#include "ui/widgets/ScreenText.h"

#include <QPointer>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdint>

namespace {
// Column keys shared by the table setup, the controller's lookups and the name formatting below.
const QString nameColumn = QStringLiteral("name");
const QString commentColumn = QStringLiteral("comment");
} // namespace

VersionList::VersionList(MyDocument& document, QWidget* parent)
    : QWidget(parent)
    , _document(document)
    , _controller(&document)
{
    auto* layout = new QVBoxLayout(this);
    _table = new MyTableView(0, this);
    // Both columns are text the user may try to edit; the controller says
    // that only the comment takes it.
    _table->setDataSource(this, {TableColumn{nameColumn, QStringLiteral("Version"), TableColumn::Kind::Text, true, {}},
                                    TableColumn{commentColumn, QStringLiteral("Comment"), TableColumn::Kind::Text, true, {}}});
    // Only single selection is allowed, because revert takes the first selected row as the version
    // to restore.
    _table->setDragEnabled(false);
    _table->setDragDropMode(QAbstractItemView::NoDragDrop);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setStretchLastSection(true);
    // Only the first column gets a fixed width; the comment column stretches to fill the rest.
    _table->setColumnWidth(0, 260);
    layout->addWidget(_table, 1);

    // Stays hidden until reload finds the controller's status visible.
    _statusMessage = lq::plainLabel(QStringLiteral("Removing older versions without a comment…"), this);
    _statusMessage->hide();
    layout->addWidget(_statusMessage);

    auto* buttons = new QWidget(this);
    new QVBoxLayout(buttons);
    buttons->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buttons);
    SheetBuilder row(buttons, this, {});
    const QList<MyButton*> made = row.buttonRow({{}, {QStringLiteral("Cancel"), [this] { cancel(); }},
        {QStringLiteral("Revert"), [this] { revert(); }}});
    _cancelButton = made.value(0);
    _revertButton = made.value(1);

    // Registered last: reload touches the table, the status label and the Revert button, so all of
    // them must exist by then.
    _controller.setReloadHandler([this] { reload(); });
}

VersionList::~VersionList()
{
    // Both handlers may call into this widget, and the controller member outlives this body, so
    // they are cleared here.
    _controller.setReloadHandler({});
    _controller.setEditModeHandler({});
}

void VersionList::setEditModeHandler(std::function<void()> handler)
{
    _controller.setEditModeHandler(std::move(handler));
}

void VersionList::refreshFiles()
{
    _controller.refreshFiles();
    // After the controller rescans the files, the table shows the new list.
    reload();
}

void VersionList::reload()
{
    _table->reloadData();
    _statusMessage->setVisible(_controller.statusVisible());
    // Revert stays disabled while there are no versions.
    _revertButton->setEnabled(_controller.numberOfRows() > 0);
}

int VersionList::selectedRow() const
{
    // With no selection model or no selected row, the result is -1.
    const QModelIndexList rows = _table->selectionModel() ? _table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void VersionList::cancel()
{
    lq::uiFrame(this, "cancel:", [&] {
        _controller.cancel();
        _statusMessage->hide();
    });
}

void VersionList::revert()
{
    lq::uiFrame(this, "revert:", [&] {
        const int row = selectedRow();
        // When the row has no path (nothing selected gives -1), the name stays empty, which skips
        // both the question below and the immediate failure alert.
        const QString name = _controller.pathAtRow(row).isEmpty() ? QString() : shownName(_controller.objectValue(nameColumn, row));
        // What was saved is in a snapshot; what was not would be lost.
        if (!name.isEmpty() && _document.isDocumentEdited()) {
            const int choice = lq::runAlert(window(), QStringLiteral("Revert to the version of ") + name + QStringLiteral("?"),
                QStringLiteral("The changes you have not saved will be lost."), {QStringLiteral("Revert"), QStringLiteral("Cancel")});
            // Index 0 is the "Revert" button; "Cancel" or closing the alert stops here.
            if (choice != 0)
                return;
        }
        // The window shows the version at once; its files are written
        // without holding the window, and a failure is told once it ended.
        const QPointer<QWidget> shown(window());
        MyDocument& document = _document;
        const bool reverted = _controller.revert(row, [shown, &document](bool written) {
            if (!written && shown)
                lq::runAlert(shown, QStringLiteral("The website could not be reverted"), document.lastError());
        });
        _statusMessage->hide();
        // This reports a revert the controller refused right away; a failed write later is
        // reported by the callback above.
        if (!name.isEmpty() && !reverted)
            lq::runAlert(window(), QStringLiteral("The website could not be reverted"), _document.lastError());
    });
}

int VersionList::rowOf(const void* item)
{
    // The inverse of childOfItem: item 1 is row 0, and the null root gives -1.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(item)) - 1;
}

int VersionList::numberOfChildrenOfItem(const void* item) const
{
    // Only the root has children, one per version; rows have none.
    return item ? 0 : _controller.numberOfRows();
}

void* VersionList::childOfItem(int index, const void* item) const
{
    // A table's rows: the row number (from 1, so that no row is the root).
    return item ? nullptr : reinterpret_cast<void*>(static_cast<std::intptr_t>(index) + 1);
}

QVariant VersionList::objectValueForColumn(const QString& column, const void* item) const
{
    const QString value = _controller.objectValue(column, rowOf(item));
    // Only names get the added space; comments are shown as stored.
    return column == nameColumn ? shownName(value) : value;
}

QString VersionList::shownName(const QString& name)
{
    // A snapshot's file is named "Mon Dec 07,2026 …": the list reads "Mon Dec 07, 2026 …".
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    // Text with no comma, a comma at the end, or a comma followed by a non-digit ("a, b") is
    // returned unchanged; only the first comma is looked at.
    if (comma < 0 || comma + 1 >= name.size() || !name.at(comma + 1).isDigit())
        return name;
    return name.left(comma + 1) + QLatin1Char(' ') + name.mid(comma + 1);
}

bool VersionList::setObjectValueForColumn(const QVariant& value, const QString& column, void* item)
{
    // Returning false tells the table the edit was refused, which happens for the name column.
    if (!_controller.shouldEditColumn(column))
        return false;
    _controller.setObjectValue(value.toString(), column, rowOf(item));
    return true;
}

bool VersionList::shouldEditColumn(const QString& column, const void* item) const
{
    Q_UNUSED(item);
    return _controller.shouldEditColumn(column);
}
