// The runner's line loop and its commands: settings and saved boards before start, the
// launch, touches and drags, virtual time, screenshots; the dumps are in scenario_dump.cpp.
#include "scenario_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include "Classes/ReplayViewer.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/settings_keys.h"
#include "apps/common/drag_path.h"
#include "apps/common/tap_target.h"
#include "engine/director.h"
#ifndef __EMSCRIPTEN__
#include "engine/net/curl_http_client.h"
#endif
#include "engine/recording_services.h"
#include "engine/render/image.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"
#include "host/ScriptedHost.h"
#include "script_text.h"
#include "shot.h"

using namespace engine;

namespace {

using script_text::parseInt;
using script_text::parseNumber;

// Plays a script against the game: run() reads a line, execute() finds its command in kCommands
// and checks it, and a handler acts on the settings, the clock, the touch dispatcher or the scene.
// start() launches the game and sets scene_, which commands marked as needing a start rely on. Log
// lines, host calls and alerts gather in lists on the runner until a dump takes them. The first
// line that fails ends the run with its status.
constexpr int64_t kScenarioEpoch = 1'767'225'600;  // 2026-01-01 00:00:00 UTC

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

int64_t FrameWallClock::monotonicSeconds() const {
    return ManualWallClock::monotonicSeconds() + Director::instance().getFrameCount() / 60;
}

CalendarDate FrameWallClock::localDate() const {
    // A temporary clock set to the frame-adjusted time does the calendar work, so the date turns
    // over in step with nowSeconds().
    ManualWallClock at(nowSeconds());
    return at.localDate();
}

void RecordedHttp::get(const std::string& url, Handler handler, double timeoutSeconds) {
    // Recorded before the request is sent, so a dump shows the URL even if the request fails or is
    // still open.
    record_.urls.push_back(url);
    real_->get(url, std::move(handler), timeoutSeconds);
}

void RecordedHttp::postForm(const std::string& url, const std::string& formBody, Handler handler, double timeoutSeconds) {
    record_.urls.push_back(RecordingHttp::postEntry(url, formBody));
    real_->postForm(url, formBody, std::move(handler), timeoutSeconds);
}

// clock_ has to be built before harness_, because harnessOptions() copies it; the order of the
// members in the class decides that, not this list.
ScenarioRunner::ScenarioRunner(std::string dataDir, std::ostream& out, std::ostream& err)
    : out_(out),
      err_(err),
      clock_(std::make_shared<FrameWallClock>(kScenarioEpoch)),
      harness_(harnessOptions(std::move(dataDir))) {
    // The variables are set before the logging client is reset, so that the next instance finds
    // them in place.
    fixLoggingAddresses();
    NetLogTool::resetInstance();
}

tools::HeadlessHarness::Options ScenarioRunner::harnessOptions(std::string dataDir) {
    tools::HeadlessHarness::Options options;
    options.dataDir = std::move(dataDir);
    options.platform = Platform::Android;
    options.clock = clock_;
    // This callback and the next capture the runner's address, so the runner must not be copied or
    // moved once built.
    options.logSink = [this](const std::string& line) { logLines_.push_back(line); };
    options.hostCallRecorder = [this](const std::string& call) { hostCalls_.push_back(call); };
    return options;
}

ScenarioRunner::~ScenarioRunner() {
    // A replay's services go before the harness puts the process's back.
    ReplayViewer::instance().close();
    scene_.reset();
}

ScenarioRunner::Status ScenarioRunner::run(std::istream& input) {
    // One line at a time, run before the next is read: a script can be typed, and an
    // endless one is never held in memory.
    std::string line;
    int number = 0;
    for (;;) {
        const script_text::LineRead read = script_text::readLine(input, line);
        if (read == script_text::LineRead::End) break;
        // Blank lines count too, so the number in a message matches the script as an editor shows
        // it.
        ++number;
        if (read == script_text::LineRead::TooLong) {
            err_ << "tessary-sim: line " << number << ": longer than " << script_text::kMaxLineLength << " bytes\n";
            return BadLine;
        }
        const Words words = script_text::commandWords(line);
        if (words.empty()) continue;
        LineError error{Ok, {}};
        const Status status = execute(words, error);
        if (status != Ok) {
            // The message can quote the script's own words, so it goes through printable() before
            // it reaches the terminal.
            err_ << "tessary-sim: line " << number << ": " << script_text::printable(error.message) << "\n";
            return status;
        }
    }
    return Ok;
}

bool ScenarioRunner::startReplay(const std::string& code, std::string& why) {
    ReplayViewer& viewer = ReplayViewer::instance();
    if (!viewer.open(code, why) || !start(why)) {
        viewer.close();
        return false;
    }
    return true;
}

ScenarioRunner::Status ScenarioRunner::runReplayCommand(const Words& w, LineError& error) {
    if (scene_) return bad(error, "'replay' comes in place of 'start', which was already given");
    std::string why;
    if (startReplay(w[1], why)) return Ok;
    error = {Failure, why};
    return Failure;
}

ScenarioRunner::Status ScenarioRunner::runReplay(const std::string& code) {
    ReplayViewer& viewer = ReplayViewer::instance();
    std::string why;
    if (!startReplay(code, why)) {
        err_ << "tessary-sim: " << script_text::printable(why) << "\n";
        return Failure;
    }
    // Each action is played or given up on within its own bound, so the run always ends.
    Director& director = Director::instance();
    const int64_t maxFrames = static_cast<int64_t>((viewer.actionCount() + 2) * (ReplayViewer::kGiveUpSeconds + 5) * 60);
    for (int64_t frame = 0; frame < maxFrames; ++frame) {
        const ReplayViewer::Phase phase = viewer.phase();
        if (phase != ReplayViewer::Phase::WaitingForScene && phase != ReplayViewer::Phase::Playing) break;
        director.step(director.getFrameInterval());
    }
    const ReplayViewer::Phase phase = viewer.phase();
    if (phase != ReplayViewer::Phase::Finished) {
        err_ << "tessary-sim: " << (phase == ReplayViewer::Phase::Stopped ? viewer.stopReason() : std::string("replay: the replay did not come to its end")) << "\n";
        viewer.close();
        return Failure;
    }
    out_ << ReplayViewer::finishedLine(scene_->score) << "\n";
    dump({});
    viewer.close();
    return Ok;
}

const ScenarioRunner::Command ScenarioRunner::kCommands[] = {
    {"setting", 2, "setting NAME true|false|INTEGER", false, &ScenarioRunner::runSetting},
    {"board", 2, "board ROW PATTERN (ROW 0-9, PATTERN 8 digits)", false, &ScenarioRunner::runBoard},
    {"preview", 8, "preview V1 V2 V3 V4 V5 V6 V7 V8", true, &ScenarioRunner::runPreview},
    {"host", 2, "host NAME VALUE", false, &ScenarioRunner::runHost},
    {"start", 0, "start", false, &ScenarioRunner::runStart},
    {"replay", 1, "replay CODE", false, &ScenarioRunner::runReplayCommand},
    {"wait", 1, "wait SECONDS", false, &ScenarioRunner::runWait},
    {"drag", 3, "drag ROW COL DX", true, &ScenarioRunner::runDrag},
    {"hold", 2, "hold ROW COL", true, &ScenarioRunner::runHold},
    {"touch", 2, "touch X Y", true, &ScenarioRunner::runTouch},
    {"move", 2, "move DX DY", true, &ScenarioRunner::runMove},
    {"release", 0, "release", true, &ScenarioRunner::runRelease},
    {"dump", Command::kAnyCount, "dump [FIELD...]", false, &ScenarioRunner::runDump},
    {"tap", 1, "tap NAME", true, &ScenarioRunner::runTap},
    {"background", 1, "background SECONDS", false, &ScenarioRunner::runBackground},
    {"net", 1, "net up|down", false, &ScenarioRunner::runNet},
    {"shot", 1, "shot FILE", false, &ScenarioRunner::runShot},
};

// Fills in the message and returns the status, so a handler can refuse a line in a single return.
ScenarioRunner::Status ScenarioRunner::bad(LineError& error, std::string message) {
    error = {BadLine, std::move(message)};
    return BadLine;
}

// Needs at least one word, which run() ensures. The checks go from name to count to start, so
// "drag 1 2" before the start gets the usage text, not the hint to start.
ScenarioRunner::Status ScenarioRunner::execute(const Words& w, LineError& error) {
    const std::string& name = w[0];
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& c) { return name == c.name; });
    if (command == std::end(kCommands)) return bad(error, "unknown command '" + name + "'");
    // The words include the command itself, so drag with 3 arguments must have 4.
    if (command->arguments != Command::kAnyCount && w.size() != command->arguments + 1)
        return bad(error, std::string("usage: ") + command->usage);
    if (command->needsStart && !scene_) return bad(error, "'" + name + "' needs the game to be started first (use 'start')");
    return (this->*command->handler)(w, error);
}

