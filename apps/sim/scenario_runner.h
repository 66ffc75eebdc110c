// Runs a scenario script against the real game, headless, under virtual time.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/recording_services.h"
#include "engine/ref.h"

class GameScene;
class ScriptedHost;
namespace engine {
class RecordingAudio;
class RecordingHttp;
class FixedPlatform;
class ManualWallClock;
class SettingsStore;
}  // namespace engine

// With the network up, requests go out through the real client and are still listed.
class RecordedHttp : public engine::HttpClient {
public:
    RecordedHttp(std::shared_ptr<engine::HttpClient> real, engine::RecordingHttp& record) : real_(std::move(real)), record_(record) {}
    void get(const std::string& url, Handler handler, double timeoutSeconds) override;

private:
    std::shared_ptr<engine::HttpClient> real_;
    engine::RecordingHttp& record_;
};

class ScenarioRunner {
public:
    // Exit statuses: 0 ran to the end, 2 a bad line or a command that cannot run now, 1 any
    // other failure.
    enum Status { Ok = 0, Failure = 1, BadLine = 2 };

    ScenarioRunner(std::string dataDir, std::ostream& out, std::ostream& err);
    // Dumps as a picture of the board for people, instead of JSON.
    void setPretty(bool on) { pretty_ = on; }
    ~ScenarioRunner();
    Status run(std::istream& input);

private:
    struct LineError {
        Status status;
        std::string message;
    };
    Status execute(const std::vector<std::string>& words, LineError& error);
    bool requireStarted(const std::string& command, LineError& error) const;
    void start();
    void dump(const std::set<std::string>& fields);
    void dumpPretty();
    engine::Vec2 cellCentre(int row, int col) const;
    void fingerDown(engine::Vec2 at);
    void fingerMove(engine::Vec2 delta);
    void fingerUp();

    std::ostream& out_;
    std::ostream& err_;
    std::shared_ptr<engine::SettingsStore> settings_;
    std::shared_ptr<engine::RecordingAudio> audio_;
    std::shared_ptr<engine::RecordingHttp> http_;
    std::shared_ptr<RecordedHttp> realHttp_;
    std::shared_ptr<engine::FixedPlatform> platform_;
    std::shared_ptr<engine::ManualWallClock> clock_;
    std::shared_ptr<ScriptedHost> host_;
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
};
