// Sprite-sheet atlases: the plist that common sprite-sheet tools write, into the frame cache.
#pragma once

#include <string>
#include <vector>

#include "engine/content/plist.h"
#include "engine/sprite.h"

namespace engine {

// Reads an atlas plist (formats 0 to 3) and adds its frames to SpriteFrameCache::instance().
// The texture is `texturePath` when given, else the one the plist names (relative to the
// plist's folder first, then the search paths), else the plist's name with ".png".
// Returns the number of frames added; a missing or bad file logs a line naming it, adds
// nothing and returns 0. A bad frame is logged and skipped.
size_t loadSpriteFrames(const std::string& plistPath, const std::string& texturePath = {});

// The frames of an already parsed atlas on a given texture; `source` names the file in log
// lines. False (and nothing in `out`) when the atlas itself is malformed.
bool readSpriteFrames(const PlistValue& atlas, const Ref<Texture>& texture, const std::string& source,
                      std::vector<Ref<SpriteFrame>>& out);

// The texture file an atlas names in its metadata (realTextureFileName, then
// textureFileName); empty when it names none.
std::string atlasTextureName(const PlistValue& atlas);

// "{x,y}" and "{{x,y},{w,h}}" as the tools write them; false on anything else.
bool parsePointText(const std::string& text, Vec2& out);
bool parseRectText(const std::string& text, Rect& out);

}  // namespace engine
