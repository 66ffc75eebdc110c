// The runner's commands: settings and saved boards before start, the launch, touches and
// drags, virtual time, and one-line JSON dumps of what happened.
#include "scenario_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "Classes/GameApp.h"
#include "apps/common/tap_target.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/settings_keys.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#ifndef __EMSCRIPTEN__
#include "engine/net/curl_http_client.h"
#endif
#include "engine/log.h"
#include "engine/recording_services.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"
#include "host/ScriptedHost.h"
#include "json.h"
#include "script_text.h"
#include "shot.h"

using namespace engine;

namespace {

using script_text::parseInt;
using script_text::parseNumber;

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

constexpr int64_t kScenarioEpoch = 1'767'225'600;  // 2026-01-01 00:00:00 UTC

// The fields a dump may be asked for by name.
constexpr const char* kDumpFields[] = {"state", "score", "highScore", "map", "preview", "blocks", "combo", "level",
                                       "fixed", "tips", "backs", "continues", "paused", "busy", "moving", "labels",
                                       "settings", "sounds", "music", "host", "http", "alerts", "log"};

// The addresses the logging client uses, fixed to the build settings' defaults whatever the
// build chose, so that every run prints the same URLs; a variable already set in the
// environment wins.
void fixLoggingAddresses() {
    setenv("TESSARY_LOG_SERVER", DEFAULT_LOG_SERVER_BASE, 0);
    setenv("TESSARY_PROBE_URL1", DEFAULT_PROBE_URL1, 0);
    setenv("TESSARY_PROBE_URL2", DEFAULT_PROBE_URL2, 0);
}

}  // namespace

int64_t FrameWallClock::nowSeconds() const {
    // Whole frames of 1/60 s, counted exactly: 60 frames are one second, never 59.999.
    return ManualWallClock::nowSeconds() + Director::instance().getFrameCount() / 60;
}

CalendarDate FrameWallClock::localDate() const {
    ManualWallClock at(nowSeconds());
    return at.localDate();
}

void RecordedHttp::get(const std::string& url, Handler handler, double timeoutSeconds) {
    record_.urls.push_back(url);
    real_->get(url, std::move(handler), timeoutSeconds);
}

ScenarioRunner::ScenarioRunner(std::string dataDir, std::ostream& out, std::ostream& err) : out_(out), err_(err) {
    // Content (fonts, pictures) from the working folder when it has one, else the sources.
    std::error_code ec;
    if (!std::filesystem::is_directory("res", ec)) FileUtils::instance().setRoot(TESSARY_SOURCE_DIR);
    // Most runs draw nothing: pictures are decoded only when a shot draws them.
    TextureCache::instance().setDecodeOnFirstUse(true);
    Director::instance().reset();
    Services& services = Services::instance();
    services.reset();
    settings_ = std::make_shared<SettingsStore>(dataDir, GameIdentity::kAppName);
    audio_ = std::make_shared<RecordingAudio>();
    http_ = std::make_shared<RecordingHttp>();
    platform_ = std::make_shared<FixedPlatform>(Platform::Android);
    services.setSettings(settings_);
    services.setAudio(audio_);
    services.setHttp(http_);
    services.setPlatform(platform_);
    fixLoggingAddresses();
    NetLogTool::resetInstance();
    clock_ = std::make_shared<FrameWallClock>(kScenarioEpoch);
    setWallClock(clock_);
    host_ = std::make_shared<ScriptedHost>();
    setHost(host_);
    setHostCallRecorder([this](const std::string& call) { hostCalls_.push_back(call); });
    setLogSink([this](const std::string& line) { logLines_.push_back(line); });
}

ScenarioRunner::~ScenarioRunner() {
    scene_.reset();
    Director::instance().reset();
    setLogSink(nullptr);
    setHostCallRecorder(nullptr);
    setHost(nullptr);
    setWallClock(nullptr);
    if (settings_) settings_->flush();
    Services::instance().reset();
}

