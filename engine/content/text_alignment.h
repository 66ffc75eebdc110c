// Horizontal alignment of text lines, shared by the TrueType and bitmap-font labels.
#pragma once

#include <optional>
#include <string>

namespace engine {

enum class TextAlignment { Left, Center, Right };

// "left", "center" (or "centre") and "right".
inline std::optional<TextAlignment> textAlignmentFromName(const std::string& name) {
    if (name == "left") return TextAlignment::Left;
    if (name == "center" || name == "centre") return TextAlignment::Center;
    if (name == "right") return TextAlignment::Right;
    return std::nullopt;
}

}  // namespace engine
