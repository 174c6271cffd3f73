#pragma once

#include "platform/Colour.h"
#include "platform/Geometry.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsImage.h"

#include <optional>

// What a picture element draws, taken from the element: the picture (or the
// reduced image that stands for it), where it goes, its outline, shadow and
// border, and the colour filters it is drawn through. It reaches no element,
// so it draws on any thread into that thread's current graphics context;
// XmlImage::draw is the drawing of one taken at once.
class PictureDrawing {
public:
    // The colour filters the picture's pixels go through.
    struct Filter {
        double highboost = 0;
        double brightness = 0;
        double contrast = 0;
        double saturation = 0;
    };

    // The image in memory and, when it is reduced, the size of the picture it
    // stands for (zero otherwise).
    lq::GraphicsImage picture;
    lq::Size wholeSize;
    // The visible part, and the whole picture, in the picture's pixels.
    lq::Rect body;
    lq::Rect whole;
    // The rectangle filled with the colour before the picture (when set).
    std::optional<lq::Colour> fill;
    lq::Rect fillRect;
    // The whole picture shown faded behind the crop.
    bool showCrop = false;
    // The mask shape in canvas coordinates, its shadow (filled with the
    // colour) and its border.
    std::optional<lq::BezierPath> outline;
    bool dropShadow = false;
    lq::Colour shadowFill = lq::Colour::white();
    int borderWidth = 0;
    lq::Colour borderColor = lq::Colour::black();
    std::optional<Filter> filter;

    // The part of the image in memory under a rectangle of the picture's
    // pixels: the same rectangle unless the image is reduced.
    static lq::Rect imageRectForRect(const lq::Rect& rect, const lq::GraphicsImage& image, const lq::Size& wholeSize);
    // Sets the picture decoded whole (or reduced from a picture of the whole
    // size): reduced, when it is smaller.
    void setPicture(const lq::GraphicsImage& image, const lq::Size& wholeSize);

    // Draws into the current graphics context (nothing when none is current).
    void draw() const;
    // Draws the part of the picture under `source` (in the picture's pixels)
    // into `destination` through the filter, the way a thumbnail of the
    // picture alone is drawn: into the current graphics context.
    void drawPart(const lq::Rect& source, const lq::Rect& destination, const Filter& filter) const;
    // Draws the picture's pixels under `bounding` (in the picture's pixels)
    // into `box`, as an icon of the picture alone is drawn: no fill, mask
    // or filter.
    void drawIcon(const lq::Rect& box, const lq::Rect& bounding) const;
};
