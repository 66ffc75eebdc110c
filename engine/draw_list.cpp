// The draw-order walk and the quad helper.
#include "engine/draw_list.h"

#include <algorithm>

#include "engine/render/stand_in_look.h"

namespace engine {
namespace {

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

void walk(Node* node, const DrawContext& parent, bool isRoot, DrawList& out) {
    if (!node->isVisible()) return;
    DrawContext ctx;
    ctx.world = isRoot ? node->nodeToWorldTransform() : parent.world * node->nodeToParentTransform();
    ctx.opacity = node->getDisplayedOpacity();
    ctx.color = node->getDisplayedColor();
    ctx.clipped = parent.clipped;
    ctx.clip = parent.clip;
    DrawContext inside = ctx;
    if (node->clipsChildren()) {
        const Rect own = transformedHull(ctx.world, node->getContentSize());
        inside.clip = ctx.clipped ? intersect(ctx.clip, own) : own;
        inside.clipped = true;
    }
    const std::vector<Node*> kids = node->getChildrenInDrawOrder();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i], inside, false, out);
    node->draw(out, ctx);
    for (; i < kids.size(); ++i) walk(kids[i], inside, false, out);
}

}  // namespace

bool drawsNothing(const Quad& q) {
    // Both triangles flat (a node scaled to nothing on an axis): no pixel centre is inside.
    const auto doubleArea = [&](size_t a, size_t b, size_t c) {
        const Vertex &p = q.corners[a], &r = q.corners[b], &t = q.corners[c];
        return (r.x - p.x) * (t.y - p.y) - (r.y - p.y) * (t.x - p.x);
    };
    if (doubleArea(0, 1, 2) == 0 && doubleArea(2, 1, 3) == 0) return true;
    if (q.blend.dst != BlendFactor::OneMinusSrcAlpha && q.blend.dst != BlendFactor::One) return false;
    const auto transparent = [](const Vertex& v) { return v.a == 0; };
    const auto black = [](const Vertex& v) { return v.r == 0 && v.g == 0 && v.b == 0; };
    const auto all = [&](auto test) { return std::all_of(q.corners.begin(), q.corners.end(), test); };
    if (!all(transparent)) return false;
    // With alpha 0 the destination factor is one either way; only the source term can add.
    if (q.blend.src == BlendFactor::SrcAlpha || q.blend.src == BlendFactor::Zero) return true;
    if (q.blend.src == BlendFactor::One) return all(black);  // texel times vertex colour: black
    return false;
}

void buildDrawList(Node* root, DrawList& out) {
    if (!root) return;
    TreeTraversal guard;
    walk(root, DrawContext{}, true, out);
}

Quad makeQuad(const DrawContext& ctx, Rect rect, Texture* texture, Rect region, bool rotated, BlendFunc blend, bool premultiply) {
    Quad q;
    q.texture = texture;
    q.blend = blend;
    q.clipped = ctx.clipped;
    q.clip = ctx.clip;
    float r = ctx.color.r, g = ctx.color.g, b = ctx.color.b;
    if (premultiply) {
        r = r * ctx.opacity / 255;
        g = g * ctx.opacity / 255;
        b = b * ctx.opacity / 255;
    }
    const Vec2 pos[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()}, {rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}};
    float tw = 1, th = 1;
    if (texture && texture->getWidth() > 0 && texture->getHeight() > 0) {
        tw = static_cast<float>(texture->getWidth());
        th = static_cast<float>(texture->getHeight());
    }
    // Atlas regions count rows from the top of the image; a rotated frame is stored turned
    // a quarter clockwise, so its width runs down the image.
    const float u0 = region.minX() / tw, v0 = region.minY() / th;
    const float uw = (rotated ? region.size.height : region.size.width) / tw;
    const float vh = (rotated ? region.size.width : region.size.height) / th;
    Vec2 uv[4];
    if (!texture) {
        uv[0] = uv[1] = uv[2] = uv[3] = Vec2(0, 0);
    } else if (!rotated) {
        uv[0] = {u0, v0 + vh};
        uv[1] = {u0 + uw, v0 + vh};
        uv[2] = {u0, v0};
        uv[3] = {u0 + uw, v0};
    } else {
        uv[0] = {u0, v0};
        uv[1] = {u0, v0 + vh};
        uv[2] = {u0 + uw, v0};
        uv[3] = {u0 + uw, v0 + vh};
    }
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = ctx.world.apply(pos[i]);
        Vertex& v = q.corners[static_cast<size_t>(i)];
        v.x = p.x;
        v.y = p.y;
        v.u = uv[i].x;
        v.v = uv[i].y;
        v.r = static_cast<uint8_t>(r);
        v.g = static_cast<uint8_t>(g);
        v.b = static_cast<uint8_t>(b);
        v.a = ctx.opacity;
    }
    return q;
}

void Sprite::draw(DrawList& out, const DrawContext& ctx) const {
    Texture* texture = getTexture();
    if (!texture || texture->isBroken()) {
        // A picture that is not loaded yet, or did not decode: a flat stand-in when the app
        // asks for one.
        if (drawMissingPicturesAsColour())
            addStandInQuads(out, ctx, getSpriteFrameName(), getContentSize(), getBlendFunc(), isOpacityModifyRGB());
        return;
    }
    const Size content = getContentSize();
    Rect region = getTextureRect();
    Rect rect(0, 0, content.width, content.height);
    bool rotated = false;
    if (SpriteFrame* f = getSpriteFrame()) {
        rotated = f->isRotated();
        // A trimmed frame sits inside its original size at its offset; the whole is
        // stretched to the content size.
        const Size original = f->getOriginalSize();
        const Size trimmed = f->getRect().size;
        const float sx = original.width > 0 ? content.width / original.width : 1;
        const float sy = original.height > 0 ? content.height / original.height : 1;
        const float x0 = (original.width - trimmed.width) / 2 + f->getOffset().x;
        const float y0 = (original.height - trimmed.height) / 2 + f->getOffset().y;
        rect = Rect(x0 * sx, y0 * sy, trimmed.width * sx, trimmed.height * sy);
    }
    out.add(makeQuad(ctx, rect, texture, region, rotated, getBlendFunc(), isOpacityModifyRGB()));
}

}  // namespace engine
