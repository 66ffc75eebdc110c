// Fitting the design area into a window and mapping mouse points back to design coordinates.
#include <gtest/gtest.h>

#include "engine/render/viewport_fit.h"
#include "engine/view.h"

using namespace engine;

namespace {

TEST(RenderViewportTest, TheAreaKeepsItsShapeCentredWithBars) {
    struct Case {
        int w, h;
        Viewport expected;
    };
    const Rect area(0, 0, 720, 1280);
    const Case cases[] = {
        {720, 1280, {0, 0, 720, 1280, area}},
        {360, 640, {0, 0, 360, 640, area}},
        {1000, 1280, {140, 0, 720, 1280, area}},  // too wide: bars left and right
        {720, 1480, {0, 100, 720, 1280, area}},   // too tall: bars above and below
    };
    for (const Case& k : cases) {
        const Viewport v = fitViewport(k.w, k.h, area);
        EXPECT_EQ(v.x, k.expected.x) << k.w << " x " << k.h;
        EXPECT_EQ(v.y, k.expected.y) << k.w << " x " << k.h;
        EXPECT_EQ(v.width, k.expected.width) << k.w << " x " << k.h;
        EXPECT_EQ(v.height, k.expected.height) << k.w << " x " << k.h;
    }
}

TEST(RenderViewportTest, WindowPointsReachDesignCoordinatesOnHiDpiAndWithBars) {
    // A window of 500 x 640 units on a screen of 2 pixels a unit: 1000 x 1280 pixels, the
    // 720 x 1280 area in the middle with 140-pixel bars.
    const Size window(500, 640), drawable(1000, 1280);
    const Viewport vp = fitViewport(1000, 1280, Rect(0, 0, 720, 1280));
    View view;
    view.setFrameSize(Size(static_cast<float>(vp.width), static_cast<float>(vp.height)));
    view.setDesignResolution(Size(720, 1280), ResolutionPolicy::FixedHeight);
    struct Case {
        Vec2 windowPoint, design;
    };
    const Case cases[] = {
        {{70, 640}, {0, 0}},       // the area's bottom-left corner
        {{430, 0}, {720, 1280}},   // its top-right corner
        {{250, 320}, {360, 640}},  // the middle
    };
    for (const Case& k : cases) {
        const Vec2 pixel = windowToDrawable(k.windowPoint, window, drawable);
        const Vec2 design = view.frameToDesign(drawableToViewportFrame(pixel, vp, static_cast<int>(drawable.height)));
        EXPECT_NEAR(design.x, k.design.x, 1e-3) << k.windowPoint.x << ", " << k.windowPoint.y;
        EXPECT_NEAR(design.y, k.design.y, 1e-3) << k.windowPoint.x << ", " << k.windowPoint.y;
    }
}

}  // namespace
