// Claimed scores: the body of POST /scores (replay=CODE&score=N&name=TEXT), checked as the
// records are, and the replay re-played on the game's rules before the score is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace logserver {

// A name is at most this many characters (Unicode code points) after percent-decoding.
inline constexpr size_t kMaxNameChars = 20;

struct VerifiedScore {
    int64_t score = 0;
    std::string name;
    std::string replay;     // the code as sent
    std::string replayKey;  // its SHA-256, the key that keeps one code stored once
};

// Parses and re-plays a claim. False, with a one-line reason, when the body is not exactly
// the three keys in order, the name is not a short printable text, the code does not decode,
// the rules refuse an action or a row of it, the replay does not start where a game starts
// (a score from before its start is not its own), or it ends on another score than claimed.
bool verifyScoreClaim(std::string_view body, VerifiedScore& out, std::string& reason);

}  // namespace logserver
