// The replay code: a frame (length, body, CRC-32) of varints and packed bits, in base64url.
// Numbers that can grow (scores, counts) are varints; everything with a small range is
// packed in just the bits its range needs, which is what keeps a long game's code short.
#include "Classes/rules/replay_code.h"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>

#include "Classes/rules/base64url.h"
#include "Classes/rules/crc32.h"
#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/row_pattern.h"

namespace rules {

namespace {

constexpr int kMaxContinueCount = 3;
constexpr int kColours = 5;
constexpr int kMaxFixedChance = 100;
// A move is (row × kCols + from) × (kCols − 1) + the destination among the other columns;
// an undo, a continue and a resume take the three values after the moves. The resume came
// last, so every code written before it decodes to the same replay.
constexpr uint32_t kMoveValues = kRows * kCols * (kCols - 1);
constexpr uint32_t kUndoValue = kMoveValues;
constexpr uint32_t kContinueValue = kMoveValues + 1;
constexpr uint32_t kResumeValue = kMoveValues + 2;
constexpr uint32_t kActionValues = kMoveValues + 3;
// A block picked up and put back is kPickUpValue + its cell (row × kCols + column). A move,
// an undo or a pick-up made before the turn was over is two values: its steps N as the value
// kMidTurnValue + N, then its own value. Every value fits the bits the
// actions always took, so every code without them is written as before, and a build from
// before them refuses one (an action out of its range) before it plays anything.
constexpr uint32_t kPickUpValue = kActionValues;
constexpr uint32_t kMidTurnValue = kPickUpValue + kRows * kCols;
constexpr uint32_t kCodedActionValues = kMidTurnValue + kMaxTurnStepsBeforeMove + 1;

// --- row patterns as ranks ---------------------------------------------------------------
// A well-formed row is a sequence of choices, each an empty cell or a whole block of width
// 1..4 that fits. kRowsOfLength[n] counts the rows of n cells; a row's rank is its place in
// the order that tries an empty cell first, then widths 1 to 4, so 1532 patterns take 11 bits.

constexpr std::array<uint32_t, kCols + 1> makeRowCounts() {
    std::array<uint32_t, kCols + 1> f{};
    f[0] = 1;
    for (int n = 1; n <= kCols; ++n) {
        f[n] = f[n - 1];
        for (int w = 1; w <= 4 && w <= n; ++w) f[n] += f[n - w];
    }
    return f;
}
constexpr std::array<uint32_t, kCols + 1> kRowsOfLength = makeRowCounts();
constexpr uint32_t kRowPatterns = kRowsOfLength[kCols];

uint32_t rankOfRow(const RowPattern& widths) {
    uint32_t rank = 0;
    for (int pos = 0; pos < kCols;) {
        const int left = kCols - pos;
        const int v = widths[pos];
        if (v > 0) {
            rank += kRowsOfLength[left - 1];  // the empty cell comes first
            for (int w = 1; w < v; ++w) rank += kRowsOfLength[left - w];
        }
        pos += v > 0 ? v : 1;
    }
    return rank;
}

RowPattern rowOfRank(uint32_t rank) {
    RowPattern widths{};
    for (int pos = 0; pos < kCols;) {
        const int left = kCols - pos;
        if (rank < kRowsOfLength[left - 1]) {
            ++pos;
            continue;
        }
        rank -= kRowsOfLength[left - 1];
        int w = 1;
        while (w < 4 && w < left && rank >= kRowsOfLength[left - w]) rank -= kRowsOfLength[left - w++];
        for (int k = 0; k < w; ++k) widths[pos + k] = w;
        pos += w;
    }
    return widths;
}

// Bits a value below `bound` takes.
constexpr int bitsBelow(uint32_t bound) { return bound <= 1 ? 0 : std::bit_width(bound - 1); }
static_assert(bitsBelow(0) == 0 && bitsBelow(1) == 0 && bitsBelow(2) == 1 && bitsBelow(3) == 2 && bitsBelow(4) == 2 &&
              bitsBelow(5) == 3 && bitsBelow(256) == 8 && bitsBelow(257) == 9 && bitsBelow(0xFFFFFFFFu) == 32);

static_assert(bitsBelow(kCodedActionValues) == bitsBelow(kActionValues) && bitsBelow(kMidTurnValue) == bitsBelow(kActionValues),
              "every action value keeps the 10 bits the actions always took");

constexpr uint32_t power(uint32_t base, int exponent) {
    uint32_t p = 1;
    for (int i = 0; i < exponent; ++i) p *= base;
    return p;
}

// --- writing -------------------------------------------------------------------------------

void putVarint(std::string& out, uint32_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

class BitWriter {
public:
    void put(uint32_t value, uint32_t bound) { putBits(value, bitsBelow(bound)); }
    void putBit(bool bit) { putBits(bit ? 1 : 0, 1); }
    // The bits so far, the last byte filled up with zeros.
    std::string finish() {
        if (held_ > 0) putBits(0, 8 - held_);
        return bytes_;
    }

private:
    // Most significant bit first; fewer than 8 bits are held between calls.
    void putBits(uint32_t value, int count) {
        pending_ = (pending_ << count) | value;
        held_ += count;
        while (held_ >= 8) {
            held_ -= 8;
            bytes_ += static_cast<char>((pending_ >> held_) & 0xFF);
        }
        pending_ &= (uint64_t{1} << held_) - 1;
    }
    std::string bytes_;
    uint64_t pending_ = 0;
    int held_ = 0;
};

// Colours as one number in base 5, then one bit for "any break mark", then, only when
// set, one bit per look: break marks are a few in a hundred cells.
void putLooks(BitWriter& bits, const BlockLook* looks, int count) {
    uint32_t colours = 0;
    for (int i = count - 1; i >= 0; --i) colours = colours * kColours + static_cast<uint32_t>(looks[i].colour - 1);
    bits.put(colours, power(kColours, count));
    bool anyBreak = false;
    for (int i = 0; i < count; ++i) anyBreak = anyBreak || looks[i].breakMark;
    bits.putBit(anyBreak);
    if (anyBreak)
        for (int i = 0; i < count; ++i) bits.putBit(looks[i].breakMark);
}

// A preview-encoded row: its width pattern, then the look of each non-empty cell.
void putPreviewRow(BitWriter& bits, const RowPattern& row) {
    bits.put(rankOfRow(previewWidthRow(row)), kRowPatterns);
    std::array<BlockLook, kCols> looks{};
    int count = 0;
    for (const int v : row)
        if (v != 0) looks[count++] = {previewColor(v), previewIsBreak(v)};
    putLooks(bits, looks.data(), count);
}

uint32_t actionValue(const ReplayAction& a) {
    switch (a.kind) {
    case ReplayActionKind::Undo:
    case ReplayActionKind::UndoMidTurn: return kUndoValue;
    case ReplayActionKind::Continue: return kContinueValue;
    case ReplayActionKind::Resume: return kResumeValue;
    case ReplayActionKind::PickUp:
    case ReplayActionKind::PickUpMidTurn: return kPickUpValue + static_cast<uint32_t>(a.row * kCols + a.fromCol);
    case ReplayActionKind::Move:
    case ReplayActionKind::MoveMidTurn: break;
    }
    const int to = a.toCol < a.fromCol ? a.toCol : a.toCol - 1;
    return static_cast<uint32_t>((a.row * kCols + a.fromCol) * (kCols - 1) + to);
}

// --- checking a replay before writing it -------------------------------------------------

constexpr bool isPreviewCellByDigits(int v) {
    if (v == 0) return true;
    const int w = previewWidth(v), c = previewColor(v);
    return w >= 1 && w <= 4 && c >= 1 && c <= kColours && (v == w * 10 + c || v == 100 + w * 10 + c);
}
// Looked up, as every dealt row is checked: none is below 0 or above a marked block of width 4.
constexpr int kLargestPreviewCell = encodePreviewCell(4, kColours, true);
constexpr std::array<bool, kLargestPreviewCell + 1> kPreviewCells = [] {
    std::array<bool, kLargestPreviewCell + 1> cells{};
    for (int v = 0; v <= kLargestPreviewCell; ++v) cells[static_cast<size_t>(v)] = isPreviewCellByDigits(v);
    return cells;
}();
static_assert(!isPreviewCellByDigits(-1) && !isPreviewCellByDigits(kLargestPreviewCell + 1));
bool isPreviewCell(int v) { return static_cast<unsigned>(v) < kPreviewCells.size() && kPreviewCells[static_cast<size_t>(v)]; }

// Empty when the row is one; else what is wrong, beginning with "has" or "does".
std::string previewRowProblem(const RowPattern& row) {
    for (int c = 0; c < kCols; ++c)
        if (!isPreviewCell(row[c])) return "has a cell (" + std::to_string(row[c]) + ") that is no preview cell";
    if (!isWellFormedRow(previewWidthRow(row))) return "does not decode into whole blocks";
    return {};
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// --- reading -------------------------------------------------------------------------------

// Reads bytes front to back; the first problem is kept and every later read gives 0.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    void fail(const std::string& why) {
        if (problem_.empty()) problem_ = why;
    }
    size_t position() const { return pos_; }
    size_t bytesLeft() const { return bytes_.size() - pos_; }
    uint64_t bitsLeft() const { return uint64_t{bytesLeft()} * 8 - static_cast<uint64_t>(bitsUsed_); }

    // An unsigned LEB128 number up to INT_MAX, in its shortest form.
    int varint(const char* what) {
        uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            if (pos_ >= bytes_.size()) {
                fail(std::string("it ends inside ") + what);
                return 0;
            }
            const uint8_t b = static_cast<uint8_t>(bytes_[pos_++]);
            v |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                if (i > 0 && b == 0) break;  // a needless last byte: not the shortest form
                if (i == 4 && b > 0x07) break;
                if (v > static_cast<uint32_t>(INT_MAX)) break;
                return static_cast<int>(v);
            }
        }
        fail(std::string(what) + " is out of range");
        return 0;
    }

