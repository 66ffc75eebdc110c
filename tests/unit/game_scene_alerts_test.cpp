// Alerts floating up over the board, and where the rating request sends the player.
#include <gmock/gmock.h>

#include "engine/content/text_label.h"
#include "game_scene_fixture.h"

using namespace engine;
using ::testing::ElementsAre;

// Drives a started scene and reads back the alert labels among its children and what rate() sends
// out. SetUp swaps in a recording opener once the base fixture is up, so opened pages land in urls
// while calls to the host land in hostCalls. Motion is checked by stepping whole frames, and the
// platform is switched between two calls on the same scene.
class AlertsTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        urls = std::make_shared<RecordingUrlOpener>();
        Services::instance().setUrlOpener(urls);
    }
    bool called(const std::string& call) const { return std::find(hostCalls.begin(), hostCalls.end(), call) != hostCalls.end(); }
    std::shared_ptr<RecordingUrlOpener> urls;
};

TEST_F(AlertsTest, AlertsRiseOneHundredAndVanishAfterSixTenths) {
    start();
    std::vector<std::string> seen;
    scene->alertObserver = [&](const std::string& t) { seen.push_back(t); };
    auto alerts = [&] {
        std::vector<TextLabel*> out;
        for (auto& c : scene->getChildren())
            if (auto* l = dynamic_cast<TextLabel*>(c.get()); l && c->getLocalZOrder() == 1000) out.push_back(l);
        return out;
    };
    const size_t before = alerts().size();
    for (const char* text : {"No move history", "No ad loaded", ""}) scene->showAlertText(text);
    ASSERT_EQ(alerts().size(), before + 3);
    const Vec2 centre = Director::instance().view().getVisibleOrigin() +
                        Vec2(Director::instance().view().getVisibleSize().width / 2, Director::instance().view().getVisibleSize().height / 2);
    EXPECT_EQ(alerts().back()->getPosition(), centre);
    EXPECT_FLOAT_EQ(alerts().back()->getFontSize(), 40);
    frames(35);
    ASSERT_EQ(alerts().size(), before + 3);
    // At 60 frames a second 0.6 s is 36 frames, so after 35 the label has risen 100 x 35 / 36,
    // about 97.2 units. The next frame ends the rise and removes it.
    EXPECT_NEAR(alerts().back()->getPositionY(), centre.y + 100 * 35 / 36.0f, 0.5f);
    frames(1);
    EXPECT_EQ(alerts().size(), before) << "each removes itself after 0.6 s";
    EXPECT_THAT(seen, ElementsAre("No move history", "No ad loaded", ""));
}

TEST_F(AlertsTest, RatingOpensTheStorePageOnThePhoneAndAsksTheHostElsewhere) {
    start();
    Services::instance().setPlatform(std::make_shared<FixedPlatform>(Platform::Android));
    scene->rate();
    EXPECT_THAT(urls->urls, ElementsAre(gameStorePage()));
    EXPECT_FALSE(called("rate"));
    // The opener's list is not emptied between the two halves, so the second call shows as a count
    // of 2.
    Services::instance().setPlatform(std::make_shared<FixedPlatform>(Platform::Linux));
    scene->rate();
    EXPECT_TRUE(called("rate"));
    EXPECT_EQ(urls->urls.size(), 2u) << "the desktop host opens the same page";
}

// An alert longer than the screen (a failed save names its cause) shrinks to fit inside it;
// a short one keeps its size.
TEST_F(AlertsTest, ALongAlertFitsTheVisibleWidth) {
    start();
    const float visible = Director::instance().view().getVisibleSize().width;
    struct Case {
        std::string text;
        bool shrinks;
    };
    const Case cases[] = {{"No move history", false}, {"Progress can't be saved: No space left on device", true}};
    for (const Case& c : cases) {
        scene->showAlertText(c.text);
        TextLabel* shown = nullptr;
        for (auto& child : scene->getChildren())
            if (auto* l = dynamic_cast<TextLabel*>(child.get()); l && child->getLocalZOrder() == 1000) shown = l;
        ASSERT_NE(shown, nullptr);
        EXPECT_LE(shown->getContentSize().width, visible - 2 * 24 + 0.5f) << c.text;
        EXPECT_EQ(shown->getContentSize().width < shown->getFitWidth() - 1, !c.shrinks) << c.text;
    }
}
