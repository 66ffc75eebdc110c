// make-art: draws every picture, atlas and particle description Tessary loads, the same bytes on every run.
//
// Run from the repository root (tools/art/make-art.sh builds and runs it). `--preview FILE`
// also composes a sample screen from the written pictures.
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/art/atlas.h"
#include "tools/art/icon.h"
#include "tools/art/raster.h"

using namespace art;

namespace {

// ---- palette ----

// Block colours 1..5. Their lightness (L*) steps by about 14 so they stay apart without hue.
const Col kBlockColors[6] = {
    {},
    hex(0x2F62E0),  // 1 deep blue
    hex(0x52D07A),  // 2 mid green
    hex(0xFFDD4F),  // 3 light yellow
    hex(0xEA6A2C),  // 4 orange
    hex(0x7E2479),  // 5 dark magenta
};
// Block colour numbers 8 and 9 lie outside kBlockColors: blockPicture maps 8 to this grey and 9 to
// kStone, so the table only has to cover 1 to 5.
const Col kGreyBlock = hex(0x8C95A3);
const Col kStone = hex(0x545B6B);
const Col kGold = hex(0xFFC845);
const Col kNavyInk = hex(0x0A1426);
const Col kGlyph = hex(0xF4F8FF);
const Col kGlyphOff = hex(0xA9B8CF);
const Col kCoral = hex(0xFF6B6B);

constexpr int kCell = 114;       // picture pixels a cell
constexpr float kInset = 4;      // clear border of a block picture, so neighbours show a gap
// Shared by the block's body, the stone's outline cut and crackOnBody, so the crack light keeps
// following the block's corners when this changes.
constexpr float kBlockRadius = 20;

// ---- shared looks ----

// A rounded, lit shape: a soft contact shadow, a darker lower edge, a face lighter at the
// top, a soft highlight band and a thin light rim along the top.
// How much light a body takes: the lift of its face towards white at the top, and the gloss
// band over the top part of it. Buttons with a white title take less, above the title.
struct Sheen {
    float lift = 0.20f, gloss = 0.26f, glossDepth = 0.46f;
};

void litBody(Image& im, float x0, float y0, float x1, float y1, float r, Col base, float edge = 8, Sheen sheen = {}) {
    const Col dark = mix(scaled(base, 0.62f), kNavyInk, 0.15f);
    fill(im, [=](V2 p) { return sdRoundRect(p, x0 + 1, y0 + 3, x1 - 1, y1 + 1.5f, r); }, withAlpha(hex(0x050A14), 0.30f), 2.5f);
    fill(im, [=](V2 p) { return sdRoundRect(p, x0, y0, x1, y1, r); }, vgrad(y0, scaled(base, 0.80f), y1, dark));
    const float fy1 = y1 - edge;
    fill(im, [=](V2 p) { return sdRoundRect(p, x0, y0, x1, fy1, r); }, vgrad(y0, mix(base, kWhite, sheen.lift), fy1, base));
    const float hy0 = y0 + 4, hy1 = y0 + (fy1 - y0) * sheen.glossDepth;
    fill(im, [=](V2 p) { return sdRoundRect(p, x0 + 6, hy0, x1 - 6, hy1, std::max(4.0f, r - 6)); },
         [=](V2 q) { return withAlpha(kWhite, sheen.gloss * (1 - clamp01((q.y - hy0) / (hy1 - hy0)))); });
    fill(im, [=](V2 p) { return std::fabs(sdRoundRect(p, x0 + 1, y0 + 1, x1 - 1, fy1, r - 1)) - 0.7f; },
         [=](V2 q) { return withAlpha(kWhite, 0.50f * (1 - clamp01((q.y - y0) / (r * 1.1f)))); });
}

// Glyphs of the buttons: a soft drop shadow, then the glyph.
template <class Sdf>
void glyph(Image& im, Sdf sdf, Col c) {
    // Sampling the shape at p - (0, 2) moves it down by 2 pixels: the pixel at y = 52 is tested as
    // if at y = 50. The shadow has to be drawn first so that the glyph covers it.
    fill(im, [=](V2 p) { return sdf(p - V2{0, 2}); }, withAlpha(kNavyInk, 0.28f), 1.5f);
    fill(im, sdf, c);
}

// ---- blocks ----

// One crack: points with a width factor and the distance along from its start (0..1), which
// the crack animation sweeps a light along.
struct Crack {
    // The three lists run in parallel: each point needs its own width and along entry, because
    // crackDistance reads all of them at i and i + 1.
    std::vector<V2> pts;
    std::vector<float> width, along;
};

// The crack pattern of a break block of `cells` cells, in picture pixels of the 114 size. The
// block picture and the crack animation share it, so the animated light runs along the
// drawn cracks.
std::vector<Crack> crackPattern(int cells) {
    // The seed depends on the cell count alone, which is what makes separate calls return
    // identical cracks. Each draw moves the sequence on, so adding, removing or reordering one
    // changes every crack after it.
    Rng rng(7000 + static_cast<uint64_t>(cells));
    std::vector<Crack> out;
    std::vector<V2> hubs;
    // These bounds hold the twigs well inside the face; for one cell they are 14 to 100 across and
    // 14 to 94 down.
    const float fx0 = kInset + 10, fx1 = static_cast<float>(cells * kCell) - kInset - 10, fy0 = kInset + 10, fy1 = kCell - kInset - 16;
    // Where a crack to the edge ends: just past the face, under the lower edge band.
    const float ex0 = kInset - 2, ex1 = static_cast<float>(cells * kCell) - kInset + 2, ey0 = kInset - 2, ey1 = kCell - kInset - 6;
    for (int c = 0; c < cells; ++c) {
        // Each cell gets one hub near its middle, up to 14 pixels off sideways and between 42 and
        // 58 down.
        const V2 hub{static_cast<float>(c * kCell) + 57 + rng.range(-14, 14), 50 + rng.range(-8, 8)};
        hubs.push_back(hub);
        const int branches = 3 + static_cast<int>(rng.uniform() * 2);
        const float turn = rng.range(0, 2 * kPi);
        for (int b = 0; b < branches; ++b) {
            Crack k;
            // Branches are spread evenly round the hub and then shifted by up to 0.35. With four
            // of them the spacing is 1.57, so two neighbours still start at least 0.87 radians
            // apart.
            float angle = turn + 2 * kPi * static_cast<float>(b) / static_cast<float>(branches) + rng.range(-0.35f, 0.35f);
            // Some branches run on to the block's edge, so the piece looks split, not scratched.
            const bool toEdge = rng.uniform() < 0.45f;
            // 400 is only a limit for a branch that wanders; one heading for the edge normally
            // ends at the break below, when it gets there.
            const float length = toEdge ? 400 : rng.range(26, 42);
            V2 at = hub;
            float walked = 0;
            k.pts.push_back(at);
            k.width.push_back(1);
            k.along.push_back(0);
            while (walked < length) {
                const float step = rng.range(7, 11);
                angle += rng.range(-0.45f, 0.45f);
                V2 next = at + V2{std::cos(angle), std::sin(angle)} * step;
                const bool pastEdge = next.x < ex0 || next.x > ex1 || next.y < ey0 || next.y > ey1;
                // An inner branch stops before the step that would cross the edge, keeping its
                // last point. A branch bound for the edge has that step clamped onto the edge
                // instead, and then ends.
                if (pastEdge && !toEdge) break;
                next.x = std::clamp(next.x, ex0, ex1);
                next.y = std::clamp(next.y, ey0, ey1);
                // Measured after the clamp, so a shortened last step counts with its real length.
                walked += len(next - at);
                at = next;
                k.pts.push_back(at);
                // An edge branch thins to 0.35 after 45.5 pixels and keeps that width. An inner
                // one thins to 0.3 at its full length; its last step may overshoot, but even 37
                // pixels walked for a length of 26 leaves the factor just above zero.
                k.width.push_back(toEdge ? std::max(0.35f, 1 - walked / 70) : 1 - 0.7f * walked / length);
                // One unit stands for 60 pixels of crack, the same scale for all cracks, so the
                // light moves at one speed everywhere. Long branches go above 1.
                k.along.push_back(walked / 60);
                if (pastEdge) break;
            }
            // A single point has no segment to measure a distance to, so such a branch is dropped.
            if (k.pts.size() < 2) continue;
            // A short twig from the middle of some branches.
            if (k.pts.size() >= 4 && rng.uniform() < 0.6f) {
                Crack twig;
                const size_t from = k.pts.size() / 2;
                V2 t = k.pts[from];
                // The twig leaves at about 52 degrees to either side of the direction the branch
                // had at its end.
                float ta = angle + (rng.uniform() < 0.5f ? 0.9f : -0.9f);
                twig.pts.push_back(t);
                twig.width.push_back(k.width[from] * 0.7f);
                // Carries on from the branch's value at the fork, so the sweeping light enters the
                // twig at the moment it passes.
                twig.along.push_back(k.along[from]);
                float tw = 0;
                for (int s = 0; s < 2; ++s) {
                    const float step = rng.range(6, 9);
                    ta += rng.range(-0.4f, 0.4f);
                    const V2 next = t + V2{std::cos(ta), std::sin(ta)} * step;
                    // A twig that would leave the face is cut short rather than clamped, so it
                    // does not bend along the border.
                    if (next.x < fx0 || next.x > fx1 || next.y < fy0 || next.y > fy1) break;
                    tw += step;
                    t = next;
                    twig.pts.push_back(t);
                    twig.width.push_back(0.25f);
                    twig.along.push_back(k.along[from] + tw / 60);
                }
                if (twig.pts.size() >= 2) out.push_back(twig);
            }
            out.push_back(k);
        }
    }
    // Hubs of neighbouring cells are joined, so a wide block reads as one broken piece.
    for (size_t i = 0; i + 1 < hubs.size(); ++i) {
        Crack k;
        const V2 a = hubs[i], b = hubs[i + 1];
        const int steps = 6;
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / steps;
            V2 q = a + (b - a) * t;
            // The ends are left where they are so that the joining crack meets both hubs exactly;
            // only the points between are shifted.
            if (s != 0 && s != steps) q.y += rng.range(-7, 7);
            k.pts.push_back(q);
            // Full width at both hubs and 0.75 halfway, where t is 0.5.
            k.width.push_back(0.75f + 0.25f * std::fabs(1 - 2 * t));
            // Counts from the nearer hub, so light sets out from both hubs at once and meets in
            // the middle. For hubs 114 pixels apart the middle is at 57 / 60 = 0.95.
            k.along.push_back(std::min(t, 1 - t) * len(b - a) / 60);
        }
        out.push_back(k);
    }
    return out;
}

// Distance from p to the cracks (scaled by k), less their half width `half` times the
// local width factor; `along` gets the sweep position of the nearest crack point.
float crackDistance(V2 p, const std::vector<Crack>& cracks, float k, float half, float* along = nullptr) {
    // With no cracks the distance stays huge and the sweep position 0, so nothing would count as
    // inside.
    float best = 1e9f, bestAlong = 0;
    for (const Crack& c : cracks)
        for (size_t i = 0; i + 1 < c.pts.size(); ++i) {
            float h;
            // Width is interpolated along the segment with the same h that locates the nearest
            // point. The points are scaled by k but `half` is not, so callers give it in pixels of
            // the picture being drawn.
            const float d = distSegment(p, c.pts[i] * k, c.pts[i + 1] * k, &h) - half * (c.width[i] + (c.width[i + 1] - c.width[i]) * h);
            // Compares distances after the width is taken off, so where a thick and a thin crack
            // are equally near, the thick one supplies the sweep position.
            if (d < best) {
                best = d;
                bestAlong = c.along[i] + (c.along[i + 1] - c.along[i]) * h;
            }
        }
    if (along) *along = bestAlong;
    return best;
}

// The same, cut to the outline of a block of `cells` cells (scaled by k), so no light falls
// beside the block.
float crackOnBody(V2 p, const std::vector<Crack>& cracks, int cells, float k, float half, float* along = nullptr) {
    const float body = sdRoundRect(p, (kInset + 1.5f) * k, (kInset + 1.5f) * k, (static_cast<float>(cells * kCell) - kInset - 1.5f) * k,
                                   (kCell - kInset - 1.5f) * k, (kBlockRadius - 1.5f) * k);
    // The larger of two distances is the overlap of the shapes. `along` is filled in even where
    // the body outline decides the result, so paints may read it at any point.
    return std::max(crackDistance(p, cracks, k, half, along), body);
}

