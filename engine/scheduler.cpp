// Scheduler entries live in two lists (updates, timers); removal only marks an entry dead,
// and the lists are compacted once per frame, after the callbacks have run.
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key) const {
    if (!hasEntries(target)) return nullptr;
    for (auto& e : timers_)
        if (!e->dead && e->target == target && e->key == key) return e.get();
    return nullptr;
}

void Scheduler::add(std::shared_ptr<Entry> entry) {
    entry->fresh = ticking_;
    ++entriesOf_[entry->target];
    (entry->isUpdate ? updates_ : timers_).push_back(std::move(entry));
}

void Scheduler::schedule(Node* target, const std::string& key, Callback callback, float interval, bool paused) {
    if (!target || !callback) return;
    if (Entry* existing = find(target, key)) {
        // Elapsed time is kept: a timer 0.4 s into a 1 s interval, changed to 0.5 s, fires 0.1 s
        // later. The new callback and paused flag are ignored.
        existing->interval = std::max(0.0f, interval);
        // A pending one-shot under this key becomes a repeating timer.
        existing->once = false;
        return;
    }
    auto e = std::make_shared<Entry>();
    e->target = target;
    e->key = key;
    e->callback = std::move(callback);
    e->interval = std::max(0.0f, interval);
    e->paused = paused;
    add(std::move(e));
}

void Scheduler::scheduleOnce(Node* target, const std::string& key, Callback callback, float delay, bool paused) {
    if (!target || !callback) return;
    if (Entry* existing = find(target, key)) {
        // The full delay starts over, however close the timer was to firing.
        existing->interval = std::max(0.0f, delay);
        existing->elapsed = 0;
        return;
    }
    auto e = std::make_shared<Entry>();
    e->target = target;
    e->key = key;
    e->callback = std::move(callback);
    e->interval = std::max(0.0f, delay);
    e->once = true;
    e->paused = paused;
    add(std::move(e));
}

void Scheduler::unschedule(const Node* target, const std::string& key) {
    if (Entry* e = find(target, key)) kill(*e);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (!target) return;
    if (hasEntries(target))
        for (auto& e : updates_)
            if (!e->dead && e->target == target) return;
    auto e = std::make_shared<Entry>();
    e->target = target;
    e->isUpdate = true;
    e->paused = paused;
    add(std::move(e));
}

void Scheduler::unscheduleUpdate(const Node* target) {
    if (!hasEntries(target)) return;
    for (auto& e : updates_)
        if (e->target == target) kill(*e);
}

void Scheduler::unscheduleAll(const Node* target) {
    if (!hasEntries(target)) return;
    for (auto& e : updates_)
        if (e->target == target) kill(*e);
    for (auto& e : timers_)
        if (e->target == target) kill(*e);
}

void Scheduler::pauseTarget(const Node* target) {
    if (!hasEntries(target)) return;
    for (auto& e : updates_)
        if (e->target == target) e->paused = true;
    for (auto& e : timers_)
        if (e->target == target) e->paused = true;
}

void Scheduler::resumeTarget(const Node* target) {
    if (!hasEntries(target)) return;
    for (auto& e : updates_)
        if (e->target == target) e->paused = false;
    for (auto& e : timers_)
        if (e->target == target) e->paused = false;
}

void Scheduler::unscheduleEverything() {
    for (auto& e : updates_) kill(*e);
    for (auto& e : timers_) kill(*e);
    if (!ticking_) compact();
}

// Paused timers count; per-frame updates do not.
size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](auto& e) { return !e->dead; }));
}

size_t Scheduler::updateCount() const {
    return static_cast<size_t>(std::count_if(updates_.begin(), updates_.end(), [](auto& e) { return !e->dead; }));
}

void Scheduler::compact() {
    if (!anyDead_) return;  // nothing to drop: most frames
    anyDead_ = false;
    auto dead = [this](const std::shared_ptr<Entry>& e) {
        if (!e->dead) return false;
        const auto count = entriesOf_.find(e->target);
        if (--count->second == 0) entriesOf_.erase(count);
        return true;
    };
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), dead), updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), dead), timers_.end());
}

void Scheduler::update(double dt) {
    ticking_ = true;
    for (auto& e : updates_) e->fresh = false;
    for (auto& e : timers_) e->fresh = false;

    // Index loops: callbacks may append entries, which are marked fresh and wait a frame.
    // Entries are reached through plain pointers: one is freed only by compact(), after
    // the loops, and a callback that unschedules itself only marks its entry dead.
    for (size_t i = 0; i < updates_.size(); ++i) {
        Entry* e = updates_[i].get();
        if (e->dead || e->paused || e->fresh) continue;
        Ref<Node> keep(e->target);  // the update may remove its own node
        e->target->update(static_cast<float>(dt));
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        Entry* e = timers_[i].get();
        if (e->dead || e->paused || e->fresh) continue;
        e->elapsed += dt;
        const bool due = e->interval == 0 || e->elapsed >= e->interval - kTimeEpsilon;
        if (!due) continue;
        const float elapsed = static_cast<float>(e->elapsed);
        e->elapsed = 0;
        if (e->once) kill(*e);
        Ref<Node> keep(e->target);
        e->callback(elapsed);
    }
    ticking_ = false;
    compact();
}

}  // namespace engine
