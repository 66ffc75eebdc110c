// The portrait policy choice and the view it sets up.
#include <gtest/gtest.h>

#include "engine/view.h"

using namespace engine;

// Checks which resolution policy a portrait frame gets for a 720x1280 design and what size becomes
// visible, then sets up a View with one of those frames to check its scale and its mapping from
// frame to design points.
TEST(ViewTest, PortraitPolicyChoice) {
    struct Case {
        Size frame;
        ResolutionPolicy policy;
        Size visible;
    };
    // The fixed side sets the scale: 1080 / 720 = 1.5 and 2340 / 1.5 = 1560; for the tablet 2048 /
    // 1280 = 1.6 and 1536 / 1.6 = 960.
    const Case cases[] = {
        {{1080, 1920}, ResolutionPolicy::FixedHeight, {720, 1280}},  // exactly 16:9
        {{1080, 2340}, ResolutionPolicy::FixedWidth, {720, 1560}},
        {{1536, 2048}, ResolutionPolicy::FixedHeight, {960, 1280}},  // a wide tablet
        {{1000, 2001}, ResolutionPolicy::FixedWidth, {720, 1441}},   // 1440.72 rounded up
    };
    for (auto& c : cases) {
        PolicyChoice choice = choosePortraitPolicy(c.frame, {720, 1280});
        EXPECT_EQ(choice.policy, c.policy) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(choice.designSize, c.visible) << c.frame.width << "x" << c.frame.height;
    }
    View view;
    view.setFrameSize({1080, 2340});
    view.setDesignResolution({720, 1280}, ResolutionPolicy::FixedWidth);
    EXPECT_EQ(view.getVisibleSize(), Size(720, 1560));
    EXPECT_FLOAT_EQ(view.getScaleX(), 1.5f);
    // Frame y runs down and design y runs up, so 0 maps to the full height 1560, while x is 540 /
    // 1.5 = 360.
    const Vec2 p = view.frameToDesign({540, 0});  // top centre of the frame
    EXPECT_FLOAT_EQ(p.x, 360);
    EXPECT_FLOAT_EQ(p.y, 1560);
}
