// The self test's steps and checks.
#include "selftest.h"

#include <cstdio>

#include "Classes/GameApp.h"
#include "Classes/GameScene.h"
#include "Classes/rules/board_geometry.h"
#include "engine/director.h"

using namespace engine;

namespace {
// A bound, not a timing: a game that never settles must end the test rather than hang it.
constexpr int kMaxFramesToSettle = 1200;
}  // namespace

SelfTest::SelfTest(DesktopWindow& window, std::function<Vec2(Vec2)> designToWindow)
    : window_(window), designToWindow_(std::move(designToWindow)) {}

void SelfTest::fail(const std::string& why) {
    failure_ = why;
    stage_ = Stage::Done;
    window_.inject(WindowEvent::Kind::Quit);
}

bool SelfTest::takeHold(Stage retry) {
    const GameScene* scene = pGameScene;
    if (scene && scene->pressingBlock) {
        // The board the game picked the block up from, not the one seen when the drag was
        // queued: a frame passes before the game sees the events, and the turn driver may
        // use it (a row filled by a fall is cleared at its next step, up to 0.1 s after the
        // blocks come to rest). From here it waits for the held block to be let go.
        for (size_t r = 0; r < boardBeforeHold_.size(); ++r)
            for (size_t c = 0; c < boardBeforeHold_[r].size(); ++c) boardBeforeHold_[r][c] = scene->pickMap[r][c];
        rowDueBeforeHold_ = scene->addRowPending;
        return true;
    }
    window_.inject(WindowEvent::Kind::PointerUp, heldAt_);
    if (++refusedHolds_ >= 5) {
        fail("the game refused every held drag");
        return false;
    }
    frames_ = 0;
    stage_ = retry;
    return false;
}

bool SelfTest::heldBlockWentBack() const {
    const GameScene* scene = pGameScene;
    if (!scene || scene->pressingBlock) return false;
    for (size_t r = 0; r < boardBeforeHold_.size(); ++r)
        for (size_t c = 0; c < boardBeforeHold_[r].size(); ++c)
            if (scene->map[r][c] != boardBeforeHold_[r][c]) return false;
    return !scene->addRowPending || rowDueBeforeHold_;  // a move would have brought a row push
}

bool SelfTest::queueDrag(bool release) {
    GameScene* scene = pGameScene;
    // The loading screen comes first; the board takes touches once the play scene shows.
    if (!scene || Director::instance().getRunningScene() != scene || scene->gameState != Playing || scene->gameIsBusy() || scene->blocksIsRunningAction() || scene->blocks.empty())
        return false;
    // A low stack, or rows still due, brings a push at the next turn step, which would refuse
    // the drag while its blocks rise: wait for a board the turn driver leaves alone.
    if (scene->getMaxRow() <= 2 || scene->pendingRows > 0 || scene->addingRow) return false;
    // The first block with a free cell on its right, else on its left (the rows the game
    // brings in are random, so either may be missing).
    for (int dir : {+1, -1}) {
        for (int r = 0; r < rules::kRows; ++r) {
            const auto& row = scene->map[static_cast<size_t>(r)];
            for (int c = 0; c < rules::kCols;) {
                const int w = row[static_cast<size_t>(c)];
                if (w <= 0) {
                    ++c;
                    continue;
                }
                const int next = dir > 0 ? c + w : c - 1;
                if (next >= 0 && next < rules::kCols && row[static_cast<size_t>(next)] == 0) {
                    row_ = r;
                    col_ = c;
                    width_ = w;
                    dir_ = dir;
                    const Vec2 from = scene->geometry.cellPos[static_cast<size_t>(r)][static_cast<size_t>(c)];
                    const float step = rules::kCellSize * static_cast<float>(dir) / 4;
                    window_.inject(WindowEvent::Kind::PointerDown, designToWindow_(from));
                    for (int k = 1; k <= 4; ++k) window_.inject(WindowEvent::Kind::PointerMove, designToWindow_(from + Vec2(step * static_cast<float>(k), 0)));
                    heldAt_ = designToWindow_(from + Vec2(4 * step, 0));
                    if (release) window_.inject(WindowEvent::Kind::PointerUp, heldAt_);
                    return true;
                }
                c += w;
            }
        }
    }
    fail("no block on the board has a free cell beside it");
    return true;
}

