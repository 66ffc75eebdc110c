// The promotion slots of the result card and background fitting.
#include <gmock/gmock.h>

#include "Classes/GameEngine.h"
#include "game_scene_fixture.h"

using namespace engine;
using ::testing::ElementsAre;

// Checks the result card's promotion slots through the real scene and the background fitting on
// bare nodes. SetUp() swaps in a recording opener, so a tap leaves its address in urls, while
// hostCalls collects the logged events.
class GameEngineTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        urls = std::make_shared<RecordingUrlOpener>();
        Services::instance().setUrlOpener(urls);
    }
    std::shared_ptr<RecordingUrlOpener> urls;
};

TEST_F(GameEngineTest, PromotionSlotsAnimateAndTheirTapsCountAnEventAndOpenAPage) {
    start();
    stopTurnDriver();
    // Each slot's picture steps through its own animation.
    for (int i = 1; i <= 4; ++i) {
        auto* slot = dynamic_cast<Sprite*>(GameScene::findNode(scene->resultLayer, "aniad_" + std::to_string(i)));
        ASSERT_NE(slot, nullptr);
        // Copied before time moves on, to compare with the name five frames later.
        const std::string first = slot->getSpriteFrameName();
        frames(5);
        EXPECT_NE(slot->getSpriteFrameName(), first) << "slot " << i;
        EXPECT_THAT(slot->getSpriteFrameName(), testing::StartsWith(GameEngine::getInstance()->neiTuiNames[static_cast<size_t>(i - 1)]));
    }
    scene->resultLayer->setVisible(true);
    scene->resultTimeline->play(0, 270, false);
    // Runs the card's timeline to its last frame before the buttons are tapped.
    frames(270);
    // Drops the calls made so far, leaving just those of the two taps.
    hostCalls.clear();
    ASSERT_TRUE(tapOnScreen("btn_aniad_1"));
    ASSERT_TRUE(tapOnScreen("btn_aniad_3"));
    EXPECT_THAT(hostCalls, ElementsAre("logUmengEvent inner_ad_click_fenmoor99_1", "logUmengEvent inner_ad_click_fenmoor99_2"));
    ASSERT_EQ(urls->urls.size(), 2u);
    EXPECT_EQ(urls->urls[0], urls->urls[1]) << "slots 0 and 2 promote the same game";
    EXPECT_EQ(urls->urls[0], GameEngine::getInstance()->getNeiTuiUrl(0));
}

TEST_F(GameEngineTest, BackgroundsAreFittedToCoverTheScreenAtOnePointTwo) {
    // Frame and design size are both 9:16, so the visible area is exactly 720 x 1280.
    Director::instance().view().setFrameSize(Size(1080, 1920));
    Director::instance().view().setDesignResolution(Size(720, 1280), ResolutionPolicy::FixedHeight);
    struct Case {
        Size content, fitted;
    };
    const Case cases[] = {
        {Size(720, 1560), Size(720, 1560)},   // narrower than the screen: fitted to its width
        {Size(1440, 1280), Size(1440, 1280)}, // wider: fitted to its height
        {Size(360, 640), Size(720, 1280)},    // the screen's own shape
        {Size(100, 50), Size(2560, 1280)},
    };
    // The content's shape picks the side to fit. 100 x 50 is wider than the screen, so its height
    // grows to 1280, a factor of 25.6, and its width to 2560.
    for (const Case& c : cases) {
        auto node = Node::create();
        node->setContentSize(c.content);
        GameEngine::adaptBg(node.get());
        EXPECT_EQ(node->getContentSize(), c.fitted) << c.content.width << " x " << c.content.height;
        // The 1.2 is in the node's scale, not in its content size: a fitted 720 x 1280 covers 864
        // x 1536.
        EXPECT_FLOAT_EQ(node->getScaleX(), 1.2f);
        EXPECT_FLOAT_EQ(node->getScaleY(), 1.2f);
    }
    GameEngine::adaptBg(nullptr);  // no node, nothing to do
}
