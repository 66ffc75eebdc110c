// The GLES2 renderer drawing offscreen on Mesa: pixels where quads are, texture orientation,
// the custom blend, the projection onto a viewport, batching (the same pixels as drawing in
// list order), texture release, pixels let go once uploaded, and a list prepared ahead.
// Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include <GLES2/gl2.h>

#include "engine/backends/gl_offscreen.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/render/frame_signature.h"

using namespace engine;

namespace {

constexpr int kSide = 64;
// 2 x 2 quadrants (red, green, blue, white), as a source makes them.
const std::vector<uint8_t> kQuadrants = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// A texture whose pixels come from a source, as a decoded file's or a glyph page's do;
// `made` counts the times the source ran.
Ref<Texture> sourcedQuadrants(int& made) {
    auto texture = make<Texture>("sourced", 2, 2);
    texture->setPixelSource([&made](Texture& t) {
        ++made;
        t.pixels = kQuadrants;
    });
    return texture;
}

class RenderGles2Test : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        gl = OffscreenGl::create(kSide, kSide, "render-test", error);
        if (!gl) GTEST_SKIP() << error;
        gl->bind();
        renderer = Gles2Renderer::create(error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        if (!gl) return;
        gl->bind();
        renderer.reset();
    }
    // A quad over design rect [x0, x1] x [y0, y1].
    static Quad quad(float x0, float y0, float x1, float y1, Rgba c, Texture* t = nullptr, BlendFunc blend = kBlendAlpha) {
        Quad q;
        q.texture = t;
        q.blend = blend;
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
        for (size_t i = 0; i < 4; ++i) q.corners[i] = Vertex{xs[i], ys[i], us[i], vs[i], c.r, c.g, c.b, c.a};
        return q;
    }
    // The whole target shows design area 0..64 in both directions, one unit a pixel.
    Image draw(const DrawList& list, Viewport vp = {0, 0, kSide, kSide, Rect(0, 0, kSide, kSide)}) {
        gl->bind();
        renderer->clearTarget(kSide, kSide);
        renderer->render(list, vp);
        return gl->readPixels();
    }
    // Pixel from the top-left of the picture.
    static Rgba at(const Image& image, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
        return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
    }
    static void expectNear(Rgba got, Rgba want, int tolerance = 1) {
        EXPECT_NEAR(got.r, want.r, tolerance);
        EXPECT_NEAR(got.g, want.g, tolerance);
        EXPECT_NEAR(got.b, want.b, tolerance);
    }
    std::unique_ptr<OffscreenGl> gl;
    std::unique_ptr<Gles2Renderer> renderer;
};

TEST_F(RenderGles2Test, AFlatQuadFillsItsRectangleAndNothingElse) {
    DrawList list;
    list.add(quad(16, 8, 48, 24, {255, 0, 0, 255}));  // design y up: the lower part of the picture
    const Image image = draw(list);
    expectNear(at(image, 32, 64 - 16), {255, 0, 0, 255});
    expectNear(at(image, 17, 64 - 9), {255, 0, 0, 255});
    expectNear(at(image, 32, 64 - 40), kBackground);
    expectNear(at(image, 8, 64 - 16), kBackground);
}

TEST_F(RenderGles2Test, TexturesShowTheirTopRowAtTheTop) {
    // 2 x 2: red, green on the top row; blue, white below.
    auto texture = make<Texture>("quadrants", 2, 2);
    texture->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    DrawList list;
    list.add(quad(0, 0, 64, 64, {255, 255, 255, 255}, texture.get()));
    const Image image = draw(list);
    // Linear filtering mixes in a little of the neighbours off the texel centres.
    expectNear(at(image, 16, 16), {255, 0, 0, 255}, 16);
    expectNear(at(image, 48, 16), {0, 255, 0, 255}, 16);
    expectNear(at(image, 16, 48), {0, 0, 255, 255}, 16);
    expectNear(at(image, 48, 48), {255, 255, 255, 255}, 16);
}

