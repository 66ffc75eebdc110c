// The renderer contract: draws a frame's draw list into a rectangle of a target.
#pragma once

#include <cstddef>

#include "engine/draw_list.h"

namespace engine {

// Where a frame goes: a rectangle of target pixels and the design area shown in it.
struct Viewport {
    // Target pixels; (x, y) is the bottom-left corner, y up, as design coordinates are.
    int x = 0, y = 0, width = 0, height = 0;
    // The design area (normally the view's visible origin and size) mapped onto the rectangle.
    Rect area;
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Rgba&) const = default;
};
// What shows where nothing is drawn: a dark slate, so black pictures stay visible.
inline constexpr Rgba kBackground{28, 32, 42, 255};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Clears the viewport to kBackground and draws the quads with the pixels of drawing them
    // first quad first (behind); quads that do not overlap may be drawn in another order.
    virtual void render(const DrawList& list, const Viewport& viewport) = 0;
    // Draw calls the last render issued: one per run of planDrawCalls.
    virtual size_t drawCallsLastFrame() const = 0;
};

}  // namespace engine
