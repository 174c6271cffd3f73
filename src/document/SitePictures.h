#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MyDocument;
class XmlAlbum;
class XmlBase;
class XmlWorkAside;
namespace lq {
class ConfinedFolder;
}

// The bookkeeping of a site's pictures ("pictures/image<N>.jpg"): which of
// them the site and its snapshots use, the largest numbers given out, and
// the rebuilds that clean the folder and make the photos' internal images
// again. It takes the document and keeps nothing of its own.
class SitePictures {
public:
    explicit SitePictures(MyDocument& document);

    // Shows the alert "Rebuild Website" and rebuilds the site.
    void delayedRebuildEntireSite();
    // Cleans the document folder (what every build makes again goes,
    // rebuiltByBuilds; pictures no photo and no snapshot in "revert" uses
    // go), says in the Activity log what it removed, sets the picture
    // counter past the largest picture number and queues the rebuild of
    // every photo's internal images. The saved site and its snapshots are
    // read by the first step of that script, aside, while the window goes
    // on (a save made meanwhile has them read again); the pictures go, and
    // the counter moves, once they are read. Everything else stays: the document's
    // files, the snapshots, the user's files, the records of publications
    // and whatever the program does not know.
    void rebuildEntireSite();
    // The names at the top of the site folder that a rebuild removes: the
    // generated site, "temp" (the photos' internal images and the builds
    // waiting aside) and the records the builds keep of them, all of which
    // the next build makes again.
    static QStringList rebuiltByBuilds();
    // Queues the rebuild of the internal images of every photo of the page;
    // nothing for no page or a page without photos.
    void rebuildPhotoAlbum(XmlAlbum* page);
    // The names ("image<N>.jpg") of the pictures under "pictures" that the
    // site (its pages, their representative pictures and the trash), the
    // site as last saved or a snapshot in "revert" uses. Each name in
    // `leaving` (the pictures of items on their way out of the site) counts
    // for one use less in the site. When the saved site or a snapshot cannot
    // be read, every picture there is counts as in use: one of them may
    // still be needed.
    QSet<QString> picturesInUse(const QStringList& leaving = {}) const;
    // Removes the pictures "pictures/image<N>.jpg" that neither the site as
    // last saved nor any snapshot uses, with their files (removePictureFiles).
    // The site, its theme and each snapshot's are read by the element reader,
    // as opening or reverting reads them, and a picture counts as used by the
    // number its photo holds, however the file spelled it. It removes
    // what an import or an Empty Trash that was not saved left behind, or
    // what only snapshots trimmed since used. Run when the user closes the
    // site without saving and when a site is opened; the site in memory does
    // not count. Nothing goes when the saved site or a snapshot cannot be
    // read. The numbers removed.
    QList<int> removeUnusedPictures() const;
    // The same on opening, with the pictures of the site and theme the open
    // just read (picturesOfTrees) standing for the saved files, which are
    // not read again.
    QList<int> removeUnusedPictures(const QSet<QString>& saved) const;
    // The names ("image<N>.jpg") of the pictures the trees use, by the
    // numbers their elements hold as the reader took them: each photo's,
    // the trash's included, and each page's representative picture. Taken
    // from the trees as read, before anything changes them.
    static QSet<QString> picturesOfTrees(XmlBase& site, XmlBase* theme);
    // Removes the files of the picture of that number: its internal images
    // under "temp", the web image and thumbnails under "homepage/pictures",
    // and last the imported "pictures/image<n>.jpg". A file that is not there
    // is passed over. False, with the file and the reason, when one that is
    // there cannot be removed; the imported picture then stays. Every
    // removal of a site's picture goes through here.
    bool removePictureFiles(int number, QString* failure = nullptr) const;
    // The largest number N of the pictures "image<N>.<extension>" in
    // "pictures", at any depth; other names do not count. 0 for none.
    int getMaxPhotoSequenceNumber() const;
    // The largest picture number of the site's photos and pages'
    // representative pictures (the trash's included), and of the picture
    // files "image<N>.jpg" in the folder's "pictures".
    int maxPhotoSequenceNumber() const;
    int maxPictureNumberOnDisk() const;

private:
    struct SavedLook;
    // The first step of a rebuild: the saved site and the snapshots read
    // aside, then sweepAfterLook.
    std::shared_ptr<XmlWorkAside> sweepAside(const QStringList& removed) const;
    // Removes the pictures that neither the site nor what the look read uses,
    // says what the rebuild removed and sets the picture counter.
    void sweepAfterLook(const SavedLook& look, const QStringList& removed) const;
    // The pictures the site in memory uses (less `leaving`), with those the
    // saved site and the snapshots use; every picture there is when those
    // could not be read (nothing).
    QSet<QString> picturesInUse(const QStringList& leaving, const std::optional<QSet<QString>>& savedAndSnapshots) const;
    // Removes the numbered pictures that neither the saved site (its
    // pictures given) nor a snapshot uses.
    QList<int> removePicturesNotIn(const lq::ConfinedFolder& folder, const QSet<QString>& saved) const;

    MyDocument& _document;
};
