// The replay code: random replays come back equal, every altered code is refused with its
// reason, a 200-move game fits in a link, and a replay the code cannot hold is not written.
#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <functional>
#include <random>

#include "Classes/rules/base64url.h"
#include "Classes/rules/crc32.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/row_pattern.h"
#include "replay_samples.h"
#include "row_digits.h"

namespace {

using rules::Replay;
using rules::ReplayAction;
using rules::ReplayRefusalKind;
using rules_test::digits;
using rules_test::draw;

// Any well-formed row, not only the game's: widths and gaps at random.
rules::RowPattern randomWidths(std::mt19937& random) {
    rules::RowPattern row{};
    for (int c = 0; c < rules::kCols;) {
        const int w = draw(random, 0, 4);
        if (w == 0 || c + w > rules::kCols) {
            ++c;
            continue;
        }
        for (int k = 0; k < w; ++k) row[static_cast<size_t>(c + k)] = w;
        c += w;
    }
    return row;
}

rules::RowPattern randomPreviewRow(std::mt19937& random) {
    rules::RowPattern row = randomWidths(random);
    for (int& cell : row)
        if (cell != 0) cell = rules::encodePreviewCell(cell, draw(random, 1, 5), draw(random, 0, 3) == 0);
    return row;
}

// Every field anywhere in its range, extremes included.
Replay randomReplay(std::mt19937& random) {
    auto number = [&random] {
        switch (draw(random, 0, 3)) {
        case 0: return draw(random, 0, 127);
        case 1: return draw(random, 128, 100000);
        case 2: return INT_MAX - draw(random, 0, 2);
        default: return 0;
        }
    };
    Replay r;
    rules::ReplayStart& s = r.start;
    const int filled = draw(random, 0, rules::kRows);
    for (int row = 0; row < filled; ++row) {
        s.grid[static_cast<size_t>(row)] = randomWidths(random);
        for (size_t k = 0; k < rules::decodeRow(s.grid[static_cast<size_t>(row)]).size(); ++k)
            s.looks.push_back({draw(random, 1, 5), draw(random, 0, 5) == 0});
    }
    s.preview = randomPreviewRow(random);
    s.score = number();
    s.best = number();
    s.roundCount = number();
    s.hardMode = draw(random, 0, 1) == 1;
    s.lastPatternIndex = draw(random, 0, rules::kLibraryRows - 1);
    s.fixedMode = draw(random, 0, 1) == 1;
    s.fixedGroup = draw(random, 1, rules::kFixedGroupCount);
    s.fixedIndex = draw(random, 0, rules::kFixedGroupSize - 1);
    s.fixedChance = draw(random, 0, 100);
    s.continueCount = draw(random, 0, 3);
    const int rows = draw(random, 0, 40), actions = draw(random, 0, 40);
    for (int i = 0; i < rows; ++i) r.rowsDealt.push_back(randomPreviewRow(random));
    for (int i = 0; i < actions; ++i) {
        const int kind = draw(random, 0, 9);
        if (kind == 0) {
            r.actions.push_back(ReplayAction::undo());
        } else if (kind == 1) {
            r.actions.push_back(ReplayAction::continueTaken());
        } else {
            const int from = draw(random, 0, rules::kCols - 1);
            int to = draw(random, 0, rules::kCols - 2);
            if (to >= from) ++to;
            r.actions.push_back(ReplayAction::move(draw(random, 0, rules::kRows - 1), from, to));
        }
    }
    return r;
}

// --- a code's frame, for making codes the encoder never would -----------------------------

std::string varint(uint32_t v) {
    std::string out;
    for (; v >= 0x80; v >>= 7) out += static_cast<char>((v & 0x7F) | 0x80);
    return out + static_cast<char>(v);
}

// The body of a code made by the encoder (its length is below 128, so one byte).
std::string bodyOf(const std::string& code) {
    const std::string bytes = rules::decodeBase64Url(code).bytes;
    return bytes.substr(1, bytes.size() - 5);
}

// A code around `body` with its length and a good check.
std::string frameAround(const std::string& body) {
    std::string frame = varint(static_cast<uint32_t>(body.size())) + body;
    const uint32_t crc = rules::crc32(frame);
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return rules::encodeBase64Url(frame);
}

// A small game: a board of two rows, a few rows dealt, moves, an undo and a continue.
Replay smallGame() {
    Replay r;
    r.start.grid[0] = digits("22033322");
    r.start.grid[1] = digits("10000333");
    r.start.looks = {{1, false}, {2, false}, {3, true}, {4, false}, {5, false}};
    r.start.preview = {21, 21, 0, 133, 35, 32, 14, 0};
    r.start.score = 120;
    r.start.best = 900;
    r.start.roundCount = 7;
    r.start.lastPatternIndex = 3;
    r.rowsDealt = {{11, 0, 22, 24, 0, 31, 33, 32}, {141, 42, 43, 44, 0, 0, 112, 0}};
    r.actions = {ReplayAction::move(1, 1, 4), ReplayAction::undo(), ReplayAction::move(0, 3, 2), ReplayAction::continueTaken()};
    return r;
}

void expectRefused(const std::string& code, ReplayRefusalKind kind, const std::string& words, const std::string& name) {
    const rules::ReplayDecoding d = rules::decodeReplayCode(code);
    EXPECT_FALSE(d.replay.has_value()) << name;
    EXPECT_EQ(d.refusal.kind, kind) << name << ": " << d.refusal.line;
    EXPECT_NE(d.refusal.line.find(words), std::string::npos) << name << ": " << d.refusal.line;
    EXPECT_EQ(d.refusal.line.find('\n'), std::string::npos) << name;
}

TEST(RulesReplayCode, RandomReplaysComeBackEqual) {
    std::mt19937 random(20270102);
    for (int i = 0; i < 2000; ++i) {
        const Replay r = randomReplay(random);
        ASSERT_EQ(rules::replayFormatProblem(r), "") << "replay " << i;
        const std::string code = rules::encodeReplayCode(r);
        const rules::ReplayDecoding d = rules::decodeReplayCode(code);
        ASSERT_TRUE(d.replay.has_value()) << "replay " << i << ": " << d.refusal.line;
        ASSERT_EQ(*d.replay, r) << "replay " << i;
        EXPECT_EQ(rules::encodeReplayCode(*d.replay), code) << "replay " << i;
    }
}

TEST(RulesReplayCode, TheGamesOwnShapesComeBackEqual) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const Replay r = rules_test::sampleGame(seed, 200);
        const rules::ReplayDecoding d = rules::decodeReplayCode(rules::encodeReplayCode(r));
        ASSERT_TRUE(d.replay.has_value()) << d.refusal.line;
        EXPECT_EQ(*d.replay, r) << "seed " << seed;
    }
    // A full board of width-1 blocks, every one a break block, and the largest numbers.
    Replay full;
    for (auto& row : full.start.grid) row = digits("11111111");
    full.start.looks.assign(80, {5, true});
    full.start.preview = {141, 142, 143, 144, 115, 0, 0, 0};
    full.start.score = full.start.best = full.start.roundCount = INT_MAX;
    full.start.lastPatternIndex = rules::kLibraryRows - 1;
    full.start.fixedGroup = rules::kFixedGroupCount;
    full.start.fixedIndex = rules::kFixedGroupSize - 1;
    full.start.fixedChance = 100;
    full.start.continueCount = 3;
    full.actions = {ReplayAction::move(9, 7, 0), ReplayAction::move(0, 0, 7)};
    const rules::ReplayDecoding d = rules::decodeReplayCode(rules::encodeReplayCode(full));
    ASSERT_TRUE(d.replay.has_value()) << d.refusal.line;
    EXPECT_EQ(*d.replay, full);
}

