// Plain node trees with the names and nesting the play scene looks up, standing in for the
// layout files until those are loaded from content. Their timelines carry no pictures; a
// layer shows itself over the frame ranges in which the real one would be on screen.
#pragma once

#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/timeline.h"

namespace StandInLayouts {

// A timeline that calls back on every frame it shows.
class CallbackTimeline : public engine::Timeline {
public:
    // onFrame gets the frame shown and whether the timeline is playing.
    static engine::Ref<CallbackTimeline> create(int durationFrames, std::function<void(double, bool)> onFrame) {
        engine::Ref<CallbackTimeline> t(new CallbackTimeline(durationFrames));
        t->onFrame_ = std::move(onFrame);
        return t;
    }

protected:
    explicit CallbackTimeline(int durationFrames) : Timeline(durationFrames) {}
    void applyFrame(double frame) override {
        if (onFrame_) onFrame_(frame, isPlaying());
    }

private:
    std::function<void(double, bool)> onFrame_;
};

struct Layout {
    engine::Ref<engine::Node> root;
    engine::Ref<engine::Timeline> timeline;
};

// "res/csb/MainScene.csb": head bar, board panel, footer buttons, warning, masks. 720 x 1280.
Layout buildMain();
// "res/csb/score.csb": "Node_1" / "BitmapFontLabel_1".
Layout buildScorePop();
// "res/csb/result_an.csb": shown by the game, leaves at the end of frames 270-300.
Layout buildResult();
// "res/csb/countinue.csb": on screen while frames 0-425 play; counts down with events.
Layout buildContinue();
// "res/csb/countinue_first_time.csb": animations "in" and "out".
Layout buildContinueFirstTime();
// "res/csb/fivestars.csb": on screen from frame 0 to 160.
Layout buildRate();
// "res/csb/ad.csb": on screen over frames 201-275, event "adBreakPlayOver".
Layout buildAdBreak();
// "res/csb/get.csb", "res/csb/combo.csb", "res/csb/new_re.csb", "res/csb/eliminate.csb",
// "res/csb/bat.csb", "res/csb/_tip.csb", "res/csb/_back.csb", "res/csb/warning.csb",
// "res/csb/_replay_.csb": used through their timelines only.
Layout buildPlain(const std::string& name, int durationFrames);

}  // namespace StandInLayouts