// Colour 0 is the outline-only target and returns early; other colours start from the same lit
// body, and 9 adds flecks and cracks on top. Besides 0, 8 and 9 only 1 to 5 are valid, since the
// number indexes kBlockColors directly.
Image8 blockPicture(int cells, int color) {
    const float w = static_cast<float>(cells * kCell);
    Image im(cells * kCell, kCell);
    const float x0 = kInset, y0 = kInset, x1 = w - kInset, y1 = kCell - kInset;
    if (color == 0) {
        // The hint target: an outline with a faint fill, so the block under it still shows.
        fill(im, [=](V2 p) { return sdRoundRect(p, x0, y0, x1, y1, kBlockRadius); }, withAlpha(kWhite, 0.12f));
        fill(im, [=](V2 p) { return std::fabs(sdRoundRect(p, x0 + 3, y0 + 3, x1 - 3, y1 - 3, kBlockRadius - 3)) - 4; }, withAlpha(kWhite, 0.22f), 3);
        fill(im, [=](V2 p) { return std::fabs(sdRoundRect(p, x0 + 2, y0 + 2, x1 - 2, y1 - 2, kBlockRadius - 2)) - 2; }, withAlpha(kWhite, 0.92f));
        return toImage8(im);
    }
    const Col base = color == 8 ? kGreyBlock : color == 9 ? kStone : kBlockColors[color];
    litBody(im, x0, y0, x1, y1, kBlockRadius, base);
    if (color == 9) {
        // Stone: light and dark flecks, then dark grooves with a gold seam and glow.
        Rng rng(9100 + static_cast<uint64_t>(cells));
        // The count grows with the width, 26 for one cell and 104 for four, so the grain looks
        // equally dense on each block.
        for (int i = 0; i < 26 * cells; ++i) {
            const V2 c{rng.range(x0 + 10, x1 - 10), rng.range(y0 + 8, y1 - 16)};
            const float r = rng.range(1.2f, 3.2f);
            const bool light = rng.uniform() < 0.5f;
            // The box around each fleck, with 2 pixels to spare for its soft edge, confines the
            // fill to the fleck instead of the whole picture.
            fill(im, [=](V2 p) { return sdCircle(p, c, r); }, withAlpha(light ? kWhite : kNavyInk, light ? 0.07f : 0.12f), 0,
                 clipBox(im, c.x - r - 2, c.y - r - 2, c.x + r + 2, c.y + r + 2));
        }
        const std::vector<Crack> cracks = crackPattern(cells);
        // Cracks stay on the block: each layer is cut to the body outline.
        auto onBody = [=](V2 p, float d) { return std::max(d, sdRoundRect(p, x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, kBlockRadius - 1.5f)); };
        // The crack layers go from wide to narrow: glow, light lip, dark groove, gold seam. In
        // another order the wider ones would cover the narrow ones.
        fill(im, [&](V2 p) { return onBody(p, crackDistance(p, cracks, 1, 3.0f)); }, withAlpha(kGold, 0.22f), 4);
        // The groove's own shape, one pixel lower. The dark groove drawn next covers all but its
        // lower lip, which then reads as an edge catching the light.
        fill(im, [&](V2 p) { return onBody(p, crackDistance(p - V2{0, 1}, cracks, 1, 2.1f)); }, withAlpha(kWhite, 0.16f));
        fill(im, [&](V2 p) { return onBody(p, crackDistance(p, cracks, 1, 2.1f)); }, withAlpha(hex(0x14161D), 0.92f));
        fill(im, [&](V2 p) { return onBody(p, crackDistance(p, cracks, 1, 0.75f)); }, withAlpha(kGold, 0.95f));
    }
    return toImage8(im);
}

// The coming-block preview: flat and colourless, a faint fill and a light border.
Image8 nextPicture(int cells) {
    // The canvas is the same size as a block picture of that width, so both can be drawn at one
    // scale; writePreview uses 0.72 for each.
    Image im(cells * kCell, kCell);
    const float x1 = static_cast<float>(cells * kCell) - 6;
    fill(im, [=](V2 p) { return sdRoundRect(p, 6, 6, x1, kCell - 6, 18); }, withAlpha(hex(0xC9D6EA), 0.20f));
    // The outline is centred 1.5 pixels inside the fill's edge and is 3 wide, so it covers 6 to 9
    // and does not stick out past the fill.
    fill(im, [=](V2 p) { return std::fabs(sdRoundRect(p, 7.5f, 7.5f, x1 - 1.5f, kCell - 7.5f, 16.5f)) - 1.5f; }, withAlpha(hex(0xDDE6F4), 0.45f));
    return toImage8(im);
}

// Crack animation frame `index` (0..15) of a block of `cells` cells; variant 1 is a faint
// light sweeping along the cracks, variant 2 a bright white-gold glow for the screen blend
// (stored premultiplied: black is no change).
Image8 crackFrame(int cells, int variant, int index) {
    // Shown at scale 1.5 inside a block whose content is 82.08 units a cell (114 px drawn at
    // 0.72): 0.72 / 1.5 of the block picture's size covers the block exactly.
    const float k = 0.72f / 1.5f;
    // Rounded to the nearest pixel: 54.72 becomes 55 for one cell and 218.88 becomes 219 for four.
    // check-art expects these sizes.
    const int w = static_cast<int>(std::lround(cells * kCell * k)), h = static_cast<int>(std::lround(kCell * k));
    Image im(w, h);
    const std::vector<Crack> cracks = crackPattern(cells);
    // Reaches 1 on the last index, unlike the promotion frames, because this animation plays from
    // start to end and has no seam to close.
    const float t = static_cast<float>(index) / 15.0f;
    const float phase = -0.2f + 1.55f * t;
    // A bell curve round the phase, which goes from -0.2 to 1.35. At the first frame a hub, at 0,
    // already has about 13 percent of the light; at the last one the centre is 1.35 * 60 = 81
    // block pixels from the hub.
    auto sweep = [=](float along) { return std::exp(-((along - phase) * (along - phase)) / (0.14f * 0.14f)); };
    if (variant == 1) {
        fill(im, [&](V2 p) { return crackOnBody(p, cracks, cells, k, 1.6f); },
             [&](V2 p) {
                 // The paint repeats the distance call only for its second result, the sweep
                 // position; the distance itself is dropped. The widths match the shape above so
                 // both pick the same nearest crack.
                 float along;
                 crackOnBody(p, cracks, cells, k, 1.6f, &along);
                 return withAlpha(kGold, 0.30f * sweep(along));
             },
             3);
        fill(im, [&](V2 p) { return crackOnBody(p, cracks, cells, k, 0.7f); },
             [&](V2 p) {
                 float along;
                 crackOnBody(p, cracks, cells, k, 0.7f, &along);
                 return withAlpha(hex(0xFFF1C8), 0.22f + 0.72f * sweep(along));
             });
        return toImage8(im);
    }
    // The whole glow swells once over the animation, from 0.62 at both ends to 1 midway.
    const float pulse = 0.62f + 0.38f * std::sin(kPi * t);
    auto strength = [&](V2 p) {
        float along;
        crackOnBody(p, cracks, cells, k, 1, &along);
        // Away from the sweep the cracks keep 0.55 of the pulse, so the full pattern stays lit and
        // the moving light only adds to it.
        return pulse * (0.55f + 0.45f * sweep(along));
    };
    fill(im, [&](V2 p) { return crackOnBody(p, cracks, cells, k, 2.0f); }, [&](V2 p) { return withAlpha(hex(0xFF9A2E), 0.35f * strength(p)); }, 7);
    fill(im, [&](V2 p) { return crackOnBody(p, cracks, cells, k, 1.4f); }, [&](V2 p) { return withAlpha(kGold, 0.85f * strength(p)); }, 2.5f);
    // The core's factor of 1.2 can push the value past 1 at the peak, so it is capped to remain a
    // valid opacity.
    fill(im, [&](V2 p) { return crackOnBody(p, cracks, cells, k, 0.9f); }, [&](V2 p) { return withAlpha(hex(0xFFFBEA), std::min(1.0f, 1.2f * strength(p))); });
    return toImage8(im, Store::Premultiplied);
}

// ---- head bar, hint and footer pictures ----

constexpr float kHeadSize = 100;
const Col kHeadButton = hex(0x35588A);

// Each head button starts from this blank and draws its glyph over it, so they share one outline,
// colour and light.
Image headButtonBase() {
    Image im(static_cast<int>(kHeadSize), static_cast<int>(kHeadSize));
    litBody(im, 5, 4, kHeadSize - 5, kHeadSize - 5, 28, kHeadButton, 6);
    return im;
}

float speakerSdf(V2 p) {
    const float box = sdRoundRect(p, 24, 41, 38, 59, 3);
    // Subtracting 2 grows the polygon by 2 pixels on each side and rounds its corners. The cone
    // also overlaps the box, so the union shows no seam.
    const float cone = sdPolygon(p, {{35, 42}, {51, 29}, {51, 71}, {35, 58}}) - 2;
    return std::min(box, cone);
}
float wavesSdf(V2 p) {
    // Two arcs round the same centre, opening to the right, since angle 0 points along x and the
    // spans lie evenly about it.
    return std::min(sdArc(p, {50, 50}, 12, -0.85f, 0.85f, 3.2f), sdArc(p, {50, 50}, 23, -0.9f, 0.9f, 3.2f));
}
float noteSdf(V2 p) {
    float d = sdEllipse(p, {36, 68}, 9.5f, 7.5f, -0.35f);
    d = std::min(d, sdEllipse(p, {64, 62}, 9.5f, 7.5f, -0.35f));
    d = std::min(d, sdRoundRect(p, 41.5f, 30, 46.5f, 68, 1.5f));
    d = std::min(d, sdRoundRect(p, 69.5f, 24, 74.5f, 62, 1.5f));
    // The beam rises 7 pixels between the stems, and the right-hand stem starts higher to match,
    // so both stems end inside it.
    d = std::min(d, sdPolygon(p, {{41.5f, 29}, {74.5f, 22}, {74.5f, 32}, {41.5f, 39}}));
    return d;
}
// Used for the cut and for the slash itself; were the two to differ, the gap would no longer run
// evenly along the slash.
constexpr V2 kSlashA{27, 25}, kSlashB{75, 77};

// An "off" look: the glyph dimmed, cut by a gap around a coral slash.
template <class Sdf>
Image8 crossedButton(Sdf sdf) {
    Image im = headButtonBase();
    // The cut removes everything within 3.2 + 3.5 = 6.7 pixels of the slash's centre line. The
    // slash, 3.2 to each side, is drawn next, which leaves a 3.5-pixel gap of button colour on
    // either side.
    glyph(im, [=](V2 p) { return std::max(sdf(p), -(sdCapsule(p, kSlashA, kSlashB, 3.2f) - 3.5f)); }, kGlyphOff);
    glyph(im, [](V2 p) { return sdCapsule(p, kSlashA, kSlashB, 3.2f); }, kCoral);
    return toImage8(im);
}

Image8 headVoice(bool on) {
    // The off picture uses the speaker alone, without the waves, so the two states differ by more
    // than the slash.
    if (!on) return crossedButton(speakerSdf);
    Image im = headButtonBase();
    glyph(im, [](V2 p) { return std::min(speakerSdf(p), wavesSdf(p)); }, kGlyph);
    return toImage8(im);
}
Image8 headMusic(bool on) {
    if (!on) return crossedButton(noteSdf);
    Image im = headButtonBase();
    glyph(im, noteSdf, kGlyph);
    return toImage8(im);
}
Image8 headPause() {
    Image im = headButtonBase();
    // Two bars 10 wide with a gap of 10, spaced evenly about the button's centre at x = 50.
    glyph(im, [](V2 p) { return std::min(sdRoundRect(p, 35, 31, 45, 69, 3.5f), sdRoundRect(p, 55, 31, 65, 69, 3.5f)); }, kGlyph);
    return toImage8(im);
}
Image8 headPlay() {
    Image im = headButtonBase();
    glyph(im, [](V2 p) { return sdPolygon(p, {{41, 33}, {69, 50}, {41, 67}}) - 4; }, kGlyph);
    return toImage8(im);
}

constexpr float kFooterSize = 120;

Image8 footerBack() {
    Image im(static_cast<int>(kFooterSize), static_cast<int>(kFooterSize));
    litBody(im, 5, 4, kFooterSize - 5, kFooterSize - 5, 32, hex(0x2FA7E0), 7);
    // A U-turn arrow: head pointing left on the top line, bending round to the bottom line.
    glyph(im,
          [](V2 p) {
              float d = sdCapsule(p, {44, 40}, {64, 40}, 5.5f);
              // The half circle round (64, 60) with radius 20 begins at y = 40 and ends at y = 80,
              // exactly where the two straight strokes finish, and it has their half width of 5.5,
              // so the joins do not show.
              d = std::min(d, sdArc(p, {64, 60}, 20, -kPi / 2, kPi / 2, 5.5f));
              d = std::min(d, sdCapsule(p, {64, 80}, {46, 80}, 5.5f));
              d = std::min(d, sdPolygon(p, {{31, 40}, {49, 25}, {49, 55}}) - 2.5f);
              return d;
          },
          kGlyph);
    return toImage8(im);
}

Image8 footerTips() {
    Image im(static_cast<int>(kFooterSize), static_cast<int>(kFooterSize));
    const Col amber = hex(0xFFAA2B);
    litBody(im, 5, 4, kFooterSize - 5, kFooterSize - 5, 32, amber, 7);
    auto bulb = [](V2 p) {
        float d = sdCircle(p, {60, 49}, 20);
        // The tapered neck overlaps the round glass to make one bulb; the two bars under it are
        // kept apart by small gaps and read as the screw base.
        d = std::min(d, sdPolygon(p, {{46, 57}, {74, 57}, {69, 77}, {51, 77}}) - 1);
        d = std::min(d, sdRoundRect(p, 49, 80, 71, 86, 3));
        d = std::min(d, sdRoundRect(p, 52, 89, 68, 94, 2.5f));
        return d;
    };
    auto rays = [](V2 p) {
        float d = 1e9f;
        // y grows downwards, so -90 points up: the five rays cover the sides and the top and leave
        // the base free. They begin 29 pixels from the centre of a glass of radius 20, so a gap
        // remains even with their round ends.
        for (float deg : {-90.0f, -45.0f, -135.0f, 0.0f, 180.0f}) {
            const float a = deg * kPi / 180;
            const V2 dir{std::cos(a), std::sin(a)};
            d = std::min(d, sdCapsule(p, V2{60, 49} + dir * 29, V2{60, 49} + dir * 36, 2.8f));
        }
        return d;
    };
    // The shine on the glass is cut out of the glyph, so it shows the button colour.
    glyph(im, [=](V2 p) { return std::min(std::max(bulb(p), -sdArc(p, {60, 49}, 12.5f, 3.55f, 4.45f, 2.6f)), rays(p)); }, kGlyph);
    return toImage8(im);
}

