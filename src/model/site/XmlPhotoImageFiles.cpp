// The images a photo derives from its stored picture: the internal images in
// "temp" (thumbnail, full size and icon) and the published ones under
// "homepage/pictures" (web image, thumbnail and slide).
#include "model/core/ElementFiles.h"
#include "model/site/XmlPhoto.h"

#include "model/site/PhotoFrame.h"
#include "model/site/PublishedCopies.h"
#include "model/imaging/DetachedCanvasImage.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlImage.h"
#include "model/core/ModelSettings.h"
#include "model/core/DocumentBase.h"
#include "model/core/SuppressedChanges.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhotoRep.h"
#include "model/site/XmlSite.h"
#include "platform/ConfinedFolder.h"
#include "platform/Exception.h"
#include "platform/ExceptionFrame.h"
#include "platform/FileHelpers.h"
#include "platform/Image.h"
#include "platform/ValueStrings.h"
#include "platform/graphics/GraphicsContext.h"


#include <algorithm>
#include <chrono>
#include <cmath>
#include <typeinfo>

namespace {

// The thumbnail and the icon of the internal images.
const lq::Size iconSize(120, 90);

// Holds the object's picture in memory while it lives.
class Backstore {
public:
    explicit Backstore(XmlBase* holder)
        : _holder(holder)
    {
        if (_holder)
            _holder->loadBackstore(nullptr);
    }
    ~Backstore()
    {
        if (_holder)
            _holder->releaseBackstore(nullptr);
    }
    Backstore(const Backstore&) = delete;
    Backstore& operator=(const Backstore&) = delete;

private:
    XmlBase* _holder;
};

// Holds the photo's picture in memory while it lives, for making the build's
// images with a thumbnail of the size (and a slide of the size).
class ImagesBackstore {
public:
    ImagesBackstore(XmlPhoto& photo, const lq::Size& thumbnail, const lq::Size& slide = lq::Size())
        : _photo(photo)
    {
        _photo.loadBackstoreForImages(thumbnail, slide);
    }
    ~ImagesBackstore() { _photo.releaseBackstore(nullptr); }
    ImagesBackstore(const ImagesBackstore&) = delete;
    ImagesBackstore& operator=(const ImagesBackstore&) = delete;

private:
    XmlPhoto& _photo;
};

// Writes the image at the application's JPEG factor (or as PNG) to the name
// below the photo's document folder, through its gateway, making its folder
// first; answers whether it was written, and why not.
bool writeImage(XmlPhoto& photo, const lq::GraphicsImage& image, const QString& name, QString* why = nullptr)
{
    return lq::saveImageInRootFolder(photo, image.toQImage(), name, 0.0f, why);
}

// The same for a picture of the built site: one that cannot be written
// fails the build step.
void publishImage(XmlPhoto& photo, const lq::GraphicsImage& image, const QString& name)
{
    QString why;
    if (!writeImage(photo, image, name, &why))
        lq::raiseWriteFailure(why);
}

// Replaces the target of the built site with a copy of the source (names
// below the document folder), making its folder first; a copy that cannot
// be written fails the build step. Without a source there is nothing to copy.
void publishCopy(XmlPhoto& photo, const QString& source, const QString& target)
{
    const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(photo);
    if (!folder)
        lq::raiseWriteFailure(QStringLiteral("cannot write ") + photo.rootDir() + QLatin1Char('/') + target + QStringLiteral(": its folder cannot be opened"));
    QString why;
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    if (!folder->makeFolder(target.left(slash), &why) || !folder->remove(target, &why))
        lq::raiseWriteFailure(why);
    if (folder->isFile(source) && !folder->copyTo(source, *folder, target, &why))
        lq::raiseWriteFailure(why);
}

} // namespace

lq::Size XmlPhoto::pictureLimit()
{
    constexpr int smallestLimit = 1024;
    const ModelSettings& settings = ModelSettings::shared();
    const auto limit = [](int value) { return value > 0 ? value : smallestLimit; };
    return lq::Size(static_cast<float>(limit(settings.maxPictureWidth())), static_cast<float>(limit(settings.maxPictureHeight())));
}

