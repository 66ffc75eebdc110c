#include "apps/common/headless_harness.h"

#include <cerrno>
#include <cstring>

#include "Classes/GameIdentity.h"
#include "Classes/HostBridge.h"
#include "apps/common/content_root.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/services.h"

namespace tools {

HeadlessHarness::HeadlessHarness(Options options) : dataDir_(std::move(options.dataDir)) {
    if (dataDir_.empty()) {
        if (!temporary_.make(options.temporaryName)) {
            error_ = std::string("no temporary folder: ") + std::strerror(errno);
            return;
        }
        dataDir_ = temporary_.path();
    }
    // One process per data folder, as the apps keep it: a runner on the folder of a running
    // game would put its own values back over the game's.
    lock_.emplace(dataDir_);
    if (lock_->state() == engine::DataFolderLock::State::Busy) {
        error_ = engine::DataFolderLock::busyLine(dataDir_);
        return;
    }
    engine::FileUtils::instance().setRoot(contentRoot());
    // Nothing headless draws but a screenshot, which decodes what it draws.
    engine::TextureCache::instance().setDecodeOnFirstUse(true);
    engine::Director::instance().reset();
    engine::Services& services = engine::Services::instance();
    services.reset();
    settings_ = options.settingsWriter
                    ? std::make_shared<engine::SettingsStore>(dataDir_, GameIdentity::kAppName, engine::SettingsStore::readFile, options.settingsWriter)
                    : std::make_shared<engine::SettingsStore>(dataDir_, GameIdentity::kAppName);
    audio_ = std::make_shared<engine::RecordingAudio>();
    http_ = std::make_shared<engine::RecordingHttp>();
    platform_ = std::make_shared<engine::FixedPlatform>(options.platform);
    services.setSettings(settings_);
    services.setAudio(audio_);
    services.setHttp(http_);
    services.setPlatform(platform_);
    if (options.clock) engine::setWallClock(std::move(options.clock));
    host_ = options.host ? std::move(options.host) : std::make_shared<ScriptedHost>();
    setHost(host_);
    if (options.hostCallRecorder) setHostCallRecorder(std::move(options.hostCallRecorder));
    if (options.logSink) engine::setLogSink(std::move(options.logSink));
}

HeadlessHarness::~HeadlessHarness() {
    if (!ready()) return;
    // The scene ends first, while its services, host and clock are still in place.
    engine::Director::instance().reset();
    engine::setLogSink(nullptr);
    setHostCallRecorder(nullptr);
    setHost(nullptr);
    engine::setWallClock(nullptr);
    // Flush while the folder still exists: temporary_ is destroyed only after this body ends.
    settings_->flush();
    engine::Services::instance().reset();
    settings_.reset();
    engine::FileUtils::instance().setRoot("");
    engine::TextureCache::instance().setDecodeOnFirstUse(false);
}

}  // namespace tools