Image8 badge() {
    Image im(56, 56);
    fill(im, [](V2 p) { return sdCircle(p, {28, 29.5f}, 25); }, withAlpha(kNavyInk, 0.35f), 2);
    fill(im, [](V2 p) { return sdCircle(p, {28, 28}, 25); }, kWhite);
    // A red deep enough for the white count on it (4.5:1), its shine kept above the digit.
    fill(im, [](V2 p) { return sdCircle(p, {28, 28}, 21.5f); }, vgrad(7, hex(0xC82436), 49, hex(0xAA1A2C)));
    fill(im, [](V2 p) { return sdEllipse(p, {28, 11.5f}, 11, 3.5f); }, [](V2 q) { return withAlpha(kWhite, 0.26f * (1 - clamp01((q.y - 8) / 7))); });
    return toImage8(im);
}

Image8 hintArrow() {
    Image im(100, 100);
    auto arrow = [](V2 p) {
        const float shaft = sdRoundRect(p, 14, 38, 62, 62, 6);
        const float head = sdPolygon(p, {{52, 20}, {87, 50}, {52, 80}}) - 4;
        return std::min(shaft, head);
    };
    fill(im, [=](V2 p) { return arrow(p - V2{0, 3}); }, withAlpha(kNavyInk, 0.45f), 3);
    // The arrow grown by 3 pixels lies under the arrow itself and shows as a dark outline, which
    // keeps the pale shape readable on light blocks.
    fill(im, [=](V2 p) { return arrow(p) - 3; }, withAlpha(hex(0x7A4A00), 0.85f));
    fill(im, arrow, vgrad(20, hex(0xFFF6D8), 80, hex(0xFFC93C)));
    // The overlap with everything above y = 46 confines the sheen to the upper half, and it has
    // faded to nothing by that line, so no edge appears.
    fill(im, [=](V2 p) { return std::max(arrow(p), p.y - 46); }, [](V2 q) { return withAlpha(kWhite, 0.35f * (1 - clamp01((q.y - 22) / 24))); });
    return toImage8(im);
}

// ---- single pictures ----

Image8 columnHighlight() {
    // 821 pixels is the height of the board's ten rows of 82.08, rounded up, so one picture spans
    // a whole column.
    Image im(100, 821);
    fill(im, [](V2) { return -1.0f; },
         [](V2 q) {
             const float u = std::fabs(q.x - 50) / 50;
             // Squared cosine: full in the middle, half at x = 25 and zero at both sides, so the
             // strip has no hard edge.
             const float across = std::pow(std::cos(u * kPi / 2), 2.0f);
             // The second smoothstep has its limits reversed, which makes it fall instead of rise.
             // The strip fades over 70 pixels at each end.
             const float along = smoothstep(0, 70, q.y) * smoothstep(821, 751, q.y);
             return withAlpha(kWhite, across * along);
         });
    return toImage8(im);
}

Image8 finger() {
    Image im(120, 160);
    const V2 tip{12, 7};
    const float tilt = 22 * kPi / 180;
    const float s = 1.05f;
    // The hand is laid out pointing straight up with the fingertip at the origin, then turned.
    auto local = [=](V2 p) { return rotate(p - tip, tilt) * (1 / s); };
    auto index = [](V2 q) { return sdCapsule(q, {0, 13}, {0, 62}, 13); };
    auto thumb = [](V2 q) { return sdCapsule(q, {-17, 68}, {2, 92}, 10.5f); };
    auto fist = [](V2 q) { return sdRoundRect(q, -13, 50, 47, 114, 20); };
    auto cuff = [](V2 q) { return sdRoundRect(q, -8, 110, 50, 134, 8); };
    auto hand = [=](V2 q) { return std::min(std::min(index(q), thumb(q)), fist(q)); };
    const Col ink = hex(0x1B2A44);
    // Everything is measured in the hand's own units, 1.05 times smaller than pixels, so distances
    // are multiplied by s to bring them back. The outline grown by 3.8 units is therefore about 4
    // pixels wide.
    fill(im, [=](V2 p) { return (std::min(hand(local(p)), cuff(local(p))) - 3.8f) * s; }, withAlpha(ink, 0.95f));
    fill(im, [=](V2 p) { return cuff(local(p)) * s; }, vgrad(110, hex(0x8CC4FF), 150, hex(0x5B98E8)));
    // Cuts the cuff, grown by 2 units, out of the hand, so a line of the dark outline colour stays
    // visible between sleeve and hand.
    fill(im, [=](V2 p) { return (std::max(hand(local(p)), -(cuff(local(p)) - 2.0f))) * s; }, kWhite);
    // Shade on the far side of the fist and the folded fingers' creases.
    fill(im, [=](V2 p) { V2 q = local(p); return std::max(fist(q), -(cuff(q) - 2.0f)) * s; },
         [=](V2 p) { return withAlpha(hex(0xD3DFF0), smoothstep(12, 40, local(p).x)); });
    const Col crease = withAlpha(ink, 0.60f);
    // The three strokes mark the folded fingers and the band round the thumb's edge sets it off
    // from the fist. The final overlap with the hand trims whatever would stick out.
    fill(im, [=](V2 p) {
        V2 q = local(p);
        float d = std::min(sdCapsule(q, {14, 70}, {43, 70}, 1.6f), sdCapsule(q, {14, 87}, {43, 87}, 1.6f));
        d = std::min(d, sdCapsule(q, {16, 103}, {40, 103}, 1.6f));
        d = std::min(d, std::fabs(thumb(q)) - 1.6f);
        return std::max(d, hand(q)) * s;
    }, crease);
    fill(im, [=](V2 p) { V2 q = local(p); return std::max(sdCapsule(q, {-5, 14}, {-5, 40}, 2.6f), index(q)) * s; }, withAlpha(hex(0xEAF2FF), 0.9f));
    return toImage8(im);
}

Image8 background() {
    const int w = 720, h = 1560;
    Image im(w, h);
    fill(im, [](V2) { return -1.0f; }, [=](V2 q) {
        // Two gradients meet at 0.55 of the height, row 858. Both have the same colour there, so
        // no line shows.
        const float t = q.y / static_cast<float>(h);
        return t < 0.55f ? mix(hex(0x0B1830), hex(0x0E2A45), t / 0.55f) : mix(hex(0x0E2A45), hex(0x0A3844), (t - 0.55f) / 0.45f);
    });
    // A broad soft glow where the board sits.
    fill(im, [](V2) { return -1.0f; }, [](V2 q) {
        // Dividing x and y by different lengths makes the glow an ellipse: it reaches zero 520
        // pixels to the side and 640 up or down from its centre.
        const float d = len({(q.x - 360) / 520, (q.y - 760) / 640});
        return withAlpha(hex(0x2A7A96), 0.20f * std::pow(clamp01(1 - d), 2.0f));
    });
    // Quiet tilted rounded squares, echoing the blocks.
    Rng rng(424242);
    // One per cell of a 2 x 8 grid, so they spread evenly.
    for (int i = 0; i < 16; ++i) {
        const float cellW = 400, cellH = 200;
        // i % 2 picks the column and i / 2 the row. The grid begins slightly outside the picture
        // and is larger than it, so squares may be cut by the borders as well as lie inside.
        const V2 c{-40 + static_cast<float>(i % 2) * cellW + rng.range(0, cellW), -20 + static_cast<float>(i / 2) * cellH + rng.range(0, cellH)};
        const float side = rng.range(90, 270), turn = rng.range(-0.6f, 0.6f);
        const bool outline = rng.uniform() < 0.4f;
        const float alpha = outline ? rng.range(0.035f, 0.06f) : rng.range(0.018f, 0.035f);
        auto sq = [=](V2 p) { const V2 q = rotate(p - c, -turn); return sdRoundRect(q, -side / 2, -side / 2, side / 2, side / 2, side * 0.22f); };
        // Has to exceed half a square's diagonal, 0.71 of the side, or a turned square would lose
        // its corners to the box. A side of 200 gives 154 against 141.
        const float reach = side * 0.75f + 4;
        const Box b = clipBox(im, c.x - reach, c.y - reach, c.x + reach, c.y + reach);
        if (outline) fill(im, [=](V2 p) { return std::fabs(sq(p)) - 1.5f; }, withAlpha(hex(0xBFE6FF), alpha), 0, b);
        else fill(im, sq, withAlpha(hex(0xBFE6FF), alpha), 0, b);
    }
    // Darker corners keep the eye on the board.
    fill(im, [](V2) { return -1.0f; }, [=](V2 q) {
        // At the picture's corners this distance is about 1.08 and the darkening about 0.37;
        // halfway down the sides it is only 0.64, where almost nothing is added.
        const float d = len({(q.x - 360) / 560, (q.y - 780) / 900});
        return withAlpha(hex(0x040A16), 0.45f * smoothstep(0.6f, 1.25f, d));
    });
    return toImage8(im, Store::Straight, true);
}

Image8 board() {
    const int w = 680, h = 845;
    Image im(w, h);
    const float r = 30;
    auto panel = [=](V2 p) { return sdRoundRect(p, 0.5f, 0.5f, w - 0.5f, h - 0.5f, r); };
    fill(im, panel, vgrad(0, withAlpha(hex(0x1D3554), 0.96f), h, withAlpha(hex(0x142843), 0.96f)));
    // The 8 by 10 grid is centred on the panel, leaving 11.68 pixels at the sides and 12.1 above
    // and below. writePreview places blocks by the same cell size, so the two must change
    // together.
    const float cell = 82.08f, gx = (w - 8 * cell) / 2, gy = (h - 10 * cell) / 2;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 8; ++col) {
            const float x0 = gx + col * cell, y0 = gy + row * cell;
            // Alternate columns differ a little, so a column reads down the board.
            const float alpha = col % 2 ? 0.26f : 0.34f;
            // Each well is inset 3.5 pixels, so neighbours are 7 apart and the panel shows between
            // them as grid lines.
            fill(im, [=](V2 p) { return sdRoundRect(p, x0 + 3.5f, y0 + 3.5f, x0 + cell - 3.5f, y0 + cell - 3.5f, 12); }, withAlpha(hex(0x08142A), alpha), 0,
                 clipBox(im, x0, y0, x0 + cell, y0 + cell));
            // Keeps only the bottom 14 pixels of each well's outline, so the faint line looks like
            // light caught on the lower lip.
            fill(im, [=](V2 p) { return std::max(std::fabs(sdRoundRect(p, x0 + 3.5f, y0 + 3.5f, x0 + cell - 3.5f, y0 + cell - 3.5f, 12)) - 0.6f, -(p.y - (y0 + cell - 14))); },
                 withAlpha(hex(0x9FC3EA), 0.05f), 0, clipBox(im, x0, y0, x0 + cell, y0 + cell));
        }
    fill(im, [=](V2 p) { return std::fabs(sdRoundRect(p, 1.5f, 1.5f, w - 1.5f, h - 1.5f, r - 1)) - 1; },
         [=](V2 q) { return withAlpha(hex(0xBFDCFF), 0.22f - 0.14f * q.y / h); });
    return toImage8(im, Store::Straight, true);
}

// ---- effects ----