bool XmlPhoto::inSiteDocument()
{
    DocumentBase* document = myDocument();
    return document && document->site();
}

QString XmlPhoto::publishedName(const QString& prefix, const QString& extension) const
{
    return QStringLiteral("homepage/pictures/%1%2.%3").arg(prefix, QString::number(image_seq_number), extension);
}

void XmlPhoto::loadBackstoreForImages(const lq::Size& thumbnail, const lq::Size& slide)
{
    lq::modelFrame(this, "loadBackstoreForImages:slide:", [&] {
        ++_backstore;
        if (!_canvas->image()->image().isNull())
            return;
        // The canvas's geometry is the stored picture's, known before it is read.
        const lq::Size size = _canvas->image()->storedBodyRect().size;
        QSize whole;
        const lq::GraphicsImage picture = storedPictureAtScale(pictureName(), size, scaleOfImages(thumbnail, slide), &whole);
        if (picture.isNull())
            return;
        // Reading the picture back is not an edit.
        SuppressedChanges quiet(*this);
        if (picture.pixelsWide() == whole.width() && picture.pixelsHigh() == whole.height())
            setPicture(picture);
        else
            _canvas->image()->setReducedImage(picture, lq::Size(static_cast<float>(whole.width()), static_cast<float>(whole.height())));
    });
}

double XmlPhoto::scaleOfImages(const lq::Size& thumbnail, const lq::Size& slide)
{
    return lq::modelFrame(this, "scaleOfImages:slide:", [&] {
        const lq::Size limit = pictureLimit();
        double scale = _canvas->scaleOfImageWithLimitWidthAndLimitHeight(static_cast<int>(limit.width), static_cast<int>(limit.height));
        if (thumbnail.width > 0 && thumbnail.height > 0)
            scale = std::max(scale, _canvas->scaleOfThumbnailWithSize(thumbnail));
        scale = std::max(scale, _canvas->scaleOfIconImageWithMaxSize(iconSize));
        if (slide.width > 0 && slide.height > 0)
            scale = std::max(scale, _canvas->scaleOfImageWithLimitWidthAndLimitHeight(static_cast<int>(slide.width),
                                                                                    static_cast<int>(slide.height)));
        return scale;
    });
}

void XmlPhoto::createInternalImages()
{
    lq::modelFrame(this, "createInternalImages", [&] {
        settleThumbnail();
        ImagesBackstore held(*this, lq::Size(_canvas->thumbAspectX(), _canvas->thumbAspectY()));
        _thumbnail = lq::GraphicsImage();
        _iconImage = lq::GraphicsImage();
        const bool inSite = inSiteDocument();
        InternalImages images = drawInternalImages(inSite && typeid(*this) != typeid(XmlPhotoRep));
        _thumbnail = std::move(images.thumbnail);
        _iconImage = std::move(images.icon);
        if (!inSite)
            return;
        writeImage(*this, _thumbnail, thumbnailName(image_seq_number));
        writeImage(*this, _iconImage, iconName(image_seq_number));
        if (typeid(*this) != typeid(XmlPhotoRep))
            writeImage(*this, images.fullSize, fullSizeName(image_seq_number));
        _internalImagesMade = true;
    });
}

XmlPhoto::InternalImages XmlPhoto::drawInternalImages(bool fullSize)
{
    InternalImages images;
    images.thumbnail = _canvas->createThumbnailWithSize(lq::Size(_canvas->thumbAspectX(), _canvas->thumbAspectY()));
    images.icon = _canvas->createIconImageWithMaxSize(iconSize);
    if (fullSize) {
        const lq::Size limit = pictureLimit();
        images.fullSize = _canvas->makeImageWithLimitWidthAndLimitHeight(static_cast<int>(limit.width), static_cast<int>(limit.height));
    }
    return images;
}

lq::GraphicsImage XmlPhoto::thumbnail()
{
    return lq::modelFrame(this, "thumbnail", [&]() -> lq::GraphicsImage {
        settleThumbnail();
        if (!_thumbnail.isNull())
            return _thumbnail;
        if (inSiteDocument()) {
            _thumbnail = storedPicture(thumbnailName(image_seq_number));
            if (_thumbnail.isNull())
                createInternalImages();
            return _thumbnail;
        }
        return _canvas->createThumbnailWithSize(lq::Size(_canvas->thumbAspectX(), _canvas->thumbAspectY()));
    });
}

