#pragma once

#include "pipeline/XmlPhotoStep.h"
#include "platform/Geometry.h"

// The step that writes a photo's slideshow image at a size.
class XmlCreateSlide final : public XmlPhotoStep {
public:
    explicit XmlCreateSlide(Key key);

    static std::shared_ptr<XmlCreateSlide> create();
    static XmlCreateSlide* cast(XmlBase* object) { return dynamic_cast<XmlCreateSlide*>(object); }

    QString elementName() const override;
    // "size"; the rest (the photo) goes to the base.
    void setAttributeTo(const QString& key, const QString& value) override;

    const lq::Size& size() const { return _size; }

    // The photo writes its slide image; a photo that is gone is noted in the
    // log file ("no photo!"). Answers false.
    bool run() override;

protected:
    // "create slide:<picture number> <photo UUID>"
    QString activityLine(XmlPhoto& photo) const override;

private:
    // In a build: makes the photo's slide to the name on another core, as
    // made from the inputs; false outside a build.
    bool makeAside(XmlPhoto& photo, const QByteArray& inputs, const QString& name);

    lq::Size _size;
};
