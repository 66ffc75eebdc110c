// libcurl opened on the HTTP client's first request, not at the program's start: with it come
// some thirty libraries (TLS, Kerberos, LDAP, SSH, IDN), about 9 ms of every launch on this
// machine for a client that sends its first request once the game runs.
// Included by the client's source only: programs using the client see no libcurl header.
#pragma once

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <string>

namespace engine {

// The functions the client calls, found in the loaded library.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;

    // Opens the library `file` once for the process (any thread; later calls for the same
    // file give the same answer), finds every function and initialises libcurl. Null with
    // `why` saying what is missing when it cannot; it is then never tried again.
    static const CurlLibrary* open(const std::string& file, std::string& why);
};

}  // namespace engine
