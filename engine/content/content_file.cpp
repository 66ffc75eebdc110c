// One way to find and read a loader's file; the log lines keep each loader's own words.
#include "engine/content/content_file.h"

#include "engine/content/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace {

// Finds and reads a loader's file, writing a log line in that loader's wording when a step fails.
// The lookup and the read can be called separately, so a loader can check its own cache by found
// path in between, or together through one call that returns both path and bytes. Callers need not
// log these failures again.
const char* label(ContentKind kind) {
    switch (kind) {
        case ContentKind::Layout: return "layout";
        case ContentKind::Atlas: return "atlas";
        case ContentKind::Particles: return "particles";
        case ContentKind::BitmapFont: return "bitmap font";
        case ContentKind::Font: return "font";
        case ContentKind::Texture: return "texture";
    }
    // Reached only for a value outside the enumerators.
    return "content";
}

// Atlases say the same for a missing and an unreadable file.
constexpr const char* kAtlasNoFile = "file not found or unreadable";

}  // namespace

std::string findContent(ContentKind kind, const std::string& name) {
    std::string path = FileUtils::instance().fullPath(name);
    // Logs the name as asked for, since there is no found path to show.
    if (path.empty()) log("%s '%s': %s", label(kind), name.c_str(), kind == ContentKind::Atlas ? kAtlasNoFile : "file not found");
    return path;
}

std::optional<std::string> readFoundContent(ContentKind kind, const std::string& name, const std::string& path) {
    std::optional<std::string> bytes = FileUtils::instance().readFile(path);
    if (bytes) return bytes;
    // Textures report both the requested name and the path, atlases only the name, and the other
    // kinds only the path.
    switch (kind) {
        case ContentKind::Atlas: log("atlas '%s': %s", name.c_str(), kAtlasNoFile); break;
        case ContentKind::Texture: log("texture '%s': cannot read %s", name.c_str(), path.c_str()); break;
        default: log("%s '%s': cannot read the file", label(kind), path.c_str()); break;
    }
    return std::nullopt;
}

std::optional<ContentFile> readContent(ContentKind kind, const std::string& name) {
    std::string path = findContent(kind, name);
    // Already logged by findContent(), so just pass the failure on.
    if (path.empty()) return std::nullopt;
    std::optional<std::string> bytes = readFoundContent(kind, name, path);
    if (!bytes) return std::nullopt;
    return ContentFile{std::move(path), std::move(*bytes)};
}

}  // namespace engine
