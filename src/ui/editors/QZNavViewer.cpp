/*
 * Shows the site's page tree in an outline with Add Page and Add Group buttons, and answers the
 * outline's questions about expanding, dragging and dropping. The outline calls back through the
 * outlineView methods; each returns an answer, or nothing to let the outline act on its own.
 * Selection flows both ways: a selection the user makes sets the host's current object. Selections
 * made on the window's behalf set _followingWindow, so they are not sent back. Dropped files
 * become an import into an album page or a copy into the site's files folder, and pages dropped on
 * the trash move there.
 */
#include "ui/editors/QZNavViewer.h"

#include "document/MyDocument.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/XmlOutlineView.h"
#include "ui/editors/iphoto/iPhoto.h"
#include "ui/editors/iphoto/iPhotoAlbum.h"
#include "model/files/XmlExternalFiles.h"
#include "model/files/XmlFile.h"
#include "model/files/XmlFiles.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlTrash.h"
#include "pipeline/XmlImportPhoto.h"
#include "pipeline/XmlProcessor.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "ui/widgets/ActionConnection.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <typeinfo>

namespace {

template <class T>
bool isExactly(const XmlBase& element)
{
    // Only the exact type matches: unlike the cast functions, a subclass of T does not.
    return typeid(element) == typeid(T);
}

// The absolute paths of the files of a dropped list, in its order.
QStringList filePaths(XmlBase& files)
{
    // The walk is depth first: a child that is not a file gives the paths of its own children in
    // its place.
    QStringList paths;
    for (const XmlBasePtr& child : files.children()) {
        if (XmlFile* file = XmlFile::cast(child.get()))
            paths.append(file->filename());
        else
            paths.append(filePaths(*child));
    }
    return paths;
}

} // namespace