    // A value below `bound` in the bits it needs, taken a byte's worth at a time.
    uint32_t bits(uint32_t bound, const char* what) {
        int n = bitsBelow(bound);
        uint32_t v = 0;
        while (n > 0 && ok()) {
            if (pos_ >= bytes_.size()) {
                failEndsInsideFields();
                break;
            }
            const int take = n < 8 - bitsUsed_ ? n : 8 - bitsUsed_;
            const uint32_t byte = static_cast<uint8_t>(bytes_[pos_]);
            v = (v << take) | ((byte >> (8 - bitsUsed_ - take)) & ((1u << take) - 1));
            n -= take;
            bitsUsed_ += take;
            if (bitsUsed_ == 8) {
                bitsUsed_ = 0;
                ++pos_;
            }
        }
        if (ok() && v >= bound) failOutOfRange(what);
        return ok() ? v : 0;
    }
    // Apart, out of the way of the reads: a field is read some thousand times a code.
    [[gnu::noinline, gnu::cold]] void failOutOfRange(const char* what) { fail(std::string(what) + " is out of range"); }
    [[gnu::noinline, gnu::cold]] void failEndsInsideFields() { fail("it ends inside its packed fields"); }
    bool bit() { return bits(2, "a flag") == 1; }
    // Past the packed fields: the rest of the last byte must be zeros.
    void endBits() {
        if (bitsUsed_ == 0) return;
        const uint8_t rest = static_cast<uint8_t>(static_cast<uint8_t>(bytes_[pos_]) << bitsUsed_);
        if (rest != 0) fail("the bits after its last field are not zeros");
        bitsUsed_ = 0;
        ++pos_;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    int bitsUsed_ = 0;  // of the byte at pos_, once reading bits
    std::string problem_;
};

void readLooks(Reader& in, BlockLook* looks, int count, const char* what) {
    uint32_t colours = in.bits(power(kColours, count), what);
    for (int i = 0; i < count; ++i) {
        looks[i].colour = static_cast<int>(colours % kColours) + 1;
        colours /= kColours;
    }
    if (!in.bit()) return;
    bool anyBreak = false;
    for (int i = 0; i < count; ++i) anyBreak = (looks[i].breakMark = in.bit()) || anyBreak;
    if (!anyBreak) in.fail(std::string(what) + " says it has a break mark and shows none");
}

RowPattern readPreviewRow(Reader& in, const char* what) {
    RowPattern row = rowOfRank(in.bits(kRowPatterns, what));
    std::array<BlockLook, kCols> looks{};
    int count = 0;
    for (const int w : row) count += w != 0 ? 1 : 0;
    readLooks(in, looks.data(), count, what);
    int next = 0;
    for (int& cell : row)
        if (cell != 0) {
            cell = encodePreviewCell(cell, looks[next].colour, looks[next].breakMark);
            ++next;
        }
    return row;
}

ReplayAction actionOfValue(uint32_t v) {
    if (v == kUndoValue) return ReplayAction::undo();
    if (v == kContinueValue) return ReplayAction::continueTaken();
    if (v == kResumeValue) return ReplayAction::resumed();
    const int to = static_cast<int>(v % (kCols - 1));
    const int cell = static_cast<int>(v / (kCols - 1));
    const int from = cell % kCols;
    return ReplayAction::move(cell / kCols, from, to < from ? to : to + 1);
}

// The fewest bits a dealt row and an action take: an empty pattern has no looks.
constexpr uint64_t kMinRowBits = bitsBelow(kRowPatterns) + 1;
constexpr uint64_t kMinActionBits = bitsBelow(kActionValues);

std::string refusedLine(const std::string& why) { return "the replay code does not decode: " + why; }

ReplayDecoding refuse(ReplayRefusalKind kind, std::string line) {
    ReplayDecoding d;
    d.refusal = {kind, std::move(line)};
    return d;
}

// The body: everything inside the frame, from the version on.
ReplayDecoding readBody(std::string_view body) {
    Reader in(body);
    Replay r;
    r.version = in.varint("the format version");
    if (in.ok() && r.version > kReplayFormatVersion)
        return refuse(ReplayRefusalKind::NewerVersion, "the replay code names format version " + std::to_string(r.version) +
                                                           ", newer than this game's " + std::to_string(kReplayFormatVersion));
    if (in.ok() && r.version < 1) in.fail("format version 0 does not exist");

    ReplayStart& s = r.start;
    s.score = in.varint("the score");
    s.best = in.varint("the best score");
    s.roundCount = in.varint("the round count");
    const int rowCount = in.varint("the count of rows dealt");
    const int actionCount = in.varint("the count of actions");

    s.lastPatternIndex = static_cast<int>(in.bits(kLibraryRows, "the last library row"));
    s.fixedGroup = static_cast<int>(in.bits(kFixedGroupCount, "the fixed group")) + 1;
    s.fixedIndex = static_cast<int>(in.bits(kFixedGroupSize, "the fixed run's next row"));
    s.fixedChance = static_cast<int>(in.bits(kMaxFixedChance + 1, "the fixed-run chance"));
    s.continueCount = static_cast<int>(in.bits(kMaxContinueCount + 1, "the continue count"));
    s.hardMode = in.bit();
    s.fixedMode = in.bit();

    for (int row = 0; row < kRows && in.ok(); ++row) {
        s.grid[row] = rowOfRank(in.bits(kRowPatterns, "a board row"));
        const std::vector<BlockSpan> spans = decodeRow(s.grid[row]);
        std::array<BlockLook, kCols> looks{};
        readLooks(in, looks.data(), static_cast<int>(spans.size()), "a board row's looks");
        s.looks.insert(s.looks.end(), looks.begin(), looks.begin() + static_cast<std::ptrdiff_t>(spans.size()));
    }
    s.preview = readPreviewRow(in, "the preview row");

    // Counts are checked against what is left before anything is kept for them.
    if (in.ok() && uint64_t(rowCount) * kMinRowBits + uint64_t(actionCount) * kMinActionBits > in.bitsLeft())
        in.fail("it has fewer bits than its counts of rows and actions need");
    if (in.ok()) {
        r.rowsDealt.reserve(static_cast<size_t>(rowCount));
        r.actions.reserve(static_cast<size_t>(actionCount));
    }
    for (int i = 0; i < rowCount && in.ok(); ++i) r.rowsDealt.push_back(readPreviewRow(in, "a dealt row"));
    for (int i = 0; i < actionCount && in.ok(); ++i) {
        const uint32_t v = in.bits(kCodedActionValues, "an action");
        if (v < kActionValues) {
            r.actions.push_back(actionOfValue(v));
            continue;
        }
        if (v < kMidTurnValue) {
            const int cell = static_cast<int>(v - kPickUpValue);
            r.actions.push_back(ReplayAction::pickUp(cell / kCols, cell % kCols));
            continue;
        }
        const int steps = static_cast<int>(v - kMidTurnValue);
        const uint32_t what = in.bits(kMidTurnValue, "the action after a turn's steps");
        if (!in.ok()) break;
        if (what >= kPickUpValue) {
            const int cell = static_cast<int>(what - kPickUpValue);
            r.actions.push_back(ReplayAction::pickUpMidTurn(steps, cell / kCols, cell % kCols));
        } else if (what < kMoveValues) {
            const ReplayAction move = actionOfValue(what);
            r.actions.push_back(ReplayAction::moveMidTurn(steps, move.row, move.fromCol, move.toCol));
        } else if (what == kUndoValue) {
            r.actions.push_back(ReplayAction::undoMidTurn(steps));
        } else {
            in.fail("the steps of a turn are followed by no move, pick-up or undo");
        }
    }
    if (in.ok()) in.endBits();
    if (in.ok() && in.bytesLeft() != 0) in.fail("trailing bytes after its last field");
    if (!in.ok()) return refuse(ReplayRefusalKind::DoesNotDecode, refusedLine(in.problem()));
    ReplayDecoding d;
    d.replay = std::move(r);
    return d;
}

}  // namespace

