// Layout files into node trees: every node type with its properties, nested layouts, and
// bad nodes or missing content reported with the file and the node's path.
#include "content_fixture.h"
#include "engine/content/bitmap_font_label.h"
#include "engine/content/button.h"
#include "engine/content/layout_loader.h"
#include "engine/content/layout_timeline.h"
#include "engine/content/panel.h"
#include "engine/content/particle_system.h"
#include "engine/content/progress_bar.h"
#include "engine/content/sprite_sheet.h"
#include "engine/content/text_label.h"

using namespace engine;

// Layout JSON goes through LayoutLoader, either from files placed by the fixture or from strings,
// and the resulting tree is inspected by node path. The tests separate three degrees of failure: a
// malformed node is dropped while its siblings stay, a node whose content is missing stays and is
// reported, and a bad document or root yields neither tree nor timeline. Nested files are followed
// until one includes itself or the node budget runs out. The captured log is the second result, so
// it is cleared before each case that counts messages.
class ContentLayoutTest : public ContentTest {
protected:
    // The main test layout with everything it refers to, under res/csb as the game ships it.
    void putMainLayout() {
        // The layout and everything it names are put in place before any load. The atlas goes
        // under the name gray0.plist, which is the path loaded below.
        putData("main.csb", "res/csb/main.csb");
        putData("bat.csb", "res/csb/bat.csb");
        putData("digits.fnt", "res/csb/digits.fnt");
        putData("sparks.plist", "res/csb/sparks.plist");
        putData("atlas_v3.plist", "res/image/gray0.plist");
        put("res/image/gray0.png", content_test::solidPng(64, 32));
        put("res/csb/bg.png", content_test::solidPng(72, 128));
        put("res/csb/bar.png", content_test::solidPng(50, 10));
        put("res/csb/digits.png", content_test::solidPng(64, 32));
        put("res/csb/spark.png", content_test::solidPng(8, 8));
        // Names in the layout that carry no directory are found through this search path, so
        // bg.png resolves to res/csb/bg.png.
        FileUtils::instance().addSearchPath("res/csb");
        // The frames must be registered before the layout is loaded, because the button pictures
        // exist only as frames of this atlas and not as files of their own. A fatal assertion here
        // ends only this helper, not the test that called it.
        ASSERT_EQ(loadSpriteFrames("res/image/gray0.plist"), 3u) << logs.text();
    }
    // Paths start below the given root, so the root's own name is not part of them. A path that
    // leads nowhere gives null.
    static Node* at(Node* root, const std::string& path) { return LayoutTimeline::findByPath(root, path); }
};

