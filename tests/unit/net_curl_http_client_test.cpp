// The libcurl HTTP client against servers on 127.0.0.1: answers and their status, schemes
// refused, timeouts, a burst against a dead server, shutdown with requests in flight, and
// libcurl loaded by the first request (or, missing, said so).
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/director.h"
#include "engine/net/curl_http_client.h"
#include "log_capture.h"

using engine::CurlHttpClient;
using engine::CurlHttpOptions;
using engine::HttpResponse;
using namespace std::chrono_literals;

namespace {

// A server whose "/hang" answers only when released, to hold requests in flight.
class LocalServer {
public:
    LocalServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200'000, 'x'), "text/plain");
        });
        server_.Get("/to-ok", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // The User-Agent header as sent, or "none".
        server_.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.has_header("User-Agent") ? req.get_header_value("User-Agent") : "none", "text/plain");
        });
        // A POST's method, content type and body as they arrived.
        server_.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " + req.body, "text/plain");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++hanging_;
            changed_.notify_all();
            changed_.wait_for(lock, 20s, [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++requests_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~LocalServer() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Waits (bounded) until n requests hang.
    bool waitHanging(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return hanging_ >= n; });
    }
    int requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    int hanging_ = 0;
    int requests_ = 0;
    bool released_ = false;
};

// A port that takes connections into its backlog and never reads them: a server that died
// after listening. Requests to it hang until their timeout.
class DeadServer {
public:
    // The port in the zeroed address is 0, which lets the system choose a free one; getsockname
    // then reads back which it was. accept() is never called: the system completes the connections
    // itself, so a client connects and then waits for an answer.
    DeadServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no listening socket on 127.0.0.1";
        port_ = ntohs(a.sin_port);
    }
    ~DeadServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Linux keeps one entry per thread of the process in this directory.
size_t threadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Every answer by request number, how often each came, and whether any came off the
// main thread.
struct Answers {
    explicit Answers(size_t n) : responses(n), calls(n, 0) {}
    // The handler holds a pointer to this object, so an Answers must outlive every request it was
    // given to and must not be moved. The counters have no lock because answers are expected on
    // the main thread; offMainThread shows when that does not hold.
    engine::HttpClient::Handler at(size_t i) {
        return [this, i](const HttpResponse& r) {
            if (std::this_thread::get_id() != mainThread) ++offMainThread;
            responses[i] = r;
            ++calls[i];
            ++total;
        };
    }
    // A request that was never answered fails this just as one answered twice does.
    bool allOnce() const {
        for (int c : calls)
            if (c != 1) return false;
        return true;
    }
    // Taken when the object is made, so an Answers has to be created on the thread that steps the
    // Director.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<HttpResponse> responses;
    std::vector<int> calls;
    size_t total = 0;
    int offMainThread = 0;
};

class HttpCurlClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
    }
    void TearDown() override {
        // The test's own Answers is already destroyed here, so a callback still waiting in the
        // Director must not be run any more.
        engine::Director::instance().reset();
    }
    // Frames until done() or the wall-clock bound; a few more frames after, so that an
    // answer that came twice would show.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds bound = 15s) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::Director::instance().step(1.0 / 60);
            // Leaves the worker threads time to finish a transfer between two frames instead of
            // spinning.
            std::this_thread::sleep_for(2ms);
        }
        for (int i = 0; i < 5; ++i) engine::Director::instance().step(1.0 / 60);
        return true;
    }
    LogCapture logs;
};

}  // namespace

TEST_F(HttpCurlClientTest, AnswersCarryStatusAndBody) {
    LocalServer server;
    struct Case {
        const char* path;
        bool ok;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"/ok", true, 200, "hello"},
        {"/missing", false, 404, "nope"},
        {"/to-ok", true, 200, "hello"},           // redirect within http is followed
        {"/big", true, 200, std::string(1024, 'x')},  // kept: the first 1 KiB only
    };
    // The limit of 1024 bytes is what shortens "/big" in the last row; the queue of 8 has room for
    // all four requests, so none is refused.
    CurlHttpClient client(CurlHttpOptions{.workers = 2, .queueCapacity = 8, .maxBodyBytes = 1024});
    Answers answers(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) client.get(server.url(cases[i].path), answers.at(i), 10);
    EXPECT_EQ(answers.total, 0u) << "answers come in a later frame, never from get()";
    ASSERT_TRUE(pumpUntil([&] { return answers.total >= std::size(cases); }));
    EXPECT_TRUE(answers.allOnce());
    EXPECT_EQ(answers.offMainThread, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const HttpResponse& r = answers.responses[i];
        EXPECT_EQ(r.ok, cases[i].ok) << cases[i].path << ": " << r.error;
        EXPECT_EQ(r.status, cases[i].status) << cases[i].path;
        EXPECT_EQ(r.body, cases[i].body) << cases[i].path;
    }
    // Index 3 is "/big". It counts as ok with status 200 and still carries an error text, so ok
    // alone does not mean the body is complete.
    EXPECT_FALSE(answers.responses[3].error.empty()) << "a cut body says so";
}

