// The desktop's host: the simulated ads, banner, leaderboard list and toast both hosts show
// (host/SimulatedHost), with the leaderboard and a random device id kept in the data folder,
// and sharing to the clipboard.
#pragma once

#include <functional>
#include <string>

#include "host/SimulatedHost.h"

class DesktopHost : public SimulatedHost {
public:
    struct Options : SimulatedHost::Options {
        std::string dataDir;  // holds "device-id" and "leaderboard.txt"
        // Where shared text goes (the system clipboard in the window).
        std::function<bool(const std::string&)> copyToClipboard;
    };
    explicit DesktopHost(Options options);
    ~DesktopHost() override;

    void share(int score, const std::string& replayCode) override;

private:
    std::string keptDeviceId() override;
    std::vector<LeaderboardEntry> keptLeaderboard() override;
    void saveLeaderboard() override;
    std::string leaderboardPath() const;

    Options options_;
};
