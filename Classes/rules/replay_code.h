// A replay as a short text that fits in a link: compact bytes checked by a CRC-32, written
// in base64url. docs/replay.md describes the layout field by field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Classes/rules/replay.h"

namespace rules {

// The first way `replay` leaves what a code can hold (a row that does not decode into whole
// blocks, a colour outside 1..5, a move back to its own column, ...), as a phrase; empty
// when it can be written. The game's own replays always can.
std::string replayFormatProblem(const Replay& replay);

// The replay's code, from which decodeReplayCode gives back an equal replay. Empty (which
// no decoder takes) when replayFormatProblem names a problem.
std::string encodeReplayCode(const Replay& replay);

enum class ReplayRefusalKind {
    DoesNotDecode,  // not a code: a bad character, cut short, trailing bytes, a field out of range
    FailsCheck,     // its CRC-32 does not match: changed on the way
    NewerVersion,   // written by a later game in a layout this one does not know
};

struct ReplayRefusal {
    ReplayRefusalKind kind = ReplayRefusalKind::DoesNotDecode;
    std::string line;  // one line saying which, for the player or the log
};

struct ReplayDecoding {
    std::optional<Replay> replay;  // set when the code was taken
    ReplayRefusal refusal;         // why it was not, when it was not
};

// Strict: a code is taken only when it is exactly the code of the replay it gives (so
// one replay has one code), and every field is in its range. Says nothing about whether
// the rules allow its moves: that is for a re-play.
ReplayDecoding decodeReplayCode(std::string_view code);

}  // namespace rules
