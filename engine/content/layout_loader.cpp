// Layout files: the document around the node tree and the timeline.
#include "engine/content/layout_loader.h"

#include "engine/content/content_file.h"
#include "engine/content/layout_fields.h"
#include "engine/content/layout_node_reader.h"
#include "engine/content/layout_timeline_reader.h"

namespace engine {
namespace {

// Parses layout text, checks the document around the tree, then builds the nodes and the timeline.
// Both public loaders end here, differing in where the text comes from. A failed check logs
// against the file name and returns a result with a null root.
LoadedLayout buildLayout(const std::string& text, const std::string& file) {
    LoadedLayout out;
    JsonParse parsed = parseJson(text);
    if (!parsed.value) {
        reportLayoutFile(file, parsed.error);
        return out;
    }
    const JsonValue& doc = *parsed.value;
    if (!doc.isObject()) {
        reportLayoutFile(file, "not a layout (the top level is not an object)");
        return out;
    }
    // A missing version is accepted. The string "1" is refused, because asInt gives nothing for it
    // and that differs from 1.
    if (const JsonValue* version = doc.find("version"); version && version->asInt() != 1) {
        reportLayoutFile(file, "unsupported version (this engine reads version 1)");
        return out;
    }
    for (auto& [key, value] : doc.members)
        if (key != "version" && key != "root" && key != "timeline") reportLayoutFile(file, "unknown key '" + key + "' ignored");
    const JsonValue* root = doc.find("root");
    if (!root || !root->isObject()) {
        reportLayoutFile(file, "not a layout (no \"root\" object)");
        return out;
    }
    out.root = readLayoutNodes(*root, file);
    if (!out.root) return out;  // the root itself was bad: already logged
    // Must follow the node tree, since the timeline reader is handed its root.
    if (const JsonValue* t = doc.find("timeline")) out.timeline = readLayoutTimeline(*t, file, out.root.get());
    return out;
}

}  // namespace

LoadedLayout LayoutLoader::load(const std::string& path) {
    std::optional<ContentFile> file = readContent(ContentKind::Layout, path);
    if (!file) return {};
    // Log lines use the path readContent returned, not the one asked for.
    return buildLayout(file->bytes, file->path);
}

LoadedLayout LayoutLoader::loadFromString(const std::string& json, const std::string& name) { return buildLayout(json, name); }

}  // namespace engine
