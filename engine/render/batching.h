// How a draw list splits into draw calls: runs of consecutive quads with one texture, blend
// and clip rectangle.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/draw_list.h"

namespace engine {

struct DrawRun {
    size_t first = 0;  // index of the run's first quad
    size_t count = 0;
    Texture* texture = nullptr;
    BlendFunc blend;
    bool clipped = false;
    Rect clip;
};

// Order is kept: a run never takes a quad from later in the list, since that would change
// what covers what.
std::vector<DrawRun> drawRuns(const DrawList& list);
size_t countDrawRuns(const DrawList& list);

}  // namespace engine
