#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/imaging/StoredPictureDecodes.h"
#include "platform/ConfinedFolder.h"
#include "platform/ContentDigest.h"
#include "platform/OrderedWriter.h"

class XmlPhoto;

// What each output of the last build (a page file, a slide, a thumbnail, a
// web image) was made from, kept in "homepage.outputs" of the site folder,
// so that a build makes again only the outputs whose inputs changed. Part of
// the build's ledger (BuildLedger).
//
// A step that makes outputs first works out the digest of everything they
// are made from (its own attributes and text, the elements it draws, the
// state on disk of the pictures it reads, and the run: the program, its own
// files and the picture settings). When the last build made outputs from the
// same digest and each of them still waits in the last build's folder
// exactly as the record found it once the build was whole (the state on
// disk a changed file always changes: size, permissions, times, inode), the
// step takes those files over and makes nothing: they stay where they are
// and are put in place with the rest of the last build.
// Otherwise it makes them and notes them.
//
// The record is written (whole, through the site folder's gateway) only
// once the new build is in place and on the disk, with the state each
// output has there; a step one of whose outputs another step wrote over is
// left out. A build stopped or killed midway writes no record, and
// what it made has a state the old record does not name: nothing
// it left is ever taken as current.
class BuildOutputs {
public:
    BuildOutputs();
    ~BuildOutputs();
    BuildOutputs(const BuildOutputs&) = delete;
    BuildOutputs& operator=(const BuildOutputs&) = delete;

    // The digest of a step's inputs, worked out value by value.
    class Inputs {
    public:
        // Starts with the run's digest and the step's name.
        Inputs(const QByteArray& run, const QString& step);
        Inputs& add(const QByteArray& value);
        Inputs& add(const QString& value) { return add(value.toUtf8()); }
        Inputs& add(qint64 value) { return add(QByteArray::number(value)); }
        // The state on disk of the file below the site folder (or that there is none).
        Inputs& addFile(const lq::ConfinedFolder& site, const QString& name);
        // The state on disk of the file of the name, as its status tells it.
        Inputs& addFile(const QString& name, const lq::ConfinedFolder::Status& status);
        // The same, as the look the build began with found it while the
        // build trusts that look (BuildOutputs::lookedStatus), else as its
        // status tells it now.
        Inputs& addFile(const lq::ConfinedFolder& site, const QString& name, const BuildOutputs& outputs);
        // The state on disk of the photo's picture, thumbnail, full-size
        // picture and icon (with the build's outputs: as the look found them,
        // see above).
        Inputs& addPhotoFiles(const lq::ConfinedFolder& site, const XmlPhoto& photo, const BuildOutputs* outputs = nullptr);
        QByteArray result() const { return _digest.result(); }

        // The algorithm of every digest of the record: page files are
        // digested whole at every build, and BLAKE2b takes a few times less
        // time than SHA-256 does.
        static constexpr QCryptographicHash::Algorithm algorithm = QCryptographicHash::Blake2b_256;

    private:
        QCryptographicHash _digest { algorithm };
    };

    // Starts a build of the site whose last build waits aside in `lastBuild`
    // (see GeneratedSiteFolder): reads the record of that build. `run` is the
    // digest of what every output depends on (the program, the settings).
    // `lastBuildEntries`: everything below the last build's folder as it
    // was just listed (names below it, with their state), when the caller
    // has that listing; the copy of the site's files then reads no other.
    void begin(std::shared_ptr<lq::ConfinedFolder> site, const QString& lastBuild, const QByteArray& run,
        const std::optional<QList<lq::ConfinedFolder::Entry>>& lastBuildEntries = std::nullopt);
    // The build ended without a record (cancelled, failed, stopped): the
    // images still being written are waited for.
    void abandon();
    bool isBuilding() const { return _site != nullptr; }
    // The stored pictures this build decoded, shared by the images it
    // draws on the cores (DetachedCanvasImage::setDecodes): each photo's
    // images come from one decode of its stored file's bytes. Nothing
    // outside a build.
    const std::shared_ptr<StoredPictureDecodes>& decodes() const { return _decodes; }

