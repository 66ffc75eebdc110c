// tessary-sim: plays the real game headless from a script and prints what happened.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <sys/syscall.h>
#endif
#include <unistd.h>

#include "engine/content/particle_system.h"
#include "engine/random.h"
#include "scenario_runner.h"
#include "script_text.h"

namespace {

int usage() {
    std::cerr << "usage: tessary-sim [--seed N] [--data-dir DIR] [--pretty] [SCRIPT]\n"
                 "  SCRIPT is a file, or standard input when absent or '-'.\n"
                 "  --pretty prints each dump as a picture of the board instead of JSON.\n";
    return 2;
}

// A fresh folder that is removed at exit, also at Ctrl-C or a kill by SIGTERM, so runs never
// touch a player's saved game and leave nothing behind.
char gTemporaryPath[4096];

// Async-signal-safe: raw syscalls only. The store keeps plain files in the folder.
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
                if (!dots) unlinkat(dir, e->name, 0);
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
    signal(sig, SIG_DFL);
    raise(sig);
}

struct TemporaryFolder {
    std::string path;
    bool make() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessary-sim-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (!made || std::strlen(made) >= sizeof gTemporaryPath) return false;
        path = made;
        std::memcpy(gTemporaryPath, made, path.size() + 1);
        signal(SIGINT, onTerminatingSignal);
        signal(SIGTERM, onTerminatingSignal);
        signal(SIGHUP, onTerminatingSignal);
        return true;
    }
    ~TemporaryFolder() {
        if (path.empty()) return;
        gTemporaryPath[0] = 0;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath = "-";
    std::string dataDir;
    bool haveScript = false;
    bool pretty = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            const std::string value = argv[++i];
            uint32_t seed = 0;
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (ec != std::errc() || ptr != value.data() + value.size()) {
                std::cerr << "tessary-sim: --seed takes a whole number from 0 to 4294967295, not '" << value << "'\n";
                return 2;
            }
            engine::seedRandom(seed);
        } else if (arg == "--data-dir" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--pretty") {
            pretty = true;
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!haveScript && (arg == "-" || arg[0] != '-')) {
            scriptPath = arg;
            haveScript = true;
        } else {
            std::cerr << "tessary-sim: unknown argument '" << arg << "'\n";
            return usage();
        }
    }

    TemporaryFolder temporary;  // made only when no folder was given
    if (dataDir.empty()) {
        if (!temporary.make()) {
            std::cerr << "tessary-sim: could not make a temporary data folder: " << std::strerror(errno) << "\n";
            return 1;
        }
        dataDir = temporary.path;
    }

    std::ifstream file;
    std::istream* script = &std::cin;
    if (scriptPath != "-") {
        file.open(scriptPath);
        if (!file) {
            std::cerr << "tessary-sim: cannot open script '" << scriptPath << "': " << std::strerror(errno) << "\n";
            return 1;
        }
        script = &file;
        // A whole file is known up front: without a shot nothing ever draws the particles.
        // Standard input and pipes may still bring one, so there they always move.
        std::error_code ec;
        if (std::filesystem::is_regular_file(scriptPath, ec)) {
            engine::ParticleSystem::setSimulated(script_text::takesShot(file));
            file.clear();
            file.seekg(0);
        }
    }
    int status;
    {
        ScenarioRunner runner(dataDir, std::cout, std::cerr);
        runner.setPretty(pretty);
        status = runner.run(*script);
    }
    return status;
}