Image8 rowFlash(Col core, Col fringe) {
    Image im(660, 90);
    fill(im, [](V2) { return -1.0f; }, [=](V2 q) {
        const float v = (q.y - 45) / 20;
        const float across = std::exp(-v * v);
        const float ends = smoothstep(0, 90, q.x) * smoothstep(660, 570, q.x);
        const float line = std::exp(-std::pow((q.y - 45) / 3.5f, 2.0f));
        // On the centre line both sums exceed 1 and are clamped, giving the pure core colour at
        // full strength. Twenty pixels away the colour is about a quarter core and the opacity
        // about 0.31, before the fade over 90 pixels at each end.
        return withAlpha(mix(fringe, core, clamp01(across * 0.7f + line)), clamp01(across * 0.85f + line * 0.3f) * ends);
    });
    return toImage8(im);
}
Image8 softDot(int size, Col c, float power) {
    Image im(size, size);
    const float half = static_cast<float>(size) / 2;
    fill(im, [](V2) { return -1.0f; }, [=](V2 q) {
        const float d = clamp01(1 - len(q - V2{half, half}) / half);
        // The opacity is zero at the radius, so the square picture shows no outline. The power
        // sets how tight the dot is: halfway out, 2 leaves 0.25 and 1.5 leaves 0.35.
        return withAlpha(c, std::pow(d, power));
    });
    return toImage8(im);
}
Image8 ring(int size, Col c) {
    Image im(size, size);
    const float half = static_cast<float>(size) / 2;
    // The ring's radius is 14 short of the picture's half size, 66 of 80 for the 160-pixel ring,
    // to leave room for its glow inside the picture.
    fill(im, [=](V2 p) { return std::fabs(len(p - V2{half, half}) - (half - 14)) - 5; }, withAlpha(c, 0.35f), 6);
    fill(im, [=](V2 p) { return std::fabs(len(p - V2{half, half}) - (half - 14)) - 2.5f; }, c);
    return toImage8(im);
}
Image8 sparkle(int size, Col core, Col glow) {
    Image im(size, size);
    const float half = static_cast<float>(size) / 2;
    const V2 c{half, half};
    fill(im, [=](V2 p) { return len(p - c) - half * 0.25f; }, withAlpha(glow, 0.45f), half * 0.35f);
    fill(im, [=](V2 p) { return sdPolygon(p, starPoints(c, half - 2, half * 0.16f, 4)); }, core);
    // A smaller star turned by 45 degrees fills in between the long points, so four long rays
    // alternate with four short ones.
    fill(im, [=](V2 p) { return sdPolygon(p, starPoints(c, half * 0.55f, half * 0.1f, 4, kPi / 4)); }, withAlpha(core, 0.7f));
    return toImage8(im);
}
Image8 streak(int w, int h, Col c) {
    Image im(w, h);
    fill(im, [](V2) { return -1.0f; }, [=](V2 q) {
        const float u = q.x / static_cast<float>(w), v = (q.y - h / 2.0f) / (h / 2.0f);
        // Raising u to 0.7 before the sine moves the peak from the middle to about 37 percent of
        // the length, so the streak is blunt on the left and tails off to the right.
        const float along = std::pow(std::sin(kPi * std::pow(u, 0.7f)), 1.5f);
        // At the top and bottom edges the exponential alone would still leave 5 percent; the last
        // factor brings it to zero there.
        return withAlpha(c, along * std::exp(-3 * v * v) * clamp01(1 - std::fabs(v)));
    });
    return toImage8(im);
}
Image8 shard(int size, Col c) {
    Image im(size, size);
    const float s = static_cast<float>(size);
    fill(im, [=](V2 p) { return sdRoundRect(p, 2, 2, s - 2, s - 2, s * 0.2f); }, vgrad(2, mix(c, kWhite, 0.35f), s - 2, c));
    return toImage8(im);
}
Image8 smoke(int size, Col c) {
    Image im(size, size);
    const float half = static_cast<float>(size) / 2;
    Rng rng(555);
    for (int i = 0; i < 7; ++i) {
        // Even the worst draw fits: a diagonal offset of 0.31 half sizes, a radius of 0.38 and a
        // softness of 0.22 add up to 0.91, so no puff is cut off by the picture's edge.
        const V2 at{half + rng.range(-half * 0.22f, half * 0.22f), half + rng.range(-half * 0.22f, half * 0.22f)};
        const float r = rng.range(half * 0.22f, half * 0.38f);
        fill(im, [=](V2 p) { return len(p - at) - r; }, withAlpha(c, 0.22f), half * 0.22f);
    }
    return toImage8(im);
}

// ---- popup pieces ----

Image8 popupPanel() {
    Image im(600, 700);
    fill(im, [](V2 p) { return sdRoundRect(p, 4, 8, 596, 698, 44); }, withAlpha(kNavyInk, 0.35f), 4);
    fill(im, [](V2 p) { return sdRoundRect(p, 4, 3, 596, 694, 42); }, hex(0xB9C6DA));
    fill(im, [](V2 p) { return sdRoundRect(p, 4, 3, 596, 684, 42); }, vgrad(3, hex(0xFAFCFF), 684, hex(0xE4EAF3)));
    fill(im, [](V2 p) { return std::fabs(sdRoundRect(p, 5, 4, 595, 683, 41)) - 1; },
         [](V2 q) { return withAlpha(kWhite, 0.9f * (1 - clamp01((q.y - 4) / 60))); });
    // A faint inner well where the content sits.
    fill(im, [](V2 p) { return sdRoundRect(p, 34, 120, 566, 560, 28); }, withAlpha(hex(0xC7D3E5), 0.45f));
    fill(im, [](V2 p) { return std::fabs(sdRoundRect(p, 34, 120, 566, 560, 28)) - 0.8f; },
         [](V2 q) { return withAlpha(hex(0x98A9C2), 0.55f - 0.4f * clamp01((q.y - 120) / 440)); });
    return toImage8(im);
}
// The wide buttons carry white titles (drawn by the layouts) across their middle: a darker
// face and a gloss that stays above the title keep them at 4.5:1 or more.
Image8 wideButton(Col c) {
    Image im(300, 110);
    litBody(im, 5, 4, 295, 104, 38, c, 10, Sheen{0.08f, 0.20f, 0.30f});
    return toImage8(im);
}
Image8 closeButton() {
    Image im(96, 96);
    litBody(im, 5, 4, 91, 91, 43, hex(0xFF5E6C), 6);
    glyph(im, [](V2 p) { return std::min(sdCapsule(p, {34, 32}, {62, 60}, 5), sdCapsule(p, {62, 32}, {34, 60}, 5)); }, kWhite);
    return toImage8(im);
}
Image8 starPicture(bool on) {
    Image im(96, 96);
    const V2 c{48, 50};
    auto star = [=](V2 p) { return sdPolygon(p, starPoints(c, 38, 17, 5)) - 4; };
    const Col face = on ? hex(0xFFCB3A) : hex(0x55657F);
    const Col edge = on ? hex(0xD9861A) : hex(0x3C4A60);
    fill(im, [=](V2 p) { return star(p - V2{0, 3}); }, withAlpha(kNavyInk, 0.35f), 2.5f);
    fill(im, [=](V2 p) { return star(p - V2{0, 2}); }, edge);
    fill(im, star, vgrad(10, mix(face, kWhite, 0.35f), 88, face));
    fill(im, [=](V2 p) { return std::max(star(p) + 5, p.y - 48); },
         [](V2 q) { return withAlpha(kWhite, 0.35f * (1 - clamp01((q.y - 14) / 34))); });
    return toImage8(im);
}
Image8 comboBanner() {
    Image im(520, 140);
    auto pill = [](V2 p) { return sdRoundRect(p, 16, 22, 504, 118, 48); };
    fill(im, [=](V2 p) { return pill(p - V2{0, 4}); }, withAlpha(kNavyInk, 0.4f), 4);
    fill(im, [=](V2 p) { return pill(p) - 4; }, withAlpha(hex(0xFFE7A8), 0.95f));
    fill(im, pill, [](V2 q) {
        const Col across = mix(hex(0xFF8A2E), hex(0xE4407E), clamp01((q.x - 16) / 488));
        return mix(mix(across, kWhite, 0.18f), scaled(across, 0.82f), clamp01((q.y - 22) / 96));
    });
    fill(im, [](V2 p) { return sdRoundRect(p, 34, 28, 486, 66, 22); }, [](V2 q) { return withAlpha(kWhite, 0.28f * (1 - clamp01((q.y - 28) / 38))); });
    for (V2 at : {V2{40, 26}, V2{486, 112}, V2{500, 30}}) {
        const float r = at.x > 490 ? 9 : 13;
        fill(im, [=](V2 p) { return sdPolygon(p, starPoints(at, r, r * 0.22f, 4)); }, kWhite, 0,
             clipBox(im, at.x - r - 2, at.y - r - 2, at.x + r + 2, at.y + r + 2));
    }
    return toImage8(im);
}
Image8 newBestRibbon() {
    Image im(520, 140);
    const Col red = hex(0xE8404F), deep = hex(0xA82535), fold = hex(0x6E1422);
    // Tails with a notch, behind the band; small dark folds join them to it.
    for (int side = 0; side < 2; ++side) {
        auto mirror = [=](V2 p) { return side ? V2{520 - p.x, p.y} : p; };
        fill(im, [=](V2 p) { return sdPolygon(mirror(p), {{8, 48}, {112, 48}, {112, 126}, {8, 126}, {34, 87}}) - 1; }, deep);
        fill(im, [=](V2 p) { return sdPolygon(mirror(p), {{72, 108}, {112, 126}, {112, 100}}); }, fold);
    }
    auto band = [](V2 p) { return sdRoundRect(p, 72, 16, 448, 108, 8); };
    fill(im, [=](V2 p) { return band(p - V2{0, 4}); }, withAlpha(kNavyInk, 0.35f), 3);
    fill(im, band, vgrad(16, mix(red, kWhite, 0.15f), 108, scaled(red, 0.86f)));
    fill(im, [](V2 p) { return std::min(sdRoundRect(p, 80, 24, 440, 27, 1.5f), sdRoundRect(p, 80, 97, 440, 100, 1.5f)); }, withAlpha(kGold, 0.9f));
    fill(im, [](V2 p) { return sdRoundRect(p, 80, 30, 440, 58, 6); }, [](V2 q) { return withAlpha(kWhite, 0.18f * (1 - clamp01((q.y - 30) / 28))); });
    return toImage8(im);
}

// ---- promotion tiles ----

// Looping tiles for three sibling games, shown four in a row at 110 x 110 design units under
// the game-over card, at 15 frames a second. Each frame is opaque (the atlases are JPEG):
// an app-icon-like rounded tile on the colour of the dimmed screen behind it, so the square
// corners disappear. Every motion is a whole number of cycles a loop, so the last frame runs
// into the first.

constexpr int kPromoSize = 110;
// Motion written as a sine of a whole multiple of kTau * t is back where it began at t = 1. A
// fractional multiple would make the loop jump, which checkPromotion in check-art measures.
constexpr float kTau = 2 * kPi;
// The game's background under the result screen's black veil (160 of 255).
const Col kPromoBackdrop = hex(0x05131C);

float promoTile(V2 p) { return sdRoundRect(p, 5, 5, 105, 105, 24); }

// Loop time helpers: t runs 0..1 over the loop.
float wrap01(float v) { return v - std::floor(v); }
// 1 at `at`, easing to 0 `half` of a loop either side (blinks, twitches).
float pulseAt(float t, float at, float half) {
    // Subtracting the rounded value measures the shorter way round the loop. With `at` 0.02 and t
    // 0.95 the difference 0.93 becomes -0.07, so a pulse may straddle the loop's end.
    const float d = t - at;
    return smoothstep(half, 0, std::fabs(d - std::round(d)));
}

// A distance through a non-uniform transform (squashed ellipses, foreshortened wings) is
// off by the local stretch; dividing by its gradient gives back about a pixel-wide edge.
template <class F>
float evenDistance(F f, V2 p) {
    const float d = f(p);
    // Samples one pixel apart give the slope, which is 1 for a true distance. Where a squash
    // doubles it, a value of 4 is really 2 pixels. The floor of 0.05 avoids dividing by almost
    // zero where the slope vanishes, and each result costs five calls of f.
    const float gx = f(p + V2{0.5f, 0}) - f(p - V2{0.5f, 0}), gy = f(p + V2{0, 0.5f}) - f(p - V2{0, 0.5f});
    return d / std::max(std::sqrt(gx * gx + gy * gy), 0.05f);
}
float sdOval(V2 p, V2 c, float rx, float ry, float angle = 0) {
    return evenDistance([=](V2 q) { return sdEllipse(q, c, rx, ry, angle); }, p);
}

// Fills everything under the line y = h(x) (hills, water).
template <class H, class Paint>
void fillBelow(Image& im, H h, Paint paint) {
    // y grows downwards, so the value turns negative below the line, which fill takes as inside.
    // It is a vertical distance, good enough for gentle slopes.
    fill(im, [=](V2 p) { return h(p.x) - p.y; }, paint);
}

// A stroke along a quadratic curve a-b-c, its half width easing from w0 to w1.
float sdCurve(V2 p, V2 a, V2 b, V2 c, float w0, float w1, int steps = 10) {
    float best = 1e9f;
    V2 prev = a;
    for (int i = 1; i <= steps; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(steps);
        // The curve is measured as a chain of short straight pieces; more steps make a tight bend
        // smoother and cost more for each pixel.
        const V2 at = a * ((1 - s) * (1 - s)) + b * (2 * s * (1 - s)) + c * (s * s);
        float h;
        const float d = distSegment(p, prev, at, &h);
        const float s0 = static_cast<float>(i - 1) / static_cast<float>(steps);
        // s0 + (s - s0) * h turns the place on this piece into a place on the whole curve, so the
        // width changes evenly: halfway from 2.8 to 2.2 it is 2.5.
        best = std::min(best, d - (w0 + (w1 - w0) * (s0 + (s - s0) * h)));
        prev = at;
    }
    return best;
}

// A round eye: white, a pupil looking along `look` (-1..1), a glint, and a lid of colour
// `lid` closing from the top as `shut` goes 0..1.
void roundEye(Image& im, V2 c, float r, V2 look, float shut, Col lid, Col ink) {
    fill(im, [=](V2 p) { return sdCircle(p, c, r); }, kWhite);
    const V2 pupil = c + look * (r * 0.35f);
    // A look of length 1 moves the pupil 0.35 radii, and with its own 0.52 it stays within the
    // white. The overlap with the eye trims it for longer looks.
    fill(im, [=](V2 p) { return std::max(sdCircle(p, pupil, r * 0.52f), sdCircle(p, c, r - 0.6f)); }, ink);
    fill(im, [=](V2 p) { return sdCircle(p, pupil + V2{-r * 0.2f, -r * 0.22f}, r * 0.18f); }, kWhite);
    // An open eye ends here; otherwise the lid's edge line would be worked out at the very top of
    // the eye.
    if (shut <= 0) return;
    // The lid's lower edge travels over the full diameter: shut = 0.5 puts it at the eye's centre,
    // 1 at the bottom. The lid is drawn 0.4 larger than the eye so no white rim shows round it.
    const float edge = c.y - r + 2 * r * shut;
    fill(im, [=](V2 p) { return std::max(sdCircle(p, c, r + 0.4f), p.y - edge); }, lid);
    fill(im, [=](V2 p) { return std::max(std::fabs(p.y - edge) - 0.55f, sdCircle(p, c, r + 0.4f)); }, withAlpha(ink, 0.75f * smoothstep(0, 0.3f, shut)));
}

