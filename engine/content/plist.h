// Property lists in their XML form, as sprite-sheet and particle tools write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class PlistValue {
public:
    enum class Type { Dict, Array, String, Integer, Real, Bool, Data, Date };

    // Defined in plist.cpp, where the type is complete: clang with libstdc++ refuses the
    // inline ones for a class that holds vectors of itself.
    PlistValue();
    PlistValue(const PlistValue&);
    PlistValue(PlistValue&&) noexcept;
    PlistValue& operator=(const PlistValue&);
    PlistValue& operator=(PlistValue&&) noexcept;
    ~PlistValue();

    Type type = Type::String;
    std::string text;  // String and Date: the text; Data: the decoded bytes
    int64_t integer = 0;
    double real = 0;
    bool boolean = false;
    std::vector<std::pair<std::string, PlistValue>> entries;  // Dict, in file order
    std::vector<PlistValue> items;                           // Array

    bool isDict() const { return type == Type::Dict; }
    bool isArray() const { return type == Type::Array; }
    // The value under `key` of a dict (the last one if a key repeats); null otherwise.
    const PlistValue* find(const std::string& key) const;
    // Tools write numbers as <real>, <integer> or <string>; all three read as numbers.
    std::optional<double> asNumber() const;
    // <true/>, <false/>, a number (non-zero is true) or "true"/"false" text.
    std::optional<bool> asBool() const;
    // String or Date text.
    std::optional<std::string> asString() const;
};

struct PlistParse {
    std::optional<PlistValue> value;  // the top value inside <plist>
    std::string error;                // "line N: what" when value is empty
};

// Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
inline constexpr int kMaxPlistDepth = 64;

PlistParse parsePlist(const std::string& xml);

}  // namespace engine