TEST_F(RenderGles2Test, BlendFunctionsMixWithWhatIsBelow) {
    struct Case {
        const char* what;
        BlendFunc blend;
        Rgba source, expected;
    };
    const Rgba below{200, 40, 0, 255};
    const Case cases[] = {
        {"alpha at half", kBlendAlpha, {0, 0, 255, 128}, {100, 20, 128, 255}},
        {"additive", kBlendAdditive, {100, 100, 100, 255}, {255, 140, 100, 255}},
        // src * (1 - dst) + dst: the glow of a cracked block.
        {"one minus destination colour, one", {BlendFactor::OneMinusDstColor, BlendFactor::One}, {128, 128, 128, 255}, {228, 148, 128, 255}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DrawList list;
        list.add(quad(0, 0, 64, 64, below));
        list.add(quad(0, 0, 64, 64, k.source, nullptr, k.blend));
        expectNear(at(draw(list), 32, 32), k.expected, 2);
    }
}

TEST_F(RenderGles2Test, TheDesignAreaMapsOntoTheViewport) {
    // Design area 100..200 shown in the bottom-left quarter of the target.
    DrawList list;
    list.add(quad(100, 100, 150, 150, {0, 255, 0, 255}));  // the area's lower-left quarter
    const Image image = draw(list, Viewport{0, 0, 32, 32, Rect(100, 100, 100, 100)});
    expectNear(at(image, 8, 64 - 8), {0, 255, 0, 255});
    expectNear(at(image, 24, 64 - 24), kBackground);   // the rest of the viewport
    expectNear(at(image, 48, 16), {0, 0, 0, 255});     // outside the viewport: cleared to black
}

TEST_F(RenderGles2Test, OneDrawCallPerRunAndTexturesGoWhenNothingElseHoldsThem) {
    auto a = make<Texture>("a", 1, 1), b = make<Texture>("b", 1, 1);
    a->pixels = {255, 255, 255, 255};
    b->pixels = {255, 255, 255, 255};
    DrawList list;
    for (int i = 0; i < 40; ++i) list.add(quad(0, 0, 8, 8, {255, 255, 255, 255}, a.get()));
    list.add(quad(0, 0, 8, 8, {255, 255, 255, 255}, b.get()));
    list.add(quad(0, 0, 8, 8, {255, 255, 255, 255}));
    list.add(quad(0, 0, 8, 8, {255, 255, 255, 255}));
    list.add(quad(0, 0, 8, 8, {255, 255, 255, 255}, a.get()));
    draw(list);
    EXPECT_EQ(renderer->drawCallsLastFrame(), 4u);
    EXPECT_EQ(renderer->residentTextures(), 2u);
    EXPECT_NE(a->backendHandle, 0u);
    b.reset();  // the renderer's reference keeps it until the frame ends
    draw(DrawList());
    EXPECT_EQ(renderer->residentTextures(), 1u);
}

TEST_F(RenderGles2Test, AnUploadedTextureLetsItsPixelsGoAndANewRendererDrawsItTheSame) {
    const std::vector<uint8_t>& quadrants = kQuadrants;
    int made = 0;
    auto sourced = sourcedQuadrants(made);
    auto byHand = make<Texture>("by hand", 2, 2);
    byHand->pixels = quadrants;
    DrawList list;
    list.add(quad(0, 0, 32, 64, {255, 255, 255, 255}, sourced.get()));
    list.add(quad(32, 0, 64, 64, {255, 255, 255, 255}, byHand.get()));
    const Image first = draw(list);
    draw(list);
    EXPECT_TRUE(sourced->pixels.empty()) << "GL holds the only copy";
    EXPECT_EQ(made, 1) << "made once for the upload, not every frame";
    EXPECT_EQ(byHand->pixels, quadrants) << "pixels with no source stay";

    // A new renderer (a new context, another offscreen target) must upload again.
    gl->bind();
    renderer.reset();
    std::string error;
    renderer = Gles2Renderer::create(error);
    ASSERT_TRUE(renderer) << error;
    const Image again = draw(list);
    EXPECT_EQ(made, 2);
    const ImageDiff diff = compareImages(first, again, 0);
    EXPECT_TRUE(diff.sameSize && diff.differing == 0) << describeDiff(diff);
    // Not blank either time: the quadrants' corners where they belong.
    expectNear(at(again, 8, 16), {255, 0, 0, 255}, 16);
    expectNear(at(again, 56, 48), {255, 255, 255, 255}, 16);
}

// The web hands the renderer pictures the browser decoded: the backend puts them into the
// bound texture itself, once; a failed direct upload, and any later upload, go through the
// pixels.
TEST_F(RenderGles2Test, ADirectUploadNeedsNoPixelsAndAFailedOneFallsBackToThem) {
    DrawList reference;
    auto byHand = make<Texture>("by hand", 2, 2);
    byHand->pixels = kQuadrants;
    reference.add(quad(0, 0, 64, 64, {255, 255, 255, 255}, byHand.get()));
    const Image expected = draw(reference);
    struct Case {
        const char* what;
        bool succeeds;
        int madeByTheSource;
    };
    const Case cases[] = {
        {"direct upload", true, 0},
        {"failed direct upload", false, 1},
    };
    for (const Case& c : cases) {
        int made = 0, direct = 0;
        auto texture = sourcedQuadrants(made);
        texture->setDirectUpload([&, c](Texture& t) {
            ++direct;
            if (!c.succeeds) return false;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.getWidth(), t.getHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE, kQuadrants.data());
            return true;
        });
        DrawList list;
        list.add(quad(0, 0, 64, 64, {255, 255, 255, 255}, texture.get()));
        const ImageDiff diff = compareImages(expected, draw(list), 0);
        EXPECT_TRUE(diff.sameSize && diff.differing == 0) << c.what << ": " << describeDiff(diff);
        EXPECT_EQ(direct, 1) << c.what;
        EXPECT_EQ(made, c.madeByTheSource) << c.what;
        EXPECT_FALSE(texture->hasDirectUpload()) << c.what << ": tried once";

        // Uploaded again (the content changed): from the pixels, the direct upload was once.
        texture->markContentChanged();
        const ImageDiff again = compareImages(expected, draw(list), 0);
        EXPECT_TRUE(again.sameSize && again.differing == 0) << c.what << ": " << describeDiff(again);
        EXPECT_EQ(direct, 1) << c.what;
        EXPECT_EQ(made, c.madeByTheSource + 1) << c.what;
    }
}

