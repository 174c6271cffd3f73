/*
 * Makes a photo's internal images again: the step is made for the photo's UUID, looks the photo up
 * only when it runs, and does nothing for a photo gone by then.
 */
#include "pipeline/XmlRebuildPhoto.h"

#include "model/site/XmlPhoto.h"
#include "platform/ExceptionFrame.h"

XmlRebuildPhoto::XmlRebuildPhoto(Key key)
    : XmlPhotoStep(key)
{
}

std::shared_ptr<XmlRebuildPhoto> XmlRebuildPhoto::create()
{
    return make<XmlRebuildPhoto>();
}

std::shared_ptr<XmlRebuildPhoto> XmlRebuildPhoto::createForUUID(const QString& photo)
{
    return lq::classFrame("XmlRebuildPhoto +createForUUID:", [&] {
        std::shared_ptr<XmlRebuildPhoto> step = create();
        step->_photo = photo;
        return step;
    });
}

bool XmlRebuildPhoto::run()
{
    return lq::modelFrame(this, "run", [&] {
        if (XmlPhoto* photo = stepPhoto()) {
            // Said before the images are made, since making them may change the photo's files on
            // disk.
            makesImages();
            photo->createInternalImages();
        }
        return true;
    });
}

QString XmlRebuildPhoto::activityLine(XmlPhoto& photo) const
{
    return QStringLiteral("rebuild photo:") + QString::number(photo.imageSeqNumber());
}
