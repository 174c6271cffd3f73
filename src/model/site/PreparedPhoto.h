#pragma once

#include "platform/ImageFiles.h"
#include "platform/graphics/GraphicsImage.h"

#include <QByteArray>

// A picture file made ready to come into a site as a photo, on any thread,
// ahead of the step that places the photo (XmlPhoto::preparedImport): the
// file read, turned upright and limited as an import takes it
// (XmlPhoto::importedPicture), the bytes its stored picture is written with,
// and the internal images a new photo makes (XmlPhoto::createInternalImages),
// drawn from that same picture (the file is decoded once, at the scale the
// stored picture needs), with the bytes of their files. The full-size image
// is the one a page without a watermark shows. It holds no element.
struct PreparedPhoto {
    // Why the file is not taken; nothing else is made then.
    lq::PictureRefusal refusal;
    lq::GraphicsImage picture;
    QByteArray storedFile;
    // The internal images and their files' bytes: none when they could not
    // be made apart (the photo then makes them itself).
    lq::GraphicsImage thumbnail;
    lq::GraphicsImage icon;
    QByteArray thumbnailFile;
    QByteArray iconFile;
    QByteArray fullSizeFile;
    // The settings it was made with (picture limits and JPEG factors);
    // empty when it could not be made (its step then imports the file
    // itself, as without it).
    QByteArray settings;

    // The memory it holds: its images' pixels and its files' bytes.
    qint64 heldBytes() const;
};
