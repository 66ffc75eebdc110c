// Timeline playback: frame counting, looping and frame events.
#include "engine/timeline.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Timeline::play(int start, int end, bool loop) {
    if (end < start) std::swap(start, end);
    start_ = start;
    end_ = end;
    loop_ = loop;
    frame_ = start;
    playing_ = end > start || loop;
    remember(start, end, loop);
    applyFrame(frame_);
    fireEventsBetween(start - 0.5, start);
}

bool Timeline::playAnimation(const std::string& name, bool loop) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return false;
    play(it->second.first, it->second.second, loop);
    return true;
}

void Timeline::gotoFrameAndPause(int frame) {
    start_ = end_ = frame;
    frame_ = frame;
    loop_ = false;
    playing_ = false;
    remember(frame, frame, false);
    applyFrame(frame_);
}

void Timeline::remember(int start, int end, bool loop) {
    // Only the recent requests are kept: the scene lives as long as the process.
    playLog_[playLogNext_] = {start, end, loop};
    playLogNext_ = (playLogNext_ + 1) % kPlayLogLength;
    playLogSize_ = std::min(playLogSize_ + 1, kPlayLogLength);
}

std::vector<std::string> Timeline::getPlayLog() const {
    std::vector<std::string> log;
    log.reserve(playLogSize_);
    const size_t oldest = (playLogNext_ + kPlayLogLength - playLogSize_) % kPlayLogLength;
    for (size_t i = 0; i < playLogSize_; ++i) {
        const PlayRequest& r = playLog_[(oldest + i) % kPlayLogLength];
        log.push_back(std::to_string(r.start) + "-" + std::to_string(r.end) + (r.loop ? " loop" : ""));
    }
    return log;
}

void Timeline::fireEventsBetween(double from, double to) {
    if (!onEvent_) return;
    // Copy: a handler may play another range, which changes nothing here but is safer.
    std::vector<Event> due;
    for (auto& e : events_)
        if (e.frame > from && e.frame <= to) due.push_back(e);
    for (auto& e : due) onEvent_(e.name);
}

void Timeline::step(float dt) {
    if (!playing_) return;
    const double before = frame_;
    double next = frame_ + dt * kFramesPerSecond;
    // Frames are whole at 60 a second; absorb rounding so frame n lands on frame n.
    if (std::abs(next - std::round(next)) < 1e-6) next = std::round(next);
    if (next >= end_) {
        if (loop_ && end_ > start_) {
            fireEventsBetween(before, end_);
            const double span = end_ - start_;
            next = start_ + std::fmod(next - start_, span);
            frame_ = next;
            applyFrame(frame_);
            fireEventsBetween(start_ - 0.5, next);
            return;
        }
        frame_ = end_;
        playing_ = false;
        applyFrame(frame_);
        fireEventsBetween(before, end_);
        return;
    }
    frame_ = next;
    applyFrame(frame_);
    fireEventsBetween(before, next);
}

Ref<Action> Timeline::clone() const {
    Ref<Timeline> copy = create(duration_);
    copy->animations_ = animations_;
    copy->events_ = events_;
    return copy;
}

}  // namespace engine
