#include "pipeline/XmlResizeThumbnail.h"

#include "model/core/DocumentBase.h"
#include "model/core/ElementFiles.h"
#include "model/core/ModelSettings.h"
#include "model/imaging/DetachedCanvasImage.h"
#include "model/site/XmlPhoto.h"
#include "pipeline/BuildSteps.h"
#include "pipeline/XmlProcessor.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/ImageFiles.h"
#include "platform/ValueStrings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <future>
#include <memory>

namespace {

// The cores that draw the thumbnails of the canvas: the pool lives as long
// as the program, and waits for what it draws when it ends.
QThreadPool& thumbnailCores()
{
    static QThreadPool cores;
    return cores;
}

// The photo takes its thumbnail in and the canvas shows it, on the window's
// thread, once it came.
void showArrived(const QString& uuid)
{
    XmlPhoto* photo = lq::registered<XmlPhoto>(uuid);
    if (!photo)
        return;
    photo->settleThumbnail();
    if (DocumentBase* document = photo->myDocument())
        document->redisplayRect(lq::Rect());
}

} // namespace

XmlResizeThumbnail::XmlResizeThumbnail(Key key)
    : XmlPhotoStep(key)
{
}

std::shared_ptr<XmlResizeThumbnail> XmlResizeThumbnail::create()
{
    return make<XmlResizeThumbnail>();
}

std::shared_ptr<XmlResizeThumbnail> XmlResizeThumbnail::createForUUIDSize(const QString& photo, const lq::Size& size)
{
    return lq::classFrame("XmlResizeThumbnail +createForUUID:size:", [&] {
        std::shared_ptr<XmlResizeThumbnail> step = create();
        step->_photo = photo;
        step->_size = size;
        return step;
    });
}

std::shared_ptr<XmlProcessor> XmlResizeThumbnail::createProcessorForThumbnails(const QList<ThumbnailResize>& thumbnails)
{
    std::shared_ptr<XmlProcessor> resizing = XmlProcessor::create();
    resizing->setStatusMessage(QStringLiteral("Resizing Thumbnails..."));
    for (const ThumbnailResize& thumbnail : thumbnails)
        resizing->addChild(createForUUIDSize(thumbnail.photo, thumbnail.size));
    return resizing;
}

bool XmlResizeThumbnail::run()
{
    return lq::modelFrame(this, "run", [&] {
        if (XmlPhoto* photo = stepPhoto()) {
            makesImages();
            if (!resizeAside(*photo))
                photo->resizeThumbnail(lq::sizeToString(_size));
        }
        return true;
    });
}

bool XmlResizeThumbnail::resizeAside(XmlPhoto& photo)
{
    // Without a document folder there is nowhere to keep it: made here.
    const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(photo);
    if (!folder || !QCoreApplication::instance())
        return false;
    std::optional<DetachedCanvasImage> drawing = photo.detachedThumbnail(_size);
    if (!drawing)
        return false;
    // The stored picture is read, decoded and drawn on another core, and
    // the thumbnail written to "temp" there; the photo takes it in when it
    // comes (or makes it itself, from the file as it is, when the file did
    // not hold the picture it knows).
    auto made = std::make_shared<std::promise<lq::GraphicsImage>>();
    photo.thumbnailMadeAside(made->get_future().share());
    thumbnailCores().start([drawing = std::move(*drawing), made, folder, name = XmlPhoto::thumbnailName(photo.imageSeqNumber()),
                               jpegFactor = ModelSettings::shared().jpegFactor(0.0f), uuid = photo.UUID()] {
        const lq::GraphicsImage image = drawing.draw();
        if (!image.isNull()) {
            const QByteArray bytes = lq::imageFileData(image.toQImage(), name, jpegFactor);
            const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
            // A thumbnail not kept is made again from the picture when next asked.
            if (!bytes.isEmpty() && (slash <= 0 || folder->makeFolder(name.left(slash))))
                folder->writeFileAtomically(name, bytes);
        }
        made->set_value(image);
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [uuid] { showArrived(uuid); });
    });
    return true;
}

QString XmlResizeThumbnail::activityLine(XmlPhoto& photo) const
{
    return QStringLiteral("resize thumbnail:") + QString::number(photo.imageSeqNumber());
}
