// Log lines captured while one of these lives, instead of written to stderr.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"

class LogCapture {
public:
    LogCapture() {
        engine::setLogSink([this](const std::string& line) {
            // Worker threads log too (the HTTP client's); read `lines` once they are done.
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines that contain every one of the fragments.
    int count(std::initializer_list<std::string> fragments) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return std::all_of(fragments.begin(), fragments.end(),
                               [&](const std::string& f) { return line.find(f) != std::string::npos; });
        }));
    }
    bool contains(const std::string& fragment) const { return count({fragment}) > 0; }
    // Every line, indented, for a failure message.
    std::string text() const {
        std::string out;
        for (const auto& line : lines) out += "  " + line + "\n";
        return out;
    }

    std::vector<std::string> lines;
    mutable std::mutex mutex;
};
