// Contracts of the platform services (audio, HTTP, platform query, opening addresses) and
// the one place where the app chooses their backends. Unset services fall back to quiet
// recording doubles (settings: a store kept in memory only), so nothing ever calls through
// a null pointer.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class AudioService {
public:
    virtual ~AudioService() = default;
    // Returns an id for stopEffect; 0 when nothing plays.
    virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0, float gain = 1) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    // One music track at a time.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    // keepLoaded: the track stays in memory so a later play starts at once.
    virtual void stopMusic(bool keepLoaded) = 0;
    virtual void preloadMusic(const std::string& path) = 0;
    virtual bool isMusicPlaying() const = 0;
};

struct HttpResponse {
    bool ok = false;  // a status line arrived and it was 2xx
    int status = 0;   // 0 when no answer came (timeout, refused, recorded only)
    std::string body;
    std::string error;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    using Handler = std::function<void(const HttpResponse&)>;
    // Never blocks; the handler runs later on the main thread (through the director's queue).
    virtual void get(const std::string& url, Handler handler, double timeoutSeconds = 10) = 0;
    // A POST of a form: `formBody` goes as it is (its values already percent-encoded) with
    // the content type application/x-www-form-urlencoded. Never blocks; answered as get().
    virtual void postForm(const std::string& url, const std::string& formBody, Handler handler,
                          double timeoutSeconds = 10) = 0;
};

enum class Platform { Android, IOS, Mac, Linux, Windows, Web };
const char* platformName(Platform p);

class PlatformQuery {
public:
    virtual ~PlatformQuery() = default;
    virtual Platform platform() const = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens the address outside the app; false when it could not be handed on.
    virtual bool openUrl(const std::string& url) = 0;
};

class SettingsStore;

// The backends in use. Apps set them once at start; tests set recording doubles.
class Services {
public:
    static Services& instance();
    AudioService& audio();
    HttpClient& http();
    PlatformQuery& platform();
    UrlOpener& urlOpener();
    // In memory only until the app opens its data folder.
    SettingsStore& settings();

    void setAudio(std::shared_ptr<AudioService> s) { audio_ = std::move(s); }
    void setHttp(std::shared_ptr<HttpClient> s) { http_ = std::move(s); }
    void setPlatform(std::shared_ptr<PlatformQuery> s) { platform_ = std::move(s); }
    void setUrlOpener(std::shared_ptr<UrlOpener> s) { url_ = std::move(s); }
    void setSettings(std::shared_ptr<SettingsStore> s) { settings_ = std::move(s); }
    // The backends themselves, for a caller that puts others in their place for a while and
    // then these back.
    std::shared_ptr<HttpClient> sharedHttp() const { return http_; }
    std::shared_ptr<SettingsStore> sharedSettings() const { return settings_; }
    void reset();

private:
    std::shared_ptr<AudioService> audio_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<PlatformQuery> platform_;
    std::shared_ptr<UrlOpener> url_;
    std::shared_ptr<SettingsStore> settings_;
};

}  // namespace engine
