// tessary-bot: plays whole games headless under the virtual clock, the same way a player
// would (touches and button taps only), and reports the game's balance: scores, moves,
// clearing waves, combos, explosions, continues and game lengths, per game and in summary.
// The same seed gives the same run and the same report on every platform, so it is also a
// determinism check and a soak test.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include "apps/common/command_line.h"
#include "apps/common/drag_path.h"
#include "apps/common/headless_harness.h"
#include "apps/common/tap_target.h"
#include "engine/content/particle_system.h"
#include "engine/director.h"
#include "engine/random.h"

using namespace engine;

namespace {

// FNV-1a over everything that describes the run.
struct Fingerprint {
    uint64_t value = 1469598103934665603ull;
    void add(uint64_t x) {
        // Bytes are taken low end first by shifting, so the value does not depend on the machine's
        // byte order. Multiplying after each byte makes the order of the added values count as
        // well.
        for (int i = 0; i < 8; ++i) {
            value ^= (x >> (8 * i)) & 0xff;
            value *= 1099511628211ull;
        }
    }
};

// main fills one of these while a game runs and copies it into the list of played games when the
// game ends for good.
struct Game {
    long score = 0, moves = 0, waves = 0, combos = 0, explosions = 0, continues = 0;
    long frames = 0;  // virtual frames of 1/60 s from the first frame of play to the result
    bool hard = false;
    double seconds() const { return static_cast<double>(frames) / 60.0; }
};

// The figures of the report, in this order, as columns and as summary rows.
struct Column {
    const char* name;
    double (*of)(const Game&);
};
// Score has to stay first, because plotOf takes kColumns[0] for its heading. The names go into the
// JSON and CSV text as they are, so they must need no escaping.
const Column kColumns[] = {
    {"score", [](const Game& g) { return static_cast<double>(g.score); }},
    {"moves", [](const Game& g) { return static_cast<double>(g.moves); }},
    {"waves", [](const Game& g) { return static_cast<double>(g.waves); }},
    {"combos", [](const Game& g) { return static_cast<double>(g.combos); }},
    {"explosions", [](const Game& g) { return static_cast<double>(g.explosions); }},
    {"continues", [](const Game& g) { return static_cast<double>(g.continues); }},
    {"seconds", [](const Game& g) { return g.seconds(); }},
};

struct Stats {
    double mean = 0, median = 0, p10 = 0, p90 = 0, min = 0, max = 0;
};

// Nearest rank: the least value with at least p% of the games at or below it.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    // With 3 games, p = 50 gives ceil(1.5) = 2, the second value, and p = 10 gives ceil(0.3) = 1,
    // the lowest. The lower bound of 1 keeps the index from going below the start when p is 0.
    const auto rank = static_cast<size_t>(std::max(1.0, std::ceil(p / 100.0 * static_cast<double>(sorted.size()))));
    return sorted[std::min(rank, sorted.size()) - 1];
}

// An empty list gives zeros throughout, which keeps the mean from dividing by zero when a run
// stops before its first game ends.
Stats statsOf(const std::vector<Game>& games, const Column& column) {
    Stats s;
    if (games.empty()) return s;
    std::vector<double> v;
    for (const Game& g : games) v.push_back(column.of(g));
    // The percentiles index by rank and min and max are read from the two ends, so all of them
    // need the sorted order.
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    s.median = percentile(v, 50);
    s.p10 = percentile(v, 10);
    s.p90 = percentile(v, 90);
    s.min = v.front();
    s.max = v.back();
    return s;
}

// What the game's model did, counted into the game being played: its clearing waves (a
// wave of place 2 and up in its chain is a combo), the waves whose break blocks went off,
// and the final end.
struct EventCounts {
    Game* game = nullptr;
    size_t finalEnds = 0;
    void operator()(const rules::Event& e) {
        if (const auto* wave = std::get_if<rules::RowsCleared>(&e)) {
            ++game->waves;
            if (wave->combo >= 2) ++game->combos;
        } else if (const auto* lit = std::get_if<rules::BreakersLit>(&e)) {
            if (!lit->blocks.empty()) ++game->explosions;
        } else if (std::holds_alternative<rules::GameEnded>(e)) {
            ++finalEnds;
        }
    }
};