// A code written today must decode the same in every later build: this one is pinned.
TEST(RulesReplayCode, APinnedCodeStillDecodes) {
    const std::string code = rules::encodeReplayCode(smallGame());
    EXPECT_EQ(code, "KwF4hAcHAgQDACgnm3lLdwAAAAAAAAAAAAAAAE8aTaQwtFnXcQfxEKMAXjG4w4Zc");
    const rules::ReplayDecoding d = rules::decodeReplayCode(code);
    ASSERT_TRUE(d.replay.has_value()) << d.refusal.line;
    EXPECT_EQ(*d.replay, smallGame());
}

TEST(RulesReplayCode, AlteredCodesAreRefusedWithTheirReason) {
    const std::string good = rules::encodeReplayCode(smallGame());
    ASSERT_TRUE(rules::decodeReplayCode(good).replay.has_value());
    const std::string bytes = rules::decodeBase64Url(good).bytes;
    auto flipped = [&bytes](size_t at, uint8_t mask) {
        std::string b = bytes;
        b[at] = static_cast<char>(b[at] ^ mask);
        return rules::encodeBase64Url(b);
    };
    std::string newer = bodyOf(good);
    newer[0] = 2;  // the version, the body's first field
    struct Case {
        const char* name;
        std::string code;
        ReplayRefusalKind kind;
        const char* words;
    };
    const Case cases[] = {
        {"empty", "", ReplayRefusalKind::DoesNotDecode, "empty"},
        {"a byte of the body flipped", flipped(5, 0x10), ReplayRefusalKind::FailsCheck, "fails its check"},
        {"a bit of the check flipped", flipped(bytes.size() - 1, 0x80), ReplayRefusalKind::FailsCheck, "fails its check"},
        {"the version flipped", flipped(1, 0x01), ReplayRefusalKind::FailsCheck, "fails its check"},
        {"the last character cut", good.substr(0, good.size() - 1), ReplayRefusalKind::DoesNotDecode, "cut short"},
        {"the check cut", rules::encodeBase64Url(bytes.substr(0, bytes.size() - 2)), ReplayRefusalKind::DoesNotDecode,
         "cut short"},
        {"cut to half", good.substr(0, good.size() / 2), ReplayRefusalKind::DoesNotDecode, "cut short"},
        {"cut to one character", good.substr(0, 1), ReplayRefusalKind::DoesNotDecode, "cut short"},
        {"cut to its length byte", rules::encodeBase64Url(bytes.substr(0, 1)), ReplayRefusalKind::DoesNotDecode, "cut short"},
        {"a newer version", frameAround(newer), ReplayRefusalKind::NewerVersion, "version 2, newer than this game's 1"},
        {"an extra byte", rules::encodeBase64Url(bytes + '\0'), ReplayRefusalKind::DoesNotDecode, "trailing bytes"},
        {"padding", good + "=", ReplayRefusalKind::DoesNotDecode, "bad character '=' at"},
        {"standard base64's '+'", "+" + good.substr(1), ReplayRefusalKind::DoesNotDecode, "bad character '+' at 0"},
        {"a space", good.substr(0, 4) + " " + good.substr(4), ReplayRefusalKind::DoesNotDecode, "bad character byte 0x20 at 4"},
        {"a line end", good + "\n", ReplayRefusalKind::DoesNotDecode, "bad character byte 0x0a"},
        {"a non-ASCII byte", good.substr(0, 3) + "\xc3\xa9" + good.substr(3), ReplayRefusalKind::DoesNotDecode,
         "bad character byte 0xc3 at 3"},
    };
    for (const Case& c : cases) expectRefused(c.code, c.kind, c.words, c.name);
}

