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

// Lines of every length arrive whole, without their trailing newlines: short ones are
// formatted in place, long ones again at their length.
TEST(LogTest, LinesOfAnyLengthArriveWhole) {
    std::vector<std::string> seen;
    engine::setLogSink([&](const std::string& line) { seen.push_back(line); });
    const std::vector<size_t> lengths = {0, 1, 510, 511, 512, 513, 5000};
    for (size_t n : lengths) engine::log("%s|%d\n", std::string(n, 'x').c_str(), static_cast<int>(n));
    engine::log("%s", "");
    engine::setLogSink(nullptr);
    ASSERT_EQ(seen.size(), lengths.size() + 1);
    for (size_t i = 0; i < lengths.size(); ++i)
        EXPECT_EQ(seen[i], std::string(lengths[i], 'x') + "|" + std::to_string(lengths[i])) << lengths[i];
    EXPECT_EQ(seen.back(), "");
}
