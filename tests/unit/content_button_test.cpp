// Buttons: a tap is a touch that began on the button and ended on it while the button was
// shown and enabled; everything else is no tap. Pictures by frame name; swallowing.
#include "content_fixture.h"
#include "engine/content/button.h"
#include "engine/content/sprite_sheet.h"

using namespace engine;

// Sends touches through the scene's dispatcher and checks what the button makes of them: the
// events it reports, the taps it counts and the quad it draws. The button sits at (50, 50) inside
// a holder at (100, 200), so at first it covers x 136 to 164 and y 240 to 260 in the scene. The
// listeners from SetUp write to events and taps, which tests with several rounds reset before each
// one. A press keeps one touch id from touchBegan to touchEnded or touchCancelled.
class ContentButtonTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        putData("atlas_v3.plist", "ui.plist");
        // A plain picture will do, as the tests look at texture coordinates and not at pixels; its
        // width of 64 is the divisor in the drawing test.
        put("gray0.png", content_test::solidPng(64, 32));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with the
        // button still null.
        ASSERT_EQ(loadSpriteFrames("ui.plist"), 3u) << logs.text();
        holder = addNode();
        holder->setPosition(100, 200);
        // 28 x 20 (the frame's original size), centred on (100 + 50, 200 + 50) in the scene.
        button = Button::create("btn_head_voice.png");
        button->setPosition(50, 50);
        holder->addChild(button.get());
        button->addTouchEventListener([this](Button*, Button::TouchEvent e) { events.push_back(e); });
        button->addClickEventListener([this](Button*) { ++taps; });
    }
    TouchDispatcher& touch() { return director().touchDispatcher(); }
    using E = Button::TouchEvent;

    Ref<Node> holder;
    Ref<Button> button;
    std::vector<E> events;
    int taps = 0;
};

TEST_F(ContentButtonTest, ATouchReleasedOnTheButtonIsATap) {
    touch().touchBegan(1, {150, 250});
    EXPECT_TRUE(button->isHighlighted());
    touch().touchMoved(1, {152, 251});
    touch().touchEnded(1, {152, 251});
    EXPECT_EQ(events, (std::vector<E>{E::Began, E::Moved, E::Ended}));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ContentButtonTest, OnlyATouchThatBeginsAndEndsOnTheButtonTaps) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // began, moves..., ended
        std::vector<E> expected;
    } cases[] = {
        {"moved off and released outside", {{150, 250}, {200, 250}, {200, 250}}, {E::Began, E::Moved, E::Cancelled}},
        {"moved off and back", {{150, 250}, {200, 250}, {151, 249}, {151, 249}}, {E::Began, E::Moved, E::Moved, E::Ended}},
        {"began outside, ended inside", {{10, 10}, {150, 250}, {150, 250}}, {}},
        {"on the edge of the content", {{136, 240}, {164, 260}}, {E::Began, E::Ended}},
        {"just past the edge", {{135.5f, 250}, {135.5f, 250}}, {}},
    };
    for (auto& c : cases) {
        events.clear();
        taps = 0;
        touch().touchBegan(1, c.path.front());
        // Sends just the points between the first and the last: a path of four gives two moves, a
        // path of two gives none.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) touch().touchMoved(1, c.path[i]);
        touch().touchEnded(1, c.path.back());
        EXPECT_EQ(events, c.expected) << c.what;
        // The empty check must come first, since back() on an empty vector is undefined.
        EXPECT_EQ(taps, c.expected.empty() || c.expected.back() != E::Ended ? 0 : 1) << c.what;
    }
}

TEST_F(ContentButtonTest, NoTapWhileDisabledOrHidden) {
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<void()> after;
    } cases[] = {
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"hidden", [&] { button->setVisible(false); }, [&] { button->setVisible(true); }},
        {"hidden parent", [&] { holder->setVisible(false); }, [&] { holder->setVisible(true); }},
        {"not in the scene", [&] { holder->removeFromParent(); }, [&] { scene->addChild(holder.get()); }},
    };
    for (auto& c : cases) {
        events.clear();
        taps = 0;
        // The change is undone by after() below, because the next case uses the same button and
        // holder.
        c.before();
        touch().touchBegan(1, {150, 250});
        touch().touchEnded(1, {150, 250});
        EXPECT_TRUE(events.empty()) << c.what;
        EXPECT_EQ(taps, 0) << c.what;
        c.after();
        // And it taps again once enabled, shown or back in the scene.
        touch().touchBegan(1, {150, 250});
        touch().touchEnded(1, {150, 250});
        EXPECT_EQ(taps, 1) << c.what;
    }
}

TEST_F(ContentButtonTest, DisabledOrHiddenDuringThePressEndsInCancelled) {
    for (auto change : {std::function<void()>([&] { button->setEnabled(false); }), std::function<void()>([&] { holder->setVisible(false); })}) {
        events.clear();
        taps = 0;
        touch().touchBegan(1, {150, 250});
        change();
        touch().touchEnded(1, {150, 250});
        EXPECT_EQ(events, (std::vector<E>{E::Began, E::Cancelled}));
        EXPECT_EQ(taps, 0);
        button->setEnabled(true);
        holder->setVisible(true);
    }
}

