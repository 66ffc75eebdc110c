// The desktop window: an SDL2 window with a GLES2 context, its events translated into
// pointer, life-cycle and size events in drawable pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/math.h"

namespace engine {

struct WindowEvent {
    // PointerCancel: the pointer's press was taken away (the window lost the focus mid-drag);
    // no release of it will follow. Exposed: the window's pixels must be drawn again
    // (uncovered, or shown anew).
    enum class Kind { PointerDown, PointerMove, PointerUp, PointerCancel, Minimised, Restored, Resized, Exposed, Quit, Key };
    // The keys the game answers; others are not reported.
    enum class KeyCode { Escape, P, Backspace, H };
    Kind kind = Kind::Quit;
    KeyCode key = KeyCode::Escape;
    // Pointer events: drawable pixels, top-left origin, y down (HiDPI scaling already applied).
    Vec2 pixel;
};

class DesktopWindow {
public:
    // A resizable window of `shape`'s proportions, sized by placeWindow (about 80 % of the
    // display's usable height, or `remembered` from an earlier run), with a GLES2 context
    // current. Null with `error` set when there is no display or no GL. The surface gets
    // `surface`'s bit depths when the display offers them, else the display's own. The window
    // never shrinks below half of `shape`. F11 and Alt+Enter switch it to the full screen
    // and back; the game sees a size change.
    static std::unique_ptr<DesktopWindow> open(const std::string& title, Size shape, const SurfaceAttributes& surface,
                                               std::string& error, Size remembered = {});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    Size drawableSize() const;
    Size windowSize() const;
    // The next waiting event, translated; false when none is waiting. Blocks up to
    // `waitSeconds` for one (0: never), so a minimised window need not spin.
    bool pollEvent(WindowEvent& out, double waitSeconds = 0);
    void present();
    // Whether present() waits for the display; when not, the app paces itself.
    bool hasVsync() const { return vsync_; }
    // Monotonic seconds.
    double seconds() const;
    static void sleep(double seconds);

    // Asks for a new window size in window units; a Resized event follows once it took.
    void resize(Size windowUnits);
    bool isFullscreen() const;
    void setFullscreen(bool on);
    // The window's size when it is not full screen: what is worth remembering for next time.
    Size windowedSize() const;
    // The icon a task bar shows: 8-bit RGBA rows from the top.
    bool setIcon(int width, int height, const std::vector<uint8_t>& rgba);
    // Queues the SDL event that makes `kind` (pointer kinds: the left button at a window
    // point), so the self test drives the app through the same path as a person.
    void inject(WindowEvent::Kind kind, Vec2 windowPoint = {});
    void injectKey(WindowEvent::KeyCode key);
    // F11, or Alt+Enter when `altEnter`.
    void injectFullscreenKey(bool altEnter = false);

    // The system clipboard's text.
    static bool setClipboardText(const std::string& text);
    static std::string clipboardText();

private:
    DesktopWindow() = default;
    bool translate(const void* sdlEvent, WindowEvent& out);

    void* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    bool pointerDown_ = false;
    Vec2 lastPointer_;
    Vec2 lastInjected_;
    Size windowedSize_;
};

}  // namespace engine