QImage XmlPhoto::iconImage()
{
    return lq::modelFrame(this, "iconImage", [&]() -> QImage {
        settleThumbnail();
        if (!_iconImage.isNull())
            return _iconImage.toQImage();
        if (inSiteDocument()) {
            _iconImage = storedPicture(iconName(image_seq_number));
            if (_iconImage.isNull())
                createInternalImages();
            return _iconImage.toQImage();
        }
        return _canvas->createIconImageWithMaxSize(iconSize).toQImage();
    });
}

QImage XmlPhoto::madeIconImage(bool* toMake)
{
    *toMake = false;
    return lq::modelFrame(this, "madeIconImage:", [&]() -> QImage {
        // An icon another thread is making is not waited for.
        if (thumbnailUnderWay())
            return QImage();
        settleThumbnail();
        if (!_iconImage.isNull())
            return _iconImage.toQImage();
        if (!inSiteDocument())
            return iconImage();
        _iconImage = storedPicture(iconName(image_seq_number));
        *toMake = _iconImage.isNull() && !_internalImagesMade;
        return _iconImage.toQImage();
    });
}

void XmlPhoto::resizeThumbnail(const QString& text)
{
    lq::modelFrame(this, "resizeThumbnail:", [&] {
        settleThumbnail();
        const lq::Size size = lq::stringToSize(text);
        // The shape follows the album that shows the photo: working it out
        // (for a build, a preview, the layout) is no edit of the user's, and
        // is worked out the same way again when it is not saved.
        const SuppressedChanges quiet(*this);
        _canvas->setThumbAspectX(size.width);
        _canvas->setThumbAspectY(size.height);
        {
            ImagesBackstore held(*this, size);
            _thumbnail = _canvas->createThumbnailWithSize(size);
            // Without a document folder there is nowhere to keep it.
            if (!rootDir().isEmpty())
                writeImage(*this, _thumbnail, thumbnailName(image_seq_number));
        }
        _pendingResize = false;
    });
}

std::optional<lq::Size> XmlPhoto::drawThumbNailAtFrameFrameRect(const lq::Rect& rect, PhotoFrame* frame,
                                                                const lq::Rect& frameRect)
{
    return lq::modelFrame(this, "drawThumbNailAt:frame:frameRect:", [&]() -> std::optional<lq::Size> {
        // A thumbnail another thread is making is drawn once it came.
        if (_pendingResize || thumbnailUnderWay())
            return std::nullopt;
        settleThumbnail();
        if (frame)
            frame->drawObjectBackground(frameRect, true);
        lq::GraphicsImage shown = thumbnail();
        if (_forceRedraw > 1 || shown.size() != rect.size) {
            if (_forceRedraw == 0) {
                _pendingResize = true;
                return rect.size;
            }
            falseAlarm(true);
            struct Resume {
                XmlPhoto* photo;
                ~Resume() { photo->falseAlarm(false); }
            } resume { this };
            _canvas->setThumbAspectX(rect.size.width);
            _canvas->setThumbAspectY(rect.size.height);
            _thumbnail = lq::GraphicsImage();
            ImagesBackstore held(*this, rect.size);
            _thumbnail = _canvas->createThumbnailWithSize(rect.size);
            shown = _thumbnail;
        }
        _forceRedraw = 0;

        if (lq::GraphicsContext::current() && !shown.isNull()) {
            lq::guardDivisor(shown.size().width, QStringLiteral("width = 0"));
            DetachedCanvasImage::drawInFrame(shown, rect);
        }
        if (frame)
            frame->drawObjectBackground(frameRect, false);
        return std::nullopt;
    });
}

