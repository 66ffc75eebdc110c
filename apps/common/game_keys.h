// The keys that stand for buttons on the play screen (Esc or P pause and resume, Backspace
// undoes, H asks for a hint), the same in the window and in the browser. A key taps its
// button, so each follows that button's own rules.
#pragma once

#include <string>

#include "apps/common/tap_target.h"
#include "engine/director.h"

namespace tools {

enum class GameKey { PauseOrResume, Undo, Hint };

// The key named as the browser names it (KeyboardEvent.key); false for any other key.
inline bool gameKeyFromName(const std::string& name, GameKey& out) {
    if (name == "Escape" || name == "p" || name == "P") out = GameKey::PauseOrResume;
    else if (name == "Backspace") out = GameKey::Undo;
    else if (name == "h" || name == "H") out = GameKey::Hint;
    else return false;
    return true;
}

// Taps the key's button with `touchId` (one no finger uses) when the play scene is running
// and the button is on screen.
inline void pressGameKey(GameKey key, int touchId) {
    engine::Scene* running = engine::Director::instance().getRunningScene();
    if (!pGameScene || running != pGameScene) return;
    const char* name = nullptr;
    switch (key) {
        case GameKey::PauseOrResume: name = pGameScene->isPaused ? "Button_head_play" : "Button_head_pause"; break;
        case GameKey::Undo: name = "btn_back"; break;
        case GameKey::Hint: name = "btn_tips"; break;
    }
    engine::Node* target = findTapTarget(running, name);
    if (!target) return;
    engine::TouchDispatcher& touch = engine::Director::instance().touchDispatcher();
    const engine::Vec2 at = nodeCentre(target);
    touch.touchBegan(touchId, at);
    touch.touchEnded(touchId, at);
}

}  // namespace tools
