// Reading the node tree of a layout file.
#pragma once

#include <string>

#include "engine/content/json.h"
#include "engine/node.h"

namespace engine {

// The tree a layout file's "root" object describes; `file` names the file in log lines, and
// relative files are also looked for beside it. Null when the root itself is bad (logged).
Ref<Node> readLayoutNodes(const JsonValue& root, const std::string& file);

}  // namespace engine
