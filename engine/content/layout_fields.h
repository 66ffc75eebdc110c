// Typed reads of a layout object's members, shared by the node and timeline readers.
#pragma once

#include <cstddef>
#include <string>

#include "engine/content/json.h"
#include "engine/math.h"

namespace engine {

// Each read leaves `out` alone when the key is absent and returns false with `error` set
// when the value has the wrong type or range.
class LayoutFields {
public:
    LayoutFields(const JsonValue& obj, std::string& error) : obj_(obj), error_(error) {}

    const JsonValue* get(const char* key) const { return obj_.find(key); }

    bool number(const char* key, float& out);
    bool integer(const char* key, int& out, int lo, int hi);
    bool boolean(const char* key, bool& out);
    bool string(const char* key, std::string& out);
    bool pair(const char* key, float& a, float& b);
    // A number for both axes or a pair.
    bool scale(const char* key, float& a, float& b);
    bool color(const char* key, Color3B& out);

    // Exactly `n` numbers, none beyond what a float holds with room to spare.
    static bool isNumbers(const JsonValue& v, size_t n);
    // [r, g, b] with whole numbers from 0 to 255.
    static bool isColor(const JsonValue& v);

private:
    bool wrong(const char* key, const std::string& expected);

    const JsonValue& obj_;
    std::string& error_;
};

// "layout '<file>': <what>", for problems that belong to the file rather than to one node.
void reportLayoutFile(const std::string& file, const std::string& what);

}  // namespace engine
