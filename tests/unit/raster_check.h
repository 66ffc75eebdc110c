// A small software compositor for readability checks: draw-list quads blended into a canvas
// of design units (one pixel a unit), nearest texel, and the WCAG contrast of text against
// what lies right under and around its glyphs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/draw_list.h"

namespace raster {

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..1
};

inline Rgb rgbOf(engine::Color3B c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }

// WCAG 2 relative luminance of an sRGB colour.
inline double luminance(Rgb c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

inline double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A window [x0, x0 + w) x [y0, y0 + h) of design coordinates, y up.
class Canvas {
public:
    Canvas(int x0, int y0, int w, int h, Rgb base) : x0_(x0), y0_(y0), w_(w), h_(h), rgb_(static_cast<size_t>(w * h), base),
                                                     alpha_(static_cast<size_t>(w * h), 0.0) {}
    int width() const { return w_; }
    int height() const { return h_; }
    int x0() const { return x0_; }
    int y0() const { return y0_; }
    Rgb at(int x, int y) const { return rgb_[index(x, y)]; }
    // Coverage of everything drawn so far (alpha over alpha), 0..1.
    double alphaAt(int x, int y) const { return alpha_[index(x, y)]; }

    // Blends a quad in: its texture sampled at each pixel centre, times the vertex colour.
    void draw(const engine::Quad& q) {
        const engine::Vertex &bl = q.corners[0], &br = q.corners[1], &tl = q.corners[2];
        // p = bl + s (br - bl) + t (tl - bl): solve for s, t at each pixel centre.
        const double ax = br.x - bl.x, ay = br.y - bl.y, bx = tl.x - bl.x, by = tl.y - bl.y;
        const double det = ax * by - ay * bx;
        if (std::abs(det) < 1e-9) return;
        engine::Texture* tex = q.texture;
        if (tex && !tex->ensurePixels()) {
            ADD_FAILURE() << "a texture without pixels: " << tex->getPath();
            return;
        }
        const bool premultiplied = q.blend.src == engine::BlendFactor::One;
        const bool additive = q.blend.dst == engine::BlendFactor::One;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const double px = x0_ + x + 0.5 - bl.x, py = y0_ + y + 0.5 - bl.y;
                const double s = (px * by - py * bx) / det, t = (ax * py - ay * px) / det;
                if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
                double tr = 1, tg = 1, tb = 1, ta = 1;
                if (tex) {
                    const double u = bl.u + s * (br.u - bl.u) + t * (tl.u - bl.u);
                    const double v = bl.v + s * (br.v - bl.v) + t * (tl.v - bl.v);
                    const int ix = std::clamp(static_cast<int>(u * tex->getWidth()), 0, tex->getWidth() - 1);
                    const int iy = std::clamp(static_cast<int>(v * tex->getHeight()), 0, tex->getHeight() - 1);
                    const uint8_t* p = &tex->pixels[static_cast<size_t>((iy * tex->getWidth() + ix) * 4)];
                    tr = p[0] / 255.0, tg = p[1] / 255.0, tb = p[2] / 255.0, ta = p[3] / 255.0;
                }
                const double a = ta * bl.a / 255.0;
                Rgb src{tr * bl.r / 255.0, tg * bl.g / 255.0, tb * bl.b / 255.0};
                Rgb& dst = rgb_[index(x, y)];
                const double k = premultiplied ? 1.0 : a;
                const double keep = additive ? 1.0 : 1.0 - a;
                dst = {std::min(1.0, src.r * k + dst.r * keep), std::min(1.0, src.g * k + dst.g * keep),
                       std::min(1.0, src.b * k + dst.b * keep)};
                double& cover = alpha_[index(x, y)];
                cover = a + cover * (1 - a);
            }
    }
    void draw(const std::vector<engine::Quad>& quads) {
        for (const auto& q : quads) draw(q);
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * w_ + x); }
    int x0_, y0_, w_, h_;
    std::vector<Rgb> rgb_;
    std::vector<double> alpha_;
};

// The window around a set of quads, `margin` units wider on every side.
inline Canvas canvasAround(const std::vector<engine::Quad>& quads, int margin, Rgb base) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& q : quads)
        for (const auto& v : q.corners) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
    const int ix0 = static_cast<int>(std::floor(x0)) - margin, iy0 = static_cast<int>(std::floor(y0)) - margin;
    return Canvas(ix0, iy0, static_cast<int>(std::ceil(x1)) + margin - ix0, static_cast<int>(std::ceil(y1)) + margin - iy0, base);
}

struct EdgeContrast {
    double worst = 1e9;  // lowest contrast found
    int worstX = 0, worstY = 0;
    int inkPixels = 0;   // pixels of the glyphs' own ink
};

// Text reads when the colour right under its ink, and one pixel around its solid ink, stands
// off from the text's colour. `backdrop` holds what is drawn under the glyphs (the picture
// behind, an outline), `ink` the glyphs' coverage alone; both windows must match.
inline EdgeContrast edgeContrast(const Canvas& backdrop, const Canvas& ink, Rgb textColour) {
    EdgeContrast out;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x) {
            bool near = ink.alphaAt(x, y) > 0.02;
            out.inkPixels += ink.alphaAt(x, y) >= 0.5;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < ink.width() && ny < ink.height() && ink.alphaAt(nx, ny) >= 0.5;
                }
            if (!near) continue;
            const double c = contrast(textColour, backdrop.at(x, y));
            if (c < out.worst) out = {c, backdrop.x0() + x, backdrop.y0() + y, out.inkPixels};
        }
    return out;
}

}  // namespace raster
