// Actions of one recipe made once and run again: the same push, fade or fall given to dozens
// of blocks every turn need not be built anew each time.
#pragma once

#include <functional>
#include <variant>
#include <vector>

#include "engine/action.h"
#include "engine/ref.h"

namespace engine {

// Keeps every action its recipe made. take() hands out one that nothing but the recycler
// holds any more (it finished, was stopped, or its node went, and the action manager let
// go of it), or a new one when all are in use. An action started again is started afresh
// (startWithTarget resets all its state), so it runs exactly as a new one would. The recipe
// must make the same action every time and hold nothing of one node: a call in it takes its
// node as an argument (CallWithTarget). `Parts` are what the recipe hands back beside the
// action to set before each run (a move's end), never keeping the action alive.
template <class Parts = std::monostate>
class ActionRecycler {
public:
    struct Made {
        Ref<Action> action;
        Parts parts{};
    };
    explicit ActionRecycler(std::function<Made()> recipe) : recipe_(std::move(recipe)) {}
    ActionRecycler(const ActionRecycler&) = delete;
    ActionRecycler& operator=(const ActionRecycler&) = delete;

    // The search starts after the last one taken: the ones just taken are the likeliest
    // still running, the oldest the likeliest done.
    Made& take() {
        for (size_t looked = 0; looked < kept_.size(); ++looked) {
            const size_t i = (next_ + looked) % kept_.size();
            if (kept_[i].action->referenceCount() != 1) continue;  // running, or held elsewhere
            next_ = (i + 1) % kept_.size();
            return kept_[i];
        }
        kept_.push_back(recipe_());
        next_ = 0;
        return kept_.back();
    }
    size_t size() const { return kept_.size(); }  // the actions made so far

private:
    std::function<Made()> recipe_;
    std::vector<Made> kept_;
    size_t next_ = 0;
};

}  // namespace engine
