// Stand-in colours and rectangles for sprites without pictures.
#include "engine/render/stand_in_look.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>

#include "engine/log.h"

namespace engine {
namespace {

// Turns a picture's name and size into coloured quads on a draw list. addStandInQuads gets the
// look from standInStyle, which asks the installed palette first and falls back to a hue hashed
// from the name; flatQuad then places each shape in the world with the context's tint and opacity.
// The switch and the palette are shared by the whole process: the switch is atomic, but the
// palette is read without a lock and so must be set before drawing starts. addStandInQuads does
// not look at the switch itself.
std::atomic<bool> standInsOn{false};

StandInPalette& palette() {
    // Never freed, so the palette can still be used while other statics are destroyed at exit.
    static auto* installed = new StandInPalette();
    return *installed;
}

// HSV to RGB with fixed saturation: the hash modulo 360 is the hue, and its bits from 9 up move
// the brightness between 0.55 and 0.74.
Color3B fromHue(uint32_t hash) {
    // Muted, so the pictures the app's palette knows stand out.
    const float h = static_cast<float>(hash % 360) / 60.0f;
    const float s = 0.35f, v = 0.55f + static_cast<float>((hash >> 9) % 20) / 100.0f;
    // Hash 90 gives h = 1.5 and v = 0.55, so c = 0.1925, x = 0.09625 and m = 0.3575; case 1 then
    // yields the colour 116, 140, 91.
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0: r = c; g = x; break;
        case 1: r = x; g = c; break;
        case 2: g = c; b = x; break;
        case 3: g = x; b = c; break;
        case 4: r = x; b = c; break;
        default: r = c; b = x; break;
    }
    auto byte = [m](float f) { return static_cast<uint8_t>(std::lround((f + m) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

// 255 in one colour leaves the other unchanged; fractions are cut off, so 200 by 128 gives 100.
Color3B tint(Color3B a, Color3B b) {
    return {static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255), static_cast<uint8_t>(a.b * b.b / 255)};
}

Quad flatQuad(const DrawContext& ctx, const std::array<Vec2, 4>& corners, Color3B colour, BlendFunc blend, bool premultiply) {
    Quad q;
    q.blend = blend;
    const Color3B c = tint(colour, ctx.color);
    const uint8_t a = ctx.opacity;
    for (size_t i = 0; i < 4; ++i) {
        const Vec2 p = ctx.world.apply(corners[i]);
        Vertex& v = q.corners[i];
        v.x = p.x;
        v.y = p.y;
        // Premultiplied colour carries its opacity already (200 at opacity 128 becomes 100), so
        // `blend` must be one that does not multiply by source alpha again.
        v.r = premultiply ? static_cast<uint8_t>(c.r * a / 255) : c.r;
        v.g = premultiply ? static_cast<uint8_t>(c.g * a / 255) : c.g;
        v.b = premultiply ? static_cast<uint8_t>(c.b * a / 255) : c.b;
        v.a = a;
    }
    return q;
}

// Once per picture name: a stand-in is drawn every frame.
void reportFewerCracks(const std::string& name, float ratio) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    // The size test comes first, so the set stops at 64 names and later ones go unreported.
    if (reported.size() >= 64 || !reported.insert(name).second) return;
    log("stand-in '%s': %g times as wide as tall; drawing %d crack lines", name.c_str(), static_cast<double>(ratio), kMaxStandInCracks);
}

}  // namespace

void setDrawMissingPicturesAsColour(bool on) { standInsOn = on; }
bool drawMissingPicturesAsColour() { return standInsOn; }

void setStandInPalette(StandInPalette p) { palette() = std::move(p); }

StandInStyle standInStyle(const std::string& name) {
    if (const StandInPalette& known = palette()) {
        if (std::optional<StandInStyle> style = known(name)) return *style;
    }
    // The unsigned char keeps bytes above 127 from being sign-extended, so a name hashes alike on
    // every platform; the product wraps at 32 bits.
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return {fromHue(hash), std::nullopt};
}

void addStandInQuads(DrawList& out, const DrawContext& ctx, const std::string& name, Size content, BlendFunc blend, bool premultiply) {
    // Written as !(x > 0) so that NaN is turned away too.
    if (name.empty() || !(content.width > 0) || !(content.height > 0)) return;
    // Never inset a small sprite away to nothing.
    const float inset = std::min({kStandInInset, content.width / 4, content.height / 4});
    const float x0 = inset, y0 = inset, x1 = content.width - inset, y1 = content.height - inset;
    const StandInStyle style = standInStyle(name);
    out.add(flatQuad(ctx, {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)}, style.fill, blend, premultiply));
    if (!style.crackLine) return;
    // One slash per square cell, so a cracked picture reads as cracked, not just dark.
    const float h = y1 - y0;
    const float ratio = content.width / content.height;
    // The cap is tested before rounding, so a huge ratio never reaches the cast to int. A ratio of
    // 2.6 gives 3 cells, and 0.3 rounds to 0 and is raised to 1.
    const int cells = ratio >= static_cast<float>(kMaxStandInCracks) ? kMaxStandInCracks : std::max(1, static_cast<int>(std::lround(ratio)));
    // A ratio of 8.3 would round to 8 cells anyway, so nothing is lost and nothing is logged.
    if (ratio > static_cast<float>(kMaxStandInCracks) + 0.5f) reportFewerCracks(name, ratio);
    const float cellWidth = (x1 - x0) / static_cast<float>(cells);
    const float t = std::max(2.0f, h * 0.08f);
    for (int i = 0; i < cells; ++i) {
        // The slash keeps to the middle 60% of its cell: in a cell from 0 to 50 it runs from 10 to
        // 40.
        const float a = x0 + cellWidth * static_cast<float>(i) + cellWidth * 0.2f;
        const float b = x0 + cellWidth * static_cast<float>(i + 1) - cellWidth * 0.2f;
        out.add(flatQuad(ctx, {Vec2(a, y0 + h * 0.15f), Vec2(a + t, y0 + h * 0.15f), Vec2(b - t, y1 - h * 0.15f), Vec2(b, y1 - h * 0.15f)},
                         *style.crackLine, blend, premultiply));
    }
}

}  // namespace engine