// A browser may drop WebGL's context at any time. The renderer of the lost context lets go
// of its GL objects without a GL call: its names may already belong to the new context's
// objects, which a delete would destroy.
TEST_F(RenderGles2Test, ARendererOfALostContextLetsGoWithoutTouchingTheNewOne) {
    int made = 0;
    auto sourced = sourcedQuadrants(made);
    DrawList list;
    list.add(quad(0, 0, 64, 64, {255, 255, 255, 255}, sourced.get()));
    const Image first = draw(list);

    // The context comes back as a new one, with a renderer of its own.
    std::string error;
    std::unique_ptr<OffscreenGl> restored = OffscreenGl::create(kSide, kSide, "render-test-restored", error);
    ASSERT_TRUE(restored) << error;
    restored->bind();
    std::unique_ptr<Gles2Renderer> lost = std::move(renderer);
    lost->forgetLostContext();
    EXPECT_EQ(lost->residentTextures(), 0u);
    EXPECT_EQ(sourced->backendHandle, 0u);
    renderer = Gles2Renderer::create(error);
    ASSERT_TRUE(renderer) << error;
    const auto drawRestored = [&] {
        renderer->clearTarget(kSide, kSide);
        renderer->render(list, {0, 0, kSide, kSide, Rect(0, 0, kSide, kSide)});
        return restored->readPixels();
    };
    drawRestored();
    lost.reset();  // with the new context current
    const Image again = drawRestored();
    EXPECT_EQ(made, 2) << "uploaded again from its source";
    const ImageDiff diff = compareImages(first, again, 0);
    EXPECT_TRUE(diff.sameSize && diff.differing == 0) << describeDiff(diff);
    renderer.reset();
    gl->bind();
}

}  // namespace

TEST_F(RenderGles2Test, ClippedQuadsShowOnlyInsideTheirClipRectangle) {
    DrawList list;
    Quad q = quad(8, 8, 56, 56, {0, 255, 0, 255});
    q.clipped = true;
    q.clip = Rect(16, 16, 16, 16);
    list.add(q);
    list.add(quad(40, 40, 48, 48, {0, 0, 255, 255}));  // after the clipped run: drawn whole
    const Image image = draw(list);
    expectNear(at(image, 24, 64 - 24), {0, 255, 0, 255});
    expectNear(at(image, 12, 64 - 12), kBackground);
    expectNear(at(image, 50, 64 - 50), kBackground);
    expectNear(at(image, 44, 64 - 44), {0, 0, 255, 255});
}

