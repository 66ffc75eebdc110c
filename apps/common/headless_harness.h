// The game's services wired for a run without a window, a speaker or a network: content from
// the checkout, pictures decoded only when drawn, settings in a folder of the run's own,
// recording audio and HTTP, a fixed platform, a scripted host, the caller's clock and log
// sink; all undone when the harness goes. The bot, the scenario runner and the scene tests
// each hold one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/common/temporary_folder.h"
#include "engine/log.h"
#include "engine/data_folder_lock.h"
#include "engine/recording_services.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"
#include "host/ScriptedHost.h"

namespace tools {

class HeadlessHarness {
public:
    struct Options {
        // The settings folder; empty: a temporary one of this name, removed with the harness.
        std::string dataDir;
        std::string temporaryName = "tessary";
        engine::Platform platform = engine::Platform::Linux;
        std::shared_ptr<ScriptedHost> host;        // null: a plain ScriptedHost
        std::shared_ptr<engine::WallClock> clock;  // null: the system clock
        engine::LogSink logSink;                   // null: the log's own output
        std::function<void(const std::string&)> hostCallRecorder;
        // How the settings file is written; null: as the game writes it (a synced temporary
        // renamed over the file). A tool whose settings live for one run can keep them off
        // the disk: a synced write every turn at rest would be most of its time.
        engine::SettingsStore::FileWriter settingsWriter;
    };

    explicit HeadlessHarness(Options options);
    HeadlessHarness(const HeadlessHarness&) = delete;
    HeadlessHarness& operator=(const HeadlessHarness&) = delete;
    // Ends the running scene and puts every service back as the process found it. Whatever
    // the sinks write to must outlive the harness: ending the scene may still log.
    ~HeadlessHarness();

    // False when the temporary folder could not be made, or another process runs the game
    // with the given folder (its lock is taken); error() says why. Nothing else is set up then.
    bool ready() const { return settings_ != nullptr; }
    const std::string& error() const { return error_; }

    const std::string& dataDir() const { return dataDir_; }
    const std::shared_ptr<engine::SettingsStore>& settings() const { return settings_; }
    const std::shared_ptr<engine::RecordingAudio>& audio() const { return audio_; }
    const std::shared_ptr<engine::RecordingHttp>& http() const { return http_; }
    const std::shared_ptr<engine::FixedPlatform>& platform() const { return platform_; }
    const std::shared_ptr<ScriptedHost>& host() const { return host_; }

private:
    TemporaryFolder temporary_;
    std::optional<engine::DataFolderLock> lock_;
    std::string error_;
    std::string dataDir_;
    std::shared_ptr<engine::SettingsStore> settings_;
    std::shared_ptr<engine::RecordingAudio> audio_;
    std::shared_ptr<engine::RecordingHttp> http_;
    std::shared_ptr<engine::FixedPlatform> platform_;
    std::shared_ptr<ScriptedHost> host_;
};

}  // namespace tools