lq::Rect XmlPhoto::aspectThumbRectForSize(const lq::Rect& rect, const lq::Size& box)
{
    return lq::modelFrame(this, "aspectThumbRect:forSize:", [&] {
        const lq::Rect bounds = _showObjects ? _canvas->boundingRect(lq::Rect()) : _canvas->image()->boundingRect(lq::Rect());
        float w = std::trunc(bounds.width());
        float h = std::trunc(bounds.height());
        if (w > box.width) {
            lq::guardDivisor(w, QStringLiteral("width = 0"));
            h = std::trunc(box.width * h / w);
            w = std::trunc(box.width);
        }
        if (h > box.height) {
            lq::guardDivisor(h, QStringLiteral("height = 0"));
            w = std::trunc(box.height * w / h);
            h = std::trunc(box.height);
        }
        if (w == 0 || h == 0)
            lq::raise(QStringLiteral("Divide By 0"), QStringLiteral("width or height = 0"));
        float fw = box.width;
        float fh = box.height;
        if (box.width >= box.height * w / h)
            fw = std::ceil(w * box.height / h);
        else
            fh = std::ceil(h * box.width / w);
        return lq::Rect(std::ceil(rect.x() + (box.width - fw) * 0.5f), std::ceil(rect.y() + (box.height - fh) * 0.5f),
                        std::ceil(rect.width() - (box.width - fw)), std::ceil(rect.height() - (box.height - fh)));
    });
}

void XmlPhoto::createWebImageFullSizeFrameFrameRectThumbRect(const lq::Size& thumbSize, bool fullSize, PhotoFrame* frame,
                                                             const lq::Rect& frameRect, const lq::Rect& thumbRect,
                                                             PublishedCopies* copies)
{
    lq::modelFrame(this, "createWebImage:fullSize:frame:frameRect:thumbRect:", [&] {
        settleThumbnail();
        // Every file is reached through the document folder's gateway.
        const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(*this);
        const auto isThere = [&](const QString& name) { return isCurrentImage(name); };
        const auto removeTarget = [&](const QString& name) {
            if (copies)
                copies->copy(QString(), name);
            else if (folder)
                folder->remove(name);
        };
        const auto copyTo = [&](const QString& source, const QString& target) {
            if (copies)
                copies->copy(source, target);
            else
                publishCopy(*this, source, target);
        };
        const QString thumbnail = thumbnailName(image_seq_number);
        if (fullSize) {
            DocumentBase* document = myDocument();
            XmlSite* site = document ? document->site() : nullptr;
            const QString source = site && site->disableImageWell() ? pictureName() : fullSizeName(image_seq_number);
            if (!isThere(source))
                createInternalImages();
            const QString target = publishedName(QStringLiteral("image"), QStringLiteral("jpg"));
            if (typeid(*this) != typeid(XmlPhotoRep) && parent() && typeid(*parent()) == typeid(XmlAlbum))
                copyTo(source, target);
            else
                removeTarget(target);
        }
        if (thumbSize.width == 0 || thumbSize.height == 0)
            return;
        if (thumbSize != lq::Size(_canvas->thumbAspectX(), _canvas->thumbAspectY()))
            resizeThumbnail(lq::sizeToString(thumbSize));
        else if (XmlPhotoRep::cast(this))
            createInternalImages();

        if (!frame) {
            if (!isThere(thumbnail))
                createInternalImages();
            copyTo(thumbnail, publishedName(QStringLiteral("thumb"), QStringLiteral("jpg")));
            return;
        }
        // The frame is an element too: its pictures stay loaded while it draws.
        Backstore framed(dynamic_cast<XmlBase*>(frame));
        if (!isThere(thumbnail))
            createInternalImages();
        const QString target = publishedName(QStringLiteral("thumb"), QStringLiteral("png"));
        // Drawn and written here (nothing is ever handed over for this name).
        if (folder)
            folder->remove(target);
        lq::GraphicsImage image = lq::GraphicsImage::withSize(frameRect.size);
        {
            lq::GraphicsImage::Focus focus(image);
            forceRedraw();
            drawThumbNailAtFrameFrameRect(thumbRect, frame, frameRect);
        }
        publishImage(*this, image, target);
    });
}

