// Picture lookup and the clipped picture quad.
#include "engine/content/picture.h"

#include <algorithm>

#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"

namespace engine {

// Finds a picture by name and draws a horizontal band of it. `findPicture` asks the frame cache
// first, then wraps a whole texture file in a new frame; an empty name, a missing file or a failed
// load gives null. `addPictureQuad` measures the band in the untrimmed picture, keeps the part
// that has pixels and scales it to `content`.
Ref<SpriteFrame> findPicture(const std::string& name) {
    if (name.empty()) return nullptr;
    if (SpriteFrame* f = SpriteFrameCache::instance().find(name)) return Ref<SpriteFrame>(f);
    if (!FileUtils::instance().exists(name)) return nullptr;
    Ref<Texture> t = TextureCache::instance().load(name);
    if (!t) return nullptr;
    const Rect whole(0, 0, static_cast<float>(t->getWidth()), static_cast<float>(t->getHeight()));
    return make<SpriteFrame>(name, t, whole);
}

void addPictureQuad(DrawList& out, const DrawContext& ctx, const SpriteFrame& frame, Size content, float from, float to,
                    BlendFunc blend, bool premultiply) {
    const Rect& region = frame.getRect();
    const Size original = frame.getOriginalSize();
    const Size trimmed = region.size;
    // Both sizes are divisors below, so an empty one must stop here.
    if (original.width <= 0 || original.height <= 0 || trimmed.width <= 0 || trimmed.height <= 0) return;
    from = std::clamp(from, 0.0f, 1.0f);
    to = std::clamp(to, 0.0f, 1.0f);
    // Left edge of the trimmed pixels in the original picture. With widths of 100 and 60 and no
    // offset it is 20, so a band from 0 to 0.5 is cut to 20..50, and fa and fb become 0 and 0.5.
    const float x0 = (original.width - trimmed.width) / 2 + frame.getOffset().x;
    const float y0 = (original.height - trimmed.height) / 2 + frame.getOffset().y;
    // The band in the picture's original space, cut to where the trimmed pixels lie.
    const float a = std::max(from * original.width, x0);
    const float b = std::min(to * original.width, x0 + trimmed.width);
    // Nothing to draw when the band is empty, reversed or wholly inside the trimmed margin.
    if (b <= a) return;
    const float fa = (a - x0) / trimmed.width, fb = (b - x0) / trimmed.width;
    // A rotated frame's width runs down the image, so the cut moves along its rows.
    const Rect cut = frame.isRotated()
                         ? Rect(region.minX(), region.minY() + fa * trimmed.width, (fb - fa) * trimmed.width, trimmed.height)
                         : Rect(region.minX() + fa * trimmed.width, region.minY(), (fb - fa) * trimmed.width, trimmed.height);
    const float sx = content.width / original.width, sy = content.height / original.height;
    const Rect dest(a * sx, y0 * sy, (b - a) * sx, trimmed.height * sy);
    out.add(makeQuad(ctx, dest, frame.getTexture(), cut, frame.isRotated(), blend, premultiply));
}

}  // namespace engine
