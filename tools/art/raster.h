// A tiny anti-aliased rasteriser for the art generator: signed-distance shapes, paints, PNG output.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

constexpr float kPi = 3.14159265358979f;

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float len(V2 a) { return std::sqrt(dot(a, a)); }
inline V2 rotate(V2 p, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Straight (not premultiplied) colour, channels 0..1.
struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};
inline Col hex(uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, a};
}
inline Col mix(Col a, Col b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Col withAlpha(Col c, float a) { return {c.r, c.g, c.b, a}; }
inline Col scaled(Col c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline const Col kWhite{1, 1, 1, 1};
inline const Col kBlack{0, 0, 0, 1};

// Relative luminance (sRGB, as contrast checks use it) and CIE L*.
inline float linearOf(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
inline float luminance(Col c) { return 0.2126f * linearOf(c.r) + 0.7152f * linearOf(c.g) + 0.0722f * linearOf(c.b); }
inline float lightness(Col c) {
    const float y = luminance(c);
    return y > 0.008856f ? 116 * std::cbrt(y) - 16 : 903.3f * y;
}

// ---- signed distances (negative inside), in pixels ----

inline float sdRoundRect(V2 p, float x0, float y0, float x1, float y1, float r) {
    const float hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    r = std::min(r, std::min(hw, hh));
    const float qx = std::fabs(p.x - (x0 + hw)) - (hw - r), qy = std::fabs(p.y - (y0 + hh)) - (hh - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
inline float sdCircle(V2 p, V2 c, float r) { return len(p - c) - r; }
inline float sdEllipse(V2 p, V2 c, float rx, float ry, float angle = 0) {
    // Scaled-circle estimate: exact enough for the mildly oval shapes drawn here.
    V2 q = rotate(p - c, -angle);
    const float k = len({q.x / rx, q.y / ry});
    return (k - 1) * std::min(rx, ry);
}
inline float distSegment(V2 p, V2 a, V2 b, float* along = nullptr) {
    const V2 pa = p - a, ba = b - a;
    const float l2 = dot(ba, ba);
    const float h = l2 > 0 ? clamp01(dot(pa, ba) / l2) : 0;
    if (along) *along = h;
    return len(pa - ba * h);
}
inline float sdCapsule(V2 p, V2 a, V2 b, float r) { return distSegment(p, a, b) - r; }
inline float sdPolygon(V2 p, const std::vector<V2>& v) {
    float d = dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const V2 e = v[j] - v[i], w = p - v[i];
        const V2 b = w - e * clamp01(dot(w, e) / dot(e, e));
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// An arc of a circle from angle a0 to a1 (radians, y down, a1 > a0), stroked with half width th.
inline float sdArc(V2 p, V2 c, float r, float a0, float a1, float th) {
    const V2 q = p - c;
    float t = std::atan2(q.y, q.x) - a0;
    while (t < 0) t += 2 * kPi;
    while (t >= 2 * kPi) t -= 2 * kPi;
    if (t <= a1 - a0) return std::fabs(len(q) - r) - th;
    const V2 e0 = c + V2{std::cos(a0), std::sin(a0)} * r, e1 = c + V2{std::cos(a1), std::sin(a1)} * r;
    return std::min(len(p - e0), len(p - e1)) - th;
}
inline std::vector<V2> starPoints(V2 c, float outer, float inner, int points, float turn = 0) {
    std::vector<V2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = turn - kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = i % 2 ? inner : outer;
        v.push_back(c + V2{std::cos(a), std::sin(a)} * r);
    }
    return v;
}

// ---- images ----

struct Box {
    int x0, y0, x1, y1;  // pixels [x0, x1) x [y0, y1)
};

// A float canvas with premultiplied colour, so layers composite exactly.
struct Image {
    int w = 0, h = 0;
    std::vector<float> p;
    Image() = default;
    Image(int width, int height) : w(width), h(height), p(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f) {}
    float* at(int x, int y) { return &p[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4]; }
    const float* at(int x, int y) const { return &p[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4]; }
    Box all() const { return {0, 0, w, h}; }
    void over(int x, int y, Col c, float cover) {
        const float a = c.a * cover;
        if (a <= 0) return;
        float* d = at(x, y);
        const float k = 1 - a;
        d[0] = c.r * a + d[0] * k;
        d[1] = c.g * a + d[1] * k;
        d[2] = c.b * a + d[2] * k;
        d[3] = a + d[3] * k;
    }
};

inline Box clipBox(const Image& im, float x0, float y0, float x1, float y1) {
    return {std::max(0, static_cast<int>(std::floor(x0))), std::max(0, static_cast<int>(std::floor(y0))),
            std::min(im.w, static_cast<int>(std::ceil(x1))), std::min(im.h, static_cast<int>(std::ceil(y1)))};
}

// Fills where `sdf` < 0 with `paint(p)`. blur 0 gives a one-pixel anti-aliased edge; a blur
// gives a soft edge that spreads `blur` pixels each way (shadows and glows).
template <class Sdf, class Paint>
void fill(Image& im, Sdf sdf, Paint paint, float blur = 0, Box box = {0, 0, -1, -1}) {
    if (box.x1 < 0) box = im.all();
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, im.w);
    box.y1 = std::min(box.y1, im.h);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const V2 q{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float d = sdf(q);
            const float cover = blur > 0 ? 1 - smoothstep(-blur, blur, d) : clamp01(0.5f - d);
            if (cover <= 0) continue;
            im.over(x, y, paint(q), cover);
        }
}
template <class Sdf>
void fill(Image& im, Sdf sdf, Col c, float blur = 0, Box box = {0, 0, -1, -1}) {
    fill(im, sdf, [c](V2) { return c; }, blur, box);
}

// Vertical gradient between y0 (colour a) and y1 (colour b).
inline auto vgrad(float y0, Col a, float y1, Col b) {
    return [=](V2 q) { return mix(a, b, clamp01((q.y - y0) / (y1 - y0))); };
}
inline auto hgrad(float x0, Col a, float x1, Col b) {
    return [=](V2 q) { return mix(a, b, clamp01((q.x - x0) / (x1 - x0))); };
}

// 8-bit straight RGBA, the form written to PNG and packed into atlases.
struct Image8 {
    int w = 0, h = 0;
    std::vector<uint8_t> p;
};

enum class Store {
    Straight,       // straight alpha; colour bled into see-through pixels next to drawn ones
    Premultiplied,  // colour times alpha: for pictures drawn with colour-only blending
};

// Bayer 8x8 thresholds, so large gradients do not band and still compress well.
inline float bayer(int x, int y) {
    static const int m[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
                                {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    return (static_cast<float>(m[y & 7][x & 7]) + 0.5f) / 64.0f - 0.5f;
}

inline uint8_t quant(float v, float dither) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::floor(v * 255.0f + 0.5f + dither)), 0, 255));
}

inline Image8 toImage8(const Image& im, Store store = Store::Straight, bool dither = false) {
    Image8 out{im.w, im.h, std::vector<uint8_t>(static_cast<size_t>(im.w) * static_cast<size_t>(im.h) * 4, 0)};
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) {
            const float* s = im.at(x, y);
            uint8_t* d = &out.p[(static_cast<size_t>(y) * static_cast<size_t>(im.w) + static_cast<size_t>(x)) * 4];
            const float dz = dither ? bayer(x, y) : 0.0f;
            const uint8_t a = quant(s[3], 0);
            if (a == 0) continue;
            d[3] = a;
            for (int c = 0; c < 3; ++c)
                d[c] = quant(store == Store::Premultiplied ? s[c] : s[c] / s[3], dz);
        }
    if (store == Store::Straight) {
        // Linear filtering mixes in the colour of see-through neighbours; give them the
        // colour of the drawn pixels beside them so edges keep their colour.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<uint8_t> next = out.p;
            for (int y = 0; y < out.h; ++y)
                for (int x = 0; x < out.w; ++x) {
                    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(out.w) + static_cast<size_t>(x)) * 4;
                    if (out.p[i + 3] != 0 || (out.p[i] | out.p[i + 1] | out.p[i + 2]) != 0) continue;
                    int sum[3] = {0, 0, 0}, n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= out.w || ny >= out.h) continue;
                            const size_t j = (static_cast<size_t>(ny) * static_cast<size_t>(out.w) + static_cast<size_t>(nx)) * 4;
                            if (out.p[j + 3] == 0 && (out.p[j] | out.p[j + 1] | out.p[j + 2]) == 0) continue;
                            for (int c = 0; c < 3; ++c) sum[c] += out.p[j + c];
                            ++n;
                        }
                    if (n == 0) continue;
                    for (int c = 0; c < 3; ++c) next[i + c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
                }
            out.p.swap(next);
        }
    }
    return out;
}

