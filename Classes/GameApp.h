// The application object: sets up the view, starts the services the game needs, runs the
// first scene, and answers the app going to the background and coming back.
#pragma once

#include <cstdint>

#include "engine/math.h"

class GameScene;

class GameApp {
public:
    // The one application object of the process.
    static GameApp* getInstance();

    // The entry point sets the services (settings, audio, HTTP, host) first. `framePixels`
    // is the drawing surface's size; it picks the visible-area policy.
    bool applicationDidFinishLaunching(engine::Size framePixels);
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    bool loadingAdDone = false;
    int64_t firstPlayTime = -1;
    int64_t backgroundTime = 0;
    bool inBackground = false;

    // Design resolution, portrait.
    static constexpr float kDesignWidth = 720;
    static constexpr float kDesignHeight = 1280;

private:
    GameApp() = default;
};
