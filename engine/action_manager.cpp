// Removal only marks entries; they are dropped once per frame, after the actions have been
// stepped, so that no list changes under a loop walking it and removing many nodes at once
// costs no more than removing one.
#include "engine/action_manager.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/node.h"

namespace engine {

// Starts, steps and retires the actions of nodes. A node carries the index of its entry in
// actionSlot_, -1 when it has none, so finding an entry is one array access. addAction() makes or
// reuses an entry, update() steps the entries by index, and the removal methods mark an action and
// stop it, leaving the list as it is. compact() then erases what was marked and rewrites the slots
// of entries that moved. An entry pointer from here holds only until targets_ grows or is
// compacted.
ActionManager::Target* ActionManager::findTarget(const Node* node) {
    return node && node->actionSlot_ >= 0 ? &targets_[static_cast<size_t>(node->actionSlot_)] : nullptr;
}

const ActionManager::Target* ActionManager::findTarget(const Node* node) const {
    return node && node->actionSlot_ >= 0 ? &targets_[static_cast<size_t>(node->actionSlot_)] : nullptr;
}

ActionManager::Target& ActionManager::targetFor(Node* node, bool paused) {
    if (Target* t = findTarget(node)) {
        // The paused argument counts only when nothing is running: a node paused with one live
        // action stays paused even if the next is added with paused = false.
        if (numberOfRunningActions(node) == 0) t->paused = paused;
        return *t;
    }
    // A new node has no slot yet, so an entry left at its address is found by comparing pointers.
    // The old pointer is compared, never followed.
    for (auto it = forgotten_.begin(); it != forgotten_.end(); ++it) {
        Target& t = targets_[*it];
        if (t.node != node) continue;
        node->actionSlot_ = static_cast<int>(*it);
        forgotten_.erase(it);
        t.forgotten = false;
        t.paused = paused;  // every action of the destroyed node was removed
        return t;
    }
    std::vector<Running> actions;
    if (!spareLists_.empty()) {
        actions = std::move(spareLists_.back());
        spareLists_.pop_back();
    }
    // The size before the push is the index the entry will get: with three entries present the
    // slot is 3.
    node->actionSlot_ = static_cast<int>(targets_.size());
    targets_.push_back(Target{node, paused, false, std::move(actions)});
    return targets_.back();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // While update() runs the action is marked fresh and the loop passes over it, so its first
    // step comes with the next frame. It is listed before it starts, so it can already be found
    // while startWithTarget() runs.
    targetFor(target, paused).actions.push_back(Running{Ref<Action>(action), false, updating_});
    action->startWithTarget(target);
}

void ActionManager::forgetTarget(const Node* target) {
    Target* t = findTarget(target);
    if (!t) return;
    t->forgotten = true;
    forgotten_.push_back(static_cast<size_t>(target->actionSlot_));
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& t : targets_)
        for (auto& r : t.actions)
            if (r.action.get() == action && !r.removed) {
                r.removed = true;
                anyRemoved_ = true;
                action->stop();
                return;
            }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (Target* t = findTarget(target))
        for (auto& r : t->actions)
            if (!r.removed && r.action->getTag() == tag) {
                r.removed = true;
                anyRemoved_ = true;
                r.action->stop();
                break;
            }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    if (Target* t = findTarget(target))
        for (auto& r : t->actions)
            if (!r.removed && r.action->getTag() == tag) {
                r.removed = true;
                anyRemoved_ = true;
                r.action->stop();
            }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    if (Target* t = findTarget(target)) {
        for (size_t i = 0; i < t->actions.size(); ++i) {
            Running& r = t->actions[i];
            if (r.removed) continue;
            r.removed = true;
            anyRemoved_ = true;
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
                anyRemoved_ = true;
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

// Marked actions stay in the list until compact(), so size() would count too many: three entries
// with one marked give 2.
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
    // With nothing removed since the last compaction there is nothing to drop: every target
    // holds an action (a target is made for one, and a forgotten one holds only removed ones).
    if (!anyRemoved_) return;
    anyRemoved_ = false;
    for (auto& t : targets_)
        t.actions.erase(std::remove_if(t.actions.begin(), t.actions.end(), [](auto& r) { return r.removed; }),
                        t.actions.end());
    // Drops the emptied targets keeping the others in order, and moves the slots with them.
    size_t kept = 0;
    for (size_t i = 0; i < targets_.size(); ++i) {
        Target& t = targets_[i];
        if (t.actions.empty()) {
            if (!t.forgotten) t.node->actionSlot_ = -1;
            spareLists_.push_back(std::move(t.actions));
            continue;
        }
        if (kept != i) targets_[kept] = std::move(t);
        if (!targets_[kept].forgotten) targets_[kept].node->actionSlot_ = static_cast<int>(kept);
        ++kept;
    }
    if (kept == targets_.size()) return;
    targets_.resize(kept);
    forgotten_.clear();
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].forgotten) forgotten_.push_back(i);
}

void ActionManager::update(double dt) {
    updating_ = true;
    for (auto& t : targets_)
        for (auto& r : t.actions) r.fresh = false;

    // Indices, not iterators: actions may add targets and actions while they run.
    for (size_t ti = 0; ti < targets_.size(); ++ti) {
        // A destroyed node's entry holds only removed actions.
        if (targets_[ti].paused || targets_[ti].forgotten) continue;
        Ref<Node> keepNode(targets_[ti].node);  // an action may remove its own node
        for (size_t ai = 0; ai < targets_[ti].actions.size(); ++ai) {
            Running& r = targets_[ti].actions[ai];
            if (r.removed || r.fresh) continue;
            Ref<Action> action = r.action;
            action->step(static_cast<float>(dt));
            Running& after = targets_[ti].actions[ai];  // the vector may have grown
            if (!after.removed && action->isDone()) {
                after.removed = true;
                anyRemoved_ = true;
                action->stop();
            }
            if (targets_[ti].paused) break;
        }
    }
    updating_ = false;
    compact();
}

}  // namespace engine
