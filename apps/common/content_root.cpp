#include "apps/common/content_root.h"

#include <cstdlib>

namespace tools {
namespace {

bool holdsRes(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir / "res", ec);
}

// Whether `path` lies inside `folder` (both made absolute and free of symlinks first).
bool inside(const std::filesystem::path& path, const std::string& folder) {
    if (folder.empty() || path.empty()) return false;
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const auto f = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

}  // namespace

std::string contentRoot(const ContentPlaces& places) {
    if (!places.environment.empty()) return places.environment;
    if (!places.executable.empty()) {
        const auto installed = places.executable.parent_path() / ".." / "share" / "tessary";
        if (holdsRes(installed)) return std::filesystem::path(installed).lexically_normal().string();
    }
    if (holdsRes(".")) return "";
    if (inside(places.executable, places.binaryDir) && holdsRes(places.sourceDir)) return places.sourceDir;
    return "";
}

std::string contentRoot() {
    ContentPlaces places;
    if (const char* v = std::getenv("TESSARY_CONTENT_DIR")) places.environment = v;
    std::error_code ec;
    places.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    places.sourceDir = TESSARY_SOURCE_DIR;
    places.binaryDir = TESSARY_BINARY_DIR;
    return contentRoot(places);
}

}  // namespace tools
