// Pictures named the way layouts and widgets name them (a sprite-frame name or an image
// file), and the quad that shows one stretched over a node's content.
#pragma once

#include <string>

#include "engine/draw_list.h"
#include "engine/sprite.h"

namespace engine {

// A frame from SpriteFrameCache by that name; otherwise the whole texture of the image
// file by that path (through TextureCache), as a frame named by the path. Null when
// neither exists; the caller says who wanted it.
Ref<SpriteFrame> findPicture(const std::string& name);

// Adds the quad of `frame` stretched over `content`, showing only the horizontal band from
// `from` to `to` (fractions of the picture's original width, 0..1); trimmed and rotated
// frames are placed as the sprite places them. Nothing when the band is empty.
void addPictureQuad(DrawList& out, const DrawContext& ctx, const SpriteFrame& frame, Size content, float from, float to,
                    BlendFunc blend, bool premultiply);

}  // namespace engine
