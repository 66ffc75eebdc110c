// Opening SDL_mixer with dlopen and finding its functions by name.
#include "engine/backends/sdl_mixer_library.h"

#include "engine/dynamic_library.h"

namespace engine {
namespace {

// Every function, by name, and where it goes.
template <class Visit>
void eachFunction(SdlMixerLibrary& l, Visit visit) {
    visit("Mix_Init", l.init);
    visit("Mix_Quit", l.quit);
    visit("Mix_OpenAudio", l.openAudio);
    visit("Mix_CloseAudio", l.closeAudio);
    visit("Mix_AllocateChannels", l.allocateChannels);
    visit("Mix_LoadWAV", l.loadWav);
    visit("Mix_FreeChunk", l.freeChunk);
    visit("Mix_PlayChannel", l.playChannel);
    visit("Mix_Volume", l.volume);
    visit("Mix_SetPanning", l.setPanning);
    visit("Mix_HaltChannel", l.haltChannel);
    visit("Mix_Playing", l.playing);
    visit("Mix_LoadMUS", l.loadMusic);
    visit("Mix_FreeMusic", l.freeMusic);
    visit("Mix_PlayMusic", l.playMusic);
    visit("Mix_HaltMusic", l.haltMusic);
    visit("Mix_PlayingMusic", l.playingMusic);
}

}  // namespace

const SdlMixerLibrary* SdlMixerLibrary::open(const std::string& file, std::string& why) {
    // Never closed (see engine/dynamic_library.h).
    return openDynamicLibrary<SdlMixerLibrary>(file, why, [](SdlMixerLibrary& l, auto visit) { eachFunction(l, visit); },
                                  [](const SdlMixerLibrary&, std::string&) { return true; });
}

}  // namespace engine
