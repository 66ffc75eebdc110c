// Files on their way and the work that waits for them.
#include "engine/content/content_stages.h"

#include <utility>

namespace engine {

ContentStages& ContentStages::instance() {
    static ContentStages* stages = new ContentStages();  // lives for the process
    return *stages;
}

void ContentStages::expect(const std::string& stage, const std::vector<std::string>& files) {
    std::set<std::string>& held = stages_[stage];
    for (const std::string& f : files) {
        held.insert(f);
        pendingFiles_[f] = stage;
    }
    progress_[stage] = 0;
}

void ContentStages::arrive(const std::string& stage) {
    auto it = stages_.find(stage);
    if (it == stages_.end()) return;
    for (const std::string& f : it->second) pendingFiles_.erase(f);
    stages_.erase(it);
    progress_.erase(stage);
    // Work may ask to wait again (for a file of a later stage): take the list first.
    std::vector<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    std::vector<Waiting> still;
    for (Waiting& w : waiting) {
        if (anyPending(w.files)) still.push_back(std::move(w));
        else w.work();
    }
    for (Waiting& w : waiting_) still.push_back(std::move(w));  // asked for by the work above
    waiting_ = std::move(still);
}

void ContentStages::setProgress(const std::string& stage, double fraction) {
    if (!isStagePending(stage)) return;
    progress_[stage] = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
}

double ContentStages::progress(const std::string& stage) const {
    auto it = progress_.find(stage);
    return it == progress_.end() ? 1.0 : it->second;
}

bool ContentStages::anyPending(const std::vector<std::string>& files) const {
    for (const std::string& f : files)
        if (isPending(f)) return true;
    return false;
}

void ContentStages::whenReady(std::vector<std::string> files, std::function<void()> work) {
    if (!anyPending(files)) {
        work();
        return;
    }
    waiting_.push_back({std::move(files), std::move(work)});
}

void ContentStages::reset() {
    stages_.clear();
    pendingFiles_.clear();
    progress_.clear();
    waiting_.clear();
}

}  // namespace engine
