// The game's icon, described once as flat rounded rectangles so that the same description is
// rasterised for every PNG size and written out as the scalable SVG.
#pragma once

#include <string>
#include <vector>

#include "tools/art/raster.h"

namespace art {

// A rounded rectangle in units of the icon's side (0..1), filled with a vertical gradient.
struct IconShape {
    float x0, y0, x1, y1, radius;
    Col top, bottom;
};

enum class IconForm {
    Tile,      // a rounded tile on a clear ground: desktop icons, the web's ordinary icons
    Maskable,  // the ground fills the square and the blocks sit inside the safe circle
};

// The safe circle of a maskable icon: what a launcher's mask may never cut away.
constexpr float kMaskableSafeRadius = 0.40f;

std::vector<IconShape> iconShapes(IconForm form);
Image8 iconPicture(IconForm form, int size);
std::string iconSvg(IconForm form);

}  // namespace art
