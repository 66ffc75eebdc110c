// Printf-style log lines to stderr, with a hook that tests and tools use to capture them.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Writes one line (no trailing newline needed). Thread-safe.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lines go to the sink instead of stderr while one is set; pass nullptr to restore stderr.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

}  // namespace engine
