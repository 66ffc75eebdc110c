// A plain tappable node standing in for a layout button until the layouts are loaded from
// content: a release inside the node (that began inside it) is a tap.
#pragma once

#include <functional>

#include "engine/node.h"
#include "engine/touch.h"

class StandInButton : public engine::Node {
public:
    static engine::Ref<StandInButton> create(const std::string& name, engine::Size size);
    // Runs on the release of a tap; buttons act on the release only.
    std::function<void()> onRelease;
    bool enabled = true;

    void onEnter() override;
    void onExit() override;

private:
    bool contains(engine::Vec2 worldPoint) const;
    bool shownOnScreen() const;
    engine::Ref<engine::TouchListener> listener_;
};
