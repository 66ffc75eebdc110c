// Layout timelines: keyframe tracks with easing applied to nodes found from the node the
// timeline runs on, over frame ranges, loops, named animations, events, halts and parking.
#include <cmath>
#include <functional>

#include "content_fixture.h"
#include "engine/content/layout_loader.h"
#include "engine/content/layout_timeline.h"
#include "engine/content/sprite_sheet.h"

using namespace engine;

namespace {

// Frames 0..60 move "mover" from (0, 0) to (120, 60) linearly, then to (120, 0) by 90 with a
// cubic ease-in; "eased" goes 0..120 over 0..60 with each easing under test.
const char* kLayout = R"({
  "version": 1,
  "root": {"name": "root", "children": [
    {"name": "mover", "children": [{"type": "sprite", "name": "face", "picture": "a.png"}]},
    {"name": "eased"}
  ]},
  "timeline": {
    "duration": 150,
    "animations": [{"name": "enter", "start": 0, "end": 60}, {"name": "pause_in", "start": 60, "end": 90}],
    "events": [{"frame": 10, "name": "ten"}, {"frame": 20, "name": "twenty"}, {"frame": 75, "name": "late"}],
    "tracks": [
      {"node": "mover", "property": "position", "keyframes": [
        {"frame": 0, "value": [0, 0]}, {"frame": 60, "value": [120, 60], "easing": "cubicIn"}, {"frame": 90, "value": [120, 0]}]},
      {"node": "mover", "property": "opacity", "keyframes": [{"frame": 10, "value": 0}, {"frame": 20, "value": 200}]},
      {"node": "mover", "property": "visible", "keyframes": [{"frame": 0, "value": true}, {"frame": 30, "value": false}]},
      {"node": "mover", "property": "color", "keyframes": [{"frame": 0, "value": [0, 0, 0]}, {"frame": 60, "value": [200, 100, 50]}]},
      {"node": "mover", "property": "rotation", "keyframes": [{"frame": 0, "value": 0}, {"frame": 60, "value": -90}]},
      {"node": "mover", "property": "scale", "keyframes": [{"frame": 0, "value": 1}, {"frame": 60, "value": [3, 2]}]},
      {"node": "mover/face", "property": "frame", "keyframes": [{"frame": 0, "value": "a.png"}, {"frame": 45, "value": "b.png"}]},
      {"node": "eased", "property": "position", "keyframes": [{"frame": 0, "value": [0, 0], "easing": "EASING"}, {"frame": 60, "value": [120, 0]}]}
    ]
  }
})";

// Works on a copy, so the shared text keeps its placeholder for the next call. The search is
// case-sensitive and passes over the "easing" keys, and 6 is the length of EASING. If the
// placeholder were gone, find would return npos and replace would throw.
std::string layoutWithEasing(const std::string& easing) {
    std::string s = kLayout;
    s.replace(s.find("EASING"), 6, easing);
    return s;
}

}  // namespace

// Each test calls start, then picks a range or a frame, then advances with frames(n). The expected
// values rely on one step moving the timeline by exactly one frame, so play(60, 90) followed by
// frames(15) stands on 75.
class ContentLayoutTimelineTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The two pictures differ in size, so a switch from one to the other shows in the sprite's
        // content size as well as in its frame name.
        put("a.png", content_test::solidPng(4, 4));
        put("b.png", content_test::solidPng(8, 8));
    }
    // Loads, adds the root to the scene and runs the timeline on it.
    void start(const std::string& easing = "linear") {
        layout = LayoutLoader::loadFromString(layoutWithEasing(easing), "tl.csb");
        ASSERT_TRUE(layout.root && layout.timeline) << logs.text();
        // The timeline moves only while its node is in the running scene, and it looks up its
        // tracks' nodes from that node. The root is therefore attached and the action started
        // before any test calls play.
        scene->addChild(layout.root.get());
        layout.root->runAction(layout.timeline);
        // Each event is stored with the frame the timeline reports during the call, such as
        // "ten@10", so an event fired a frame early or late shows up in the comparison.
        layout.timeline->setFrameEventCallback([this](const std::string& e) { events.push_back(e + "@" + std::to_string(layout.timeline->getCurrentFrame())); });
    }
    // Looked up on every call, so it follows whichever layout is loaded now. It gives null once
    // the node has left the tree.
    Node* mover() { return layout.root->getChildByName("mover"); }
    Node* eased() { return layout.root->getChildByName("eased"); }

    LoadedLayout layout;
    std::vector<std::string> events;
};

