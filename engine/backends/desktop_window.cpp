// The SDL2 desktop window and its event translation.
#include "engine/backends/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/backends/keep_drivers_loaded.h"
#include "engine/backends/window_placement.h"
#include "engine/render/viewport_fit.h"

namespace engine {
namespace {
// F11, and Alt+Enter as many games have it, switch between the window and the full screen.
bool isFullscreenKey(const SDL_KeyboardEvent& key) {
    if (key.keysym.sym == SDLK_F11) return true;
    return (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT);
}
}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, Size shape, const SurfaceAttributes& surface,
                                                   std::string& error, Size remembered) {
    auto set = [](const char* name) { const char* v = SDL_getenv(name); return v && *v; };
    // Probing display servers that are not there makes their client libraries print to the
    // terminal; one line of our own says it better.
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    // With no display SDL falls back to drivers that show nothing; a window there is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        error = std::string("no display to open a window on (SDL found only its '") + driver + "' video driver; is DISPLAY or WAYLAND_DISPLAY set?)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    SDL_Rect usable{0, 0, static_cast<int>(shape.width), static_cast<int>(shape.height)};
    SDL_GetDisplayUsableBounds(0, &usable);
    const WindowLimits limits = placeWindow(shape, Size(static_cast<float>(usable.w), static_cast<float>(usable.h)), remembered);
    const int width = static_cast<int>(limits.opening.width), height = static_cast<int>(limits.opening.height);

    auto attributes = [](const SurfaceAttributes* a) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (!a) return;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a->red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a->green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a->blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a->alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a->depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a->stencil);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a->multisampling > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a->multisampling);
    };
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    attributes(&surface);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        // Some X servers (Xvfb's default visual among them) have no surface with alpha bits.
        attributes(nullptr);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    }
    if (!window) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->window_ = window;
    // Half the design size, or what the display has room for when it is smaller.
    SDL_SetWindowMinimumSize(window, std::min(width, static_cast<int>(limits.minimum.width)), std::min(height, static_cast<int>(limits.minimum.height)));
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL ES 2 context for the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    w->context_ = context;
    keepGlDriversLoaded();
    w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return w;
}

// The context goes before the window it was made for. The null tests cover a window whose context
// could not be created.
DesktopWindow::~DesktopWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// In pixels, where windowSize() is in window units: on a display with a scale of 2, an 800x600
// window can have a 1600x1200 drawable.
Size DesktopWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

Size DesktopWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

bool DesktopWindow::translate(const void* raw, WindowEvent& out) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    auto pointer = [&](WindowEvent::Kind kind, int x, int y) {
        out.kind = kind;
        out.pixel = windowToDrawable(Vec2(static_cast<float>(x), static_cast<float>(y)), windowSize(), drawableSize());
        lastPointer_ = out.pixel;
        return true;
    };
    switch (e.type) {
        case SDL_QUIT:
            out.kind = WindowEvent::Kind::Quit;
            return true;
        case SDL_KEYDOWN:
            if (e.key.repeat) return false;
            if (isFullscreenKey(e.key)) {
                // The size change that follows lays the game out again, bars and touches alike.
                setFullscreen(!isFullscreen());
                return false;
            }
            out.kind = WindowEvent::Kind::Key;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE: out.key = WindowEvent::KeyCode::Escape; return true;
                case SDLK_p: out.key = WindowEvent::KeyCode::P; return true;
                case SDLK_BACKSPACE: out.key = WindowEvent::KeyCode::Backspace; return true;
                case SDLK_h: out.key = WindowEvent::KeyCode::H; return true;
                default: return false;
            }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || pointerDown_) return false;
            pointerDown_ = true;
            return pointer(WindowEvent::Kind::PointerDown, e.button.x, e.button.y);
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !pointerDown_) return false;
            pointerDown_ = false;
            return pointer(WindowEvent::Kind::PointerUp, e.button.x, e.button.y);
        case SDL_MOUSEMOTION:
            // Hovering is no touch: only moves with the button held reach the game.
            if (!pointerDown_ || !(e.motion.state & SDL_BUTTON_LMASK)) return false;
            return pointer(WindowEvent::Kind::PointerMove, e.motion.x, e.motion.y);
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    out.kind = WindowEvent::Kind::Minimised;
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    out.kind = WindowEvent::Kind::Restored;
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.kind = WindowEvent::Kind::Resized;
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    out.kind = WindowEvent::Kind::Exposed;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Focus taken mid-drag: the release will never be seen, and the player did
                    // not let go where the pointer was, so the touch is cancelled, not ended.
                    if (!pointerDown_) return false;
                    pointerDown_ = false;
                    out.kind = WindowEvent::Kind::PointerCancel;
                    out.pixel = lastPointer_;
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

