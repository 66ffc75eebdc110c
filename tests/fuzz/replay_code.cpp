// A replay code, as a link's fragment brings it: decoded, and when taken, written again and
// played again on the rules, as the viewer and the log server do.
// An input that starts with '!' is a body instead: it is framed with its length and a good
// check first, so the fuzzer reaches the fields behind the CRC-32 as often as the frame.
#include <string>

#include "Classes/rules/base64url.h"
#include "Classes/rules/crc32.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "fuzz_support.h"

namespace {

std::string framed(const std::string& body) {
    std::string frame;
    for (size_t v = body.size(); ; v >>= 7) {
        if (v < 0x80) {
            frame += static_cast<char>(v);
            break;
        }
        frame += static_cast<char>((v & 0x7F) | 0x80);
    }
    frame += body;
    const uint32_t crc = rules::crc32(frame);
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return rules::encodeBase64Url(frame);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string code = fuzz::text(data, size);
    if (!code.empty() && code[0] == '!') code = framed(code.substr(1));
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
    // Whatever the rules make of it, a re-play ends, and says why in one line when it stops.
    const rules::ReplayOutcome played = rules::playReplay(*d.replay);
    fuzz::check(played.ok == played.refusal.empty(), "a re-play taken with a reason, or refused without one");
    fuzz::check(played.refusal.find('\n') == std::string::npos, "a re-play refusal of more than one line");
    fuzz::check(played.actionsPlayed <= static_cast<int>(d.replay->actions.size()), "more actions played than the replay has");
    return 0;
}
