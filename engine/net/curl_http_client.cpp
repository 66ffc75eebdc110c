// The libcurl backend of the HTTP client. Each worker owns one easy handle (kept between
// requests so connections are reused) driven through its own multi handle, so that the
// destructor can wake a worker out of a slow transfer at once instead of waiting for it.
// Both are made by the worker's first request, which also opens libcurl.
#include "engine/net/curl_http_client.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/net/curl_library.h"
#include "engine/net/url_text.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultTimeoutSeconds = 10;
constexpr double kLongestTimeoutSeconds = 300;
constexpr long kMaxRedirects = 5;

struct Job {
    std::string url;
    bool post = false;
    std::string formBody;  // a POST's body
    HttpClient::Handler handler;
    Clock::time_point deadline;
};

HttpResponse failed(std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

void deliver(HttpClient::Handler handler, HttpResponse response) {
    if (!handler) return;
    Director::instance().postToMainThread(
        [handler = std::move(handler), response = std::move(response)] { handler(response); });
}

// A timeout that is not a positive number means the default; a huge one is capped so a
// request can never hold a worker for good.
double usableTimeout(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return kDefaultTimeoutSeconds;
    return std::min(seconds, kLongestTimeoutSeconds);
}

struct BodySink {
    std::string body;
    size_t cap = 0;
    bool cut = false;
};

size_t keepBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    const size_t room = sink->cap - sink->body.size();
    if (n > room) {
        sink->body.append(data, room);
        sink->cut = true;
        return 0;  // less than given: curl ends the transfer, nothing more is downloaded
    }
    sink->body.append(data, n);
    return n;
}

}  // namespace

struct CurlHttpClient::Impl {
    struct Worker {
        CURL* easy = nullptr;
        CURLM* multi = nullptr;
        char errorText[CURL_ERROR_SIZE] = {};
        std::thread thread;
    };

    CurlHttpOptions options;
    // Guards the queue, `stopping` and each worker's handles as they are made.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Worker>> workers;
    // Set by the first worker that opened libcurl; the same library for all of them.
    std::atomic<const CurlLibrary*> curl{nullptr};
    std::once_flag toldMissing;

    void run(Worker& w);
    // The worker's handles, made on its first request; an empty string when it has them.
    std::string ready(Worker& w);
    HttpResponse perform(Worker& w, const Job& job);
};

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : impl_(std::make_unique<Impl>()) {
    options.workers = std::clamp(options.workers, 1, 8);
    options.queueCapacity = std::max<size_t>(options.queueCapacity, 1);
    options.maxBodyBytes = std::max<size_t>(options.maxBodyBytes, 1);
    impl_->options = options;
    for (int i = 0; i < options.workers; ++i) impl_->workers.push_back(std::make_unique<Impl::Worker>());
    // Threads start once every worker exists, so none sees the vector change.
    for (auto& w : impl_->workers) {
        Impl* impl = impl_.get();
        Impl::Worker* worker = w.get();
        worker->thread = std::thread([impl, worker] { impl->run(*worker); });
    }
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
        // The multi handles live until after the joins, so waking one cannot race its
        // cleanup; a worker makes its handles under this lock, so none is half made here.
        if (const CurlLibrary* curl = impl_->curl.load())
            for (auto& w : impl_->workers)
                if (w->multi) curl->multiWakeup(w->multi);
    }
    impl_->wake.notify_all();
    for (auto& w : impl_->workers)
        if (w->thread.joinable()) w->thread.join();
    for (Job& job : impl_->queue) deliver(std::move(job.handler), failed("not sent: the HTTP client shut down"));
    impl_->queue.clear();
    if (const CurlLibrary* curl = impl_->curl.load()) {
        for (auto& w : impl_->workers) {
            if (w->multi) curl->multiCleanup(w->multi);
            if (w->easy) curl->easyCleanup(w->easy);
        }
    }
}

void CurlHttpClient::get(const std::string& url, Handler handler, double timeoutSeconds) {
    send(url, nullptr, std::move(handler), timeoutSeconds);
}

void CurlHttpClient::postForm(const std::string& url, const std::string& formBody, Handler handler,
                              double timeoutSeconds) {
    send(url, &formBody, std::move(handler), timeoutSeconds);
}

