#pragma once

#include "document/SitePictures.h"
#include "ui/editors/EditorPanel.h"
#include "ui/editors/XmlOutlineController.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <vector>

class XmlOutlineView;

// The trash pane, shown while the site's trash is the current object: it
// lists the pages and photos moved to the trash, with each album page's
// title beside its name, and empties the trash for good, deleting the
// pictures of its photos (the imported picture, the web image and the
// thumbnails, and the photo's internal images). Pages and photos are taken
// back by dragging them to the site navigator.
class QZTrash : public QWidget, public EditorPanel, public XmlOutlineController {
    Q_OBJECT
public:
    // The outline's columns: the element's name, an album page's title.
    static const QString itemColumn;
    static const QString descriptionColumn;

    explicit QZTrash(QWidget* parent = nullptr);
    ~QZTrash() override;

    // --- Editor panel ---------------------------------------------------------------------
    void setDocument(EditorHost* document) override;
    void loadEditor() override;
    void saveEditor() override {}
    void refreshEditor() override;
    QWidget* superView() override { return this; }

    XmlOutlineView* outline() const { return TrashOutline; }

    // Deletes everything in the trash for good, each item with the files of
    // its photos, once the user confirms; only while the trash is the
    // current object. The site as last saved and its snapshots are read
    // first, aside, while the window goes on; the items go once they are
    // read. A picture that a photo left in the site (then), the site as last
    // saved or a snapshot still uses stays, with its files; when one of those
    // cannot be read, every picture stays and the Activity log says why. A
    // file that cannot be deleted stops it there: that item and the ones
    // after it stay in the trash, and the user is told.
    void emptyTrash();
    // Deletes the pictures of that number (SitePictures::removePictureFiles):
    // the internal images, the web image and thumbnails under
    // "homepage/pictures", then the imported "pictures/image<n>.jpg". A file
    // that is not there is passed over. False, with the file and the reason,
    // when one that is there cannot be deleted; the imported picture then
    // stays.
    bool deleteFiles(int number, QString* failure);
    // The files of every photo in the element's subtree, depth first, but
    // for the photos whose picture ("image<N>.jpg") is among `kept`.
    bool deleteFilesInChildren(XmlBase& element, QString* failure, const QSet<QString>& kept = {});
    // The pictures of the photos in the element's subtree, one name a photo.
    static QStringList picturesOfPhotos(XmlBase& element);

    // --- Outline hooks ----------------------------------------------------------------------
    std::optional<QVariant> outlineViewObjectValueForTableColumnByItem(XmlOutlineView& view, const QString& column, XmlBase& item) override;
    std::optional<bool> outlineViewShouldEditTableColumnItem(XmlOutlineView& view, const QString& column, XmlBase& item) override;
    // The Delete key deletes the item for good, with its photos' files, once
    // the user confirms, as emptying the trash does: it leaves the trash once
    // the pictures still in use are read.
    std::optional<bool> canDeleteObject(XmlBase& element) override;
    void dropDone() override;

private:
    // Deletes the items for good once the pictures the saved site and its
    // snapshots use are read, aside, while the window goes on: those of the
    // items still in the trash then, each with the files of its photos but
    // for the pictures that the rest of the site (as it is then), the saved
    // site or a snapshot uses. A file that cannot be deleted stops it there
    // and is told under `failureTitle`.
    void deleteForGoodAside(const XmlBaseList& items, const QString& status, const QString& failureTitle);
    void deleteForGood(const std::vector<std::weak_ptr<XmlBase>>& chosen, const SitePictures::InUse& inUse, const QString& refusal,
        const QString& failureTitle);
    void tellFailure(const QString& title, const QString& failure);

    XmlOutlineView* TrashOutline = nullptr;
    EditorHost* _document = nullptr;
};
