// The web's HTTP client: GET and form POST requests through emscripten_fetch, answers handed to the game
// through the director's queue like the desktop client's. Reachability probes go as no-cors
// requests, whose answers the page may not read: any answer at all means reachable.
#pragma once

#include <set>
#include <string>

#include "engine/services.h"

namespace engine {

class FetchHttpClient : public HttpClient {
public:
    // Requests to these addresses are probes: sent no-cors, answered ok (status 200, no body)
    // when any answer came, failed when none did.
    explicit FetchHttpClient(std::set<std::string> probeUrls = {});
    void get(const std::string& url, Handler handler, double timeoutSeconds = 10) override;
    void postForm(const std::string& url, const std::string& formBody, Handler handler,
                  double timeoutSeconds = 10) override;

private:
    std::set<std::string> probes_;
};

}  // namespace engine
