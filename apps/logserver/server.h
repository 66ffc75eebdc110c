// The HTTP side: the five record paths, checked and stored, and the report page; claimed
// scores, re-played before they are kept, and the leaderboard of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "apps/logserver/http_front.h"
#include "apps/logserver/store.h"

namespace logserver {

class LogServer {
public:
    // clock: Unix seconds, for receive times and the report's days.
    explicit LogServer(Store& store, std::function<int64_t()> clock = {}, HttpLimits limits = {});
    ~LogServer();
    LogServer(const LogServer&) = delete;
    LogServer& operator=(const LogServer&) = delete;

    // port 0 takes a free one; port() says which.
    bool bind(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    // Serves until stop(), from any thread.
    void run();
    void stop();
    bool running() const;

    // What was answered, for the log line at exit and for tests.
    uint64_t stored() const { return stored_; }
    uint64_t refused() const { return refused_; }
    uint64_t failed() const { return failed_; }

    // How one request is answered, without a socket: status and one-line body.
    struct Answer {
        int status;
        std::string body;
        std::string contentType;
    };
    Answer answer(const std::string& target);
    // The same for a whole request: the method, and the headers a browser adds.
    HttpResponse respond(const HttpRequest& request);
    int workers() const;

    // Each answer as one JSON line (time, method, record kind or path, status, microseconds);
    // never a device id or a query. Set before run().
    void setAccessLog(std::function<void(const std::string& line)> log) { accessLog_ = std::move(log); }
    // The game's web address, which the leaderboard's "watch" links open with #replay=CODE.
    // Set before run().
    void setWebUrl(std::string url) { webUrl_ = std::move(url); }
    static std::string accessLine(int64_t unixMicros, const HttpRequest& request, int status, int64_t micros);

private:
    HttpResponse claimScore(const HttpRequest& request);
    HttpResponse leaderboard();

    Store& store_;
    std::function<int64_t()> clock_;
    std::unique_ptr<HttpFront> http_;
    int port_ = 0;
    std::atomic<uint64_t> stored_{0}, refused_{0}, failed_{0};
    std::atomic<bool> lastInsertFailed_{false};
    std::function<void(const std::string&)> accessLog_;
    std::string webUrl_ = TESSARY_LOGSERVER_WEB_URL;
};

}  // namespace logserver
