/*
 * The trash pane lists the trash's children in a two-column outline and deletes chosen items for
 * good in two stages. emptyTrash and the Delete key first confirm with the user.
 * deleteForGoodAside then holds the items by weak pointer while SitePictures reads aside which
 * pictures are in use. Its callback reaches deleteForGood only if the pane still has the same
 * document. deleteForGood keeps the items still in the trash, asks which of their photos' pictures
 * must stay, and deletes each item's files depth first before taking it out, stopping at the first
 * file that cannot be deleted.
 */
#include "ui/editors/QZTrash.h"

#include "document/MyDocument.h"
#include "document/SitePictures.h"
#include "ui/editors/EditorHost.h"
#include "ui/editors/XmlOutlineView.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlTrash.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "ui/widgets/ActionConnection.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <typeinfo>

namespace {

// The name of the photo's picture under "pictures", as the site lists it.
QString pictureName(const XmlPhoto& photo)
{
    // For example, sequence number 7 gives "image7.jpg", the form that `kept` holds and that
    // deleteFilesInChildren looks up.
    return QStringLiteral("image%1.jpg").arg(photo.imageSeqNumber());
}

} // namespace

const QString QZTrash::itemColumn = QStringLiteral("item");
const QString QZTrash::descriptionColumn = QStringLiteral("description");

QZTrash::QZTrash(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QZTrash"));
    auto* column = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* empty = new MyButton(0, QStringLiteral("Empty Trash"), this);
    empty->setObjectName(QStringLiteral("emptyTrash"));
    empty->setToolTip(QStringLiteral("Deletes the pages and photos in the trash for good, with their pictures"));
    lq::connectAction(empty, &QPushButton::clicked, this, "emptyTrash:", [this] { emptyTrash(); });
    heading->addStretch(1);
    heading->addWidget(empty);
    column->addLayout(heading);

    TrashOutline = new XmlOutlineView(0, this);
    TrashOutline->setObjectName(QStringLiteral("TrashOutline"));
    // The title column is filled by outlineViewObjectValueForTableColumnByItem and refused editing
    // by outlineViewShouldEditTableColumnItem.
    TrashOutline->setColumns({ { itemColumn, QStringLiteral("Name"), TableColumn::Kind::Text, true, {} },
        { descriptionColumn, QStringLiteral("Title"), TableColumn::Kind::Text, false, {} } });
    TrashOutline->setController(this);
    TrashOutline->setTextImageCell();
    TrashOutline->setAllowsDragging();
    column->addWidget(TrashOutline, 1);
}

QZTrash::~QZTrash()
{
    // Cleared before the child outline is destroyed, so it cannot call hooks on a pane that is
    // already half torn down.
    TrashOutline->setController(nullptr);
}

void QZTrash::setDocument(EditorHost* document)
{
    lq::uiFrame(this, "setDocument:", [&] {
        _document = document;
        XmlSite* site = document ? document->document().site() : nullptr;
        // An empty UUID, when there is no document, site or trash, leaves the outline without a
        // root.
        TrashOutline->setXmlBase(site && site->trash() ? site->trash()->UUID() : QString());
    });
}

void QZTrash::loadEditor()
{
    TrashOutline->reloadData();
}

void QZTrash::refreshEditor()
{
    TrashOutline->reloadData();
}

void QZTrash::emptyTrash()
{
    lq::uiFrame(this, "emptyTrash:", [&] {
        XmlSite* site = _document ? _document->document().site() : nullptr;
        XmlTrash* trash = site ? site->trash() : nullptr;
        // A non-null trash implies a document, so dereferencing _document here is sound. An empty
        // trash, or one that is not the current object, is left without asking the user.
        if (!trash || _document->currentObject().get() != trash || trash->numberChildren() == 0)
            return;
        const int choice = lq::runAlert(_document->myWindow(), QStringLiteral("Empty the trash?"),
            QStringLiteral("The pages and photos in the trash are deleted for good, with their pictures. This cannot be undone."),
            { QStringLiteral("Empty Trash"), QStringLiteral("Cancel") });
        // Index 0 is "Empty Trash"; any other answer stops here.
        if (choice != 0)
            return;
        deleteForGoodAside(trash->children(), QStringLiteral("Emptying the trash..."), QStringLiteral("The trash could not be emptied"));
    });
}

void QZTrash::deleteForGoodAside(const XmlBaseList& items, const QString& status, const QString& failureTitle)
{
    if (!_document)
        return;
    MyDocument& document = _document->document();
    // Weak pointers keep the callback from holding items alive; an item freed meanwhile locks to
    // null in deleteForGood and is skipped.
    std::vector<std::weak_ptr<XmlBase>> chosen(items.cbegin(), items.cend());
    // Becomes null if the pane is destroyed before the reading finishes.
    QPointer<QZTrash> pane(this);
    // What the saved site and its snapshots use is read aside; the items go
    // once it is read, with what the site uses by then kept.
    SitePictures(document).picturesInUseAside(status,
        [pane, &document, chosen, failureTitle](const SitePictures::InUse& inUse, const QString& refusal) {
            // Also drops the result when the pane has since been given another document.
            if (!pane || !pane->_document || &pane->_document->document() != &document)
                return;
            pane->deleteForGood(chosen, inUse, refusal, failureTitle);
        });
}

