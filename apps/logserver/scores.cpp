#include "apps/logserver/scores.h"

#include <climits>
#include <vector>

#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "apps/logserver/records.h"
#include "apps/logserver/sha256.h"

namespace logserver {

namespace {

// The body's keys in order, checked by the records' own field check. A name of 20
// characters is at most 80 bytes of UTF-8; the code's length is bounded by the body's.
const FieldFormat kClaimFields[] = {
    {"replay", FieldType::Text, 1, 1 << 20},
    {"score", FieldType::Integer, 0, INT_MAX},
    {"name", FieldType::Text, 0, kMaxNameChars * 4},
};

size_t codePoints(const std::string& utf8) {
    size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return n;
}

}  // namespace

bool verifyScoreClaim(std::string_view body, VerifiedScore& out, std::string& reason) {
    std::vector<Value> values;
    if (!parseFields(kClaimFields, body, values, reason)) return false;
    out.replay = std::get<std::string>(values[0]);
    out.score = std::get<int64_t>(values[1]);
    out.name = std::get<std::string>(values[2]);
    if (codePoints(out.name) > kMaxNameChars) {
        reason = "the name is " + std::to_string(codePoints(out.name)) + " characters, at most " + std::to_string(kMaxNameChars) +
                 " allowed";
        return false;
    }
    const rules::ReplayDecoding decoded = rules::decodeReplayCode(out.replay);
    if (!decoded.replay) {
        reason = decoded.refusal.line;
        return false;
    }
    rules::ReplayChecks checks;
    checks.startsAtNewGame = true;
    const rules::ReplayOutcome played = rules::playReplay(*decoded.replay, checks);
    if (!played.ok) {
        reason = played.refusal;
        return false;
    }
    if (played.final.score != out.score) {
        reason = "the replay ends on a score of " + std::to_string(played.final.score) + ", not " + std::to_string(out.score);
        return false;
    }
    out.replayKey = sha256Hex(out.replay);
    return true;
}

}  // namespace logserver
