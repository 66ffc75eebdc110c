// Which frames count as unchanged: exact comparison of the quads in order, their textures'
// identities and content versions, blend and clip, the viewports and the target size; and
// the gate that draws only frames that differ from the one presented.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/frame_signature.h"

using namespace engine;

namespace {

Quad quad(float x0, float y0, float x1, float y1, Texture* t) {
    Quad q;
    q.texture = t;
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
    for (size_t i = 0; i < 4; ++i) q.corners[i] = Vertex{xs[i], ys[i], us[i], vs[i], 200, 100, 50, 255};
    return q;
}

struct Frame {
    std::vector<Quad> quads;
    Viewport viewport{0, 0, 64, 64, Rect(0, 0, 64, 64)};
    int width = 64, height = 64;
};

FrameSignature signatureOf(const Frame& f) {
    DrawList list;
    for (const Quad& q : f.quads) list.add(q);
    FrameSignature s;
    s.setTarget(f.width, f.height);
    s.addPass(list, f.viewport);
    return s;
}

class FrameSignatureTest : public ::testing::Test {
protected:
    Ref<Texture> board = make<Texture>("board", 4, 4);
    Ref<Texture> blocks = make<Texture>("blocks", 4, 4);
    Frame base() { return Frame{{quad(0, 0, 32, 32, board.get()), quad(16, 16, 48, 48, blocks.get()), quad(40, 0, 60, 10, nullptr)}}; }
};

TEST_F(FrameSignatureTest, OnlyAnIdenticalFrameComparesEqual) {
    struct Case {
        const char* what;
        std::function<void(Frame&)> change;
        bool same;
        std::function<void(Frame&)> before = [](Frame&) {};  // applied to both frames first
    };
    const auto clipSecond = [](Frame& f) {
        f.quads[1].clipped = true;
        f.quads[1].clip = Rect(0, 0, 20, 21);
    };
    const Case cases[] = {
        {"the same list", [](Frame&) {}, true},
        {"one coordinate off by the smallest step", [](Frame& f) { f.quads[1].corners[3].x = std::nextafter(48.0f, 100.0f); }, false},
        {"one texture coordinate", [](Frame& f) { f.quads[0].corners[0].v = 0.5f; }, false},
        {"one vertex's alpha", [](Frame& f) { f.quads[2].corners[2].a = 254; }, false},
        {"one vertex's colour", [](Frame& f) { f.quads[0].corners[1].g = 101; }, false},
        {"two quads swapped", [](Frame& f) { std::swap(f.quads[0], f.quads[1]); }, false},
        {"a quad more", [](Frame& f) { f.quads.push_back(f.quads[0]); }, false},
        {"a quad fewer", [](Frame& f) { f.quads.pop_back(); }, false},
        {"another texture", [this](Frame& f) { f.quads[0].texture = blocks.get(); }, false},
        {"a flat quad textured", [this](Frame& f) { f.quads[2].texture = board.get(); }, false},
        {"the texture's content changed", [this](Frame&) { board->markContentChanged(); }, false},
        {"another blend", [](Frame& f) { f.quads[1].blend = kBlendAdditive; }, false},
        {"clipped", [](Frame& f) { f.quads[1].clipped = true; }, false},
        {"another clip rectangle", [](Frame& f) { f.quads[1].clip = Rect(0, 0, 20, 20); }, false, clipSecond},
        // An unclipped quad ignores its clip rectangle when drawn, so it does not count.
        {"an unused clip rectangle", [](Frame& f) { f.quads[1].clip = Rect(0, 0, 20, 20); }, true},
        {"another viewport", [](Frame& f) { f.viewport.x = 1; }, false},
        {"another design area", [](Frame& f) { f.viewport.area = Rect(0, 0, 64, 65); }, false},
        {"another target size", [](Frame& f) { f.height = 65; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame before = base();
        c.before(before);
        const FrameSignature first = signatureOf(before);
        Frame after = before;
        c.change(after);
        EXPECT_EQ(signatureOf(after) == first, c.same);
    }
}

TEST_F(FrameSignatureTest, PassesKeepTheirBoundaries) {
    // The same quads split differently between two viewports draw different pixels.
    const Frame f = base();
    DrawList all, first, rest;
    for (size_t i = 0; i < f.quads.size(); ++i) {
        all.add(f.quads[i]);
        (i == 0 ? first : rest).add(f.quads[i]);
    }
    const DrawList empty;
    FrameSignature a, b;
    a.addPass(all, f.viewport);
    a.addPass(empty, Viewport{0, 0, 64, 8, Rect(0, 0, 64, 8)});
    b.addPass(first, f.viewport);
    b.addPass(rest, Viewport{0, 0, 64, 8, Rect(0, 0, 64, 8)});
    EXPECT_FALSE(a == b);
}

TEST_F(FrameSignatureTest, TheGateDrawsOnlyFramesThatDifferFromThePresentedOne) {
    PresentGate gate;
    auto offer = [&](const Frame& f) {
        FrameSignature s = signatureOf(f);
        return gate.mustDraw(s);
    };
    Frame a = base(), b = base();
    b.quads[0].corners[0].x = 1;
    EXPECT_TRUE(offer(a)) << "nothing is on screen yet";
    EXPECT_FALSE(offer(a));
    EXPECT_FALSE(offer(a));
    EXPECT_TRUE(offer(b));
    EXPECT_TRUE(offer(a)) << "back to the earlier frame is a change from the presented one";
    gate.forget();
    EXPECT_TRUE(offer(a)) << "after forget() the screen is unknown";
    EXPECT_FALSE(offer(a));
    board->markContentChanged();
    EXPECT_TRUE(offer(a)) << "a texture with new content";
    EXPECT_FALSE(offer(a));
}

}  // namespace
