#include "pipeline/XmlCreateSlide.h"

#include "model/core/ModelSettings.h"
#include "model/imaging/DetachedCanvasImage.h"
#include "model/imaging/StoredPictureDecodes.h"
#include "model/site/XmlPhoto.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/BuildSteps.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/ValueStrings.h"

XmlCreateSlide::XmlCreateSlide(Key key)
    : XmlPhotoStep(key)
{
}

std::shared_ptr<XmlCreateSlide> XmlCreateSlide::create()
{
    return make<XmlCreateSlide>();
}

QString XmlCreateSlide::elementName() const
{
    return QStringLiteral("QZcreateSlide");
}

void XmlCreateSlide::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        if (key == QStringLiteral("size"))
            _size = lq::stringToSize(value);
        else
            XmlPhotoStep::setAttributeTo(key, value);
    });
}

bool XmlCreateSlide::run()
{
    return lq::modelFrame(this, "run", [&] {
        XmlPhoto* photo = stepPhoto();
        if (!photo) {
            lq::log(QStringLiteral("no photo!"));
            return false;
        }
        // What the photo decodes here of its stored picture is the decode its images drawn on the cores share.
        const StoredPictureDecodes::InUse decodes(buildOutputs() ? buildOutputs()->decodes() : nullptr);
        // A slide made from the same inputs by the last build is taken over.
        const std::optional<QByteArray> inputs = photoInputs(*photo, lq::sizeToString(_size));
        if (takeOverOutputs(inputs))
            return false;
        // In a build the slide is drawn (its picture decoded), encoded and
        // written on another core; only a slide drawn with more than the
        // picture is drawn here.
        const QString name = photo->publishedName(QStringLiteral("slide"), QStringLiteral("jpg"));
        if (inputs && makeAside(*photo, *inputs, name))
            return false;
        photo->createSlideImage(_size);
        noteOutputs(inputs, { name });
        return false;
    });
}

bool XmlCreateSlide::makeAside(XmlPhoto& photo, const QByteArray& inputs, const QString& name)
{
    const double jpegFactor = ModelSettings::shared().jpegFactor(0.0f);
    if (std::optional<DetachedCanvasImage> slide = photo.detachedSlideImage(_size)) {
        // A stored file that turns out not to hold the picture the canvas
        // knows is drawn here, as the photo's own slide of it.
        slide->setDecodes(buildOutputs()->decodes());
        const auto inTurn = [photo = photo.UUID(), size = _size] {
            if (XmlPhoto* found = lq::registered<XmlPhoto>(photo))
                found->createSlideImage(size);
        };
        return buildOutputs()->makeImageAside(inputs, name, [slide = std::move(*slide)] { return slide.draw().toQImage(); }, jpegFactor,
                                              inTurn);
    }
    return buildOutputs()->writeImageAside(inputs, name, photo.slideImage(_size).toQImage(), jpegFactor);
}

QString XmlCreateSlide::activityLine(XmlPhoto& photo) const
{
    return QStringLiteral("create slide:") + QString::number(photo.imageSeqNumber()) + QLatin1Char(' ') + photo.UUID();
}
