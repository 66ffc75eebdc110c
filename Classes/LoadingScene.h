// The first scene: a progress bar while sounds, atlases and animations load one step per
// frame pair, the play scene built behind it, then the switch to the play scene.
#pragma once

#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/ref.h"

namespace engine {
class ProgressBar;
}
class GameScene;

class LoadingScene : public engine::Scene {
public:
    static engine::Ref<LoadingScene> create() { return engine::make<LoadingScene>(); }

    // False when the loading layout or its bar is missing; `missing()` then says what.
    bool setUpScene();
    // One frame: the bar moves on by 5 %, the step due runs, and after frame 21 the play
    // scene takes over. The frame's length is ignored: slow devices load as many frames.
    // While the play scene's content is still on its way (engine::ContentStages, the web),
    // it holds before the first step that reads it, its bar showing the download.
    void update(float dt) override;
    void loadAssets(int step);
    // The eight crack animations "crack01_1" … "crack04_2" from the frames of crack.plist.
    static void loadAnimation();
    // Reads the loading screen's layout into the texture cache and starts decoding its
    // pictures on other threads (Texture::decodeAhead), for a window whose first frame they
    // are: they decode while it opens. Call before the launch, on an empty texture cache.
    static void decodePicturesAhead();

    engine::Node* loadingRoot = nullptr;
    engine::ProgressBar* progressBar = nullptr;
    int lastStep = 0;
    float progress = 0;
    // The play scene built by step 9; held here until it is on screen.
    engine::Ref<GameScene> nextScene;

    const std::string& missing() const { return missing_; }
    // Tests watch the steps as they run.
    std::function<void(int step)> stepObserver;

private:
    void showProgress();

    std::string missing_;
    // Nonzero when the play scene's content was on its way at the start (the web): the bar
    // then shows that download beside the frames.
    float downloadShare_ = 0;
};

// What a launch that cannot go on shows: one line saying what is missing, on a plain screen.
class LaunchErrorScene : public engine::Scene {
public:
    static engine::Ref<LaunchErrorScene> create(const std::string& line);
    const std::string& line() const { return line_; }

private:
    std::string line_;
};
