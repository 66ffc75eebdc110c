// Frame scheduler: per-frame updates, repeating callbacks and keyed one-shots, per target node.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

// Timers fire when their accumulated time is within this margin of the target, so that
// durations written as decimals (0.1 s, 4/15 s) land on the frame they name.
inline constexpr double kTimeEpsilon = 1e-6;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    // Repeating every `interval` seconds (0 = every frame). A key already scheduled on
    // the target keeps its callback and takes the new interval.
    void schedule(Node* target, const std::string& key, Callback callback, float interval, bool paused);
    // Once after `delay`. A key still pending on the target keeps its callback and its
    // timer restarts with the new delay.
    void scheduleOnce(Node* target, const std::string& key, Callback callback, float delay, bool paused);
    void unschedule(const Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    // target->update(dt) every frame.
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(const Node* target);
    void unscheduleAll(const Node* target);
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    void unscheduleEverything();

    // One frame: every per-frame update, then every timer, each in the order it was
    // scheduled. Entries scheduled during the frame start counting from the next one.
    void update(double dt);

    size_t timerCount() const;
    // Per-frame updates scheduled (live ones).
    size_t updateCount() const;

private:
    struct Entry {
        Node* target = nullptr;
        std::string key;
        Callback callback;
        double interval = 0;  // repeating: interval; once: delay
        double elapsed = 0;
        bool once = false;
        bool isUpdate = false;
        bool paused = false;
        bool dead = false;
        bool fresh = true;  // scheduled during the current frame
    };
    Entry* find(const Node* target, const std::string& key) const;
    void add(std::shared_ptr<Entry> entry);
    void compact();
    void kill(Entry& e) {
        e.dead = true;
        anyDead_ = true;
    }

    bool hasEntries(const Node* target) const { return entriesOf_.find(target) != entriesOf_.end(); }

    std::vector<std::shared_ptr<Entry>> updates_;
    std::vector<std::shared_ptr<Entry>> timers_;
    // How many entries of each target the lists hold, dead ones included until compacted:
    // most nodes that enter or leave the scene have none, and need no walk of the lists.
    std::unordered_map<const Node*, size_t> entriesOf_;
    bool ticking_ = false;
    bool anyDead_ = false;  // an entry died since the last compaction
};

}  // namespace engine
