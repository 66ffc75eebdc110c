// What a finger can tap: the first node of a name, in the game's own search order, that is
// shown (it and every ancestor visible) with its centre inside the visible area. Layers that
// wait off screen keep buttons of the same names as the popup in front.
#pragma once

#include <string>

#include "Classes/GameScene.h"
#include "engine/director.h"

namespace tools {

inline engine::Vec2 nodeCentre(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

inline bool isOnScreen(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const engine::View& view = engine::Director::instance().view();
    const engine::Vec2 o = view.getVisibleOrigin();
    const engine::Size v = view.getVisibleSize();
    const engine::Vec2 c = nodeCentre(node);
    return c.x >= o.x && c.y >= o.y && c.x <= o.x + v.width && c.y <= o.y + v.height;
}

inline engine::Node* findTapTarget(engine::Node* root, const std::string& name) {
    return GameScene::findNode(root, name, [](engine::Node* n) { return isOnScreen(n); });
}

}  // namespace tools
