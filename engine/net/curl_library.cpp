// Opening libcurl with dlopen and finding its functions by name.
#include "engine/net/curl_library.h"

#include "engine/dynamic_library.h"

namespace engine {
namespace {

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

}  // namespace

const CurlLibrary* CurlLibrary::open(const std::string& file, std::string& why) {
    // Never closed (see engine/dynamic_library.h).
    return openDynamicLibrary<CurlLibrary>(file, why, [](CurlLibrary& l, auto visit) { eachFunction(l, visit); },
                                  [&file](const CurlLibrary& l, std::string& refusal) {
        if (const CURLcode code = l.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            refusal = file + " did not initialise (" + l.easyStrerror(code) + ")";
            return false;
        }
        return true;
    });
}

}  // namespace engine
