// Service registry and the recording doubles.
#include "engine/recording_services.h"

#include "engine/director.h"

namespace engine {

const char* platformName(Platform p) {
    switch (p) {
        case Platform::Android: return "android";
        case Platform::IOS: return "ios";
        case Platform::Mac: return "mac";
        case Platform::Linux: return "linux";
        case Platform::Windows: return "windows";
        case Platform::Web: return "web";
    }
    return "unknown";
}

Services& Services::instance() {
    static Services* services = new Services();  // lives for the process
    return *services;
}

AudioService& Services::audio() {
    if (!audio_) audio_ = std::make_shared<RecordingAudio>();
    return *audio_;
}

HttpClient& Services::http() {
    if (!http_) http_ = std::make_shared<RecordingHttp>();
    return *http_;
}

PlatformQuery& Services::platform() {
    if (!platform_) platform_ = std::make_shared<FixedPlatform>();
    return *platform_;
}

UrlOpener& Services::urlOpener() {
    if (!url_) url_ = std::make_shared<RecordingUrlOpener>();
    return *url_;
}

void Services::reset() {
    audio_.reset();
    http_.reset();
    platform_.reset();
    url_.reset();
    settings_.reset();
}

unsigned RecordingAudio::playEffect(const std::string& path, bool, float, float, float) {
    effects.push_back(path);
    return nextId_++;
}

void RecordingAudio::stopEffect(unsigned id) { stoppedEffects.push_back(std::to_string(id)); }
void RecordingAudio::stopAllEffects() { stoppedEffects.push_back("all"); }
void RecordingAudio::preloadEffect(const std::string& path) { preloaded.push_back(path); }

void RecordingAudio::playMusic(const std::string& path, bool) {
    music.push_back("play " + path);
    musicPlaying_ = true;
}

void RecordingAudio::stopMusic(bool) {
    music.push_back("stop");
    musicPlaying_ = false;
}

void RecordingAudio::preloadMusic(const std::string& path) { preloaded.push_back(path); }

std::vector<std::string> RecordingAudio::takeEffects() {
    std::vector<std::string> out(effects.begin() + static_cast<long>(effectsTaken_), effects.end());
    effectsTaken_ = effects.size();
    return out;
}

std::vector<std::string> RecordingAudio::takeMusic() {
    std::vector<std::string> out(music.begin() + static_cast<long>(musicTaken_), music.end());
    musicTaken_ = music.size();
    return out;
}

void RecordingHttp::get(const std::string& url, Handler handler, double) {
    urls.push_back(url);
    if (!handler) return;
    Director::instance().postToMainThread([handler, url] {
        HttpResponse failed;
        failed.error = "network down: request recorded, not sent";
        handler(failed);
    });
}

std::vector<std::string> RecordingHttp::takeUrls() {
    std::vector<std::string> out(urls.begin() + static_cast<long>(taken_), urls.end());
    taken_ = urls.size();
    return out;
}

}  // namespace engine