QZNavViewer::QZNavViewer(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QZNavViewer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    NavOutline = new XmlOutlineView(0, this);
    NavOutline->setObjectName(QStringLiteral("NavOutline"));
    NavOutline->setController(this);
    NavOutline->setTextImageCell();
    NavOutline->setAllowsDragging();
    // A page dropped on another page's row goes above it or below it by the
    // half of the row it is dropped on.
    NavOutline->setProperty("reordersRowsByHalves", true);
    column->addWidget(NavOutline, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 4);
    auto* addPage = new MyButton(0, QStringLiteral("Add Page"), this);
    addPage->setObjectName(QStringLiteral("addAlbum"));
    addPage->setToolTip(QStringLiteral("Adds a new album page at the end of the selected group, or of the home page"));
    auto* addGroupButton = new MyButton(0, QStringLiteral("Add Group"), this);
    addGroupButton->setObjectName(QStringLiteral("addGroup"));
    addGroupButton->setToolTip(QStringLiteral("Adds a new group of pages to the home page"));
    lq::connectAction(addPage, &QPushButton::clicked, this, "addAlbum:", [this] { addAlbum(); });
    lq::connectAction(addGroupButton, &QPushButton::clicked, this, "addGroup:", [this] { addGroup(); });
    buttons->addWidget(addPage);
    buttons->addWidget(addGroupButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

QZNavViewer::~QZNavViewer()
{
    // The outline keeps a pointer back to this viewer; clearing it first stops callbacks into a
    // viewer being destroyed.
    NavOutline->setController(nullptr);
}

QSize QZNavViewer::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    const auto* rows = static_cast<const QAbstractItemView*>(NavOutline);
    // The width is the name column plus the frame on both sides plus the scroll bar, capped at 340
    // and never below the minimum. Example: 200 + 2 x 1 + 15 gives 217, and a 400 column gives
    // 340.
    const int names = rows->sizeHintForColumn(0) + 2 * NavOutline->frameWidth() + NavOutline->verticalScrollBar()->sizeHint().width();
    size.setWidth(std::max(minimumSizeHint().width(), std::min(names, 340)));
    return size;
}

// --- Editor panel -----------------------------------------------------------------------

void QZNavViewer::setDocument(EditorHost* document)
{
    lq::uiFrame(this, "setDocument:", [&] {
        _document = document;
        XmlSite* site = document ? document->document().site() : nullptr;
        // With no site, the identifier is empty and the outline shows nothing.
        NavOutline->setXmlBase(site ? site->UUID() : QString());
        XmlHomePage* home = site ? site->homepage() : nullptr;
        if (!home)
            return;
        expandObject(home);
        // The flag is held while the home page is selected, so selectionChanged does not push it
        // back as the current object. The rollback clears it when the scope ends.
        const QScopedValueRollback following(_followingWindow, true);
        NavOutline->selectObject(home);
    });
}

void QZNavViewer::selectObject(XmlBase* object)
{
    lq::uiFrame(this, "selectObject:", [&] {
        const QScopedValueRollback following(_followingWindow, true);
        NavOutline->selectObject(object);
    });
}

void QZNavViewer::reloadData()
{
    NavOutline->reloadData();
}

XmlBasePtr QZNavViewer::getSelectedObject() const
{
    return lq::uiFrame(this, "getSelectedObject", [&] { return NavOutline->selectedObject(); });
}

void QZNavViewer::select()
{
    lq::uiFrame(this, "select:", [&] {
        // The outline's selection, or nothing, becomes the host's current object.
        if (_document)
            _document->setCurrentObject(getSelectedObject().get());
    });
}

void QZNavViewer::expandObject(XmlBase* element)
{
    lq::uiFrame(this, "expandObject:", [&] {
        // The site itself is never expanded from here, and a null element is ignored.
        if (element && !XmlSite::cast(element))
            NavOutline->expandObject(element);
    });
}

// --- Commands -----------------------------------------------------------------------------

XmlBase* QZNavViewer::addPage(const XmlBasePtr& page)
{
    const XmlBasePtr selected = getSelectedObject();
    XmlSite* site = _document ? _document->document().site() : nullptr;
    if (!selected || !site)
        return nullptr;
    XmlBase* receiver = nullptr;
    // The trash, the files folder and the photo library cannot take pages, so pages go to the home
    // page instead.
    if (XmlTrash::cast(selected.get()) || XmlFiles::cast(selected.get()) || iPhoto::cast(selected.get())) {
        receiver = site->homepage();
    } else {
        // Otherwise the nearest of the selection and its ancestors that accepts the page takes it.
        // With none, the page is not added and nullptr is returned.
        for (XmlBase* node = selected.get(); node && !receiver; node = node->parent()) {
            if (node->canYouBeMyParent(page.get()))
                receiver = node;
        }
    }
    if (receiver)
        receiver->addChild(page);
    return receiver;
}

void QZNavViewer::addAlbum()
{
    lq::uiFrame(this, "addAlbum:", [&] {
        const std::shared_ptr<XmlAlbum> album = XmlAlbum::create();
        XmlBase* receiver = addPage(album);
        if (!receiver)
            return;
        // A receiver means there is a site, and so a document, so _document is non-null here.
        // newDocument runs after the album has its parent.
        album->newDocument();
        expandObject(receiver);
        _document->updateNavEditor();
        // The new page is the one the user works on next: chosen, and in view.
        NavOutline->selectObject(album.get());
    });
}

void QZNavViewer::addGroup()
{
    lq::uiFrame(this, "addGroup:", [&] {
        const std::shared_ptr<XmlGroup> group = XmlGroup::create();
        XmlBase* receiver = addPage(group);
        if (!receiver)
            return;
        group->newDocument();
        // The group is named after its sequence number, for example Group 3.
        group->setName(QStringLiteral("Group ") + QString::number(group->pageSeqNumber()));
        expandObject(receiver);
        // Unlike addAlbum, the new group is not selected; the rows are only reloaded.
        NavOutline->reloadData();
    });
}

// --- Outline hooks ------------------------------------------------------------------------

bool QZNavViewer::expandable(XmlBase& item) const
{
    // These fixed folders never expand, even when they have children; their subclasses fall
    // through to canHaveChildren.
    if (isExactly<XmlTrash>(item) || isExactly<XmlFiles>(item) || isExactly<iPhoto>(item))
        return false;
    return item.canHaveChildren();
}

std::optional<bool> QZNavViewer::outlineViewIsItemExpandable(XmlOutlineView&, XmlBase& item)
{
    return lq::modelFrame(this, "outlineView:isItemExpandable:", [&] { return expandable(item); });
}

std::optional<bool> QZNavViewer::outlineViewShouldExpandItem(XmlOutlineView&, XmlBase& item)
{
    return lq::modelFrame(this, "outlineView:shouldExpandItem:", [&] { return expandable(item); });
}

std::optional<bool> QZNavViewer::outlineViewAllowDragItems(XmlOutlineView&, const XmlBaseList& items)
{
    return lq::modelFrame(this, "outlineView:allowDragItems:", [&] {
        // Dragging is refused when any item is exactly one of the fixed items; an empty list is
        // allowed.
        return std::none_of(items.begin(), items.end(), [](const XmlBasePtr& item) {
            return isExactly<XmlFiles>(*item) || isExactly<XmlTrash>(*item) || isExactly<XmlHomePage>(*item) || isExactly<iPhoto>(*item);
        });
    });
}

std::optional<bool> QZNavViewer::outlineViewCanDropFilesOnItem(XmlOutlineView&, XmlBase& target)
{
    return lq::modelFrame(this, "outlineView:canDropFilesOnItem:", [&] {
        // Files can go onto the site, an exact album page or the files folder.
        return XmlSite::cast(&target) || isExactly<XmlAlbum>(target) || XmlFiles::cast(&target);
    });
}

std::optional<bool> QZNavViewer::outlineViewDropFilesOnItemChildIndex(XmlOutlineView&, XmlBase& files, XmlBase& target, int index)
{
    return lq::modelFrame(this, "outlineView:dropFiles:onItem:childIndex:", [&] { return dropFiles(files, target, index); });
}

std::optional<bool> QZNavViewer::outlineViewCanDropItemOnItem(XmlOutlineView&, XmlBase& dragged, XmlBase& target)
{
    return lq::modelFrame(this, "outlineView:canDropItem:onItem:", [&] {
        // Nothing moves into the files folder; for any other target, the target decides.
        return !XmlFiles::cast(&target) && target.canYouBeMyParent(&dragged);
    });
}

std::optional<bool> QZNavViewer::outlineViewCanCopyForeignItemOnItem(XmlOutlineView&, XmlBase& dragged, XmlBase& target)
{
    // Only an album of the photo library comes from outside: its pictures
    // are imported. Pages of another open document are refused.
    return lq::modelFrame(this, "outlineView:canDropItem:onItem:", [&] {
        return iPhotoAlbum::cast(&dragged) && !XmlFiles::cast(&target) && !XmlTrash::cast(&target) && !iPhoto::cast(&target);
    });
}

std::optional<bool> QZNavViewer::outlineViewDropItemOnItemChildIndex(XmlOutlineView&, XmlBase& dragged, XmlBase& target, int index)
{
    return lq::modelFrame(this, "outlineView:dropItem:onItem:childIndex:", [&]() -> std::optional<bool> {
        if (iPhotoAlbum* album = iPhotoAlbum::cast(&dragged)) {
            // The library album's photos become a list of outside files, so they take the same
            // path as files dropped from outside.
            const std::shared_ptr<XmlExternalFiles> files = XmlExternalFiles::create();
            for (const QString& path : album->photos()) {
                const std::shared_ptr<XmlFile> file = XmlFile::create();
                file->setFilename(path);
                files->addChild(file);
            }
            return dropFiles(*files, target, index);
        }
        if (XmlTrash* trash = XmlTrash::cast(&target)) {
            // The next selection is worked out before the move, while the dragged row is still in
            // the outline.
            const XmlBasePtr next = NavOutline->objectAfterDeletion(&dragged);
            // A shared hold keeps the element alive between leaving its parent and joining the
            // trash.
            const XmlBasePtr kept = dragged.sharedFromThis();
            kept->removeFromParentWithoutDeletingChildren();
            trash->addChild(kept);
            _document->updateNavEditor();
            NavOutline->selectObject(next.get());
            return true;
        }
        // Everything else is the outline's own move.
        return std::nullopt;
    });
}

std::optional<int> QZNavViewer::outlineViewIndexOfDropOntoItem(XmlOutlineView&, XmlBase& dragged, XmlBase& target)
{
    return lq::modelFrame(this, "outlineView:indexOfDropOntoItem:", [&]() -> std::optional<int> {
        // Anything coming out of the trash, at any depth, goes to the end of the target; other
        // drops keep the outline's own index.
        for (XmlBase* above = dragged.parent(); above; above = above->parent()) {
            if (XmlTrash::cast(above))
                return target.numberChildren();
        }
        return std::nullopt;
    });
}

bool QZNavViewer::dropFiles(XmlBase& files, XmlBase& target, int index)
{
    XmlSite* site = _document ? _document->document().site() : nullptr;
    if (!site)
        return false;
    // Files dropped on the files folder are copied into the site, not imported.
    if (XmlFiles::cast(&target)) {
        copyIntoSite(files, target);
        return true;
    }
    const QStringList paths = filePaths(files);
    if (isExactly<XmlAlbum>(target)) {
        auto& page = static_cast<XmlAlbum&>(target);
        // A negative index, as from a drop on the album's row itself, imports at the start.
        startImport(paths, page, std::max(index, 0));
        expandObject(&page);
        NavOutline->reloadData();
        NavOutline->selectObject(&page);
        return true;
    }
    // Between the top rows, or an album of the photo library on a group, the
    // home page or a photo: a new page takes the pictures.
    const std::shared_ptr<XmlAlbum> page = XmlAlbum::create();
    // For a drop between rows or on anything else, the new album goes into an exact group, or else
    // into the home page.
    XmlBase* receiver = isExactly<XmlGroup>(target) ? &target : site->homepage();
    if (!receiver)
        return false;
    // The page is added to its parent before newDocument runs, as in addAlbum.
    receiver->addChild(page);
    page->newDocument();
    startImport(paths, *page, 0);
    NavOutline->reloadData();
    expandObject(page.get());
    NavOutline->selectObject(page.get());
    return true;
}

void QZNavViewer::startImport(const QStringList& paths, XmlAlbum& page, int index)
{
    // The import runs as a processor started on the document, with the page named by its
    // identifier.
    _document->document().startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(paths, page.UUID(), index));
}

