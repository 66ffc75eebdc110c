// A strict JSON reader for layout files: RFC 8259 only, bounded nesting, errors with lines.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    // Defined in json.cpp, where the type is complete: clang with libstdc++ refuses the
    // inline ones for a class that holds vectors of itself.
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;                            // Array
    std::vector<std::pair<std::string, JsonValue>> members;  // Object, in file order, keys unique

    bool isNull() const { return type == Type::Null; }
    bool isBool() const { return type == Type::Bool; }
    bool isNumber() const { return type == Type::Number; }
    bool isString() const { return type == Type::String; }
    bool isArray() const { return type == Type::Array; }
    bool isObject() const { return type == Type::Object; }
    // The member `key` of an object; null when absent or not an object.
    const JsonValue* find(const std::string& key) const;
    // A number that is a whole value within int range.
    std::optional<int> asInt() const;
};

struct JsonParse {
    std::optional<JsonValue> value;
    std::string error;  // "line L, column C: what" when value is empty
};

inline constexpr int kMaxJsonDepth = 128;

// One value with optional surrounding whitespace; duplicate keys, trailing commas,
// comments, NaN and control characters in strings are all errors.
JsonParse parseJson(const std::string& text);

}  // namespace engine
