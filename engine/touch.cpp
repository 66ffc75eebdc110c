// Touch dispatch: priority from each listener node's place in draw order, claims per touch id.
#include "engine/touch.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/director.h"
#include "engine/node.h"

namespace engine {
void TouchDispatcher::addListener(Ref<TouchListener> listener, Node* node) {
    // A listener holds one node pointer and one set of claims, so it can be registered once at a
    // time; adding it again is ignored until it has been removed.
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->registered_ = true;
    listeners_.push_back(std::move(listener));
    orderedValid_ = false;
}

void TouchDispatcher::removeListener(TouchListener* listener) {
    if (!listener) return;
    // Cleared before the erase because a dispatch in progress walks its own copy of the list; its
    // registered_ check then skips this listener for the rest of that event.
    listener->registered_ = false;
    listener->claimed_.clear();
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.get() == listener; }),
                     listeners_.end());
    orderedValid_ = false;
}

void TouchDispatcher::removeListenersForNode(const Node* node) {
    if (listeners_.empty()) return;
    for (auto& l : listeners_)
        if (l->node_ == node) {
            // The flag doubles as the mark for the erase below: a listener in listeners_ has it
            // set, so those cleared here are the ones that go.
            l->registered_ = false;
            l->claimed_.clear();
        }
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](auto& l) { return !l->registered_; }),
                     listeners_.end());
    orderedValid_ = false;
}

void TouchDispatcher::reset() {
    for (auto& l : listeners_) {
        // Owners may still hold these listeners after the reset; without clearing the flag,
        // addListener would refuse them later.
        l->registered_ = false;
        l->claimed_.clear();
    }
    listeners_.clear();
    active_.clear();
    ordered_.clear();
    orderedValid_ = false;
}

void TouchDispatcher::orderListeners(const Scene* scene) const {
    // A node's place in draw order as a sequence compared lexicographically: (z-order,
    // arrival) of each node on its path below the scene, then (0, 0) for the node itself,
    // which sorts it after its children of negative z and before the rest (arrivals start at
    // 1). Only the listeners' own paths are read, never the whole scene.
    placeKeys_.clear();
    places_.clear();
    for (size_t i = 0; i < listeners_.size(); ++i) {
        const Node* node = listeners_[i]->node_;
        if (!node) continue;
        const size_t begin = placeKeys_.size();
        placeKeys_.push_back({0, 0});
        const Node* top = node;
        for (; top->getParent(); top = top->getParent()) placeKeys_.push_back({top->getLocalZOrder(), top->getOrderOfArrival()});
        if (top != scene) {  // not in the running scene: not served
            placeKeys_.resize(begin);
            continue;
        }
        std::reverse(placeKeys_.begin() + static_cast<std::ptrdiff_t>(begin), placeKeys_.end());
        places_.push_back({i, begin, placeKeys_.size()});
    }
    // Front-most (drawn last) first; listeners of one node keep the order they were added in.
    // Two keys are equal (one node) or differ at some step: the node's own (0, 0) never
    // equals a child's step, so neither is a proper prefix of the other.
    std::sort(places_.begin(), places_.end(), [this](const Place& a, const Place& b) {
        const size_t n = std::min(a.end - a.begin, b.end - b.begin);
        for (size_t i = 0; i < n; ++i) {
            const auto& ka = placeKeys_[a.begin + i];
            const auto& kb = placeKeys_[b.begin + i];
            if (ka != kb) return kb < ka;
        }
        return a.listener < b.listener;
    });
    ordered_.clear();
    for (const Place& p : places_) ordered_.push_back(listeners_[p.listener].get());
}

std::vector<Ref<TouchListener>> TouchDispatcher::listenersInPriorityOrder() const {
    std::vector<Ref<TouchListener>> out;
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return out;
    if (!orderedValid_ || orderedScene_ != scene || orderedTreeVersion_ != Node::treeVersion()) {
        orderListeners(scene);
        orderedValid_ = true;
        orderedScene_ = scene;
        orderedTreeVersion_ = Node::treeVersion();
    }
    out.reserve(ordered_.size());
    for (auto& l : ordered_)
        if (l->registered_ && l->enabled && l->node_->isRunning()) out.emplace_back(l);
    return out;
}

bool TouchDispatcher::isTouchDown(int id) const {
    return std::any_of(active_.begin(), active_.end(), [&](const Active& a) { return a.touch.id == id; });
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    if (isTouchDown(id)) touchCancelled(id, location);  // a lost end; start afresh
    Touch touch;
    touch.id = id;
    touch.location = touch.previousLocation = touch.startLocation = location;
    // Recorded before any handler runs, so isTouchDown is already true inside onBegan.
    active_.push_back({touch});
    for (auto& l : listenersInPriorityOrder()) {
        if (!l->registered_ || !l->onBegan) continue;
        // Each handler gets its own copy; changes it makes to the touch do not reach the next
        // listener.
        Touch copy = touch;
        if (l->onBegan(copy)) {
            if (!l->registered_) continue;  // removed itself while claiming
            l->claimed_.insert(id);
            // Stops the offer to listeners further back, but claims already made by non-swallowing
            // listeners in front stay in force.
            if (l->swallowTouches) break;
        }
    }
}

// Shared path for moves, ends and cancels. An id that is not down is ignored, which is how later
// events of a cancelled finger come to nothing.
void TouchDispatcher::dispatchClaimed(int id, Vec2 location, Phase phase) {
    auto it = std::find_if(active_.begin(), active_.end(), [&](const Active& a) { return a.touch.id == id; });
    if (it == active_.end()) return;
    // Shifted before the new location is stored, so getDelta covers this event alone: from (10,
    // 10) to (14, 10) it gives (4, 0).
    it->touch.previousLocation = it->touch.location;
    it->touch.location = location;
    // Taken by value because the erase below invalidates the iterator and handlers may change
    // active_.
    const Touch touch = it->touch;
    if (phase != Phase::Moved) active_.erase(it);
    for (auto& l : listenersInPriorityOrder()) {
        if (!l->registered_ || !l->claimed_.count(id)) continue;
        if (phase != Phase::Moved) l->claimed_.erase(id);
        Touch copy = touch;
        switch (phase) {
            case Phase::Moved:
                if (l->onMoved) l->onMoved(copy);
                break;
            case Phase::Ended:
                if (l->onEnded) l->onEnded(copy);
                break;
            case Phase::Cancelled:
                if (l->onCancelled) l->onCancelled(copy);
                break;
        }
    }
    // Claims of listeners whose nodes left the scene are dropped with the touch.
    if (phase != Phase::Moved)
        for (auto& l : listeners_) l->claimed_.erase(id);
}

void TouchDispatcher::touchMoved(int id, Vec2 location) { dispatchClaimed(id, location, Phase::Moved); }
void TouchDispatcher::touchEnded(int id, Vec2 location) { dispatchClaimed(id, location, Phase::Ended); }
void TouchDispatcher::touchCancelled(int id, Vec2 location) { dispatchClaimed(id, location, Phase::Cancelled); }

void TouchDispatcher::cancelAll() {
    const std::vector<Active> down = active_;  // a handler may put a new touch down
    // Each touch is cancelled at its last known location; one that a handler has already ended is
    // skipped by the lookup in dispatchClaimed.
    for (const Active& a : down) dispatchClaimed(a.touch.id, a.touch.location, Phase::Cancelled);
}

}  // namespace engine