// Puts a scene (drawn over the whole frame, opaque) into the tile: a drop shadow on the
// backdrop, the scene cut to the rounded square, a darker lower rim, a sheen and a light
// rim at the top.
Image8 promoFrame(const Image& scene) {
    Image im(kPromoSize, kPromoSize);
    // Painting the backdrop over every pixel first makes the frame opaque, which the JPEG atlas
    // needs because alpha is dropped there.
    fill(im, [](V2) { return -1.0f; }, kPromoBackdrop);
    fill(im, [](V2 p) { return sdRoundRect(p, 6, 8, 104, 107, 24); }, withAlpha(kBlack, 0.55f), 2.5f);
    fill(im, promoTile, [&](V2 q) {
        const float* s = scene.at(static_cast<int>(q.x), static_cast<int>(q.y));
        // The scene's pixels hold colour already multiplied by alpha, so it is divided out again;
        // a pixel with no alpha takes the backdrop, which also avoids dividing by zero.
        return s[3] > 0 ? Col{s[0] / s[3], s[1] / s[3], s[2] / s[3], 1} : kPromoBackdrop;
    });
    // The line lies wholly inside the tile, from its edge to 3 pixels in, so it does not darken
    // the backdrop.
    fill(im, [](V2 p) { return std::fabs(promoTile(p) + 1.5f) - 1.5f; },
         [](V2 q) { return withAlpha(kNavyInk, 0.45f * smoothstep(40, 105, q.y)); });
    fill(im, [](V2 p) { return std::max(promoTile(p) + 2.5f, p.y - 46); },
         [](V2 q) { return withAlpha(kWhite, 0.10f * (1 - clamp01((q.y - 7) / 39))); });
    fill(im, [](V2 p) { return std::fabs(promoTile(p) + 0.9f) - 0.7f; },
         [](V2 q) { return withAlpha(kWhite, 0.50f * (1 - smoothstep(5, 40, q.y))); });
    return toImage8(im);
}

// -- fen moor: a dusk pond with reeds; a frog, or a cat, riding a bobbing lily pad --

const Col kFenSkyTop = hex(0x24617A), kFenSkyLow = hex(0x93CFB6);
const Col kFenHillFar = hex(0x3C8573), kFenHillNear = hex(0x2A6457);
const Col kFenWaterTop = hex(0x2C7A8E), kFenWaterLow = hex(0x123F58);
const Col kFenReed = hex(0x1C4A3F), kFenCattail = hex(0x6E4532);
// The waterline: the sky's gradient ends here, the water's begins, and the reflections and the
// pad's rings are placed or cut by it.
constexpr float kFenShore = 66;
// The pad's resting centre, shared by the pad and the rings so that they stay concentric.
constexpr V2 kPadAt{55, 90};

void fenReed(Image& im, V2 base, float height, float sway, bool cattail) {
    const V2 tip = base + rotate({0, -height}, sway);
    // The middle point turns by only 0.35 of the sway and the tip by all of it, so the reed bends
    // from its base rather than tilting like a stick.
    const V2 bend = base + rotate({0, -height * 0.5f}, sway * 0.35f);
    fill(im, [=](V2 p) { return sdCurve(p, base, bend, tip, 1.3f, 0.6f, 6); }, kFenReed);
    if (cattail) {
        const V2 a = base + (tip - base) * 0.70f, b = base + (tip - base) * 0.88f;
        fill(im, [=](V2 p) { return sdCapsule(p, a, b, 2.2f); }, kFenCattail);
        fill(im, [=](V2 p) { return sdCapsule(p, a + V2{-0.8f, 0}, b + V2{-0.8f, 0}, 0.7f); }, withAlpha(hex(0xB07A55), 0.6f));
    }
}

// Sky, moon, moor hills, water with the moon's broken reflection, rings spreading from the
// pad, reeds at both sides and three drifting fireflies.
void fenBackdrop(Image& im, float t, float bob) {
    // Layers are painted from the back to the front, so the order of the fills decides what hides
    // what; the reeds come after the water and its rings.
    fill(im, [](V2) { return -1.0f; }, vgrad(5, kFenSkyTop, kFenShore, kFenSkyLow));
    const V2 moon{79, 24};
    fill(im, [=](V2 p) { return sdCircle(p, moon, 9); }, withAlpha(hex(0xFFF4CF), 0.30f), 8);
    fill(im, [=](V2 p) { return sdCircle(p, moon, 7); }, hex(0xFFF6DA));
    fill(im, [=](V2 p) { return sdCircle(p, moon + V2{-2.2f, 1.8f}, 1.6f); }, withAlpha(hex(0xE9DDB8), 0.6f));
    fillBelow(im, [](float x) { return 50 - 5 * std::sin(x * 0.045f + 0.8f) - 2.5f * std::sin(x * 0.12f + 2); }, kFenHillFar);
    fillBelow(im, [](float x) { return 59 - 3 * std::sin(x * 0.07f + 3.5f) - 1.5f * std::sin(x * 0.16f); }, kFenHillNear);
    fillBelow(im, [](float) { return kFenShore; }, vgrad(kFenShore, kFenWaterTop, 105, kFenWaterLow));
    fill(im, [](V2 p) { return std::fabs(p.y - kFenShore - 0.6f) - 0.6f; }, withAlpha(hex(0xBFE8D8), 0.35f));
    // The moon's reflection: dashes that breathe out of step.
    for (int i = 0; i < 4; ++i) {
        const float y = kFenShore + 3.5f + static_cast<float>(i) * 3.2f;
        const float half = (5.5f - static_cast<float>(i)) * (0.8f + 0.2f * std::sin(kTau * t + static_cast<float>(i) * 1.7f));
        const float sx = 79 + 1.2f * std::sin(kTau * t + static_cast<float>(i));
        fill(im, [=](V2 p) { return sdCapsule(p, {sx - half, y}, {sx + half, y}, 0.8f); }, withAlpha(hex(0xFFF6DA), 0.45f - 0.08f * static_cast<float>(i)));
    }
    // Rings from the pad: each grows from under the pad and fades as it spreads.
    for (int i = 0; i < 2; ++i) {
        // The two rings are half a loop apart, so one is spreading while the other fades.
        const float u = wrap01(t + 0.5f * static_cast<float>(i));
        const float rx = 31 + 26 * u, ry = rx * 0.27f;
        // The opacity is zero at both ends of u, which hides the jump when a ring goes from its
        // widest back to its narrowest. It starts 31 wide, just past the pad's 30.
        const float alpha = 0.55f * std::pow(std::sin(kPi * u), 1.5f);
        const V2 c = kPadAt + V2{0, bob * 0.5f};
        // The second term cuts off whatever part of a ring would climb above the waterline onto
        // the hills.
        fill(im, [=](V2 p) { return std::max(std::fabs(sdOval(p, c, rx, ry)) - 0.75f, kFenShore + 1 - p.y); }, withAlpha(hex(0xCFF1E6), alpha));
    }
    const float sway = std::sin(kTau * t);
    fenReed(im, {12, 75}, 36, -0.05f + 0.05f * sway, true);
    fenReed(im, {8, 78}, 24, -0.12f + 0.04f * std::sin(kTau * t + 0.8f), false);
    fenReed(im, {18, 77}, 27, 0.06f + 0.05f * std::sin(kTau * t + 1.6f), true);
    fenReed(im, {95, 76}, 33, 0.05f + 0.05f * std::sin(kTau * t + 2.4f), true);
    fenReed(im, {101, 78}, 22, 0.14f + 0.04f * std::sin(kTau * t + 3.1f), false);
    fenReed(im, {90, 79}, 20, -0.08f + 0.05f * std::sin(kTau * t + 0.3f), false);
    // Fireflies on slow loops, glowing up and down once a loop.
    const V2 flies[3] = {{26, 40}, {66, 34}, {88, 52}};
    for (int i = 0; i < 3; ++i) {
        const float k = static_cast<float>(i) * 2.1f;
        // One cycle across for two cycles up and down traces a figure-like loop that closes when t
        // returns to 0; k sets each firefly off from the others.
        const V2 at = flies[i] + V2{4 * std::sin(kTau * t + k), 2.5f * std::sin(2 * kTau * t + k)};
        const float glow = 0.55f + 0.45f * std::sin(kTau * t + k + 1);
        fill(im, [=](V2 p) { return sdCircle(p, at, 1.5f); }, withAlpha(hex(0xF2FF9E), 0.45f * glow), 3.5f);
        fill(im, [=](V2 p) { return sdCircle(p, at, 1.1f); }, withAlpha(hex(0xFBFFD8), 0.5f + 0.5f * glow));
    }
}

// The lily pad, a notch cut to the front right, a dark wet shadow under it.
void lilyPad(Image& im, float bob) {
    const V2 c = kPadAt + V2{0, bob};
    auto pad = [=](V2 p) {
        const float notch = sdPolygon(p, {c + V2{0, 0.5f}, c + V2{33, 1}, c + V2{24, 12}});
        // The larger of the pad and the negated notch removes the notch from the oval. The rim,
        // veins and underside reuse this shape, so they follow the cut as well.
        return std::max(sdOval(p, c, 30, 8.5f), -notch);
    };
    fill(im, [=](V2 p) { return sdOval(p, c + V2{0, 2}, 32, 9); }, withAlpha(hex(0x06243A), 0.35f), 2);
    // The pad's shape 1.6 pixels lower in a darker green appears as its thickness below the leaf.
    fill(im, [=](V2 p) { return pad(p - V2{0, 1.6f}); }, hex(0x2D7440));
    fill(im, pad, vgrad(c.y - 8, hex(0x7FD468), c.y + 8, hex(0x4DA957)));
    for (float a : {-2.6f, -1.9f, -1.2f, -0.5f, 2.5f, 1.6f}) {
        const V2 dir{std::cos(a) * 26, std::sin(a) * 7};
        // The veins are held 1.5 pixels inside the pad's edge, so none of them crosses the rim or
        // the notch.
        fill(im, [=](V2 p) { return std::max(sdCapsule(p, c, c + dir, 0.45f), pad(p) + 1.5f); }, withAlpha(hex(0x2F7F3C), 0.45f));
    }
    fill(im, [=](V2 p) { return std::max(std::fabs(pad(p) + 0.8f) - 0.6f, c.y - p.y); }, withAlpha(hex(0xB8F29A), 0.55f));
}

Image8 fenFrogFrame(float t) {
    // The one bobbing value goes to the backdrop, the pad and the frog's body, which keeps the
    // frog sitting on the pad.
    const float bob = 1.6f * std::sin(kTau * t);
    Image im(kPromoSize, kPromoSize);
    fenBackdrop(im, t, bob);
    lilyPad(im, bob);
    // Two breaths a loop: a little wider and lower, then back.
    const float breathe = std::sin(2 * kTau * t);
    // Width grows while height shrinks by the same 3.5 percent, so the body seems to keep its
    // volume: at full breath 17.6 by 12.5.
    const float y = 77 + bob, rx = 17 * (1 + 0.035f * breathe), ry = 13 * (1 - 0.035f * breathe);
    const Col skin = hex(0x8CD65A), shade = hex(0x5FA844), light = hex(0xC2F08A);
    for (float side : {-1.0f, 1.0f})
        fill(im, [=](V2 p) { return sdOval(p, {55 + side * 14, 86 + bob}, 8, 4.2f, side * 0.25f); }, shade);
    auto body = [=](V2 p) { return sdOval(p, {55, y}, rx, ry); };
    const float eyeY = y - 12.5f + 0.6f * breathe;
    auto bumps = [=](V2 p) { return std::min(sdCircle(p, {45.5f, eyeY}, 6.6f), sdCircle(p, {64.5f, eyeY}, 6.6f)); };
    // Body and eye bumps are filled as one union, so the gradient runs over both without a seam.
    fill(im, [=](V2 p) { return std::min(body(p), bumps(p)) + 0.01f; }, vgrad(eyeY - 6, light, y + ry, shade));
    fill(im, [=](V2 p) { return std::max(sdOval(p, {55, y + 6}, 11, 6.5f), body(p) + 1); }, withAlpha(hex(0xE4F7B8), 0.85f));
    fill(im, [=](V2 p) { return std::max(sdOval(p, {55, y - 7}, 9, 3.5f), body(p) + 2); }, withAlpha(kWhite, 0.22f));
    // Looks left, then right, blinks once.
    const V2 look{0.8f * std::sin(kTau * t + 0.6f), 0.15f};
    // Covers t from 0.64 to 0.80. With 24 frames that is frames 16 to 19, and the eye is nearly
    // shut on 17.
    const float shut = pulseAt(t, 0.72f, 0.08f);
    for (float x : {45.5f, 64.5f}) roundEye(im, {x, eyeY}, 4.6f, look, shut, light, hex(0x1A2C1E));
    fill(im, [=](V2 p) { return sdArc(p, {55, y - 4}, 8.5f, 0.55f, kPi - 0.55f, 0.75f); }, hex(0x2E5C2A));
    for (float side : {-1.0f, 1.0f})
        fill(im, [=](V2 p) { return sdOval(p, {55 + side * 11.5f, y + 0.5f}, 3.2f, 2.0f); }, withAlpha(hex(0xFF8E8E), 0.45f));
    for (float side : {-1.0f, 1.0f}) {
        // The foot follows the body's lower edge, which moves with both the bobbing and the
        // breathing.
        const V2 foot{55 + side * 6.5f, y + ry - 0.5f};
        fill(im, [=](V2 p) { return sdOval(p, foot, 4, 2.3f); }, skin);
        fill(im, [=](V2 p) { return std::max(std::fabs(p.x - foot.x) - 0.35f, std::fabs(p.y - foot.y - 1) - 1.2f); }, withAlpha(shade, 0.8f));
    }
    return promoFrame(im);
}

