#include "pipeline/XmlPhotoStep.h"

#include "model/core/DocumentBase.h"
#include "model/core/ElementFiles.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlWatermark.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/BuildSteps.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/ValueStrings.h"

#include <typeinfo>

XmlPhotoStep::XmlPhotoStep(Key key)
    : XmlRun(key)
{
}

void XmlPhotoStep::setAttributeTo(const QString& key, const QString& value)
{
    lq::modelFrame(this, "setAttribute:to:", [&] {
        if (key == QStringLiteral("photo"))
            _photo = value;
        else
            XmlRun::setAttributeTo(key, value);
    });
}

XmlPhoto* XmlPhotoStep::stepPhoto() const
{
    return lq::registered<XmlPhoto>(_photo);
}

QString XmlPhotoStep::statusMessage()
{
    return lq::modelFrame(this, "statusMessage", [&]() -> QString {
        XmlPhoto* photo = stepPhoto();
        if (!processor() || !photo)
            return QStringLiteral("");
        return processorStatus() + QLatin1Char(' ') + activityLine(*photo) + QLatin1Char('\n');
    });
}

namespace {

std::optional<QByteArray> inputsOf(BuildOutputs* outputs, const QString& step, XmlPhoto& photo, const QString& parameters)
{
    if (!outputs || !outputs->isBuilding())
        return std::nullopt;
    const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(photo);
    if (!folder)
        return std::nullopt;
    // A thumbnail still being written is part of the state on disk the inputs name.
    photo.settleThumbnail();
    BuildOutputs::Inputs inputs = outputs->inputs(step);
    inputs.add(parameters).add(QByteArray(typeid(photo).name()));
    inputs.add(photo.parent() ? QByteArray(typeid(*photo.parent()).name()) : QByteArray());
    inputs.add(photo.picturesXml()).add(static_cast<qint64>(photo.imageSeqNumber())).add(static_cast<qint64>(photo.showObjects()));
    inputs.add(lq::sizeToString(lq::Size(photo.canvas()->thumbAspectX(), photo.canvas()->thumbAspectY())));
    XmlWatermark* watermark = photo.pageWatermark();
    inputs.add(watermark ? watermark->createXml() : QString());
    DocumentBase* document = photo.myDocument();
    XmlSite* site = document ? document->site() : nullptr;
    inputs.add(static_cast<qint64>(site ? site->disableImageWell() : 0));
    return inputs.addPhotoFiles(*folder, photo).result();
}

} // namespace

std::optional<QByteArray> XmlPhotoStep::photoInputs(XmlPhoto& photo, const QString& parameters)
{
    return inputsOf(buildOutputs(), elementName(), photo, parameters);
}

void XmlPhotoStep::noteInputsChanged(const std::optional<QByteArray>& inputs, XmlPhoto& photo, const QString& parameters)
{
    BuildOutputs* outputs = buildOutputs();
    if (!inputs || !outputs)
        return;
    // The step is gone by then; its photo is found by its UUID, if it is still there.
    outputs->noteInputsChangedByStep(*inputs, [outputs, step = elementName(), uuid = photo.UUID(), parameters] {
        XmlPhoto* photo = lq::registered<XmlPhoto>(uuid);
        return photo ? inputsOf(outputs, step, *photo, parameters) : std::nullopt;
    });
}

bool XmlPhotoStep::takeOverOutputs(const std::optional<QByteArray>& inputs)
{
    return inputs && buildOutputs()->takeOver(*inputs);
}

void XmlPhotoStep::noteOutputs(const std::optional<QByteArray>& inputs, const QStringList& names)
{
    if (inputs)
        buildOutputs()->noteMade(*inputs, names);
}
