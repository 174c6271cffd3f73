/*
 * Adds the bytes of the four encoded files to the pixel bytes of the picture, thumbnail and icon.
 */
#include "model/site/PreparedPhoto.h"

qint64 PreparedPhoto::heldBytes() const
{
    qint64 bytes = storedFile.size() + thumbnailFile.size() + iconFile.size() + fullSizeFile.size();
    for (const lq::GraphicsImage* image : { &picture, &thumbnail, &icon })
        bytes += image->toQImage().sizeInBytes();
    return bytes;
}
