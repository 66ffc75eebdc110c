/*
 * Makes a uniquely named folder and takes it away again by one of two routes. The destructor
 * deletes the whole tree through std::filesystem, while SIGINT, SIGTERM and SIGHUP run a handler
 * that clears the folder with plain system calls. Both routes share one static copy of the path,
 * and an empty string there switches the handler's cleanup off.
 */
#include "apps/common/temporary_folder.h"

#include <fcntl.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/syscall.h>
#endif

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tools {

namespace {

char gTemporaryPath[4096];

// Async-signal-safe: raw syscalls only. The settings store keeps plain files in the folder.
void removeFlatFolder(const char* path) {
#ifndef __EMSCRIPTEN__
    const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char entries[4096];
        long n;
        while ((n = syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0) {
            for (long at = 0; at < n;) {
                struct Entry {
                    uint64_t inode;
                    int64_t offset;
                    unsigned short length;
                    unsigned char type;
                    char name[1];
                };
                const auto* e = reinterpret_cast<const Entry*>(entries + at);
                const bool dots = e->name[0] == '.' && (e->name[1] == 0 || (e->name[1] == '.' && e->name[2] == 0));
                // Flag 0 unlinks files but not directories; a subfolder would stay and make the
                // rmdir below fail.
                if (!dots) unlinkat(dir, e->name, 0);
                // Records vary in length, so the step comes from the record, not from
                // sizeof(Entry).
                at += e->length;
            }
        }
        close(dir);
    }
#endif
    rmdir(path);
}

void onTerminatingSignal(int sig) {
    if (gTemporaryPath[0]) removeFlatFolder(gTemporaryPath);
    // With the default action restored, the signal raised again ends the process as that signal
    // normally would.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

bool TemporaryFolder::make(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    if (!made || std::strlen(made) >= sizeof gTemporaryPath) return false;
    path_ = made;
    std::memcpy(gTemporaryPath, made, path_.size() + 1);
    signal(SIGINT, onTerminatingSignal);
    signal(SIGTERM, onTerminatingSignal);
    signal(SIGHUP, onTerminatingSignal);
    return true;
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) return;
    // A later make may have put another folder's path here, which the handler must still know.
    if (path_ == gTemporaryPath) gTemporaryPath[0] = 0;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace tools