ScenarioRunner::Status ScenarioRunner::runSetting(const Words& w, LineError& error) {
    SettingsStore& settings = *harness_.settings();
    int v = 0;
    // The spelling picks the stored kind: true is saved as a bool and 1 as an integer, and a dump
    // prints them differently.
    if (w[2] == "true" || w[2] == "false")
        settings.setBool(w[1], w[2] == "true");
    else if (parseInt(w[2], v))
        settings.setInt(w[1], v);
    else
        return bad(error, "setting value must be true, false or an integer, not '" + w[2] + "'");
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runBoard(const Words& w, LineError& error) {
    int row = 0;
    if (!parseInt(w[1], row) || row < 0 || row > 9) return bad(error, "board row must be 0 to 9, not '" + w[1] + "'");
    if (w[2].size() != 8 || w[2].find_first_not_of("0123456789") != std::string::npos)
        return bad(error, "board pattern must be 8 digits, not '" + w[2] + "'");
    SettingsStore& settings = *harness_.settings();
    // Held open across the eight writes, and ends when the function returns.
    SettingsStore::Batch batch(settings);
    // The first digit is column 0. Subtracting '0' turns the character into its number, so '3' is
    // saved as 3.
    for (int c = 0; c < 8; ++c) settings.setInt(rules::savedataKey(row, c), w[2][static_cast<size_t>(c)] - '0');
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runPreview(const Words& w, LineError& error) {
    std::array<int, 8> cells{};
    for (size_t i = 0; i < 8; ++i) {
        int v = 0;
        if (!parseInt(w[i + 1], v) || v < 0 || v > 199) return bad(error, "preview cell must be 0 to 199, not '" + w[i + 1] + "'");
        if (v != 0 && ((v / 10) % 10 < 1 || (v / 10) % 10 > 4 || v % 10 < 1 || v % 10 > 5))
            return bad(error, "preview cell '" + w[i + 1] + "' is not width*10+colour (+100)");
        cells[i] = v;
    }
    rules::RowPattern widths{};
    for (size_t i = 0; i < 8; ++i) widths[i] = (cells[i] / 10) % 10;
    if (!rules::isWellFormedRow(widths)) return bad(error, "preview widths do not form whole blocks");
    scene_->model.preview = cells;
    scene_->showPreview();
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runHost(const Words& w, LineError& error) {
    const std::string& name = w[1];
    const std::string& value = w[2];
    // Handled apart from the rest because its value is a word, while the other names take 0 or 1.
    if (name == "platform") {
        FixedPlatform& platform = *harness_.platform();
        if (value == "android") platform.set(Platform::Android);
        else if (value == "mac") platform.set(Platform::Mac);
        else if (value == "linux") platform.set(Platform::Linux);
        else if (value == "web") platform.set(Platform::Web);
        else return bad(error, "host platform must be android, mac, linux or web");
        return Ok;
    }
    // The value is checked before the name, so an unknown name with the value 2 is reported for
    // its value.
    if (value != "0" && value != "1") return bad(error, "host " + name + " takes 0 or 1");
    const bool on = value == "1";
    ScriptedHost& host = *harness_.host();
    if (name == "rewarded_ready") host.rewardedReady = on;
    else if (name == "interstitial_ready") host.interstitialReady = on;
    else if (name == "reward_earned") host.rewardEarned = on;
    else return bad(error, "unknown host answer '" + name + "'");
    return Ok;
}

// A repeated start is a mistake in the script, so it gives BadLine; a launch that does not succeed
// gives Failure.
ScenarioRunner::Status ScenarioRunner::runStart(const Words&, LineError& error) {
    if (scene_) return bad(error, "'start' was already given");
    std::string why;
    if (start(why)) return Ok;
    error = {Failure, why};
    return Failure;
}

ScenarioRunner::Status ScenarioRunner::runWait(const Words& w, LineError& error) {
    double s = 0;
    // The limit is one day of virtual time, which bounds the frames a single line can ask for.
    if (!parseNumber(w[1], s) || s < 0 || s > 86400) return bad(error, "wait takes seconds from 0 to 86400, not '" + w[1] + "'");
    Director::instance().advance(s);
    return Ok;
}

// Shared by drag and hold, which both have row and column as their first two words. It needs
// scene_ for the geometry. On false the message is set and at is unchanged.
bool ScenarioRunner::cellOf(const Words& w, Vec2& at, LineError& error) const {
    int row = 0, col = 0;
    if (!parseInt(w[1], row) || row < 0 || row > 9) {
        bad(error, "row must be 0 to 9, not '" + w[1] + "'");
        return false;
    }
    if (!parseInt(w[2], col) || col < 0 || col > 7) {
        bad(error, "column must be 0 to 7, not '" + w[2] + "'");
        return false;
    }
    at = scene_->geometry.cellPos[static_cast<size_t>(row)][static_cast<size_t>(col)];
    return true;
}

ScenarioRunner::Status ScenarioRunner::runDrag(const Words& w, LineError& error) {
    Vec2 at;
    if (!cellOf(w, at, error)) return BadLine;
    double dx = 0;
    if (!parseNumber(w[3], dx) || std::abs(dx) > 100) return bad(error, "drag distance must be a number of cells, not '" + w[3] + "'");
    fingerDown(at);
    Vec2 previous = at;
    for (const Vec2 next : tools::quarterCellDrag(at, dx)) {
        // The path holds positions but fingerMove() takes a step, so the previous point is
        // subtracted. Positions 10 and 20 to the right of the start give two moves of 10; passing
        // the offsets themselves would end at 30.
        fingerMove(next - previous);
        previous = next;
    }
    fingerUp();
    return Ok;
}

// Leaves the finger down, so that later lines can wait, move it or release it.
ScenarioRunner::Status ScenarioRunner::runHold(const Words& w, LineError& error) {
    Vec2 at;
    if (!cellOf(w, at, error)) return BadLine;
    fingerDown(at);
    return Ok;
}

// Takes plain coordinates rather than a row and column, so it can reach points outside the board.
ScenarioRunner::Status ScenarioRunner::runTouch(const Words& w, LineError& error) {
    double x = 0, y = 0;
    if (!parseNumber(w[1], x) || !parseNumber(w[2], y)) return bad(error, "touch takes two numbers");
    fingerDown(Vec2(static_cast<float>(x), static_cast<float>(y)));
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runMove(const Words& w, LineError& error) {
    // fingerMove() and fingerUp() use the last finger without checking, so an empty list must be
    // refused here and in runRelease().
    if (fingers_.empty()) return bad(error, "'move' needs a finger down ('touch' or 'hold')");
    double dx = 0, dy = 0;
    if (!parseNumber(w[1], dx) || !parseNumber(w[2], dy)) return bad(error, "move takes two numbers");
    fingerMove(Vec2(static_cast<float>(dx), static_cast<float>(dy)));
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runRelease(const Words&, LineError& error) {
    if (fingers_.empty()) return bad(error, "'release' needs a finger down");
    fingerUp();
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runDump(const Words& w, LineError& error) {
    std::set<std::string> fields(w.begin() + 1, w.end());
    for (const std::string& f : fields)
        if (!isDumpField(f)) return bad(error, "dump has no field '" + f + "'");
    dump(fields);
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runTap(const Words& w, LineError& error) {
    Scene* running = Director::instance().getRunningScene();
    // Two lookups give two messages: this one says the name exists nowhere in the scene, the next
    // that no node of that name can be tapped on screen.
    if (!running || !GameScene::findNode(running, w[1])) return bad(error, "no node named '" + w[1] + "' in the running scene");
    Node* node = tools::findTapTarget(running, w[1]);
    if (!node) return bad(error, "no node named '" + w[1] + "' is on screen");
    const Vec2 at = tools::nodeCentre(node);
    // The tap goes through the touch dispatcher at the node's centre instead of calling the node,
    // so the game handles it like a player's touch.
    fingerDown(at);
    fingerUp();
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runBackground(const Words& w, LineError& error) {
    double s = 0;
    if (!parseNumber(w[1], s) || s < 0) return bad(error, "background takes seconds, not '" + w[1] + "'");
    GameApp* app = GameApp::getInstance();
    app->applicationDidEnterBackground();
    // The clock moves between the two calls, so the game finds the time gone when it returns. No
    // frame is stepped here. Fractions round to whole seconds: 1.4 gives 1 and 1.5 gives 2.
    clock_->advance(static_cast<int64_t>(std::llround(s)));
    app->applicationWillEnterForeground();
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runNet(const Words& w, LineError& error) {
    if (w[1] == "down") {
        // Puts the harness's own client back. realHttp_ is kept, so a later "net up" uses the same
        // object again.
        Services::instance().setHttp(harness_.http());
        return Ok;
    }
    if (w[1] != "up") return bad(error, "net takes up or down");
#ifdef __EMSCRIPTEN__
    // The node runner is one synchronous run: no answer from the network could arrive
    // while it runs, so requests fail at once, as they do against an unreachable server.
    if (!realHttp_) realHttp_ = std::make_shared<RecordedHttp>(std::make_shared<RecordingHttp>(), *harness_.http());
#else
    if (!realHttp_) realHttp_ = std::make_shared<RecordedHttp>(std::make_shared<CurlHttpClient>(CurlHttpOptions{.userAgent = GameIdentity::kUserAgent}), *harness_.http());
#endif
    // The wrapper notes each URL in the harness's client before passing it on, so the http field
    // of a dump works the same with the net up or down.
    Services::instance().setHttp(realHttp_);
    return Ok;
}

ScenarioRunner::Status ScenarioRunner::runShot(const Words& w, LineError& error) {
    // Scripts are shared as bug reports: replaying one must not destroy a file of the reader.
    std::string why;
    if (!pngMayGoAt(w[1], why)) return bad(error, "shot: " + why);
    if (writeShot(w[1], error.message)) return Ok;
    error.status = Failure;
    return Failure;
}

// Sets scene_ only at the very end, so on false the runner still counts as not started and why
// holds the reason.
bool ScenarioRunner::start(std::string& why) {
    GameApp* app = GameApp::getInstance();
    // The app is a single shared instance, so state from an earlier launch is cleared before this
    // one.
    app->reset();
    if (!app->applicationDidFinishLaunching(Size(GameApp::kDesignWidth, GameApp::kDesignHeight))) {
        why = "the game cannot start: " + app->launchError();
        return false;
    }
    // The real loading screen, frame by frame, until the play scene is on screen.
    Director& director = Director::instance();
    // Ends when the play scene is running, when a launch error appears, or when the frames run
    // out; the checks after the loop tell these apart. pGameScene alone is not enough, as it can
    // be set while another scene is still on screen.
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
    // Alerts gather here until a JSON dump takes them. The observer captures the runner, so it
    // must not be called after the runner is gone.
    scene_->alertObserver = [this](const std::string& text) { alerts_.push_back(text); };
    return true;
}

// Fingers form a stack with the newest last, and each gets a new id. After two holds, move and
// release act on the second; once that is released they act on the first.
void ScenarioRunner::fingerDown(Vec2 at) {
    const int id = nextTouchId_++;
    fingers_.push_back({id, at});
    Director::instance().touchDispatcher().touchBegan(id, at);
}

void ScenarioRunner::fingerMove(Vec2 delta) {
    Finger& f = fingers_.back();
    // The position is kept up to date because the dispatcher wants where the finger is now, not
    // how far it moved, and fingerUp() sends the last one.
    f.at = f.at + delta;
    Director::instance().touchDispatcher().touchMoved(f.id, f.at);
}

void ScenarioRunner::fingerUp() {
    // A copy, because pop_back() destroys the element. It is removed before the dispatcher is
    // told, so the list is already right while the game reacts.
    const Finger f = fingers_.back();
    fingers_.pop_back();
    Director::instance().touchDispatcher().touchEnded(f.id, f.at);
}