Image8 fenCatFrame(float t) {
    const float bob = 1.9f * std::sin(kTau * t);
    Image im(kPromoSize, kPromoSize);
    fenBackdrop(im, t, bob);
    lilyPad(im, bob);
    const Col fur = hex(0xF2A35C), furDark = hex(0xD47A36), cream = hex(0xFFE7CC), pink = hex(0xF7A6A0), ink = hex(0x2A2030);
    const float y = bob;
    // The tail swishes behind, twice a loop.
    const float swish = std::sin(2 * kTau * t);
    // Drawn before the body so the tail comes out from behind it. The darker, wider stroke stays
    // visible as an outline round the lighter one.
    fill(im, [=](V2 p) { return sdCurve(p, {64, 86 + y}, {80, 88 + y}, V2{80 + 5 * swish, 66 + y + std::fabs(swish)}, 2.8f, 2.2f); }, furDark);
    fill(im, [=](V2 p) { return sdCurve(p, {64, 86 + y}, {79, 87 + y}, V2{79.5f + 5 * swish, 66.5f + y + std::fabs(swish)}, 2.2f, 1.6f); }, fur);
    auto body = [=](V2 p) { return sdOval(p, {55, 80 + y}, 15, 11); };
    fill(im, body, vgrad(69 + y, fur, 91 + y, furDark));
    fill(im, [=](V2 p) { return std::max(sdOval(p, {55, 84 + y}, 8, 6.5f), body(p) + 1); }, cream);
    // The right-hand crease uses the span round pi where the left uses the one round 0, so the two
    // arcs bulge towards each other and suggest the front legs.
    for (float side : {-1.0f, 1.0f})
        fill(im, [=](V2 p) { return std::max(sdArc(p, {55 + side * 17, 80 + y}, 9, side < 0 ? -0.6f : kPi - 0.6f, side < 0 ? 0.6f : kPi + 0.6f, 0.9f), body(p) + 1); },
             withAlpha(furDark, 0.8f));
    for (float side : {-1.0f, 1.0f}) fill(im, [=](V2 p) { return sdOval(p, {55 + side * 5, 90 + y}, 4, 2.6f); }, cream);
    // The head tilts slowly side to side; features are drawn upright and turned with it.
    const V2 pivot{55, 74 + y};
    const float tilt = 0.08f * std::sin(kTau * t);
    // Turning the sampled point back by the tilt turns the drawn shape forward by it. Each head
    // feature has to go through this, or it would slide off the face as the head moves.
    auto local = [=](V2 p) { return rotate(p - pivot, -tilt) + pivot; };
    const V2 head{55, 62 + y};
    const float twitch = 0.28f * pulseAt(t, 0.58f, 0.06f);
    auto ear = [=](V2 p, float side, float grow) {
        V2 q = local(p);
        // Only the right ear twitches: its point is turned a second time, about the ear's own root
        // rather than the neck.
        if (side > 0) q = rotate(q - (head + V2{8, -9}), -twitch) + head + V2{8, -9};
        const V2 a = head + V2{side * 4.5f, -10.5f}, b = head + V2{side * 13, -19.5f}, c = head + V2{side * 14, -5};
        return sdPolygon(q, {a, b, c}) - grow;
    };
    for (float side : {-1.0f, 1.0f}) {
        fill(im, [=](V2 p) { return ear(p, side, 1.8f); }, fur);
        // `grow` is negative here, which shrinks the same triangle into the pink inner ear; the
        // oval taken out keeps it off the head.
        fill(im, [=](V2 p) { return std::max(ear(p, side, -0.6f), -sdOval(local(p), head, 13.5f, 11.5f)); }, withAlpha(pink, 0.9f));
    }
    auto face = [=](V2 p) { return sdOval(local(p), head, 14.5f, 13); };
    fill(im, face, [=](V2 q) { return mix(mix(fur, kWhite, 0.12f), fur, clamp01((q.y - (head.y - 13)) / 20)); });
    for (float dx : {-3.5f, 0.0f, 3.5f})
        fill(im, [=](V2 p) { return sdCapsule(local(p), head + V2{dx, -12}, head + V2{dx * 0.7f, -7.5f}, 1.1f); }, withAlpha(furDark, 0.85f));
    for (float side : {-1.0f, 1.0f})
        fill(im, [=](V2 p) { return sdOval(local(p), head + V2{side * 3.2f, 5.2f}, 3.9f, 3.0f); }, cream);
    for (float side : {-1.0f, 1.0f})
        fill(im, [=](V2 p) { return sdOval(local(p), head + V2{side * 9.5f, 3.5f}, 2.6f, 1.6f); }, withAlpha(pink, 0.55f));
    // A slow blink, the way a content cat blinks.
    const float shut = pulseAt(t, 0.3f, 0.1f);
    for (float side : {-1.0f, 1.0f}) {
        const V2 e = head + V2{side * 5.6f, 0};
        // The eye's height goes from 3.4 down to 0.55 and no further, so a shut eye is still a
        // thin line and not gone.
        const float ry = std::max(0.55f, 3.4f * (1 - shut));
        fill(im, [=](V2 p) { return sdOval(local(p), e, 2.6f, ry); }, ink);
        // The glint fades out by the time the eye is 60 percent shut; the condition also keeps its
        // opacity from going negative.
        if (shut < 0.6f) fill(im, [=](V2 p) { return sdCircle(local(p), e + V2{-0.8f, -1.2f}, 0.9f); }, withAlpha(kWhite, 1 - shut / 0.6f));
    }
    fill(im, [=](V2 p) { return sdPolygon(local(p), {head + V2{-1.8f, 2.6f}, head + V2{1.8f, 2.6f}, head + V2{0, 4.4f}}) - 0.5f; }, hex(0xE0707A));
    for (float side : {-1.0f, 1.0f}) {
        fill(im, [=](V2 p) { return sdArc(local(p), head + V2{side * 1.6f, 5.2f}, 1.6f, 0.1f, kPi - 0.1f, 0.45f); }, withAlpha(ink, 0.8f));
        for (float k : {-1.0f, 1.0f})
            fill(im, [=](V2 p) {
                return sdCapsule(local(p), head + V2{side * 7, 5.5f + k * 0.8f}, head + V2{side * 18, 4 + k * 2.6f}, 0.4f);
            }, withAlpha(hex(0xFFF4E6), 0.8f));
    }
    return promoFrame(im);
}

// -- corvalin: a crow flapping over scrolling dusk hills --

// The hills scroll to the left; each layer's pattern repeats after the distance it moves in
// one loop, so the loop has no seam.
float corvalinFarHill(float x, float t) {
    // The pattern repeats every 55 pixels and moves 55 in a loop, so t = 1 adds exactly one turn
    // to u.
    const float u = kTau * (x + 55 * t) / 55;
    return 64 - 3.5f * std::sin(u) - 1.5f * std::sin(2 * u + 1);
}
float corvalinNearHill(float x, float t) {
    // Twice the far hill's distance in the same time, which gives the sense of depth; the period
    // of 110 matches, so this layer closes its loop too.
    const float u = kTau * (x + 110 * t) / 110;
    return 80 - 6 * std::sin(u) - 2.5f * std::sin(2 * u + 2.2f);
}

// The wing is laid out pointing up from the shoulder, its fingered tip to the back; flapping
// scales it vertically through edge-on (s 1 up .. negative down).
float crowWing(V2 p, V2 shoulder, float s) {
    // Static, so the outline is built on the first call and reused for the many pixels after it.
    static const std::vector<V2> wing = {{5, 1},      {6, -6},    {3, -15},      {-1, -23},  {-5, -30},     {-7.5f, -26},
                                         {-10, -29},  {-11, -24}, {-14, -26},    {-14.5f, -20}, {-17, -20}, {-15.5f, -14},
                                         {-15, -6},   {-11, 1},   {-7, 4.5f},    {0, 4}};
    // Keeps the scale at least 0.12 away from zero with its sign, so edge-on the wing is a thin
    // sliver and the division below stays finite. Exactly 0 counts as up.
    const float k = s < 0 ? std::min(s, -0.12f) : std::max(s, 0.12f);
    return evenDistance([=](V2 q) { const V2 l = q - shoulder; return sdPolygon({l.x, l.y / k}, wing) - 0.6f; }, p);
}

Image8 corvalinFrame(float t) {
    Image im(kPromoSize, kPromoSize);
    fill(im, [](V2) { return -1.0f; }, [](V2 q) {
        const float v = clamp01((q.y - 5) / 70);
        return v < 0.55f ? mix(hex(0x3A3C86), hex(0x9B5F9E), v / 0.55f) : mix(hex(0x9B5F9E), hex(0xF4A373), (v - 0.55f) / 0.45f);
    });
    // A few stars twinkling slowly, out of step.
    const V2 stars[4] = {{18, 17}, {40, 11}, {88, 20}, {70, 12}};
    for (int i = 0; i < 4; ++i) {
        const float a = 0.35f + 0.3f * std::sin(kTau * t + static_cast<float>(i) * 1.9f);
        fill(im, [=](V2 p) { return sdCircle(p, stars[i], 0.8f); }, withAlpha(hex(0xFFF1D6), a), 0.8f);
    }
    const V2 sun{78, 64};
    fill(im, [=](V2 p) { return sdCircle(p, sun, 15); }, withAlpha(hex(0xFFD59A), 0.45f), 10);
    fill(im, [=](V2 p) { return sdCircle(p, sun, 13); }, vgrad(51, hex(0xFFF0C2), 77, hex(0xFFC078)));
    fillBelow(im, [=](float x) { return corvalinFarHill(x, t); }, hex(0x8A4F86));
    fillBelow(im, [=](float x) { return corvalinNearHill(x, t); }, vgrad(70, hex(0x4A2F66), 105, hex(0x2F2048)));
    // Little pines on the near hill, riding with it.
    for (float x0 : {14.0f, 47.0f, 58.0f, 92.0f})
        for (float x : {wrap01((x0 - 110 * t) / 110) * 110, wrap01((x0 - 110 * t) / 110) * 110 - 110}) {
            // Each pine is drawn at x and at x - 110, so one leaving on the left is still seen
            // while its twin enters on the right. Copies wholly off the left side are skipped.
            if (x < -10) continue;
            // Asks the hill for its height at the pine's own position and moment, so the tree
            // rises and falls with the ground; the 2 pixels sink its foot into the hill.
            const float base = corvalinNearHill(x, t) + 2, hgt = x0 < 50 ? 11 : 8;
            fill(im, [=](V2 p) {
                float d = sdPolygon(p, {{x, base - hgt}, {x + hgt * 0.38f, base}, {x - hgt * 0.38f, base}}) - 0.4f;
                return std::min(d, sdPolygon(p, {{x, base - hgt * 1.35f}, {x + hgt * 0.28f, base - hgt * 0.55f}, {x - hgt * 0.28f, base - hgt * 0.55f}}) - 0.4f);
            }, hex(0x2A1C42), 0, clipBox(im, x - 8, base - hgt * 1.5f - 2, x + 8, base + 2));
        }
    // The nearest strip also moves 110 pixels, two of its 55-pixel periods, so it too ends the
    // loop where it began.
    fillBelow(im, [=](float x) { return 97 - 1.5f * std::sin(kTau * (x + 110 * t) / 55); }, hex(0x231738));
    // Two wing beats a loop; the body lifts on each down stroke and eases back.
    const float beat = std::cos(2 * kTau * t);
    // The down stroke reaches only three quarters of the up stroke's height.
    const float s = beat >= 0 ? beat : 0.75f * beat;
    const V2 c{51 + 2.5f * std::sin(kTau * t), 47 - 2.2f * std::sin(2 * kTau * t + 0.9f)};
    const Col crow = hex(0x1B1730), sheen = hex(0x4B4A7E), farWing = hex(0x120F22);
    const V2 shoulder = c + V2{1, -4};
    // The far wing goes under the body, slightly smaller and shifted back, while the near one is
    // drawn last; this order alone gives the bird its depth.
    fill(im, [=](V2 p) { return crowWing(p, shoulder + V2{-1.5f, -1.5f}, s * 0.9f); }, farWing);
    auto body = [=](V2 p) {
        float d = sdOval(p, c, 14, 9, -0.15f);
        d = std::min(d, sdCircle(p, c + V2{12.5f, -5.5f}, 7.5f));
        d = std::min(d, sdPolygon(p, {c + V2{-10, -1}, c + V2{-21, -5}, c + V2{-24, 0.5f}, c + V2{-22, 6}, c + V2{-10, 5.5f}}) - 1.2f);
        return d;
    };
    fill(im, body, crow);
    // A blue sheen along the back, and the low sun catching the underside.
    fill(im, [=](V2 p) { return std::max(body(p), -body(p - V2{0, 2.0f})); }, withAlpha(sheen, 0.8f));
    // The part of the body not covered by its own copy moved up 1.4 pixels is a thin strip along
    // the underside. The sheen above uses a copy moved down for the back.
    fill(im, [=](V2 p) { return std::max(body(p), -body(p + V2{0, 1.4f})); }, withAlpha(hex(0xC27A86), 0.45f));
    fill(im, [=](V2 p) { return sdPolygon(p, {c + V2{18, -8.5f}, c + V2{28.5f, -4.5f}, c + V2{18.5f, -2.5f}}) - 0.6f; }, hex(0x3E3850));
    fill(im, [=](V2 p) { return sdCircle(p, c + V2{15, -7}, 2.0f); }, hex(0xFFF4E0));
    fill(im, [=](V2 p) { return sdCircle(p, c + V2{15.6f, -7}, 1.1f); }, crow);
    // The near wing lightens a little toward its tip, so it reads against the body.
    fill(im, [=](V2 p) { return crowWing(p, shoulder, s); }, [=](V2 q) {
        // Divides by the wing's current height, so the shading runs from shoulder to tip at any
        // point of the beat; the floor of 0.3 keeps it gentle when the wing is nearly edge-on.
        return mix(crow, hex(0x2E2954), clamp01(std::fabs(q.y - shoulder.y) / (28 * std::max(std::fabs(s), 0.3f))));
    });
    // The copy is moved away from the tip's side, up stroke or down stroke, so the light strip
    // lies along the outer edge either way.
    fill(im, [=](V2 p) { return std::max(crowWing(p, shoulder, s), -crowWing(p + V2{0, s > 0 ? -1.6f : 1.6f}, shoulder, s)); }, withAlpha(sheen, 0.6f));
    return promoFrame(im);
}

