// The logging client: usage records sent to the logging server. This is its entry for the
// host's ad callbacks; the records themselves are built on top of it.
#pragma once

class NetLogTool {
public:
    static NetLogTool* getInstance();
    void interstitialShowed() {}
    void interstitialClicked() {}
    void rewardedShowed() {}
    void rewardedClicked() {}

private:
    NetLogTool() = default;
};
