// Button pictures, title and touch handling.
#include "engine/content/button.h"

#include "engine/content/picture.h"
#include "engine/director.h"
#include "engine/log.h"

namespace engine {

// Shows one of three pictures by state and turns touches into button events. The listener is
// created here with callbacks bound to this object, but the dispatcher knows it only between
// onEnter and onExit. A touch accepted at its beginning sets a tracking flag, and the later
// handlers do nothing without it. Release is reported as a tap or as a cancel, depending on where
// the finger is and on the button's state at that moment.
Button::Button() {
    setAnchorPoint({0.5f, 0.5f});
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](Touch& t) { return onBegan(t); };
    listener_->onMoved = [this](Touch& t) { onMoved(t); };
    listener_->onEnded = [this](Touch& t) { onEnded(t); };
    listener_->onCancelled = [this](Touch& t) { onCancelled(t); };
}

Button::~Button() {
    // The listener's functions point at this button; make sure nothing can call them.
    listener_->onBegan = nullptr;
    listener_->onMoved = nullptr;
    listener_->onEnded = nullptr;
    listener_->onCancelled = nullptr;
}

Ref<Button> Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    auto b = make<Button>();
    b->loadTextures(normal, pressed, disabled);
    return b;
}

bool Button::load(const std::string& name, Ref<SpriteFrame>& slot, std::string& slotName, const char* state) {
    // The name is stored before the lookup, so it can be read back even if no picture is found. An
    // empty name fails without a log line.
    slotName = name;
    slot = findPicture(name);
    if (!slot && !name.empty())
        log("button '%s': %s picture '%s' is neither a sprite frame nor an image file", getName().c_str(), state, name.c_str());
    return slot != nullptr;
}

bool Button::loadTextureNormal(const std::string& name) {
    const bool ok = load(name, normal_, normalName_, "normal");
    // Calls the base version on purpose: the override would set explicitSize_ and stop later
    // pictures from resizing the button.
    if (ok && !explicitSize_) Node::setContentSize(normal_->getOriginalSize());
    placeTitle();
    return ok;
}

bool Button::loadTexturePressed(const std::string& name) { return load(name, pressed_, pressedName_, "pressed"); }
bool Button::loadTextureDisabled(const std::string& name) { return load(name, disabled_, disabledName_, "disabled"); }

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    // Empty names are skipped, so pictures already set for those states stay.
    if (!normal.empty()) loadTextureNormal(normal);
    if (!pressed.empty()) loadTexturePressed(pressed);
    if (!disabled.empty()) loadTextureDisabled(disabled);
}

void Button::setContentSize(Size s) {
    // From here on the normal picture no longer changes the size.
    explicitSize_ = true;
    Node::setContentSize(s);
    placeTitle();
}

void Button::setEnabled(bool on) {
    enabled_ = on;
    // tracking_ is left alone, so a touch already down still gets its closing event, which will be
    // Cancelled if the button stays disabled.
    if (!on) highlighted_ = false;
}

void Button::setSwallowTouches(bool on) { listener_->swallowTouches = on; }
bool Button::isSwallowTouches() const { return listener_->swallowTouches; }

// Creates the label on first use, so any title setter may be called first and a button without a
// title has no extra child.
TextLabel* Button::title() {
    if (!title_) {
        title_ = TextLabel::create();
        title_->setAlignment(TextAlignment::Center);
        addChild(title_.get(), 1);
        placeTitle();
    }
    return title_.get();
}

void Button::placeTitle() {
    // Must run after each size change, as the position is computed once from the current size.
    if (title_) title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

void Button::setTitleText(const std::string& text) { title()->setString(text); }
const std::string& Button::getTitleText() const {
    // The function returns a reference, so the empty result needs storage that outlives the call.
    static const std::string none;
    return title_ ? title_->getString() : none;
}
void Button::setTitleFontFile(const std::string& path) { title()->setFontFile(path); }
void Button::setTitleFontSize(float size) { title()->setFontSize(size); }
void Button::setTitleColor(Color3B c) { title()->setColor(c); }

bool Button::hitTest(Vec2 worldPoint) const {
    // Testing in node space lets the plain content rectangle serve whatever the node's transform
    // is.
    const Vec2 p = convertToNodeSpace(worldPoint);
    const Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool Button::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void Button::onEnter() {
    Node::onEnter();
    // Registered while in the scene only, so a button taken out and put back keeps working.
    Director::instance().touchDispatcher().addListener(listener_, this);
}

void Button::onExit() {
    Director::instance().touchDispatcher().removeListener(listener_.get());
    // Ends a touch in progress silently: no Cancelled event is sent when the button leaves the
    // scene.
    tracking_ = highlighted_ = false;
    Node::onExit();
}

void Button::emit(TouchEvent e) {
    if (onTouch_) onTouch_(this, e);
    // A tap reaches both callbacks, the general one first.
    if (e == TouchEvent::Ended && onClick_) onClick_(this);
}

bool Button::onBegan(Touch& t) {
    // Returning false declines the touch, and tracking_ stays unset.
    if (!enabled_ || !isShownOnScreen() || !hitTest(t.location)) return false;
    Ref<Button> keep(this);  // a handler may remove the button
    // Set before emit() so the handler already sees the button as highlighted.
    tracking_ = highlighted_ = true;
    emit(TouchEvent::Began);
    return true;
}

void Button::onMoved(Touch& t) {
    if (!tracking_) return;
    Ref<Button> keep(this);
    // Sliding off removes the highlight and sliding back restores it; the touch stays tracked
    // throughout.
    highlighted_ = enabled_ && hitTest(t.location);
    emit(TouchEvent::Moved);
}

void Button::onEnded(Touch& t) {
    if (!tracking_) return;
    Ref<Button> keep(this);
    // Cleared before the handler runs, so it sees a released button and any state it sets is not
    // overwritten.
    tracking_ = highlighted_ = false;
    const bool tap = enabled_ && isShownOnScreen() && hitTest(t.location);
    emit(tap ? TouchEvent::Ended : TouchEvent::Cancelled);
}

void Button::onCancelled(Touch&) {
    if (!tracking_) return;
    Ref<Button> keep(this);
    tracking_ = highlighted_ = false;
    emit(TouchEvent::Cancelled);
}

void Button::draw(DrawList& out, const DrawContext& ctx) const {
    const SpriteFrame* f = normal_.get();
    // A disabled button without a disabled picture falls through to the normal one, and so does a
    // pressed button without a pressed picture.
    if (!enabled_ && disabled_) f = disabled_.get();
    else if (enabled_ && highlighted_ && pressed_) f = pressed_.get();
    if (f) addPictureQuad(out, ctx, *f, getContentSize(), 0, 1, kBlendAlpha, false);
}

}  // namespace engine
