// tessary-sim: plays the real game headless from a script and prints what happened.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "apps/common/command_line.h"
#include "apps/common/temporary_folder.h"
#include "engine/content/particle_system.h"
#include "engine/random.h"
#include "scenario_runner.h"
#include "script_text.h"

namespace {

// A script path "-" stands for standard input.
bool isFolder(const std::string& scriptPath) {
    struct stat st {};
    const int got = scriptPath == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(scriptPath.c_str(), &st);
    return got == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir;
    std::optional<uint32_t> seed;
    bool pretty = false;
    std::optional<std::string> replayCode;
    const tools::CommandLine commandLine{
        .program = "tessary-sim",
        .options =
            {
                {"seed", "N", "seed the shared random generator (0 to 4294967295) before anything draws from it",
                 [&](const char* value, std::string& why) {
                     unsigned long long n = 0;
                     if (!tools::wholeNumberOption("seed", value, 0, UINT32_MAX, n, why)) return false;
                     seed = static_cast<uint32_t>(n);
                     return true;
                 }},
                {"data-dir", "DIR", "where the settings store lives (default: a temporary folder, removed at exit)",
                 [&](const char* value, std::string&) {
                     dataDir = value;
                     return true;
                 }},
                {"replay", "CODE", "play a game's replay code back headless to its last action and print one dump of the end",
                 [&](const char* value, std::string&) {
                     replayCode = value;
                     return true;
                 }},
                {"pretty", nullptr, "print each dump as a picture of the board instead of JSON",
                 [&](const char*, std::string&) {
                     pretty = true;
                     return true;
                 }},
            },
        .operands = "[SCRIPT]",
        .maxOperands = 1,
        .notes = "SCRIPT is a file, or standard input when absent or '-'.\n"
                 "--replay CODE plays the code instead of a script, on a fresh temporary folder; a refused code is\n"
                 "one line saying why and exit status 1.\n"
                 "Exit status: 0 the script ran to its end, 2 a bad line (or a bad option), 1 any other failure.\n",
    };
    std::vector<std::string> operands;
    if (const std::optional<int> status = tools::parseCommandLine(commandLine, argc, argv, operands)) return *status;
    if (seed) engine::seedRandom(*seed);
    if (replayCode) {
        if (!operands.empty() || !dataDir.empty()) {
            std::cerr << "tessary-sim: --replay plays on a fresh temporary folder and takes no script or --data-dir\n";
            tools::printUsage(commandLine, std::cerr);
            return 2;
        }
        engine::ParticleSystem::setSimulated(false);  // nothing is drawn
        // Always a fresh temporary folder: a replay never touches a player's data.
        tools::TemporaryFolder temporary;
        if (!temporary.make("tessary-sim")) {
            std::cerr << "tessary-sim: could not make a temporary data folder: " << std::strerror(errno) << "\n";
            return 1;
        }
        ScenarioRunner runner(temporary.path(), std::cout, std::cerr);
        if (!runner.ready()) {
            std::cerr << "tessary-sim: " << runner.error() << "\n";
            return 1;
        }
        runner.setPretty(pretty);
        return runner.runReplay(*replayCode);
    }
    const std::string scriptPath = operands.empty() ? "-" : operands[0];

    // The script first: one that cannot be read ends the run before anything is made.
    const std::string scriptName = scriptPath == "-" ? std::string("the script on standard input") : "script '" + scriptPath + "'";
    std::ifstream file;
    std::istream* script = &std::cin;
    if (scriptPath != "-") {
        file.open(scriptPath);
        if (!file) {
            std::cerr << "tessary-sim: cannot open " << scriptName << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        script = &file;
    }
    if (isFolder(scriptPath)) {
        std::cerr << "tessary-sim: cannot read " << scriptName << ": " << std::strerror(EISDIR) << "\n";
        return 1;
    }
    if (scriptPath != "-") {
        // A whole file is known up front: without a shot nothing ever draws the particles.
        // Standard input and pipes may still bring one, so there they always move.
        std::error_code ec;
        if (std::filesystem::is_regular_file(scriptPath, ec)) {
            engine::ParticleSystem::setSimulated(script_text::takesShot(file));
            file.clear();
            file.seekg(0);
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
    ScenarioRunner runner(dataDir, std::cout, std::cerr);
    if (!runner.ready()) {
        std::cerr << "tessary-sim: " << runner.error() << "\n";
        return 1;
    }
    runner.setPretty(pretty);
    // A read that fails mid-script is a failure, never the script's end: a file stream
    // throws it, standard input marks it on its stream. Caught here, so the temporary
    // folder still goes.
    try {
        const ScenarioRunner::Status status = runner.run(*script);
        if (scriptPath == "-" && std::ferror(stdin)) {
            std::cerr << "tessary-sim: cannot read " << scriptName << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        return status;
    } catch (const std::ios_base::failure& e) {
        std::cerr << "tessary-sim: cannot read " << scriptName << ": " << e.what() << "\n";
        return 1;
    }
}
