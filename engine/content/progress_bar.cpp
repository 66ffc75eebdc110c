// Progress bar: the picture cut to its percentage.
#include "engine/content/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/content/picture.h"
#include "engine/log.h"

namespace engine {

// Shows a picture from one side up to a percentage: loadTexture finds the frame and sizes the
// node, setPercent stores the amount, and draw turns both into one quad.
ProgressBar::ProgressBar() { setAnchorPoint({0.5f, 0.5f}); }

Ref<ProgressBar> ProgressBar::create(const std::string& picture) {
    auto bar = make<ProgressBar>();
    if (!picture.empty()) bar->loadTexture(picture);
    return bar;
}

bool ProgressBar::loadTexture(const std::string& picture) {
    pictureName_ = picture;
    frame_ = findPicture(picture);
    if (!frame_) {
        log("progress bar '%s': picture '%s' is neither a sprite frame nor an image file", getName().c_str(), picture.c_str());
        return false;
    }
    setContentSize(frame_->getOriginalSize());
    return true;
}

void ProgressBar::setPercent(float percent) {
    // clamp would let NaN through, since its comparisons are all false, so NaN becomes 0 first.
    if (std::isnan(percent)) percent = 0;
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressBar::draw(DrawList& out, const DrawContext& ctx) const {
    if (!frame_ || percent_ <= 0) return;
    const float f = percent_ / 100;
    // At 25 percent this shows the band 0 to 0.25; the other direction shows 0.75 to 1.
    if (direction_ == Direction::LeftToRight) addPictureQuad(out, ctx, *frame_, getContentSize(), 0, f, kBlendAlpha, false);
    else addPictureQuad(out, ctx, *frame_, getContentSize(), 1 - f, 1, kBlendAlpha, false);
}

}  // namespace engine
