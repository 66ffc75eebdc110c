// A layout timeline: frames at 60 a second, played over a range once or looping, with named
// animations (name -> frame range) and named frame events. It runs as an action on the node
// it animates; property tracks are applied through applyFrame.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/action.h"

namespace engine {

class Timeline : public Action {
public:
    static constexpr double kFramesPerSecond = 60.0;
    static Ref<Timeline> create(int durationFrames = 0) { return Ref<Timeline>(new Timeline(durationFrames)); }

    // Plays from `start` to `end` (frames, inclusive).
    void play(int start, int end, bool loop);
    // Plays a named animation; false when there is none of that name.
    bool playAnimation(const std::string& name, bool loop);
    // Parks on a frame: shows it and stops there.
    void gotoFrameAndPause(int frame);
    // Halts where it is; resume goes on from there.
    void pause() { playing_ = false; }
    void resume() { if (end_ > start_ || loop_) playing_ = true; }

    bool isPlaying() const { return playing_; }
    int getCurrentFrame() const { return static_cast<int>(frame_); }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    bool isLooping() const { return loop_; }
    int getDuration() const { return duration_; }
    void setDuration(int frames) { duration_ = frames; }

    void addAnimation(const std::string& name, int start, int end) { animations_[name] = {start, end}; }
    bool hasAnimation(const std::string& name) const { return animations_.count(name) != 0; }
    void addFrameEvent(int frame, const std::string& name) { events_.push_back({frame, name}); }
    // Called with the event's name when playback reaches its frame.
    void setFrameEventCallback(std::function<void(const std::string&)> cb) { onEvent_ = std::move(cb); }

    // The latest play requests (at most kPlayLogLength), oldest first, "start-end" or
    // "start-end loop". Kept as numbers and worded only here: plays are many, reads are rare.
    static constexpr size_t kPlayLogLength = 32;
    std::vector<std::string> getPlayLog() const;

    void step(float dt) override;
    bool isDone() const override { return false; }
    Ref<Action> clone() const override;

protected:
    explicit Timeline(int durationFrames) : duration_(durationFrames) {}
    // Puts the target's animated properties at the given frame; tracks live in subclasses.
    virtual void applyFrame(double frame) { (void)frame; }

private:
    void fireEventsBetween(double from, double to);
    void remember(int start, int end, bool loop);

    int duration_;
    int start_ = 0, end_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    double frame_ = 0;
    std::map<std::string, std::pair<int, int>> animations_;
    struct Event {
        int frame;
        std::string name;
    };
    std::vector<Event> events_;
    std::function<void(const std::string&)> onEvent_;
    struct PlayRequest {
        int start, end;
        bool loop;
    };
    std::array<PlayRequest, kPlayLogLength> playLog_{};  // a ring: the next entry goes at playLogNext_
    size_t playLogNext_ = 0;
    size_t playLogSize_ = 0;
};

}  // namespace engine
