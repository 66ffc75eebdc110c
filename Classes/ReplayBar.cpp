#include "Classes/ReplayBar.h"

#include "engine/content/button.h"
#include "engine/content/panel.h"
#include "engine/content/text_label.h"

using namespace engine;

namespace {
constexpr const char* kBold = "res/fonts/DejaVuSans-Bold.ttf";
// The game's own pictures: the head bar's pause and play, the popups' wide buttons.
constexpr const char* kPause = "btn_head_pause.png";
constexpr const char* kPlay = "btn_head_play.png";
constexpr const char* kBlue = "btn_wide_blue.png";
constexpr const char* kGreen = "btn_wide_green.png";
}  // namespace

Ref<ReplayBar> ReplayBar::create(Controls controls) { return make<ReplayBar>(std::move(controls)); }

ReplayBar::ReplayBar(Controls controls) : controls_(std::move(controls)) {
    setName("replay_bar");
    auto strip = Panel::create();
    strip->setBackgroundColorEnabled(true);
    strip->setBackgroundColor(Color3B{10, 14, 24});
    strip->setBackgroundOpacity(255);  // the item buttons below it do not show through
    strip->setAnchorPoint(Vec2(0, 0));
    addChild(strip.get());
    strip_ = strip.get();

    auto status = TextLabel::create("", kBold, 26);
    status->setColor(Color3B{255, 214, 90});
    status->setAlignment(TextAlignment::Center);
    status->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(status.get());
    statusLabel_ = status.get();

    const Size small(96, 68);
    pause_ = addButton("replay_pause", kPause, "", Size(84, 84), [this] { controls_.pauseOrPlay(); });
    const char* names[] = {"replay_x1", "replay_x2", "replay_x4"};
    for (int i = 0; i < 3; ++i) {
        const int factor = kSpeeds[i];
        speedButtons_[i] = addButton(names[i], kBlue, "x" + std::to_string(factor), small, [this, factor] { controls_.speed(factor); });
    }
    addButton("replay_from_start", kBlue, "From start", Size(180, 68), [this] { controls_.fromTheStart(); });
    addButton("replay_play", kGreen, "Play", Size(120, 68), [this] { controls_.play(); });
}

Button* ReplayBar::addButton(const std::string& name, const std::string& picture, const std::string& title, Size size,
                             std::function<void()> onTap) {
    auto button = Button::create(picture);
    button->setName(name);
    button->setContentSize(size);
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (!title.empty()) {
        button->setTitleFontFile(kBold);
        button->setTitleFontSize(26);
        button->setTitleColor(Color3B{255, 255, 255});
        button->setTitleText(title);
    }
    button->addTouchEventListener([onTap = std::move(onTap)](Button*, Button::TouchEvent e) {
        if (e == Button::TouchEvent::Ended && onTap) onTap();
    });
    strip_->addChild(button.get());
    return button.get();
}

void ReplayBar::layOut(Vec2 origin, Size visible, float statusY) {
    strip_->setPosition(origin);
    strip_->setContentSize(Size(visible.width, kStripHeight));
    // Centres across the strip, left to right: pause, x1, x2, x4, from the start, Play,
    // spread over the visible width as they are over the design's 720.
    const float xs[] = {52, 150, 246, 342, 488, 652};
    const char* order[] = {"replay_pause", "replay_x1", "replay_x2", "replay_x4", "replay_from_start", "replay_play"};
    const float stretch = visible.width / 720.0f;
    for (int i = 0; i < 6; ++i)
        if (Button* b = button(order[i])) b->setPosition(Vec2(xs[i] * stretch, kStripHeight / 2));
    statusLabel_->setPosition(Vec2(origin.x + visible.width / 2, statusY));
}

Button* ReplayBar::button(const std::string& name) const {
    for (const auto& child : strip_->getChildren())
        if (child->getName() == name) return dynamic_cast<Button*>(child.get());
    return nullptr;
}

void ReplayBar::show(bool paused, int speed, const std::string& status) {
    if (shownPaused_ != static_cast<int>(paused)) {
        shownPaused_ = paused;
        pause_->loadTextureNormal(paused ? kPlay : kPause);
    }
    if (shownSpeed_ != speed) {
        shownSpeed_ = speed;
        for (int i = 0; i < 3; ++i) speedButtons_[i]->loadTextureNormal(kSpeeds[i] == speed ? kGreen : kBlue);
    }
    if (status != status_) {
        status_ = status;
        statusLabel_->setString(status);
    }
}