bool XmlPhoto::isCurrentImage(const QString& name)
{
    // An internal image older than the stored picture shows the picture
    // that was stored before it under the same name: it is made again.
    const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(*this);
    if (!folder)
        return false;
    const lq::ConfinedFolder::Status image = folder->status(name);
    return image.kind == lq::ConfinedFolder::Kind::File
        && (name == pictureName() || image.modifiedNanoseconds >= folder->status(pictureName()).modifiedNanoseconds);
}

std::optional<DetachedCanvasImage> XmlPhoto::detachedFramedThumbnail(const lq::Size& thumbSize, PhotoFrame& frame,
                                                                     const lq::Rect& frameRect, const lq::Rect& thumbRect,
                                                                     bool* remade, std::optional<DetachedCanvasImage>* icon)
{
    return lq::modelFrame(this, "detachedFramedThumbnail:", [&]() -> std::optional<DetachedCanvasImage> {
        settleThumbnail();
        // Only a thumbnail drawn in the frame as it is made (or held): one
        // the frame's drawing would make again at another size is made here.
        if (thumbSize.width == 0 || thumbSize.height == 0 || thumbSize != thumbRect.size || _forceRedraw != 0)
            return std::nullopt;
        // The frame's pictures stay loaded while its parts are taken.
        Backstore framed(dynamic_cast<XmlBase*>(&frame));
        std::function<void()> overlay = frame.detachedOverlay(frameRect);
        if (!overlay)
            return std::nullopt;
        std::optional<DetachedCanvasImage> image;
        const bool reshaped = thumbSize != lq::Size(_canvas->thumbAspectX(), _canvas->thumbAspectY());
        *remade = reshaped || XmlPhotoRep::cast(this);
        if (reshaped) {
            image = detachedThumbnail(thumbSize);
        } else if (XmlPhotoRep::cast(this)) {
            // A representative picture's internal images are made again all the same.
            std::optional<std::pair<DetachedCanvasImage, DetachedCanvasImage>> both
                = icon && !_pendingResize ? detachedThumbnailAndIcon() : std::nullopt;
            if (both) {
                image = std::move(both->first);
                *icon = std::move(both->second);
            }
        } else if (!_pendingResize) {
            if (!isCurrentImage(thumbnailName(image_seq_number)))
                createInternalImages();
            const lq::GraphicsImage held = thumbnail();
            if (!held.isNull() && held.size() == thumbRect.size)
                image = DetachedCanvasImage::ofImage(held);
        }
        if (!image)
            return std::nullopt;
        lq::GraphicsImage background = lq::GraphicsImage::withSize(frameRect.size);
        {
            lq::GraphicsImage::Focus focus(background);
            frame.drawObjectBackground(frameRect, true);
        }
        image->setFrame(std::move(background), thumbRect, std::move(overlay));
        return image;
    });
}

lq::GraphicsImage XmlPhoto::slideImage(const lq::Size& size)
{
    return lq::modelFrame(this, "slideImage:", [&] {
        ImagesBackstore held(*this, lq::Size(), size);
        return _canvas->makeImageWithLimitWidthAndLimitHeight(static_cast<int>(size.width), static_cast<int>(size.height));
    });
}

std::optional<DetachedCanvasImage> XmlPhoto::detachedSlideImage(const lq::Size& size)
{
    return lq::modelFrame(this, "detachedSlideImage:", [&] {
        return detachedImage(
            [&] { return _canvas->detachedImageWithLimitWidthAndLimitHeight(static_cast<int>(size.width), static_cast<int>(size.height)); },
            lq::Size(), size);
    });
}

std::optional<DetachedCanvasImage> XmlPhoto::detachedThumbnail(const lq::Size& size)
{
    return lq::modelFrame(this, "detachedThumbnail:", [&]() -> std::optional<DetachedCanvasImage> {
        settleThumbnail();
        // The shape follows the album, as resizeThumbnail sets it.
        const SuppressedChanges quiet(*this);
        _canvas->setThumbAspectX(size.width);
        _canvas->setThumbAspectY(size.height);
        std::optional<DetachedCanvasImage> thumbnail
            = detachedImage([&] { return _canvas->detachedThumbnailWithSize(size); }, size, lq::Size());
        if (thumbnail)
            _pendingResize = false;
        return thumbnail;
    });
}

