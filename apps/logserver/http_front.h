// A small HTTP/1.1 server: one thread waits on every socket with epoll and reads requests
// without holding a worker; only a whole request goes to a worker thread. So idle or slow
// clients cost a socket and a buffer each, never a worker, and each request has one time
// limit for all of its bytes (not one per read, which a client sending a byte now and then
// would renew forever).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace logserver {

struct HttpRequest {
    std::string method;
    std::string target;  // raw, as sent: path and query still percent-encoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body = {};  // as sent (at most maxBodyBytes)
    // The first header of that name (any case), or "".
    std::string header(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra ones
};

struct HttpLimits {
    int workers = 0;         // for quick requests; 0: max(8, cores)
    int slowWorkers = 2;     // for the requests `isSlow` picks, so they never hold up the others
    int requestSeconds = 10;  // from a request's first byte to its last
    int idleSeconds = 5;      // a kept-alive connection with no request under way
    int writeSeconds = 10;    // to take an answer
    size_t maxHeadBytes = 16 * 1024;
    size_t maxBodyBytes = 64 * 1024;  // a claimed score's form; the GET paths ignore theirs
    int maxConnections = 10000;       // past this the longest-idle connection is closed
};

class HttpFront {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    using Classifier = std::function<bool(const HttpRequest&)>;
    // `log` is called on the worker after each answer with the request, the status and the
    // microseconds from the request's last byte to its answer.
    using Logger = std::function<void(const HttpRequest&, int status, int64_t micros)>;

    HttpFront(HttpLimits limits, Handler handler, Classifier isSlow, Logger log = {});
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // port 0 takes a free one; port() says which.
    bool bind(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    // Serves until stop(), from any thread.
    void run();
    void stop();
    bool running() const { return running_; }
    int workers() const { return limits_.workers; }

    // Answers also made by the front itself (408, 400, 413, 431), for the access log.
    static std::string statusText(int status);

private:
    struct Loop;
    HttpLimits limits_;
    Handler handler_;
    Classifier isSlow_;
    Logger log_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    int wakeFd_ = -1;
};

}  // namespace logserver