// Bodies with a good check that the encoder never writes: a crafted code is refused as one
// that does not decode, never taken with a field outside its range.
TEST(RulesReplayCode, CraftedBodiesWithAGoodCheckAreRefused) {
    Replay bare;  // nothing dealt or done, an empty preview: its packed bits end 2 short of a byte
    const std::string body = bodyOf(rules::encodeReplayCode(bare));
    ASSERT_EQ(body.size(), 6u + 20u);
    auto with = [&body](size_t at, uint8_t value) {
        std::string b = body;
        b[at] = static_cast<char>(value);
        return frameAround(b);
    };
    struct Case {
        const char* name;
        std::string code;
        const char* words;
    };
    const Case cases[] = {
        {"version 0", with(0, 0), "format version 0 does not exist"},
        {"a score in a needless byte", frameAround(body.substr(0, 1) + std::string("\x80\x00", 2) + body.substr(2)), "the score is out of range"},
        {"a score past INT_MAX", frameAround(body.substr(0, 1) + "\xff\xff\xff\xff\x0f" + body.substr(2)), "the score is out of range"},
        {"a score whose fifth byte runs past 32 bits", frameAround(body.substr(0, 1) + "\x80\x80\x80\x80\x10" + body.substr(2)),
         "the score is out of range"},
        {"a score past five bytes", frameAround(body.substr(0, 1) + "\xff\xff\xff\xff\xff\x01" + body.substr(2)),
         "the score is out of range"},
        {"a library row past the library", with(6, 0xff), "the last library row is out of range"},
        // Bit 37 of the packed fields (after 26 bits of counters and row 0's 11-bit pattern)
        // is row 0's "any break mark" bit, for a row with no blocks.
        {"a break mark said and not shown", with(10, static_cast<uint8_t>(body[10] | 0x04)),
         "says it has a break mark and shows none"},
        {"more rows than bits", with(4, 100), "fewer bits than its counts"},
        {"a huge count of actions", frameAround(body.substr(0, 5) + "\xff\xff\xff\xff\x07" + body.substr(6)),
         "fewer bits than its counts"},
        {"a stray bit after the last field", with(body.size() - 1, static_cast<uint8_t>(body.back() | 1)), "not zeros"},
        {"a byte after the last field", frameAround(body + '\0'), "trailing bytes after its last field"},
        {"the body cut inside its bits", frameAround(body.substr(0, body.size() - 3)), "ends inside its packed fields"},
        {"the body cut inside its numbers", frameAround(body.substr(0, 3)), "ends inside the round count"},
    };
    for (const Case& c : cases) expectRefused(c.code, ReplayRefusalKind::DoesNotDecode, c.words, c.name);
    // The unaltered body is taken, so each refusal above is its alteration's.
    EXPECT_TRUE(rules::decodeReplayCode(frameAround(body)).replay.has_value());
}

