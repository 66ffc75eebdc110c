// SDL_mixer audio: chunk cache, channel-based effect ids, one music track.
#include "engine/backends/sdl_mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/backends/sdl_mixer_library.h"
#include "engine/content/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace {
// Ids keep the channel in their low bits and a serial above them.
constexpr unsigned kChannelBits = 6;
// 6 bits number 64 channels; with more, a channel number would spill into the serial.
static_assert((1 << kChannelBits) >= SdlMixerAudio::kChannels);
}  // namespace

SdlMixerAudio::SdlMixerAudio(std::string library) : libraryFile_(std::move(library)) {
    try {
        loading_ = std::async(std::launch::async, [file = libraryFile_, &why = whyNotLoaded_] { return SdlMixerLibrary::open(file, why); });
    } catch (const std::system_error&) {
        // No thread to be had: the first use loads it.
    }
}

bool SdlMixerAudio::ready() const {
    if (tried_) return open_;
    tried_ = true;
    mix_ = loading_.valid() ? loading_.get() : SdlMixerLibrary::open(libraryFile_, whyNotLoaded_);
    if (!mix_) {
        log("audio: %s; it comes with the Debian package libsdl2-mixer-2.0-0; playing on without sound", whyNotLoaded_.c_str());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s); playing on without sound", SDL_GetError());
        return false;
    }
    audioStarted_ = true;
    mix_->init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mix_->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: the sound device does not open (%s); playing on without sound", Mix_GetError());
        return false;
    }
    open_ = true;
    mix_->allocateChannels(kChannels);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) log("audio: SDL's dummy driver is in use; sounds play unheard");
    return true;
}

SdlMixerAudio::~SdlMixerAudio() {
    // Never used: the library may still be loading.
    if (!tried_) {
        if (loading_.valid()) loading_.wait();
        return;
    }
    if (open_) {
        mix_->haltChannel(-1);
        mix_->haltMusic();
        freeMusic();
        for (auto& [path, chunk] : chunks_) mix_->freeChunk(static_cast<Mix_Chunk*>(chunk));
        chunks_.clear();
        mix_->closeAudio();
    }
    if (audioStarted_) {
        mix_->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Works in two ways. With a null `reason` it only asks whether the path has failed before; with a
// reason it records the path, logs it once and returns true. Effects and music share the set, so a
// path that failed as one is refused as the other too.
bool SdlMixerAudio::knownMissing(const std::string& path, const char* what, const char* reason) {
    if (missing_.count(path)) return true;
    if (!reason) return false;
    missing_.insert(path);
    log("audio: cannot load %s '%s' (%s)", what, path.c_str(), reason);
    return true;
}

void* SdlMixerAudio::chunkFor(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    if (knownMissing(path, "effect", nullptr)) return nullptr;
    const std::string full = FileUtils::instance().fullPath(path);
    if (full.empty()) {
        knownMissing(path, "effect", "no such file");
        return nullptr;
    }
    Mix_Chunk* chunk = mix_->loadWav(full.c_str());
    if (!chunk) {
        knownMissing(path, "effect", Mix_GetError());
        return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
}

unsigned SdlMixerAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    (void)pitch;
    if (!ready()) return 0;
    auto* chunk = static_cast<Mix_Chunk*>(chunkFor(path));
    if (!chunk) return 0;
    const int channel = mix_->playChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;  // every channel busy
    mix_->volume(channel, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    // Always set, so a channel never keeps the panning of the effect it played before.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    mix_->setPanning(channel, static_cast<Uint8>(255 * std::min(1.0f, 1 - p)), static_cast<Uint8>(255 * std::min(1.0f, 1 + p)));
    const unsigned id = (++serial_ << kChannelBits) | static_cast<unsigned>(channel);
    channelIds_[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlMixerAudio::stopEffect(unsigned id) {
    if (id == 0 || !ready()) return;
    const unsigned channel = id & ((1u << kChannelBits) - 1);
    if (channel >= static_cast<unsigned>(kChannels) || channelIds_[channel] != id) return;
    mix_->haltChannel(static_cast<int>(channel));
    channelIds_[channel] = 0;
}

bool SdlMixerAudio::isEffectPlaying(unsigned id) const {
    if (id == 0 || !ready()) return false;
    const unsigned channel = id & ((1u << kChannelBits) - 1);
    return channel < static_cast<unsigned>(kChannels) && channelIds_[channel] == id && mix_->playing(static_cast<int>(channel));
}

void SdlMixerAudio::stopAllEffects() {
    if (!ready()) return;
    mix_->haltChannel(-1);
    channelIds_.fill(0);
}

void SdlMixerAudio::preloadEffect(const std::string& path) {
    if (ready()) chunkFor(path);
}

void SdlMixerAudio::freeMusic() {
    if (music_) mix_->freeMusic(static_cast<Mix_Music*>(music_));
    music_ = nullptr;
    musicPath_.clear();
}

bool SdlMixerAudio::loadMusic(const std::string& path) {
    if (music_ && musicPath_ == path) return true;
    if (knownMissing(path, "music", nullptr)) return false;
    const std::string full = FileUtils::instance().fullPath(path);
    if (full.empty()) return !knownMissing(path, "music", "no such file");
    Mix_Music* music = mix_->loadMusic(full.c_str());
    if (!music) return !knownMissing(path, "music", Mix_GetError());
    mix_->haltMusic();
    freeMusic();
    music_ = music;
    musicPath_ = path;
    return true;
}

void SdlMixerAudio::playMusic(const std::string& path, bool loop) {
    if (!ready() || !loadMusic(path)) return;
    if (mix_->playMusic(static_cast<Mix_Music*>(music_), loop ? -1 : 1) != 0) log("audio: cannot play music '%s' (%s)", path.c_str(), Mix_GetError());
}

void SdlMixerAudio::stopMusic(bool keepLoaded) {
    if (!ready()) return;
    mix_->haltMusic();
    if (!keepLoaded) freeMusic();
}

void SdlMixerAudio::preloadMusic(const std::string& path) {
    if (ready()) loadMusic(path);
}

bool SdlMixerAudio::isMusicPlaying() const { return ready() && mix_->playingMusic() != 0; }

}  // namespace engine
