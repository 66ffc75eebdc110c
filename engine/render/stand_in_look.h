// The stand-in look: sprites whose picture is not loaded draw as flat colour, picked from
// the picture's name, so a scene can be seen and used before its real pictures exist.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/draw_list.h"

namespace engine {

// Process-wide and off by default, so the draw list holds only real pictures unless an app
// (the desktop window, screenshots) asks for the stand-ins.
void setDrawMissingPicturesAsColour(bool on);
bool drawMissingPicturesAsColour();

// How one picture's stand-in looks: a flat fill, and when crackLine is set, one crack of
// that colour drawn across each square cell.
struct StandInStyle {
    Color3B fill;
    std::optional<Color3B> crackLine;
};

// The app's look for the pictures it knows by name; nullopt leaves a name to the engine's
// own muted colour. Set it once at start, before anything draws; an empty palette (the
// default) gives every name the engine's colour.
using StandInPalette = std::function<std::optional<StandInStyle>(const std::string& frameName)>;
void setStandInPalette(StandInPalette palette);

// The palette's style for the name, else a muted colour of the name's own (no crack), the
// same on every run.
StandInStyle standInStyle(const std::string& frameName);

// Each edge of a stand-in is pulled in this far (design units) so neighbours show a gap.
inline constexpr float kStandInInset = 3;
// A cracked stand-in draws one crack line per square cell, at most this many; a wider one
// draws these and logs a line naming the picture.
inline constexpr int kMaxStandInCracks = 8;

// The stand-in quads for a sprite of `content` size showing `frameName`; nothing for an
// empty name or an empty size.
void addStandInQuads(DrawList& out, const DrawContext& context, const std::string& frameName, Size content, BlendFunc blend,
                     bool premultiply);

}  // namespace engine
