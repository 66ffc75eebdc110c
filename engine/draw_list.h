// What a frame draws: the scene graph walked in draw order into textured, coloured quads.
// Renderers (GLES2, recording) only ever see this list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

struct Vertex {
    float x = 0, y = 0;  // design coordinates
    float u = 0, v = 0;  // texture coordinates, 0..1, v = 0 at the top row of the image
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Vertex&) const = default;
};

struct Quad {
    Texture* texture = nullptr;  // null: a flat-coloured quad
    BlendFunc blend = kBlendAlpha;
    // Corners in the order bottom-left, bottom-right, top-left, top-right.
    std::array<Vertex, 4> corners;
    // Drawn only inside `clip` (design coordinates) when set: under a clipping panel.
    bool clipped = false;
    Rect clip;
};

// True when drawing the quad cannot change a pixel: every corner fully transparent under a
// blend whose source factor is the source alpha (or the source colour is black under a
// source factor of one, as premultiplied pictures are), and whose destination factor keeps
// the destination; or its corners enclose no area. Parked popups, dimmers at opacity 0, faded
// labels and nodes scaled to nothing are such quads.
bool drawsNothing(const Quad& q);

class DrawList {
public:
    // Quads that draw nothing are left out: a frame full of parked layers costs no draw calls.
    void add(const Quad& q) {
        if (!drawsNothing(q)) quads_.push_back(q);
    }
    const std::vector<Quad>& quads() const { return quads_; }
    void clear() { quads_.clear(); }
    size_t size() const { return quads_.size(); }

private:
    std::vector<Quad> quads_;
};

// What a node needs to draw itself.
struct DrawContext {
    Affine world;            // node space -> design coordinates
    uint8_t opacity = 255;   // displayed opacity
    Color3B color = kWhite;  // displayed colour
    bool clipped = false;    // inside a clipping ancestor: quads are cut to `clip`
    Rect clip;
};

// Walks `root` in draw order (children below z 0, the node, then the rest), skipping hidden
// subtrees, and lets every node add its quads. A node that clips its children cuts their
// quads to its own rectangle (intersected with any clip above it).
void buildDrawList(Node* root, DrawList& out);

// A quad covering `rect` of node space with a region of a texture (flipped for rotated
// atlas frames), in the context's colour.
Quad makeQuad(const DrawContext& ctx, Rect rect, Texture* texture, Rect textureRegion, bool rotated, BlendFunc blend,
              bool premultiply);

}  // namespace engine
