// Typed reads of layout members and the file-level log line.
#include "engine/content/layout_fields.h"

#include <cmath>
#include <cstdint>

#include "engine/log.h"

namespace engine {

// Copies members of one layout object into plain variables, checking type and range before
// anything is written. An absent key counts as success, so callers can put defaults in the
// variables first. A value that fails its check goes through wrong, which fills the caller's error
// string and yields the false that is passed on.
bool LayoutFields::number(const char* key, float& out) {
    const JsonValue* v = get(key);
    if (!v) return true;
    if (!v->isNumber() || std::abs(v->number) > 1e7) return wrong(key, "a number");
    out = static_cast<float>(v->number);
    return true;
}

// Both bounds are inclusive, and 3.0 passes as 3 because asInt looks at the value and not its
// spelling.
bool LayoutFields::integer(const char* key, int& out, int lo, int hi) {
    const JsonValue* v = get(key);
    if (!v) return true;
    auto i = v->asInt();
    if (!i || *i < lo || *i > hi) return wrong(key, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = *i;
    return true;
}

bool LayoutFields::boolean(const char* key, bool& out) {
    const JsonValue* v = get(key);
    if (!v) return true;
    if (!v->isBool()) return wrong(key, "true or false");
    out = v->boolean;
    return true;
}

bool LayoutFields::string(const char* key, std::string& out) {
    const JsonValue* v = get(key);
    if (!v) return true;
    if (!v->isString()) return wrong(key, "a string");
    out = v->text;
    return true;
}

bool LayoutFields::pair(const char* key, float& a, float& b) {
    const JsonValue* v = get(key);
    if (!v) return true;
    // Both items are checked before either is stored, so a bad second number does not leave `a`
    // changed.
    if (!isNumbers(*v, 2)) return wrong(key, "[number, number]");
    a = static_cast<float>(v->items[0].number);
    b = static_cast<float>(v->items[1].number);
    return true;
}

// A single 0.5 sets both axes to 0.5, going through number for its range check. Anything else, an
// absent key included, is left to pair, so the error text for a wrong type mentions only the
// two-number form.
bool LayoutFields::scale(const char* key, float& a, float& b) {
    const JsonValue* v = get(key);
    if (v && v->isNumber()) {
        if (!number(key, a)) return false;
        b = a;
        return true;
    }
    return pair(key, a, b);
}

bool LayoutFields::color(const char* key, Color3B& out) {
    const JsonValue* v = get(key);
    if (!v) return true;
    if (!isColor(*v)) return wrong(key, "[r, g, b] with whole numbers from 0 to 255");
    // isColor has already established three whole numbers from 0 to 255, so these casts lose
    // nothing.
    out = {static_cast<uint8_t>(v->items[0].number), static_cast<uint8_t>(v->items[1].number), static_cast<uint8_t>(v->items[2].number)};
    return true;
}

bool LayoutFields::isNumbers(const JsonValue& v, size_t n) {
    if (!v.isArray() || v.items.size() != n) return false;
    for (auto& i : v.items)
        if (!i.isNumber() || std::abs(i.number) > 1e7) return false;
    return true;
}

bool LayoutFields::isColor(const JsonValue& v) {
    if (!isNumbers(v, 3)) return false;
    for (auto& i : v.items)
        if (!i.asInt() || i.number < 0 || i.number > 255) return false;
    return true;
}

// Replaces any earlier message, so the string describes the latest failure.
bool LayoutFields::wrong(const char* key, const std::string& expected) {
    error_ = std::string("'") + key + "' must be " + expected;
    return false;
}

void reportLayoutFile(const std::string& file, const std::string& what) { log("layout '%s': %s", file.c_str(), what.c_str()); }

}  // namespace engine