// -- ostrel: an ostrich running across a sunny plain, the ground streaming past --

// The knee of a two-segment leg from hip to foot, bent to the back as a bird's ankle bends.
V2 legJoint(V2 hip, V2 foot, float upper, float lower) {
    const V2 d = foot - hip;
    // Holds the distance within what the two bones can span, for lengths 17 and 22 between 5.01
    // and 38.99, so the triangle below exists.
    const float l = std::clamp(len(d), std::fabs(upper - lower) + 0.01f, upper + lower - 0.01f);
    const V2 u = d * (1 / std::max(len(d), 0.001f));
    // The law of cosines gives how far along the line from hip to foot the joint sits, and
    // Pythagoras how far off it. For a distance of 35 these are about 14.7 and 8.5.
    const float along = (upper * upper - lower * lower + l * l) / (2 * l);
    const float off = std::sqrt(std::max(0.0f, upper * upper - along * along));
    V2 n{-u.y, u.x};
    // Of the two possible bends this picks the one towards smaller x, behind a bird that faces
    // right.
    if (n.x > 0) n = n * -1;
    return hip + u * along + n * off;
}

Image8 ostrelFrame(float t) {
    Image im(kPromoSize, kPromoSize);
    constexpr float ground = 91, horizon = 74;
    fill(im, [](V2) { return -1.0f; }, vgrad(5, hex(0x4FB3E8), horizon, hex(0xCDEFF5)));
    const V2 sun{27, 25};
    fill(im, [=](V2 p) { return sdCircle(p, sun, 11); }, withAlpha(hex(0xFFF6C4), 0.55f), 8);
    fill(im, [=](V2 p) { return sdCircle(p, sun, 9); }, hex(0xFFF4BC));
    // A soft cloud drifting a little and back.
    const float cx = 52 + 3 * std::sin(kTau * t);
    fill(im, [=](V2 p) {
        return std::min({sdCircle(p, {cx - 6, 19}, 4), sdCircle(p, {cx, 16.5f}, 5.5f), sdCircle(p, {cx + 6, 19}, 4), sdRoundRect(p, cx - 10, 18, cx + 10, 23, 2.5f)});
    }, withAlpha(kWhite, 0.85f));
    // Far mesas stand still; the near dunes drift at half the ground's speed.
    fillBelow(im, [](float x) { return x > 58 && x < 92 ? 64 + std::max(0.0f, std::fabs(x - 75) - 13) * 2.2f : horizon; }, hex(0xE9B98A));
    // Clipping the sine at zero leaves flat ground between the dunes. They move 55 pixels a loop,
    // one period, so the loop closes.
    fillBelow(im, [=](float x) { return horizon + 1 - 4 * std::max(0.0f, std::sin(kTau * (x + 55 * t) / 55)); }, hex(0xF3C985));
    fillBelow(im, [](float) { return horizon + 3; }, vgrad(horizon + 3, hex(0xF0B567), 105, hex(0xDB8C45)));
    // Tufts and pebbles move at the ground's speed: 110 pixels (the tile) a loop.
    for (float x0 : {8.0f, 44.0f, 70.0f, 96.0f}) {
        const float x = wrap01((x0 - 110 * t) / 110) * 110;
        // The second copy stands in for tufts and pebbles that cross the left border, so they
        // slide out instead of vanishing.
        for (float at : {x, x - 110}) {
            if (at < -10 || at > 120) continue;
            const float y = x0 == 44 || x0 == 96 ? ground + 8 : ground - 5;
            if (x0 == 44 || x0 == 8)
                fill(im, [=](V2 p) {
                    return std::min({sdCapsule(p, {at, y}, {at - 2.5f, y - 5}, 0.7f), sdCapsule(p, {at + 1, y}, {at + 1.5f, y - 6}, 0.7f),
                                     sdCapsule(p, {at + 2, y}, {at + 4.5f, y - 4}, 0.7f)});
                }, hex(0xA8733A), 0, clipBox(im, at - 6, y - 8, at + 8, y + 2));
            else
                fill(im, [=](V2 p) { return sdOval(p, {at, y}, 2.6f, 1.4f); }, hex(0xC27A3F), 0, clipBox(im, at - 4, y - 3, at + 4, y + 3));
        }
    }
    // Two strides a loop. A foot on the ground moves back at the ground's speed (55 pixels a
    // stride, half of it in contact), then swings forward, lifted.
    const float bob = 1.6f * std::cos(4 * kTau * t);
    const V2 body{48, 50 + bob};
    // The hip moves with the body while the feet are placed from the ground, so the bobbing is
    // taken up by the knees.
    const V2 hip = body + V2{3, 7};
    struct Leg {
        V2 foot, knee;
        float u;
    };
    auto leg = [&](float offset) {
        // One leg's place in its stride: below 0.5 the foot is on the ground, above it is in the
        // air.
        const float u = wrap01(2 * t + offset);
        V2 foot;
        if (u < 0.5f) {
            // In contact the foot goes from 13.75 ahead of the hip to 13.75 behind it. The ground
            // covers 110 pixels in two strides, 55 each, so the foot does not appear to slide.
            foot = {hip.x + 13.75f - 55 * u, ground};
        } else {
            const float s = (u - 0.5f) / 0.5f;
            // The swing starts and ends exactly where the contact phase ends and starts, with no
            // lift at either end, so the foot moves without a jump. It is highest, 11 pixels up,
            // midway.
            foot = {hip.x - 13.75f + 27.5f * smoothstep(0, 1, s), ground - 11 * std::sin(kPi * s)};
        }
        // The farthest foot is about 38.2 pixels from the hip, with the body at its highest, and
        // the bones together reach 39, so the drawn leg meets the foot.
        return Leg{foot, legJoint(hip, foot, 17, 22), u};
    };
    // Half a stride apart, so one foot lands as the other leaves the ground.
    const Leg near = leg(0), far = leg(0.5f);
    fill(im, [=](V2 p) { return sdOval(p, {body.x + 2, ground + 1.5f}, 20 - bob, 2.6f); }, withAlpha(hex(0x8A4E22), 0.28f), 1.5f);
    // Dust kicked up where a foot lands, left behind with the ground.
    for (const Leg& l : {near, far}) {
        if (l.u > 0.45f) continue;
        const float v = l.u / 0.45f;
        // The puff stays with the landing spot as the ground carries it back, then drifts 6 pixels
        // further and 3 up while it grows and fades.
        const V2 at{hip.x + 13.75f - 55 * l.u - 4 - 6 * v, ground - 1 - 3 * v};
        fill(im, [=](V2 p) { return std::min(sdCircle(p, at, 1.5f + 3 * v), sdCircle(p, at + V2{-4, 1.5f}, 1 + 2 * v)); }, withAlpha(hex(0xFBE3B8), 0.55f * (1 - v)), 0.8f);
    }
    const Col skin = hex(0xEBA58E), skinFar = hex(0xC27C6A);
    auto drawLeg = [&](const Leg& l, Col c) {
        fill(im, [=](V2 p) { return sdCapsule(p, hip, l.knee, 3.0f); }, c);
        fill(im, [=](V2 p) { return sdCapsule(p, l.knee, l.foot, 1.8f); }, c);
        fill(im, [=](V2 p) { return sdCircle(p, l.knee, 2.4f); }, c);
        fill(im, [=](V2 p) { return sdCapsule(p, l.foot + V2{-1, 0}, l.foot + V2{5.5f, 0.8f}, 1.5f); }, c);
    };
    // The far leg is drawn before the neck and body and the near one after them, which puts the
    // body between the two.
    drawLeg(far, skinFar);
    // The neck sways forward with each stride, the head riding steadily.
    const float lean = 1.5f * std::sin(4 * kTau * t + 0.8f);
    const V2 headAt{77 + lean, 22 + bob * 0.5f};
    fill(im, [=](V2 p) { return sdCurve(p, body + V2{13, -4}, body + V2{28, -10}, headAt + V2{-1, 3}, 4.4f, 2.6f); }, skin);
    // Takes away the same neck moved 1.2 pixels to the left, leaving a narrow shaded strip down
    // its front. The curve's points must stay equal to those of the fill above.
    fill(im, [=](V2 p) { return std::max(sdCurve(p, body + V2{13, -4}, body + V2{28, -10}, headAt + V2{-1, 3}, 4.4f, 2.6f), -sdCurve(p + V2{1.2f, 0}, body + V2{13, -4}, body + V2{28, -10}, headAt + V2{-1, 3}, 4.4f, 2.6f)); },
         withAlpha(hex(0xC9826F), 0.7f));
    fill(im, [=](V2 p) { return sdPolygon(p, {headAt + V2{3, -2.2f}, headAt + V2{12, 0.6f}, headAt + V2{3, 2.6f}}) - 0.7f; }, hex(0xF2A04E));
    fill(im, [=](V2 p) { return sdOval(p, headAt, 6, 4.6f, 0.1f); }, skin);
    roundEye(im, headAt + V2{1.2f, -0.8f}, 2.3f, {0.6f, 0}, pulseAt(t, 0.4f, 0.06f), skin, hex(0x2A1E26));
    // Body: dark plumage, the white tail plume bouncing a beat behind, a folded wing pumping.
    const Col plume = hex(0xF8F1E8);
    // The same rhythm as the body's bobbing but one radian late, so the tail seems to be dragged
    // along.
    const float flick = 1.2f * std::cos(4 * kTau * t - 1);
    for (const V2 o : {V2{-18, -6}, V2{-21, 0}, V2{-15, -11}})
        fill(im, [=](V2 p) { return sdCircle(p, body + o + V2{0, flick}, 5.5f); }, plume);
    auto torso = [=](V2 p) { return sdOval(p, body, 19, 12.5f, -0.12f); };
    fill(im, torso, vgrad(body.y - 12, hex(0x5A4462), body.y + 12, hex(0x2E2234)));
    const float pump = 0.12f * std::sin(4 * kTau * t);
    // The wing may stick out of the torso by at most 4 pixels, so its pumping does not detach it
    // from the body.
    fill(im, [=](V2 p) { return std::max(sdOval(p, body + V2{-4, -2}, 13, 7, -0.25f + pump), torso(p) - 4); }, hex(0x6B5272));
    fill(im, [=](V2 p) { return std::max(sdOval(p, body + V2{-15, 1}, 5, 4, pump), torso(p) - 4); }, plume);
    drawLeg(near, skin);
    return promoFrame(im);
}

// One loop of `frames` frames, named as the game looks them up ("%s_%03d.png", from 000).
std::vector<Frame> promoFrames(const std::string& name, int frames, Image8 (*draw)(float)) {
    std::vector<Frame> out;
    for (int i = 0; i < frames; ++i) {
        char frameName[96];
        std::snprintf(frameName, sizeof frameName, "%s_%03d.png", name.c_str(), i);
        // Dividing by the frame count, not by one less, leaves out t = 1: the last of 24 frames is
        // at 23/24. A frame at 1 would repeat the first, and checkPromotion reports two equal
        // neighbours.
        out.push_back({frameName, draw(static_cast<float>(i) / static_cast<float>(frames))});
    }
    return out;
}

// ---- particles ----

