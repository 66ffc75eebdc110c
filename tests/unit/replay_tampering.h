// Altered replay codes, each with the one line it must be refused with: a move changed to one
// the rules refuse, a move said to come after more steps of its turn than there are, a move
// made before its turn was over where the rules refuse it at that step, a row no rule deals,
// a byte flipped, a cut code, a newer version, and a start that is not a new game's. The re-play's tests and the log server's share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/rules/base64url.h"
#include "Classes/rules/crc32.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"

namespace rules_test {

struct TamperedCode {
    std::string what;
    std::string code;
    std::string refusal;
    bool decodes = true;      // false: refused by the decoder, before any re-play
    bool ranksOnly = false;   // refused only where a score is ranked (a start mid-game)
};

// The code with its body's first byte (the format version, below 128) set to `version` and
// the check made good again: a code a later game would write.
inline std::string withVersion(const std::string& code, int version) {
    const std::string bytes = rules::decodeBase64Url(code).bytes;
    size_t lengthBytes = 0;
    while (static_cast<unsigned char>(bytes[lengthBytes]) & 0x80) ++lengthBytes;
    ++lengthBytes;
    std::string frame = bytes.substr(0, bytes.size() - 4);
    frame[lengthBytes] = static_cast<char>(version);
    const uint32_t crc = rules::crc32(frame);
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return rules::encodeBase64Url(frame);
}

// `good` must play to its end; its altered forms, each refused with its line.
inline std::vector<TamperedCode> tamperedCodes(const rules::Replay& good) {
    std::vector<TamperedCode> out;
    // The first move that, mirrored, is one the rules refuse there.
    for (size_t i = 0; i < good.actions.size(); ++i) {
        const rules::ReplayAction a = good.actions[i];
        if (a.kind != rules::ReplayActionKind::Move) continue;
        const int to = rules::kCols - 1 - a.toCol;
        if (to == a.fromCol || to == a.toCol) continue;
        rules::Replay altered = good;
        altered.actions[i].toCol = to;
        const std::string line = "move " + std::to_string(i + 1) + " (row " + std::to_string(a.row) + ", column " +
                                 std::to_string(a.fromCol) + " to " + std::to_string(to) + ") is not one the rules allow";
        if (rules::playReplay(altered).refusal != line) continue;
        out.push_back({"a move changed to one the rules refuse", rules::encodeReplayCode(altered), line});
        break;
    }
    // A move said to come after more steps of its turn than the turn has.
    for (size_t i = 0; i < good.actions.size(); ++i) {
        const rules::ReplayAction a = good.actions[i];
        if (a.kind != rules::ReplayActionKind::Move) continue;
        rules::Replay altered = good;
        altered.actions[i] = rules::ReplayAction::moveMidTurn(rules::kMaxTurnStepsBeforeMove, a.row, a.fromCol, a.toCol);
        const std::string line = "move " + std::to_string(i + 1) + " (row " + std::to_string(a.row) + ", column " +
                                 std::to_string(a.fromCol) + " to " + std::to_string(a.toCol) + ") after " +
                                 std::to_string(rules::kMaxTurnStepsBeforeMove) + " steps of the turn comes after the turn is over (after ";
        const std::string refusal = rules::playReplay(altered).refusal;
        if (refusal.rfind(line, 0) != 0) continue;
        out.push_back({"a move after more steps than its turn has", rules::encodeReplayCode(altered), refusal});
        break;
    }
    // A move made before its turn was over, at a step where the rules refuse it: the first
    // move after another that, said to come after that one's first steps, is refused there.
    bool refusedThere = false;
    for (size_t i = 1; i < good.actions.size() && !refusedThere; ++i) {
        const rules::ReplayAction a = good.actions[i];
        if (a.kind != rules::ReplayActionKind::Move || good.actions[i - 1].kind != rules::ReplayActionKind::Move) continue;
        for (int n = 0; n < 4; ++n) {
            rules::Replay altered = good;
            altered.actions[i] = rules::ReplayAction::moveMidTurn(n, a.row, a.fromCol, a.toCol);
            const std::string line = "move " + std::to_string(i + 1) + " (row " + std::to_string(a.row) + ", column " +
                                     std::to_string(a.fromCol) + " to " + std::to_string(a.toCol) + ") after " + std::to_string(n) +
                                     " steps of the turn is not one the rules allow";
            if (rules::playReplay(altered).refusal != line) continue;
            out.push_back({"a move before its turn was over, where the rules refuse it", rules::encodeReplayCode(altered), line});
            refusedThere = true;
            break;
        }
    }
    {
        rules::Replay altered = good;
        const size_t k = altered.rowsDealt.size() / 2;
        for (size_t c = 0; c < 7; ++c) altered.rowsDealt[k][c] = rules::encodePreviewCell(1, 2, false);
        altered.rowsDealt[k][7] = 0;
        out.push_back({"a row no rule can deal", rules::encodeReplayCode(altered),
                       "row " + std::to_string(k + 1) + " is not one the rules can deal there"});
    }
    const std::string code = rules::encodeReplayCode(good);
    {
        std::string flipped = code;
        char& c = flipped[flipped.size() / 2];
        c = c == 'A' ? 'B' : 'A';
        out.push_back({"a byte flipped", flipped, "the replay code fails its check (CRC-32)", false});
    }
    out.push_back({"a cut code", code.substr(0, code.size() / 2), "the replay code does not decode: cut short", false});
    out.push_back({"a newer version", withVersion(code, rules::kReplayFormatVersion + 1),
                   "the replay code names format version 2, newer than this game's 1", false});
    {
        rules::Replay altered = good;
        altered.start.score += 10;
        altered.start.best = std::max(altered.start.best, altered.start.score);
        out.push_back({"a start with a score of its own", rules::encodeReplayCode(altered),
                       "the replay does not start where a game starts (an empty board, score 0, no continue taken)", true, true});
    }
    return out;
}

}  // namespace rules_test