// Random overlapping, turned and clipped quads of three textures with alpha: the merged runs
// paint exactly what one call a quad in list order paints, at one, three quarters and half a
// pixel a design unit.
TEST_F(RenderGles2Test, MergedRunsPaintTheSamePixelsAsDrawingInListOrder) {
    std::mt19937 random(11);
    auto byte = [&](int lo) { return static_cast<uint8_t>(lo + static_cast<int>(random() % static_cast<unsigned>(256 - lo))); };
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<Ref<Texture>> textures;
    for (const char* name : {"a", "b", "c"}) {
        auto t = make<Texture>(name, 2, 2);
        for (int i = 0; i < 4; ++i) t->pixels.insert(t->pixels.end(), {byte(0), byte(0), byte(0), byte(60)});
        textures.push_back(t);
    }
    const BlendFunc blends[] = {kBlendAlpha, kBlendAlpha, kBlendAlpha, kBlendAdditive, {BlendFactor::OneMinusDstColor, BlendFactor::One}};
    DrawList list;
    for (int i = 0; i < 120; ++i) {
        const size_t pick = random() % 4;
        Texture* texture = pick < 3 ? textures[pick].get() : nullptr;
        const float cx = uniform(0, 64), cy = uniform(0, 64), hw = uniform(0.5f, 5), hh = uniform(0.5f, 5);
        const float turn = random() % 4 == 0 ? uniform(0, 3.1416f) : 0, c = std::cos(turn), s = std::sin(turn);
        Quad q;
        q.texture = texture;
        q.blend = blends[random() % 5];
        const float xs[4] = {-hw, hw, -hw, hw}, ys[4] = {-hh, -hh, hh, hh}, us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
        const Rgba tint{byte(0), byte(0), byte(0), byte(40)};
        for (size_t k = 0; k < 4; ++k)
            q.corners[k] = Vertex{cx + xs[k] * c - ys[k] * s, cy + xs[k] * s + ys[k] * c, us[k], vs[k], tint.r, tint.g, tint.b, tint.a};
        if (random() % 5 == 0) {
            q.clipped = true;
            q.clip = Rect(10, 12, 40, 30.5f);
        }
        list.add(q);
    }
    DrawPlan inListOrder;
    for (size_t i = 0; i < list.size(); ++i) {
        const Quad& q = list.quads()[i];
        inListOrder.order.push_back(i);
        inListOrder.runs.push_back({i, 1, q.texture, q.blend, q.clipped, q.clip});
    }
    for (const int side : {64, 48, 32}) {
        SCOPED_TRACE(side);
        const Viewport vp{0, 0, side, side, Rect(0, 0, 64, 64)};
        gl->bind();
        renderer->clearTarget(kSide, kSide);
        renderer->render(list, vp);
        const size_t calls = renderer->drawCallsLastFrame();
        const Image merged = gl->readPixels();
        renderer->clearTarget(kSide, kSide);
        renderer->renderPlan(list, inListOrder, vp);
        EXPECT_EQ(renderer->drawCallsLastFrame(), list.size());
        const Image ordered = gl->readPixels();
        EXPECT_LT(calls, list.size() / 2) << "the runs hardly merged: the comparison proves little";
        ASSERT_EQ(merged.rgba.size(), ordered.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < merged.rgba.size(); i += 4)
            if (!std::equal(&merged.rgba[i], &merged.rgba[i + 4], &ordered.rgba[i])) ++differing;
        EXPECT_EQ(differing, 0u) << "pixels differ between the merged runs and list order";
    }
}