ScenarioRunner::Status ScenarioRunner::run(std::istream& input) {
    // One line at a time, run before the next is read: a script can be typed, and an
    // endless one is never held in memory.
    std::string line;
    int number = 0;
    for (;;) {
        const script_text::LineRead read = script_text::readLine(input, line);
        if (read == script_text::LineRead::End) break;
        ++number;
        if (read == script_text::LineRead::TooLong) {
            err_ << "tessary-sim: line " << number << ": longer than " << script_text::kMaxLineLength << " bytes\n";
            return BadLine;
        }
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        LineError error{Ok, {}};
        const Status status = execute(words, error);
        if (status != Ok) {
            err_ << "tessary-sim: line " << number << ": " << script_text::printable(error.message) << "\n";
            return status;
        }
    }
    return Ok;
}

bool ScenarioRunner::requireStarted(const std::string& command, LineError& error) const {
    if (scene_) return true;
    error = {BadLine, "'" + command + "' needs the game to be started first (use 'start')"};
    return false;
}

ScenarioRunner::Status ScenarioRunner::execute(const std::vector<std::string>& w, LineError& error) {
    const std::string& command = w[0];
    auto bad = [&](const std::string& message) {
        error = {BadLine, message};
        return BadLine;
    };
    auto arity = [&](size_t n, const char* usage) { return w.size() == n + 1 ? true : (bad(std::string("usage: ") + usage), false); };

    if (command == "setting") {
        if (!arity(2, "setting NAME true|false|INTEGER")) return BadLine;
        int v = 0;
        if (w[2] == "true" || w[2] == "false")
            settings_->setBool(w[1], w[2] == "true");
        else if (parseInt(w[2], v))
            settings_->setInt(w[1], v);
        else
            return bad("setting value must be true, false or an integer, not '" + w[2] + "'");
        return Ok;
    }
    if (command == "board") {
        if (!arity(2, "board ROW PATTERN (ROW 0-9, PATTERN 8 digits)")) return BadLine;
        int row = 0;
        if (!parseInt(w[1], row) || row < 0 || row > 9) return bad("board row must be 0 to 9, not '" + w[1] + "'");
        if (w[2].size() != 8 || w[2].find_first_not_of("0123456789") != std::string::npos)
            return bad("board pattern must be 8 digits, not '" + w[2] + "'");
        SettingsStore::Batch batch(*settings_);
        for (int c = 0; c < 8; ++c) settings_->setInt(rules::savedataKey(row, c), w[2][static_cast<size_t>(c)] - '0');
        return Ok;
    }
    if (command == "preview") {
        if (!arity(8, "preview V1 V2 V3 V4 V5 V6 V7 V8")) return BadLine;
        if (!requireStarted(command, error)) return BadLine;
        std::array<int, 8> cells{};
        for (size_t i = 0; i < 8; ++i) {
            int v = 0;
            if (!parseInt(w[i + 1], v) || v < 0 || v > 199) return bad("preview cell must be 0 to 199, not '" + w[i + 1] + "'");
            if (v != 0 && ((v / 10) % 10 < 1 || (v / 10) % 10 > 4 || v % 10 < 1 || v % 10 > 5))
                return bad("preview cell '" + w[i + 1] + "' is not width*10+colour (+100)");
            cells[i] = v;
        }
        rules::RowPattern widths{};
        for (size_t i = 0; i < 8; ++i) widths[i] = (cells[i] / 10) % 10;
        if (!rules::isWellFormedRow(widths)) return bad("preview widths do not form whole blocks");
        scene_->preData = cells;
        scene_->showPreview();
        return Ok;
    }
    if (command == "host") {
        if (!arity(2, "host NAME VALUE")) return BadLine;
        const std::string& name = w[1];
        const std::string& value = w[2];
        if (name == "platform") {
            if (value == "android") platform_->set(Platform::Android);
            else if (value == "mac") platform_->set(Platform::Mac);
            else if (value == "linux") platform_->set(Platform::Linux);
            else if (value == "web") platform_->set(Platform::Web);
            else return bad("host platform must be android, mac, linux or web");
            return Ok;
        }
        if (value != "0" && value != "1") return bad("host " + name + " takes 0 or 1");
        const bool on = value == "1";
        if (name == "rewarded_ready") host_->rewardedReady = on;
        else if (name == "interstitial_ready") host_->interstitialReady = on;
        else if (name == "reward_earned") host_->rewardEarned = on;
        else return bad("unknown host answer '" + name + "'");
        return Ok;
    }
    if (command == "start") {
        if (!arity(0, "start")) return BadLine;
        if (scene_) return bad("'start' was already given");
        std::string why;
        if (start(why)) return Ok;
        error = {Failure, why};
        return Failure;
    }
    if (command == "wait") {
        double s = 0;
        if (!arity(1, "wait SECONDS") ) return BadLine;
        if (!parseNumber(w[1], s) || s < 0 || s > 86400) return bad("wait takes seconds from 0 to 86400, not '" + w[1] + "'");
        Director::instance().advance(s);
        return Ok;
    }
    if (command == "drag" || command == "hold") {
        const bool drag = command == "drag";
        if (!arity(drag ? 3 : 2, drag ? "drag ROW COL DX" : "hold ROW COL")) return BadLine;
        if (!requireStarted(command, error)) return BadLine;
        int row = 0, col = 0;
        if (!parseInt(w[1], row) || row < 0 || row > 9) return bad("row must be 0 to 9, not '" + w[1] + "'");
        if (!parseInt(w[2], col) || col < 0 || col > 7) return bad("column must be 0 to 7, not '" + w[2] + "'");
        double dx = 0;
        if (drag && (!parseNumber(w[3], dx) || std::abs(dx) > 100)) return bad("drag distance must be a number of cells, not '" + w[3] + "'");
        const Vec2 at = cellCentre(row, col);
        fingerDown(at);
        if (!drag) return Ok;
        const double total = dx * rules::kCellSize;
        const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(dx) * 4 - 1e-9)));
        Vec2 previous = at;
        for (int k = 1; k <= steps; ++k) {
            const Vec2 next(static_cast<float>(at.x + total * k / steps), at.y);
            fingerMove(next - previous);
            previous = next;
        }
        fingerUp();
        return Ok;
    }
    if (command == "touch") {
        if (!arity(2, "touch X Y")) return BadLine;
        if (!requireStarted(command, error)) return BadLine;
        double x = 0, y = 0;
        if (!parseNumber(w[1], x) || !parseNumber(w[2], y)) return bad("touch takes two numbers");
        fingerDown(Vec2(static_cast<float>(x), static_cast<float>(y)));
        return Ok;
    }
    if (command == "move") {
        if (!arity(2, "move DX DY")) return BadLine;
        if (!requireStarted(command, error)) return BadLine;
        if (fingers_.empty()) return bad("'move' needs a finger down ('touch' or 'hold')");
        double dx = 0, dy = 0;
        if (!parseNumber(w[1], dx) || !parseNumber(w[2], dy)) return bad("move takes two numbers");
        fingerMove(Vec2(static_cast<float>(dx), static_cast<float>(dy)));
        return Ok;
    }
    if (command == "release") {
        if (!arity(0, "release")) return BadLine;
        if (!requireStarted(command, error)) return BadLine;
        if (fingers_.empty()) return bad("'release' needs a finger down");
        fingerUp();
        return Ok;
    }
    if (command == "dump") {
        std::set<std::string> fields(w.begin() + 1, w.end());
        for (const std::string& f : fields)
            if (!std::count(std::begin(kDumpFields), std::end(kDumpFields), f)) return bad("dump has no field '" + f + "'");
        dump(fields);
        return Ok;
    }
    if (command == "tap") {
        if (!arity(1, "tap NAME")) return BadLine;
        if (!requireStarted(command, error)) return BadLine;
        Scene* running = Director::instance().getRunningScene();
        if (!running || !GameScene::findNode(running, w[1])) return bad("no node named '" + w[1] + "' in the running scene");
        Node* node = tools::findTapTarget(running, w[1]);
        if (!node) return bad("no node named '" + w[1] + "' is on screen");
        const Vec2 at = tools::nodeCentre(node);
        fingerDown(at);
        fingerUp();
        return Ok;
    }
    if (command == "background") {
        double s = 0;
        if (!arity(1, "background SECONDS")) return BadLine;
        if (!parseNumber(w[1], s) || s < 0) return bad("background takes seconds, not '" + w[1] + "'");
        GameApp* app = GameApp::getInstance();
        app->applicationDidEnterBackground();
        clock_->advance(static_cast<int64_t>(std::llround(s)));
        app->applicationWillEnterForeground();
        return Ok;
    }
    if (command == "net") {
        if (!arity(1, "net up|down")) return BadLine;
        if (w[1] == "down") {
            Services::instance().setHttp(http_);
            return Ok;
        }
        if (w[1] != "up") return bad("net takes up or down");
#ifdef __EMSCRIPTEN__
        // The node runner is one synchronous run: no answer from the network could arrive
        // while it runs, so requests fail at once, as they do against an unreachable server.
        if (!realHttp_) realHttp_ = std::make_shared<RecordedHttp>(std::make_shared<RecordingHttp>(), *http_);
#else
        if (!realHttp_) realHttp_ = std::make_shared<RecordedHttp>(std::make_shared<CurlHttpClient>(CurlHttpOptions{.userAgent = GameIdentity::kUserAgent}), *http_);
#endif
        Services::instance().setHttp(realHttp_);
        return Ok;
    }
    if (command == "shot") {
        if (!arity(1, "shot FILE")) return BadLine;
        if (writeShot(w[1], error.message)) return Ok;
        error.status = Failure;
        return Failure;
    }
    return bad("unknown command '" + command + "'");
}