    Inputs inputs(const QString& step) const;
    // Takes over the outputs the last build made from the inputs: they stay
    // in the last build's folder, untouched, to be put in place with it
    // (GeneratedSiteFolder::settle); false when there are none or any of
    // them is no longer what the record found (the step then makes them all).
    // Outputs looked at ahead (lookAtOutputsAhead) are not asked about again.
    bool takeOver(const QByteArray& inputs);
    // Whether takeOver would take outputs over now.
    bool canTakeOver(const QByteArray& inputs) const;
    // While the build waits for its first turn (XmlPhotoStep::workOutSharesAhead):
    // looks at the state on disk of the last build's outputs of the names
    // (below the site folder: a photo's published images; names the last
    // build made nothing under are left alone) and at whether the new build
    // holds anything under them, for the steps that take them over. Nothing
    // of the build writes to the last build's folder, and a name the build
    // puts anything under since is looked at again. An output another
    // program changes after this look is in the record in the state it was
    // taken over in, so the next build makes it again; one it takes away
    // leaves the build unrecorded (takenOverInPlace), with the same end.
    void lookAtOutputsAhead(const QStringList& names);
    // Whether the output (a name below "homepage") was taken over.
    bool keeps(const QString& name) const;
    // Whether every output taken over is a plain file among the entries
    // (names below "homepage", as the build was put in place): one another
    // program took away after the build looked at it is not.
    bool takenOverInPlace(const QList<lq::ConfinedFolder::Entry>& placed) const;
    // Whether the file of that status is the very output (a name below
    // "homepage") the build took over, as the record found it: forced onto
    // the disk before that record was written.
    bool isTakenOverFile(const QString& name, const lq::ConfinedFolder::Status& status) const;
    // Copies the site's own files (the folder "files", with its folders)
    // into "homepage", as a copy of the whole folder would: each file whose
    // state on disk is what it was when the last build copied it is taken
    // over from that build instead, the others are copied and noted as made
    // from their source's state. False (and why) at the first that cannot be.
    bool copySiteFiles(const QString& files, QString* error = nullptr);
    // The same with the folder's entries at any depth as the caller just
    // listed them (ConfinedFolder::list of the whole tree).
    bool copySiteFiles(const QString& files, const QList<lq::ConfinedFolder::Entry>& entries, QString* error = nullptr);
    // Before the build is put in place: a copy of a site file that
    // something of the build wrote over, or put a file in place of, since
    // is no output of its source's any more, and is not recorded.
    void forgetOverwrittenCopies();
    // The same with the entries of the new build as they were before it was
    // put in place (names below "homepage", with their state), which the
    // caller met as it put the build in place and forced it onto the disk.
    void forgetOverwrittenCopies(const QList<lq::ConfinedFolder::Entry>& built);
    // Whether a support file (a name below the site folder that every page
    // copies, XmlCopy) is already in place in this build; it stays there
    // until the build ends.
    bool supportFileInPlace(const QString& name) const { return _supportFiles.contains(name); }
    void noteSupportFileInPlace(const QString& name);
    // Where the file of the name below the site folder is while the build
    // runs: in the last build's folder when it was taken over.
    QString placeOf(const QString& name) const;
    // The step made the files (names below the site folder; those outside
    // "homepage" are not outputs) from the inputs.
    // With `written`, the step has just written each of them whole as a file.
    void noteMade(const QByteArray& inputs, const QStringList& names, bool written = false);
    // The outputs noted as made from the inputs were made by a step that
    // changed those inputs as it made them (a photo's own thumbnail drawn
    // anew in the shape the page asks for): no later build finds them as
    // they were. Once the build's images are written (as the build is
    // recorded), the outputs are noted under the inputs as `inputsAfter`
    // then answers them, which a later build finds while nothing changes.
    void noteInputsChangedByStep(const QByteArray& inputs, std::function<std::optional<QByteArray>()> inputsAfter);
    // In a build: encodes the image (a PNG, or a JPEG at the factor, by the
    // name's extension) and writes it whole to the name below the site
    // folder on another core, as lq::saveImageInRootFolder would, and notes
    // it as made from the inputs; the step goes on at once. Images are
    // written on every core, a few ahead of the steps at most. False
    // outside a build (the caller then writes it itself).
    bool writeImageAside(const QByteArray& inputs, const QString& name, const QImage& image, double jpegFactor);
    // The same for an image made on that core too: `make` runs there, and
    // must reach no element of the model. With `inTurn`, an image `make`
    // cannot make there after all (it answers no image: the picture file
    // it reads is not the one the step worked the drawing out for) is not
    // written; `inTurn` is left to the main thread instead, to make the
    // step's images there, in turn (takeLeftInTurn).
    bool makeImageAside(const QByteArray& inputs, const QString& name, std::function<QImage()> make, double jpegFactor,
                        std::function<void()> inTurn = {});
    // The same for an image written whole to each of the names (the same
    // bytes; the outputs among them noted with what the step noted before);
    // `done` runs on that core once the image is written, or could not be
    // (or was left to the main thread).
    bool makeImageAside(const QByteArray& inputs, const QStringList& names, std::function<QImage()> make, double jpegFactor,
                        std::function<void()> done, std::function<void()> inTurn = {});
    // In a build: writes the bytes whole to the name below the folder (the
    // step's gateway to the site folder: a page, a style sheet, the feed) on
    // the build's writer, after
    // everything handed to it before, as a new file or in place of one,
    // sent on its way to the disk (forced there with the whole generated
    // site at the build's end), and notes it as made from the inputs; the
    // step goes on at once. A file that cannot be written fails the build
    // at its end, told in a line that `failure` begins ("error saving
    // file:index.html"), the reason after it. False outside a build (the
    // caller then writes it itself).
    bool writeFileAside(const std::shared_ptr<lq::ConfinedFolder>& folder, const QByteArray& inputs, const QString& name, QByteArray bytes,
        const QString& failure);
    // In a build: copies the file at `source` (a name below the site folder)
    // in place of the target on the writer, after everything handed to it
    // before, the target's folder made first (without a source file there
    // the target only goes); false outside a build. The caller notes the
    // target as made; a copy that cannot be made fails the build as above.
    bool copyAside(const QString& source, const QString& target, const QString& failure);
    // In a build: the support file (a name below the folder, the step's
    // gateway to the site folder) put in place on the writer from the
    // program's own copy at `source` (a path
    // outside every site), unless a file is there already (a file of the
    // site's own the build took over from the last one, where placeOf
    // tells), and noted as in place; false outside a build.
    bool copySupportFileAside(const std::shared_ptr<lq::ConfinedFolder>& folder, const QString& source, const QString& name,
        const QString& failure);
    // The next making that images handed to the cores left to the main
    // thread, in the order they were left (nothing when none is left). The
    // queue runs them in its slices, as it runs steps, and the build's end
    // runs any still left once the cores are done.
    std::function<void()> takeLeftInTurn();
    // Whether that many more images may be handed to the cores now without
    // the caller waiting for room: the queue ends its slice when they may
    // not, so that the window's thread never waits for the cores.
    bool hasRoomAside(int images = imagesOfAStep) const;
    // The most images a step hands to the cores (a thumbnail and an icon).
    static constexpr int imagesOfAStep = 2;
    // Whether images handed to the cores are still being made or written,
    // files handed to the writer are not written yet, or the cores left
    // makings to the main thread that it has not taken yet.
    bool isWritingAside() const;
    // Waits until every image and file written aside is written; the lines
    // of those that could not be written (each fails the build).
    QStringList finishWrites();
    // Once every step of the build ran: the writer, after its last file and
    // the cores' images, forces what the build wrote onto the disk, so that
    // the build's end, which forces the site once more as it is put in
    // place, finds little left to wait for. Only for a build that wrote more
    // files than lq::ConfinedFolder::filesForcedOneByOne, once.
    void forceAside();
    // Once every step of the build ran: `wake` is called (on the writer's
    // thread) once the writer wrote everything handed to it so far and the
    // cores wrote their images, so that whoever waits for them need not look
    // again and again. Once a build.
    void whenWrittenAside(std::function<void()> wake);
    // The lines of the images and files written aside that could not be
    // written since they were last taken, without waiting (the queue tells
    // each as a failed step as it comes).
    QStringList takeWriteFailures();
    // Runs on the writer's thread before each file it writes (tests hold
    // it there, as a slow disk would); nothing: none.
    void setBeforeWriting(std::function<void()> beforeWriting) { _writer.setBeforeWork(std::move(beforeWriting)); }
    // Once the build is in place and on the disk: writes the record of its
    // outputs. False (and why) when it could not be written.
    bool record(QString* error = nullptr);
    // The same with the listing of the whole of "homepage" as it is now
    // (names below it, with their state), taken once for every record of
    // the build; nothing: it could not be listed.
    bool record(const std::optional<QList<lq::ConfinedFolder::Entry>>& placed, QString* error = nullptr);
    // The same, taken now but not written: the site folder and what the
    // record says, to be written by writeRecord (on any thread, before
    // anything else reads or replaces the record); nothing when no build
    // is under way. The build ends with it, as with record().
private:
    struct Output;

public:
    struct Record {
        std::shared_ptr<lq::ConfinedFolder> site;
        QHash<QByteArray, std::vector<Output>> outputs;
        // The outputs taken over, with their state then.
        QHash<QString, QByteArray> kept;
        // "homepage" as it is once the build is in place.
        QList<lq::ConfinedFolder::Entry> placed;
        // The record's bytes, made on any thread.
        QByteArray text() const;
        // About as many bytes as the record holds until it is written.
        qint64 heldBytes() const;
    };
    std::optional<Record> takeRecord(const std::optional<QList<lq::ConfinedFolder::Entry>>& placed);
    // Writes the record takeRecord gave, whole, forced onto the disk and
    // through the gateway. False (and why) when it could not be written.
    static bool writeRecord(const Record& record, QString* error = nullptr);

