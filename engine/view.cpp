// Resolution policies and the mapping between frame pixels and design coordinates.
#include "engine/view.h"

#include <cmath>

namespace engine {

void View::setFrameSize(Size pixels) {
    frame_ = pixels;
    update();
}

void View::setDesignResolution(Size design, ResolutionPolicy policy) {
    // Kept apart from design_, which update overwrites, so each frame change starts from the size
    // asked for and not from the last result.
    requested_ = design;
    policy_ = policy;
    update();
}

void View::update() {
    // A scale of 1 keeps the divisions in frameToDesign valid until both sizes are positive; the
    // next setter call then computes the real values.
    if (frame_.width <= 0 || frame_.height <= 0 || requested_.width <= 0 || requested_.height <= 0) {
        design_ = requested_;
        scaleX_ = scaleY_ = 1;
        return;
    }
    switch (policy_) {
        case ResolutionPolicy::ExactFit:
            design_ = requested_;
            scaleX_ = frame_.width / requested_.width;
            scaleY_ = frame_.height / requested_.height;
            break;
        case ResolutionPolicy::FixedWidth:
            // A 1080x2400 frame with a 720x1280 request gives scale 1.5 and a design size of
            // 720x1600.
            scaleX_ = scaleY_ = frame_.width / requested_.width;
            design_ = Size(requested_.width, frame_.height / scaleY_);
            break;
        case ResolutionPolicy::FixedHeight:
            // A 1200x1600 frame with a 720x1280 request gives scale 1.25 and a design size of
            // 960x1280.
            scaleX_ = scaleY_ = frame_.height / requested_.height;
            design_ = Size(frame_.width / scaleX_, requested_.height);
            break;
    }
}

Vec2 View::frameToDesign(Vec2 pixel) const {
    // The flip comes before the division because the frame height is in pixels, like the input.
    return {pixel.x / scaleX_, (frame_.height - pixel.y) / scaleY_};
}

Vec2 View::designToFrame(Vec2 point) const {
    return {point.x * scaleX_, frame_.height - point.y * scaleY_};
}

PolicyChoice choosePortraitPolicy(Size frame, Size design) {
    if (frame.width <= 0 || frame.height <= 0) return {ResolutionPolicy::FixedHeight, design};
    // Compare shapes in double so that an exact 16:9 frame is not pushed over by rounding.
    const double frameShape = static_cast<double>(frame.height) / frame.width;
    const double designShape = static_cast<double>(design.height) / design.width;
    if (frameShape > designShape) {
        // For 1170x2532 and a 720x1280 design this is 1558.15, rounded up to 1559.
        const double h = std::ceil(static_cast<double>(frame.height) * design.width / frame.width);
        return {ResolutionPolicy::FixedWidth, Size(design.width, static_cast<float>(h))};
    }
    // Multiplying first keeps an exact shape whole under ceil: 1080 * 1280 / 1920 is 720.
    const double w = std::ceil(static_cast<double>(frame.width) * design.height / frame.height);
    return {ResolutionPolicy::FixedHeight, Size(static_cast<float>(w), design.height)};
}

}  // namespace engine
