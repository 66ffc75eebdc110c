// tessary-sim: plays the real game headless from a script and prints what happened.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "apps/common/temporary_folder.h"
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

    tools::TemporaryFolder temporary;  // made only when no folder was given
    if (dataDir.empty()) {
        if (!temporary.make("tessary-sim")) {
            std::cerr << "tessary-sim: could not make a temporary data folder: " << std::strerror(errno) << "\n";
            return 1;
        }
        dataDir = temporary.path();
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
    ScenarioRunner runner(dataDir, std::cout, std::cerr);
    if (!runner.ready()) {
        std::cerr << "tessary-sim: " << runner.error() << "\n";
        return 1;
    }
    runner.setPretty(pretty);
    return runner.run(*script);
}
