#include "pipeline/XmlCreateWebImage.h"

#include "model/core/ModelSettings.h"
#include "model/imaging/DetachedCanvasImage.h"
#include "model/imaging/StoredPictureDecodes.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/BuildSteps.h"
#include "platform/ValueStrings.h"
#include "templates/XmlPictureFrame.h"
#include "model/imaging/XmlCanvas.h"
#include "model/site/XmlPhoto.h"
#include "model/site/PublishedCopies.h"
#include "model/site/XmlPhotoRep.h"
#include "platform/ExceptionFrame.h"

#include <future>
#include <memory>

namespace {

// In a build: the photo's published copies are made by the build's writer.
class CopiesAside final : public PublishedCopies {
public:
    explicit CopiesAside(BuildOutputs& outputs)
        : _outputs(outputs)
    {
    }
    void copy(const QString& source, const QString& target) override
    {
        _outputs.copyAside(source, target, QStringLiteral("error saving file:") + target.section(QLatin1Char('/'), -1));
    }

private:
    BuildOutputs& _outputs;
};

} // namespace

XmlCreateWebImage::XmlCreateWebImage(Key key)
    : XmlPhotoStep(key)
{
}

std::shared_ptr<XmlCreateWebImage> XmlCreateWebImage::create()
{
    return make<XmlCreateWebImage>();
}

QString XmlCreateWebImage::elementName() const
{
    return QStringLiteral("QZcreateWebImage");
}

void XmlCreateWebImage::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        if (key == QStringLiteral("thumbSize"))
            _thumbSize = lq::stringToSize(value);
        else if (key == QStringLiteral("fullSize"))
            _fullSize = lq::stepInteger(value);
        else if (key == QStringLiteral("frame"))
            _frame = value;
        else if (key == QStringLiteral("frameRect"))
            _frameRect = lq::stringToRect(value);
        else if (key == QStringLiteral("thumbRect"))
            _thumbRect = lq::stringToRect(value);
        else
            XmlPhotoStep::setAttributeTo(key, value);
    });
}

