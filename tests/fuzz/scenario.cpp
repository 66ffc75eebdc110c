// Scenario scripts: the runner's line interpreter fed any text. Lines that would leave the
// process are dropped first (`net` would reach the network, `shot` write a file), and
// `wait` is held to half a minute of game time in all, so one input stays quick.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "apps/sim/scenario_runner.h"
#include "apps/sim/shot.h"
#include "fuzz_support.h"

// The runner's `shot` without GL; never reached, as those lines are dropped.
bool writeShot(const std::string&, std::string& error) {
    error = "no shots while fuzzing";
    return false;
}

namespace {

constexpr double kWaitBudgetSeconds = 30;

std::string tamed(const std::string& script) {
    std::istringstream in(script);
    std::string out, line;
    double budget = kWaitBudgetSeconds;
    while (std::getline(in, line)) {
        std::string code = line.substr(0, line.find('#'));
        std::istringstream words(code);
        std::string command, argument;
        words >> command >> argument;
        if (command == "net" || command == "shot") continue;
        if (command == "wait") {
            char* end = nullptr;
            const double seconds = std::strtod(argument.c_str(), &end);
            if (!argument.empty() && end == argument.c_str() + argument.size() && std::isfinite(seconds) && seconds > budget) {
                line = "wait " + std::to_string(budget);
                budget = 0;
            } else if (std::isfinite(seconds) && seconds > 0) {
                budget -= seconds;
            }
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TESSARY_LOG_SERVER", "", 1);  // no usage records
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzz::scratchFolder() + "/sim";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    std::istringstream script(tamed(fuzz::text(data, size)));
    std::ostringstream out, err;
    {
        ScenarioRunner runner(folder, out, err);
        const ScenarioRunner::Status status = runner.run(script);
        fuzz::check(status == ScenarioRunner::Ok || !err.str().empty(), "a failed script without a message");
    }
    return 0;
}
