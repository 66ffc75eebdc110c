// The logging client: builds each record's address from its fixed keys and hands it to the
// engine's HTTP client; answers are read only by the two probes.
#include "Classes/NetLogTool.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Classes/HostBridge.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/net/url_text.h"
#include "engine/wall_clock.h"

// TESSARY_LOG_SERVER_BASE, TESSARY_PROBE_URL1 and TESSARY_PROBE_URL2 are build settings
// (cmake/settings.cmake).

using engine::percentEncode;

namespace {

NetLogTool*& current() {
    static NetLogTool* instance = nullptr;
    return instance;
}

// Reachable from a static, so leak checkers do not count retired instances.
std::vector<NetLogTool*>& retired() {
    static auto* list = new std::vector<NetLogTool*>();
    return *list;
}

// Set but empty is a choice (off), so only an unset variable falls back to the build.
std::string settingOr(const char* variable, const char* built) {
    const char* value = std::getenv(variable);
    return value ? value : built;
}

// A trailing slash would double the one every record path starts with.
std::string withoutTrailingSlashes(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// A probe given as a path ("/") is a page of the logging server, so a player who set nothing
// asks no one else; with no logging server it is off.
std::string probeAddress(const std::string& setting, const std::string& logServerBase) {
    if (setting.empty() || setting[0] != '/') return setting;
    return logServerBase.empty() ? std::string() : logServerBase + setting;
}

// The bridge hands out malloc'd copies (or null); this owns and frees them.
std::string takeHostCopy(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

std::string versionName() {
    const char* v = getAppVersionId();
    return v ? v : "";
}

// "%g": six significant digits, no trailing zeros (1080 -> "1080").
std::string floatText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

std::string appType() { return std::to_string(NetLogTool::kAppType); }

}  // namespace

NetLogTool* NetLogTool::getInstance() {
    if (!current()) current() = new NetLogTool();
    return current();
}

void NetLogTool::resetInstance() {
    if (current()) retired().push_back(current());
    current() = nullptr;
}

NetLogTool::NetLogTool()
    : frameSize(engine::Director::instance().view().getFrameSize()),
      virtualDeviceId(takeHostCopy(getDeviceId())),
      openTime(engine::wallClock().nowSeconds()),
      logServerBase_(withoutTrailingSlashes(settingOr("TESSARY_LOG_SERVER", TESSARY_LOG_SERVER_BASE))),
      probeUrl1_(probeAddress(settingOr("TESSARY_PROBE_URL1", TESSARY_PROBE_URL1), logServerBase_)),
      probeUrl2_(probeAddress(settingOr("TESSARY_PROBE_URL2", TESSARY_PROBE_URL2), logServerBase_)) {
    if (logServerBase_.empty()) engine::log("NetLogTool: no logging server set: usage records are off for this run");
}

void NetLogTool::init() {
    checkNetWork();
    logVirtualDevidceID();
    updateLogGameTime(true);
}

void NetLogTool::checkNetWork() {
    // Both leave before either answer: the handlers only run in a later frame.
    probe(1, probeUrl1_, &firstProbeOk);
    probe(2, probeUrl2_, &secondProbeOk);
}

void NetLogTool::probe(int number, const std::string& url, bool* flag) {
    if (url.empty()) {
        engine::log("NetLogTool: probe %d skipped: no address set", number);
        return;
    }
    doGet(url, [number, url, flag](const engine::HttpResponse& r) {
        *flag = r.ok;
        if (r.ok)
            engine::log("NetLogTool: probe %d %s reachable (status %d)", number, url.c_str(), r.status);
        else
            engine::log("NetLogTool: probe %d %s not reachable (status %d: %s)", number, url.c_str(), r.status,
                        r.error.c_str());
    });
}

void NetLogTool::logVirtualDevidceID() {
    if (logServerBase_.empty()) return;
    const std::string idfa = takeHostCopy(getIdfa());
    sendRecord("/Device.php?virtual_device_id=" + percentEncode(virtualDeviceId) +
               "&system_type=" + std::to_string(systemType) + "&frame_width=" + floatText(frameSize.width) +
               "&frame_height=" + floatText(frameSize.height) + "&idfa=" + percentEncode(idfa) + "&app_type=" + appType());
}

void NetLogTool::updateLogGameTime(bool resetOpenTime) {
    // One reading, so a reset open time equals the update time exactly.
    const int64_t now = engine::wallClock().nowSeconds();
    if (resetOpenTime) openTime = now;
    if (logServerBase_.empty()) return;
    sendRecord("/GameTimeLog.php?virtual_device_id=" + percentEncode(virtualDeviceId) + "&app_type=" + appType() +
               "&open_time=" + std::to_string(openTime) + "&update_time=" + std::to_string(now) +
               "&version=" + percentEncode(versionName()));
}

void NetLogTool::interstitialShowed() {
    engine::log("NetLogTool::interstitialShowed()...");
    sendAdRecord("/app/AdShow.php", kInterstitialAd);
}

void NetLogTool::rewardedShowed() {
    engine::log("NetLogTool::rewardedShowed()...");
    sendAdRecord("/app/AdShow.php", kRewardedAd);
}

void NetLogTool::interstitialClicked() {
    engine::log("NetLogTool::interstitialClicked()...");
    sendAdRecord("/app/AdClick.php", kInterstitialAd);
}

void NetLogTool::rewardedClicked() {
    engine::log("NetLogTool::rewardedClicked()...");
    sendAdRecord("/app/AdClick.php", kRewardedAd);
}

void NetLogTool::sendAdRecord(const char* path, int adType) {
    if (logServerBase_.empty()) return;
    sendRecord(std::string(path) + "?app_type=" + appType() + "&virtual_device_id=" + percentEncode(virtualDeviceId) +
               "&version=" + percentEncode(versionName()) + "&ad_type=" + std::to_string(adType));
}

void NetLogTool::logDie(int score, int gameSeconds) {
    if (logServerBase_.empty()) return;
    sendRecord("/DieLog.php?virtual_device_id=" + percentEncode(virtualDeviceId) + "&app_type=" + appType() +
               "&die_score=" + std::to_string(score) + "&open_time=" + std::to_string(openTime) +
               "&version=" + percentEncode(versionName()) + "&round_time=" + std::to_string(gameSeconds));
}

void NetLogTool::sendScore(const std::string& replayCode, int score) {
    if (logServerBase_.empty() || replayCode.empty()) return;
    const std::string body = "replay=" + percentEncode(replayCode) + "&score=" + std::to_string(score) + "&name=";
    engine::Services::instance().http().postForm(logServerBase_ + "/scores", body, [](const engine::HttpResponse&) {},
                                                 kRequestTimeoutSeconds);
}

void NetLogTool::sendRecord(const std::string& pathAndQuery) { doGet(logServerBase_ + pathAndQuery); }

void NetLogTool::doGet(const std::string& url) { doGet(url, nullptr); }

void NetLogTool::doGet(const std::string& url, engine::HttpClient::Handler handler) {
    if (!handler) handler = [](const engine::HttpResponse&) {};
    engine::Services::instance().http().get(url, std::move(handler), kRequestTimeoutSeconds);
}