    // The MD5 and SHA-256 digests (hexadecimal) of the bytes the build's writer or its
    // cores wrote to the file of the name (below "homepage"), when the file
    // found in that state (after the build was put in place) is still the
    // very file they wrote: the same inode of the same device, size and
    // modification time. Both "" otherwise (a file copied, or not the one
    // written), which whoever lists the site then reads.
    lq::ContentDigest::Hex writtenDigests(const QString& name, const lq::ConfinedFolder::Status& found) const;

    // What a photo's steps share of their inputs (the photo with its canvas,
    // its page's watermark, the state on disk of its pictures), worked out
    // by one step and handed to the next step of the same photo in this
    // build, as long as the document (`changes`: its changes seen and its
    // site's tree revision) did not change in between. A step takes the
    // share it uses (takePhotoShare), and keeps it for the next one only
    // once it took its outputs over, which changes nothing of the photo or
    // its pictures (keepPhotoShare); a step that makes anything leaves the
    // next one to work the share out again.
    struct PhotoShare {
        std::pair<quint64, quint64> changes;
        QByteArray digest;
    };
    std::optional<PhotoShare> takePhotoShare(const QString& photo, const std::pair<quint64, quint64>& changes);
    void keepPhotoShare(const QString& photo, PhotoShare share);
    // A share worked out before the build's first step, while the build
    // waits for its first turn (XmlPhotoStep::workOutSharesAhead): the
    // photo's first step takes it as it takes a share handed on, as long
    // as the document did not change and no step made anything of a
    // photo since (photoFilesMayChange drops them all).
    void keepPhotoShareAhead(const QString& photo, PhotoShare share);
    // Whether the record of the last build names any output to take over.
    bool hasLastOutputs() const { return !_last.isEmpty(); }

