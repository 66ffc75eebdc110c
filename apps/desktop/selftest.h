// The desktop app's --selftest: drags a block with synthetic mouse events, widens the window
// and drags again (through the bars), makes it full screen by F11 and drags again, Alt+Enter back,
// minimises and restores it in the middle of a drag, takes the focus away in the middle of
// another, then closes it, checking after each step that the game saw it (a drag cut short
// puts its block back: no move).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/backends/desktop_window.h"

class SelfTest {
public:
    // `designToWindow` maps a design point to the window point the mouse would be at.
    SelfTest(engine::DesktopWindow& window, std::function<engine::Vec2(engine::Vec2)> designToWindow);
    // Once a loop turn, after the window's events were handled and before time moves on, so
    // each check sees exactly what its events did; the events it queues arrive next turn.
    void afterEvents();
    bool finished() const { return stage_ == Stage::Done; }
    bool passed() const { return finished() && failure_.empty(); }
    const std::string& failure() const { return failure_; }

private:
    enum class Stage {
        WaitForBoard,
        CheckDrag,
        WaitForResize,
        WaitForFullscreen,
        WaitForWindowed,
        HoldThenMinimise,
        MinimiseHeld,
        CheckBackground,
        CheckForeground,
        HoldThenLoseFocus,
        LoseFocusHeld,
        CheckFocusLoss,
        Done
    };
    void fail(const std::string& why);
    // Queues a drag of one cell of the first block that can move, on a board at rest; with
    // `release` false the button stays down. False while the board is not ready for one.
    bool queueDrag(bool release = true);
    // In the turn after a held drag was queued: true when the game holds a block, whose
    // pick-up board becomes the one an interrupted drag must leave. Otherwise the touch was
    // refused (the board started moving in the frame between); it is let go and the test
    // goes back to `retry` for the next quiet board, a few times.
    bool takeHold(Stage retry);
    // The block held by an interrupted drag is back on its cells and no move was made.
    bool heldBlockWentBack() const;

    engine::DesktopWindow& window_;
    std::function<engine::Vec2(engine::Vec2)> designToWindow_;
    Stage stage_ = Stage::WaitForBoard;
    int frames_ = 0;
    int drags_ = 0;
    engine::Size drawableBefore_;
    int row_ = 0, col_ = 0, width_ = 0, dir_ = 1;
    int refusedDrags_ = 0;
    int refusedHolds_ = 0;
    std::array<std::array<int, 8>, 10> boardBeforeHold_{};
    bool rowDueBeforeHold_ = false;
    engine::Vec2 heldAt_;  // the window point the held button is at
    std::string failure_;
};
