// One epoll thread owns every socket; workers see whole requests only and hand back the
// answer's bytes through a queue and an eventfd. A connection handles one request at a
// time (a pipelined next request waits in its buffer until the answer is written).
#include "apps/logserver/http_front.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace logserver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kListenId = 0;
constexpr uint64_t kWakeId = 1;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

struct Job {
    uint64_t conn = 0;
    HttpRequest request;
    bool keepAlive = true;
    Clock::time_point readAt;
};

struct Done {
    uint64_t conn = 0;
    std::string bytes;
    bool close = false;
};

class WorkQueue {
public:
    void push(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }
    // False once closed and empty: the queue is drained before its workers end.
    bool pop(Job& job) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closed_ || !jobs_.empty(); });
        if (jobs_.empty()) return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        return true;
    }
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool closed_ = false;
};

std::string serialize(const HttpResponse& r, bool keepAlive, bool head) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + HttpFront::statusText(r.status) + "\r\n";
    if (r.status != 204) {  // an answer without content says nothing of it
        out += "Content-Type: " + r.contentType + "\r\n";
        out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    }
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!head && r.status != 204) out += r.body;
    return out;
}

HttpResponse plain(int status, const std::string& text) {
    HttpResponse r;
    r.status = status;
    r.body = text + "\n";
    return r;
}

struct Conn {
    int fd = -1;
    enum class State { Reading, Busy, Writing } state = State::Reading;
    std::string in, out;
    size_t sent = 0;
    bool started = false;  // bytes of a request have arrived
    bool closeAfter = false;
    bool watched = false;  // registered with epoll
    Clock::time_point deadline;
};

}  // namespace

std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (equalsIgnoringCase(n, name)) return v;
    return "";
}

std::string HttpFront::statusText(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    }
    return "Status";
}

