// SDL_mixer audio: chunk cache, channel-based effect ids, one music track.
#include "engine/backends/sdl_mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "engine/content/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace {
// Ids keep the channel in their low bits and a serial above them.
constexpr unsigned kChannelBits = 6;
// 6 bits number 64 channels; with more, a channel number would spill into the serial.
static_assert((1 << kChannelBits) >= SdlMixerAudio::kChannels);
}  // namespace

// Opens the sound in two stages, each recorded by its own flag. When either fails the object stays
// usable: the playing calls check open_ and return at once, so the game needs no special case for
// a machine without sound.
SdlMixerAudio::SdlMixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s); playing on without sound", SDL_GetError());
        return;
    }
    audioStarted_ = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: the sound device does not open (%s); playing on without sound", Mix_GetError());
        return;
    }
    open_ = true;
    // Sets the mixer's channel count to the size that ids and channelIds_ are built around.
    Mix_AllocateChannels(kChannels);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) log("audio: SDL's dummy driver is in use; sounds play unheard");
}

SdlMixerAudio::~SdlMixerAudio() {
    // Playback halts before the music and chunks are freed, and they are freed before the device
    // closes, so the mixer never reads released samples.
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        freeMusic();
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
        chunks_.clear();
        Mix_CloseAudio();
    }
    if (audioStarted_) {
        Mix_Quit();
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

// The cache owns the chunk until the destructor, so callers must not free it. A failed path is
// remembered, which spares the disk when an effect is asked for again and again.
void* SdlMixerAudio::chunkFor(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    if (knownMissing(path, "effect", nullptr)) return nullptr;
    const std::string full = FileUtils::instance().fullPath(path);
    if (full.empty()) {
        knownMissing(path, "effect", "no such file");
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
    if (!chunk) {
        knownMissing(path, "effect", Mix_GetError());
        return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
}

unsigned SdlMixerAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    (void)pitch;
    if (!open_) return 0;
    auto* chunk = static_cast<Mix_Chunk*>(chunkFor(path));
    if (!chunk) return 0;
    // Channel -1 takes the first free one. The last argument counts repeats: -1 is endless, 0
    // plays once.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;  // every channel busy
    Mix_Volume(channel, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    // Always set, so a channel never keeps the panning of the effect it played before.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // The side panned away from fades while the other stays full: pan 0.5 gives left 127 and right
    // 255, pan 0 gives 255 on both.
    Mix_SetPanning(channel, static_cast<Uint8>(255 * std::min(1.0f, 1 - p)), static_cast<Uint8>(255 * std::min(1.0f, 1 + p)));
    // Serial 5 on channel 3 gives 5 * 64 + 3 = 323. The serial tells this effect from earlier ones
    // on the same channel.
    const unsigned id = (++serial_ << kChannelBits) | static_cast<unsigned>(channel);
    channelIds_[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlMixerAudio::stopEffect(unsigned id) {
    if (!open_ || id == 0) return;
    const unsigned channel = id & ((1u << kChannelBits) - 1);
    // A mismatch means that the channel has since gone to another effect, which an old id must not
    // stop.
    if (channel >= static_cast<unsigned>(kChannels) || channelIds_[channel] != id) return;
    Mix_HaltChannel(static_cast<int>(channel));
    channelIds_[channel] = 0;
}

bool SdlMixerAudio::isEffectPlaying(unsigned id) const {
    if (!open_ || id == 0) return false;
    const unsigned channel = id & ((1u << kChannelBits) - 1);
    // An effect that ends by itself leaves its id in the table, so the mixer is asked as well.
    return channel < static_cast<unsigned>(kChannels) && channelIds_[channel] == id && Mix_Playing(static_cast<int>(channel));
}

void SdlMixerAudio::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    channelIds_.fill(0);
}

void SdlMixerAudio::preloadEffect(const std::string& path) {
    if (open_) chunkFor(path);
}

void SdlMixerAudio::freeMusic() {
    if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    music_ = nullptr;
    musicPath_.clear();
}

// Makes `path` the one loaded track. The new file is opened before the old one is halted and
// freed, so a failed load leaves the current music playing.
bool SdlMixerAudio::loadMusic(const std::string& path) {
    if (music_ && musicPath_ == path) return true;
    if (knownMissing(path, "music", nullptr)) return false;
    const std::string full = FileUtils::instance().fullPath(path);
    // knownMissing() returns true whenever it gets a reason, so this records the failure and
    // returns false.
    if (full.empty()) return !knownMissing(path, "music", "no such file");
    Mix_Music* music = Mix_LoadMUS(full.c_str());
    if (!music) return !knownMissing(path, "music", Mix_GetError());
    Mix_HaltMusic();
    freeMusic();
    music_ = music;
    musicPath_ = path;
    return true;
}

void SdlMixerAudio::playMusic(const std::string& path, bool loop) {
    if (!open_ || !loadMusic(path)) return;
    // Music counts plays, not repeats: 1 plays once, where effects pass 0.
    if (Mix_PlayMusic(static_cast<Mix_Music*>(music_), loop ? -1 : 1) != 0) log("audio: cannot play music '%s' (%s)", path.c_str(), Mix_GetError());
}

// A track kept loaded starts again without reading the file, as loadMusic() finds the same path.
void SdlMixerAudio::stopMusic(bool keepLoaded) {
    if (!open_) return;
    Mix_HaltMusic();
    if (!keepLoaded) freeMusic();
}

// Only one track is held, so preloading a different one stops the music now playing.
void SdlMixerAudio::preloadMusic(const std::string& path) {
    if (open_) loadMusic(path);
}

bool SdlMixerAudio::isMusicPlaying() const { return open_ && Mix_PlayingMusic() != 0; }

}  // namespace engine