std::string replayFormatProblem(const Replay& r) {
    if (r.version != kReplayFormatVersion)
        return "version " + std::to_string(r.version) + " is not the one written (" + std::to_string(kReplayFormatVersion) + ")";
    const ReplayStart& s = r.start;
    size_t blocks = 0;
    for (int row = 0; row < kRows; ++row) {
        if (!isWellFormedRow(s.grid[row])) return "board row " + std::to_string(row) + " does not decode into whole blocks";
        blocks += decodeRow(s.grid[row]).size();
    }
    if (s.looks.size() != blocks)
        return std::to_string(s.looks.size()) + " block looks for " + std::to_string(blocks) + " blocks on the board";
    for (const BlockLook& look : s.looks)
        if (!inRange(look.colour, 1, kColours)) return "a block's colour " + std::to_string(look.colour) + " is outside 1..5";
    if (std::string p = previewRowProblem(s.preview); !p.empty()) return "the preview row " + p;
    if (s.score < 0 || s.best < 0 || s.roundCount < 0) return "a score or the round count is negative";
    if (!inRange(s.lastPatternIndex, 0, kLibraryRows - 1)) return "the last library row is out of range";
    if (!inRange(s.fixedGroup, 1, kFixedGroupCount)) return "the fixed group is out of range";
    if (!inRange(s.fixedIndex, 0, kFixedGroupSize - 1)) return "the fixed run's next row is out of range";
    if (!inRange(s.fixedChance, 0, kMaxFixedChance)) return "the fixed-run chance is out of range";
    if (!inRange(s.continueCount, 0, kMaxContinueCount)) return "the continue count is out of range";
    for (size_t i = 0; i < r.rowsDealt.size(); ++i)
        if (std::string p = previewRowProblem(r.rowsDealt[i]); !p.empty()) return "dealt row " + std::to_string(i) + " " + p;
    for (size_t i = 0; i < r.actions.size(); ++i) {
        const ReplayAction& a = r.actions[i];
        const char* problem = nullptr;
        if (a.isMidTurn() ? !inRange(a.turnSteps, 0, kMaxTurnStepsBeforeMove) : a.turnSteps != 0) {
            problem = a.isMidTurn() ? " comes after more steps of a turn than a code holds"
                                    : " has steps of a turn, which only an action made before the turn was over has";
        } else if (a.kind == ReplayActionKind::PickUpMidTurn || a.kind == ReplayActionKind::PickUp) {
            if (!inRange(a.row, 0, kRows - 1) || !inRange(a.fromCol, 0, kCols - 1)) problem = " is a pick-up off the board";
            else if (a.toCol != a.fromCol) problem = " is a pick-up put down on another column";
        } else if (!a.isMove()) {
            if (a.row != 0 || a.fromCol != 0 || a.toCol != 0)
                problem = a.kind == ReplayActionKind::Resume ? " is a resume with cells" : " is an undo or continue with cells";
        } else if (!inRange(a.row, 0, kRows - 1) || !inRange(a.fromCol, 0, kCols - 1) || !inRange(a.toCol, 0, kCols - 1)) {
            problem = " is a move off the board";
        } else if (a.fromCol == a.toCol) {
            problem = " is a move back to its own column";
        }
        if (problem) return "action " + std::to_string(i) + problem;
    }
    if (r.rowsDealt.size() > static_cast<size_t>(INT_MAX) || r.actions.size() > static_cast<size_t>(INT_MAX))
        return "too many rows or actions";
    return {};
}

