// A progress bar: a picture shown up to a percentage of its width.
#pragma once

#include <string>

#include "engine/draw_list.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

class ProgressBar : public Node {
public:
    enum class Direction { LeftToRight, RightToLeft };

    ProgressBar();
    static Ref<ProgressBar> create(const std::string& picture = {});

    // A sprite-frame name or an image file; the content size becomes the picture's size.
    // False (logged) when neither exists; the bar then draws nothing.
    bool loadTexture(const std::string& picture);
    const std::string& getPictureName() const { return pictureName_; }
    SpriteFrame* getPicture() const { return frame_.get(); }

    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    // LeftToRight fills from the left edge (the usual loading bar).
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    void draw(DrawList& out, const DrawContext& context) const override;

private:
    Ref<SpriteFrame> frame_;
    std::string pictureName_;
    float percent_ = 100;
    Direction direction_ = Direction::LeftToRight;
};

}  // namespace engine
