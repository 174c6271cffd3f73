#include "pipeline/XmlPhotoStep.h"

#include "model/core/DocumentBase.h"
#include "model/core/ElementFiles.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlWatermark.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlWebItem.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/BuildSteps.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/ValueStrings.h"

#include <typeinfo>
#include <utility>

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

// What the photo's steps share of their inputs, worked out now.
std::optional<QByteArray> shareOf(BuildOutputs* outputs, XmlPhoto& photo)
{
    if (!outputs || !outputs->isBuilding())
        return std::nullopt;
    const std::shared_ptr<lq::ConfinedFolder> folder = lq::rootFolder(photo);
    if (!folder)
        return std::nullopt;
    // A thumbnail still being written is part of the state on disk the inputs name.
    photo.settleThumbnail();
    BuildOutputs::Inputs inputs = outputs->inputs(QStringLiteral("photo"));
    inputs.add(QByteArray(typeid(photo).name()));
    inputs.add(photo.parent() ? QByteArray(typeid(*photo.parent()).name()) : QByteArray());
    inputs.add(photo.picturesXml()).add(static_cast<qint64>(photo.imageSeqNumber())).add(static_cast<qint64>(photo.showObjects()));
    inputs.add(lq::sizeToString(lq::Size(photo.canvas()->thumbAspectX(), photo.canvas()->thumbAspectY())));
    XmlWatermark* watermark = photo.pageWatermark();
    inputs.add(watermark ? watermark->createXml() : QString());
    DocumentBase* document = photo.myDocument();
    XmlSite* site = document ? document->site() : nullptr;
    inputs.add(static_cast<qint64>(site ? site->disableImageWell() : 0));
    return inputs.addPhotoFiles(*folder, photo, outputs).result();
}

// The changes of the photo's document as they stand: nothing when the
// document does not count them.
std::optional<std::pair<quint64, quint64>> changesOf(XmlPhoto& photo)
{
    DocumentBase* document = photo.myDocument();
    XmlSite* site = document ? document->site() : nullptr;
    const std::optional<quint64> seen = document ? document->changesSeen() : std::nullopt;
    if (!site || !seen)
        return std::nullopt;
    return std::pair<quint64, quint64>(*seen, site->treeRevision());
}

QByteArray inputsOf(BuildOutputs& outputs, const QString& step, const QString& parameters, const QByteArray& share)
{
    return outputs.inputs(step).add(parameters).add(share).result();
}

std::optional<QByteArray> inputsOf(BuildOutputs* outputs, const QString& step, XmlPhoto& photo, const QString& parameters)
{
    const std::optional<QByteArray> share = shareOf(outputs, photo);
    return share ? std::optional<QByteArray>(inputsOf(*outputs, step, parameters, *share)) : std::nullopt;
}

} // namespace

std::optional<QByteArray> XmlPhotoStep::photoInputs(XmlPhoto& photo, const QString& parameters)
{
    BuildOutputs* outputs = buildOutputs();
    const std::optional<std::pair<quint64, quint64>> changes = changesOf(photo);
    _share = outputs && outputs->isBuilding() && changes ? outputs->takePhotoShare(photo.UUID(), *changes) : std::nullopt;
    if (!_share) {
        const std::optional<QByteArray> share = shareOf(outputs, photo);
        if (!share)
            return std::nullopt;
        // A share worked out while the photo changed (its thumbnail settled,
        // an identity drawn) is not handed on.
        if (changes && changesOf(photo) == changes)
            _share = BuildOutputs::PhotoShare { *changes, *share };
        return inputsOf(*outputs, elementName(), parameters, *share);
    }
    return inputsOf(*outputs, elementName(), parameters, _share->digest);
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

void XmlPhotoStep::workOutSharesAhead(BuildOutputs& outputs, XmlBase& page)
{
    // A build with nothing of the last to take over makes every image, and
    // works each share out again after its first step made anything.
    if (!outputs.isBuilding() || !outputs.hasLastOutputs())
        return;
    for (const XmlBasePtr& child : page.children()) {
        // A page's own photos: those of the pages below it are theirs.
        if (dynamic_cast<XmlWebItem*>(child.get()))
            continue;
        XmlPhoto* photo = dynamic_cast<XmlPhoto*>(child.get());
        if (!photo) {
            workOutSharesAhead(outputs, *child);
            continue;
        }
        // The last build's images of the photo its steps may take over.
        outputs.lookAtOutputsAhead({ photo->publishedName(QStringLiteral("image"), QStringLiteral("jpg")),
                                     photo->publishedName(QStringLiteral("thumb"), QStringLiteral("jpg")),
                                     photo->publishedName(QStringLiteral("thumb"), QStringLiteral("png")),
                                     photo->publishedName(QStringLiteral("slide"), QStringLiteral("jpg")) });
        // A thumbnail still being made elsewhere is waited for by the photo's step.
        const std::optional<std::pair<quint64, quint64>> changes = changesOf(*photo);
        if (!changes || photo->thumbnailUnderWay())
            continue;
        const std::optional<QByteArray> share = shareOf(&outputs, *photo);
        if (share && changesOf(*photo) == changes)
            outputs.keepPhotoShareAhead(photo->UUID(), BuildOutputs::PhotoShare { *changes, *share });
    }
}

void XmlPhotoStep::makesImages()
{
    if (BuildOutputs* outputs = buildOutputs())
        outputs->photoFilesMayChange();
}

bool XmlPhotoStep::takeOverOutputs(const std::optional<QByteArray>& inputs)
{
    if (!inputs)
        return false;
    if (!buildOutputs()->takeOver(*inputs)) {
        // The step makes the photo's images, which may change its internal images.
        makesImages();
        return false;
    }
    // Taking outputs over changes nothing of the photo: its next step starts from the same share.
    if (_share)
        buildOutputs()->keepPhotoShare(_photo, *std::exchange(_share, std::nullopt));
    return true;
}

void XmlPhotoStep::noteOutputs(const std::optional<QByteArray>& inputs, const QStringList& names)
{
    if (inputs)
        buildOutputs()->noteMade(*inputs, names);
}