void CurlHttpClient::send(const std::string& url, const std::string* formBody, Handler handler, double timeoutSeconds) {
    if (!isHttpUrl(url)) {
        deliver(std::move(handler), failed("not sent: only http and https addresses are sent"));
        return;
    }
    const auto timeout = std::chrono::duration<double>(usableTimeout(timeoutSeconds));
    Job job{url, formBody != nullptr, formBody ? *formBody : std::string(), std::move(handler),
            Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout)};
    size_t waiting = 0;
    bool accepted = false;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        waiting = impl_->queue.size();
        accepted = !impl_->stopping && waiting < impl_->options.queueCapacity;
        if (accepted) impl_->queue.push_back(std::move(job));
    }
    if (!accepted) {
        const std::string shown(urlWithoutQuery(url));
        log("CurlHttpClient: %zu requests already wait for %zu workers; %s answered failed at once", waiting,
            impl_->workers.size(), shown.c_str());
        deliver(std::move(job.handler), failed("not sent: too many requests waiting"));
        return;
    }
    impl_->wake.notify_one();
}

size_t CurlHttpClient::queuedCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->queue.size();
}

const CurlHttpOptions& CurlHttpClient::options() const { return impl_->options; }

void CurlHttpClient::Impl::run(Worker& w) {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping.load() || !queue.empty(); });
            if (stopping) return;  // what is left in the queue is answered by the destructor
            job = std::move(queue.front());
            queue.pop_front();
        }
        const std::string notReady = ready(w);
        HttpResponse response = notReady.empty() ? perform(w, job) : failed("not sent: " + notReady);
        deliver(std::move(job.handler), std::move(response));
    }
}

std::string CurlHttpClient::Impl::ready(Worker& w) {
    if (w.easy && w.multi) return {};
    std::string why;
    const CurlLibrary* library = CurlLibrary::open(options.library, why);
    if (!library) {
        std::call_once(toldMissing, [&] {
            log("CurlHttpClient: no request can be sent: %s; it comes with the Debian package libcurl4", why.c_str());
        });
        return why;
    }
    curl = library;
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping) return "the HTTP client shut down";
    if (!w.easy) w.easy = library->easyInit();
    if (!w.multi) w.multi = library->multiInit();
    if (!w.easy || !w.multi) return "libcurl could not make a transfer handle";
    return {};
}

HttpResponse CurlHttpClient::Impl::perform(Worker& w, const Job& job) {
    const auto now = Clock::now();
    if (now >= job.deadline) return failed("timed out waiting for a free worker");
    const long ms = std::max<long>(
        1, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - now).count()));

    const CurlLibrary& lib = *curl.load();
    CURL* easy = w.easy;
    lib.easyReset(easy);
    w.errorText[0] = '\0';
    BodySink sink;
    sink.cap = options.maxBodyBytes;
    lib.easySetopt(easy, CURLOPT_URL, job.url.c_str());
    if (job.post) {
        // libcurl's content type for a body given this way is application/x-www-form-urlencoded.
        lib.easySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.formBody.size()));
        lib.easySetopt(easy, CURLOPT_POSTFIELDS, job.formBody.c_str());
    } else {
        lib.easySetopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // Signals would reach whichever thread; timeouts work without them.
    lib.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    lib.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    lib.easySetopt(easy, CURLOPT_TIMEOUT_MS, ms);
    lib.easySetopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
    lib.easySetopt(easy, CURLOPT_WRITEDATA, &sink);
    lib.easySetopt(easy, CURLOPT_ERRORBUFFER, w.errorText);
    if (!options.userAgent.empty()) lib.easySetopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    // A proxy from the environment cannot reach this machine's loopback; go direct there.
    lib.easySetopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");

    if (lib.multiAddHandle(w.multi, easy) != CURLM_OK) return failed("libcurl did not take the request");
    bool stopped = false;
    for (;;) {
        int running = 0;
        if (lib.multiPerform(w.multi, &running) != CURLM_OK || running == 0) break;
        if (stopping) {
            stopped = true;
            break;
        }
        // Returns on socket activity, on curl's own timers, or when the destructor wakes it.
        lib.multiPoll(w.multi, nullptr, 0, 1000, nullptr);
    }
    bool done = false;
    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = lib.multiInfoRead(w.multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            done = true;
            result = message->data.result;
        }
    }
    long status = 0;
    lib.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    lib.multiRemoveHandle(w.multi, easy);

    HttpResponse r;
    r.status = static_cast<int>(status);
    if (stopped || !done) {
        r.error = "not finished: the HTTP client shut down";
        return r;
    }
    const bool finished = result == CURLE_OK || (result == CURLE_WRITE_ERROR && sink.cut);
    if (!finished) {
        r.error = w.errorText[0] ? w.errorText : lib.easyStrerror(result);
        return r;
    }
    r.ok = status >= 200 && status < 300;
    r.body = std::move(sink.body);
    if (sink.cut) r.error = "body cut at " + std::to_string(options.maxBodyBytes) + " bytes";
    else if (!r.ok) r.error = "HTTP status " + std::to_string(status);
    return r;
}

}  // namespace engine
