// Stand-in layouts: the node names and nesting the scene needs, with no pictures.
#include "Classes/StandInLayouts.h"

#include "engine/label.h"

using namespace engine;

namespace StandInLayouts {
namespace {
Node* child(Node* parent, const char* name, Vec2 position = {}) {
    auto n = Node::create();
    n->setName(name);
    n->setPosition(position);
    parent->addChild(n.get());
    return n.get();
}
Label* label(Node* parent, const char* name, Vec2 position) {
    auto l = Label::create("0");
    l->setName(name);
    l->setPosition(position);
    parent->addChild(l.get());
    return l.get();
}
}  // namespace

Main buildMain() {
    Main main;
    main.root = Node::create();
    Node* root = main.root.get();
    root->setName("MainScene");
    root->setContentSize(Size(720, 1280));

    Node* head = child(root, "node_head", {0, 1180});
    label(child(head, "pan_point_l", {180, 40}), "text_best", {0, 0});
    label(child(head, "pan_point_r", {540, 40}), "text_score", {0, 0});
    child(head, "Button_head_pause", {660, 40});
    child(head, "Button_head_play", {660, 40});
    Node* voiceLeft = child(head, "pan_voice_l", {60, 40});
    child(voiceLeft, "Button_vo_without");
    child(voiceLeft, "Button_bgm_without");
    child(child(head, "pan_voice_r", {360, 640}), "Button_15");

    Node* shade = child(root, "Panel_shade");
    shade->setContentSize(Size(720, 1280));
    child(shade, "game_root");

    child(root, "board_center", {360, 620});
    child(root, "pre_block_position", {360, 160});

    Node* foot = child(root, "nod_foot_btn", {0, 60});
    Node* undo = child(foot, "Node_2", {200, 0});
    child(undo, "bat_back");
    child(undo, "btn_back");
    child(undo, "FileNode_2");
    Node* hint = child(foot, "Node_1", {520, 0});
    child(hint, "bat_tips");
    child(hint, "btn_tips");
    child(hint, "nod_tip");

    child(child(child(root, "nod_fra"), "node_fra_ctrl"), "Node_warning", {360, 1100});
    child(root, "bg");
    child(root, "mask_2h_1");
    child(root, "mask_3h_2");

    main.timeline = Timeline::create(150);
    return main;
}

Ref<Node> buildScorePop() {
    auto pop = Node::create();
    pop->setName("score");
    label(child(pop.get(), "Node_1"), "BitmapFontLabel_1", {0, 0});
    return pop;
}

}  // namespace StandInLayouts
