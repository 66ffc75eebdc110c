// The stand-in look: sprites whose picture is not loaded draw as flat colour, picked from
// the picture's name, so the board can be seen and played before real pictures exist.
#pragma once

#include <string>

#include "engine/draw_list.h"

namespace engine {

// Process-wide and off by default, so the draw list holds only real pictures unless an app
// (the desktop window, screenshots) asks for the stand-ins.
void setDrawMissingPicturesAsColour(bool on);
bool drawMissingPicturesAsColour();

// Block pictures "cube_W_C.png" by colour number C (1..5 five hues, 8 grey, 9 cracked);
// any other name a colour of its own, the same on every run.
Color3B standInColour(const std::string& frameName);
// Whether the name is a cracked block's picture, which also gets a crack drawn across.
bool isCrackedPicture(const std::string& frameName);

// Each edge of a stand-in is pulled in this far (design units) so neighbours show a gap.
inline constexpr float kStandInInset = 3;
// A cracked stand-in draws one crack line per square cell, at most this many (the board is
// this wide); a wider one draws these and logs a line naming the picture.
inline constexpr int kMaxStandInCracks = 8;

// The stand-in quads for a sprite of `content` size showing `frameName`; nothing for an
// empty name or an empty size.
void addStandInQuads(DrawList& out, const DrawContext& context, const std::string& frameName, Size content, BlendFunc blend,
                     bool premultiply);

}  // namespace engine