    // The states on disk of the site's own files as the look the build
    // began with found them (SiteBuildRecord::Look::inputs, names below
    // the site folder): the photos' pictures and internal images are
    // digested from them rather than asked for one by one. The record of
    // the whole site holds the states the build began with too, so a file
    // another program changes after the look is seen by the next build,
    // which makes again what was made of it. Nothing without a listing.
    void takeLook(const std::optional<QList<lq::ConfinedFolder::Entry>>& inputs);
    // The state of the file (a name below the site folder) as that look
    // found it (missing when it found none); nothing when the build has no
    // look it trusts: the caller asks the disk.
    std::optional<lq::ConfinedFolder::Status> lookedStatus(const QString& name) const;
    // A step of the build is about to make a photo's images, which may
    // change the photo's internal images on disk (a thumbnail of another
    // shape, one made on another core): from now on the build asks the disk
    // for every state again, and the shares worked out ahead are dropped.
    void photoFilesMayChange();

    // The outputs this build (or the last) made, and those it took over,
    // as names below "homepage".
    const QStringList& made() const { return _made; }
    const QStringList& takenOver() const { return _takenOver; }

    // The name of the record below the site folder.
    static QString fileName();

private:
    struct Output {
        QString name; // below "homepage"
        QByteArray state;
    };
    // The step of the inputs wrote the outputs (their states not known yet).
    void noteWriter(const QByteArray& inputs, const std::vector<Output>& outputs);
    // Notes the outputs of inputs their steps changed under the inputs as they are now (noteInputsChangedByStep).
    void noteInputsAsChanged();
    // Keeps the last build's outputs of the inputs as this build's.
    void keep(const QByteArray& inputs, const std::vector<Output>& outputs);
    // The state of every entry below the folder (a name below the site
    // folder; "" for all but plain files), by its name below it, read in
    // one walk.
    QHash<QString, QByteArray> statesBelow(const QString& folder) const;
    static QHash<QString, QByteArray> statesOf(const QList<lq::ConfinedFolder::Entry>& entries);
    // How many images may wait for a core or be written at once: a few per
    // core, so that the pictures of a large site are never all held (or
    // decoded) at once.
    int aheadLimit() const { return 2 * _pool.maxThreadCount(); }
    // A single line of the record: the inputs, the state and the name.
    static QByteArray line(const QByteArray& inputs, const Output& output);

