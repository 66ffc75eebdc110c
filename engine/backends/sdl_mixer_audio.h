// The desktop's audio service on SDL_mixer: effects on mixer channels, one music track.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>

#include "engine/services.h"

namespace engine {

class SdlMixerAudio : public AudioService {
public:
    // Opens the sound device. Without one the service stays silent (every call does nothing,
    // effects give id 0) after one log line, and the game plays on.
    SdlMixerAudio();
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    bool hasDevice() const { return open_; }

    // Ids name a channel and the effect started on it, so stopping an effect that ended
    // never stops a later one that took its channel. Pitch is not supported by the mixer.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0, float gain = 1) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    // Loads the effect into the cache, so its first play does not wait for the disk.
    void preloadEffect(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool keepLoaded) override;
    void preloadMusic(const std::string& path) override;
    bool isMusicPlaying() const override;

    // Whether the effect of this id is still sounding (not ended, stopped or replaced).
    bool isEffectPlaying(unsigned id) const;
    size_t cachedEffects() const { return chunks_.size(); }
    // The loaded music track's path; empty when none is loaded.
    const std::string& loadedMusic() const { return musicPath_; }

    static constexpr int kChannels = 32;

private:
    void* chunkFor(const std::string& path);
    bool loadMusic(const std::string& path);
    void freeMusic();
    // A file that failed once is not tried again, so it costs one log line, not one a play.
    bool knownMissing(const std::string& path, const char* what, const char* reason);

    bool open_ = false;
    bool audioStarted_ = false;
    std::map<std::string, void*> chunks_;
    std::set<std::string> missing_;
    std::array<unsigned, kChannels> channelIds_{};
    unsigned serial_ = 0;
    void* music_ = nullptr;
    std::string musicPath_;
};

}  // namespace engine