HttpFront::HttpFront(HttpLimits limits, Handler handler, Classifier isSlow, Logger log)
    : limits_(limits), handler_(std::move(handler)), isSlow_(std::move(isSlow)), log_(std::move(log)) {
    if (limits_.workers <= 0) limits_.workers = std::max(8, static_cast<int>(std::thread::hardware_concurrency()));
    limits_.slowWorkers = std::max(1, limits_.slowWorkers);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HttpFront::~HttpFront() {
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool HttpFront::bind(const std::string& host, int port, std::string& error) {
    error = "cannot listen on " + host + (port ? ":" + std::to_string(port) : "");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return false;
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    listenFd_ = fd;
    error.clear();
    return true;
}

void HttpFront::stop() {
    stopping_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void HttpFront::run() {
    if (listenFd_ < 0 || stopping_) return;
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenId;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, listenFd_, &ev);
    ev.data.u64 = kWakeId;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, wakeFd_, &ev);

    std::unordered_map<uint64_t, Conn> conns;
    uint64_t nextId = 2;
    WorkQueue quick, slow;
    std::mutex doneMutex;
    std::vector<Done> done;

    const auto work = [&](WorkQueue& queue) {
        Job job;
        while (queue.pop(job)) {
            HttpResponse r;
            try {
                r = handler_(job.request);
            } catch (...) {
                r = plain(500, "the server failed");
            }
            const bool head = job.request.method == "HEAD";
            Done d{job.conn, serialize(r, job.keepAlive, head), !job.keepAlive};
            if (log_)
                log_(job.request, r.status,
                     std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - job.readAt).count());
            {
                std::lock_guard lock(doneMutex);
                done.push_back(std::move(d));
            }
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < limits_.workers; ++i) threads.emplace_back(work, std::ref(quick));
    for (int i = 0; i < limits_.slowWorkers; ++i) threads.emplace_back(work, std::ref(slow));

    const auto watch = [&](uint64_t id, Conn& c, uint32_t events) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = id;
        if (events == 0) {
            if (c.watched) ::epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
            c.watched = false;
        } else {
            ::epoll_ctl(ep, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &e);
            c.watched = true;
        }
    };
    const auto closeConn = [&](uint64_t id) {
        auto it = conns.find(id);
        if (it == conns.end()) return;
        ::close(it->second.fd);  // also takes it out of epoll
        conns.erase(it);
    };
    const auto requestAhead = [&](Conn& c) {
        c.started = !c.in.empty();
        c.deadline = Clock::now() + std::chrono::seconds(c.started ? limits_.requestSeconds : limits_.idleSeconds);
    };
    const auto flush = [&](uint64_t id, Conn& c) -> bool {  // false: the connection is gone
        while (c.sent < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                watch(id, c, EPOLLOUT);
                return true;
            }
            closeConn(id);
            return false;
        }
        c.out.clear();
        c.sent = 0;
        if (c.closeAfter) {
            closeConn(id);
            return false;
        }
        c.state = Conn::State::Reading;
        watch(id, c, EPOLLIN | EPOLLRDHUP);
        requestAhead(c);
        return true;
    };
    const auto answerHere = [&](uint64_t id, Conn& c, const HttpResponse& r, const HttpRequest& request) {
        if (log_) log_(request, r.status, 0);
        c.out = serialize(r, false, false);
        c.sent = 0;
        c.closeAfter = true;
        c.state = Conn::State::Writing;
        c.deadline = Clock::now() + std::chrono::seconds(limits_.writeSeconds);
        flush(id, c);
    };
    // Takes one whole request off the buffer and hands it to a worker, answers a malformed
    // one itself, or waits for more bytes.
    const auto tryRequest = [&](uint64_t id, Conn& c) {
        size_t headEnd = std::string::npos, bodyStart = 0;
        for (size_t p = c.in.find('\n'); p != std::string::npos; p = c.in.find('\n', p + 1)) {
            const size_t next = p + 1;
            if (next < c.in.size() && c.in[next] == '\n') {
                headEnd = next;
                bodyStart = next + 1;
                break;
            }
            if (next + 1 < c.in.size() && c.in[next] == '\r' && c.in[next + 1] == '\n') {
                headEnd = next;
                bodyStart = next + 2;
                break;
            }
        }
        if (headEnd == std::string::npos) {
            if (c.in.size() > limits_.maxHeadBytes) answerHere(id, c, plain(431, "the request head is too long"), {});
            return;
        }
        if (headEnd > limits_.maxHeadBytes) {
            answerHere(id, c, plain(431, "the request head is too long"), {});
            return;
        }
        std::vector<std::string> lines;
        for (size_t b = 0; b < headEnd;) {
            size_t e = c.in.find('\n', b);
            std::string line = c.in.substr(b, e - b);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            b = e + 1;
        }
        HttpRequest request;
        const std::string& first = lines.empty() ? std::string() : lines[0];
        const size_t s1 = first.find(' '), s2 = s1 == std::string::npos ? s1 : first.find(' ', s1 + 1);
        const std::string version = s2 == std::string::npos ? "" : first.substr(s2 + 1);
        if (s2 == std::string::npos || s1 == 0 || s2 == s1 + 1 || (version != "HTTP/1.1" && version != "HTTP/1.0")) {
            answerHere(id, c, plain(400, "not an HTTP/1 request line"), request);
            return;
        }
        request.method = first.substr(0, s1);
        request.target = first.substr(s1 + 1, s2 - s1 - 1);
        for (size_t i = 1; i < lines.size(); ++i) {
            const size_t colon = lines[i].find(':');
            if (colon == std::string::npos || colon == 0) {
                answerHere(id, c, plain(400, "a header without a name"), request);
                return;
            }
            request.headers.emplace_back(lines[i].substr(0, colon), trimmed(lines[i].substr(colon + 1)));
        }
        if (!request.header("Transfer-Encoding").empty()) {
            answerHere(id, c, plain(501, "request bodies in chunks are not taken"), request);
            return;
        }
        size_t bodyBytes = 0;
        const std::string length = request.header("Content-Length");
        if (!length.empty()) {
            if (length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos) {
                answerHere(id, c, plain(400, "a bad Content-Length"), request);
                return;
            }
            bodyBytes = std::stoull(length);
            if (bodyBytes > limits_.maxBodyBytes) {
                answerHere(id, c, plain(413, "the request body is too long"), request);
                return;
            }
        }
        if (c.in.size() < bodyStart + bodyBytes) return;  // the body is still on its way
        request.body = c.in.substr(bodyStart, bodyBytes);
        c.in.erase(0, bodyStart + bodyBytes);
        const std::string connection = request.header("Connection");
        const bool keepAlive = version == "HTTP/1.1" ? !equalsIgnoringCase(connection, "close")
                                                     : equalsIgnoringCase(connection, "keep-alive");
        c.state = Conn::State::Busy;
        watch(id, c, 0);
        Job job{id, std::move(request), keepAlive, Clock::now()};
        (isSlow_ && isSlow_(job.request) ? slow : quick).push(std::move(job));
    };
    const auto acceptAll = [&] {
        while (true) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            if (static_cast<int>(conns.size()) >= limits_.maxConnections) {
                // Make room by closing the connection that has waited longest for a request.
                uint64_t oldest = 0;
                Clock::time_point when = Clock::time_point::max();
                for (auto& [id, c] : conns)
                    if (c.state == Conn::State::Reading && c.deadline < when) when = c.deadline, oldest = id;
                if (oldest == 0) {
                    ::close(fd);
                    continue;
                }
                closeConn(oldest);
            }
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const uint64_t id = nextId++;
            Conn& c = conns[id];
            c.fd = fd;
            requestAhead(c);
            watch(id, c, EPOLLIN | EPOLLRDHUP);
        }
    };
    const auto readFrom = [&](uint64_t id, Conn& c) {
        char buf[16384];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            closeConn(id);
            return;
        }
        if (n < 0) return;
        c.in.append(buf, static_cast<size_t>(n));
        if (!c.started) requestAhead(c);
        tryRequest(id, c);
    };
    const auto takeAnswers = [&] {
        uint64_t count;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        std::vector<Done> ready;
        {
            std::lock_guard lock(doneMutex);
            ready.swap(done);
        }
        for (Done& d : ready) {
            auto it = conns.find(d.conn);
            if (it == conns.end()) continue;
            Conn& c = it->second;
            c.out = std::move(d.bytes);
            c.sent = 0;
            c.closeAfter = d.close;
            c.state = Conn::State::Writing;
            c.deadline = Clock::now() + std::chrono::seconds(limits_.writeSeconds);
            // A next request that came along with this one is taken once the answer is out.
            if (flush(d.conn, c) && c.state == Conn::State::Reading && !c.in.empty()) tryRequest(d.conn, c);
        }
    };
    const auto expire = [&] {
        const auto now = Clock::now();
        std::vector<uint64_t> late;
        for (auto& [id, c] : conns)
            if (c.state != Conn::State::Busy && now >= c.deadline) late.push_back(id);
        for (uint64_t id : late) {
            Conn& c = conns[id];
            if (c.state == Conn::State::Reading && c.started)
                answerHere(id, c, plain(408, "the request took too long"), {});
            else
                closeConn(id);
        }
    };

    running_ = true;
    epoll_event events[256];
    auto nextSweep = Clock::now();
    while (!stopping_) {
        const int n = ::epoll_wait(ep, events, 256, 100);
        for (int i = 0; i < n && !stopping_; ++i) {
            const uint64_t id = events[i].data.u64;
            if (id == kListenId) {
                acceptAll();
                continue;
            }
            if (id == kWakeId) {
                takeAnswers();
                continue;
            }
            auto it = conns.find(id);
            if (it == conns.end()) continue;
            Conn& c = it->second;
            if (c.state == Conn::State::Writing && (events[i].events & EPOLLOUT)) {
                if (flush(id, c) && c.state == Conn::State::Reading && !c.in.empty()) tryRequest(id, c);
            } else if (c.state == Conn::State::Reading) {
                readFrom(id, c);
            } else if (events[i].events & (EPOLLHUP | EPOLLERR)) {
                closeConn(id);
            }
        }
        if (Clock::now() >= nextSweep) {
            expire();
            nextSweep = Clock::now() + std::chrono::milliseconds(100);
        }
    }
    quick.close();
    slow.close();
    for (auto& t : threads) t.join();
    for (auto& [id, c] : conns) ::close(c.fd);
    ::close(ep);
    running_ = false;
}

}  // namespace logserver
