#pragma once

#include "model/imaging/PictureDrawing.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace lq {
class ConfinedFolder;
}
class StoredPictureDecodes;

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An image of a canvas made apart from the model: the canvas works out on the
// main thread everything its drawing takes from its elements, the picture and
// the drawings of its callouts and watermarks
// (XmlCanvas::detachedImageWithLimitWidthAndLimitHeight), and draw() makes
// the image on any thread, decoding the stored picture there when the canvas
// does not hold it. The pixels are those the canvas draws itself once its
// picture is loaded the way a photo loads it for the build's images.
class DetachedCanvasImage {
public:
    // An image of width x height with the bounds mapped onto it, filled with
    // the background colour (when given) and the picture drawn over it.
    DetachedCanvasImage(int width, int height, const lq::Rect& bounds, const std::optional<lq::Colour>& background,
                        PictureDrawing picture);
    // A thumbnail of the size filled with the background colour, the part of
    // the picture under `source` (in the picture's pixels) drawn over it
    // through the filter, as XmlCanvas::createThumbnailWithSize draws a
    // thumbnail of the picture alone.
    static DetachedCanvasImage thumbnail(const lq::Size& size, const lq::Rect& source, const lq::Colour& background,
                                         PictureDrawing picture, const PictureDrawing::Filter& filter);

    // A thumbnail of the whole canvas, as XmlCanvas::createThumbnailWithSize
    // draws one that shows the callouts: the size filled with the background
    // colour, then the canvas's bounds drawn with `frame` (in canvas
    // coordinates) mapped onto it, clipped to it: the bounds filled with
    // `fill` (when given), the picture, and the drawings over it.
    static DetachedCanvasImage canvasThumbnail(const lq::Size& size, const lq::Rect& frame, const lq::Colour& background,
                                               const lq::Rect& bounds, const std::optional<lq::Colour>& fill,
                                               PictureDrawing picture);

    // An icon of the size filled with the background colour, the part of the
    // picture under `bounding` (in the picture's pixels) drawn over it, as
    // XmlCanvas::createIconImageWithMaxSize draws it.
    static DetachedCanvasImage icon(const lq::Size& size, const lq::Rect& bounding, const lq::Colour& background,
                                    PictureDrawing picture);
    // An image already made, to be framed (see setFrame).
    static DetachedCanvasImage ofImage(lq::GraphicsImage image);

    // The image is then drawn in a frame, as a photo draws its thumbnail in
    // a frame of the album's: `background` is the frame's background drawn
    // into an image of the frame's size, the image is drawn over it into
    // the rectangle (drawInFrame), and the overlay over that.
    void setFrame(lq::GraphicsImage background, const lq::Rect& rect, std::function<void()> overlay);
    // The image in its frame (the image alone without one); no image when
    // draw() answers none.
    lq::GraphicsImage drawFramed() const;
    // The image given (one draw() made) in the frame.
    lq::GraphicsImage framed(const lq::GraphicsImage& image) const;
    // Draws the image into the rectangle of the current graphics context,
    // scaled to the rectangle's width, proportions kept.
    static void drawInFrame(const lq::GraphicsImage& image, const lq::Rect& rect);

    // What is drawn over the picture, in order (the callouts bottom to top,
    // then the watermarks): drawings taken from the elements
    // (XmlDraw::detachedDrawing).
    void setDrawingsOver(std::vector<std::function<void()>> drawings) { _over = std::move(drawings); }

    // The picture is read as the image is drawn, on the thread that draws
    // it, from the file of the name below the folder (through its gateway),
    // and decoded for images at most `scale` of its size (see
    // decodeStoredPicture). The file must hold the picture of the size
    // `known` that the drawing was worked out for: a file that holds
    // another picture (or none) is not drawn, and draw() answers no image.
    void setStoredFile(std::shared_ptr<const lq::ConfinedFolder> folder, QString name, const lq::Size& known, double scale);
    // The stored picture is then taken from the decodes a build shares
    // among the images it draws (one decode of a file's bytes for all of
    // them), rather than decoded for this image alone.
    void setDecodes(std::shared_ptr<StoredPictureDecodes> decodes) { _decodes = std::move(decodes); }
    // Whether the image reads a stored file as it is drawn.
    bool readsStoredFile() const { return _stored.has_value(); }

    // The image; no image when the stored file is not the picture known.
    lq::GraphicsImage draw() const;

    // The stored picture of the bytes, for images at most `scale` of the
    // picture of the size the canvas knows: a JPEG of that size is decoded at
    // the smallest fraction still large enough (lq::decodeImageAtLeast), a
    // file of another size whole. `whole` receives the size of the whole
    // picture. No image when nothing decodes.
    static lq::GraphicsImage decodeStoredPicture(const QByteArray& bytes, const lq::Size& known, double scale, QSize* whole);
    // The least size decodeStoredPicture keeps of a file of that size.
    static QSize leastDecodedSize(const QSize& fileSize, const lq::Size& known, double scale);
    // How many stored pictures decodeStoredPicture decoded in the program
    // on every thread so far (the tests count a build's decodes with it).
    static qint64 storedPicturesDecoded();

private:
    int _width;
    int _height;
    lq::Rect _bounds;
    std::optional<lq::Colour> _background;
    PictureDrawing _picture;
    // A thumbnail's part of the picture and filter, when it is one.
    struct Thumbnail {
        lq::Size size;
        lq::Rect source;
        PictureDrawing::Filter filter;
    };
    std::optional<Thumbnail> _thumbnail;
    // A thumbnail of the whole canvas: its frame and the colour filling its size.
    struct CanvasThumbnail {
        lq::Size size;
        lq::Rect frame;
        lq::Colour background;
    };
    std::optional<CanvasThumbnail> _canvasThumbnail;
    std::vector<std::function<void()>> _over;
    // An icon's part of the picture, when it is one.
    struct Icon {
        lq::Size size;
        lq::Rect bounding;
    };
    std::optional<Icon> _icon;
    // An image already made, drawn as it is.
    std::optional<lq::GraphicsImage> _made;
    struct Frame {
        lq::GraphicsImage background;
        lq::Rect rect;
        std::function<void()> overlay;
    };
    std::optional<Frame> _frame;
    struct StoredFile {
        std::shared_ptr<const lq::ConfinedFolder> folder;
        QString name;
        lq::Size known;
    };
    std::optional<StoredFile> _stored;
    double _scale = 1.0;
    std::shared_ptr<StoredPictureDecodes> _decodes;
};
