// The director: runs one scene, steps frames (actions, schedules, queued main-thread work)
// under real or virtual time, and pauses the frame loop while the app is in the background.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "engine/action_manager.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/touch.h"
#include "engine/view.h"

namespace engine {

// What the drawing surface is asked for; the app hands it over before the surface exists.
struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int multisampling = 0;
};

class Director {
public:
    static Director& instance();

    // Runs the scene at once when none runs yet; otherwise like replaceScene.
    void runWithScene(Scene* scene);
    // Switches scenes (no transition) at the end of the current frame, or at the start of
    // the next one when called between frames.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    // A scene built ahead that will run soon (the play scene behind the loading screen): an
    // app may get ready to draw it (its pictures decoded and uploaded) while another runs.
    // Held until it runs or another is named; changes nothing in what runs.
    void setUpcomingScene(Scene* scene) { upcoming_ = scene; }
    Scene* getUpcomingScene() const { return upcoming_.get(); }

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    TouchDispatcher& touchDispatcher() { return touch_; }
    View& view() { return view_; }
    // The platform layer attaches the view when it has a window; headless, the app does.
    bool hasView() const { return !viewName_.empty(); }
    void createView(const std::string& name) { viewName_ = name.empty() ? "view" : name; }
    const std::string& getViewName() const { return viewName_; }

    void setSurfaceAttributes(const SurfaceAttributes& a) { surface_ = a; }
    const SurfaceAttributes& getSurfaceAttributes() const { return surface_; }
    // The on-screen frame statistics; this engine draws none, the switch is kept for the app.
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setContentScaleFactor(float f) { contentScale_ = f > 0 ? f : 1; }
    float getContentScaleFactor() const { return contentScale_; }

    double getFrameInterval() const { return frameInterval_; }
    void setFrameInterval(double seconds) { frameInterval_ = seconds > 0 ? seconds : 1.0 / 60; }

    // One frame of dt seconds: queued main-thread work, actions, then schedules.
    void step(double dt);
    // Virtual time: whole frames of the frame interval (seconds rounded to the nearest frame).
    // Returns the number of frames run.
    int64_t advance(double seconds);
    // Real time: feeds elapsed wall time into a fixed-step accumulator and runs the frames
    // that are due (at most a quarter second's worth, so a stall does not snowball).
    int64_t tickRealTime(double elapsedSeconds);
    // How fast real time runs the frames: 2 runs two seconds of frames a second, 0 runs none
    // (the stall cap grows with it). Virtual time (advance, step) is not scaled.
    void setTimeScale(double scale) { timeScale_ = scale > 0 ? scale : 0; }
    double getTimeScale() const { return timeScale_; }

    // The frame loop stops while paused (the app is in the background); frames asked for
    // are not run.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; accumulator_ = 0; }
    bool isPaused() const { return paused_; }

    // Thread-safe: fn runs on the main thread at the start of the next frame.
    void postToMainThread(std::function<void()> fn);
    // Runs the queued functions now (main thread only).
    void drainMainThreadQueue();

    int64_t getFrameCount() const { return frames_; }
    // Frame time run so far, in seconds.
    double getTime() const { return time_; }

    // Drops the scene and every schedule, action, listener and queued function; for tests
    // and tools that start over within one process.
    void reset();

private:
    Director() = default;
    void applyNextScene();

    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touch_;
    View view_;
    std::string viewName_;
    SurfaceAttributes surface_;
    bool displayStats_ = false;
    float contentScale_ = 1;
    double frameInterval_ = 1.0 / 60;
    double accumulator_ = 0;
    double timeScale_ = 1;
    double time_ = 0;
    int64_t frames_ = 0;
    bool paused_ = false;
    bool inFrame_ = false;
    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
    // Declared last so the scenes go before the managers they unregister from.
    Ref<Scene> running_;
    Ref<Scene> upcoming_;
    Ref<Scene> next_;
};

}  // namespace engine
