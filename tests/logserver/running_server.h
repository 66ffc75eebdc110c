// A log server on a free port of 127.0.0.1, serving on a thread of its own while in scope.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "apps/logserver/server.h"

namespace checks {

class Running {
public:
    explicit Running(logserver::Store& store) : server(store) {
        std::string error;
        EXPECT_TRUE(server.bind("127.0.0.1", 0, error)) << error;
        thread = std::thread([this] { server.run(); });
        for (int i = 0; i < 500 && !server.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Running() {
        server.stop();
        thread.join();
    }
    logserver::LogServer server;
    std::thread thread;
};

}  // namespace checks