namespace {

// The frame loop's gate on real pixels: after every frame, gated or not, the target holds
// exactly what drawing that frame in full gives; frames equal to the presented one are
// skipped; a texture whose content changed under the same quads is drawn with the new
// content.
TEST_F(RenderGles2Test, SkippedFramesLeaveExactlyThePixelsOfDrawingThem) {
    auto picture = make<Texture>("picture", 2, 2);
    picture->pixels.assign(2 * 2 * 4, 255);
    auto frameWith = [&](float x, Rgba c) {
        DrawList list;
        list.add(quad(0, 0, 40, 40, {255, 255, 255, 255}, picture.get()));
        list.add(quad(x, 10, x + 20, 30, c));
        return list;
    };
    const Viewport vp{0, 0, kSide, kSide, Rect(0, 0, kSide, kSide)};
    struct Step {
        const char* what;
        DrawList list;
        bool drawn;
        std::function<void()> before = [] {};
    };
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    std::vector<Step> steps;
    steps.push_back({"first frame", frameWith(30, red), true});
    steps.push_back({"unchanged", frameWith(30, red), false});
    steps.push_back({"unchanged again", frameWith(30, red), false});
    steps.push_back({"moved", frameWith(31, red), true});
    steps.push_back({"recoloured", frameWith(31, blue), true});
    steps.push_back({"picture redrawn", frameWith(31, blue), true, [&] {
                         picture->pixels.assign(2 * 2 * 4, 0);
                         for (size_t i = 1; i < picture->pixels.size(); i += 4) picture->pixels[i] = 255;  // green
                         for (size_t i = 3; i < picture->pixels.size(); i += 4) picture->pixels[i] = 255;
                         picture->markContentChanged();
                     }});
    steps.push_back({"unchanged after the redraw", frameWith(31, blue), false});
    PresentGate gate;
    FrameSignature signature;
    for (Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        gl->bind();
        signature.clear();
        signature.setTarget(kSide, kSide);
        signature.addPass(step.list, vp);
        const bool drawn = gate.mustDraw(signature);
        EXPECT_EQ(drawn, step.drawn);
        if (drawn) {
            renderer->clearTarget(kSide, kSide);
            renderer->render(step.list, vp);
        }
        const Image shown = gl->readPixels();
        const Image full = draw(step.list, vp);
        const ImageDiff diff = compareImages(full, shown, 0);
        EXPECT_TRUE(diff.sameSize && diff.differing == 0) << describeDiff(diff);
    }
    // The redrawn picture is on screen, not its first upload.
    expectNear(at(gl->readPixels(), 5, kSide - 5), {0, 255, 0, 255});
}

}  // namespace

TEST_F(RenderGles2Test, APreparedListIsUploadedAheadAndThenDrawsExactlyAsWithout) {
    std::atomic<int> made{0};
    auto ahead = make<Texture>("decoded ahead", 2, 2);
    ahead->setThreadSafePixelSource([&made](Texture& t) {
        ++made;
        t.pixels = kQuadrants;
    });
    // A source that gives nothing must not keep the list from being ready.
    auto broken = make<Texture>("broken", 2, 2);
    broken->setThreadSafePixelSource([](Texture&) {});
    auto byHand = make<Texture>("by hand", 2, 2);
    byHand->pixels = kQuadrants;
    const auto listWith = [&](Texture* picture) {
        DrawList list;
        list.add(quad(0, 0, 64, 64, {200, 40, 0, 255}));
        list.add(quad(8, 8, 40, 40, {255, 255, 255, 255}, picture));
        list.add(quad(24, 24, 56, 56, {255, 255, 255, 200}, picture, kBlendAdditive));
        list.add(quad(0, 0, 4, 4, {255, 255, 255, 255}, broken.get()));
        return list;
    };
    const Image unprepared = draw(listWith(byHand.get()));

    const DrawList list = listWith(ahead.get());
    gl->bind();
    EXPECT_FALSE(renderer->prepare(list)) << "the first call starts the decoding and waits for nothing";
    int calls = 1;
    while (!renderer->prepare(list)) {
        ASSERT_LT(++calls, 20000) << "the list never became ready";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(renderer->isResident(ahead.get()));
    EXPECT_TRUE(ahead->pixels.empty()) << "uploaded, its pixels were let go";
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(renderer->prepare(list)) << "ready stays ready";
    // The pixel the warm-up drew is cleared like the rest.
    const Image prepared = draw(list);
    EXPECT_EQ(prepared.rgba, unprepared.rgba);
    EXPECT_EQ(made, 1) << "drawn from the upload, not decoded again";
}
