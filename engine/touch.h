// Touch input: one-by-one listeners attached to nodes, served front-most node first.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;          // design coordinates
    Vec2 previousLocation;  // at the previous event of this touch
    Vec2 startLocation;
    Vec2 getDelta() const { return location - previousLocation; }
};

class TouchListener : public RefCounted {
public:
    static Ref<TouchListener> create() { return make<TouchListener>(); }
    // Returns whether the listener claims the touch; only a claimed touch reports its
    // moves and its end to this listener.
    std::function<bool(Touch&)> onBegan;
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    // A claiming listener that swallows keeps the touch from listeners behind it.
    bool swallowTouches = false;
    bool enabled = true;

private:
    friend class TouchDispatcher;
    Node* node_ = nullptr;
    std::set<int> claimed_;
    bool registered_ = false;
};

class TouchDispatcher {
public:
    // The listener is served in the scene-graph order of its node: the node drawn last
    // gets a touch first. It is removed when the node is cleaned up or destroyed.
    void addListener(Ref<TouchListener> listener, Node* node);
    void removeListener(TouchListener* listener);
    void removeListenersForNode(const Node* node);
    void reset();

    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    // Cancels every touch that is down (the app leaves the screen); later events of those
    // fingers reach no listener.
    void cancelAll();

    bool isTouchDown(int id) const;
    size_t listenerCount() const { return listeners_.size(); }

private:
    enum class Phase { Moved, Ended, Cancelled };
    std::vector<Ref<TouchListener>> listenersInPriorityOrder() const;
    void dispatchClaimed(int id, Vec2 location, Phase phase);

    std::vector<Ref<TouchListener>> listeners_;
    // The listeners in touch order, kept until the tree, the scene or the listeners change:
    // walking the whole scene on every touch event was most of a touch's cost.
    mutable std::vector<Ref<TouchListener>> ordered_;
    mutable unsigned long orderedTreeVersion_ = 0;
    mutable const Node* orderedScene_ = nullptr;
    mutable bool orderedValid_ = false;
    struct Active {
        Touch touch;
    };
    std::vector<Active> active_;
};

}  // namespace engine
