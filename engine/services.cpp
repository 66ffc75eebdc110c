// Service registry and the recording doubles.
#include "engine/recording_services.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/settings_store.h"

namespace engine {

// Names platforms, hands out the process's services and implements the doubles that record calls.
// Each service getter makes a default on first use when none is set, so callers always get a
// working object without any setup. The doubles log calls to plain string lists through
// appendKept, which bounds their length, and a taken mark beside each list lets the take methods
// return just what is new since the last take. The HTTP double answers every handler with a
// failure, posted to the main thread.
const char* platformName(Platform p) {
    switch (p) {
        case Platform::Android: return "android";
        case Platform::IOS: return "ios";
        case Platform::Mac: return "mac";
        case Platform::Linux: return "linux";
        case Platform::Windows: return "windows";
        case Platform::Web: return "web";
    }
    // There is no default case, so the compiler can warn of an enumerator left out; a value
    // outside the enum ends up here.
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

SettingsStore& Services::settings() {
    if (!settings_) settings_ = std::make_shared<SettingsStore>(SettingsStore::inMemory());
    return *settings_;
}

// The next getter call makes a fresh default. A reference from an earlier call dangles unless
// something else shares ownership of the service.
void Services::reset() {
    audio_.reset();
    http_.reset();
    platform_.reset();
    url_.reset();
    settings_.reset();
}

void appendKept(std::vector<std::string>& list, size_t& taken, std::string entry, size_t kept) {
    list.push_back(std::move(entry));
    if (list.size() <= kept) return;
    // Trims to the newest half, so the costly erase at the front is rare: with kept = 100, the
    // 101st entry drops 51 and leaves 50.
    const size_t dropped = list.size() - kept / 2;
    list.erase(list.begin(), list.begin() + static_cast<long>(dropped));
    // The mark moves with the entries: after dropping 51, a mark of 60 becomes 9 and a mark of 20
    // becomes 0.
    taken = taken > dropped ? taken - dropped : 0;
}

unsigned RecordingAudio::playEffect(const std::string& path, bool, float, float, float) {
    appendKept(effects, effectsTaken_, path, kKept);
    return nextId_++;
}

void RecordingAudio::stopEffect(unsigned id) { appendKept(stoppedEffects, stoppedTaken_, std::to_string(id), kKept); }
void RecordingAudio::stopAllEffects() { appendKept(stoppedEffects, stoppedTaken_, "all", kKept); }
void RecordingAudio::preloadEffect(const std::string& path) { preloaded.push_back(path); }

void RecordingAudio::playMusic(const std::string& path, bool) {
    appendKept(music, musicTaken_, "play " + path, kKept);
    musicPlaying_ = true;
}

void RecordingAudio::stopMusic(bool) {
    appendKept(music, musicTaken_, "stop", kKept);
    musicPlaying_ = false;
}

void RecordingAudio::preloadMusic(const std::string& path) { preloaded.push_back(path); }

std::vector<std::string> RecordingAudio::takeEffects() {
    // A mark beyond the end would make the range below invalid. Once the list has been cleared,
    // the mark falls to 0 and later entries are returned as new.
    effectsTaken_ = std::min(effectsTaken_, effects.size());  // a test may have cleared the list
    std::vector<std::string> out(effects.begin() + static_cast<long>(effectsTaken_), effects.end());
    effectsTaken_ = effects.size();
    return out;
}

std::vector<std::string> RecordingAudio::takeMusic() {
    musicTaken_ = std::min(musicTaken_, music.size());
    std::vector<std::string> out(music.begin() + static_cast<long>(musicTaken_), music.end());
    musicTaken_ = music.size();
    return out;
}

namespace {

void answerRecordedOnly(const HttpClient::Handler& handler) {
    if (!handler) return;
    Director::instance().postToMainThread([handler] {
        HttpResponse failed;
        failed.error = "network down: request recorded, not sent";
        handler(failed);
    });
}

}  // namespace

void RecordingHttp::get(const std::string& url, Handler handler, double) {
    appendKept(urls, taken_, url, RecordingAudio::kKept);
    answerRecordedOnly(handler);
}

void RecordingHttp::postForm(const std::string& url, const std::string& formBody, Handler handler, double) {
    appendKept(urls, taken_, postEntry(url, formBody), RecordingAudio::kKept);
    answerRecordedOnly(handler);
}

std::string RecordingHttp::postEntry(const std::string& url, const std::string& formBody) {
    return "POST " + url + " " + formBody;
}

std::vector<std::string> RecordingHttp::takeUrls() {
    taken_ = std::min(taken_, urls.size());
    std::vector<std::string> out(urls.begin() + static_cast<long>(taken_), urls.end());
    taken_ = urls.size();
    return out;
}

}  // namespace engine
