// Plain 2D value types: points, sizes, rectangles, colours and affine transforms.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Small value types carry the 2D geometry and colour, with public fields and no checking of what
// is stored in them. Points go through an Affine with apply, and chained transforms are first
// combined with its product. transformedHull joins the types: it maps the corners of a Size and
// returns the Rect around them. Equality compares floats exactly, so results that differ by
// rounding are unequal.
struct Vec2 {
    float x = 0;
    float y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Size {
    float width = 0;
    float height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;  // lower-left corner
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    // Edges count as inside.
    constexpr bool containsPoint(Vec2 p) const {
        // A negative width or height puts the maximum below the minimum, so no point is inside; a
        // zero size still contains its origin.
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};
inline constexpr Color3B kWhite{255, 255, 255};

// Column-vector affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    // The defaults are the identity, which identity() and the singular case of inverse() rely on.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o): apply o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        // The translation of o passes through this matrix too: scale 2 times a shift of 5 gives tx
        // = 10, so x = 1 becomes 12.
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        const float det = a * d - b * c;
        // A transform that flattens an axis has no inverse; the identity is returned instead of
        // dividing by zero.
        if (det == 0) return {};
        const float inv = 1.0f / det;
        // With a = 2, d = 4, tx = 10 the determinant is 8, giving a = 0.5 and tx = -5, so 16 maps
        // back to 3.
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
};

// The axis-aligned rectangle covering the rectangle (0, 0, size) after the transform.
inline Rect transformedHull(const Affine& t, Size size) {
    const Vec2 c[4] = {t.apply({0, 0}), t.apply({size.width, 0}), t.apply({0, size.height}), t.apply({size.width, size.height})};
    // Starting from a real corner, not zero, keeps the origin out of hulls that lie away from it.
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vec2& p : c) {
        minX = p.x < minX ? p.x : minX;
        maxX = p.x > maxX ? p.x : maxX;
        minY = p.y < minY ? p.y : minY;
        maxY = p.y > maxY ? p.y : maxY;
    }
    // A quarter turn (b = 1, c = -1, a = d = 0) of a 4 by 2 size gives Rect(-2, 0, 2, 4).
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
