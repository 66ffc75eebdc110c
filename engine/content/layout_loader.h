// Layout files (our JSON, at the game's ".csb" paths): a node tree and one timeline.
#pragma once

#include <string>

#include "engine/content/json.h"
#include "engine/node.h"
#include "engine/timeline.h"

namespace engine {

struct LoadedLayout {
    Ref<Node> root;          // null when the file is missing or unusable
    Ref<Timeline> timeline;  // a LayoutTimeline; null when the file has none
    // Why there is no root, to follow the file's name in a message: "is missing", "cannot
    // be read", "does not parse: line L, column C: ...", "is not a layout (...)".
    std::string problem;
};

// The format is described in docs/layout-format.md. A bad node (wrong type of value,
// unknown node type) is logged with the file and the node's path and left out with its
// children; a missing picture, font, particle file or nested layout is logged the same way
// but the node stays, so that code looking nodes up by name still finds them.
class LayoutLoader {
public:
    // Every call builds a new tree and a new timeline.
    static LoadedLayout load(const std::string& path);
    // The same from text; `name` stands for the file in log lines, and relative pictures
    // are also looked for beside it.
    static LoadedLayout loadFromString(const std::string& json, const std::string& name);

    // Nested layouts deeper than this are refused (a file that includes itself stops here).
    static constexpr int kMaxNesting = 8;
    // Nodes one load builds at most, nested layouts included: files that include each other
    // several times over multiply, and the depth limit alone lets that reach millions.
    static constexpr int kMaxNodes = 10000;
};

}  // namespace engine