    std::shared_ptr<lq::ConfinedFolder> _site;
    std::shared_ptr<StoredPictureDecodes> _decodes;
    QString _lastBuild;
    QByteArray _run;
    QHash<QByteArray, std::vector<Output>> _last;
    // The state of each file of the last build as begin() was given it,
    // until the copy of the site's files takes it.
    std::optional<QHash<QString, QByteArray>> _lastStates;
    // What this build made or took over.
    QHash<QByteArray, std::vector<Output>> _next;
    // The outputs this build took over, with their state in the record.
    QHash<QString, QByteArray> _kept;
    // The inputs of the step that last wrote each output.
    QHash<QString, QByteArray> _writers;
    // Inputs the steps making their outputs changed, with what answers them afterwards.
    std::vector<std::pair<QByteArray, std::function<std::optional<QByteArray>()>>> _changedInputs;
    QStringList _made;
    QStringList _takenOver;
    // The copies of the site's files this build made (with their state as
    // copied) or took over (with no state), by their names below "homepage".
    struct Copy {
        QByteArray inputs;
        QByteArray state;
    };
    QHash<QString, Copy> _copies;
    QSet<QString> _supportFiles;
    // The folders of the new build that takeOver found or made there.
    QSet<QString> _foldersInPlace;
    // The shares the photos' next steps may start from, by the photo's UUID.
    QHash<QString, PhotoShare> _photoShares;
    // The shares worked out ahead, by the photo's UUID.
    QHash<QString, PhotoShare> _sharesAhead;
    // What lookAtOutputsAhead found of each output of the last build (by its
    // name below "homepage"): its state, and whether the new build held
    // nothing under its name.
    struct OutputAhead {
        QByteArray state;
        bool nothingInPlace = false;
    };
    QHash<QString, OutputAhead> _outputsAhead;
    // The names of the last build's outputs, once looked at ahead.
    std::optional<QSet<QString>> _lastNames;
    // Whether the new build's folder was missing when the outputs were first looked at ahead.
    std::optional<bool> _noNewBuildAhead;
    // Every name below "homepage" this build made, copied, took over or
    // handed to be written once it looked ahead (a build that does not
    // keeps none): what lookAtOutputsAhead found of it no longer tells
    // whether the new build holds anything under it.
    QSet<QString> _named;
    // The name (below the site folder) is put in the new build.
    void noteNamed(const QString& name);
    // The states the build's look found, while the build trusts them.
    std::optional<QHash<QString, lq::ConfinedFolder::Status>> _looked;
    // The images being written aside, and the failures of those written.
    mutable QMutex _lock;
    QWaitCondition _written;
    int _pending = 0;
    // The files the writer and the cores wrote whole in this build (names
    // below "homepage"): the digest of the bytes they wrote and the state
    // the file had once they were written.
    struct Written {
        QString md5;
        QString sha256;
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;
        dev_t device = 0;
        ino_t inode = 0;
    };
    QHash<QString, Written> _writtenFiles;
    // Notes the bytes as those written to the name (below the site folder)
    // in the state (on the thread that wrote them).
    void noteWritten(const QString& name, const QByteArray& bytes, const struct stat& state);
    // The files the cores and the writer were handed in this build, and
    // whether the writer was asked to force them onto the disk.
    std::atomic<int> _filesWritten { 0 };
    bool _forcedAside = false;
    bool _wakeHanded = false;
    QStringList _writeFailures;
    QList<std::function<void()>> _leftInTurn;
    // The build's files written in the order the steps hand them over.
    lq::OrderedWriter _writer;
    // Last, so that it is gone (its work done) before what its work uses.
    QThreadPool _pool;
};
