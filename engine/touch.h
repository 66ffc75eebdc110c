// Touch input: one-by-one listeners attached to nodes, served front-most node first.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Node;
class Scene;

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
    void orderListeners(const Scene* scene) const;
    void dispatchClaimed(int id, Vec2 location, Phase phase);

    std::vector<Ref<TouchListener>> listeners_;
    // The listeners in touch order, kept until the tree, the scene or the listeners change.
    // Made again from the listeners' own paths to the scene, so a touch after a tree change
    // costs the listeners' depth, not the scene's size.
    // Plain pointers: every removal of a listener makes it again before it is read.
    mutable std::vector<TouchListener*> ordered_;
    struct Place {
        size_t listener;    // index into listeners_
        size_t begin, end;  // its key in placeKeys_
    };
    mutable std::vector<std::pair<int, unsigned long>> placeKeys_;
    mutable std::vector<Place> places_;
    mutable unsigned long orderedTreeVersion_ = 0;
    mutable const Node* orderedScene_ = nullptr;
    mutable bool orderedValid_ = false;
    struct Active {
        Touch touch;
    };
    std::vector<Active> active_;
};

}  // namespace engine