TEST_F(HttpCurlClientTest, SendsTheUserAgentItIsGivenAndNoneWhenGivenNone) {
    LocalServer server;
    for (const std::string agent : {"Demo/2.1", ""}) {
        SCOPED_TRACE("agent '" + agent + "'");
        // The agent is fixed when a client is made, so each value gets a client of its own.
        CurlHttpClient client(CurlHttpOptions{.workers = 1, .userAgent = agent});
        Answers answers(1);
        client.get(server.url("/agent"), answers.at(0), 10);
        ASSERT_TRUE(pumpUntil([&] { return answers.total >= 1; }));
        EXPECT_EQ(answers.responses[0].body, agent.empty() ? "none" : agent);
    }
}

TEST_F(HttpCurlClientTest, PostFormSendsItsBodyAsAFormAndGetsTheAnswer) {
    LocalServer server;
    CurlHttpClient client(CurlHttpOptions{.workers = 1});
    const std::string form = "replay=AbC-_9&score=70&name=";
    Answers answers(3);
    client.postForm(server.url("/form"), form, answers.at(0), 10);
    client.postForm(server.url("/form"), "", answers.at(1), 10);
    client.get(server.url("/ok"), answers.at(2), 10);  // the handle reused after a POST goes back to GET
    ASSERT_TRUE(pumpUntil([&] { return answers.total >= 3; }));
    EXPECT_TRUE(answers.allOnce());
    EXPECT_EQ(answers.offMainThread, 0);
    EXPECT_TRUE(answers.responses[0].ok) << answers.responses[0].error;
    EXPECT_EQ(answers.responses[0].body, "POST application/x-www-form-urlencoded " + form);
    EXPECT_EQ(answers.responses[1].body, "POST application/x-www-form-urlencoded ");
    EXPECT_EQ(answers.responses[2].body, "hello");
    EXPECT_EQ(server.requests(), 3);

    Answers refused(1);
    client.postForm("file:///etc/passwd", form, refused.at(0), 10);
    ASSERT_TRUE(pumpUntil([&] { return refused.total >= 1; }));
    EXPECT_FALSE(refused.responses[0].ok);
    EXPECT_EQ(server.requests(), 3) << "only http and https addresses are sent";
}

TEST_F(HttpCurlClientTest, SendsOnlyHttpAndHttpsAndFollowsNoRedirectToOtherSchemes) {
    LocalServer server;
    const std::string port = std::to_string(server.port());
    // The ftp and the scheme-less address point at the port of the running server. A client that
    // guessed http for the last one would get a good answer from "/ok", and the request count at
    // the end would rise.
    const std::string refused[] = {
        "ftp://127.0.0.1:" + port + "/ok", "file:///etc/passwd", "gopher://127.0.0.1:" + port + "/", "",
        "127.0.0.1:" + port + "/ok",
    };
    CurlHttpClient client;
    Answers answers(std::size(refused) + 1);
    for (size_t i = 0; i < std::size(refused); ++i) client.get(refused[i], answers.at(i), 10);
    client.get(server.url("/to-file"), answers.at(std::size(refused)), 10);
    ASSERT_TRUE(pumpUntil([&] { return answers.total >= answers.calls.size(); }));
    EXPECT_TRUE(answers.allOnce());
    EXPECT_EQ(answers.offMainThread, 0);
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_FALSE(answers.responses[i].ok) << refused[i];
        // Status 0 means that no HTTP answer was received, as opposed to an error status such as
        // 404.
        EXPECT_EQ(answers.responses[i].status, 0) << refused[i];
        EXPECT_FALSE(answers.responses[i].error.empty()) << refused[i];
    }
    const HttpResponse& redirected = answers.responses.back();
    EXPECT_FALSE(redirected.ok);
    EXPECT_EQ(redirected.body.find("root:"), std::string::npos) << "the file behind the redirect was read";
    // Six requests were made; the five refused addresses must not produce any traffic here, and
    // the redirect must not cause a second request.
    EXPECT_EQ(server.requests(), 1) << "only the redirecting request reached a server";
}

TEST_F(HttpCurlClientTest, TimeoutAnswersFailedWhenTheServerNeverAnswers) {
    LocalServer server;
    CurlHttpClient client;
    Answers answers(1);
    // Half a second is far below the 20 s the handler holds on and the 15 s pumpUntil() allows, so
    // an answer in time can only come from the client's own timeout.
    client.get(server.url("/hang"), answers.at(0), 0.5);
    ASSERT_TRUE(pumpUntil([&] { return answers.total >= 1; })) << "no answer within the bound";
    EXPECT_TRUE(answers.allOnce());
    EXPECT_EQ(answers.offMainThread, 0);
    EXPECT_FALSE(answers.responses[0].ok);
    EXPECT_EQ(answers.responses[0].status, 0);
    EXPECT_FALSE(answers.responses[0].error.empty());
}

