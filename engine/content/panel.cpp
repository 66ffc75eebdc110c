// The panel's background quad.
#include "engine/content/panel.h"

namespace engine {

// Adds one flat quad the size of the content, with colour and opacity scaled by the context's: 255
// leaves a value as it is, and 128 under 100 gives 128 * 100 / 255 = 50.
void Panel::draw(DrawList& out, const DrawContext& ctx) const {
    if (!hasBackground_) return;
    const Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    DrawContext tinted = ctx;
    tinted.color = {static_cast<uint8_t>(background_.r * ctx.color.r / 255), static_cast<uint8_t>(background_.g * ctx.color.g / 255),
                    static_cast<uint8_t>(background_.b * ctx.color.b / 255)};
    tinted.opacity = static_cast<uint8_t>(backgroundOpacity_ * ctx.opacity / 255);
    out.add(makeQuad(tinted, Rect(0, 0, s.width, s.height), nullptr, Rect(), false, kBlendAlpha, false));
}

}  // namespace engine
