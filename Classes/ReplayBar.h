// The replay's bar: a strip of the game's own buttons at the foot of the screen (pause and
// play, x1/x2/x4, from the start, Play) over the item buttons, which a replay does not use,
// and a status line above the board ("REPLAY · move 3 of 40", "finished: score 120").
#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/ref.h"

namespace engine {
class Button;
class Panel;
class TextLabel;
}  // namespace engine

class ReplayBar : public engine::Node {
public:
    struct Controls {
        std::function<void()> pauseOrPlay;
        std::function<void(int factor)> speed;
        std::function<void()> fromTheStart;
        std::function<void()> play;
    };
    static engine::Ref<ReplayBar> create(Controls controls);
    explicit ReplayBar(Controls controls);

    // The strip along the bottom of the visible area; the status line's centre at statusY.
    void layOut(engine::Vec2 visibleOrigin, engine::Size visibleSize, float statusY);
    // What the bar shows now.
    void show(bool paused, int speed, const std::string& status);

    static constexpr float kStripHeight = 120;
    static constexpr int kSpeeds[] = {1, 2, 4};

    // Its buttons by name, for tools that tap them ("replay_pause", "replay_x1", "replay_x2",
    // "replay_x4", "replay_from_start", "replay_play").
    engine::Button* button(const std::string& name) const;
    const std::string& status() const { return status_; }

private:
    engine::Button* addButton(const std::string& name, const std::string& picture, const std::string& title, engine::Size size,
                              std::function<void()> onTap);

    Controls controls_;
    engine::Panel* strip_ = nullptr;
    engine::TextLabel* statusLabel_ = nullptr;
    engine::Button* pause_ = nullptr;
    engine::Button* speedButtons_[3] = {};
    std::string status_;
    int shownPaused_ = -1, shownSpeed_ = -1;
};
