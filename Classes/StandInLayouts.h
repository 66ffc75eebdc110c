// Plain node trees with the names the play scene looks up, standing in for the layout
// files until those are loaded from content.
#pragma once

#include "engine/node.h"
#include "engine/timeline.h"

namespace StandInLayouts {

struct Main {
    engine::Ref<engine::Node> root;
    engine::Ref<engine::Timeline> timeline;
};

// The main layout: head bar labels, the board panel with "game_root", "board_center",
// "pre_block_position", the footer button groups and the warning node. 720 x 1280.
Main buildMain();
// The points pop-up: "Node_1" / "BitmapFontLabel_1".
engine::Ref<engine::Node> buildScorePop();

}  // namespace StandInLayouts
