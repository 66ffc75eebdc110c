// The view: frame size in pixels, design resolution and the visible part of it.
#pragma once

#include "engine/math.h"

namespace engine {

enum class ResolutionPolicy {
    ExactFit,     // design stretched to the frame
    FixedWidth,   // design width in full; visible height follows the frame's shape
    FixedHeight,  // design height in full; visible width follows the frame's shape
};

class View {
public:
    void setFrameSize(Size pixels);
    const Size& getFrameSize() const { return frame_; }
    void setDesignResolution(Size design, ResolutionPolicy policy);
    const Size& getDesignResolution() const { return design_; }
    ResolutionPolicy getPolicy() const { return policy_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    const Size& getVisibleSize() const { return design_; }
    // Frame pixel (origin top-left, y down) to design coordinates (origin bottom-left, y up).
    Vec2 frameToDesign(Vec2 pixel) const;
    Vec2 designToFrame(Vec2 point) const;

private:
    void update();
    Size frame_{720, 1280};
    Size requested_{720, 1280};
    Size design_{720, 1280};
    ResolutionPolicy policy_ = ResolutionPolicy::FixedHeight;
    float scaleX_ = 1, scaleY_ = 1;
};

struct PolicyChoice {
    ResolutionPolicy policy;
    Size designSize;  // the design size with the free axis grown to the frame's shape
};

// Portrait rule: frames taller than the design use fixed width, others (exactly the
// design's shape included) fixed height; the free axis is rounded up to whole units.
PolicyChoice choosePortraitPolicy(Size framePixels, Size design);

}  // namespace engine
