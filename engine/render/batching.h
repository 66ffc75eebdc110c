// How a draw list becomes draw calls: runs of quads with one texture, blend and clip
// rectangle, in an order that paints the same pixels as the list's own.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/draw_list.h"

namespace engine {

struct DrawRun {
    size_t first = 0;  // position of the run's first quad in DrawPlan::order
    size_t count = 0;
    Texture* texture = nullptr;
    BlendFunc blend;
    bool clipped = false;
    Rect clip;
};

struct DrawPlan {
    std::vector<size_t> order;  // indices into the list's quads, as they are drawn
    std::vector<DrawRun> runs;  // one draw call each, drawn in this order
};

// A quad joins the latest earlier run with its texture, blend and clip when it overlaps
// none of the quads drawn between (by screen bounds, with a margin); otherwise it starts a
// new run. Quads that overlap keep their order, so every pixel sees the same quads blended
// in the same order as in the list.
DrawPlan planDrawCalls(const DrawList& list);
size_t countDrawRuns(const DrawList& list);

}  // namespace engine
