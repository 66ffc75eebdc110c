// Runs a scenario script against the real game, headless, under virtual time.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apps/common/headless_harness.h"
#include "engine/math.h"
#include "engine/recording_services.h"
#include "engine/ref.h"
#include "engine/wall_clock.h"

class GameScene;

// The runner's clocks follow virtual time: every frame run moves them 1/60 s, and advance()
// (the background command) moves them more; the monotonic one the same way, so durations
// are as exact as the wall-clock times.
class FrameWallClock : public engine::ManualWallClock {
public:
    using ManualWallClock::ManualWallClock;
    int64_t nowSeconds() const override;
    int64_t monotonicSeconds() const override;
    engine::CalendarDate localDate() const override;
};

// With the network up, requests go out through the real client and are still listed.
class RecordedHttp : public engine::HttpClient {
public:
    RecordedHttp(std::shared_ptr<engine::HttpClient> real, engine::RecordingHttp& record) : real_(std::move(real)), record_(record) {}
    void get(const std::string& url, Handler handler, double timeoutSeconds) override;
    void postForm(const std::string& url, const std::string& formBody, Handler handler, double timeoutSeconds) override;

private:
    std::shared_ptr<engine::HttpClient> real_;
    engine::RecordingHttp& record_;
};

class ScenarioRunner {
public:
    // Exit statuses: 0 ran to the end, 2 a bad line or a command that cannot run now, 1 any
    // other failure.
    enum Status { Ok = 0, Failure = 1, BadLine = 2 };

    // The settings live in dataDir.
    ScenarioRunner(std::string dataDir, std::ostream& out, std::ostream& err);
    // Dumps as a picture of the board for people, instead of JSON.
    void setPretty(bool on) { pretty_ = on; }
    ~ScenarioRunner();
    // False when the runner cannot run at all (its data folder belongs to a running game);
    // error() says why.
    bool ready() const { return harness_.ready(); }
    const std::string& error() const { return harness_.error(); }
    Status run(std::istream& input);
    // --replay: the code played back from its start to its last action in the real scene,
    // then one line saying so and one dump of every field. A refused code, or one the scene
    // could not play to its end, is one line on the error stream and Failure.
    Status runReplay(const std::string& code);

private:
    using Words = std::vector<std::string>;
    // Settings in dataDir, Android, the frame clock, the log and host calls kept for dumps.
    tools::HeadlessHarness::Options harnessOptions(std::string dataDir);
    struct LineError {
        Status status;
        std::string message;
    };
    // A script command: its name, how many words follow it (kAnyCount: any number), the usage
    // shown when that is wrong, whether the game must have started, and what it does.
    struct Command {
        static constexpr size_t kAnyCount = static_cast<size_t>(-1);
        const char* name;
        size_t arguments;
        const char* usage;
        bool needsStart;
        Status (ScenarioRunner::*handler)(const Words& words, LineError& error);
    };
    static const Command kCommands[];
    Status execute(const Words& words, LineError& error);
    // A bad line: the message kept, the status returned.
    static Status bad(LineError& error, std::string message);

    Status runSetting(const Words& w, LineError& error);
    Status runBoard(const Words& w, LineError& error);
    Status runPreview(const Words& w, LineError& error);
    Status runHost(const Words& w, LineError& error);
    Status runStart(const Words& w, LineError& error);
    // `replay CODE`: the launch, with the viewer playing CODE in place of the player's game.
    Status runReplayCommand(const Words& w, LineError& error);
    // Opens the viewer on the code and launches; false with the reason (a refusal is one).
    bool startReplay(const std::string& code, std::string& why);
    Status runWait(const Words& w, LineError& error);
    Status runDrag(const Words& w, LineError& error);
    Status runHold(const Words& w, LineError& error);
    Status runTouch(const Words& w, LineError& error);
    Status runMove(const Words& w, LineError& error);
    Status runRelease(const Words& w, LineError& error);
    Status runDump(const Words& w, LineError& error);
    Status runTap(const Words& w, LineError& error);
    Status runBackground(const Words& w, LineError& error);
    Status runNet(const Words& w, LineError& error);
    Status runShot(const Words& w, LineError& error);
    // The cell named by words 1 and 2, or false with the reason.
    bool cellOf(const Words& w, engine::Vec2& at, LineError& error) const;

    // The launch as on a phone; false with the reason when the game cannot start.
    bool start(std::string& why);
    // The loading screen takes 21 frames; far more than that means it is stuck.
    static constexpr int kMaxLoadingFrames = 600;
    static bool isDumpField(const std::string& name);
    void dump(const std::set<std::string>& fields);
    void dumpPretty();
    void fingerDown(engine::Vec2 at);
    void fingerMove(engine::Vec2 delta);
    void fingerUp();

    std::ostream& out_;
    std::ostream& err_;
    std::shared_ptr<RecordedHttp> realHttp_;
    std::shared_ptr<FrameWallClock> clock_;
    engine::Ref<GameScene> scene_;
    std::vector<std::string> hostCalls_;
    std::vector<std::string> logLines_;
    std::vector<std::string> alerts_;
    struct Finger {
        int id;
        engine::Vec2 at;
    };
    std::vector<Finger> fingers_;
    int nextTouchId_ = 0;
    bool pretty_ = false;
    int dumps_ = 0;
    // Last, so that it goes first: the scene it ends may still log into the lists above.
    tools::HeadlessHarness harness_;
};
