// Log lines: formatted once, then handed to the sink or stderr under one lock.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine {
namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Most lines fit the stack buffer and are formatted once; a longer one is formatted
    // again into a string of its length.
    char shortLine[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(shortLine, sizeof shortLine, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0 && static_cast<size_t>(n) < sizeof shortLine) {
        line.assign(shortLine, static_cast<size_t>(n));
    } else if (n > 0) {
        line.resize(static_cast<size_t>(n));
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);
    while (!line.empty() && line.back() == '\n') line.pop_back();

    // A sink that logs itself would take the lock twice: its own lines go to stderr.
    static thread_local bool inSink = false;
    if (inSink) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        inSink = true;
        currentSink()(line);
        inSink = false;
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    currentSink() = std::move(sink);
}

}  // namespace engine
