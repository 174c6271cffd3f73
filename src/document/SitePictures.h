#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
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
    // site as last saved or a snapshot in "revert" uses, as `inUse(leaving)`
    // tells them: each name in `leaving` (the pictures of items on their way
    // out of the site) counts for one use less in the site. It is good only
    // for the call it is handed to.
    using InUse = std::function<QSet<QString>(const QStringList& leaving)>;
    // Reads the saved site and its snapshots aside, in the first step of a
    // script of the queue, while the window goes on (a save made meanwhile
    // has them read again), and calls `then` on the queue's thread with the
    // pictures in use, counted in the site in memory as it is when called.
    // When the saved site or a snapshot cannot be read, every picture there
    // is counts as in use (one of them may still be needed) and `refusal`
    // says why; it is "" otherwise. A site with no folder yet has `then`
    // called at once, with nothing saved to read.
    void picturesInUseAside(const QString& status, std::function<void(const InUse& inUse, const QString& refusal)> then) const;
    // What the sweep of the pictures nothing saved uses did: the numbers
    // removed, what it would have logged (for the caller to log on its
    // thread) and why it left every picture, for the Activity log ("" when
    // it did not have to).
    struct Swept {
        QList<int> removed;
        QStringList logged;
        QString refusal;
    };
    // Removes the pictures "pictures/image<N>.jpg" that neither the site and
    // theme as last saved nor any snapshot in "revert" uses, with their
    // files (removePictureFiles). The saved files and each snapshot's are
    // read by the element reader, as opening or reverting reads them, and a
    // picture counts as used by the number its photo holds, however the
    // file spelled it; the snapshots are read only when some picture may
    // go. Nothing goes when the saved site or a snapshot cannot be read, nor
    // through a "pictures" that is a link. It holds no element of the open
    // site and reaches only the folder: it runs on a thread of its own when
    // the user closes the site without saving (MyDocument::closeWithoutSaving),
    // where the site in memory does not count, while the site's lock keeps
    // other programs out and an open of the folder in this program waits
    // for it.
    static Swept removeUnusedPictures(lq::ConfinedFolder& folder);
    // The same on opening, with the pictures of the site and theme the open
    // just read (picturesOfTrees) standing for the saved files: the numbered
    // pictures there now that those do not name may go (what an import a
    // killed program never saved, or only the snapshots just trimmed, used).
    // When one may, the snapshots are read aside, in the first step of a
    // script of the queue, while the window goes on, and the pictures go on
    // the queue's thread once they are read, save those the site in memory
    // uses then (a photo imported since the open keeps its picture); a save
    // since has the saved files read again first. Nothing is queued when no
    // picture may go.
    void removeUnusedPicturesAside(const QSet<QString>& saved) const;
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
    static bool removePictureFiles(lq::ConfinedFolder& folder, int number, QString* failure = nullptr);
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
    // What a look at the saved files reads: the saved site's pictures, when
    // they are not given, and the snapshots' (those only when some of the
    // pictures that may go, or any when none are named, is not among the
    // saved site's).
    struct LookFor {
        std::optional<QSet<QString>> saved;
        std::optional<QHash<QString, int>> mayGo;
    };
    // What is done with the look on the queue's thread.
    using AfterLook = std::function<void(const SitePictures& pictures, const SavedLook& look)>;
    // A step that takes the look aside, once the saves under way are
    // written, while the window goes on, and hands it to `then` on the
    // queue's thread while the saved files are still as it read them; a
    // save (or a save as) since has them read again, by a script of that
    // status queued next.
    std::shared_ptr<XmlWorkAside> lookAside(const LookFor& look, const QString& status, AfterLook then) const;
    void takeLook(const SavedLook& look, const LookFor& asked, const QString& status, const AfterLook& then) const;
    // Removes the pictures that neither the site nor what the look read uses,
    // says what the rebuild removed and sets the picture counter.
    void sweepAfterLook(const SavedLook& look, const QStringList& removed) const;
    // Removes the pictures of `mayGo` that the look proved unused and the
    // site in memory does not use now.
    void removeAfterLook(const SavedLook& look, const QHash<QString, int>& mayGo) const;
    // The pictures the site in memory uses (less `leaving`), with those the
    // saved site and the snapshots use; every picture there is when those
    // could not be read (nothing).
    QSet<QString> picturesInUse(const QStringList& leaving, const std::optional<QSet<QString>>& savedAndSnapshots) const;

    MyDocument& _document;
};
