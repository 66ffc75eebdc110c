// The engine's HTTP client on libcurl: GET and form POST requests sent by a small pool of worker threads,
// answers handed to the main thread through the director's queue. libcurl is loaded by the
// first request, on a worker thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/services.h"

namespace engine {

struct CurlHttpOptions {
    // Threads sending at once (kept within 1..8). Requests start in the order given; with
    // one worker they also finish in that order.
    int workers = 2;
    // Requests waiting for a free worker. One more is answered failed at once, so a dead
    // server costs neither threads nor memory beyond this.
    size_t queueCapacity = 32;
    // Body bytes kept per answer; a longer body is cut there and the transfer ends.
    size_t maxBodyBytes = 64 * 1024;
    // The User-Agent header of every request; none is sent when empty.
    std::string userAgent{};
    // The libcurl shared library (Debian package libcurl4), opened by the first request
    // (engine/net/curl_library.h): the program is not linked to it. Without it every request
    // is answered failed saying so, and the log says it once.
    std::string library = "libcurl.so.4";
};

// Only http and https addresses are sent, redirects are followed to those schemes only
// (at most 5), and every request ends within its timeout counted from get(), time spent
// waiting for a worker included (a POST redirected by 301-303 goes on as a GET, as browsers do). `ok` means the transfer finished with a 2xx status.
// Every request is answered exactly once, also when the client is destroyed first (then
// as failed); handlers never refer back to the client.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void get(const std::string& url, Handler handler, double timeoutSeconds = 10) override;
    void postForm(const std::string& url, const std::string& formBody, Handler handler,
                  double timeoutSeconds = 10) override;

    // Requests waiting for a worker, those being sent not counted.
    size_t queuedCount() const;
    const CurlHttpOptions& options() const;

private:
    void send(const std::string& url, const std::string* formBody, Handler handler, double timeoutSeconds);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
