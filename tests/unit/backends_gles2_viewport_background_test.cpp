// The GLES2 renderer fills a viewport that is part of the target with its background, every
// pixel exact and nothing outside, without a scissored clear: Mesa turns one into a draw of its
// own whose shaders it must compile, the hitch of the frame in which the banner first narrows
// the game's viewport. Skipped where no GL context can be made.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "engine/backends/gl_offscreen.h"
#include "engine/backends/gles2_renderer.h"

using namespace engine;

namespace {
int scissoredClears = 0;
}  // namespace

// Found before the GL library's by every call in this test binary: counts the clears made
// while the scissor test is on, then clears as GL does.
extern "C" void glClear(GLbitfield mask) {
    using Clear = void (*)(GLbitfield);
    static const auto real = reinterpret_cast<Clear>(dlsym(RTLD_NEXT, "glClear"));
    if (glIsEnabled(GL_SCISSOR_TEST)) ++scissoredClears;
    real(mask);
}

namespace {

constexpr int kSide = 48;

TEST(RenderGles2ViewportBackground, EveryPixelOfTheViewportAndNoneOutsideWithoutAScissoredClear) {
    std::string error;
    auto gl = OffscreenGl::create(kSide, kSide, "viewport-background-test", error);
    if (!gl) GTEST_SKIP() << error;
    gl->bind();
    auto renderer = Gles2Renderer::create(error);
    ASSERT_TRUE(renderer) << error;

    struct Case {
        const char* what;
        Viewport viewport;
    };
    const Case cases[] = {
        {"the whole target", {0, 0, kSide, kSide, Rect(0, 0, kSide, kSide)}},
        {"the lower-left quarter", {0, 0, kSide / 2, kSide / 2, Rect(0, 0, 100, 100)}},
        {"an odd strip off every edge, as beside a banner", {5, 9, 37, 21, Rect(-30, 40, 720, 410)}},
        {"one pixel in the top-right corner", {kSide - 1, kSide - 1, 1, 1, Rect(0, 0, 1, 1)}},
    };
    // A quad far outside the design area: nothing of it shows, but the list is drawn.
    DrawList outside;
    Quad far;
    for (size_t i = 0; i < 4; ++i) far.corners[i] = Vertex{5000.0f + static_cast<float>(i % 2), 5000.0f + static_cast<float>(i / 2), 0, 0, 255, 0, 0, 255};
    outside.add(far);
    const DrawList empty;
    const DrawList* const lists[] = {&empty, &outside};
    for (const Case& k : cases) {
        for (const DrawList* list : lists) {
            SCOPED_TRACE(std::string(k.what) + (list == &outside ? ", a list drawn" : ", an empty list"));
            scissoredClears = 0;
            renderer->clearTarget(kSide, kSide);
            renderer->render(*list, k.viewport);
            const Image image = gl->readPixels();
            EXPECT_EQ(scissoredClears, 0);
            int wrong = 0;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const int up = kSide - 1 - y;  // GL counts rows from the bottom
                    const bool inside = x >= k.viewport.x && x < k.viewport.x + k.viewport.width && up >= k.viewport.y &&
                                        up < k.viewport.y + k.viewport.height;
                    const Rgba want = inside ? kBackground : Rgba{0, 0, 0, 255};
                    const size_t i = (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
                    const Rgba got{image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
                    if (got.r != want.r || got.g != want.g || got.b != want.b || got.a != want.a) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    renderer.reset();
}

}  // namespace
