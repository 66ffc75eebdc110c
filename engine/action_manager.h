// Runs every node's actions once per frame, in the order the nodes first got one.
#pragma once

#include <vector>

#include "engine/action.h"
#include "engine/ref.h"

namespace engine {


class ActionManager {
public:
    // Starts the action on the target now; it is first stepped in the next update.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActions(const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    // The node is being destroyed, its actions already removed. Its entry keeps its place
    // until the next compaction; a node created at the same address before then takes the
    // entry over, place in the stepping order included.
    void forgetTarget(const Node* target);

    void update(double dt);

private:
    struct Running {
        Ref<Action> action;
        bool removed = false;
        bool fresh = false;  // added during the current update
    };
    struct Target {
        Node* node = nullptr;  // dangling once forgotten
        bool paused = false;
        bool forgotten = false;
        std::vector<Running> actions;
    };
    Target* findTarget(const Node* node);
    const Target* findTarget(const Node* node) const;
    Target& targetFor(Node* node, bool paused);
    void compact();

    // The node's slot indexes targets_: no lookup by address per action.
    std::vector<Target> targets_;
    std::vector<size_t> forgotten_;  // positions in targets_ of destroyed nodes' entries
    std::vector<std::vector<Running>> spareLists_;  // emptied action lists, kept for their capacity
    bool updating_ = false;
    bool anyRemoved_ = false;  // an action was marked removed since the last compaction
};

}  // namespace engine
