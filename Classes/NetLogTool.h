// The logging client: usage records sent to the logging server as HTTP GET requests.
#pragma once

class NetLogTool {
public:
    static NetLogTool* getInstance();
    void init() {}
    void interstitialShowed() {}
    void interstitialClicked() {}
    void rewardedShowed() {}
    void rewardedClicked() {}
    void logDie(int score, int gameSeconds) {
        (void)score;
        (void)gameSeconds;
    }

private:
    NetLogTool() = default;
};