std::string encodeReplayCode(const Replay& r) {
    if (!replayFormatProblem(r).empty()) return {};
    const ReplayStart& s = r.start;
    std::string body;
    putVarint(body, static_cast<uint32_t>(r.version));
    putVarint(body, static_cast<uint32_t>(s.score));
    putVarint(body, static_cast<uint32_t>(s.best));
    putVarint(body, static_cast<uint32_t>(s.roundCount));
    putVarint(body, static_cast<uint32_t>(r.rowsDealt.size()));
    putVarint(body, static_cast<uint32_t>(r.actions.size()));

    BitWriter bits;
    bits.put(static_cast<uint32_t>(s.lastPatternIndex), kLibraryRows);
    bits.put(static_cast<uint32_t>(s.fixedGroup - 1), kFixedGroupCount);
    bits.put(static_cast<uint32_t>(s.fixedIndex), kFixedGroupSize);
    bits.put(static_cast<uint32_t>(s.fixedChance), kMaxFixedChance + 1);
    bits.put(static_cast<uint32_t>(s.continueCount), kMaxContinueCount + 1);
    bits.putBit(s.hardMode);
    bits.putBit(s.fixedMode);
    size_t look = 0;
    for (int row = 0; row < kRows; ++row) {
        bits.put(rankOfRow(s.grid[row]), kRowPatterns);
        const int count = static_cast<int>(decodeRow(s.grid[row]).size());
        putLooks(bits, s.looks.data() + look, count);
        look += static_cast<size_t>(count);
    }
    putPreviewRow(bits, s.preview);
    for (const RowPattern& row : r.rowsDealt) putPreviewRow(bits, row);
    for (const ReplayAction& a : r.actions) {
        if (a.isMidTurn()) bits.put(kMidTurnValue + static_cast<uint32_t>(a.turnSteps), kCodedActionValues);
        bits.put(actionValue(a), kCodedActionValues);
    }
    body += bits.finish();

    // The frame: the body's length, the body, and a CRC-32 over both (4 bytes, low first).
    std::string frame;
    putVarint(frame, static_cast<uint32_t>(body.size()));
    frame += body;
    const uint32_t crc = crc32(frame);
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return encodeBase64Url(frame);
}