bool XmlCreateWebImage::run()
{
    return lq::modelFrame(this, "run", [&] {
        XmlPhoto* photo = stepPhoto();
        if (!photo)
            return false;
        // What the photo decodes here of its stored picture is the decode its images drawn on the cores share.
        const StoredPictureDecodes::InUse decodes(buildOutputs() ? buildOutputs()->decodes() : nullptr);
        XmlPictureFrame* frame = _frame.isNull() ? nullptr : lq::registered<XmlPictureFrame>(_frame);
        const bool thumbnail = _thumbSize.width != 0 && _thumbSize.height != 0;
        QStringList outputs;
        if (_fullSize != 0)
            outputs.append(photo->publishedName(QStringLiteral("image"), QStringLiteral("jpg")));
        if (thumbnail)
            outputs.append(photo->publishedName(QStringLiteral("thumb"), frame ? QStringLiteral("png") : QStringLiteral("jpg")));
        const QString parameters = lq::sizeToString(_thumbSize) + QLatin1Char(' ') + QString::number(_fullSize) + QLatin1Char(' ')
            + _frame + QLatin1Char(' ') + lq::rectToString(_frameRect) + QLatin1Char(' ') + lq::rectToString(_thumbRect);
        const std::optional<QByteArray> inputs = photoInputs(*photo, parameters);
        std::optional<CopiesAside> aside;
        if (inputs)
            aside.emplace(*buildOutputs());
        PublishedCopies* copies = aside ? &*aside : nullptr;
        // The images the last build made from the same inputs are taken
        // over, unless making them would change the photo or its internal
        // images (a thumbnail of another shape, a representative picture's)
        // or draws a frame, whose pictures are the theme's.
        const bool changesNothing = !XmlPhotoRep::cast(photo)
            && (!thumbnail || _thumbSize == lq::Size(photo->canvas()->thumbAspectX(), photo->canvas()->thumbAspectY()));
        if (!frame && changesNothing && takeOverOutputs(inputs))
            return false;
        makesImages();
        // In a build a thumbnail of another shape is drawn (its picture
        // decoded), encoded and written on another core.
        // So is a thumbnail drawn in a frame.
        if (inputs && frame && thumbnail && (!XmlPhotoRep::cast(photo) || representativeAside(*photo))) {
            photo->createWebImageFullSizeFrameFrameRectThumbRect(lq::Size(), _fullSize != 0, nullptr, _frameRect, _thumbRect, copies);
            if (makeFramedThumbnailAside(*photo, *frame, *inputs, outputs))
                return false;
            photo->createWebImageFullSizeFrameFrameRectThumbRect(_thumbSize, false, frame, _frameRect, _thumbRect);
            noteOutputs(inputs, outputs);
            return false;
        }
        // So are a representative picture's thumbnail and icon.
        if (inputs && !frame && thumbnail && XmlPhotoRep::cast(photo) && representativeAside(*photo)
            && makeRepresentativeAside(*photo, *inputs, outputs))
            return false;
        // The photo's own thumbnail takes the new shape: what the next build
        // finds of the photo is what these images are made from then.
        if (inputs && !frame && thumbnail && !XmlPhotoRep::cast(photo) && !changesNothing) {
            photo->createWebImageFullSizeFrameFrameRectThumbRect(lq::Size(), _fullSize != 0, nullptr, _frameRect, _thumbRect, copies);
            if (!makeThumbnailAside(*photo, *inputs, outputs)) {
                photo->resizeThumbnail(lq::sizeToString(_thumbSize));
                photo->createWebImageFullSizeFrameFrameRectThumbRect(_thumbSize, false, nullptr, _frameRect, _thumbRect, copies);
                noteOutputs(inputs, outputs);
            }
            noteInputsChanged(inputs, *photo, parameters);
            return false;
        }
        photo->createWebImageFullSizeFrameFrameRectThumbRect(_thumbSize, _fullSize != 0, frame, _frameRect, _thumbRect, copies);
        noteOutputs(inputs, outputs);
        return false;
    });
}

bool XmlCreateWebImage::makeThumbnailAside(XmlPhoto& photo, const QByteArray& inputs, const QStringList& outputs)
{
    std::optional<DetachedCanvasImage> drawing = photo.detachedThumbnail(_thumbSize);
    if (!drawing)
        return false;
    // The web image is noted first; the thumbnail joins it once handed to the core.
    noteOutputs(inputs, outputs.mid(0, outputs.size() - 1));
    photo.thumbnailMadeAside(
        writeAside(std::move(*drawing), inputs, { XmlPhoto::thumbnailName(photo.imageSeqNumber()), outputs.last() }, publishInTurn(photo)));
    return true;
}

bool XmlCreateWebImage::representativeAside(XmlPhoto& photo) const
{
    return _fullSize == 0 && photo.imageSeqNumber() != 0;
}

bool XmlCreateWebImage::makeRepresentativeAside(XmlPhoto& photo, const QByteArray& inputs, const QStringList& outputs)
{
    if (_thumbSize != lq::Size(photo.canvas()->thumbAspectX(), photo.canvas()->thumbAspectY()))
        return makeThumbnailAside(photo, inputs, outputs);
    // The shape holds: the internal images are made again all the same.
    std::optional<std::pair<DetachedCanvasImage, DetachedCanvasImage>> drawings = photo.detachedThumbnailAndIcon();
    if (!drawings)
        return false;
    noteOutputs(inputs, outputs.mid(0, outputs.size() - 1));
    const int number = photo.imageSeqNumber();
    std::shared_future<lq::GraphicsImage> thumbnail
        = writeAside(std::move(drawings->first), inputs, { XmlPhoto::thumbnailName(number), outputs.last() }, publishInTurn(photo));
    photo.thumbnailMadeAside(std::move(thumbnail),
                             writeAside(std::move(drawings->second), inputs, { XmlPhoto::iconName(number) }, settleInTurn(photo)));
    return true;
}

