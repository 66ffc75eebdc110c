// Viewport fitting and window-to-pixel mapping.
#include "engine/render/viewport_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Fits a design area into a target by the smaller of the two scales, and carries window points
// through drawable pixels into the viewport's frame. An empty target or area gives a viewport of
// zero size.
Viewport fitViewport(int targetWidth, int targetHeight, Rect area) {
    Viewport vp;
    vp.area = area;
    if (targetWidth <= 0 || targetHeight <= 0 || area.size.width <= 0 || area.size.height <= 0) return vp;
    const double scale = std::min(static_cast<double>(targetWidth) / area.size.width, static_cast<double>(targetHeight) / area.size.height);
    // Rounding may give 0 for a very thin area; the clamp keeps one pixel.
    vp.width = std::clamp(static_cast<int>(std::lround(area.size.width * scale)), 1, targetWidth);
    vp.height = std::clamp(static_cast<int>(std::lround(area.size.height * scale)), 1, targetHeight);
    vp.x = (targetWidth - vp.width) / 2;
    vp.y = (targetHeight - vp.height) / 2;
    return vp;
}

Vec2 windowToDrawable(Vec2 p, Size window, Size drawable) {
    if (window.width <= 0 || window.height <= 0) return p;
    return {p.x * drawable.width / window.width, p.y * drawable.height / window.height};
}

Vec2 drawableToViewportFrame(Vec2 p, const Viewport& vp, int targetHeight) {
    // vp.y counts from the bottom but points count from the top: target height 100, y 10 and
    // height 70 give top 20.
    const float top = static_cast<float>(targetHeight - (vp.y + vp.height));
    return {p.x - static_cast<float>(vp.x), p.y - top};
}

}  // namespace engine
