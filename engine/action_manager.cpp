// Removal only marks entries; they are dropped once per frame, after the actions have been
// stepped, so that no list changes under a loop walking it and removing many nodes at once
// costs no more than removing one.
#include "engine/action_manager.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/node.h"

namespace engine {

ActionManager::Target* ActionManager::findTarget(const Node* node) {
    auto it = index_.find(node);
    return it == index_.end() ? nullptr : &targets_[it->second];
}

const ActionManager::Target* ActionManager::findTarget(const Node* node) const {
    auto it = index_.find(node);
    return it == index_.end() ? nullptr : &targets_[it->second];
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Target* t = findTarget(target);
    if (!t) {
        index_[target] = targets_.size();
        targets_.push_back(Target{target, paused, {}});
        t = &targets_.back();
    } else if (numberOfRunningActions(target) == 0) {
        t->paused = paused;  // a leftover entry of an earlier node at the same address
    }
    Ref<Action> keep(action);
    t->actions.push_back(Running{keep, false, updating_});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& t : targets_)
        for (auto& r : t.actions)
            if (r.action.get() == action && !r.removed) {
                r.removed = true;
                action->stop();
                return;
            }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (Target* t = findTarget(target))
        for (auto& r : t->actions)
            if (!r.removed && r.action->getTag() == tag) {
                r.removed = true;
                r.action->stop();
                break;
            }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    if (Target* t = findTarget(target))
        for (auto& r : t->actions)
            if (!r.removed && r.action->getTag() == tag) {
                r.removed = true;
                r.action->stop();
            }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    if (Target* t = findTarget(target)) {
        for (size_t i = 0; i < t->actions.size(); ++i) {
            Running& r = t->actions[i];
            if (r.removed) continue;
            r.removed = true;
            Ref<Action> keep = r.action;
            keep->stop();
            t = findTarget(target);  // stop() may have added entries elsewhere
            if (!t) break;
        }
    }
}

void ActionManager::removeAllActions() {
    for (auto& t : targets_)
        for (auto& r : t.actions)
            if (!r.removed) {
                r.removed = true;
                r.action->stop();
            }
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Target* t = findTarget(target))
        for (auto& r : t->actions)
            if (!r.removed && r.action->getTag() == tag) return r.action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActions(const Node* target) const {
    const Target* t = findTarget(target);
    if (!t) return 0;
    return static_cast<size_t>(std::count_if(t->actions.begin(), t->actions.end(), [](auto& r) { return !r.removed; }));
}

void ActionManager::pauseTarget(const Node* target) {
    if (Target* t = findTarget(target)) t->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Target* t = findTarget(target)) t->paused = false;
}

void ActionManager::compact() {
    for (auto& t : targets_)
        t.actions.erase(std::remove_if(t.actions.begin(), t.actions.end(), [](auto& r) { return r.removed; }),
                        t.actions.end());
    const size_t before = targets_.size();
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](auto& t) { return t.actions.empty(); }),
                   targets_.end());
    if (targets_.size() == before) return;
    index_.clear();
    for (size_t i = 0; i < targets_.size(); ++i) index_[targets_[i].node] = i;
}

void ActionManager::update(double dt) {
    updating_ = true;
    for (auto& t : targets_)
        for (auto& r : t.actions) r.fresh = false;

    // Indices, not iterators: actions may add targets and actions while they run.
    for (size_t ti = 0; ti < targets_.size(); ++ti) {
        if (targets_[ti].paused) continue;
        Ref<Node> keepNode(targets_[ti].node);  // an action may remove its own node
        for (size_t ai = 0; ai < targets_[ti].actions.size(); ++ai) {
            Running& r = targets_[ti].actions[ai];
            if (r.removed || r.fresh) continue;
            Ref<Action> action = r.action;
            action->step(static_cast<float>(dt));
            Running& after = targets_[ti].actions[ai];  // the vector may have grown
            if (!after.removed && action->isDone()) {
                after.removed = true;
                action->stop();
            }
            if (targets_[ti].paused) break;
        }
    }
    updating_ = false;
    compact();
}

}  // namespace engine