// Taps the button of that name inside `within`, if it is on screen there.
void tap(Node* within, const char* name) {
    // A null `within` or a button that is not found makes the tap do nothing, so callers can
    // simply try again on a later pass.
    Node* node = within ? tools::findTapTarget(within, name) : nullptr;
    if (!node) return;
    const Vec2 at = tools::nodeCentre(node);
    auto& touch = Director::instance().touchDispatcher();
    // Tap and release happen with no frame between them. The touch id differs from the 1 that move
    // uses for drags.
    touch.touchBegan(9, at);
    touch.touchEnded(9, at);
}

// The continue offer's play button, in the countdown popup or in the first-ever offer. Each
// popup is searched on its own: the first offer's popup stays in the tree after it has gone,
// so a search of the whole scene can find its spent button first.
// Past the continues the bot takes, the offer is closed instead.
bool answerContinueOffer(GameScene& scene, int continuesTaken) {
    // With a limit of 3, offers met at counts 0, 1 and 2 are taken and one at 3 is closed. With a
    // limit of 0 the first offer is closed at once.
    const char* button = scene.continueCount < continuesTaken ? "Button_playad" : "Button_close";
    for (Node* layer : {scene.continueLayer, scene.continueFirstTimeLayer}) {
        if (!layer || !layer->isVisible() || !tools::findTapTarget(layer, button)) continue;
        tap(layer, button);
        return true;
    }
    // Nothing could be tapped yet, for instance while a popup is still coming in; main steps more
    // frames and asks again.
    return false;
}

// One move: the hinted one when there is a hint, else a random block a random way.
void move(GameScene& scene) {
    // Without this, an empty board would ask randomInt for a block index between 0 and -1.
    if (scene.blocks.empty()) return;
    Block* block = nullptr;
    float cells = 0;
    if (scene.canTipUser()) {
        scene.tipUser();
        for (auto& b : scene.blocks)
            if (b->isHinting) block = b.get();
        // Turns the hint's distance in scene units into cells: a target 164.16 to the right of the
        // origin is 164.16 / 82.08 = 2 cells, and one to the left comes out negative. Without a
        // target the drag is 0 cells long.
        if (block && scene.hintTarget) cells = (scene.hintTarget->getPositionX() - block->hintOrigin.x) / rules::kCellSize;
    }
    if (!block) {
        // The block is drawn before the distance. Adding, dropping or reordering draws here
        // changes the game that a given seed plays, and with it the fingerprint.
        block = scene.blocks[static_cast<size_t>(randomInt(0, static_cast<int>(scene.blocks.size()) - 1))].get();
        cells = static_cast<float>(randomInt(-3, 3));
    }
    auto& touch = Director::instance().touchDispatcher();
    // The start is copied before the touch begins, because the block may move with the drag while
    // the path has to stay measured from where it stood.
    const Vec2 from = block->getPosition();
    const std::vector<Vec2> path = tools::quarterCellDrag(from, cells);
    touch.touchBegan(1, from);
    for (const Vec2 at : path) touch.touchMoved(1, at);
    // Lets go exactly where the last move ended. The path must hold at least one point, even for a
    // drag of 0 cells.
    touch.touchEnded(1, path.back());
}

std::string number(double v) {
    char buf[32];
    // Whole values print without decimals and others with two, so 12 becomes "12" and 12.5 becomes
    // "12.50". The CSV, the JSON and the tables all share this form.
    if (v == std::floor(v) && std::abs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A failure says which file and why: a full disk shows only at the flush or the close.
bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::cerr << "tessary-bot: cannot write " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    int error = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) std::cerr << "tessary-bot: cannot write " << path << ": " << std::strerror(error) << "\n";
    return ok;
}

// Games are numbered from 1, and the header takes its names from kColumns in the same order as the
// values, so a new column needs no change here.
std::string csvOf(const std::vector<Game>& games) {
    std::string out = "game";
    for (const Column& c : kColumns) out += std::string(",") + c.name;
    out += ",hard\n";
    for (size_t i = 0; i < games.size(); ++i) {
        out += std::to_string(i + 1);
        for (const Column& c : kColumns) out += "," + number(c.of(games[i]));
        out += games[i].hard ? ",1\n" : ",0\n";
    }
    return out;
}

