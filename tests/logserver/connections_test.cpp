// The server's connections on 127.0.0.1: idle and slow clients must not hold up records,
// each request has one time limit, and raw HTTP/1 exchanges are answered as they should be.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "apps/logserver/server.h"
#include "apps/logserver/store.h"
#include "tests/logserver/checks.h"
#include "tests/logserver/scratch_folder.h"

using namespace logserver;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kDie = "/DieLog.php?virtual_device_id=d&app_type=22&die_score=70&open_time=1&version=1&round_time=9";

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Everything the server sends until it closes, or until `seconds` pass.
std::string readUntilClosed(int fd, int seconds, bool* closed = nullptr) {
    std::string out;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    if (closed) *closed = false;
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

class ConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.empty()) << "no temporary folder";
        std::string error;
        store = openStore(folder + "/records.sqlite", OpenMode::CreateIfMissing, error);
        ASSERT_TRUE(store) << error;
    }
    void TearDown() override {
        if (server) {
            server->stop();
            thread.join();
        }
        server.reset();
        store.reset();
    }
    void start(HttpLimits limits = {}) {
        server = std::make_unique<LogServer>(*store, std::function<int64_t()>{}, limits);
        std::string error;
        ASSERT_TRUE(server->bind("127.0.0.1", 0, error)) << error;
        thread = std::thread([this] { server->run(); });
        for (int i = 0; i < 500 && !server->running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    checks::ScratchFolder scratch{"conn"};
    const std::string folder = scratch.path();
    std::unique_ptr<Store> store;
    std::unique_ptr<LogServer> server;
    std::thread thread;
};

// Ten times as many idle connections as the server has workers, and as many again sending
// a byte of their request now and then: records sent beside them are still answered, well
// inside the game client's 10 s.
TEST_F(ConnectionsTest, IdleAndSlowConnectionsDoNotHoldUpRecords) {
    start();
    const int crowd = 10 * server->workers();
    std::vector<int> idle, slow;
    for (int i = 0; i < crowd; ++i) {
        idle.push_back(connectTo(server->port()));
        slow.push_back(connectTo(server->port()));
        ASSERT_GE(idle.back(), 0);
        ASSERT_GE(slow.back(), 0);
        sendAll(slow.back(), "GET /report HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (int fd : slow) sendAll(fd, "a");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    double slowest = 0;
    int answered = 0;
    constexpr int kRecords = 8;
    for (int i = 0; i < kRecords; ++i) {
        httplib::Client client("127.0.0.1", server->port());
        client.set_connection_timeout(3, 0);
        client.set_read_timeout(3, 0);
        const auto t0 = Clock::now();
        auto res = client.Get(kDie.c_str());
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - t0).count());
        if (res && res->status == 200) ++answered;
    }
    done = true;
    trickle.join();
    std::printf("%d records beside %d idle and %d slow connections: %d answered, slowest %.3f s\n", kRecords, crowd,
                crowd, answered, slowest);
    EXPECT_EQ(answered, kRecords);
    EXPECT_EQ(checks::storedCount(*store), kRecords);
    for (int fd : idle) ::close(fd);
    for (int fd : slow) ::close(fd);
}

TEST_F(ConnectionsTest, ARequestHasOneTimeLimitForAllItsBytes) {
    HttpLimits limits;
    limits.requestSeconds = 1;
    limits.idleSeconds = 1;
    start(limits);
    // A byte every 200 ms would renew a limit per read forever; this one ends at 1 s.
    const int slow = connectTo(server->port());
    const int idle = connectTo(server->port());
    sendAll(slow, "GET ");
    const auto t0 = Clock::now();
    std::string answer;
    bool closed = false;
    while (!closed && Clock::now() - t0 < std::chrono::seconds(6)) {
        sendAll(slow, "a");
        answer += readUntilClosed(slow, 0, &closed);
        pollfd p{slow, POLLIN, 200};
        p.revents = 0;
        ::poll(&p, 1, 200);
        if (p.revents) answer += readUntilClosed(slow, 1, &closed);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 408 ", 0), 0u) << answer;
    // An idle connection is closed without a word.
    bool idleClosed = false;
    EXPECT_EQ(readUntilClosed(idle, 5, &idleClosed), "");
    EXPECT_TRUE(idleClosed);
    ::close(slow);
    ::close(idle);
}

TEST_F(ConnectionsTest, RawExchanges) {
    HttpLimits limits;
    limits.idleSeconds = 1;
    start(limits);
    const std::string bigBody(70 * 1024, 'x');
    const struct {
        const char* what;
        std::string send;
        std::vector<std::string> answers;  // status lines, in order
        bool closes;
    } cases[] = {
        {"two requests in one write", "GET " + kDie + " HTTP/1.1\r\n\r\nGET /nothing HTTP/1.1\r\n\r\n",
         {"HTTP/1.1 200 OK", "HTTP/1.1 400 Bad Request"}, false},
        {"HTTP/1.0 closes after the answer", "GET " + kDie + " HTTP/1.0\r\n\r\n", {"HTTP/1.1 200 OK"}, true},
        {"Connection: close", "GET " + kDie + " HTTP/1.1\r\nConnection: close\r\n\r\n", {"HTTP/1.1 200 OK"}, true},
        {"bare line feeds", "GET " + kDie + " HTTP/1.1\nHost: x\n\n", {"HTTP/1.1 200 OK"}, false},
        {"not a request line", "HELLO\r\n\r\n", {"HTTP/1.1 400 Bad Request"}, true},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\n", {"HTTP/1.1 400 Bad Request"}, true},
        {"a header without a colon", "GET / HTTP/1.1\r\nnocolon\r\n\r\n", {"HTTP/1.1 400 Bad Request"}, true},
        {"a head past 16 KiB", "GET /" + std::string(17 * 1024, 'a'), {"HTTP/1.1 431 Request Header Fields Too Large"}, true},
        {"a body past 64 KiB", "GET / HTTP/1.1\r\nContent-Length: 71680\r\n\r\n" + bigBody, {"HTTP/1.1 413 Payload Too Large"}, true},
        {"a small body is read and passed over",
         "GET " + kDie + " HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET " + kDie + " HTTP/1.1\r\n\r\n",
         {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}, false},
        {"a chunked body", "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", {"HTTP/1.1 501 Not Implemented"}, true},
        {"POST is not taken", "POST " + kDie + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", {"HTTP/1.1 405 Method Not Allowed"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = connectTo(server->port());
        ASSERT_GE(fd, 0);
        sendAll(fd, c.send);
        bool closed = false;
        // Kept-alive connections are closed by the server after its 1 s idle limit.
        const std::string got = readUntilClosed(fd, 4, &closed);
        std::vector<std::string> statusLines;
        for (size_t p = got.find("HTTP/1.1 "); p != std::string::npos; p = got.find("HTTP/1.1 ", p + 1))
            statusLines.push_back(got.substr(p, got.find("\r\n", p) - p));
        EXPECT_EQ(statusLines, c.answers) << got.substr(0, 400);
        EXPECT_EQ(got.find(c.closes ? "Connection: keep-alive" : "Connection: close"), std::string::npos);
        EXPECT_TRUE(closed);
        ::close(fd);
    }
}

TEST_F(ConnectionsTest, PastTheConnectionLimitTheLongestIdleIsClosed) {
    HttpLimits limits;
    limits.maxConnections = 4;
    start(limits);
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(connectTo(server->port()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    httplib::Client client("127.0.0.1", server->port());
    client.set_read_timeout(3, 0);
    auto res = client.Get(kDie.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    bool closed = false;
    readUntilClosed(idle[0], 2, &closed);
    EXPECT_TRUE(closed) << "the first, longest idle connection is still open";
    for (int fd : idle) ::close(fd);
}

}  // namespace