void QZNavViewer::copyIntoSite(XmlBase& files, XmlBase& folder)
{
    // The caller has already checked that folder is a files folder; the refused names are what
    // importFiles returns.
    const QStringList refused = XmlFiles::cast(&folder)->importFiles(&files);
    _document->updateNavEditor();
    if (refused.isEmpty())
        return;
    // Refused files are logged and shown in a single alert; when none are refused, no alert
    // appears.
    lq::log(QStringLiteral("Files not copied into the site: ") + refused.join(QStringLiteral(", ")));
    lq::runAlert(_document->myWindow(), QStringLiteral("Some files could not be copied"),
        QStringLiteral("These were not copied into the site's files: ") + refused.join(QStringLiteral(", "))
            + QStringLiteral(". Check that they can be read and that the site's folder can be written."));
}

void QZNavViewer::dropDone()
{
    lq::uiFrame(this, "dropDone", [&] {
        if (_document)
            _document->updateNavEditor();
    });
}

void QZNavViewer::dropTaken(XmlOutlineView&)
{
    lq::uiFrame(this, "dropTaken:", [&] {
        if (_document)
            _document->updateNavEditor();
    });
}

void QZNavViewer::selectionChanged(XmlOutlineView&)
{
    lq::uiFrame(this, "selectionChanged:", [&] {
        // Only selections made by the user change the current object.
        if (!_followingWindow)
            select();
    });
}

