// The runner's `shot FILE`: the current frame drawn offscreen into a PNG of the design size.
#pragma once

#include <string>

// Renders the running scene (stand-in colours for missing pictures) into a 720 x 1280 PNG at
// `path`. False with `error` set when there is no GL context or the file cannot be written;
// the error then starts with engine::kNoGlContext for the first case.
bool writeShot(const std::string& path, std::string& error);
