#pragma once

#include "platform/Geometry.h"
#include "platform/graphics/GraphicsImage.h"

#include <QByteArray>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QWaitCondition>

#include <list>
#include <memory>
#include <optional>

// The stored pictures decoded for one build's images, shared by every image
// of the build drawn from the same picture on any thread: a photo's
// thumbnail, slide and icon come from one decode of its stored file.
//
// A decode is found by the file's name and its very bytes (every drawing
// reads the file and hands its bytes in): a file replaced meanwhile, even by
// one of the same size, is another picture, decoded for itself, and nothing
// drawn from it comes from a decode of the file it replaced. A decode made
// for a smaller image serves only images that need no more of it; one that
// needs more decodes again, at its own size, and that decode stands for the
// file from then on. While one thread decodes a file, another that asks
// for the same bytes waits for it rather than decoding them too.
//
// The decodes held count against a budget of memory (their pixels and the
// bytes they were decoded from): past it, those used longest ago go, and a
// drawing that asks for one again decodes it again. What a drawing holds
// stays valid after it went (the pixels are shared, never changed).
class StoredPictureDecodes {
public:
    // A budget of memory for the decodes held (at least one is always held).
    explicit StoredPictureDecodes(qint64 budget = defaultBudget());
    StoredPictureDecodes(const StoredPictureDecodes&) = delete;
    StoredPictureDecodes& operator=(const StoredPictureDecodes&) = delete;

    struct Picture {
        lq::GraphicsImage image;
        // The size of the whole picture the image was decoded from.
        QSize whole;
    };

    // The picture in `bytes`, the file of the name (`name` tells the files
    // apart: the folder's path and the name below it), for images at most
    // `scale` of the picture of the size `known`, as
    // DetachedCanvasImage::decodeStoredPicture decodes it: from a decode
    // held of the same bytes when that one is large enough, else decoded
    // here and held. Nothing when nothing decodes.
    std::optional<Picture> picture(const QString& name, const QByteArray& bytes, const lq::Size& known, double scale);

    // How many decodes were made, and how much memory the decodes held now take.
    int decodes() const;
    qint64 held() const;

    // While an InUse lives, the stored pictures its thread decodes for a
    // photo's images (XmlPhoto::storedPictureAtScale: the images a build
    // makes on the main thread) come from these decodes too, shared with
    // the images drawn on the cores. Scopes nest; nothing: none.
    class InUse {
    public:
        explicit InUse(std::shared_ptr<StoredPictureDecodes> decodes);
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        std::shared_ptr<StoredPictureDecodes> _decodes;
        StoredPictureDecodes* _outer;
    };
    // The decodes of the innermost InUse of this thread, or none.
    static StoredPictureDecodes* inUse();

    // Enough for the decodes of the images the cores are drawing and of
    // those of the next photos: 16 MB a core (a 1024-pixel picture takes 3 MB).
    static qint64 defaultBudget();

private:
    struct Decode {
        QString name;
        QByteArray bytes;
        Picture picture;
        // Still being decoded by a thread (its picture is not there yet).
        bool decoding = true;
        quint64 used = 0;
        qint64 size() const;
    };
    // The decode held of the bytes under the name, or end.
    std::list<Decode>::iterator find(const QString& name, const QByteArray& bytes);
    // Lets go of the decodes used longest ago (never one being decoded, nor `kept`) while past the budget.
    void keepWithinBudget(std::list<Decode>::const_iterator kept);

    const qint64 _budget;
    mutable QMutex _lock;
    QWaitCondition _decoded;
    std::list<Decode> _decodes;
    quint64 _uses = 0;
    int _made = 0;
    qint64 _held = 0;
};