void SelfTest::afterEvents() {
    ++frames_;
    Director& director = Director::instance();
    if (frames_ == 1 && drags_ == 0) {
        const Size opened = window_.windowSize();
        std::printf("selftest: the window opened at %.0f x %.0f\n", static_cast<double>(opened.width), static_cast<double>(opened.height));
    }
    switch (stage_) {
        case Stage::WaitForBoard:
            if (frames_ > kMaxFramesToSettle) return fail("the board never became ready for a move");
            if (frames_ >= 10 && queueDrag() && stage_ != Stage::Done) stage_ = Stage::CheckDrag;
            return;
        case Stage::CheckDrag: {
            const auto& row = pGameScene->map[static_cast<size_t>(row_)];
            const int left = dir_ > 0 ? col_ : col_ + width_ - 1, arrived = dir_ > 0 ? col_ + width_ : col_ - 1;
            if (row[static_cast<size_t>(left)] != 0 || row[static_cast<size_t>(arrived)] != width_) {
                // The block still on its cells: the touch was refused (a slow machine let the
                // board start moving first). Try again on the next quiet board, a few times.
                if (row[static_cast<size_t>(left)] == width_ && ++refusedDrags_ < 5) {
                    stage_ = Stage::WaitForBoard;
                    frames_ = 0;
                    return;
                }
                return fail("the mouse drag did not move the block at row " + std::to_string(row_) + ", column " + std::to_string(col_) +
                            (drags_ == 1 ? " after the window was widened" : drags_ == 2 ? " in the full screen" : ""));
            }
            std::printf("selftest: a mouse drag moved the width-%d block at row %d, column %d one cell %s%s\n", width_, row_, col_,
                        dir_ > 0 ? "right" : "left",
                        drags_ == 1 ? " in the widened window" : drags_ == 2 ? " in the full screen" : "");
            if (++drags_ == 2) {
                // F11: the full screen, letterboxed, with the mouse mapped as in the window.
                drawableBefore_ = window_.drawableSize();
                window_.injectFullscreenKey();
                frames_ = 0;
                stage_ = Stage::WaitForFullscreen;
                return;
            }
            if (drags_ == 3) {
                window_.injectFullscreenKey(/*altEnter=*/true);
                frames_ = 0;
                stage_ = Stage::WaitForWindowed;
                return;
            }
            if (drags_ == 1) {
                // Wider than the game: the picture keeps its shape between bars, and the
                // mouse must still land on the same cells.
                drawableBefore_ = window_.drawableSize();
                const Size units = window_.windowSize();
                window_.resize(Size(units.width * 2, units.height));
                frames_ = 0;
                stage_ = Stage::WaitForResize;
                return;
            }
            frames_ = 0;
            stage_ = Stage::HoldThenMinimise;
            return;
        }
        case Stage::HoldThenMinimise:
            // A block held one cell over when the window is minimised.
            if (frames_ > kMaxFramesToSettle) return fail("the board never became ready for a held drag");
            if (!queueDrag(false)) return;
            if (stage_ != Stage::Done) stage_ = Stage::MinimiseHeld;
            return;
        case Stage::MinimiseHeld:
            if (!takeHold(Stage::HoldThenMinimise)) return;
            window_.inject(WindowEvent::Kind::Minimised);
            stage_ = Stage::CheckBackground;
            return;
        case Stage::WaitForResize:
            if (frames_ > kMaxFramesToSettle) return fail("the window did not take its new size");
            if (window_.drawableSize() == drawableBefore_) return;
            frames_ = 0;
            stage_ = Stage::WaitForBoard;
            return;
        case Stage::WaitForFullscreen:
            if (frames_ > kMaxFramesToSettle) return fail("F11 did not make the window full screen");
            if (!window_.isFullscreen() || window_.drawableSize() == drawableBefore_) return;
            std::printf("selftest: F11 made the window full screen (%.0f x %.0f)\n", static_cast<double>(window_.drawableSize().width),
                        static_cast<double>(window_.drawableSize().height));
            frames_ = 0;
            stage_ = Stage::WaitForBoard;
            return;
        case Stage::WaitForWindowed:
            if (frames_ > kMaxFramesToSettle) return fail("Alt+Enter did not bring the window back");
            if (window_.isFullscreen() || window_.drawableSize() != drawableBefore_) return;
            std::printf("selftest: Alt+Enter brought the window back at its size\n");
            frames_ = 0;
            stage_ = Stage::HoldThenMinimise;
            return;
        case Stage::CheckBackground:
            if (!director.isPaused() || !GameApp::getInstance()->inBackground) return fail("minimising did not send the game to the background");
            if (!heldBlockWentBack()) return fail("minimising mid-drag made the move instead of putting the block back");
            std::printf("selftest: minimising paused the game and put the block held mid-drag back\n");
            window_.inject(WindowEvent::Kind::Restored);
            window_.inject(WindowEvent::Kind::PointerUp, heldAt_);  // the button let go after coming back
            stage_ = Stage::CheckForeground;
            return;
        case Stage::CheckForeground:
            if (director.isPaused() || GameApp::getInstance()->inBackground) return fail("restoring did not bring the game back");
            if (!heldBlockWentBack()) return fail("the release after restoring made a move");
            std::printf("selftest: restoring resumed the game; the late release moved nothing\n");
            frames_ = 0;
            stage_ = Stage::HoldThenLoseFocus;
            return;
        case Stage::HoldThenLoseFocus:
            if (frames_ > kMaxFramesToSettle) return fail("the board never became ready for a held drag");
            if (!queueDrag(false)) return;
            if (stage_ != Stage::Done) stage_ = Stage::LoseFocusHeld;
            return;
        case Stage::LoseFocusHeld:
            if (!takeHold(Stage::HoldThenLoseFocus)) return;
            window_.inject(WindowEvent::Kind::PointerCancel);  // the focus taken away
            window_.inject(WindowEvent::Kind::PointerUp, heldAt_);
            stage_ = Stage::CheckFocusLoss;
            return;
        case Stage::CheckFocusLoss:
            if (!heldBlockWentBack()) return fail("losing the focus mid-drag made the move instead of putting the block back");
            std::printf("selftest: losing the focus mid-drag put the block back\n");
            window_.inject(WindowEvent::Kind::Quit);
            stage_ = Stage::Done;
            return;
        case Stage::Done:
            return;
    }
}
