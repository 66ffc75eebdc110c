#include "engine/backends/window_placement.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Room left for the title bar, which the usable area does not count.
constexpr float kTitleBarAllowance = 48;
// The share of the usable height the window opens at when no size is remembered.
constexpr float kOpeningShare = 0.8f;
// Never smaller than this, whatever the display says (a display of a few pixels is an error).
constexpr float kSmallestHeight = 160;
}  // namespace

WindowLimits placeWindow(Size shape, Size usable, Size remembered) {
    const float aspect = shape.width / shape.height;
    const float roomHeight = std::max(kSmallestHeight, std::min(usable.height - kTitleBarAllowance, usable.width / aspect));
    const float minHeight = std::min(roomHeight, shape.height / 2);
    const auto sized = [aspect](float height) {
        const float h = std::round(height);
        return Size(std::max(90.0f, std::round(h * aspect)), h);
    };
    WindowLimits out;
    out.minimum = sized(minHeight);
    if (remembered.width > 0 && remembered.height > 0) {
        // A person may have widened the window (bars at the sides); keep that, within the area.
        const float h = std::clamp(std::round(remembered.height), out.minimum.height, std::max(out.minimum.height, usable.height - kTitleBarAllowance));
        const float w = std::clamp(std::round(remembered.width), out.minimum.width, std::max(out.minimum.width, usable.width));
        out.opening = Size(w, h);
        return out;
    }
    out.opening = sized(std::clamp(usable.height * kOpeningShare, minHeight, roomHeight));
    return out;
}

}  // namespace engine
