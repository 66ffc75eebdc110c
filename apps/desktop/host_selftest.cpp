// The host self test's steps and checks.
#include "apps/desktop/host_selftest.h"

#include <cstdio>

#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "engine/director.h"

using namespace engine;

namespace {
// Generous: a slow machine under the sanitizers takes a while to draw each frame.
constexpr int kMaxFramesPerStage = 60 * 30;
Vec2 centre(const Rect& r) { return Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); }
}  // namespace

// The window and the host are held by reference, so both must outlive the test.
HostSelfTest::HostSelfTest(DesktopWindow& window, DesktopHost& host, std::string shotFolder, std::function<Vec2(Vec2)> designToWindow,
                           std::function<void(const std::string&)> shoot)
    : window_(window), host_(host), shots_(std::move(shotFolder)), designToWindow_(std::move(designToWindow)), shoot_(std::move(shoot)) {}

// Any recorded reason makes passed() false, and the injected Quit ends the app's loop.
void HostSelfTest::fail(const std::string& why) {
    failure_ = why;
    stage_ = Stage::Done;
    window_.inject(WindowEvent::Kind::Quit);
}

// The app handles both events when it next polls, so their effect can only be checked in a later
// afterEvents call.
void HostSelfTest::click(Vec2 design) {
    window_.inject(WindowEvent::Kind::PointerDown, designToWindow_(design));
    window_.inject(WindowEvent::Kind::PointerUp, designToWindow_(design));
}

// The count restarts at 0 and is raised before the switch, so a stage's first call sees frames_ ==
// 1.
void HostSelfTest::next(Stage s) {
    stage_ = s;
    frames_ = 0;
}

void HostSelfTest::afterEvents() {
    if (stage_ == Stage::Done) return;
    if (++frames_ > kMaxFramesPerStage) return fail("stage " + std::to_string(static_cast<int>(stage_)) + " never completed");
    GameScene* scene = pGameScene;
    const bool playing = scene && Director::instance().getRunningScene() == scene;
    using Card = DesktopHost::Card;
    switch (stage_) {
        case Stage::WaitForLoadingAd:
            if (host_.card() == Card::Interstitial) next(Stage::ClickAd);
            return;
        case Stage::ClickAd:
            if (frames_ < 10) return;
            click(centre(host_.clickAreaRect()));
            next(Stage::CloseAd);
            return;
        case Stage::CloseAd:
            if (!host_.wasClicked()) return fail("a click on the simulated interstitial was not reported");
            if (!host_.mayClose()) {
                // Before its time the close button is not there: a click there does nothing.
                if (frames_ == 1) click(centre(host_.closeButtonRect()));
                return;
            }
            if (host_.card() != Card::Interstitial) return fail("the interstitial closed before its countdown ended");
            click(centre(host_.closeButtonRect()));
            next(Stage::CheckAdClosed);
            return;
        case Stage::CheckAdClosed:
            if (host_.card() != Card::None) return fail("the close button did not close the interstitial");
            std::printf("selftest-host: the interstitial was shown, clicked and closed\n");
            next(Stage::AskHint);
            return;
        case Stage::AskHint:
            if (!playing || scene->gameState != Playing || scene->gameIsBusy() || frames_ < 10) return;
            tipsBefore_ = scene->tipsNum;
            if (tipsBefore_ != 0) return fail("the test needs a game with no hints left (item_tip 0)");
            window_.injectKey(WindowEvent::KeyCode::H);
            next(Stage::ShootVideo);
            return;
        case Stage::ShootVideo:
            if (host_.card() != Card::Rewarded) return;
            if (frames_ < 30) return;
            shoot_(shots_ + "/rewarded_video.png");
            next(Stage::CloseVideo);
            return;
        case Stage::CloseVideo:
            if (host_.card() != Card::Rewarded) return fail("the rewarded video went away by itself");
            if (host_.hasEarned()) {
                click(centre(host_.closeButtonRect()));
                next(Stage::CheckReward);
            }
            return;
        case Stage::CheckReward:
            if (host_.card() != Card::None) return frames_ > 5 ? fail("the close button did not close the video") : void();
            if (scene->tipsNum <= tipsBefore_) return frames_ > 30 ? fail("the watched video earned no hint") : void();
            std::printf("selftest-host: the rewarded video earned its reward (hints %d)\n", scene->tipsNum);
            next(Stage::Leaderboard);
            return;
        case Stage::Leaderboard:
            reportHighScoreToGameCenter(4321);
            showLeaderBoard();
            next(Stage::CheckLeaderboard);
            return;
        case Stage::CheckLeaderboard:
            if (frames_ <= 12 && host_.card() != Card::Leaderboard) return fail("the leaderboard did not open");
            if (frames_ == 10) shoot_(shots_ + "/leaderboard.png");
            if (frames_ == 12) click(Vec2(360, 640));
            if (frames_ < 15) return;
            if (host_.card() != Card::None) return fail("a click did not close the leaderboard");
            if (host_.leaderboard().empty() || host_.leaderboard().front().score != 4321)
                return fail("the leaderboard does not lead with the submitted 4321");
            std::printf("selftest-host: the leaderboard showed 4321 and closed on a click\n");
            next(Stage::Share);
            return;
        case Stage::Share: {
            share(77, "");
            const std::string copied = DesktopWindow::clipboardText();
            if (copied != "I scored 77 in Tessary") return fail("the clipboard holds \"" + copied + "\" after sharing");
            if (host_.toast().empty()) return fail("sharing showed no toast");
            std::printf("selftest-host: sharing copied \"%s\"\n", copied.c_str());
            next(Stage::Pause);
            return;
        }
        case Stage::Pause:
            if (frames_ < 10) return;
            window_.injectKey(WindowEvent::KeyCode::Escape);
            next(Stage::CheckPause);
            return;
        case Stage::CheckPause:
            if (!scene->isPaused) return;
            window_.injectKey(WindowEvent::KeyCode::P);
            next(Stage::CheckResume);
            return;
        case Stage::CheckResume:
            if (scene->isPaused) return;
            std::printf("selftest-host: Esc paused and P resumed\n");
            stage_ = Stage::Done;
            window_.inject(WindowEvent::Kind::Quit);
            return;
        case Stage::Done:
            return;
    }
}
