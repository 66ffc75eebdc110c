// The desktop's audio service on SDL_mixer: effects on mixer channels, one music track.
// SDL_mixer is loaded when the service is made, beside the caller, and used from the first call.
#pragma once

#include <array>
#include <future>
#include <map>
#include <set>
#include <string>

#include "engine/services.h"

namespace engine {

struct SdlMixerLibrary;

// SDL_mixer's library file (Debian package libsdl2-mixer-2.0-0); the program is not linked to
// it (engine/backends/sdl_mixer_library.h).
inline constexpr const char* kSdlMixerLibrary = "libSDL2_mixer-2.0.so.0";

class SdlMixerAudio : public AudioService {
public:
    // Starts loading SDL_mixer on a thread of its own, so that it loads while the caller goes
    // on (the window opens); the first call that needs it waits for it and opens the sound
    // device, on the caller's thread. Without the library or a device the service stays
    // silent (every call does nothing, effects give id 0) after one log line saying why, and
    // the game plays on.
    explicit SdlMixerAudio(std::string library = kSdlMixerLibrary);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // Waits for the library and opens the device if that was not done yet.
    bool hasDevice() const { return ready(); }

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
    // The library loaded and the device open (done on the first call that needs them).
    bool ready() const;
    void* chunkFor(const std::string& path);
    bool loadMusic(const std::string& path);
    void freeMusic();
    // A file that failed once is not tried again, so it costs one log line, not one a play.
    bool knownMissing(const std::string& path, const char* what, const char* reason);

    std::string libraryFile_;
    mutable std::future<const SdlMixerLibrary*> loading_;
    mutable std::string whyNotLoaded_;
    mutable const SdlMixerLibrary* mix_ = nullptr;
    mutable bool tried_ = false;
    mutable bool open_ = false;
    mutable bool audioStarted_ = false;
    std::map<std::string, void*> chunks_;
    std::set<std::string> missing_;
    std::array<unsigned, kChannels> channelIds_{};
    unsigned serial_ = 0;
    void* music_ = nullptr;
    std::string musicPath_;
};

}  // namespace engine
