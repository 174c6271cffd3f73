#pragma once

#include "model/site/XmlPhoto.h"

#include <QStringList>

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
// A step takes what was made ready for it (waiting for it on its thread
// while a core still makes it: never longer than one photo takes); each take
// starts the next files. Gone before its files are all taken (the import
// cancelled), it starts nothing more; what a core is making then is dropped
// once made, without the step's thread waiting for it.
class PhotoImportAhead {
public:
    // The files of the steps in the order the steps run.
    explicit PhotoImportAhead(QStringList files);
    ~PhotoImportAhead();
    PhotoImportAhead(const PhotoImportAhead&) = delete;
    PhotoImportAhead& operator=(const PhotoImportAhead&) = delete;

    // The file of the step at the position (in the order the steps run)
    // made ready; nothing for a position past the last or one taken or
    // passed already (its step then makes its photo itself). Every earlier
    // position not taken yet is passed.
    std::optional<PreparedPhoto> take(int position);
    // The step at the position needs nothing made ready (its page is
    // gone): what was made for it is dropped and the next files start.
    void pass(int position);

    // How many files are made ready at once, past the step under way, at
    // most: a few for each core the cores take.
    static int filesAhead();

private:
    struct Shared;
    // Starts the files past the last taken, up to filesAhead of them.
    static void startMore(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> _shared;
};
