// What of a layer a player can see: the quads it draws that reach into the visible area.
// Tools and tests use it to check that a layer which has left the screen is gone whatever
// the screen's shape, and that no earlier game's card shows over a new one.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "engine/director.h"
#include "engine/draw_list.h"

namespace tools {

// The visible area in design coordinates.
inline engine::Rect visibleRect() {
    const engine::View& view = engine::Director::instance().view();
    return engine::Rect(view.getVisibleOrigin(), view.getVisibleSize());
}

// How many of the node's drawn quads overlap the visible area by more than a unit each way
// (a sliver at the edge from rounding is not a part left in view). None while the node or
// an ancestor is hidden.
inline int quadsInView(engine::Node* node) {
    if (!node) return 0;
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return 0;
    engine::DrawList list;
    engine::buildDrawList(node, list);
    const engine::Rect view = visibleRect();
    int seen = 0;
    for (const engine::Quad& q : list.quads()) {
        float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
        for (const engine::Vertex& v : q.corners) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        const float w = std::min(x1, view.maxX()) - std::max(x0, view.minX());
        const float h = std::min(y1, view.maxY()) - std::max(y0, view.minY());
        if (w > 1 && h > 1) ++seen;
    }
    return seen;
}

// The scene's cards and bars by a short name, for the runner's `dump cards` and the browser
// test: each with the node whose drawing is that card.
struct NamedLayer {
    const char* name;
    engine::Node* node;
};

inline std::vector<NamedLayer> namedLayers(GameScene& s) {
    engine::Node* head = s.rootNode ? GameScene::findNode(s.rootNode, "node_head") : nullptr;
    return {
        {"result", s.resultLayer},
        {"continue", s.continueLayer},
        {"continue_first_time", s.continueFirstTimeLayer},
        {"rating", s.rateLayer},
        {"pause", head ? GameScene::findNode(head, "pan_voice_r") : nullptr},
        {"head", head},
        {"footer", s.rootNode ? GameScene::findNode(s.rootNode, "nod_foot_btn") : nullptr},
        {"ad_break", s.adBreakLayer},
    };
}

// The names of the layers with something in view, in the order above.
inline std::vector<std::string> layersInView(GameScene& s) {
    std::vector<std::string> out;
    for (const NamedLayer& l : namedLayers(s))
        if (quadsInView(l.node) > 0) out.push_back(l.name);
    return out;
}

}  // namespace tools