// The text is joined by hand without escaping. `stopped` comes from main as fixed words and
// numbers; any new reason put there must stay free of quotes and backslashes.
std::string jsonOf(const std::vector<Game>& games, unsigned long seed, uint64_t fingerprint, long hardGames,
                   const std::string& stopped) {
    char fp[24];
    // The fingerprint is written as a quoted string of 16 hex digits, because many JSON readers
    // hold numbers as doubles and would lose the low bits of a 64-bit value.
    std::snprintf(fp, sizeof fp, "%016llx", static_cast<unsigned long long>(fingerprint));
    std::string out = "{\"seed\":" + std::to_string(seed) + ",\"games\":" + std::to_string(games.size()) +
                      ",\"fingerprint\":\"" + fp + "\",\"stopped\":" + (stopped.empty() ? "null" : "\"" + stopped + "\"") +
                      ",\"hard_games\":" + std::to_string(hardGames) + ",\"summary\":{";
    bool first = true;
    for (const Column& c : kColumns) {
        const Stats s = statsOf(games, c);
        out += std::string(first ? "" : ",") + "\"" + c.name + "\":{\"mean\":" + number(s.mean) +
               ",\"median\":" + number(s.median) + ",\"p10\":" + number(s.p10) + ",\"p90\":" + number(s.p90) +
               ",\"min\":" + number(s.min) + ",\"max\":" + number(s.max) + "}";
        first = false;
    }
    out += "},\"per_game\":[";
    for (size_t i = 0; i < games.size(); ++i) {
        out += i ? ",{" : "{";
        bool f = true;
        for (const Column& c : kColumns) {
            out += std::string(f ? "" : ",") + "\"" + c.name + "\":" + number(c.of(games[i]));
            f = false;
        }
        out += std::string(",\"hard\":") + (games[i].hard ? "true" : "false") + "}";
    }
    return out + "]}\n";
}

// A round step (1, 2 or 5 times a power of ten) at least `raw`.
double niceStep(double raw) {
    // Steps below 1 make no sense for whole scores, moves and games, and this also keeps zero and
    // negative values away from the logarithm.
    if (raw <= 1) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // For 37 the power is 10, and 10 and 20 are too small, so the step is 50. For 70 the last
    // factor gives 100.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // Reached only if rounding in the logarithm put the power one too low.
    return 10 * power;
}

// Horizontal grid lines with their values on the left, every `step` up to `max`, for a
// chart whose plot area is (x, y, w, h) in SVG space.
void horizontalGrid(std::string& s, int x, int y, int w, int h, double max, double step) {
    char buf[512];
    // The small allowance keeps the top line when repeated adding lands just above `max`. `step`
    // must be positive or the loop would not end; niceStep returns at least 1.
    for (double v = 0; v <= max + 1e-9; v += step) {
        // SVG counts y downwards, so larger values get smaller coordinates. With y 80, h 300 and
        // max 10, the value 5 lies at 380 - 150 = 230.
        const double at = y + h - v / max * h;
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%d\" x2=\"%d\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#e4e4e4\"/><text x=\"%d\" y=\"%.1f\" "
                      "font-size=\"11\" text-anchor=\"end\" fill=\"#444\">%.0f</text>\n",
                      x, x + w, at, at, x - 6, at + 4, v);
        s += buf;
    }
}

