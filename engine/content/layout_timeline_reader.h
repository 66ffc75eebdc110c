// Reading the "timeline" object of a layout file.
#pragma once

#include <string>

#include "engine/content/json.h"
#include "engine/content/layout_timeline.h"

namespace engine {

// The timeline, with its tracks checked against the nodes below `root`. A wrong animation,
// event or track is logged against `file` and skipped; a timeline that is not an object or
// has a bad duration is logged and gives null.
Ref<LayoutTimeline> readLayoutTimeline(const JsonValue& timeline, const std::string& file, Node* root);

}  // namespace engine
