// The block pictures' stand-in colours.
#include "Classes/BlockStandIns.h"

#include <algorithm>
#include <array>

namespace BlockStandIns {
namespace {

using engine::Color3B;

// Far apart in hue and brightness, so neighbouring blocks never read as one colour.
constexpr std::array<Color3B, 5> kBlockColours{{
    {226, 68, 68},    // 1 red
    {244, 178, 38},   // 2 amber
    {64, 186, 92},    // 3 green
    {58, 126, 232},   // 4 blue
    {168, 86, 214},   // 5 violet
}};
constexpr Color3B kGrey{146, 148, 152};
constexpr Color3B kCracked{92, 70, 64};
constexpr Color3B kCrackLine{250, 210, 150};

// "cube_W_C.png", possibly under a folder: the colour number C, or -1.
int blockColourNumber(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.rfind("cube_", 0) != 0 || base.size() < 9 || base.substr(base.size() - 4) != ".png") return -1;
    const std::string middle = base.substr(5, base.size() - 9);  // "W_C"
    const size_t sep = middle.find('_');
    if (sep == std::string::npos || sep == 0 || sep + 1 >= middle.size()) return -1;
    const std::string width = middle.substr(0, sep), colour = middle.substr(sep + 1);
    auto digits = [](const std::string& s) { return !s.empty() && s.size() <= 2 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    if (!digits(width) || !digits(colour)) return -1;
    return std::stoi(colour);
}

}  // namespace

std::optional<engine::StandInStyle> styleOf(const std::string& frameName) {
    const int n = blockColourNumber(frameName);
    if (n >= 1 && n <= 5) return engine::StandInStyle{kBlockColours[static_cast<size_t>(n - 1)], std::nullopt};
    if (n == 8) return engine::StandInStyle{kGrey, std::nullopt};
    if (n == 9) return engine::StandInStyle{kCracked, kCrackLine};
    return std::nullopt;
}

}  // namespace BlockStandIns