bool ScenarioRunner::start(std::string& why) {
    GameApp* app = GameApp::getInstance();
    app->reset();
    if (!app->applicationDidFinishLaunching(Size(GameApp::kDesignWidth, GameApp::kDesignHeight))) {
        why = "the game cannot start: " + app->launchError();
        return false;
    }
    // The real loading screen, frame by frame, until the play scene is on screen.
    Director& director = Director::instance();
    for (int frame = 0; frame < kMaxLoadingFrames; ++frame) {
        if (pGameScene && director.getRunningScene() == pGameScene) break;
        if (!app->launchError().empty()) break;
        director.step(director.getFrameInterval());
    }
    if (!app->launchError().empty()) {
        why = "the game cannot start: " + app->launchError();
        return false;
    }
    if (!pGameScene || director.getRunningScene() != pGameScene) {
        why = "the loading screen never gave way to the play scene";
        return false;
    }
    scene_ = pGameScene;
    scene_->alertObserver = [this](const std::string& text) { alerts_.push_back(text); };
    return true;
}

Vec2 ScenarioRunner::cellCentre(int row, int col) const {
    return scene_->geometry.cellPos[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void ScenarioRunner::fingerDown(Vec2 at) {
    const int id = nextTouchId_++;
    fingers_.push_back({id, at});
    Director::instance().touchDispatcher().touchBegan(id, at);
}

void ScenarioRunner::fingerMove(Vec2 delta) {
    Finger& f = fingers_.back();
    f.at = f.at + delta;
    Director::instance().touchDispatcher().touchMoved(f.id, f.at);
}

void ScenarioRunner::fingerUp() {
    const Finger f = fingers_.back();
    fingers_.pop_back();
    Director::instance().touchDispatcher().touchEnded(f.id, f.at);
}

void ScenarioRunner::dumpPretty() {
    ++dumps_;
    out_ << "--- dump " << dumps_ << " at " << Director::instance().getTime() << " s";
    if (!scene_) {
        out_ << " (not started)\n";
        return;
    }
    GameScene& s = *scene_;
    out_ << "  score " << s.score << "  best " << s.highScore << "  state " << static_cast<int>(s.gameState)
         << (s.blocksIsRunningAction() ? "  (moving)" : "") << "\n";
    for (int r = rules::kRows - 1; r >= 0; --r) {
        out_ << "  " << r << " |";
        for (int v : s.map[static_cast<size_t>(r)]) out_ << ' ' << (v ? static_cast<char>('0' + v) : '.');
        out_ << " |\n";
    }
    out_ << "    +-----------------+\n  next ";
    for (int v : s.preData) out_ << ' ' << (v ? static_cast<char>('0' + (v / 10) % 10) : '.');
    out_ << "\n";
    for (const std::string& sound : audio_->takeEffects()) out_ << "  sound " << sound << "\n";
    for (const std::string& line : logLines_) out_ << "  log   " << line << "\n";
    logLines_.clear();
    hostCalls_.clear();
    audio_->takeMusic();
    out_.flush();
}

void ScenarioRunner::dump(const std::set<std::string>& fields) {
    if (pretty_) {
        dumpPretty();
        return;
    }
    // Every field without names; the events since the last dump are consumed either way.
    auto want = [&](const char* name) { return fields.empty() || fields.count(name) != 0; };
    JsonWriter j;
    j.beginObject();
    if (scene_) {
        GameScene& s = *scene_;
        if (want("state")) j.key("state").value(static_cast<int>(s.gameState));
        if (want("score")) j.key("score").value(s.score);
        if (want("highScore")) j.key("highScore").value(s.highScore);
        if (want("map")) {
            j.key("map").beginArray();
            for (const auto& row : s.map) {
                std::string digits;
                for (int v : row) digits += (v >= 0 && v <= 9) ? static_cast<char>('0' + v) : '?';
                j.value(digits);
            }
            j.endArray();
        }
        if (want("preview")) {
            j.key("preview").beginArray();
            for (int v : s.preData) j.value(v);
            j.endArray();
        }
        if (want("blocks")) {
            j.key("blocks").beginArray();
            for (auto& b : s.blocks) {
                const rules::CellIndex first = b->cellMarkers.empty() ? rules::kNoCell : s.markerCell(b.get(), 0);
                j.beginObject();
                j.key("row").value(b->row).key("col").value(first.col).key("width").value(b->width);
                j.key("color").value(b->color).key("break").value(b->isBreakBlock);
                j.endObject();
            }
            j.endArray();
        }
        if (want("combo")) j.key("combo").value(s.comboCount);
        if (want("level")) j.key("level").value(s.eliminateLevel);
        if (want("fixed")) j.key("fixed").value(s.isFixedMode);
        if (want("tips")) j.key("tips").value(s.tipsNum);
        if (want("backs")) j.key("backs").value(s.backNum);
        if (want("continues")) j.key("continues").value(s.continueCount);
        if (want("paused")) j.key("paused").value(s.isPaused);
        if (want("busy")) j.key("busy").value(s.gameIsBusy());
        if (want("moving")) j.key("moving").value(s.blocksIsRunningAction());
        if (want("labels")) {
            j.key("labels").beginObject();
            j.key("score").value(s.scoreLabel ? s.scoreLabel->getString() : std::string());
            j.key("best").value(s.bestLabel ? s.bestLabel->getString() : std::string());
            j.endObject();
        }
    }
    if (want("settings")) {
        j.key("settings").beginObject();
        for (const auto& [name, v] : settings_->all()) {
            j.key(name);
            if (v.kind == SettingsStore::Kind::Bool)
                j.value(v.value != 0);
            else
                j.value(v.value);
        }
        j.endObject();
    }
    const auto events = [&](const char* name, const std::vector<std::string>& list) {
        if (want(name)) j.key(name).strings(list);
    };
    events("sounds", audio_->takeEffects());
    events("music", audio_->takeMusic());
    events("host", hostCalls_);
    hostCalls_.clear();
    events("http", http_->takeUrls());
    events("alerts", alerts_);
    alerts_.clear();
    events("log", logLines_);
    logLines_.clear();
    j.endObject();
    out_ << j.str() << "\n";
    out_.flush();
}
