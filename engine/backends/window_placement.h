// How large the desktop window opens: pure arithmetic, apart from SDL so it can be tested.
#pragma once

#include "engine/math.h"

namespace engine {

struct WindowLimits {
    Size opening;  // the size to open at, in window units
    Size minimum;  // the size the window may not shrink below
};

// The window keeps `shape`'s proportions. It opens at about 80 % of the usable area's height
// (the area's height less a title bar's allowance at most, and never below half of `shape`
// where the area has room for that), narrowed to fit the area's width. A size `remembered`
// from an earlier run is used instead when given (both sides above 0), kept between the
// minimum and the usable area.
WindowLimits placeWindow(Size shape, Size usable, Size remembered = {});

}  // namespace engine
