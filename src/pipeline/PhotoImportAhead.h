#pragma once

#include "model/site/XmlPhoto.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The picture files of one import made ready on the cores ahead of their
// steps (XmlPhoto::preparedImport: each file read, decoded once and limited,
// its stored picture encoded and its internal images drawn and encoded), in
// the order the steps run and only a few past the step under way, so that a
// step of the queue only places its photo and writes its files while the
// files after it are made ready on the other cores: the photos come in on
// several cores at once, and the window keeps the queue's slices.
//
// Nothing here waits on the step's thread: a step whose file is still being
// made asks to be told when it is (whenMade) and gives the window back
// meanwhile (XmlRun::readyToRun); each step's ask or take starts the next
// files.
//
// A file is known to be a picture from its first bytes before it is read
// whole (lq::PictureFile), and the files of every import of the run hold
// at most memoryBudget() together while they are made ready and wait for
// their steps: a file is read only once the memory it will hold (its bytes
// and the pixels its header tells, PictureFile::decodedBytes) fits beside
// what the others hold, in the order of the steps, and what it was made
// into (PreparedPhoto::heldBytes) counts until its step takes it. A file
// larger than the whole budget waits until it can have it to itself.
//
// Stopped (the import cancelled), or gone before its files are all taken,
// it starts nothing more; what a core is making then is dropped once made,
// and a file waiting for memory is not read.
class PhotoImportAhead {
public:
    // The files of the steps in the order the steps run.
    explicit PhotoImportAhead(QStringList files);
    ~PhotoImportAhead();
    PhotoImportAhead(const PhotoImportAhead&) = delete;
    PhotoImportAhead& operator=(const PhotoImportAhead&) = delete;

    // Whether take answers at once for the step at the position (in the
    // order the steps run): its file is made ready, or never will be (a
    // position past the last, taken or passed already). Every earlier
    // position not taken yet is passed, and the files from the position on
    // start. While its file is still being made the answer is false, and
    // `made` is called once, from the thread that made it, as soon as it is
    // (a later ask for the position replaces it).
    bool whenMade(int position, std::function<void()> made);
    // What was made ready for the step at the position, without waiting:
    // nothing for a position past the last, taken or passed already, or not
    // made yet (its step then makes its photo itself, and what a core makes
    // of it is dropped). Every earlier position not taken yet is passed.
    std::optional<PreparedPhoto> take(int position);
    // The step at the position needs nothing made ready (its page is
    // gone): what was made for it is dropped and the next files start.
    void pass(int position);
    // Nothing more is made: what was made is dropped, nothing more starts,
    // and a file waiting for memory is not read.
    void stop();

    // How many files are made ready at once, past the step under way, at
    // most: a few for each core the cores take.
    static int filesAhead();
    // The memory the files of every import hold together at most while
    // they are made ready and wait for their steps: one large photo's
    // worth for each core (a 12-megapixel camera photo's file with its
    // pixels decoded, and what a few made ready hold), never a whole clip's
    // for each.
    static constexpr qint64 bytesPerCore = 64 * 1024 * 1024;
    static qint64 memoryBudget();
    // What they hold now.
    static qint64 memoryHeld();

private:
    struct Shared;
    // Starts the files past the last taken, up to filesAhead of them.
    static void startMore(const std::shared_ptr<Shared>& shared);
    // Makes the file of the position ready, on a core.
    static void makeReady(const std::shared_ptr<Shared>& shared, int position, const QString& file);
    // Drops what was made for the positions from the first not taken up to
    // `end` (not included); the memory they held, to give back.
    static qint64 dropUpTo(Shared& shared, int end);
    // Has the files waiting for memory look again at their turn.
    static void tellWaiting();

    std::shared_ptr<Shared> _shared;
};
