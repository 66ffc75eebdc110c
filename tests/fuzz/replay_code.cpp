// A replay code, as a link's fragment brings it: decoded, and when taken, written again.
#include <string>

#include "Classes/rules/replay_code.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string code = fuzz::text(data, size);
    const rules::ReplayDecoding d = rules::decodeReplayCode(code);
    if (!d.replay) {
        const std::string& line = d.refusal.line;
        fuzz::check(line.rfind("the replay code ", 0) == 0, "a refusal that does not say what it refuses");
        fuzz::check(line.find('\n') == std::string::npos, "a refusal of more than one line");
        return 0;
    }
    // One replay, one code: what was taken is exactly what the encoder writes for it.
    fuzz::check(rules::replayFormatProblem(*d.replay).empty(), "a replay taken that the code cannot hold");
    fuzz::check(rules::encodeReplayCode(*d.replay) == code, "a replay taken from a code that is not its own");
    return 0;
}
