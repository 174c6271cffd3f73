#pragma once

#include "pipeline/BuildOutputs.h"
#include "pipeline/XmlRun.h"

#include <QByteArray>

#include <optional>

class XmlBase;
class XmlPhoto;

// The base of the steps that make a photo's images: each holds its photo by
// UUID, so a photo deleted before the step runs is simply not found, and
// writes the Activity line "<status> <what the step does>:<picture number>".
class XmlPhotoStep : public XmlRun {
public:
    // "photo"; the rest goes to the base.
    void setAttributeTo(const QString& key, const QString& value) override;

    const QString& photo() const { return _photo; }

    // "<status> " and the step's own line for the photo, and a line feed;
    // "" when the photo is gone or the parent is no processor.
    QString statusMessage() final;

    // Works out what the steps of the page's own photos share of their
    // inputs now, for their first steps (BuildOutputs::keepPhotoShareAhead),
    // and looks at the last build's images of those photos, for the steps
    // that take them over (BuildOutputs::lookAtOutputsAhead): a build does
    // it while it waits for its first turn.
    static void workOutSharesAhead(BuildOutputs& outputs, XmlBase& page);

protected:
    explicit XmlPhotoStep(Key key);

    // The photo of the step while it lives, else nothing.
    XmlPhoto* stepPhoto() const;
    // What the step does to the photo: "rebuild photo:<picture number>" ...
    virtual QString activityLine(XmlPhoto& photo) const = 0;
    // In a build of the site, the digest of what the photo's published
    // images are drawn from (BuildOutputs): the step and its parameters,
    // the photo with its canvas, the page's watermark, the thumbnail's
    // shape, the state on disk of the stored picture and of the internal
    // images made of it; nothing outside a build. What the photo's steps
    // share of it is worked out once for the steps of the photo that take
    // their outputs over one after another (BuildOutputs::takePhotoShare).
    std::optional<QByteArray> photoInputs(XmlPhoto& photo, const QString& parameters);
    // Takes over the outputs the last build made from the inputs (see
    // BuildOutputs::takeOver). When there are none to take over, the step
    // makes its images (see makesImages).
    bool takeOverOutputs(const std::optional<QByteArray>& inputs);
    // The step is about to make the photo's images, which may change the
    // photo's internal images on disk (BuildOutputs::photoFilesMayChange).
    void makesImages();
    // Notes the outputs made from the inputs, in a build of the site.
    void noteOutputs(const std::optional<QByteArray>& inputs, const QStringList& names);
    // The outputs noted from the inputs (photoInputs with those parameters)
    // were made by drawing the photo's own images anew (a thumbnail of the
    // shape the page asks for): they are noted under the photo's inputs as
    // they are once the build's images are written, which the next build
    // finds (BuildOutputs::noteInputsChangedByStep).
    void noteInputsChanged(const std::optional<QByteArray>& inputs, XmlPhoto& photo, const QString& parameters);

    QString _photo = QStringLiteral("");

private:
    // What the photo's steps share of the inputs photoInputs last worked out.
    std::optional<BuildOutputs::PhotoShare> _share;
};