// Two charts in one picture: how scores spread, and how they grow with the moves played.
std::string plotOf(const std::vector<Game>& games, unsigned long seed) {
    const int W = 900, H = 860;
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"860\" viewBox=\"0 0 900 860\" "
                    "font-family=\"DejaVu Sans, Verdana, sans-serif\">\n<rect width=\"900\" height=\"860\" fill=\"#fff\"/>\n";
    char buf[512];
    // Starting at 1 rather than 0 gives both axes a length even with no games or only zero scores,
    // as the maxima end up as divisors below.
    double maxScore = 1, maxMoves = 1;
    for (const Game& g : games) {
        maxScore = std::max(maxScore, static_cast<double>(g.score));
        maxMoves = std::max(maxMoves, static_cast<double>(g.moves));
    }
    const Stats score = statsOf(games, kColumns[0]);
    std::snprintf(buf, sizeof buf,
                  "<text x=\"60\" y=\"30\" font-size=\"18\" font-weight=\"bold\">tessary-bot: %zu games, seed %lu</text>\n"
                  "<text x=\"60\" y=\"52\" font-size=\"13\" fill=\"#444\">score mean %.0f, median %.0f, p10 %.0f, p90 %.0f, "
                  "max %.0f</text>\n",
                  games.size(), seed, score.mean, score.median, score.p10, score.p90, score.max);
    s += buf;

    // Histogram: about 25 bins of a round width.
    const int hx = 70, hy = 80, hw = W - 110, hh = 300;
    // For a best score of 1000, 1001 / 25 = 40.04 is rounded up to a bin width of 50.
    const double bin = niceStep((maxScore + 1) / 25.0);
    // The extra bin takes the best score when it falls on a bin's lower edge: 1000 / 50 is index
    // 20, which needs 21 bins.
    const size_t bins = static_cast<size_t>(maxScore / bin) + 1;
    std::vector<long> counts(bins, 0);
    for (const Game& g : games) ++counts[static_cast<size_t>(static_cast<double>(g.score) / bin)];
    const long topCount = std::max<long>(1, *std::max_element(counts.begin(), counts.end()));
    const double countStep = niceStep(static_cast<double>(topCount) / 5.0);
    // The axis ends on a whole step at or above the tallest bar. A top count of 12 gives a step of
    // 5 and an axis up to 15.
    const double countMax = std::ceil(static_cast<double>(topCount) / countStep) * countStep;
    s += "<text x=\"" + std::to_string(hx) + "\" y=\"" + std::to_string(hy - 8) +
         "\" font-size=\"14\" font-weight=\"bold\">Final scores (games per bin of " + number(bin) + ")</text>\n";
    horizontalGrid(s, hx, hy, hw, hh, countMax, countStep);
    const double slot = static_cast<double>(hw) / static_cast<double>(bins);
    // Labels every so many bins so that at most ten are written. With 21 bins this is 3, which
    // labels bins 0, 3, 6 and on to 18.
    const size_t every = std::max<size_t>(1, (bins + 9) / 10);
    for (size_t i = 0; i < bins; ++i) {
        const double h = static_cast<double>(counts[i]) / countMax * hh;
        // Each bar fills 84 % of its slot, leaving 8 % on either side. The range in the title ends
        // one below the next bin's start, as scores are whole: "0 to 49", then "50 to 99". The
        // strings made by number live until the call is over, so their c_str pointers hold.
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#3b7dd8\"><title>%s to %s: %ld"
                      "</title></rect>\n",
                      hx + slot * static_cast<double>(i) + slot * 0.08, hy + hh - h, slot * 0.84, h,
                      number(static_cast<double>(i) * bin).c_str(), number(static_cast<double>(i + 1) * bin - 1).c_str(),
                      counts[i]);
        s += buf;
        if (i % every == 0) {
            std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%d\" font-size=\"11\" text-anchor=\"middle\" fill=\"#444\">%s</text>\n",
                          hx + slot * static_cast<double>(i), hy + hh + 16, number(static_cast<double>(i) * bin).c_str());
            s += buf;
        }
    }
    std::snprintf(buf, sizeof buf, "<line x1=\"%d\" x2=\"%d\" y1=\"%d\" y2=\"%d\" stroke=\"#444\"/>\n"
                  "<text x=\"%d\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\" fill=\"#444\">final score</text>\n",
                  hx, hx + hw, hy + hh, hy + hh, hx + hw / 2, hy + hh + 36);
    s += buf;

    // Scatter: score by moves, games that reached the hard library in red.
    const int sx = 70, sy = 470, sw = W - 110, sh = 320;
    s += "<text x=\"" + std::to_string(sx) + "\" y=\"" + std::to_string(sy - 8) +
         "\" font-size=\"14\" font-weight=\"bold\">Final score by moves played</text>\n";
    std::snprintf(buf, sizeof buf,
                  "<circle cx=\"%d\" cy=\"%d\" r=\"4\" fill=\"#3b7dd8\"/><text x=\"%d\" y=\"%d\" font-size=\"12\">easy library only</text>"
                  "<circle cx=\"%d\" cy=\"%d\" r=\"4\" fill=\"#d8443b\"/><text x=\"%d\" y=\"%d\" font-size=\"12\">reached the hard library</text>\n",
                  W - 360, sy - 12, W - 350, sy - 8, W - 210, sy - 12, W - 200, sy - 8);
    s += buf;
    // Both axes are rounded up to whole steps as in the histogram. For 130 moves, 130 / 8 = 16.25
    // gives a step of 20 and an axis up to 140.
    const double yStep = niceStep(maxScore / 5.0), yMax = std::ceil(maxScore / yStep) * yStep;
    const double xStep = niceStep(maxMoves / 8.0), xMax = std::ceil(maxMoves / xStep) * xStep;
    horizontalGrid(s, sx, sy, sw, sh, yMax, yStep);
    for (double v = 0; v <= xMax + 1e-9; v += xStep) {
        const double x = sx + v / xMax * sw;
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%d\" y2=\"%d\" stroke=\"#e4e4e4\"/><text x=\"%.1f\" y=\"%d\" "
                      "font-size=\"11\" text-anchor=\"middle\" fill=\"#444\">%.0f</text>\n",
                      x, x, sy, sy + sh, x, sy + sh + 16, v);
        s += buf;
    }
    for (const Game& g : games) {
        // The dots are half transparent so that places where many games ended alike show darker.
        std::snprintf(buf, sizeof buf, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\" fill=\"%s\" fill-opacity=\"0.55\"/>\n",
                      sx + static_cast<double>(g.moves) / xMax * sw, sy + sh - static_cast<double>(g.score) / yMax * sh,
                      g.hard ? "#d8443b" : "#3b7dd8");
        s += buf;
    }
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%d\" x2=\"%d\" y1=\"%d\" y2=\"%d\" stroke=\"#444\"/><line x1=\"%d\" x2=\"%d\" y1=\"%d\" y2=\"%d\" stroke=\"#444\"/>\n"
                  "<text x=\"%d\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\" fill=\"#444\">moves in the game</text>\n"
                  "<text x=\"18\" y=\"%d\" font-size=\"12\" fill=\"#444\" transform=\"rotate(-90 18 %d)\" text-anchor=\"middle\">final score</text>\n",
                  sx, sx + sw, sy + sh, sy + sh, sx, sx, sy, sy + sh, sx + sw / 2, sy + sh + 38, sy + sh / 2, sy + sh / 2);
    s += buf;
    (void)H;
    return s + "</svg>\n";
}