TEST_F(ContentLayoutTest, BuildsEveryNodeTypeWithItsProperties) {
    putMainLayout();
    LoadedLayout layout = LayoutLoader::load("res/csb/main.csb");
    ASSERT_TRUE(layout.root) << logs.text();
    Node* root = layout.root.get();
    EXPECT_EQ(root->getName(), "MainScene");
    EXPECT_EQ(root->getContentSize(), Size(720, 1280));

    // The cast gives null both for a node that is absent and for one of the wrong type, so the
    // assertion after it covers the two at once. The same pattern is used for each typed node
    // below.
    auto* bg = dynamic_cast<Sprite*>(at(root, "bg"));
    ASSERT_NE(bg, nullptr);
    // The texture path is the full path of the file found through the search path, not the short
    // name written in the layout.
    EXPECT_EQ(bg->getTexture()->getPath(), dir + "/res/csb/bg.png");
    EXPECT_EQ(bg->getContentSize(), Size(72, 128));
    EXPECT_EQ(bg->getLocalZOrder(), -1);

    auto* panel = dynamic_cast<Panel*>(at(root, "node_head/pan_point_r"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isClippingEnabled());
    EXPECT_TRUE(panel->hasBackgroundColor());
    EXPECT_EQ(panel->getBackgroundColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(panel->getBackgroundOpacity(), 128);
    EXPECT_EQ(panel->getContentSize(), Size(200, 80));

    auto* score = dynamic_cast<BitmapFontLabel*>(at(root, "node_head/pan_point_r/text_score"));
    ASSERT_NE(score, nullptr);
    ASSERT_NE(score->getFont(), nullptr);
    EXPECT_EQ(score->getString(), "120");
    EXPECT_EQ(score->getAlignment(), TextAlignment::Center);

    auto* pause = dynamic_cast<Button*>(at(root, "node_head/Button_head_pause"));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getNormalName(), "btn_head_voice.png");
    EXPECT_EQ(pause->getPressedName(), "btn_head_bgm.png");
    EXPECT_EQ(pause->getContentSize(), Size(28, 20));  // the normal frame's original size
    EXPECT_EQ(pause->getTag(), 7);
    EXPECT_EQ(pause->getTitleText(), "II");

    auto* text = dynamic_cast<TextLabel*>(at(root, "node_head/Text_1"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hello");
    EXPECT_EQ(text->getFontSize(), 30);
    EXPECT_EQ(text->getAlignment(), TextAlignment::Right);
    EXPECT_EQ(text->getColor(), (Color3B{255, 200, 0}));
    // The exact width depends on the font in use, so only a width above zero is required.
    EXPECT_GT(text->getContentSize().width, 0);

    auto* bar = dynamic_cast<ProgressBar*>(at(root, "loadingBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 40);
    // This is the size of bar.png itself. The 40 percent fill does not narrow the node.
    EXPECT_EQ(bar->getContentSize(), Size(50, 10));

    auto* sparks = dynamic_cast<ParticleSystem*>(at(root, "sparks"));
    ASSERT_NE(sparks, nullptr);
    // Loading a particle node does not start it.
    EXPECT_FALSE(sparks->isActive());
    EXPECT_EQ(sparks->getConfig().maxParticles, 20);

    // A nested layout: its root takes the name and the fields given here.
    Node* bat = at(root, "bat_back");
    ASSERT_NE(bat, nullptr);
    EXPECT_EQ(bat->getPosition(), Vec2(50, 60));
    EXPECT_EQ(bat->getScaleX(), 2);
    EXPECT_EQ(bat->getContentSize(), Size(40, 40));  // from the nested file
    // Children of the nested file hang directly below the including node, so their paths continue
    // from its name.
    EXPECT_NE(dynamic_cast<Sprite*>(at(bat, "num")), nullptr);

    Node* t = at(root, "transformed");
    ASSERT_NE(t, nullptr);
    // The values in each pair differ, such as 0.25 and 0.75 or 30 and 40, so swapped x and y would
    // be caught.
    EXPECT_EQ(t->getPosition(), Vec2(1, 2));
    EXPECT_EQ(t->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(t->getContentSize(), Size(30, 40));
    EXPECT_EQ(t->getScaleX(), 2);
    // A negative scale mirrors the node and has to come through with its sign.
    EXPECT_EQ(t->getScaleY(), -3);
    EXPECT_EQ(t->getRotation(), 45);
    EXPECT_EQ(t->getOpacity(), 100);
    EXPECT_EQ(t->getColor(), (Color3B{1, 2, 3}));
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(t->getLocalZOrder(), 5);
    EXPECT_EQ(t->getTag(), 42);
    EXPECT_TRUE(t->isCascadeOpacityEnabled());
    EXPECT_TRUE(t->isCascadeColorEnabled());

    // Children keep the file's order.
    std::vector<std::string> names;
    // Comparing the whole list of names also catches a child that is added, lost or doubled.
    for (auto& c : root->getChildren()) names.push_back(c->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"bg", "node_head", "loadingBar", "sparks", "bat_back", "transformed"}));

    ASSERT_TRUE(layout.timeline);
    EXPECT_TRUE(layout.timeline->hasAnimation("enter"));
    EXPECT_EQ(layout.timeline->getDuration(), 150);
    // The only thing said (once a process) is that the default font stands in for "Arial".
    EXPECT_LE(logs.lines.size(), 1u) << logs.text();
    // The two checks together allow either silence or a single line that mentions Arial. Which one
    // it is depends on whether an earlier test in the same process has already caused the message.
    EXPECT_EQ(logs.count({"Arial"}), static_cast<int>(logs.lines.size())) << logs.text();
}

TEST_F(ContentLayoutTest, EveryLoadBuildsANewTree) {
    putMainLayout();
    // Both results are held until the end, so two different addresses do prove two objects. If the
    // first were freed, the second could land at its address.
    LoadedLayout a = LayoutLoader::load("res/csb/main.csb");
    LoadedLayout b = LayoutLoader::load("res/csb/main.csb");
    ASSERT_TRUE(a.root && b.root);
    EXPECT_NE(a.root.get(), b.root.get());
    EXPECT_NE(a.timeline.get(), b.timeline.get());
}

TEST_F(ContentLayoutTest, ABadNodeIsLeftOutWithItsPathAndItsSiblingsStay) {
    struct Case {
        // Each case names its node "bad", which makes the expected path the same for all of them.
        const char* node;
        const char* why;
    } cases[] = {
        {R"({"name": "bad", "type": "widget"})", "unknown type 'widget'"},
        {R"({"name": "bad", "position": "10,20"})", "'position' must be"},
        {R"({"name": "bad", "position": [1]})", "'position' must be"},
        {R"({"name": "bad", "opacity": 300})", "'opacity' must be"},
        {R"({"name": "bad", "color": [1, 2, 3.5]})", "'color' must be"},
        {R"({"name": "bad", "visible": 1})", "'visible' must be"},
        {R"({"name": "bad", "children": {}})", "'children' must be an array"},
        {R"({"name": "bad", "type": "text", "align": "middle"})", "'align' must be"},
        {R"({"name": "bad", "type": "particle"})", "'file' is required"},
        {R"({"name": "bad", "type": 3})", "'type' must be a string"},
        {R"({"name": "bad", "z": 1.5})", "'z' must be"},
    };
    for (auto& c : cases) {
        logs.lines.clear();
        // The bad node comes before the good one, so a loader that gave up on the children after a
        // failure would lose "good" and fail the test.
        const std::string json = std::string(R"({"root": {"name": "top", "children": [{"name": "holder", "children": [)") + c.node +
                                 R"(, {"name": "good"}]}]}})";
        LoadedLayout layout = LayoutLoader::loadFromString(json, "res/csb/case.csb");
        ASSERT_TRUE(layout.root) << c.node;
        EXPECT_EQ(at(layout.root.get(), "holder/bad"), nullptr) << c.node;
        EXPECT_NE(at(layout.root.get(), "holder/good"), nullptr) << c.node;
        // The reported path leaves out the root's name "top" and begins at "holder", just as the
        // lookup paths do. It must appear once, not again for each parent.
        EXPECT_EQ(logs.count({"res/csb/case.csb", "node 'holder/bad'", c.why}), 1) << c.node << "\n" << logs.text();
    }
}

TEST_F(ContentLayoutTest, MissingContentIsReportedButTheNodeStays) {
    struct Case {
        const char* node;
        const char* what;
    } cases[] = {
        {R"({"name": "n", "type": "sprite", "picture": "nowhere.png"})", "nowhere.png"},
        {R"({"name": "n", "type": "button", "normal": "nowhere.png"})", "nowhere.png"},
        {R"({"name": "n", "type": "progressbar", "picture": "nowhere.png"})", "nowhere.png"},
        {R"({"name": "n", "type": "bitmapfont", "font": "nowhere.fnt"})", "nowhere.fnt"},
        {R"({"name": "n", "type": "particle", "file": "nowhere.plist"})", "nowhere.plist"},
        {R"({"name": "n", "type": "layout", "file": "nowhere.csb"})", "nowhere.csb"},
    };
    for (auto& c : cases) {
        logs.lines.clear();
        const std::string json = std::string(R"({"root": {"children": [{"name": "box", "children": [)") + c.node + "]}]}}";
        // This root has no name at all, and the path still begins with its child "box".
        LoadedLayout layout = LayoutLoader::loadFromString(json, "popup.csb");
        ASSERT_TRUE(layout.root) << c.node;
        // Unlike a malformed node, one that only lacks its content must still be found by path, so
        // code that looks it up does not get null.
        EXPECT_NE(at(layout.root.get(), "box/n"), nullptr) << c.node;
        // At least one message has to carry the file, the node and the missing name. More than one
        // is accepted here, unlike for malformed nodes.
        EXPECT_GE(logs.count({"popup.csb", "node 'box/n'", c.what}), 1) << c.node << "\n" << logs.text();
    }
    // A sprite keeps the name it asked for, so the gap can be found.
    LoadedLayout layout = LayoutLoader::loadFromString(R"({"root": {"children": [{"name": "s", "type": "sprite", "picture": "x.png"}]}})", "p.csb");
    EXPECT_EQ(dynamic_cast<Sprite*>(at(layout.root.get(), "s"))->getSpriteFrameName(), "x.png");
}

TEST_F(ContentLayoutTest, ALayoutThatIncludesItselfStops) {
    // The file is its own child, so following it without a check would never end.
    put("loop.csb", R"({"root": {"name": "r", "children": [{"type": "layout", "name": "again", "file": "loop.csb"}]}})");
    LoadedLayout layout = LayoutLoader::load("loop.csb");
    ASSERT_TRUE(layout.root);
    // One message means the second visit to the file is already refused, rather than the tree
    // growing by a few levels first.
    EXPECT_EQ(logs.count({"loop.csb", "includes itself"}), 1) << logs.text();
    // The stand-in keeps the name, so the tree shape is the file's.
    ASSERT_NE(at(layout.root.get(), "again"), nullptr);
    EXPECT_TRUE(at(layout.root.get(), "again")->getChildren().empty());
}

TEST_F(ContentLayoutTest, FilesThatIncludeEachOtherManyTimesStopAtTheNodeBudget) {
    // Seven files, each including the next eight times: 8^7 leaves, millions of nodes.
    for (int k = 0; k < 7; ++k) {
        // Files l0 to l5 each list the next file eight times, and l6 lists eight empty nodes.
        // Fully expanded this is 1 + 8 + 64 and so on up to 8^7, or 2,396,745 nodes.
        std::string children;
        for (int i = 0; i < 8; ++i)
            children += std::string(i ? "," : "") + (k < 6 ? R"({"type": "layout", "file": "l)" + std::to_string(k + 1) + R"(.csb"})" : "{}");
        put("l" + std::to_string(k) + ".csb", R"({"root": {"children": [)" + children + "]}}");
    }
    // No file here leads back to itself, so the check for self-inclusion cannot stop the load and
    // only the node budget can.
    LoadedLayout layout = LayoutLoader::load("l0.csb");
    ASSERT_TRUE(layout.root);
    // The lambda calls itself, which is why it is held in a std::function and captures by
    // reference. Each node counts itself, so a lone root gives 1.
    std::function<int(Node*)> count = [&](Node* n) {
        int total = 1;
        for (auto& c : n->getChildren()) total += count(c.get());
        return total;
    };
    const int nodes = count(layout.root.get());
    EXPECT_LE(nodes, LayoutLoader::kMaxNodes);
    EXPECT_GT(nodes, LayoutLoader::kMaxNodes / 2) << "the budget is spent, not refused outright";
    // The limit is reported once for the whole load, however many includes it cuts off. The number
    // is spelled out here while the bounds above use kMaxNodes, so a change of the limit touches
    // both.
    EXPECT_EQ(logs.count({"more than 10000 nodes"}), 1) << logs.text();
}

TEST_F(ContentLayoutTest, UnknownKeysAreReportedAndIgnored) {
    LoadedLayout layout = LayoutLoader::loadFromString(R"({"root": {"name": "r", "colour": [1, 2, 3], "children": []}})", "k.csb");
    ASSERT_TRUE(layout.root);
    // When the root itself is at fault its own name is used as the path. A root without a name is
    // shown as <root>, as a case in the next test expects.
    EXPECT_EQ(logs.count({"k.csb", "node 'r'", "unknown key 'colour'"}), 1) << logs.text();
}

TEST_F(ContentLayoutTest, AFileThatIsNoLayoutGivesNothingAndSaysWhy) {
    struct Case {
        const char* json;
        const char* why;
    } cases[] = {
        {R"([1, 2])", "top level is not an object"},
        {R"({"nodes": {}})", "no \"root\" object"},
        {R"({"version": 2, "root": {}})", "unsupported version"},
        {R"({"root": {"type": "nothing"}})", "node '<root>': unknown type"},
        {"{\"root\": {\n\"name\": }", "line 2"},
    };
    // A bad root has no parent to be left out of, so the same unknown type that costs a child only
    // itself costs the whole layout here.
    for (auto& c : cases) {
        logs.lines.clear();
        LoadedLayout layout = LayoutLoader::loadFromString(c.json, "res/csb/x.csb");
        EXPECT_FALSE(layout.root) << c.json;
        EXPECT_FALSE(layout.timeline) << c.json;
        // Syntax errors take the same way out as layout errors: the JSON reader's message, with
        // its line, is logged together with the layout's file name.
        EXPECT_EQ(logs.count({"res/csb/x.csb", c.why}), 1) << c.json << "\n" << logs.text();
    }
}
