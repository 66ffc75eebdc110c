// SDL_mixer opened with dlopen rather than linked: with it come some twenty libraries (the
// FluidSynth synthesiser, GLib, JACK, PulseAudio, libsndfile, the codecs) that a launch would
// otherwise load before main, about 6 ms of it on this machine. Included by the audio
// service's source only.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

// The functions the audio service calls, found in the loaded library.
struct SdlMixerLibrary {
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV) loadWav = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_SetPanning) setPanning = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_LoadMUS) loadMusic = nullptr;
    decltype(&Mix_FreeMusic) freeMusic = nullptr;
    decltype(&Mix_PlayMusic) playMusic = nullptr;
    decltype(&Mix_HaltMusic) haltMusic = nullptr;
    decltype(&Mix_PlayingMusic) playingMusic = nullptr;

    // Opens the library `file` once for the process (any thread; later calls for the same
    // file give the same answer) and finds every function. Null with `why` saying what is
    // missing when it cannot.
    static const SdlMixerLibrary* open(const std::string& file, std::string& why);
};

}  // namespace engine
