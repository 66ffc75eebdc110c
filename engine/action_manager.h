// Runs every node's actions once per frame, in the order the nodes first got one.
#pragma once

#include <unordered_map>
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

    void update(double dt);

private:
    struct Running {
        Ref<Action> action;
        bool removed = false;
        bool fresh = false;  // added during the current update
    };
    struct Target {
        Node* node = nullptr;
        bool paused = false;
        std::vector<Running> actions;
    };
    Target* findTarget(const Node* node);
    const Target* findTarget(const Node* node) const;
    void compact();

    std::vector<Target> targets_;
    std::unordered_map<const Node*, size_t> index_;  // node -> position in targets_
    bool updating_ = false;
};

}  // namespace engine