TEST(RulesReplayCode, ReplaysTheCodeCannotHoldAreNotWritten) {
    struct Case {
        const char* name;
        std::function<void(Replay&)> change;
        const char* words;
    };
    const Case cases[] = {
        {"a board row of broken blocks", [](Replay& r) { r.start.grid[1] = digits("22200000"); }, "board row 1"},
        {"a cell wider than 4", [](Replay& r) { r.start.grid[0] = digits("55555000"); }, "board row 0"},
        {"a look too few", [](Replay& r) { r.start.looks.pop_back(); }, "4 block looks for 5 blocks"},
        {"colour 0", [](Replay& r) { r.start.looks[0].colour = 0; }, "colour 0"},
        {"colour 6", [](Replay& r) { r.start.looks[0].colour = 6; }, "colour 6"},
        {"a preview cell of colour 7", [](Replay& r) { r.start.preview[0] = 27; }, "the preview row has a cell (27)"},
        {"a preview cell of width 5", [](Replay& r) { r.start.preview[0] = 51; }, "the preview row has a cell (51)"},
        {"a preview cell marked twice", [](Replay& r) { r.start.preview[0] = 221; }, "the preview row has a cell (221)"},
        {"a preview row of broken blocks", [](Replay& r) { r.start.preview = {21, 0, 21, 0, 0, 0, 0, 0}; },
         "the preview row does not decode"},
        {"a dealt row of broken blocks", [](Replay& r) { r.rowsDealt[1] = {31, 32, 0, 0, 0, 0, 0, 0}; }, "dealt row 1"},
        {"a negative score", [](Replay& r) { r.start.score = -1; }, "negative"},
        {"a negative round count", [](Replay& r) { r.start.roundCount = -5; }, "negative"},
        {"library row 200", [](Replay& r) { r.start.lastPatternIndex = 200; }, "last library row"},
        {"fixed group 0", [](Replay& r) { r.start.fixedGroup = 0; }, "fixed group"},
        {"fixed group 12", [](Replay& r) { r.start.fixedGroup = 12; }, "fixed group"},
        {"fixed row 6", [](Replay& r) { r.start.fixedIndex = 6; }, "fixed run's next row"},
        {"a fixed chance of 101", [](Replay& r) { r.start.fixedChance = 101; }, "fixed-run chance"},
        {"a fourth continue", [](Replay& r) { r.start.continueCount = 4; }, "continue count"},
        {"a move back to its column", [](Replay& r) { r.actions[0] = ReplayAction::move(2, 3, 3); }, "own column"},
        {"a move off the top", [](Replay& r) { r.actions[0] = ReplayAction::move(10, 0, 1); }, "off the board"},
        {"a move off the side", [](Replay& r) { r.actions[0] = ReplayAction::move(0, 0, 8); }, "off the board"},
        {"an undo with cells", [](Replay& r) { r.actions[1].row = 3; }, "undo or continue with cells"},
        {"a resume with cells", [](Replay& r) { r.actions[1] = ReplayAction::resumed(); r.actions[1].toCol = 2; }, "resume with cells"},
        {"a later version", [](Replay& r) { r.version = 2; }, "version 2"},
    };
    for (const Case& c : cases) {
        Replay r = smallGame();
        c.change(r);
        EXPECT_NE(rules::replayFormatProblem(r).find(c.words), std::string::npos)
            << c.name << ": " << rules::replayFormatProblem(r);
        EXPECT_EQ(rules::encodeReplayCode(r), "") << c.name;
    }
}

