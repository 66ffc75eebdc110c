// Requests are matched on their raw target, before any decoding, so a path or a key that is
// not byte for byte what the client sends is refused rather than guessed at.
#include "apps/logserver/server.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

#include "apps/logserver/report.h"

namespace logserver {

namespace {
int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The report's ?days=N, and nothing else.
bool reportDays(std::string_view query, int& days) {
    days = 0;
    if (query.empty()) return true;
    if (query.rfind("days=", 0) != 0) return false;
    const std::string_view n = query.substr(5);
    if (n.empty() || n.size() > 5) return false;
    for (char c : n)
        if (c < '0' || c > '9') return false;
    days = std::stoi(std::string(n));
    return true;
}
}  // namespace

LogServer::LogServer(Store& store, std::function<int64_t()> clock)
    : store_(store), clock_(clock ? std::move(clock) : systemSeconds), http_(std::make_unique<httplib::Server>()) {
    // Phones send a record now and then; a load test keeps its connections busy.
    http_->set_keep_alive_max_count(100000);
    // Answers are small: without this each one waits for the client's delayed ACK.
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_timeout(5);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    http_->set_payload_max_length(64 * 1024);
    http_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // cpp-httplib hands HEAD to GET handlers; a HEAD must not store a record.
        if (req.method != "GET") {
            ++refused_;
            res.status = 405;
            res.set_content("only GET\n", "text/plain; charset=utf-8");
            return;
        }
        Answer a = answer(req.target);
        res.status = a.status;
        res.set_content(a.body, a.contentType.c_str());
    });
}

LogServer::~LogServer() = default;

LogServer::Answer LogServer::answer(const std::string& target) {
    const size_t q = target.find('?');
    const std::string_view path = std::string_view(target).substr(0, q);
    const std::string_view query = q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
    const auto refuse = [this](std::string reason) {
        ++refused_;
        return Answer{400, reason + "\n", "text/plain; charset=utf-8"};
    };
    if (path == "/report" || path == "/") {
        int days = 0;
        if (!reportDays(query, days)) return refuse("the report takes only ?days=N");
        Report report;
        std::string error;
        if (!buildReport(store_, days, clock_(), report, error)) {
            std::fprintf(stderr, "tessary-logserver: report failed: %s\n", error.c_str());
            return Answer{503, "the store could not be read\n", "text/plain; charset=utf-8"};
        }
        return Answer{200, reportHtml(report), "text/html; charset=utf-8"};
    }
    RecordKind kind;
    if (!kindAtPath(path, kind)) return refuse("unknown path");
    Record record;
    std::string reason;
    if (!parseRecord(kind, query, record, reason)) return refuse(reason);
    std::string error;
    if (!store_.insert(record, clock_(), error)) {
        ++failed_;
        std::fprintf(stderr, "tessary-logserver: not stored: %s\n", error.c_str());
        return Answer{503, "not stored: the store failed\n", "text/plain; charset=utf-8"};
    }
    ++stored_;
    return Answer{200, "ok\n", "text/plain; charset=utf-8"};
}

bool LogServer::bind(const std::string& host, int port, std::string& error) {
    if (port == 0) {
        port_ = http_->bind_to_any_port(host);
        if (port_ <= 0) {
            error = "cannot listen on " + host;
            return false;
        }
        return true;
    }
    if (!http_->bind_to_port(host, port)) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    port_ = port;
    return true;
}

void LogServer::run() { http_->listen_after_bind(); }

void LogServer::stop() { http_->stop(); }

bool LogServer::running() const { return http_->is_running(); }

}  // namespace logserver
