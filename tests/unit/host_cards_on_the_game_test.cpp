// The simulated host's cards and toast laid over the real game: with the game's fonts and
// layouts loaded, the parts of a card keep apart and the toast leaves the result layer's
// promotion slots free.
#include <cstdio>

#include "game_scene_fixture.h"
#include "host/DesktopHost.h"

using namespace engine;

namespace {

bool overlap(const Rect& a, const Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width && a.origin.y < b.origin.y + b.size.height &&
           b.origin.y < a.origin.y + a.size.height;
}

Rect worldRect(Node* node) {
    const Vec2 low = node->convertToWorldSpace(Vec2(0, 0));
    const Size s = node->getContentSize();
    const Vec2 high = node->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(Vec2(std::min(low.x, high.x), std::min(low.y, high.y)), Size(std::abs(high.x - low.x), std::abs(high.y - low.y)));
}

}  // namespace

class HostCardsOnTheGameTest : public GameSceneTest {
protected:
    std::unique_ptr<DesktopHost> makeHost() {
        DesktopHost::Options o;
        o.copyToClipboard = [](const std::string&) { return true; };
        auto made = std::make_unique<DesktopHost>(o);
        const View& view = Director::instance().view();
        made->layOut(view.getVisibleOrigin(), view.getVisibleSize());
        return made;
    }
};

TEST_F(HostCardsOnTheGameTest, TheCloseButtonLeavesTheTitleWhole) {
    auto cards = makeHost();
    struct Case {
        const char* what;
        void (*open)(DesktopHost&);
        double seconds;
    };
    const Case cases[] = {
        {"interstitial", [](DesktopHost& h) { h.showGameOverAd(); }, 3.5},
        {"rewarded video", [](DesktopHost& h) { h.showRewarded(); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open(*cards);
        cards->update(c.seconds);
        ASSERT_TRUE(cards->mayClose());
        const Rect title = cards->titleRect();
        ASSERT_GT(title.size.width, 100) << "the title's text was laid out";
        EXPECT_FALSE(overlap(title, cards->closeButtonRect()));
        EXPECT_FALSE(overlap(cards->clickAreaRect(), cards->closeButtonRect()));
        const Rect close = cards->closeButtonRect();
        cards->pointerDown(close.origin + Vec2(5, 5));
        cards->pointerUp(close.origin + Vec2(5, 5));
        ASSERT_EQ(cards->card(), SimulatedHost::Card::None);
    }
}

TEST_F(HostCardsOnTheGameTest, TheShareToastLeavesThePromotionSlotsFree) {
    start();
    scene->gameState = Over;
    scene->realOver(true);
    for (int i = 0; i < 60 * 10; ++i) Director::instance().step(1.0 / 60);  // the card and its slots are in
    auto cards = makeHost();
    cards->share(60, "");
    ASSERT_FALSE(cards->toast().empty());
    int slots = 0;
    for (int i = 1; i <= 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "btn_aniad_%d", i);
        Node* slot = GameScene::findNode(scene.get(), name);
        if (!slot) continue;
        ++slots;
        EXPECT_FALSE(overlap(cards->toastRect(), worldRect(slot))) << name;
    }
    EXPECT_GE(slots, 3);
}