ReplayDecoding decodeReplayCode(std::string_view code) {
    if (code.empty()) return refuse(ReplayRefusalKind::DoesNotDecode, refusedLine("it is empty"));
    const Base64UrlDecoding text = decodeBase64Url(code);
    if (!text.problem.empty()) return refuse(ReplayRefusalKind::DoesNotDecode, refusedLine(text.problem));

    Reader frame(text.bytes);
    const int bodySize = frame.varint("the body's length");
    if (!frame.ok()) {
        const bool ranOut = frame.position() >= text.bytes.size();
        return refuse(ReplayRefusalKind::DoesNotDecode, refusedLine(ranOut ? "cut short" : frame.problem()));
    }
    const size_t head = frame.position();
    const size_t whole = head + static_cast<size_t>(bodySize) + 4;
    if (text.bytes.size() < whole) return refuse(ReplayRefusalKind::DoesNotDecode, refusedLine("cut short"));
    if (text.bytes.size() > whole)
        return refuse(ReplayRefusalKind::DoesNotDecode, refusedLine("trailing bytes after its check"));

    const std::string_view checked = std::string_view(text.bytes).substr(0, whole - 4);
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(static_cast<uint8_t>(text.bytes[whole - 4 + i])) << (8 * i);
    if (crc32(checked) != stored) return refuse(ReplayRefusalKind::FailsCheck, "the replay code fails its check (CRC-32)");
    return readBody(checked.substr(head));
}

}  // namespace rules
