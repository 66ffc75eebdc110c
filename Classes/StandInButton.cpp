// Stand-in buttons: claim touches that begin inside while visible, tap on release inside.
#include "Classes/StandInButton.h"

#include "engine/director.h"

using namespace engine;

// Turns raw touches into taps on a bare node: between onEnter and onExit it holds one listener,
// which claims a touch that begins on the node and runs onRelease if the touch also ends there.
Ref<StandInButton> StandInButton::create(const std::string& name, Size size) {
    auto b = make<StandInButton>();
    b->setName(name);
    b->setContentSize(size);
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    return b;
}

bool StandInButton::contains(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size s = getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height;
}

bool StandInButton::shownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void StandInButton::onEnter() {
    Node::onEnter();
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](Touch& t) { return enabled && shownOnScreen() && contains(t.location); };
    listener_->onEnded = [this](Touch& t) {
        if (contains(t.location) && onRelease) {
            Ref<Node> keep(this);  // the handler may remove the button's layer
            // A copy, so the handler may replace onRelease while it runs.
            auto handler = onRelease;
            handler();
        }
    };
    Director::instance().touchDispatcher().addListener(listener_, this);
}

void StandInButton::onExit() {
    Node::onExit();
    // The callbacks hold a plain this, so the listener must go with the node; the reset lets the
    // next onEnter register again.
    if (listener_) Director::instance().touchDispatcher().removeListener(listener_.get());
    listener_.reset();
}
