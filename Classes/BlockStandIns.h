// How the block pictures look while the real ones are not loaded: the game's palette for
// the engine's stand-in look, so the board can be seen and played without its art.
#pragma once

#include <optional>
#include <string>

#include "engine/render/stand_in_look.h"

namespace BlockStandIns {

// "cube_W_C.png", possibly under a folder, by colour number C: 1..5 five hues, 8 grey,
// 9 cracked (with crack lines); nullopt for any other name. These are the stand-ins the
// screenshots show, not tools/art's block colours.
std::optional<engine::StandInStyle> styleOf(const std::string& frameName);

}  // namespace BlockStandIns
