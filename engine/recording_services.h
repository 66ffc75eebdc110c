// Recording doubles of the platform services, for tests and the headless runner: they do
// nothing real and remember every call in order.
#pragma once

#include <string>
#include <vector>

#include "engine/services.h"

namespace engine {

class RecordingAudio : public AudioService {
public:
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool keepLoaded) override;
    void preloadMusic(const std::string& path) override;
    bool isMusicPlaying() const override { return musicPlaying_; }

    // The recorders keep at most this many entries of each list (a bot plays for hours): past
    // it the oldest half goes, taken or not.
    static constexpr size_t kKept = 4096;

    // Effects started, by path, in order.
    std::vector<std::string> effects;
    // "play PATH", "stop", "stop-effect ID", in order.
    std::vector<std::string> music;
    std::vector<std::string> stoppedEffects;
    std::vector<std::string> preloaded;
    // Effects started since the last call, and the same for music events.
    std::vector<std::string> takeEffects();
    std::vector<std::string> takeMusic();

private:
    unsigned nextId_ = 1;
    bool musicPlaying_ = false;
    size_t effectsTaken_ = 0, musicTaken_ = 0, stoppedTaken_ = 0;
};

// Appends to a recorder's list, keeping at most `kept` entries; `taken` (how many of the
// list a reader has already seen) follows the entries that are dropped.
void appendKept(std::vector<std::string>& list, size_t& taken, std::string entry, size_t kept);

// Answers every request as failed (status 0) on the main thread, without leaving the process.
class RecordingHttp : public HttpClient {
public:
    void get(const std::string& url, Handler handler, double timeoutSeconds) override;
    void postForm(const std::string& url, const std::string& formBody, Handler handler, double timeoutSeconds) override;
    // How a request is listed: a GET by its address, a POST as "POST URL BODY" (a form body
    // has no spaces, so the line splits back unambiguously).
    static std::string postEntry(const std::string& url, const std::string& formBody);
    // Every request in order, as listed above.
    std::vector<std::string> urls;
    std::vector<std::string> takeUrls();

private:
    size_t taken_ = 0;
};

class FixedPlatform : public PlatformQuery {
public:
    explicit FixedPlatform(Platform p = Platform::Linux) : p_(p) {}
    Platform platform() const override { return p_; }
    void set(Platform p) { p_ = p; }

private:
    Platform p_;
};

class RecordingUrlOpener : public UrlOpener {
public:
    bool openUrl(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;
};

}  // namespace engine
