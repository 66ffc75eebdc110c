// The frame step and scene switching.
#include "engine/director.h"

#include <cmath>

namespace engine {

Director& Director::instance() {
    // Never destroyed: nodes held elsewhere may still unregister from it at exit.
    static Director* director = new Director();
    return *director;
}

void Director::runWithScene(Scene* scene) {
    if (!running_ && !inFrame_) {
        running_ = scene;
        if (upcoming_ == running_) upcoming_.reset();
        if (running_) running_->onEnter();
        return;
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) { next_ = scene; }

void Director::applyNextScene() {
    if (!next_) return;
    Ref<Scene> old = running_;
    running_ = next_;
    next_.reset();
    if (upcoming_ == running_) upcoming_.reset();
    if (old) {
        old->onExit();
        old->cleanup();
    }
    if (running_) running_->onEnter();
}

void Director::step(double dt) {
    if (paused_) return;
    inFrame_ = true;
    // Callbacks of this frame see the time at its end.
    time_ += dt;
    ++frames_;
    applyNextScene();
    drainMainThreadQueue();
    actions_.update(dt);
    scheduler_.update(dt);
    inFrame_ = false;
    applyNextScene();
}

int64_t Director::advance(double seconds) {
    if (seconds <= 0) return 0;
    const auto frames = static_cast<int64_t>(std::llround(seconds / frameInterval_));
    int64_t run = 0;
    for (int64_t i = 0; i < frames && !paused_; ++i, ++run) step(frameInterval_);
    return run;
}

int64_t Director::tickRealTime(double elapsedSeconds) {
    if (paused_) return 0;
    accumulator_ = std::min(accumulator_ + std::max(0.0, elapsedSeconds) * timeScale_, 0.25 * std::max(1.0, timeScale_));
    int64_t run = 0;
    while (accumulator_ >= frameInterval_ && !paused_) {
        step(frameInterval_);
        accumulator_ -= frameInterval_;
        ++run;
    }
    return run;
}

void Director::postToMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Director::drainMainThreadQueue() {
    // Work queued by queued work (a host answer that calls back) runs in the same frame;
    // the bound keeps a function that always re-queues itself from stalling the frame.
    for (int round = 0; round < 64; ++round) {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            work.swap(queue_);
        }
        if (work.empty()) return;
        for (auto& fn : work) fn();
    }
}

void Director::reset() {
    Ref<Scene> old = running_;
    running_.reset();
    next_.reset();
    upcoming_.reset();
    if (old) {
        old->onExit();
        old->cleanup();
    }
    old.reset();
    actions_.removeAllActions();
    scheduler_.unscheduleEverything();
    touch_.reset();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
    }
    view_ = View();
    viewName_.clear();
    surface_ = SurfaceAttributes();
    displayStats_ = false;
    contentScale_ = 1;
    timeScale_ = 1;
    frameInterval_ = 1.0 / 60;
    accumulator_ = 0;
    time_ = 0;
    frames_ = 0;
    paused_ = false;
    inFrame_ = false;
}

}  // namespace engine