// Every value a dealt row's cell may hold, from far below 0 to far above the largest: a
// preview cell is 0, or width 1..4 times 10 plus colour 1..5, plus 100 for a break mark.
TEST(RulesReplayCode, ADealtRowCellIsTakenExactlyWhenItIsAPreviewCell) {
    const auto isCell = [](int v) {
        for (int w = 1; w <= 4; ++w)
            for (int colour = 1; colour <= 5; ++colour)
                if (v == w * 10 + colour || v == 100 + w * 10 + colour) return true;
        return v == 0;
    };
    for (int v = -300; v <= 400; ++v) {
        Replay r = smallGame();
        // One block of the cell's width, as wide as the cell says: only the cell can be wrong.
        const int w = std::clamp((v / 10) % 10, 1, 4);
        r.rowsDealt[0] = {};
        for (int c = 0; c < w; ++c) r.rowsDealt[0][static_cast<size_t>(c)] = v;
        EXPECT_EQ(rules::replayFormatProblem(r).empty(), isCell(v)) << v << ": " << rules::replayFormatProblem(r);
    }
}

// A link of about 2,000 characters opens everywhere; a 200-move game must fit.
TEST(RulesReplayCode, ATwoHundredMoveGameFitsInALink) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        const Replay r = rules_test::sampleGame(seed, 200);
        ASSERT_GE(r.rowsDealt.size(), 200u);
        const std::string code = rules::encodeReplayCode(r);
        EXPECT_LE(code.size(), 2000u) << "seed " << seed;
    }
    // The heaviest rows there are, one after every move: eight cells each with a break mark,
    // on a full board of width-1 blocks.
    Replay heavy = rules_test::sampleGame(6, 200);
    for (auto& row : heavy.start.grid) row = digits("11111111");
    heavy.start.looks.assign(80, {3, true});
    heavy.rowsDealt.assign(200, rules::RowPattern{111, 12, 13, 14, 115, 11, 12, 13});
    EXPECT_LE(rules::encodeReplayCode(heavy).size(), 2000u);
}

}  // namespace

