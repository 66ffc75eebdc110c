// The search for a free action starts after the last one taken: the ones just taken are
// most likely still running, the ones before them the most likely done.
#include "engine/action_recycler.h"

namespace engine {

Action* ActionRecycler::take() {
    for (size_t looked = 0; looked < kept_.size(); ++looked) {
        const size_t i = (next_ + looked) % kept_.size();
        if (kept_[i]->referenceCount() != 1) continue;  // running, or held elsewhere
        next_ = (i + 1) % kept_.size();
        return kept_[i].get();
    }
    kept_.push_back(recipe_());
    next_ = 0;
    return kept_.back().get();
}

}  // namespace engine