TEST_F(HttpCurlClientTest, BurstAgainstADeadServerStaysBounded) {
    DeadServer dead;
    constexpr size_t kBurst = 1000;
    // At most 2 requests can be in the workers' hands and 16 waiting; the rest of the 1000 have to
    // be refused, which makes the expected numbers below.
    const CurlHttpOptions options{.workers = 2, .queueCapacity = 16};
    const size_t threadsBefore = threadCount();
    auto client = std::make_unique<CurlHttpClient>(options);
    Answers answers(kBurst);
    // Long timeouts: the workers stay stuck on the dead server for the whole burst.
    for (size_t i = 0; i < kBurst; ++i) client->get(dead.url("/r" + std::to_string(i)), answers.at(i), 30);

    EXPECT_LE(client->queuedCount(), options.queueCapacity);
    // Two workers, and a little room for what libcurl may start of its own (name lookups).
    EXPECT_LE(threadCount(), threadsBefore + 2 * static_cast<size_t>(options.workers));
    // Still responsive: the next frame hands out every refusal.
    engine::Director::instance().step(1.0 / 60);
    const size_t refusedAtOnce = answers.total;
    // 1000 - 16 - 2 = 982 at the least. It may be more, because a worker that has not yet taken a
    // request leaves its place in the queue occupied.
    EXPECT_GE(refusedAtOnce, kBurst - options.queueCapacity - static_cast<size_t>(options.workers));
    {
        // The workers are still alive and may log at this moment, so the lines are read under the
        // capture's lock.
        std::lock_guard<std::mutex> lock(logs.mutex);
        EXPECT_GE(logs.lines.size(), refusedAtOnce) << "each refusal writes a line";
    }

    client.reset();  // the stuck and the waiting ones are answered failed, not waited for
    // Destroying the client only queues the remaining answers; frames must still run to deliver
    // them, although the client no longer exists.
    ASSERT_TRUE(pumpUntil([&] { return answers.total >= kBurst; }));
    EXPECT_TRUE(answers.allOnce());
    EXPECT_EQ(answers.offMainThread, 0);
    for (const HttpResponse& r : answers.responses) EXPECT_FALSE(r.ok);
}

TEST_F(HttpCurlClientTest, DestructorWithRequestsInFlightAnswersEachOnceAsFailed) {
    LocalServer server;
    // Declared outside the block so that it outlives the client, since the last handlers are
    // called after the client is gone.
    Answers answers(7);
    {
        CurlHttpClient client(CurlHttpOptions{.workers = 2, .queueCapacity = 8});
        for (size_t i = 0; i < 2; ++i) client.get(server.url("/hang"), answers.at(i), 30);
        // Both workers are now held by "/hang". The five requests that follow fit in the queue of
        // 8 but cannot be sent, which is why even "/ok" is expected to fail.
        ASSERT_TRUE(server.waitHanging(2));
        for (size_t i = 2; i < 7; ++i) client.get(server.url("/ok"), answers.at(i), 30);
        // Some answers are queued to the main thread when the client goes; they must not
        // need it.
        engine::Director::instance().step(1.0 / 60);
    }
    // Comes after the client's destructor has returned, so the destructor had to finish while the
    // server was still holding both answers back.
    server.release();
    ASSERT_TRUE(pumpUntil([&] { return answers.total >= 7; }));
    EXPECT_TRUE(answers.allOnce());
    EXPECT_EQ(answers.offMainThread, 0);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_FALSE(answers.responses[i].ok) << i;
        EXPECT_FALSE(answers.responses[i].error.empty()) << i;
    }
}

TEST_F(HttpCurlClientTest, LibcurlIsLoadedByTheFirstRequestNotByTheClient) {
    const auto curlLoaded = [] { return dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD) != nullptr; };
    if (curlLoaded()) GTEST_SKIP() << "an earlier test in this process loaded libcurl (ctest runs each test alone)";
    LocalServer server;
    CurlHttpClient client(CurlHttpOptions{.workers = 2});
    EXPECT_FALSE(curlLoaded()) << "a client that has sent nothing has not loaded libcurl";
    Answers answers(1);
    client.get(server.url("/ok"), answers.at(0), 10);
    ASSERT_TRUE(pumpUntil([&] { return answers.total >= 1; }));
    EXPECT_TRUE(answers.responses[0].ok) << answers.responses[0].error;
    EXPECT_TRUE(curlLoaded());
}

TEST_F(HttpCurlClientTest, WithoutLibcurlEveryRequestFailsSayingSoAndTheLogSaysItOnce) {
    LocalServer server;
    const int before = server.requests();
    {
        CurlHttpClient client(CurlHttpOptions{.workers = 2, .library = "libtessary-test-no-such-curl.so.4"});
        Answers answers(3);
        for (size_t i = 0; i < 3; ++i) client.get(server.url("/ok"), answers.at(i), 10);
        ASSERT_TRUE(pumpUntil([&] { return answers.total >= 3; }));
        EXPECT_TRUE(answers.allOnce());
        for (const HttpResponse& r : answers.responses) {
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error.find("cannot load libtessary-test-no-such-curl.so.4"), std::string::npos) << r.error;
        }
    }
    EXPECT_EQ(logs.count({"no request can be sent", "libtessary-test-no-such-curl.so.4", "libcurl4"}), 1) << logs.text();
    EXPECT_EQ(server.requests(), before) << "nothing reached the server";
}
