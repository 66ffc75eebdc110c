// Mouse, touch and the claimed keys through html5.h. The canvas sits at the window's top-left corner (the page
// gives it the whole window), so client coordinates are canvas coordinates.
#include "engine/backends/web/web_input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace engine {
namespace {

// The browser's own handling of a touch (scrolling, zooming, the mouse events it copies from
// touches) is turned off by preventDefault, which is only asked of an event that can be
// cancelled: a touchcancel never can, nor a touchmove while the page scrolls, and asking
// makes the browser log an intervention for each.
EM_JS(void, engineGuardTouches, (const char* selector, int on), {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    if (!Module.engineTouchGuard) Module.engineTouchGuard = function(e) { if (e.cancelable) e.preventDefault(); };
    ['touchstart', 'touchmove', 'touchend'].forEach(function(type) {
        if (on) canvas.addEventListener(type, Module.engineTouchGuard, { passive: false });
        else canvas.removeEventListener(type, Module.engineTouchGuard, { passive: false });
    });
});

EM_JS(int, engineTextFieldHasFocus, (), {
    var e = document.activeElement;
    return e && (e.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(e.tagName)) ? 1 : 0;
});

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    auto* input = static_cast<WebInput*>(user);
    if (e->ctrlKey || e->altKey || e->metaKey || !input->claims(e->key) || engineTextFieldHasFocus()) return EM_FALSE;
    if (!e->repeat) input->pushKey(e->key);  // a key held down is one press
    return EM_TRUE;  // the page neither scrolls nor goes back
}

// The browser calls onMouse and onTouch with the WebInput as user data, and they push pointer
// events that take() later hands out in one batch. A mouse press is tracked in mouseDown, so moves
// and releases count only after a press of the main button on the canvas. Returning EM_TRUE
// cancels the browser's default action for the event. The callbacks hold the object's address from
// constructor to destructor, so it must stay in place.
EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* input = static_cast<WebInput*>(user);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const Vec2 at(static_cast<float>(e->clientX), static_cast<float>(e->clientY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (input->mouseDown) return EM_TRUE;
            input->mouseDown = true;
            input->push({PointerEvent::Kind::Down, 0, at});
            return EM_TRUE;  // no text selection while dragging
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (input->mouseDown) input->push({PointerEvent::Kind::Move, 0, at});
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (!input->mouseDown) return EM_FALSE;
            input->mouseDown = false;
            input->push({PointerEvent::Kind::Up, 0, at});
            return EM_TRUE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* input = static_cast<WebInput*>(user);
    PointerEvent::Kind kind;
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: kind = PointerEvent::Kind::Down; break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: kind = PointerEvent::Kind::Move; break;
        case EMSCRIPTEN_EVENT_TOUCHEND: kind = PointerEvent::Kind::Up; break;
        default: kind = PointerEvent::Kind::Cancel; break;
    }
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        input->push({kind, 1 + static_cast<int>(t.identifier),
                     Vec2(static_cast<float>(t.clientX), static_cast<float>(t.clientY))});
    }
    // Never preventDefault through html5.h, which asks it of every event, a touchcancel too:
    // the guard above asks it of the events that can be cancelled.
    return EM_FALSE;
}

}  // namespace

WebInput::WebInput(const char* canvasSelector) : canvas_(canvasSelector) {
    emscripten_set_mousedown_callback(canvas_, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(canvas_, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas_, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas_, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas_, this, EM_TRUE, onTouch);
    engineGuardTouches(canvas_, 1);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
}

WebInput::~WebInput() {
    emscripten_set_mousedown_callback(canvas_, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback(canvas_, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(canvas_, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(canvas_, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(canvas_, nullptr, EM_TRUE, nullptr);
    engineGuardTouches(canvas_, 0);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

// Swapping with an empty vector hands over the queue and leaves events_ empty for the next call.
std::vector<PointerEvent> WebInput::take() {
    std::vector<PointerEvent> out;
    out.swap(events_);
    return out;
}

std::vector<std::string> WebInput::takeKeys() {
    std::vector<std::string> out;
    out.swap(keys_);
    return out;
}

}  // namespace engine