void XmlPhoto::thumbnailMadeAside(std::shared_future<lq::GraphicsImage> thumbnail, std::shared_future<lq::GraphicsImage> icon)
{
    lq::modelFrame(this, "thumbnailMadeAside:", [&] {
        settleThumbnail();
        _thumbnail = lq::GraphicsImage();
        _thumbnailAside = std::move(thumbnail);
        if (icon.valid()) {
            _iconImage = lq::GraphicsImage();
            _iconAside = std::move(icon);
        }
    });
}

bool XmlPhoto::thumbnailUnderWay() const
{
    const auto underWay = [](const std::shared_future<lq::GraphicsImage>& made) {
        return made.valid() && made.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    };
    return underWay(_thumbnailAside) || underWay(_iconAside);
}

void XmlPhoto::settleThumbnail()
{
    bool unmade = false;
    if (_thumbnailAside.valid()) {
        _thumbnail = std::exchange(_thumbnailAside, {}).get();
        unmade = _thumbnail.isNull();
    }
    if (_iconAside.valid()) {
        _iconImage = std::exchange(_iconAside, {}).get();
        unmade = unmade || _iconImage.isNull();
    }
    // What could not be made apart (its stored file did not hold the
    // picture the canvas knows) is made here, from the file as it is now,
    // before anything uses it or what "temp" held of it before.
    if (unmade)
        createInternalImages();
}

std::optional<std::pair<DetachedCanvasImage, DetachedCanvasImage>> XmlPhoto::detachedThumbnailAndIcon()
{
    return lq::modelFrame(this, "detachedThumbnailAndIcon", [&]() -> std::optional<std::pair<DetachedCanvasImage, DetachedCanvasImage>> {
        settleThumbnail();
        const lq::Size size(_canvas->thumbAspectX(), _canvas->thumbAspectY());
        // Both are drawn from the same picture: one held in memory stays
        // held until both are taken.
        ++_backstore;
        struct Release {
            XmlPhoto* photo;
            ~Release() { photo->releaseBackstore(nullptr); }
        } release { this };
        std::optional<DetachedCanvasImage> thumbnail = detachedImage([&] { return _canvas->detachedThumbnailWithSize(size); }, size, lq::Size());
        if (!thumbnail)
            return std::nullopt;
        std::optional<DetachedCanvasImage> icon = detachedImage([&] { return _canvas->detachedIconImageWithMaxSize(iconSize); }, size, lq::Size());
        if (!icon)
            return std::nullopt;
        return std::pair { std::move(*thumbnail), std::move(*icon) };
    });
}

std::optional<DetachedCanvasImage> XmlPhoto::detachedImage(const std::function<std::optional<DetachedCanvasImage>()>& detach,
                                                           const lq::Size& thumbnail, const lq::Size& slide)
{
    std::optional<DetachedCanvasImage> image;
    XmlImage& picture = *_canvas->image();
    if (!picture.image().isNull()) {
        image = detach();
    } else {
        // The stored picture is read where the image is drawn, not here:
        // only the picture the canvas knows keeps the drawing's geometry
        // once it is decoded, which the drawing checks as it reads it.
        const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(*this);
        const lq::Rect known = picture.storedBodyRect();
        if (!folder || known.origin != lq::Point() || known.size.width <= 0 || known.size.height <= 0)
            return std::nullopt;
        image = detach();
        if (image)
            image->setStoredFile(folder, pictureName(), known.size, scaleOfImages(thumbnail, slide));
    }
    if (image) {
        // What making the image in turn leaves: the picture is not held after it is made.
        ++_backstore;
        releaseBackstore(nullptr);
    }
    return image;
}

void XmlPhoto::createSlideImage(const lq::Size& size)
{
    lq::modelFrame(this, "createSlideImage:", [&] {
        publishImage(*this, slideImage(size), publishedName(QStringLiteral("slide"), QStringLiteral("jpg")));
    });
}

void XmlPhoto::canSaveChanges()
{
    lq::modelFrame(this, "canSaveChanges", [&] { createInternalImages(); });
}