TEST_F(ContentLayoutTimelineTest, ParkedOnFrameZeroShowsItAndStaysThere) {
    start();
    // Moved away first, so that (0, 0) below can come only from the track and not from the node's
    // initial position.
    mover()->setPosition(500, 500);
    layout.timeline->gotoFrameAndPause(0);
    frames(30);
    EXPECT_EQ(mover()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(layout.timeline->getCurrentFrame(), 0);
    EXPECT_FALSE(layout.timeline->isPlaying());
    // Before its first keyframe a track holds the first value.
    EXPECT_EQ(mover()->getOpacity(), 0);
}

TEST_F(ContentLayoutTimelineTest, ARangePlaysOnceAndHaltsOnItsLastFrame) {
    start();
    layout.timeline->play(60, 90, false);
    EXPECT_EQ(mover()->getPosition(), Vec2(120, 60));  // shown at once
    frames(15);
    EXPECT_EQ(layout.timeline->getCurrentFrame(), 75);
    // From 60 to 90 with a cubic ease-in: halfway in time is an eighth of the way.
    EXPECT_NEAR(mover()->getPositionY(), 60 - 60 * 0.125f, 1e-3);
    // Thirty more steps from 75 would reach 105, so this also shows that the timeline stops at 90
    // and does not run past its range.
    frames(30);
    EXPECT_FALSE(layout.timeline->isPlaying());
    EXPECT_EQ(layout.timeline->getCurrentFrame(), 90);
    EXPECT_EQ(mover()->getPosition(), Vec2(120, 0));
    // Frames 10 and 20 lie outside 60 to 90, so their events must not fire even though the
    // timeline jumped over them.
    EXPECT_EQ(events, (std::vector<std::string>{"late@75"}));
}

TEST_F(ContentLayoutTimelineTest, EachEasingShapesTheWayBetweenKeyframes) {
    struct Case {
        const char* easing;
        // For example, cubicIn at half time gives 0.5^3 = 0.125, which puts the node at x = 15 of
        // 120.
        float atHalf;  // fraction of the way at frame 30 of 0..60
    } cases[] = {{"linear", 0.5f},    {"step", 0},       {"quadIn", 0.25f}, {"quadOut", 0.75f},  {"quadInOut", 0.5f},
                 {"cubicIn", 0.125f}, {"cubicOut", 0.875f}, {"cubicInOut", 0.5f}, {"sineIn", 1 - std::sqrt(0.5f)}, {"sineOut", std::sqrt(0.5f)},
                 {"sineInOut", 0.5f}};
    for (auto& c : cases) {
        // The copy from the previous case is taken out of the scene before start replaces it, so
        // only one timeline runs at a time.
        if (layout.root) layout.root->removeFromParent();
        start(c.easing);
        layout.timeline->play(0, 60, false);
        frames(30);
        EXPECT_NEAR(eased()->getPositionX(), 120 * c.atHalf, 1e-3) << c.easing;
        frames(15);
        // Frame 45 of 60 is three quarters of the way. The expected value comes from applyEasing
        // itself, so this step checks that the timeline uses that function with the right
        // fraction, while the table above checks the curves independently.
        const float quarter = applyEasing(*easingFromName(c.easing), 0.75f);
        EXPECT_NEAR(eased()->getPositionX(), 120 * quarter, 1e-3) << c.easing;
        frames(15);
        EXPECT_EQ(eased()->getPositionX(), 120) << c.easing;
    }
    // The eased curves meet both ends and stay within them.
    for (auto& c : cases) {
        const Easing e = *easingFromName(c.easing);
        EXPECT_EQ(applyEasing(e, 0), 0) << c.easing;
        EXPECT_EQ(applyEasing(e, 1), 1) << c.easing;
    }
    // An unknown name gives an empty optional, so names from outside have to be tested before they
    // are dereferenced as the loops above do with known ones.
    EXPECT_FALSE(easingFromName("bounce"));
}

TEST_F(ContentLayoutTimelineTest, EveryPropertyFollowsItsTrack) {
    start();
    layout.timeline->play(0, 60, false);
    frames(30);
    // Halfway between (0, 0) and (120, 60). The midpoints in this test are exact in floating
    // point, which is why they are compared without a tolerance.
    EXPECT_EQ(mover()->getPosition(), Vec2(60, 30));
    EXPECT_EQ(mover()->getOpacity(), 200);  // past its last keyframe: holds it
    EXPECT_FALSE(mover()->isVisible());     // switched exactly at frame 30
    EXPECT_EQ(mover()->getColor(), (Color3B{100, 50, 25}));
    EXPECT_EQ(mover()->getRotation(), -45);
    EXPECT_EQ(mover()->getScaleX(), 2);
    // The first scale keyframe is the single number 1 and stands for both axes, the second is [3,
    // 2]. Halfway gives 2 for x and 1.5 for y.
    EXPECT_EQ(mover()->getScaleY(), 1.5f);
    auto* face = dynamic_cast<Sprite*>(mover()->getChildByName("face"));
    EXPECT_EQ(face->getSpriteFrameName(), "a.png");
    // This brings the timeline to frame 45, where the face track switches pictures.
    frames(15);
    EXPECT_EQ(face->getSpriteFrameName(), "b.png");
    EXPECT_EQ(face->getContentSize(), Size(8, 8));
}

TEST_F(ContentLayoutTimelineTest, DiscreteTracksSwitchOnTheirKeyframeNotBefore) {
    start();
    layout.timeline->play(0, 60, false);
    // Frame 29 is the last one before the switch at 30. A track that interpolated or rounded would
    // already have changed.
    frames(29);
    EXPECT_TRUE(mover()->isVisible());
    frames(1);
    EXPECT_FALSE(mover()->isVisible());
}

TEST_F(ContentLayoutTimelineTest, NamedAnimationsPlayTheirRanges) {
    start();
    EXPECT_TRUE(layout.timeline->playAnimation("pause_in", false));
    EXPECT_EQ(layout.timeline->getStartFrame(), 60);
    EXPECT_EQ(layout.timeline->getEndFrame(), 90);
    // Ten steps more than the 30 the range holds, so the node rests on the values of frame 90.
    frames(40);
    EXPECT_EQ(mover()->getPosition(), Vec2(120, 0));
    // An unknown name is answered with false and nothing else is required of the call.
    EXPECT_FALSE(layout.timeline->playAnimation("no_such", false));
}

TEST_F(ContentLayoutTimelineTest, EventsFireOncePerPassAtTheirFrame) {
    start();
    layout.timeline->play(0, 30, true);
    frames(9);
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"ten@10"}));
    // The steps so far add up to 30, one full loop, which leaves the timeline at frame 0 ready for
    // the second pass. The event at frame 75 is outside the loop and never appears.
    frames(20);  // to frame 30, the loop's end, and round to 0
    frames(30);  // a second pass
    EXPECT_EQ(events, (std::vector<std::string>{"ten@10", "twenty@20", "ten@10", "twenty@20"}));
}

