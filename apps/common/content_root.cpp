/*
 * Looks for res/ with the non-throwing filesystem calls, so a folder that cannot be examined
 * counts as absent.
 */
#include "apps/common/content_root.h"

#include <filesystem>

namespace tools {

std::string contentRoot() {
    std::error_code ec;
    if (std::filesystem::is_directory("res", ec)) return "";
    if (std::filesystem::is_directory(std::filesystem::path(TESSARY_SOURCE_DIR) / "res", ec)) return TESSARY_SOURCE_DIR;
    return "";
}

}  // namespace tools
