// A button: normal, pressed and disabled pictures, an optional title, and its own touch
// listener that reports began, moved, ended (a tap) and cancelled.
#pragma once

#include <functional>
#include <string>

#include "engine/content/text_label.h"
#include "engine/draw_list.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/touch.h"

namespace engine {

class Button : public Node {
public:
    enum class TouchEvent { Began, Moved, Ended, Cancelled };
    using TouchCallback = std::function<void(Button*, TouchEvent)>;

    Button();
    ~Button() override;
    static Ref<Button> create(const std::string& normal = {}, const std::string& pressed = {}, const std::string& disabled = {});

    // Pictures by sprite-frame name or image file. The content size follows the normal
    // picture unless it was set explicitly. An unknown name is logged and remembered (so
    // it can be inspected); that state then draws nothing.
    bool loadTextureNormal(const std::string& name);
    bool loadTexturePressed(const std::string& name);
    bool loadTextureDisabled(const std::string& name);
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled = {});
    const std::string& getNormalName() const { return normalName_; }
    const std::string& getPressedName() const { return pressedName_; }
    const std::string& getDisabledName() const { return disabledName_; }

    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // On by default: a touch that starts on the button goes to nothing behind it.
    void setSwallowTouches(bool on);
    bool isSwallowTouches() const;
    // Held down by a touch that is still over the button.
    bool isHighlighted() const { return highlighted_; }

    // Every event of a touch the button claimed. Ended means a tap: the touch began on
    // the button and was released on it, while it was shown and enabled; a release
    // elsewhere reports Cancelled.
    void addTouchEventListener(TouchCallback callback) { onTouch_ = std::move(callback); }
    // Taps only.
    void addClickEventListener(std::function<void(Button*)> callback) { onClick_ = std::move(callback); }

    // The title, drawn centred in the default (or given) TrueType font.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontFile(const std::string& path);
    void setTitleFontSize(float size);
    void setTitleColor(Color3B c);
    TextLabel* getTitleLabel() const { return title_.get(); }

    // Whether a design-space point lies on the button's content rectangle.
    bool hitTest(Vec2 worldPoint) const;
    // The button and every ancestor are visible.
    bool isShownOnScreen() const;

    void setContentSize(Size s) override;
    void onEnter() override;
    void onExit() override;
    void draw(DrawList& out, const DrawContext& context) const override;

private:
    bool load(const std::string& name, Ref<SpriteFrame>& slot, std::string& slotName, const char* state);
    TextLabel* title();
    void placeTitle();
    void emit(TouchEvent e);
    bool onBegan(Touch& t);
    void onMoved(Touch& t);
    void onEnded(Touch& t);
    void onCancelled(Touch& t);

    Ref<SpriteFrame> normal_, pressed_, disabled_;
    std::string normalName_, pressedName_, disabledName_;
    Ref<TouchListener> listener_;
    Ref<TextLabel> title_;
    TouchCallback onTouch_;
    std::function<void(Button*)> onClick_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool tracking_ = false;  // a touch that began on the button is down
    bool explicitSize_ = false;
};

}  // namespace engine