TEST_F(ContentLayoutTimelineTest, ALoopWrapsToItsStartAndKeepsTheTracksInStep) {
    start();
    layout.timeline->play(0, 60, true);
    // Seventy-five steps are one loop of 60 and 15 more, so the position is a quarter of the way
    // to (120, 60), which is (30, 15).
    frames(75);
    EXPECT_TRUE(layout.timeline->isPlaying());
    EXPECT_EQ(layout.timeline->getCurrentFrame(), 15);
    EXPECT_EQ(mover()->getPosition(), Vec2(30, 15));
}

TEST_F(ContentLayoutTimelineTest, HaltingStopsTheTracksAndResumingGoesOn) {
    start();
    layout.timeline->play(0, 60, false);
    frames(20);
    layout.timeline->pause();
    frames(20);
    EXPECT_EQ(layout.timeline->getCurrentFrame(), 20);
    EXPECT_EQ(mover()->getPosition(), Vec2(40, 20));
    layout.timeline->resume();
    // The 20 steps spent halted do not count. Ten more from frame 20 give frame 30, not 50.
    frames(10);
    EXPECT_EQ(mover()->getPosition(), Vec2(60, 30));
}

TEST_F(ContentLayoutTimelineTest, TracksFindTheirNodesFromTheNodeTheTimelineRunsOn) {
    // The timeline of one copy run on another copy moves the other copy's nodes.
    start();
    LoadedLayout other = LayoutLoader::loadFromString(layoutWithEasing("linear"), "tl.csb");
    scene->addChild(other.root.get());
    // The clone must not carry the first copy's nodes with it, since the tracks are to be resolved
    // again from the node it is run on.
    Ref<Action> copy = layout.timeline->clone();
    auto* timeline = dynamic_cast<Timeline*>(copy.get());
    ASSERT_NE(timeline, nullptr);
    other.root->runAction(copy);
    // play comes after runAction, because without a node to run on the timeline has nothing from
    // which to find its tracks' nodes.
    timeline->play(0, 60, false);
    frames(30);
    EXPECT_EQ(other.root->getChildByName("mover")->getPosition(), Vec2(60, 30));
    EXPECT_EQ(mover()->getPosition(), Vec2(0, 0));  // the first copy's timeline never played
    EXPECT_TRUE(timeline->hasAnimation("pause_in"));
}

