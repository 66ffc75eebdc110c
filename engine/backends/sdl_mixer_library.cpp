// Opening SDL_mixer with dlopen and finding its functions by name.
#include "engine/backends/sdl_mixer_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

namespace engine {
namespace {

struct Opened {
    std::unique_ptr<SdlMixerLibrary> library;
    std::string why;
};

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

Opened openNow(const std::string& file) {
    Opened result;
    // Never closed: its codecs and sound servers keep threads and exit handlers of their own.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        result.why = std::string("cannot load ") + file + " (" + (error ? error : "unknown error") + ")";
        return result;
    }
    auto library = std::make_unique<SdlMixerLibrary>();
    std::string missing;
    eachFunction(*library, [&](const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function && missing.empty()) missing = name;
    });
    if (!missing.empty()) {
        result.why = file + " has no function " + missing;
        return result;
    }
    result.library = std::move(library);
    return result;
}

}  // namespace

const SdlMixerLibrary* SdlMixerLibrary::open(const std::string& file, std::string& why) {
    static std::mutex mutex;
    static auto* opened = new std::map<std::string, Opened>();  // lives for the process
    std::lock_guard<std::mutex> lock(mutex);
    auto found = opened->find(file);
    if (found == opened->end()) found = opened->emplace(file, openNow(file)).first;
    why = found->second.why;
    return found->second.library.get();
}

}  // namespace engine
