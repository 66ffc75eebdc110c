// Starts xdg-open without a shell and without waiting for it.
#include "engine/backends/xdg_open_url_opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/backends/session_bus.h"
#include "engine/log.h"

namespace engine {

bool XdgOpenUrlOpener::isOpenableAddress(const std::string& url) {
    for (const char* scheme : {"https://", "http://", "market://"}) {
        const size_t n = std::strlen(scheme);
        if (url.size() > n && url.compare(0, n, scheme) == 0) {
            for (unsigned char c : url)
                if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
            return true;
        }
    }
    return false;
}

bool XdgOpenUrlOpener::openUrl(const std::string& url) {
    if (!isOpenableAddress(url)) {
        log("open url: refused '%s' (only http, https and market addresses are opened)", url.c_str());
        return false;
    }
    std::string program = program_;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    std::vector<char*> environment = session_bus::childEnvironment();
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environment.data());
    if (err != 0) {
        log("open url: cannot start %s: %s", program_.c_str(), std::strerror(err));
        return false;
    }
    // Reaped in the background so no zombie is left and the game never waits for a browser.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace engine