TEST_F(ContentButtonTest, ACancelledTouchIsNoTap) {
    touch().touchBegan(1, {150, 250});
    touch().touchCancelled(1, {150, 250});
    EXPECT_EQ(events, (std::vector<E>{E::Began, E::Cancelled}));
    EXPECT_EQ(taps, 0);
}

TEST_F(ContentButtonTest, TheHitTestIsInTheButtonsOwnSpace) {
    holder->setScale(2);  // the button now covers 56 x 40 around (100 + 100, 200 + 100)
    // At scale 2 half the width is 28, so 27 to the right of the centre x = 200 is inside and 29
    // is outside.
    EXPECT_TRUE(button->hitTest({200 + 27, 300}));
    EXPECT_FALSE(button->hitTest({200 + 29, 300}));
    holder->setScale(1);
    holder->setRotation(90);  // clockwise: the button's width now runs down the screen
    const Vec2 centre = holder->convertToWorldSpace({50, 50});
    // Turned by 90 degrees, half the width (14) lies along y and half the height (10) along x, so
    // the same distance of 13 hits in one direction and misses in the other.
    EXPECT_TRUE(button->hitTest({centre.x, centre.y - 13}));
    EXPECT_FALSE(button->hitTest({centre.x + 13, centre.y}));
}

TEST_F(ContentButtonTest, SwallowingKeepsTheTouchFromNodesBehind) {
    auto behind = TouchListener::create();
    int behindBegan = 0;
    behind->onBegan = [&](Touch&) {
        ++behindBegan;
        return true;
    };
    auto back = Node::create();
    scene->addChild(back.get(), -1);
    director().touchDispatcher().addListener(behind, back.get());
    EXPECT_TRUE(button->isSwallowTouches());
    touch().touchBegan(1, {150, 250});
    touch().touchEnded(1, {150, 250});
    EXPECT_EQ(behindBegan, 0);
    button->setSwallowTouches(false);
    touch().touchBegan(2, {150, 250});
    touch().touchEnded(2, {150, 250});
    EXPECT_EQ(behindBegan, 1);
    EXPECT_EQ(taps, 2);
}

TEST_F(ContentButtonTest, TheDrawnPictureFollowsTheStateAndCanBeSwappedByName) {
    button->loadTexturePressed("btn_head_bgm.png");
    SpriteFrame* normal = SpriteFrameCache::instance().find("btn_head_voice.png");
    SpriteFrame* pressed = SpriteFrameCache::instance().find("btn_head_bgm.png");
    // Builds a fresh list on each call, so it shows the state at that moment. With nothing drawn
    // it returns -1, which no frame's u can equal.
    auto drawnRegion = [&] {
        DrawList list;
        buildDrawList(scene.get(), list);
        EXPECT_EQ(list.size(), 1u);
        // The u coordinate of the first corner tells which frame was drawn.
        return list.size() ? list.quads()[0].corners[0].u : -1.0f;
    };
    const float normalU = drawnRegion();
    // u is the frame's left edge in pixels over the picture's width: a frame starting at pixel 16
    // would give 16 / 64 = 0.25.
    EXPECT_FLOAT_EQ(normalU, normal->getRect().minX() / 64);
    touch().touchBegan(1, {150, 250});
    EXPECT_FLOAT_EQ(drawnRegion(), pressed->getRect().minX() / 64);
    touch().touchEnded(1, {150, 250});

    EXPECT_TRUE(button->loadTextureNormal("btn_head_bgm.png"));
    EXPECT_EQ(button->getNormalName(), "btn_head_bgm.png");
    EXPECT_FLOAT_EQ(drawnRegion(), pressed->getRect().minX() / 64);
    // An unknown name is said and remembered; the button then shows nothing.
    EXPECT_FALSE(button->loadTextureNormal("btn_missing.png"));
    EXPECT_EQ(button->getNormalName(), "btn_missing.png");
    EXPECT_EQ(logs.count({"btn_missing.png"}), 1) << logs.text();
    DrawList list;
    buildDrawList(scene.get(), list);
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(ContentButtonTest, AButtonTakenOutAndPutBackStillTaps) {
    holder->removeFromParent();  // with cleanup: its listener goes
    scene->addChild(holder.get());
    touch().touchBegan(1, {150, 250});
    touch().touchEnded(1, {150, 250});
    EXPECT_EQ(taps, 1);
}

TEST_F(ContentButtonTest, AHandlerMayRemoveTheButtonItTapped) {
    // Takes the place of SetUp's click listener; if both ran, one tap would count two.
    button->addClickEventListener([this](Button* b) {
        ++taps;
        b->removeFromParent();
        button.reset();  // the last reference outside the handler
    });
    // Once the handler has dropped the parent's and the fixture's references, the calling code has
    // to keep the button alive until the handler is done.
    touch().touchBegan(1, {150, 250});
    touch().touchEnded(1, {150, 250});
    EXPECT_EQ(taps, 1);
    touch().touchBegan(1, {150, 250});
    touch().touchEnded(1, {150, 250});
    EXPECT_EQ(taps, 1);
}
