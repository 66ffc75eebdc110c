#include "apps/common/drag_path.h"

#include <algorithm>
#include <cmath>

#include "Classes/rules/board_geometry.h"

namespace tools {

std::vector<engine::Vec2> quarterCellDrag(engine::Vec2 from, double cells) {
    const double total = cells * rules::kCellSize;
    // A billionth over a whole number of quarters is that number: no extra step for noise.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(cells) * 4 - 1e-9)));
    std::vector<engine::Vec2> path;
    path.reserve(static_cast<size_t>(steps));
    for (int k = 1; k <= steps; ++k) path.emplace_back(static_cast<float>(from.x + total * k / steps), from.y);
    return path;
}

}  // namespace tools