// Bilinear sample of the stored channels of an 8-bit picture, as a GPU filters them; outside is clear.
inline void sampleStored(const Image8& s, float x, float y, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int px = ix + i, py = iy + j;
            if (px < 0 || py < 0 || px >= s.w || py >= s.h) continue;
            const float wgt = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            const uint8_t* q = &s.p[(static_cast<size_t>(py) * static_cast<size_t>(s.w) + static_cast<size_t>(px)) * 4];
            for (int c = 0; c < 4; ++c) out[c] += wgt * static_cast<float>(q[c]) / 255.0f;
        }
}

enum class Blend { Alpha, Screen };

// Draws `src` with its top-left at (x, y), scaled, as the game would (for the preview).
// Alpha is (source-alpha, one-minus-source-alpha); Screen is (one-minus-destination-colour,
// one), which ignores alpha.
inline void blit(Image& dst, const Image8& src, float x, float y, float scale = 1, float opacity = 1, Blend blend = Blend::Alpha) {
    const Box b = clipBox(dst, x, y, x + static_cast<float>(src.w) * scale, y + static_cast<float>(src.h) * scale);
    for (int py = b.y0; py < b.y1; ++py)
        for (int px = b.x0; px < b.x1; ++px) {
            float s[4];
            sampleStored(src, (static_cast<float>(px) + 0.5f - x) / scale, (static_cast<float>(py) + 0.5f - y) / scale, s);
            float* d = dst.at(px, py);
            if (blend == Blend::Alpha) {
                const float a = s[3] * opacity;
                for (int c = 0; c < 3; ++c) d[c] = s[c] * a + d[c] * (1 - a);
                d[3] = a + d[3] * (1 - a);
            } else {
                for (int c = 0; c < 3; ++c) d[c] += s[c] * opacity * (1 - d[c]);
            }
        }
}

// Deterministic random numbers (splitmix64), so every run draws the same pictures.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    float range(float a, float b) { return a + (b - a) * uniform(); }
};

}  // namespace art