std::string number(double v) {
    char b[32];
    // Four decimals always include a point, so stripping zeros stops there: 330.0000 becomes "330"
    // and 0.1000 becomes "0.1", and the zeros of whole numbers survive.
    std::snprintf(b, sizeof b, "%.4f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative value prints as -0.0000 and is trimmed to "-0", which is turned into a plain
    // zero.
    return s == "-0" ? "0" : s;
}

// All particle files share one table of values and one texture; only the colour and the way they
// blend differ.
bool writeParticle(const std::string& path, Col c, bool additive) {
    struct Entry {
        const char* key;
        double value;
    };
    // Some entries depend on each other: 260 particles a second for 0.1 seconds is 26, the same as
    // maxParticles. The keys are in alphabetical order, and the texture's name follows separately
    // because it is a string.
    const std::vector<Entry> values = {
        {"angle", 90},
        {"angleVariance", 70},
        {"blendFuncDestination", additive ? 1.0 : 771.0},
        {"blendFuncSource", 770},
        {"duration", 0.1},
        {"emissionRate", 260},
        {"emitterType", 0},
        {"finishColorAlpha", 0},
        {"finishColorBlue", c.b},
        {"finishColorGreen", c.g},
        {"finishColorRed", c.r},
        {"finishColorVarianceAlpha", 0},
        {"finishColorVarianceBlue", 0},
        {"finishColorVarianceGreen", 0},
        {"finishColorVarianceRed", 0},
        {"finishParticleSize", 4},
        {"finishParticleSizeVariance", 2},
        {"gravityx", 0},
        {"gravityy", -1100},
        {"maxParticles", 26},
        {"maxRadius", 0},
        {"maxRadiusVariance", 0},
        {"minRadius", 0},
        {"minRadiusVariance", 0},
        {"particleLifespan", 0.5},
        {"particleLifespanVariance", 0.1},
        {"positionType", 0},
        {"radialAccelVariance", 0},
        {"radialAcceleration", 0},
        {"rotatePerSecond", 0},
        {"rotatePerSecondVariance", 0},
        {"rotationEnd", 0},
        {"rotationEndVariance", 0},
        {"rotationStart", 0},
        {"rotationStartVariance", 0},
        {"sourcePositionVariancex", 30},
        {"sourcePositionVariancey", 24},
        {"sourcePositionx", 0},
        {"sourcePositiony", 0},
        {"speed", 330},
        {"speedVariance", 130},
        {"startColorAlpha", 1},
        {"startColorBlue", c.b},
        {"startColorGreen", c.g},
        {"startColorRed", c.r},
        {"startColorVarianceAlpha", 0},
        {"startColorVarianceBlue", 0.06},
        {"startColorVarianceGreen", 0.06},
        {"startColorVarianceRed", 0.06},
        {"startParticleSize", 16},
        {"startParticleSizeVariance", 6},
        {"tangentialAccelVariance", 0},
        {"tangentialAcceleration", 0},
    };
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const Entry& e : values) {
        // Kinds and counts are whole numbers, as particle editors write them.
        const std::string key = e.key;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // the prefix and catches both blend keys.
        const bool whole = key == "emitterType" || key == "maxParticles" || key == "positionType" || key.rfind("blendFunc", 0) == 0;
        const char* type = whole ? "integer" : "real";
        s += "    <key>" + key + "</key>\n    <" + type + ">" + number(e.value) + "</" + type + ">\n";
    }
    s += "    <key>textureFileName</key>\n    <string>spark.png</string>\n";
    s += "</dict>\n</plist>\n";
    return writeText(path, s);
}

// ---- preview ----

Image8 loadedFrame(const std::vector<Frame>& frames, const std::string& name) {
    // Returns a copy, so callers may pass it on freely. A name that is not found is reported and
    // gives an empty picture; the exit code stays as it was.
    for (const Frame& f : frames)
        if (f.name == name) return f.image;
    std::fprintf(stderr, "make-art: preview misses %s\n", name.c_str());
    return {};
}

// A sample screen: the background, the board with a few rows, a break block with its glow,
// the hint target, the column highlight, the coming row, head and footer buttons.
void writePreview(const std::string& path, const Image8& bg, const Image8& boardPic, const Image8& column, const Image8& fingerPic,
                  const std::vector<Frame>& cubes, const std::vector<Frame>& mainFrames, const std::vector<Frame>& cracks) {
    Image im(720, 1280);
    // The background is 280 pixels taller than this screen, so moving it up by 140 centres it.
    blit(im, bg, 0, -140);
    const float cx = 360, cy = 660;  // board centre, from the top
    // Half of the board picture's 680 by 845 pixels, which puts its centre on (cx, cy).
    blit(im, boardPic, cx - 340, cy - 422.5f);
    // The grid is 8 cells wide and 10 high about that centre, so its lower left corner is 4 cells
    // to the left and 5 below.
    const float cell = 82.08f, left = cx - 4 * cell, bottom = cy + 5 * cell;
    blit(im, column, left + 4.5f * cell - 50, bottom - 10 * cell, 1, 30.0f / 255);
    struct Placed {
        int row, col, width, color;
    };
    const std::vector<Placed> blocks = {
        {0, 0, 2, 1}, {0, 2, 1, 3}, {0, 3, 3, 2}, {0, 7, 1, 5}, {1, 0, 1, 4}, {1, 1, 4, 9}, {1, 5, 2, 3}, {2, 0, 3, 5},
        {2, 4, 2, 1}, {2, 6, 1, 2}, {3, 1, 2, 4}, {3, 5, 3, 8}, {4, 2, 1, 2}, {4, 6, 2, 4}, {5, 0, 1, 1}, {5, 3, 2, 0},
    };
    for (const Placed& b : blocks) {
        // Rows count upwards from the bottom, so row 0 has its top edge one cell above `bottom`.
        const float x = left + static_cast<float>(b.col) * cell, y = bottom - static_cast<float>(b.row + 1) * cell;
        // At 0.72 a cell of 114 picture pixels becomes 82.08, exactly one board cell.
        blit(im, loadedFrame(cubes, "cube_" + std::to_string(b.width) + "_" + std::to_string(b.color) + ".png"), x, y, 0.72f);
        if (b.color == 9)
            blit(im, loadedFrame(cracks, "crack0" + std::to_string(b.width) + "_2_00012.png"), x, y, 0.72f * 1.5f, 1, Blend::Screen);
    }
    // The coming row sits just under the board.
    const int next[] = {2, 1, 3, 2};
    // Starts at the grid's left edge and moves on by each piece's width; 2 + 1 + 3 + 2 cells fill
    // the row's eight.
    float nx = left;
    for (int w : next) {
        blit(im, loadedFrame(mainFrames, "next_" + std::to_string(w) + ".png"), nx, bottom + 14, 0.72f);
        nx += static_cast<float>(w) * cell;
    }
    blit(im, loadedFrame(mainFrames, "btn_head_voice.png"), 20, 20, 0.8f);
    blit(im, loadedFrame(mainFrames, "btn_head_bgm_wo.png"), 110, 20, 0.8f);
    blit(im, loadedFrame(mainFrames, "btn_head_pause.png"), 620, 20, 0.8f);
    blit(im, loadedFrame(mainFrames, "btn_back.png"), 150, 1160, 0.9f);
    blit(im, loadedFrame(mainFrames, "btn_tips.png"), 462, 1160, 0.9f);
    // Lies over the upper right corner of the button at x = 150, so it has to be drawn after it;
    // the next line does the same for the other button.
    blit(im, loadedFrame(mainFrames, "bat.png"), 232, 1152, 0.8f);
    blit(im, loadedFrame(mainFrames, "bat.png"), 544, 1152, 0.8f);
    blit(im, loadedFrame(mainFrames, "promp_tarrow.png"), left + 1 * cell, bottom - 6 * cell + 4, 0.72f);
    blit(im, fingerPic, left + 6.5f * cell, bottom - 7.5f * cell);
    writePng(path, toImage8(im), true);
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::string preview;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
            preview = argv[++i];
        } else {
            std::fprintf(stderr, "usage: make-art [--preview FILE]   (run from the repository root)\n");
            return 2;
        }
    }
    bool ok = true;

    std::vector<Frame> cubes;
    for (int color : {0, 1, 2, 3, 4, 5, 8, 9})
        for (int w = 1; w <= 4; ++w) cubes.push_back({"cube_" + std::to_string(w) + "_" + std::to_string(color) + ".png", blockPicture(w, color)});
    ok &= writeAtlas("res/csb", "cube", cubes);

    std::vector<Frame> mainFrames;
    for (int w = 1; w <= 4; ++w) mainFrames.push_back({"next_" + std::to_string(w) + ".png", nextPicture(w)});
    mainFrames.push_back({"promp_tarrow.png", hintArrow()});
    mainFrames.push_back({"btn_head_voice.png", headVoice(true)});
    mainFrames.push_back({"btn_head_voice_wo.png", headVoice(false)});
    mainFrames.push_back({"btn_head_bgm.png", headMusic(true)});
    mainFrames.push_back({"btn_head_bgm_wo.png", headMusic(false)});
    mainFrames.push_back({"btn_head_pause.png", headPause()});
    mainFrames.push_back({"btn_head_play.png", headPlay()});
    mainFrames.push_back({"btn_back.png", footerBack()});
    mainFrames.push_back({"btn_tips.png", footerTips()});
    mainFrames.push_back({"bat.png", badge()});
    ok &= writeAtlas("res/csb", "main", mainFrames);

    const Image8 column = columnHighlight(), fingerPic = finger(), bg = background(), boardPic = board();
    ok &= writePng("res/csb/BG9/col_0.png", column);
    ok &= writePng("res/csb/finger.png", fingerPic);
    ok &= writePng("res/csb/bg.png", bg, true);
    ok &= writePng("res/csb/board.png", boardPic);

    std::vector<Frame> cracks;
    for (int w = 1; w <= 4; ++w)
        for (int v = 1; v <= 2; ++v)
            for (int n = 5; n <= 20; ++n) {
                char name[64];
                std::snprintf(name, sizeof name, "crack0%d_%d_%05d.png", w, v, n);
                cracks.push_back({name, crackFrame(w, v, n - 5)});
            }
    ok &= writeAtlas("res/csb", "crack", cracks);

    const Col gold = kGold, white = kWhite, grey = hex(0xC3CAD6);
    ok &= writeAtlas("res/image", "effect_color0",
                     {{"effect_flash.png", rowFlash(white, gold)}, {"effect_ring.png", ring(160, white)}, {"effect_glow.png", softDot(128, white, 2)}});
    ok &= writeAtlas("res/image", "effect_color1",
                     {{"effect_star.png", sparkle(72, white, gold)}, {"effect_spark.png", streak(64, 16, white)}, {"effect_shard.png", shard(28, white)}});
    ok &= writeAtlas("res/image", "gray0", {{"gray_flash.png", rowFlash(hex(0xE6EAF0), grey)}, {"gray_dot.png", softDot(32, grey, 1.5f)}});
    ok &= writeAtlas("res/image", "gray1", {{"gray_smoke.png", smoke(96, grey)}, {"gray_shard.png", shard(28, grey)}, {"gray_star.png", sparkle(72, hex(0xE6EAF0), grey)}});

    ok &= writeAtlas("res/csb", "popup",
                     {{"popup_panel.png", popupPanel()}, {"btn_wide_green.png", wideButton(hex(0x187A40))},
                      {"btn_wide_blue.png", wideButton(hex(0x2A5FC4))}, {"btn_close.png", closeButton()}});
    ok &= writeAtlas("res/csb", "res",
                     {{"star_on.png", starPicture(true)}, {"star_off.png", starPicture(false)}, {"combo_bg.png", comboBanner()}, {"new_best.png", newBestRibbon()}});

    // The game-over screen's promotion tiles; slots 1 and 3 are the same sibling game.
    ok &= writeAtlas("res/images", "aniad_fenmoor99", promoFrames("aniad_fenmoor99", 24, fenFrogFrame), Texture::Jpeg);
    ok &= writeAtlas("res/images", "aniad_corvalin_108", promoFrames("aniad_corvalin_108", 24, corvalinFrame), Texture::Jpeg);
    ok &= writeAtlas("res/images", "aniad_fenmoor99_cat", promoFrames("aniad_fenmoor99_cat", 24, fenCatFrame), Texture::Jpeg);
    ok &= writeAtlas("res/images", "aniad_ostrel_108", promoFrames("aniad_ostrel_108", 20, ostrelFrame), Texture::Jpeg);

    ok &= writePng("res/particle/spark.png", softDot(32, white, 1.6f));
    for (int i = 1; i <= 5; ++i) ok &= writeParticle("res/particle/p_cube_" + std::to_string(i) + ".plist", kBlockColors[i], false);
    ok &= writeParticle("res/particle/p_cube_6.plist", white, true);
    ok &= writeParticle("res/particle/p_cube_9.plist", gold, true);

    // The icon, from one description: the desktop's hicolor sizes and scalable SVG, the web's
    // icons (an ordinary and a maskable one) and the window's own.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        ok &= writePng("packaging/icons/" + std::to_string(size) + ".png", iconPicture(IconForm::Tile, size));
    ok &= writeText("packaging/icons/tessary.svg", iconSvg(IconForm::Tile));
    ok &= writePng("apps/web/site/icon-192.png", iconPicture(IconForm::Tile, 192));
    ok &= writePng("apps/web/site/icon-512.png", iconPicture(IconForm::Tile, 512));
    ok &= writePng("apps/web/site/icon-maskable-512.png", iconPicture(IconForm::Maskable, 512), true);
    ok &= writePng("res/icon/window.png", iconPicture(IconForm::Tile, 64));

    if (!preview.empty()) {
        writePreview(preview, bg, boardPic, column, fingerPic, cubes, mainFrames, cracks);
        writtenFiles().pop_back();  // not part of res/
    }

    for (const Written& f : writtenFiles()) {
        if (f.frames) std::printf("%-38s %4d x %-4d %3d frames\n", f.path.c_str(), f.w, f.h, f.frames);
        else if (f.w) std::printf("%-38s %4d x %-4d\n", f.path.c_str(), f.w, f.h);
        else std::printf("%s\n", f.path.c_str());
    }
    std::printf("block colours (relative luminance, L*):\n");
    for (int i = 1; i <= 5; ++i)
        std::printf("  %d  #%02X%02X%02X  Y %.3f  L* %.1f\n", i, static_cast<int>(kBlockColors[i].r * 255 + 0.5f), static_cast<int>(kBlockColors[i].g * 255 + 0.5f),
                    static_cast<int>(kBlockColors[i].b * 255 + 0.5f), static_cast<double>(luminance(kBlockColors[i])), static_cast<double>(lightness(kBlockColors[i])));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("make-art: %s in %.2f s\n", ok ? "done" : "FAILED", seconds);
    return ok ? 0 : 1;
}