TEST_F(ContentLayoutTimelineTest, ANestedLayoutsTimelineRunsOnItsNodeInsideTheMainLayout) {
    putData("bat.csb", "res/csb/bat.csb");
    putData("atlas_v3.plist", "res/image/gray0.plist");
    put("res/image/gray0.png", content_test::solidPng(64, 32));
    loadSpriteFrames("res/image/gray0.plist");
    put("res/csb/main.csb", R"({"root": {"children": [{"name": "foot", "children": [{"type": "layout", "name": "bat_back", "file": "res/csb/bat.csb"}]}]}})");
    LoadedLayout main = LayoutLoader::load("res/csb/main.csb");
    // The nested file is loaded a second time only for its timeline, because main's load built the
    // nested nodes but its own file defines no timeline. The second tree is never added to the
    // scene.
    LoadedLayout badge = LayoutLoader::load("res/csb/bat.csb");
    ASSERT_TRUE(main.root && badge.timeline) << logs.text();
    scene->addChild(main.root.get());
    Node* bat = LayoutTimeline::findByPath(main.root.get(), "foot/bat_back");
    ASSERT_NE(bat, nullptr);
    // Run on the nested node rather than on main's root, because the tracks' paths are written
    // relative to the nested file's root.
    bat->runAction(badge.timeline);
    badge.timeline->play(0, 10, false);
    frames(5);
    // The track with an empty path animates the node the timeline runs on.
    EXPECT_EQ(bat->getRotation(), 45);
    EXPECT_EQ(bat->getChildByName("num")->getScaleX(), 1.5f);
    EXPECT_EQ(bat->getChildByName("num")->getScaleY(), 2);
}

TEST_F(ContentLayoutTimelineTest, ANodeLeftOutOfTheTreeIsSkippedByItsTrack) {
    start();
    layout.timeline->play(0, 60, false);
    // Removed after play has begun, so the timeline has to cope with a node that was there when it
    // started. It must go on counting frames without it.
    mover()->removeFromParent();
    frames(30);  // nothing to move, nothing to break
    EXPECT_EQ(layout.timeline->getCurrentFrame(), 30);
}

TEST_F(ContentLayoutTimelineTest, BadTracksAreLeftOutWithTheFileAndTrackNamed) {
    struct Case {
        const char* track;
        const char* why;
    } cases[] = {
        {R"({"node": "ghost", "property": "position", "keyframes": [{"frame": 0, "value": [0, 0]}]})", "no node at that path"},
        {R"({"node": "n", "property": "size", "keyframes": [{"frame": 0, "value": [0, 0]}]})", "known property"},
        {R"({"node": "n", "property": "position", "keyframes": []})", "keyframes"},
        {R"({"node": "n", "property": "position", "keyframes": [{"frame": -1, "value": [0, 0]}]})", "keyframe 0 needs a frame"},
        {R"({"node": "n", "property": "position", "keyframes": [{"frame": 0, "value": 5}]})", "value must be [x, y]"},
        {R"({"node": "n", "property": "opacity", "keyframes": [{"frame": 0, "value": 256}]})", "from 0 to 255"},
        {R"({"node": "n", "property": "position", "keyframes": [{"frame": 0, "value": [0, 0], "easing": "wobble"}]})", "unknown easing"},
        {R"({"node": "n", "property": "frame", "keyframes": [{"frame": 0, "value": "a.png"}]})", "needs a sprite or a button"},
        {R"({"node": "n", "property": "visible", "keyframes": [{"frame": 0}]})", "has no value"},
    };
    for (auto& c : cases) {
        logs.lines.clear();
        // The bad track is first, so it is reported as track 0, and a good rotation track follows
        // it to show that reading goes on.
        const std::string json = std::string(R"({"root": {"children": [{"name": "n"}]}, "timeline": {"duration": 10, "tracks": [)") + c.track +
                                 R"(, {"node": "n", "property": "rotation", "keyframes": [{"frame": 0, "value": 7}]}]}})";
        LoadedLayout l = LayoutLoader::loadFromString(json, "tracks.csb");
        ASSERT_TRUE(l.root && l.timeline) << c.track;
        // The layout hands out its timeline as a more general type, so a cast is needed to reach
        // the track list.
        auto* tl = dynamic_cast<LayoutTimeline*>(l.timeline.get());
        ASSERT_NE(tl, nullptr);
        EXPECT_EQ(tl->getTracks().size(), 1u) << c.track;  // the good track stays
        EXPECT_EQ(logs.count({"tracks.csb", "track 0", c.why}), 1) << c.track << "\n" << logs.text();
    }
}

