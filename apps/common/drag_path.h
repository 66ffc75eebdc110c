// A finger's path across the board, as the headless programs and the scene tests drag.
#pragma once

#include <vector>

#include "engine/math.h"

namespace tools {

// The points a finger passes through, after `from`, dragging `cells` cells sideways: one per
// quarter cell begun (at least one), each placed from the start rather than from the point
// before, so that no rounding adds up along the way. The last point is the drag's end.
std::vector<engine::Vec2> quarterCellDrag(engine::Vec2 from, double cells);

}  // namespace tools
