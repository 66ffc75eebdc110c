// The logging client: usage records to the logging server and two reachability probes at
// launch, each one fire-and-forget HTTP GET request, and a finished game's score with its
// replay, one fire-and-forget form POST.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math.h"
#include "engine/services.h"

class NetLogTool {
public:
    // Created on first use (after the view exists) and never destroyed.
    static NetLogTool* getInstance();
    // The next getInstance() builds a fresh instance that reads the view, the host and the
    // settings again; for tests and tools that start over within one process. The old one
    // stays alive, so answers still on their way find it.
    static void resetInstance();

    // Launch: the probes, then the Device record, then the Game time record.
    void init();
    void checkNetWork();
    void logVirtualDevidceID();
    // resetOpenTime: this run of the app starts now.
    void updateLogGameTime(bool resetOpenTime);
    void interstitialShowed();
    void rewardedShowed();
    void interstitialClicked();
    void rewardedClicked();
    // gameSeconds: the game's length in whole seconds.
    void logDie(int score, int gameSeconds);
    // A finished game's claim: POST /scores with replay=CODE&score=N&name= (the game has no
    // player name). Nothing without a logging server or without a replay code.
    void sendScore(const std::string& replayCode, int score);
    bool isNetOpen() const { return firstProbeOk || secondProbeOk; }
    void doGet(const std::string& url);
    void doGet(const std::string& url, engine::HttpClient::Handler handler);

    // The settings in force for this instance: the build's values unless the environment
    // (TESSARY_LOG_SERVER, TESSARY_PROBE_URL1, TESSARY_PROBE_URL2) set them. Empty is off; a
    // probe set as a path ("/") is that page of the logging server (off without one).
    const std::string& logServerBase() const { return logServerBase_; }
    const std::string& probeUrl1() const { return probeUrl1_; }
    const std::string& probeUrl2() const { return probeUrl2_; }

    static constexpr int kAppType = 22;
    static constexpr int kInterstitialAd = 1;
    static constexpr int kRewardedAd = 2;
    static constexpr double kRequestTimeoutSeconds = 10;

    engine::Size frameSize;       // screen pixels, read at construction
    std::string virtualDeviceId;  // as the host returned it
    int systemType = 1;
    int64_t openTime = 0;         // wall-clock seconds at the start of this run
    bool firstProbeOk = false;
    bool secondProbeOk = false;

private:
    NetLogTool();
    void probe(int number, const std::string& url, bool* flag);
    void sendAdRecord(const char* path, int adType);
    void sendRecord(const std::string& pathAndQuery);

    std::string logServerBase_;
    std::string probeUrl1_;
    std::string probeUrl2_;
};
