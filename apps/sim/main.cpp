// tessary-sim: plays the real game headless from a script and prints what happened.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include <charconv>
#include <cstdlib>

#include "engine/random.h"
#include "scenario_runner.h"

namespace {

int usage() {
    std::cerr << "usage: tessary-sim [--seed N] [--data-dir DIR] [--pretty] [SCRIPT]\n"
                 "  SCRIPT is a file, or standard input when absent or '-'.\n"
                 "  --pretty prints each dump as a picture of the board instead of JSON.\n";
    return 2;
}

// A fresh folder that is removed at exit, so runs never touch a player's saved game.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessary-sim-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path = made;
    }
    ~TemporaryFolder() {
        if (path.empty()) return;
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

    TemporaryFolder temporary;
    if (dataDir.empty()) {
        if (temporary.path.empty()) {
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
    }
    int status;
    {
        ScenarioRunner runner(dataDir, std::cout, std::cerr);
        runner.setPretty(pretty);
        status = runner.run(*script);
    }
    return status;
}
