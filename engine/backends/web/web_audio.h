// The web's audio service on Web Audio: effects decoded from the packaged files, the music
// fetched from the site by its path and decoded by the browser (MP3), both through one
// AudioContext, made after the first frame and started on the first touch or click, as
// browsers require.
#pragma once

#include <set>
#include <string>

#include "engine/services.h"

namespace engine {

class WebAudio : public AudioService {
public:
    WebAudio();
    // Effects asked for before the first touch are dropped (id 0): played all at once when
    // sound starts they would be noise. Music asked for then starts with the sound. Effects
    // asked for before the AudioContext exists (the first frame) are kept and played, in
    // order, once it does, if sound may start by then.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0, float gain = 1) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool keepLoaded) override;
    void preloadMusic(const std::string& path) override;
    bool isMusicPlaying() const override { return musicPlaying_; }

    // Music files are fetched only from now on, so they never hold up the first frame.
    void allowMusicLoading();
    // Makes the AudioContext once the frame being drawn is on screen (a gesture before then
    // makes it at once); what was asked before is then done in order.
    void startAfterThisFrame();

private:
    bool decodeEffect(const std::string& path);
    std::set<std::string> decoded_;
    std::set<std::string> missing_;
    unsigned nextId_ = 1;
    bool musicPlaying_ = false;
};

}  // namespace engine
