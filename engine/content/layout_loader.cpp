// Layout files: the document around the node tree and the timeline.
#include "engine/content/layout_loader.h"

#include "engine/content/content_file.h"
#include "engine/content/layout_fields.h"
#include "engine/content/layout_node_reader.h"
#include "engine/content/layout_timeline_reader.h"

namespace engine {
namespace {

LoadedLayout buildLayout(const std::string& text, const std::string& file) {
    LoadedLayout out;
    // Logged, and kept as the layout's problem for a caller that must say why it has none.
    const auto unusable = [&](const std::string& logged, std::string problem) {
        reportLayoutFile(file, logged);
        out.problem = std::move(problem);
        return out;
    };
    JsonParse parsed = parseJson(text);
    if (!parsed.value) return unusable(parsed.error, "does not parse: " + parsed.error);
    const JsonValue& doc = *parsed.value;
    if (!doc.isObject()) {
        const std::string why = "not a layout (the top level is not an object)";
        return unusable(why, "is " + why);
    }
    if (const JsonValue* version = doc.find("version"); version && version->asInt() != 1) {
        const std::string why = "unsupported version (this engine reads version 1)";
        return unusable(why, "is of an " + why);
    }
    for (auto& [key, value] : doc.members)
        if (key != "version" && key != "root" && key != "timeline") reportLayoutFile(file, "unknown key '" + key + "' ignored");
    const JsonValue* root = doc.find("root");
    if (!root || !root->isObject()) {
        const std::string why = "not a layout (no \"root\" object)";
        return unusable(why, "is " + why);
    }
    out.root = readLayoutNodes(*root, file);
    if (!out.root) {
        out.problem = "has a root node that cannot be built (the log says why)";  // already logged
        return out;
    }
    if (const JsonValue* t = doc.find("timeline")) out.timeline = readLayoutTimeline(*t, file, out.root.get());
    return out;
}

}  // namespace

LoadedLayout LayoutLoader::load(const std::string& path) {
    LoadedLayout none;
    const std::string found = findContent(ContentKind::Layout, path);
    if (found.empty()) {
        none.problem = "is missing";
        return none;
    }
    std::optional<std::string> bytes = readFoundContent(ContentKind::Layout, path, found);
    if (!bytes) {
        none.problem = "cannot be read";
        return none;
    }
    return buildLayout(*bytes, found);
}

LoadedLayout LayoutLoader::loadFromString(const std::string& json, const std::string& name) { return buildLayout(json, name); }

}  // namespace engine