void progress(unsigned long done, unsigned long total) {
    const int width = 30;
    // One game done of three gives 10 of the 30 marks. `total` must not be 0, which main ensures
    // by refusing --games 0.
    const int filled = static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * width);
    // The carriage return draws over the previous bar on the same line. The precisions cut both
    // strings to length, so each literal must be at least `width` characters long.
    std::fprintf(stderr, "\r[%.*s%.*s] %lu/%lu games", filled, "##############################", width - filled,
                 "..............................", done, total);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long seed = 1, games = 3, maxMoves = 0, maxGameSeconds = 3600, continuesTaken = 3;
    std::string jsonPath, csvPath, plotPath, replaysPath;
    // A whole number into `out`, within [least, most].
    const auto wholeNumber = [](const char* name, unsigned long& out, unsigned long least, unsigned long most) {
        return [name, &out, least, most](const char* value, std::string& why) {
            unsigned long long n = 0;
            if (!tools::wholeNumberOption(name, value, least, most, n, why)) return false;
            out = static_cast<unsigned long>(n);
            return true;
        };
    };
    const auto fileName = [](const char* name, std::string& out) {
        return [name, &out](const char* value, std::string& why) {
            if (!*value) {
                why = std::string("--") + name + " takes a file name";
                return false;
            }
            out = value;
            return true;
        };
    };
    const tools::CommandLine commandLine{
        .program = "tessary-bot",
        .options =
            {
                {"games", "N", "games to play to their end (default 3)", wholeNumber("games", games, 1, ULONG_MAX)},
                {"seed", "S", "seed of the shared random generator, 0 to 4294967295 (default 1)",
                 wholeNumber("seed", seed, 0, UINT32_MAX)},
                {"json", "FILE", "the summary and every game as JSON", fileName("json", jsonPath)},
                {"csv", "FILE", "one line per game", fileName("csv", csvPath)},
                {"plot", "FILE.svg", "a score histogram and a score-by-moves scatter", fileName("plot", plotPath)},
                {"replays", "FILE", "each game's replay code, one a line, as Share gives it", fileName("replays", replaysPath)},
                {"continues", "N", "continues taken per game, 0 to 3 (default 3: every one offered)",
                 wholeNumber("continues", continuesTaken, 0, 3)},
                {"max-moves", "N", "stop the run after N moves in all (default: no cap); says so and exits 3",
                 wholeNumber("max-moves", maxMoves, 1, ULONG_MAX)},
                {"max-game-seconds", "S", "a game longer than S virtual seconds counts as stuck (default 3600); exits 1",
                 wholeNumber("max-game-seconds", maxGameSeconds, 1, 10 * 24 * 3600)},
            },
        .notes = "Exit status: 0 every game played, 1 a failure (a stuck game, a file not written), 2 a bad option,\n"
                 "3 stopped by --max-moves.\n",
    };
    std::vector<std::string> operands;
    if (const std::optional<int> exit = tools::parseCommandLine(commandLine, argc, argv, operands)) return *exit;
    seedRandom(static_cast<uint32_t>(seed));
    int status = 0;
    const bool showProgress = isatty(STDERR_FILENO);
    const auto started = std::chrono::steady_clock::now();
    setenv("TESSARY_LOG_SERVER", "", 1);  // the bot sends no records
    Game current;
    EventCounts counts{&current};  // before the harness, whose end may still reach the scene
    tools::HeadlessHarness::Options options;
    options.temporaryName = "tessary-bot";
    options.clock = std::make_shared<ManualWallClock>();
    options.logSink = [](const std::string&) {};  // the game's log lines are not the report's
    // The bot's settings live for one run and are never read back: the store does all it does
    // for a player but the synced write, which every turn at rest would make the bot's cost.
    options.settingsWriter = [](const std::string&, const std::string&) { return engine::FileReplaceResult{}; };
    tools::HeadlessHarness harness(std::move(options));
    if (!harness.ready()) {
        std::cerr << "tessary-bot: " << harness.error() << "\n";
        return 1;
    }
    ParticleSystem::setSimulated(false);  // nothing draws them, and they touch no game state
    harness.settings()->setBool("tutorialFinished", true);
    bool launched = GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280));
    // The loading screen runs its frames before the play scene is on screen.
    for (int frame = 0; launched && frame < 600 && Director::instance().getRunningScene() != pGameScene; ++frame)
        Director::instance().step(Director::instance().getFrameInterval());
    if (!launched || !pGameScene || Director::instance().getRunningScene() != pGameScene) {
        std::cerr << "tessary-bot: the play scene could not be set up\n";
        return 1;
    }
    GameScene& scene = *pGameScene;
    scene.modelObserver = [&counts](const rules::Event& e) { counts(e); };
    Fingerprint print;
    std::vector<Game> played;
    std::string replays;  // one code a line, in the order the games ended
    unsigned long moves = 0;
    bool resultTaken = false;  // this game's result is counted; the next game has not begun
    std::string stopped;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) Director::instance().step(1.0 / 60);
        current.frames += n;
        if (scene.isHardMode) current.hard = true;
    };
    const long maxFrames = static_cast<long>(maxGameSeconds) * 60;
    if (showProgress) progress(0, games);
    while (played.size() < games) {
        if (current.frames > maxFrames) {
            stopped = "game " + std::to_string(played.size() + 1) + " passed --max-game-seconds " +
                      std::to_string(maxGameSeconds) + " (state " + std::to_string(scene.gameState) + ")";
            status = 1;
            break;
        }
        frames(6);
        if (scene.gameState == Over) {
            if (!resultTaken && counts.finalEnds > played.size()) {
                // The game has ended for good (the host heard its final end): counted once.
                current.score = scene.score;
                current.continues = scene.continueCount;
                played.push_back(current);
                print.add(static_cast<uint64_t>(scene.score));
                replays += scene.replayRecorder.code() + "\n";
                resultTaken = true;
                if (showProgress) progress(played.size(), games);
                if (played.size() >= games) break;
                frames(60 * 6);  // the result comes in and counts up
            } else if (resultTaken) {
                // Its play button comes a little after the result card; tapped once on screen.
                tap(scene.resultLayer, "Button_play");
            } else if (answerContinueOffer(scene, static_cast<int>(continuesTaken))) {
                // A continue taken is rewarded by the scripted host in the next frame.
                frames(90);
            }
            continue;
        }
        if (resultTaken) {
            // The next game has begun: its figures start from nothing.
            resultTaken = false;
            current = Game{};
        }
        if (scene.gameIsBusy() || scene.gameState != Playing) continue;
        // A bot asked for replays waits for the turn to end, as it did when a move made between
        // two steps of a turn started the replay again. Replays keep such moves now; the wait
        // stays so that runs with the flag play as they always have.
        if (!replaysPath.empty() && !scene.turnIsOver()) continue;
        if (maxMoves > 0 && moves >= maxMoves) {
            stopped = "--max-moves " + std::to_string(maxMoves) + " reached in game " + std::to_string(played.size() + 1);
            status = 3;
            break;
        }
        move(scene);
        ++moves;
        ++current.moves;
        for (const auto& row : scene.map)
            for (int v : row) print.add(static_cast<uint64_t>(v));
    }
    if (showProgress) std::fputs("\n", stderr);

    long continues = 0, best = 0, hardGames = 0;
    double total = 0;
    for (const Game& g : played) {
        continues += g.continues;
        best = std::max(best, g.score);
        total += static_cast<double>(g.score);
        hardGames += g.hard ? 1 : 0;
    }
    std::printf("games %zu  moves %lu  continues %ld  best %ld  average %.1f  fingerprint %016llx\n", played.size(),
                moves, continues, best, played.empty() ? 0.0 : total / static_cast<double>(played.size()),
                static_cast<unsigned long long>(print.value));
    std::printf("%-11s %10s %10s %10s %10s %10s %10s\n", "per game", "mean", "median", "p10", "p90", "min", "max");
    for (const Column& c : kColumns) {
        const Stats s = statsOf(played, c);
        std::printf("%-11s %10.1f %10s %10s %10s %10s %10s\n", c.name, s.mean, number(s.median).c_str(),
                    number(s.p10).c_str(), number(s.p90).c_str(), number(s.min).c_str(), number(s.max).c_str());
    }
    std::printf("hard library reached in %ld of %zu games (%.1f%%)\n", hardGames, played.size(),
                played.empty() ? 0.0 : 100.0 * static_cast<double>(hardGames) / static_cast<double>(played.size()));
    if (!stopped.empty()) std::printf("stopped early: %s\n", stopped.c_str());
    if (!jsonPath.empty() && !writeFile(jsonPath, jsonOf(played, seed, print.value, hardGames, stopped))) status = 1;
    if (!csvPath.empty() && !writeFile(csvPath, csvOf(played))) status = 1;
    if (!plotPath.empty() && !writeFile(plotPath, plotOf(played, seed))) status = 1;
    if (!replaysPath.empty() && !writeFile(replaysPath, replays)) status = 1;
    if (!stopped.empty()) std::cerr << "tessary-bot: stopped early: " << stopped << "\n";
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "tessary-bot: %zu games in %.1f s (%.0f games a minute)\n", played.size(), wall,
                 wall > 0 ? static_cast<double>(played.size()) * 60.0 / wall : 0.0);
    return status;
}