// A layout with no "timeline" key is a normal case: nothing is logged and the timeline is null, so
// a caller has to test it before use.
TEST_F(ContentLayoutTimelineTest, ALayoutWithoutTimelineGivesNone) {
    LoadedLayout l = LayoutLoader::loadFromString(R"({"root": {"name": "combo"}})", "combo.csb");
    ASSERT_TRUE(l.root);
    EXPECT_FALSE(l.timeline);
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
}

// Tracks find their nodes once and keep them while the tree stays as it is; every change
// between frames that makes a path lead elsewhere shows from the next frame on.
TEST_F(ContentLayoutTimelineTest, ATrackFollowsItsPathAfterEveryChangeOfTheTree) {
    start();
    layout.timeline->play(0, 60, false);
    frames(10);
    Ref<Node> first = mover();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPosition(), Vec2(20, 10));

    struct Case {
        const char* what;
        std::function<Ref<Node>()> change;  // returns the node the path names afterwards (or null)
    };
    const Case cases[] = {
        {"taken out: the node stays where it was",
         [&] {
             first->removeFromParent(false);
             return Ref<Node>();
         }},
        {"put back under another name: not moved",
         [&] {
             first->setName("resting");
             layout.root->addChild(first.get());
             return Ref<Node>();
         }},
        {"a new node given the name",
         [&] {
             Ref<Node> fresh = Node::create();
             fresh->setName("mover");
             layout.root->addChild(fresh.get());
             return fresh;
         }},
        {"the new node renamed and the first named again",
         [&] {
             layout.root->getChildByName("mover")->setName("other");
             first->setName("mover");
             return first;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 firstBefore = first->getPosition();
        Ref<Node> named = c.change();
        frames(2);
        const int frame = layout.timeline->getCurrentFrame();
        const Vec2 expected(static_cast<float>(frame * 2), static_cast<float>(frame));
        if (named) {
            EXPECT_EQ(named->getPosition(), expected);
        }
        if (named != first) {
            EXPECT_EQ(first->getPosition(), firstBefore) << "no longer named by the track";
        }
    }
}

// The play log is what scene tests read to know which range a timeline was asked to play.
TEST_F(ContentLayoutTimelineTest, ThePlayLogKeepsTheLatestRequestsOldestFirst) {
    start();
    EXPECT_TRUE(layout.timeline->getPlayLog().empty());
    layout.timeline->play(30, 10, false);  // a reversed range is played forwards
    layout.timeline->play(0, 60, true);
    layout.timeline->gotoFrameAndPause(45);
    EXPECT_TRUE(layout.timeline->playAnimation("enter", false));
    EXPECT_EQ(layout.timeline->getPlayLog(), (std::vector<std::string>{"10-30", "0-60 loop", "45-45", "0-60"}));

    const size_t kept = Timeline::kPlayLogLength;
    for (int i = 0; i < static_cast<int>(kept) + 5; ++i) layout.timeline->play(i, i + 1, i % 2 == 1);
    const std::vector<std::string> log = layout.timeline->getPlayLog();
    ASSERT_EQ(log.size(), kept);
    EXPECT_EQ(log.front(), "5-6 loop");
    EXPECT_EQ(log[1], "6-7");
    EXPECT_EQ(log.back(), std::to_string(kept + 4) + "-" + std::to_string(kept + 5));
}
