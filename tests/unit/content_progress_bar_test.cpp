// Progress bars: the picture shown up to the percentage, for plain, trimmed and rotated
// atlas frames, from either side.
#include "content_fixture.h"
#include "engine/content/progress_bar.h"

using namespace engine;

// Checks which part of a picture a progress bar draws, through the corners and texture coordinates
// of its quads. barWith puts a frame into the shared SpriteFrameCache and creates the bar by that
// frame's name; the test sets percent and direction, and quadsOf builds a fresh draw list to
// inspect. Corner 0 is the lower left and corner 3 the upper right.
class ContentProgressBarTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // At 100 by 100, a texture coordinate is simply the pixel divided by 100, and no image
        // file is needed.
        texture = make<Texture>("atlas", 100, 100);
    }
    std::vector<Quad> quadsOf(Node* n) {
        DrawList list;
        buildDrawList(n, list);
        return list.quads();
    }
    Ref<ProgressBar> barWith(Ref<SpriteFrame> frame) {
        // Must come before create, which is given only the name and finds the frame in the cache.
        SpriteFrameCache::instance().add(frame);
        Ref<ProgressBar> bar = ProgressBar::create(frame->getName());
        // With the anchor at the corner, the drawn x starts at 0 and equals the distance along the
        // bar.
        bar->setAnchorPoint({0, 0});
        return bar;
    }
    Ref<Texture> texture;
};

TEST_F(ContentProgressBarTest, ThePictureIsShownUpToThePercentFromTheLeft) {
    Ref<ProgressBar> bar = barWith(make<SpriteFrame>("bar.png", texture, Rect(10, 20, 40, 8)));
    EXPECT_EQ(bar->getContentSize(), Size(40, 8));
    struct Case {
        float percent;
        size_t quads;
        float right;  // the drawn quad's right edge, node space
        float u1;     // and its right texture coordinate
    } cases[] = {{0, 0, 0, 0}, {25, 1, 10, 0.2f}, {50, 1, 20, 0.3f}, {100, 1, 40, 0.5f}, {150, 1, 40, 0.5f}, {-5, 0, 0, 0}};
    for (auto& c : cases) {
        bar->setPercent(c.percent);
        EXPECT_EQ(bar->getPercent(), std::clamp(c.percent, 0.0f, 100.0f));
        const auto quads = quadsOf(bar.get());
        ASSERT_EQ(quads.size(), c.quads) << c.percent;
        if (!c.quads) continue;
        const Quad& q = quads[0];
        EXPECT_FLOAT_EQ(q.corners[0].x, 0) << c.percent;
        EXPECT_FLOAT_EQ(q.corners[3].x, c.right) << c.percent;
        EXPECT_FLOAT_EQ(q.corners[3].y, 8) << c.percent;
        EXPECT_FLOAT_EQ(q.corners[0].u, 0.1f) << c.percent;
        EXPECT_FLOAT_EQ(q.corners[3].u, c.u1) << c.percent;
    }
}

TEST_F(ContentProgressBarTest, FromTheRightTheLeftPartIsCut) {
    Ref<ProgressBar> bar = barWith(make<SpriteFrame>("bar.png", texture, Rect(10, 20, 40, 8)));
    bar->setDirection(ProgressBar::Direction::RightToLeft);
    bar->setPercent(25);
    const auto quads = quadsOf(bar.get());
    ASSERT_EQ(quads.size(), 1u);
    // A quarter of 40 is 10, so x 30 to 40 stays, read from pixels 40 to 50 of the image. The
    // picture is cut, not shifted or squeezed.
    EXPECT_FLOAT_EQ(quads[0].corners[0].x, 30);
    EXPECT_FLOAT_EQ(quads[0].corners[3].x, 40);
    EXPECT_FLOAT_EQ(quads[0].corners[0].u, 0.4f);
    EXPECT_FLOAT_EQ(quads[0].corners[3].u, 0.5f);
}

TEST_F(ContentProgressBarTest, ARotatedFrameIsCutAlongItsRowsInTheImage) {
    // 40 wide as drawn, lying 8 wide and 40 tall at (10, 20) in the image.
    Ref<ProgressBar> bar = barWith(make<SpriteFrame>("turned.png", texture, Rect(10, 20, 40, 8), true));
    bar->setPercent(50);
    const auto quads = quadsOf(bar.get());
    ASSERT_EQ(quads.size(), 1u);
    const Quad& q = quads[0];
    EXPECT_FLOAT_EQ(q.corners[3].x, 20);
    // Across the bar the image is read downwards from row 20, half of the 40 rows.
    EXPECT_FLOAT_EQ(q.corners[0].v, 0.2f);
    // Corner 1 is the lower right: half the bar ends at row 20 + 20 = 40. Corner 2 is the upper
    // left and reads column 10 + 8 = 18, so the bar's height runs across the image.
    EXPECT_FLOAT_EQ(q.corners[1].v, 0.4f);
    EXPECT_FLOAT_EQ(q.corners[0].u, 0.1f);
    EXPECT_FLOAT_EQ(q.corners[2].u, 0.18f);
}

TEST_F(ContentProgressBarTest, ATrimmedFrameShowsNothingUntilThePercentReachesItsPixels) {
    // 20 wide trimmed to 10, sitting 5 from the left of its original 20 x 8.
    Ref<ProgressBar> bar = barWith(make<SpriteFrame>("trim.png", texture, Rect(0, 0, 10, 8), false, Vec2(0, 0), Size(20, 8)));
    // The percentage applies to the original 20, not to the trimmed 10: 20 percent reaches x 4,
    // short of the pixels that begin at 5.
    bar->setPercent(20);
    EXPECT_TRUE(quadsOf(bar.get()).empty());
    bar->setPercent(50);
    const auto quads = quadsOf(bar.get());
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].corners[0].x, 5);
    EXPECT_FLOAT_EQ(quads[0].corners[3].x, 10);
    // At 50 percent the cut is at x 10, so 5 of the 10 trimmed pixels show, and u ends at 5 / 100.
    EXPECT_FLOAT_EQ(quads[0].corners[3].u, 0.05f);
}

TEST_F(ContentProgressBarTest, AnImageFileWorksAsWellAsAFrameAndAMissingOneIsSaid) {
    put("bar.png", content_test::solidPng(30, 6));
    // This test adds no frame of that name to the cache, so the name has to be resolved as an
    // image file.
    Ref<ProgressBar> bar = ProgressBar::create("bar.png");
    EXPECT_EQ(bar->getContentSize(), Size(30, 6));
    EXPECT_FALSE(bar->loadTexture("nothing.png"));
    EXPECT_EQ(logs.count({"nothing.png"}), 1) << logs.text();
    EXPECT_TRUE(quadsOf(bar.get()).empty());
}
