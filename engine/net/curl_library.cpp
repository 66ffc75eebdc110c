// Opening libcurl with dlopen and finding its functions by name.
#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

namespace engine {
namespace {

struct Opened {
    std::unique_ptr<CurlLibrary> library;
    std::string why;
};

// Every function, by name, and where it goes.
template <class Visit>
void eachFunction(CurlLibrary& l, Visit visit) {
    visit("curl_global_init", l.globalInit);
    visit("curl_easy_init", l.easyInit);
    visit("curl_easy_cleanup", l.easyCleanup);
    visit("curl_easy_reset", l.easyReset);
    visit("curl_easy_setopt", l.easySetopt);
    visit("curl_easy_getinfo", l.easyGetinfo);
    visit("curl_easy_strerror", l.easyStrerror);
    visit("curl_multi_init", l.multiInit);
    visit("curl_multi_cleanup", l.multiCleanup);
    visit("curl_multi_add_handle", l.multiAddHandle);
    visit("curl_multi_remove_handle", l.multiRemoveHandle);
    visit("curl_multi_perform", l.multiPerform);
    visit("curl_multi_poll", l.multiPoll);
    visit("curl_multi_wakeup", l.multiWakeup);
    visit("curl_multi_info_read", l.multiInfoRead);
}

Opened openNow(const std::string& file) {
    Opened result;
    // Never closed: libcurl and the TLS library keep state and exit handlers of their own.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        result.why = std::string("cannot load ") + file + " (" + (error ? error : "unknown error") + ")";
        return result;
    }
    auto library = std::make_unique<CurlLibrary>();
    std::string missing;
    eachFunction(*library, [&](const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function && missing.empty()) missing = name;
    });
    if (!missing.empty()) {
        result.why = file + " has no function " + missing;
        return result;
    }
    if (const CURLcode code = library->globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        result.why = file + " did not initialise (" + library->easyStrerror(code) + ")";
        return result;
    }
    result.library = std::move(library);
    return result;
}

}  // namespace

const CurlLibrary* CurlLibrary::open(const std::string& file, std::string& why) {
    static std::mutex mutex;
    static auto* opened = new std::map<std::string, Opened>();  // lives for the process
    std::lock_guard<std::mutex> lock(mutex);
    auto found = opened->find(file);
    if (found == opened->end()) found = opened->emplace(file, openNow(file)).first;
    why = found->second.why;
    return found->second.library.get();
}

}  // namespace engine
