// The application object: sets up the view, starts the services the game needs, runs the
// first scene, and answers the app going to the background and coming back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math.h"

class GameScene;

class GameApp {
public:
    // The one application object of the process.
    static GameApp* getInstance();

    // Before the drawing surface exists: the bit depths it is asked for.
    void initGLContextAttrs();
    // The entry point sets the services (settings, audio, HTTP, host) first. `framePixels`
    // is the drawing surface's size; it picks the visible-area policy. Runs the loading
    // scene; false (with launchError() set and an error screen running) when it cannot.
    bool applicationDidFinishLaunching(engine::Size framePixels);
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // A launch that cannot go on: the error screen replaces whatever runs, the line is
    // logged, and the app is expected to exit (with a failure status) once it was seen.
    void failLaunch(const std::string& line);
    const std::string& launchError() const { return launchError_; }

    // The process starts over (tests and tools that launch more than once).
    void reset();

    // A save failed: the player is told once per run ("Progress can't be saved: DETAIL"),
    // on the play scene, as soon as it is there.
    void saveFailed(const std::string& detail);
    // A notice waits for the play scene; showPendingSaveNotice shows it.
    bool hasPendingSaveNotice() const { return !pendingSaveFailure_.empty(); }
    void showPendingSaveNotice();
    static std::string saveFailureNotice(const std::string& detail);

    bool loadingAdDone = false;
    int64_t firstPlayTime = -1;
    int64_t backgroundTime = 0;
    // The same two moments on the monotonic clock, which the 11-second rules measure with.
    int64_t firstPlayMonotonic = 0;
    int64_t backgroundMonotonic = 0;
    bool inBackground = false;

    // Design resolution, portrait.
    // Appended to the file search paths at launch: layouts name their pictures from there.
    static constexpr const char* kLayoutFolder = "res/csb";
    static constexpr float kDesignWidth = 720;
    static constexpr float kDesignHeight = 1280;

private:
    GameApp() = default;
    std::string launchError_;
    bool saveNoticeShown_ = false;
    std::string pendingSaveFailure_;
};
