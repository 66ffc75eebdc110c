// emscripten_fetch for ordinary requests; the page's fetch() for no-cors probes, which
// emscripten_fetch (an XMLHttpRequest) cannot send.
#include "engine/backends/web/fetch_http_client.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

#include "engine/director.h"
#include "engine/log.h"

namespace engine {
namespace {

struct Pending {
    HttpClient::Handler handler;
    std::string body;  // a POST's, kept until its answer: the fetch may read it after the call
};

// A timeout that is not a positive number means the default.
int timeoutMsOf(double seconds) { return seconds > 0 ? static_cast<int>(seconds * 1000) : 10000; }

bool isHttpAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }



// Every answer reaches the game from the director's queue, at the start of a frame.
void deliver(Pending* pending, HttpResponse response) {
    // Takes ownership here, so a Pending may be delivered only once. The shared pointer keeps the
    // lambda copyable and frees the Pending with the last copy.
    std::shared_ptr<Pending> owned(pending);
    Director::instance().postToMainThread([owned, response = std::move(response)] {
        if (owned->handler) owned->handler(response);
    });
}

void refuse(Pending* pending) {
    HttpResponse r;
    r.error = "not an http address";
    deliver(pending, std::move(r));
}

// Serves success and failure alike, judging by the status: 204 is ok, 404 gives the error "status
// 404", and 0 means nothing answered.
void onFetched(emscripten_fetch_t* fetch) {
    HttpResponse r;
    r.status = fetch->status;
    r.ok = fetch->status >= 200 && fetch->status < 300;
    if (fetch->data && fetch->numBytes > 0) r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    if (!r.ok) r.error = r.status == 0 ? "no answer" : "status " + std::to_string(r.status);
    auto* pending = static_cast<Pending*>(fetch->userData);
    // Closing frees the fetch and its data, so the status, body and userData are taken out first.
    emscripten_fetch_close(fetch);
    deliver(pending, std::move(r));
}

// A failed body read is swallowed and still counts as reached; only a rejected fetch, such as one
// aborted by the timer before any answer, reports 0.
EM_JS(void, engineProbe, (const char* url, int timeoutMs, void* pending), {
    var controller = window.AbortController ? new AbortController() : null;
    var timer = setTimeout(function() { if (controller) controller.abort(); }, timeoutMs);
    fetch(UTF8ToString(url), {mode: 'no-cors', cache: 'no-store', signal: controller ? controller.signal : undefined})
        // The body is read to its end (empty for an opaque answer), so the request completes
        // instead of being cancelled as unread.
        .then(function(response) { return response.arrayBuffer().catch(function() {}); })
        .then(function() { clearTimeout(timer); _engine_probe_done(pending, 1); },
              function() { clearTimeout(timer); _engine_probe_done(pending, 0); });
});

}  // namespace

FetchHttpClient::FetchHttpClient(std::set<std::string> probeUrls) : probes_(std::move(probeUrls)) {}

void FetchHttpClient::get(const std::string& url, Handler handler, double timeoutSeconds) {
    auto* pending = new Pending{std::move(handler), {}};
    const int timeoutMs = timeoutMsOf(timeoutSeconds);
    if (!isHttpAddress(url)) {
        refuse(pending);
        return;
    }
    if (probes_.count(url)) {
        engineProbe(url.c_str(), timeoutMs, pending);
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeoutMs);
    attr.userData = pending;
    attr.onsuccess = onFetched;
    attr.onerror = onFetched;
    emscripten_fetch(&attr, url.c_str());
}

void FetchHttpClient::postForm(const std::string& url, const std::string& formBody, Handler handler,
                               double timeoutSeconds) {
    auto* pending = new Pending{std::move(handler), formBody};
    if (!isHttpAddress(url)) {
        refuse(pending);
        return;
    }
    // A form is a "simple" cross-origin request: no preflight, and the log server answers it
    // with the header that lets the page read the answer.
    static const char* const kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeoutMsOf(timeoutSeconds));
    attr.requestHeaders = kFormHeaders;
    attr.requestData = pending->body.data();
    attr.requestDataSize = pending->body.size();
    attr.userData = pending;
    attr.onsuccess = onFetched;
    attr.onerror = onFetched;
    emscripten_fetch(&attr, url.c_str());
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void engine_probe_done(void* pending, int reached) {
    engine::HttpResponse r;
    r.ok = reached != 0;
    r.status = reached ? 200 : 0;
    if (!reached) r.error = "no answer";
    engine::deliver(static_cast<engine::Pending*>(pending), std::move(r));
}
