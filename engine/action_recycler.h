// Actions of one recipe made once and run again: the same push or fade given to dozens of
// blocks every turn need not be built anew each time.
#pragma once

#include <functional>
#include <vector>

#include "engine/action.h"
#include "engine/ref.h"

namespace engine {

// Keeps every action its recipe made. take() hands out one that nothing but the recycler
// holds any more (it finished, was stopped, or its node went, and the action manager let
// go of it), or a new one when all are in use. An action started again is started afresh
// (startWithTarget resets all its state), so it runs exactly as a new one would. The recipe
// must make the same action every time and hold nothing of one node: a call in it takes
// its node as an argument (CallWithTarget).
class ActionRecycler {
public:
    explicit ActionRecycler(std::function<Ref<Action>()> recipe) : recipe_(std::move(recipe)) {}
    ActionRecycler(const ActionRecycler&) = delete;
    ActionRecycler& operator=(const ActionRecycler&) = delete;

    Action* take();
    size_t size() const { return kept_.size(); }  // the actions made so far

private:
    std::function<Ref<Action>()> recipe_;
    std::vector<Ref<Action>> kept_;
    size_t next_ = 0;  // where the search for a free one starts: after the last one taken
};

}  // namespace engine