// Waits for the first event only, then drains the queue until one translates. An event of no
// interest can therefore end the wait early with false, so the caller must not count on the full
// time having passed.
bool DesktopWindow::pollEvent(WindowEvent& out, double waitSeconds) {
    SDL_Event e;
    // Rounded to whole milliseconds: 0.016 waits 16, while 0.0004 becomes 0 and only polls.
    // Negative waits count as 0.
    const int waitMs = static_cast<int>(std::lround(std::max(0.0, waitSeconds) * 1000));
    bool first = true;
    for (;;) {
        const int got = (first && waitMs > 0) ? SDL_WaitEventTimeout(&e, waitMs) : SDL_PollEvent(&e);
        first = false;
        if (!got) return false;
        if (translate(&e, out)) return true;
    }
}

// Takes window units, not pixels, and drops fractions.
void DesktopWindow::resize(Size units) {
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), static_cast<int>(units.width), static_cast<int>(units.height));
}

bool DesktopWindow::isFullscreen() const {
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void DesktopWindow::setFullscreen(bool on) {
    if (on == isFullscreen()) return;
    SDL_Window* window = static_cast<SDL_Window*>(window_);
    if (on) windowedSize_ = windowSize();
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Without a window manager (or with some) the window keeps the screen's size on the way
    // back; ask for the size it had.
    if (!on) SDL_SetWindowSize(window, static_cast<int>(windowedSize_.width), static_cast<int>(windowedSize_.height));
}

Size DesktopWindow::windowedSize() const { return isFullscreen() ? windowedSize_ : windowSize(); }

bool DesktopWindow::setIcon(int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return false;
    SDL_SetWindowIcon(static_cast<SDL_Window*>(window_), icon);  // SDL keeps a copy
    SDL_FreeSurface(icon);
    return true;
}

void DesktopWindow::injectFullscreenKey(bool altEnter) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_));
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = altEnter ? SDLK_RETURN : SDLK_F11;
    e.key.keysym.mod = altEnter ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
}

void DesktopWindow::present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

// The counter's origin is arbitrary, so only the difference between two readings means anything.
double DesktopWindow::seconds() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Cut to whole milliseconds, so 0.0167 asks for 16. Negative times are raised to 0 first, since
// they cannot be converted to the unsigned delay.
void DesktopWindow::sleep(double seconds) { SDL_Delay(static_cast<Uint32>(std::max(0.0, seconds) * 1000)); }

// Queues a key press as SDL would, so it comes back through pollEvent() and translate() like a
// real one. Zeroing the event leaves repeat at 0, without which translate() would drop it.
void DesktopWindow::injectKey(WindowEvent::KeyCode key) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_));
    e.key.state = SDL_PRESSED;
    switch (key) {
        case WindowEvent::KeyCode::Escape: e.key.keysym.sym = SDLK_ESCAPE; break;
        case WindowEvent::KeyCode::P: e.key.keysym.sym = SDLK_p; break;
        case WindowEvent::KeyCode::Backspace: e.key.keysym.sym = SDLK_BACKSPACE; break;
        case WindowEvent::KeyCode::H: e.key.keysym.sym = SDLK_h; break;
    }
    SDL_PushEvent(&e);
}

bool DesktopWindow::setClipboardText(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

std::string DesktopWindow::clipboardText() {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL allocated the text, so it must be released with SDL_free, after the copy is made.
    SDL_free(text);
    return out;
}

void DesktopWindow::inject(WindowEvent::Kind kind, Vec2 at) {
    SDL_Event e;
    SDL_zero(e);
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window_));
    auto windowEvent = [&](Uint8 what) {
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = what;
    };
    switch (kind) {
        case WindowEvent::Kind::PointerMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = id;
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.xrel = x - static_cast<int>(std::lround(lastInjected_.x));
            e.motion.yrel = y - static_cast<int>(std::lround(lastInjected_.y));
            lastInjected_ = at;
            break;
        case WindowEvent::Kind::PointerDown:
        case WindowEvent::Kind::PointerUp: {
            const bool down = kind == WindowEvent::Kind::PointerDown;
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            lastInjected_ = at;
            break;
        }
        case WindowEvent::Kind::PointerCancel: windowEvent(SDL_WINDOWEVENT_FOCUS_LOST); break;
        case WindowEvent::Kind::Minimised: windowEvent(SDL_WINDOWEVENT_MINIMIZED); break;
        case WindowEvent::Kind::Restored: windowEvent(SDL_WINDOWEVENT_RESTORED); break;
        case WindowEvent::Kind::Resized: windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED); break;
        case WindowEvent::Kind::Exposed: windowEvent(SDL_WINDOWEVENT_EXPOSED); break;
        case WindowEvent::Kind::Quit: e.type = SDL_QUIT; break;
        case WindowEvent::Kind::Key: return;  // injectKey
    }
    SDL_PushEvent(&e);
}

}  // namespace engine
