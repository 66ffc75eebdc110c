// The window's size kept in the data folder (window.txt) from one run to the next.
#pragma once

#include <string>

#include "engine/math.h"

namespace desktop {

// "WIDTH HEIGHT" in window units; anything else (a damaged or hand-edited file) reads as no
// size, so the window opens at its default size instead.
engine::Size parseWindowSize(const std::string& text);
std::string formatWindowSize(engine::Size size);

// The size kept in `dataDir`, or {0, 0} when there is none.
engine::Size rememberedWindowSize(const std::string& dataDir);
// Writes it through a temporary file and a rename; false when it cannot (the game goes on).
bool rememberWindowSize(const std::string& dataDir, engine::Size size);

}  // namespace desktop