void QZTrash::deleteForGood(const std::vector<std::weak_ptr<XmlBase>>& chosen, const SitePictures::InUse& inUse, const QString& refusal,
    const QString& failureTitle)
{
    lq::uiFrame(this, "deleteForGood", [&] {
        XmlSite* site = _document ? _document->document().site() : nullptr;
        XmlTrash* trash = site ? site->trash() : nullptr;
        if (!trash)
            return;
        // Only what is still in the trash goes: an item taken back meanwhile
        // (dragged out, or brought back by Undo or a revert) stays.
        XmlBaseList items;
        QStringList leaving;
        for (const std::weak_ptr<XmlBase>& each : chosen) {
            const XmlBasePtr item = each.lock();
            if (item && item->parent() == trash) {
                items.append(item);
                leaving.append(picturesOfPhotos(*item));
            }
        }
        if (items.isEmpty())
            return;
        // A non-empty refusal is reported to the document before the deletion goes on.
        if (!refusal.isEmpty())
            _document->document().reportRefusal(QStringLiteral("The pictures of the photos deleted for good are kept: ") + refusal);
        // Asked once, for the picture names of all items together.
        const QSet<QString> kept = inUse(leaving);
        QString failure;
        for (const XmlBasePtr& item : items) {
            // On a failure, this item keeps its place in the trash, as do the items after it.
            // Files of this item deleted before the failure are already gone, and items earlier in
            // the list have already left the trash.
            if (!deleteFilesInChildren(*item, &failure, kept))
                break;
            item->removeFromParent();
        }
        // Reloaded whether or not a file failed, so the list shows exactly what was removed.
        TrashOutline->reloadData();
        if (!failure.isEmpty())
            tellFailure(failureTitle, failure);
    });
}

bool QZTrash::deleteFiles(int number, QString* failure)
{
    // With no document or site there is nothing to remove, and that counts as success.
    if (!_document || !_document->document().site())
        return true;
    return SitePictures(_document->document()).removePictureFiles(number, failure);
}

bool QZTrash::deleteFilesInChildren(XmlBase& element, QString* failure, const QSet<QString>& kept)
{
    return lq::modelFrame(this, "deleteFilesInChildren:", [&] {
        // An exact type match: an element whose dynamic type is not exactly XmlPhoto is not
        // treated as a photo here.
        if (typeid(element) == typeid(XmlPhoto)) {
            auto& photo = static_cast<XmlPhoto&>(element);
            // A kept picture skips both the photo's own deleteFiles and the numbered files under
            // the site.
            if (!kept.contains(pictureName(photo))) {
                photo.deleteFiles();
                if (!deleteFiles(photo.imageSeqNumber(), failure))
                    return false;
            }
        }
        // Children are visited whether or not the element is a photo. A false from any level
        // returns at once up the chain.
        for (const XmlBasePtr& child : element.children()) {
            if (!deleteFilesInChildren(*child, failure, kept))
                return false;
        }
        return true;
    });
}

QStringList QZTrash::picturesOfPhotos(XmlBase& element)
{
    QStringList names;
    element.callSelectorOnObject([&](XmlBase& each) {
        if (typeid(each) == typeid(XmlPhoto))
            names.append(pictureName(static_cast<XmlPhoto&>(each)));
    });
    return names;
}

std::optional<QVariant> QZTrash::outlineViewObjectValueForTableColumnByItem(XmlOutlineView&, const QString& column, XmlBase& item)
{
    return lq::modelFrame(this, "outlineView:objectValueForTableColumn:byItem:", [&]() -> std::optional<QVariant> {
        // Other columns get the outline's default value.
        if (column != descriptionColumn)
            return std::nullopt;
        // Groups have no title, so the column stays blank.
        if (XmlGroup::cast(&item))
            return QVariant(QString());
        // An album page's title is its own content, plain text.
        if (XmlAlbum* page = XmlAlbum::cast(&item))
            return QVariant(page->content());
        return QVariant(QString());
    });
}

std::optional<bool> QZTrash::outlineViewShouldEditTableColumnItem(XmlOutlineView&, const QString& column, XmlBase&)
{
    // Only the title column is read-only; other columns keep the outline's default.
    if (column == descriptionColumn)
        return false;
    return std::nullopt;
}

std::optional<bool> QZTrash::canDeleteObject(XmlBase& element)
{
    return lq::uiFrame(this, "canDeleteObject:", [&] {
        const int choice = lq::runAlert(_document ? _document->myWindow() : nullptr,
            QStringLiteral("Delete \"") + element.name() + QStringLiteral("\" for good?"),
            QStringLiteral("It is taken out of the trash with the pictures of its photos. This cannot be undone."),
            { QStringLiteral("Delete"), QStringLiteral("Cancel") });
        if (choice != 0)
            return false;
        // It leaves the trash once the pictures still in use are known.
        deleteForGoodAside({ element.shared_from_this() }, QStringLiteral("Deleting \"") + element.name() + QStringLiteral("\"..."),
            QStringLiteral("\"") + element.name() + QStringLiteral("\" could not be deleted"));
        // Always false, so the outline never removes the item itself: it leaves the trash later,
        // in deleteForGood, once the pictures in use are known.
        return false;
    });
}

void QZTrash::dropDone()
{
    lq::uiFrame(this, "dropDone", [&] {
        // Lets the host bring the navigator up to date after an item dragged from this pane has
        // landed.
        if (_document)
            _document->updateNavEditor();
    });
}

void QZTrash::tellFailure(const QString& title, const QString& failure)
{
    // The failure goes to the log as well as to the alert, which offers no choice beyond
    // dismissing it.
    lq::log(title + QStringLiteral(": ") + failure);
    lq::runAlert(_document ? _document->myWindow() : nullptr, title,
        failure + QStringLiteral(". What was not deleted stays in the trash."));
}