// A resume is one more action value, after the undo and the continue: a replay with resumes
// comes back equal, and codes written before it (the pinned one above) read as they did.
TEST(RulesReplayCode, AResumeComesBackAsOneActionValue) {
    Replay r = smallGame();
    const std::string without = rules::encodeReplayCode(r);
    r.actions.insert(r.actions.begin() + 1, ReplayAction::resumed());
    r.actions.push_back(ReplayAction::resumed());
    const std::string code = rules::encodeReplayCode(r);
    ASSERT_FALSE(code.empty()) << rules::replayFormatProblem(r);
    const rules::ReplayDecoding d = rules::decodeReplayCode(code);
    ASSERT_TRUE(d.replay.has_value()) << d.refusal.line;
    EXPECT_EQ(*d.replay, r);
    EXPECT_EQ(d.replay->version, 1);
    // Ten bits an action, as before: two actions more cost 20 bits.
    EXPECT_LE(rules::decodeBase64Url(code).bytes.size(), rules::decodeBase64Url(without).bytes.size() + 3);
}

namespace {

// The bare replay's body (no rows, no actions) with these 10-bit action values after its
// packed fields, and the count of actions set to `count`.
std::string bareBodyWithActionValues(const std::vector<uint32_t>& values, int count) {
    const std::string bare = bodyOf(rules::encodeReplayCode(Replay{}));
    constexpr int kPackedBits = 158;  // its packed fields end 2 bits short of their 20 bytes
    std::vector<bool> bits;
    for (int i = 0; i < kPackedBits; ++i) bits.push_back((static_cast<uint8_t>(bare[6 + i / 8]) >> (7 - i % 8)) & 1);
    for (const uint32_t v : values)
        for (int b = 9; b >= 0; --b) bits.push_back((v >> b) & 1);
    std::string body = bare.substr(0, 6);
    body[5] = static_cast<char>(count);
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte << 1 | (i + k < bits.size() && bits[i + k] ? 1 : 0));
        body += static_cast<char>(byte);
    }
    return body;
}

}  // namespace

