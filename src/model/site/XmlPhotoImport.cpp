// A picture file made ready for its import on another core, and the photo
// the import's step makes of it.
#include "model/site/XmlPhoto.h"

#include "model/core/DocumentBase.h"
#include "model/core/ElementFiles.h"
#include "model/core/ElementRegistry.h"
#include "model/core/ModelSettings.h"
#include "model/core/SuppressedChanges.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlImage.h"
#include "model/imaging/XmlWatermark.h"
#include "model/site/XmlSite.h"
#include "platform/ExceptionFrame.h"
#include "platform/ImageFiles.h"
#include "platform/Log.h"

#include <QDataStream>
#include <QIODevice>

#include <typeinfo>

namespace {

// The name an internal image or the stored picture is encoded for: only its
// extension counts.
const QString jpegName = QStringLiteral("image.jpg");

} // namespace

QByteArray XmlPhoto::importSettings()
{
    const lq::Size limit = pictureLimit();
    const ModelSettings& settings = ModelSettings::shared();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << limit.width << limit.height << settings.jpegFactor(storedPictureCompression) << settings.jpegFactor(0.0f);
    return bytes;
}

PreparedPhoto XmlPhoto::preparedImport(const QString& path)
{
    return preparedImport(lq::readPictureFileBytes(path));
}

PreparedPhoto XmlPhoto::preparedImport(const lq::PictureFileBytes& file)
{
    PreparedPhoto prepared;
    try {
        // What would be logged is the import's to tell: a file whose making
        // ready logs anything is imported by its step, which logs it then.
        bool logged = false;
        const lq::ThreadLogSink quiet([&logged](const QString&) { logged = true; });
        const QByteArray settings = importSettings();
        if (file.refusal)
            prepared.refusal = file.refusal;
        else
            prepared.picture = importedPictureOfData(file.bytes, &prepared.refusal);
        if (prepared.picture.isNull()) {
            if (!prepared.refusal || logged)
                return PreparedPhoto();
            prepared.settings = settings;
            return prepared;
        }
        prepared.storedFile = lq::imageFileData(prepared.picture.toQImage(), jpegName,
            ModelSettings::shared().jpegFactor(storedPictureCompression));
        if (prepared.storedFile.isEmpty() || logged)
            return PreparedPhoto();
        {
            // A new photo of the picture of its own, as the step's photo is
            // before it is placed, draws the images its step would draw.
            const ElementRegistry::ThreadScope registry;
            const std::shared_ptr<XmlPhoto> photo = photoWithPicture<XmlPhoto>(prepared.picture);
            const InternalImages images = photo->drawInternalImages(true);
            const double factor = ModelSettings::shared().jpegFactor(0.0f);
            QByteArray thumbnailFile = lq::imageFileData(images.thumbnail.toQImage(), jpegName, factor);
            QByteArray iconFile = lq::imageFileData(images.icon.toQImage(), jpegName, factor);
            QByteArray fullSizeFile = lq::imageFileData(images.fullSize.toQImage(), jpegName, factor);
            if (!logged && !thumbnailFile.isEmpty() && !iconFile.isEmpty() && !fullSizeFile.isEmpty()) {
                prepared.thumbnail = images.thumbnail;
                prepared.icon = images.icon;
                prepared.thumbnailFile = std::move(thumbnailFile);
                prepared.iconFile = std::move(iconFile);
                prepared.fullSizeFile = std::move(fullSizeFile);
            }
        }
        if (logged)
            return PreparedPhoto();
        prepared.settings = settings;
        return prepared;
    } catch (...) {
        return PreparedPhoto();
    }
}

bool XmlPhoto::isCurrent(const PreparedPhoto& prepared)
{
    return !prepared.settings.isEmpty() && prepared.settings == importSettings();
}

std::shared_ptr<XmlPhoto> XmlPhoto::createFromPrepared(const PreparedPhoto& prepared, lq::PictureRefusal* refusal)
{
    return lq::classFrame("XmlPhoto +createFromPrepared:", [&]() -> std::shared_ptr<XmlPhoto> {
        if (prepared.picture.isNull()) {
            if (refusal)
                *refusal = prepared.refusal;
            return nullptr;
        }
        return photoWithPicture<XmlPhoto>(prepared.picture);
    });
}

bool XmlPhoto::newDocumentPrepared(const PreparedPhoto& prepared, QString* error)
{
    return lq::modelFrame(this, "newDocumentPrepared:", [&] {
        DocumentBase* document = myDocument();
        XmlSite* site = document ? document->site() : nullptr;
        if (!site)
            return true;
        setImageSeqNumber(site->imageSeqNumber());
        // The picture in memory as saveOriginalImage writes it, encoded ahead.
        QString why;
        const bool stored = lq::saveImageFileInRootFolder(*this, prepared.storedFile, pictureName(), &why);
        if (!stored) {
            lq::log(why);
            if (error)
                *error = why;
        }
        setPicture(lq::GraphicsImage());
        _backstore = 0;
        return stored;
    });
}

void XmlPhoto::takeInternalImages(const PreparedPhoto& prepared)
{
    lq::modelFrame(this, "takeInternalImages:", [&] {
        // Made ready for a new photo of the picture alone: a photo of
        // another kind, or a canvas that no longer draws just the picture,
        // makes its own.
        const bool made = !prepared.thumbnailFile.isEmpty() && !prepared.iconFile.isEmpty() && !prepared.fullSizeFile.isEmpty();
        if (!made || typeid(*this) != typeid(XmlPhoto) || !inSiteDocument() || _showObjects
            || _canvas->image()->storedBodyRect().size != prepared.picture.size()) {
            createInternalImages();
            return;
        }
        settleThumbnail();
        _thumbnail = prepared.thumbnail;
        _iconImage = prepared.icon;
        // As createInternalImages writes them: thumbnail, icon, full size.
        lq::saveImageFileInRootFolder(*this, prepared.thumbnailFile, thumbnailName(image_seq_number));
        lq::saveImageFileInRootFolder(*this, prepared.iconFile, iconName(image_seq_number));
        const XmlWatermark* watermark = pageWatermark();
        if (!watermark || watermark->drawsNothing()) {
            lq::saveImageFileInRootFolder(*this, prepared.fullSizeFile, fullSizeName(image_seq_number));
        } else {
            // The page's watermark shows on it: drawn here, of the picture
            // made ready, which is the one stored.
            const SuppressedChanges quiet(*this);
            setPicture(prepared.picture);
            const lq::Size limit = pictureLimit();
            const lq::GraphicsImage fullSize
                = _canvas->makeImageWithLimitWidthAndLimitHeight(static_cast<int>(limit.width), static_cast<int>(limit.height));
            setPicture(lq::GraphicsImage());
            lq::saveImageInRootFolder(*this, fullSize.toQImage(), fullSizeName(image_seq_number), 0.0f);
        }
        _internalImagesMade = true;
    });
}
