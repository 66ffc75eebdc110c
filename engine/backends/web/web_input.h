// Mouse and multi-touch input from the page (html5.h), queued as pointer events in CSS pixels
// of the canvas, each with an id: 0 for the mouse, 1 + the browser's identifier for a finger.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind;
    int id;
    Vec2 css;  // CSS pixels from the canvas's top-left corner, y down
};

class WebInput {
public:
    // Listens on the canvas (and on the window for a mouse released outside it). Touches are
    // kept from scrolling, zooming and selecting text; the browser's mouse events copied from
    // touches are suppressed, so one finger is never seen twice.
    explicit WebInput(const char* canvasSelector);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The events since the previous call, in the order they came.
    std::vector<PointerEvent> take();

    // Keys (named as KeyboardEvent.key names them) the app uses: each press of one is queued
    // and kept from the page (no scrolling, no going back), except while a text field has
    // the focus, when it is the field's. Other keys are left to the browser.
    void claimKeys(std::set<std::string> names) { claimed_ = std::move(names); }
    std::vector<std::string> takeKeys();
    bool claims(const std::string& name) const { return claimed_.count(name) > 0; }
    void pushKey(std::string name) { keys_.push_back(std::move(name)); }

    // Called by the html5 callbacks.
    void push(PointerEvent e) { events_.push_back(e); }
    bool mouseDown = false;

private:
    const char* canvas_;
    std::vector<PointerEvent> events_;
    std::set<std::string> claimed_;
    std::vector<std::string> keys_;
};

}  // namespace engine