bool XmlCreateWebImage::makeFramedThumbnailAside(XmlPhoto& photo, PhotoFrame& frame, const QByteArray& inputs,
                                                 const QStringList& outputs)
{
    bool remade = false;
    std::optional<DetachedCanvasImage> icon;
    std::optional<DetachedCanvasImage> drawing = photo.detachedFramedThumbnail(_thumbSize, frame, _frameRect, _thumbRect, &remade, &icon);
    if (!drawing)
        return false;
    noteOutputs(inputs, outputs.mid(0, outputs.size() - 1));
    if (!remade) {
        buildOutputs()->makeImageAside(inputs, outputs.last(), [drawing = std::move(*drawing)] { return drawing.drawFramed().toQImage(); },
                                       ModelSettings::shared().jpegFactor(0.0f));
        return true;
    }
    // The thumbnail's own work is started first, so the framing, which
    // waits for it, never waits for work that has not begun.
    const int number = photo.imageSeqNumber();
    const std::shared_future<lq::GraphicsImage> thumbnail = writeAside(*drawing, inputs, { XmlPhoto::thumbnailName(number) }, settleInTurn(photo));
    photo.thumbnailMadeAside(thumbnail, icon ? writeAside(std::move(*icon), inputs, { XmlPhoto::iconName(number) }, settleInTurn(photo))
                                             : std::shared_future<lq::GraphicsImage>());
    // A thumbnail that could not be made there is framed here too, once made.
    buildOutputs()->makeImageAside(
        inputs, outputs.last(),
        [drawing = std::move(*drawing), thumbnail] {
            const lq::GraphicsImage made = thumbnail.get();
            return made.isNull() ? QImage() : drawing.framed(made).toQImage();
        },
        ModelSettings::shared().jpegFactor(0.0f), publishInTurn(photo, &frame));
    return true;
}

std::function<void()> XmlCreateWebImage::settleInTurn(XmlPhoto& photo) const
{
    return [photo = photo.UUID()] {
        if (XmlPhoto* found = lq::registered<XmlPhoto>(photo))
            found->settleThumbnail();
    };
}

std::function<void()> XmlCreateWebImage::publishInTurn(XmlPhoto& photo, PhotoFrame* frame) const
{
    return [photo = photo.UUID(), frame = frame ? _frame : QString(), thumbSize = _thumbSize, frameRect = _frameRect, thumbRect = _thumbRect] {
        XmlPhoto* found = lq::registered<XmlPhoto>(photo);
        if (!found)
            return;
        // The photo makes its internal images as it takes them over (those
        // the cores could not make), and publishes its thumbnail of them.
        found->settleThumbnail();
        XmlPictureFrame* framing = frame.isEmpty() ? nullptr : lq::registered<XmlPictureFrame>(frame);
        if (!frame.isEmpty() && !framing)
            return;
        found->createWebImageFullSizeFrameFrameRectThumbRect(thumbSize, false, framing, frameRect, thumbRect);
    };
}

std::shared_future<lq::GraphicsImage> XmlCreateWebImage::writeAside(DetachedCanvasImage drawing, const QByteArray& inputs,
                                                                   const QStringList& names, std::function<void()> inTurn)
{
    auto made = std::make_shared<std::promise<lq::GraphicsImage>>();
    std::shared_future<lq::GraphicsImage> thumbnail = made->get_future().share();
    auto image = std::make_shared<lq::GraphicsImage>();
    drawing.setDecodes(buildOutputs()->decodes());
    const auto draw = [drawing = std::move(drawing), image] {
        *image = drawing.draw();
        return image->toQImage();
    };
    buildOutputs()->makeImageAside(inputs, names, draw, ModelSettings::shared().jpegFactor(0.0f),
                                   [made, image] { made->set_value(*image); }, std::move(inTurn));
    return thumbnail;
}

QString XmlCreateWebImage::activityLine(XmlPhoto& photo) const
{
    return QStringLiteral("create web image:") + QString::number(photo.imageSeqNumber());
}