std::optional<bool> QZNavViewer::canDeleteObject(XmlBase& element)
{
    return lq::uiFrame(this, "canDeleteObject:", [&] {
        // The home page and the fixed folders can never be deleted; anything else only if the
        // site's trash would take it.
        if (XmlHomePage::cast(&element) || XmlTrash::cast(&element) || XmlFiles::cast(&element) || iPhoto::cast(&element))
            return false;
        // A page or photo leaves the site only for its trash: what the trash
        // would not take stays where it is.
        XmlSite* site = _document ? _document->document().site() : nullptr;
        return site && site->ensureTrash()->canYouBeMyParent(&element);
    });
}

void QZNavViewer::addToTrash(const XmlBasePtr& element)
{
    lq::uiFrame(this, "addToTrash:", [&] {
        XmlSite* site = _document ? _document->document().site() : nullptr;
        // Nothing happens without both a site and an element.
        if (site && element)
            site->ensureTrash()->addChild(element);
    });
}

void QZNavViewer::selectObject(XmlBase& element)
{
    selectObject(&element);
}

QImage QZNavViewer::thumbnailOfPhoto(const QImage& icon, int lineHeight)
{
    // Up to 5 pixels taller than the row's text, the icon is drawn at its
    // own size and the row takes its height (ImageAndTextCell).
    const int height = lineHeight + 4;
    // Example: a line height of 16 gives a 26 x 20 box, and the icon is fitted into 24 x 18,
    // keeping its proportions, and centred.
    const QSize box(height * 4 / 3, height);
    QImage framed(box, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    if (icon.isNull())
        return framed;
    // A pixel of room around it: the photos of a page show apart.
    const QImage fitted = icon.scaled(box - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&framed);
    painter.drawImage(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
    return framed;
}

std::optional<CellAppearance> QZNavViewer::outlineViewWillDisplayCellForTableColumnItem(XmlOutlineView& view, const QString& column, XmlBase& item)
{
    auto* photo = dynamic_cast<XmlPhoto*>(&item);
    // Only photos in the name column that have an icon get a thumbnail; every other cell keeps the
    // outline's own look.
    if (!photo || column != QStringLiteral("name"))
        return std::nullopt;
    const QImage icon = photo->iconImage();
    if (icon.isNull())
        return std::nullopt;
    CellAppearance cell;
    cell.image = thumbnailOfPhoto(icon, view.fontMetrics().height());
    // Names the photo cannot change are drawn in dark grey.
    cell.textColour = photo->canEditName() ? QColor(Qt::black) : QColor(Qt::darkGray);
    return cell;
}
