// The log's sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

TEST(LogTest, ASinkThatLogsDoesNotDeadlock) {
    std::vector<std::string> seen;
    engine::setLogSink([&](const std::string& line) {
        seen.push_back(line);
        engine::log("from the sink");  // goes to stderr instead of back into the sink
    });
    engine::log("outer %d", 1);
    engine::setLogSink(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"outer 1"});
}
