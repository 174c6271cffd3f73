#pragma once

#include "platform/Geometry.h"

#include <functional>

// What a photo drawn in a frame asks of the frame (a picture frame of the
// template that lays the photo out, a layer above the photo): the frame's
// background under the thumbnail (background true) and its overlay over it
// (background false), each drawn into the frame's rectangle.
class PhotoFrame {
public:
    virtual ~PhotoFrame() = default;

    virtual void drawObjectBackground(const lq::Rect& rect, bool background) = 0;
    // The overlay (drawObjectBackground with background false) taken from
    // the frame as it is now: it reaches no element, so it draws on any
    // thread into that thread's current graphics context. Nothing when the
    // frame cannot hand it over.
    virtual std::function<void()> detachedOverlay(const lq::Rect&) { return {}; }
};
