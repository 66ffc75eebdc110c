// Stand-in layouts: the node names and nesting the scene needs, with no pictures.
#include "Classes/StandInLayouts.h"

#include "Classes/StandInButton.h"
#include "engine/content/text_label.h"
#include "engine/label.h"

using namespace engine;

namespace StandInLayouts {
namespace {

// Builds small node trees in code, each returned as a root together with a timeline. The helpers
// hang every new node on its parent, which then owns it, and hand back plain pointers for further
// nesting. Names are the keys for finding nodes, so their spelling and nesting have to stay as
// they are. Several timelines carry a callback that shows or hides a node by frame number, and
// some also fire named frame events. Those callbacks hold plain node pointers, so a timeline must
// not run after its tree is gone.
Node* child(Node* parent, const char* name, Vec2 position = {}) {
    auto n = Node::create();
    n->setName(name);
    n->setPosition(position);
    parent->addChild(n.get());
    return n.get();
}

Label* label(Node* parent, const char* name, Vec2 position, const char* text = "0") {
    auto l = TextLabel::create(text, "", 40);
    l->setName(name);
    l->setPosition(position);
    parent->addChild(l.get());
    return l.get();
}

// The position is the button's centre, because StandInButton::create puts the anchor in the
// middle: 240 wide at x 0 reaches from -120 to 120.
StandInButton* button(Node* parent, const char* name, Vec2 position, Size size = Size(96, 96)) {
    auto b = StandInButton::create(name, size);
    b->setPosition(position);
    parent->addChild(b.get());
    return b.get();
}

// Shows `node` while a range inside [from, to) plays, and where it halts inside; a timeline
// parked on `from` (run at frame 0) keeps it off screen.
std::function<void(double, bool)> visibleBetween(Node* node, double from, double to) {
    return [node, from, to](double frame, bool playing) {
        // The start frame counts only while playing, and the end frame never does. With the range
        // 201 to 275, frame 201 shows when playing but not when halted there, 240 shows either
        // way, and 275 hides either way.
        node->setVisible(frame < to && (playing ? frame >= from : frame > from));
    };
}

}  // namespace

Layout buildMain() {
    Layout out;
    out.root = Node::create();
    Node* root = out.root.get();
    root->setName("MainScene");
    root->setContentSize(Size(720, 1280));

    Node* head = child(root, "node_head", {0, 1180});
    label(child(head, "pan_point_l", {200, 40}), "text_best", {0, 0});
    label(child(head, "pan_point_r", {520, 40}), "text_score", {0, 0});
    button(head, "Button_head_pause", {660, 40});
    button(head, "Button_head_play", {660, -60});
    Node* voiceLeft = child(head, "pan_voice_l", {0, 40});
    button(voiceLeft, "Button_vo_without", {60, 0});
    button(voiceLeft, "Button_bgm_without", {60, -100});
    // The pause panel: on screen from the end of its entrance to the end of its exit.
    Node* pausePanel = child(head, "pan_voice_r", {360, -540});
    // The timeline callback decides visibility only once it runs, so the panel has to start
    // hidden.
    pausePanel->setVisible(false);
    button(pausePanel, "Button_15", {0, 0}, Size(240, 96));

    // LoadingScene's step 9 asks the play scene's root for a direct child of this name and gives
    // up the launch without it, so it belongs at this level.
    Node* shade = child(root, "Panel_shade");
    shade->setContentSize(Size(720, 1280));
    child(shade, "game_root");

    child(root, "board_center", {360, 620});
    child(root, "pre_block_position", {360, 160});

    Node* foot = child(root, "nod_foot_btn", {0, 60});
    Node* undo = child(foot, "Node_2", {200, 0});
    child(undo, "bat_back", {40, 40});
    button(undo, "btn_back", {0, 0});
    child(undo, "FileNode_2");
    Node* hint = child(foot, "Node_1", {520, 0});
    child(hint, "bat_tips", {40, 40});
    button(hint, "btn_tips", {0, 0});
    child(hint, "nod_tip");

    child(child(child(root, "nod_fra"), "node_fra_ctrl"), "Node_warning", {360, 1100});
    child(root, "bg");
    child(root, "mask_2h_1", {360, 620})->setVisible(false);
    child(root, "mask_3h_2", {360, 620})->setVisible(false);

    out.timeline = CallbackTimeline::create(150, [pausePanel](double frame, bool) {
        // Both ends are excluded and the playing flag is ignored: the panel is hidden at 60 and
        // 120, and stays up if the timeline halts between them, say at 90.
        pausePanel->setVisible(frame > 60 && frame < 120);
    });
    return out;
}

Layout buildScorePop() {
    Layout out;
    out.root = Node::create();
    out.root->setName("score");
    // The pop-up fades as a whole: its opacity reaches the number inside.
    out.root->setCascadeOpacityEnabled(true);
    Node* holder = child(out.root.get(), "Node_1");
    // Cascading is set node by node; without it here the root's fade would stop at this holder and
    // not reach the label.
    holder->setCascadeOpacityEnabled(true);
    label(holder, "BitmapFontLabel_1", {0, 0});
    out.timeline = Timeline::create(60);
    return out;
}

Layout buildResult() {
    Layout out;
    out.root = Node::create();
    Node* root = out.root.get();
    root->setName("result_an");
    root->setContentSize(Size(720, 1280));
    child(root, "black");
    Node* panel = child(root, "panel", {360, 700});
    child(panel, "_rerplay_");
    label(panel, "text_score", {0, 200});
    label(panel, "text_best", {0, 120});
    child(panel, "record", {0, 280})->setVisible(false);
    button(panel, "Button_play", {0, -200}, Size(240, 110));
    button(panel, "Button_1", {-220, -340});
    button(panel, "Button_3", {0, -340});
    button(panel, "Button_4", {220, -340});
    for (const char* slot : {"aniad_1", "aniad_2", "aniad_3", "aniad_4"}) child(panel, slot);
    out.timeline = CallbackTimeline::create(300, [root](double frame, bool) {
        // This callback only hides. Playing the timeline again from an earlier frame does not
        // bring the root back, so the caller has to make it visible.
        if (frame >= 300) root->setVisible(false);
    });
    return out;
}

Layout buildContinue() {
    Layout out;
    out.root = Node::create();
    Node* root = out.root.get();
    root->setName("countinue");
    root->setContentSize(Size(720, 1280));
    root->setVisible(false);
    child(root, "black");
    button(root, "Button_playad", {360, 600}, Size(300, 120));
    button(root, "Button_close", {600, 900});
    Ref<Timeline> timeline = CallbackTimeline::create(425, visibleBetween(root, 0, 425));
    // Fires at frames 60, 120 and so on up to 360. The later events follow in order at 385 and
    // 420, the last one 5 frames before the root hides at 425.
    for (int second = 1; second <= 6; ++second) timeline->addFrameEvent(60 * second, "time_count");
    timeline->addFrameEvent(385, "countOver");
    timeline->addFrameEvent(420, "continue_popout");
    out.timeline = timeline;
    return out;
}

Layout buildContinueFirstTime() {
    Layout out;
    out.root = Node::create();
    Node* root = out.root.get();
    root->setName("countinue_first_time");
    child(root, "black");
    button(root, "Button_playad", {360, 600}, Size(300, 120));
    button(root, "Button_close", {600, 900});
    Ref<Timeline> timeline = CallbackTimeline::create(60, visibleBetween(root, 0, 60));
    timeline->addAnimation("in", 0, 30);
    // The two ranges meet at frame 30, which lies inside the visible range. Halting there after
    // "in" therefore keeps the popup up until "out" plays and hides it at 60.
    timeline->addAnimation("out", 30, 60);
    out.timeline = timeline;
    return out;
}

Layout buildRate() {
    Layout out;
    out.root = Node::create();
    Node* root = out.root.get();
    root->setName("fivestars");
    root->setVisible(false);
    child(root, "Panel_cover");
    label(root, "Text_1", {360, 760}, "");
    button(root, "Button_close", {600, 900});
    button(root, "Button_support", {360, 560}, Size(300, 120));
    // Parked on frame 0 the popup stays hidden; halted anywhere from 1 to 159 it stays up, and
    // reaching 160 hides it.
    out.timeline = CallbackTimeline::create(160, visibleBetween(root, 0, 160));
    return out;
}

Layout buildAdBreak() {
    Layout out;
    out.root = Node::create();
    Node* root = out.root.get();
    root->setName("ad");
    root->setVisible(false);
    label(child(root, "Node_ctrl_all"), "Text_1", {0, 0}, "");
    // Frames 0 to 200 pass with nothing shown. The root appears at 201 when playing, and the event
    // at 270 fires while it is still up, 5 frames before it hides.
    Ref<Timeline> timeline = CallbackTimeline::create(275, visibleBetween(root, 201, 275));
    timeline->addFrameEvent(270, "adBreakPlayOver");
    out.timeline = timeline;
    return out;
}

// The tree has no children and the timeline no callback, so a lookup by name inside it finds
// nothing and visibility is left to the caller.
Layout buildPlain(const std::string& name, int durationFrames) {
    Layout out;
    out.root = Node::create();
    out.root->setName(name);
    out.timeline = Timeline::create(durationFrames);
    return out;
}

}  // namespace StandInLayouts
