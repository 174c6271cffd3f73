#pragma once

#include "model/imaging/DetachedCanvasImage.h"
#include "pipeline/XmlPhotoStep.h"
#include "platform/Geometry.h"

#include <functional>
#include <future>

class PhotoFrame;

// The step that writes a photo's web image and thumbnail into the generated
// site, optionally drawn inside a picture frame.
class XmlCreateWebImage final : public XmlPhotoStep {
public:
    explicit XmlCreateWebImage(Key key);

    static std::shared_ptr<XmlCreateWebImage> create();
    static XmlCreateWebImage* cast(XmlBase* object) { return dynamic_cast<XmlCreateWebImage*>(object); }

    QString elementName() const override;
    // "thumbSize", "fullSize", "frame", "frameRect", "thumbRect"; the rest
    // (the photo) goes to the base.
    void setAttributeTo(const QString& key, const QString& value) override;

    const lq::Size& thumbSize() const { return _thumbSize; }
    int fullSize() const { return _fullSize; }
    const QString& frame() const { return _frame; }
    const lq::Rect& frameRect() const { return _frameRect; }
    const lq::Rect& thumbRect() const { return _thumbRect; }

    // The photo, when it is still there, writes its images; answers false.
    bool run() override;

protected:
    // "create web image:<picture number>"
    QString activityLine(XmlPhoto& photo) const override;

private:
    // In a build: the photo's thumbnail of the step's size is drawn, encoded
    // and written (to "temp" and as the last of the outputs) on another core,
    // after the outputs before it are noted; false when the thumbnail cannot
    // be drawn apart from the photo (nothing is then noted or written).
    bool makeThumbnailAside(XmlPhoto& photo, const QByteArray& inputs, const QStringList& outputs);
    // The same for the thumbnail drawn in the frame; a thumbnail of a new
    // shape is made once, written to "temp" first and then framed.
    bool makeFramedThumbnailAside(XmlPhoto& photo, PhotoFrame& frame, const QByteArray& inputs, const QStringList& outputs);
    // The same for a representative picture: a thumbnail of another shape as
    // makeThumbnailAside makes it; else its thumbnail (to "temp" and the last
    // of the outputs) and its icon (to "temp"), as its internal images are
    // made again in turn.
    bool makeRepresentativeAside(XmlPhoto& photo, const QByteArray& inputs, const QStringList& outputs);
    // Whether a representative picture's images may be made apart: not with
    // a web image, nor of the placeholder (number 0) every page without a
    // picture shares.
    bool representativeAside(XmlPhoto& photo) const;
    // Draws, encodes and writes the image to the names on another core;
    // answers it as it will be, once written. An image that cannot be drawn
    // there (its stored file does not hold the picture the canvas knows) is
    // answered as no image and `inTurn` is left to the main thread.
    std::shared_future<lq::GraphicsImage> writeAside(DetachedCanvasImage drawing, const QByteArray& inputs, const QStringList& names,
                                                     std::function<void()> inTurn);
    // What the main thread does for an internal image the cores could not
    // make: the photo makes it as it takes over its images.
    std::function<void()> settleInTurn(XmlPhoto& photo) const;
    // The same, and the published thumbnail made of it (in the frame, when given).
    std::function<void()> publishInTurn(XmlPhoto& photo, PhotoFrame* frame = nullptr) const;

    lq::Size _thumbSize;
    int _fullSize = 0;
    QString _frame;
    lq::Rect _frameRect;
    lq::Rect _thumbRect;
};
