// The desktop app's --selftest-host: the simulated host tried in the real window by
// synthetic events: the loading interstitial is clicked and closed, a hint bought with a
// rewarded video (key H with no hints left) earns its reward, the leaderboard opens with a
// submitted score and closes on a click, sharing fills the clipboard, and Esc / P pause and
// resume. Pictures of the rewarded video and the leaderboard go to a folder.
#pragma once

#include <functional>
#include <string>

#include "engine/backends/desktop_window.h"
#include "host/DesktopHost.h"

class HostSelfTest {
public:
    HostSelfTest(engine::DesktopWindow& window, DesktopHost& host, std::string shotFolder,
                 std::function<engine::Vec2(engine::Vec2)> designToWindow, std::function<void(const std::string&)> shoot);
    void afterEvents();
    bool finished() const { return stage_ == Stage::Done; }
    bool passed() const { return finished() && failure_.empty(); }
    const std::string& failure() const { return failure_; }

private:
    enum class Stage { WaitForLoadingAd, ClickAd, CloseAd, CheckAdClosed, AskHint, ShootVideo, CloseVideo, CheckReward,
                       Leaderboard, CheckLeaderboard, Share, Pause, CheckPause, CheckResume, Done };
    void fail(const std::string& why);
    void click(engine::Vec2 design);
    void next(Stage s);

    engine::DesktopWindow& window_;
    DesktopHost& host_;
    std::string shots_;
    std::function<engine::Vec2(engine::Vec2)> designToWindow_;
    std::function<void(const std::string&)> shoot_;
    Stage stage_ = Stage::WaitForLoadingAd;
    int frames_ = 0;
    int tipsBefore_ = 0;
    std::string failure_;
};
