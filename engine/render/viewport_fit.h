// Fitting the design area into a window's drawable, and mapping window points to it.
#pragma once

#include "engine/math.h"
#include "engine/render/renderer.h"

namespace engine {

// The largest rectangle of the area's shape inside a target of the given pixels, centred,
// so a window of another shape shows bars instead of a stretched picture.
Viewport fitViewport(int targetWidth, int targetHeight, Rect area);

// A window point (top-left origin, y down, in window units) to drawable pixels (same
// orientation). On HiDPI screens the drawable has more pixels than the window has units.
Vec2 windowToDrawable(Vec2 windowPoint, Size windowSize, Size drawableSize);

// A drawable pixel (top-left origin, y down) to a pixel of the viewport's own frame (top-left
// of the viewport, y down): what View::frameToDesign takes when the view's frame is the viewport.
Vec2 drawableToViewportFrame(Vec2 drawablePixel, const Viewport& viewport, int targetHeight);

}  // namespace engine