// Actions made before a turn was over come back equal through their code, each after its
// steps of the turn; a block picked up at rest too. Codes without them are written as before
// (the pinned code above), and a version-1 body still names version 1.
TEST(RulesReplayCode, ActionsBeforeTheTurnWasOverComeBackEqual) {
    const std::vector<std::vector<ReplayAction>> cases = {
        {ReplayAction::moveMidTurn(0, 1, 1, 4)},
        {ReplayAction::moveMidTurn(rules::kMaxTurnStepsBeforeMove, 9, 7, 0)},
        {ReplayAction::undoMidTurn(3), ReplayAction::undoMidTurn(0)},
        {ReplayAction::pickUpMidTurn(2, 0, 3), ReplayAction::moveMidTurn(1, 0, 3, 2)},
        {ReplayAction::pickUp(9, 7), ReplayAction::undo()},
        {ReplayAction::pickUpMidTurn(rules::kMaxTurnStepsBeforeMove, 9, 0), ReplayAction::resumed(), ReplayAction::pickUp(0, 0)},
    };
    for (const std::vector<ReplayAction>& added : cases) {
        Replay r = smallGame();
        r.actions.insert(r.actions.begin() + 2, added.begin(), added.end());
        const std::string code = rules::encodeReplayCode(r);
        ASSERT_FALSE(code.empty()) << rules::replayFormatProblem(r);
        const rules::ReplayDecoding d = rules::decodeReplayCode(code);
        ASSERT_TRUE(d.replay.has_value()) << d.refusal.line;
        EXPECT_EQ(*d.replay, r);
        EXPECT_EQ(d.replay->version, 1);
        EXPECT_EQ(rules::encodeReplayCode(*d.replay), code);
    }
    // Ten bits a value: a move after N steps costs two, a pick-up at rest one.
    Replay one = smallGame();
    const size_t before = rules::decodeBase64Url(rules::encodeReplayCode(one)).bytes.size();
    one.actions.push_back(ReplayAction::moveMidTurn(7, 0, 0, 1));
    EXPECT_LE(rules::decodeBase64Url(rules::encodeReplayCode(one)).bytes.size(), before + 3);

    // The values, as bodies: the steps of a turn and what follows them.
    const uint32_t steps0 = 643, steps3 = 646, pickUpAt0 = 563, move0to1 = 0, undoValue = 560, continueValue = 561;
    const rules::ReplayDecoding taken = rules::decodeReplayCode(frameAround(bareBodyWithActionValues({steps3, move0to1, pickUpAt0}, 2)));
    ASSERT_TRUE(taken.replay.has_value()) << taken.refusal.line;
    EXPECT_EQ(taken.replay->actions, (std::vector<ReplayAction>{ReplayAction::moveMidTurn(3, 0, 0, 1), ReplayAction::pickUp(0, 0)}));
    const rules::ReplayDecoding undone = rules::decodeReplayCode(frameAround(bareBodyWithActionValues({steps0, undoValue}, 1)));
    ASSERT_TRUE(undone.replay.has_value()) << undone.refusal.line;
    EXPECT_EQ(undone.replay->actions, std::vector<ReplayAction>{ReplayAction::undoMidTurn(0)});
    struct Case {
        const char* name;
        std::vector<uint32_t> values;
        int count;
        const char* words;
    };
    const Case refused[] = {
        {"steps followed by a continue", {steps0, continueValue}, 1, "followed by no move, pick-up or undo"},
        {"steps followed by a resume", {steps0, 562}, 1, "followed by no move, pick-up or undo"},
        {"steps followed by steps", {steps0, steps3}, 1, "the action after a turn's steps is out of range"},
        {"steps and nothing after them", {steps3}, 1, "ends inside its packed fields"},
        {"a value past the steps a code holds", {643 + 256}, 1, "an action is out of range"},
        {"the last value there is", {1023}, 1, "an action is out of range"},
    };
    for (const Case& c : refused) expectRefused(frameAround(bareBodyWithActionValues(c.values, c.count)), ReplayRefusalKind::DoesNotDecode, c.words, c.name);

    // What such an action must be to be written.
    struct Unwritten {
        const char* name;
        ReplayAction action;
        const char* words;
    };
    ReplayAction stepsAtRest = ReplayAction::move(1, 1, 4);
    stepsAtRest.turnSteps = 2;
    ReplayAction elsewhere = ReplayAction::pickUp(1, 1);
    elsewhere.toCol = 3;
    const Unwritten unwritten[] = {
        {"a move at rest with steps", stepsAtRest, "has steps of a turn"},
        {"more steps than a code holds", ReplayAction::moveMidTurn(rules::kMaxTurnStepsBeforeMove + 1, 1, 1, 4), "more steps of a turn than a code holds"},
        {"negative steps", ReplayAction::undoMidTurn(-1), "more steps of a turn than a code holds"},
        {"a pick-up put down elsewhere", elsewhere, "put down on another column"},
        {"a pick-up off the board", ReplayAction::pickUpMidTurn(1, 10, 0), "pick-up off the board"},
        {"a move mid-turn back to its column", ReplayAction::moveMidTurn(1, 1, 1, 1), "own column"},
    };
    for (const Unwritten& u : unwritten) {
        Replay r = smallGame();
        r.actions.push_back(u.action);
        EXPECT_NE(rules::replayFormatProblem(r).find(u.words), std::string::npos) << u.name << ": " << rules::replayFormatProblem(r);
        EXPECT_EQ(rules::encodeReplayCode(r), "") << u.name;
    }
}
