// Requests are matched on their raw target, before any decoding, so a path or a key that is
// not byte for byte what the client sends is refused rather than guessed at.
#include "apps/logserver/server.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "apps/logserver/leaderboard.h"
#include "apps/logserver/report.h"
#include "apps/logserver/scores.h"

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

// Reports go to workers of their own: a slow report never holds up a record.
bool isReport(const HttpRequest& request) {
    const std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
    return path == "/report" || path == "/";
}
}  // namespace

LogServer::LogServer(Store& store, std::function<int64_t()> clock, HttpLimits limits)
    : store_(store), clock_(clock ? std::move(clock) : systemSeconds) {
    http_ = std::make_unique<HttpFront>(
        limits, [this](const HttpRequest& request) { return respond(request); }, isReport,
        [this](const HttpRequest& request, int status, int64_t micros) {
            if (!accessLog_) return;
            const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
            accessLog_(accessLine(now, request, status, micros));
        });
}

std::string LogServer::accessLine(int64_t unixMicros, const HttpRequest& request, int status, int64_t micros) {
    const time_t seconds = static_cast<time_t>(unixMicros / 1000000);
    tm parts{};
    gmtime_r(&seconds, &parts);
    char time[48];
    std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(unixMicros % 1000000));
    // Only names this server knows go in the line: a record's kind, one of its own pages, or
    // "other"; an unknown method is "other" too. Nothing the client wrote is copied.
    const std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
    std::string what = "other";
    RecordKind kind;
    if (request.method.empty()) what = "malformed";
    else if (kindAtPath(path, kind)) what = formatOf(kind).path;
    else if (path == "/report" || path == "/" || path == "/healthz" || path == "/scores" || path == "/leaderboard") what = std::string(path);
    std::string method = "other";
    for (const char* known : {"GET", "HEAD", "OPTIONS", "POST", "PUT", "DELETE", "PATCH"})
        if (request.method == known) method = known;
    if (request.method.empty()) method = "";
    char line[256];
    std::snprintf(line, sizeof line, "{\"time\":\"%s\",\"method\":\"%s\",\"path\":\"%s\",\"status\":%d,\"us\":%lld}", time,
                  method.c_str(), what.c_str(), status, static_cast<long long>(micros));
    return line;
}

HttpResponse LogServer::respond(const HttpRequest& request) {
    HttpResponse res;
    if (request.method == "GET" && request.target == "/healthz") {
        std::string state;
        const bool ok = store_.check(state);
        if (ok && lastInsertFailed_) state = "failing: the last record could not be stored";
        res.status = ok && !lastInsertFailed_ ? 200 : 503;
        res.body = state + "\n";
        return res;
    }
    if (request.target == "/scores") return claimScore(request);
    if (request.method == "GET" && request.target == "/leaderboard") return leaderboard();
    const std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
    RecordKind kind;
    const bool recordPath = kindAtPath(path, kind);
    // A page on any origin may send records (the web build is served from elsewhere): the
    // answers are "ok" or a reason, nothing worth keeping from other sites.
    if (recordPath) res.headers.emplace_back("Access-Control-Allow-Origin", "*");
    if (recordPath && request.method == "OPTIONS") {
        res.status = 204;
        res.headers.emplace_back("Access-Control-Allow-Methods", "GET");
        // The headers a browser asks to send are allowed when they are plain header names.
        const std::string asked = request.header("Access-Control-Request-Headers");
        if (!asked.empty() && asked.size() <= 200 &&
            asked.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_, ") == std::string::npos)
            res.headers.emplace_back("Access-Control-Allow-Headers", asked);
        res.headers.emplace_back("Access-Control-Max-Age", "86400");
        return res;
    }
    // A HEAD must not store a record.
    if (request.method != "GET") {
        ++refused_;
        res.status = 405;
        res.headers.emplace_back("Allow", recordPath ? "GET, OPTIONS" : "GET");
        res.body = "only GET\n";
        return res;
    }
    Answer a = answer(request.target);
    res.status = a.status;
    res.body = std::move(a.body);
    res.contentType = std::move(a.contentType);
    return res;
}

HttpResponse LogServer::claimScore(const HttpRequest& request) {
    HttpResponse res;
    // The game's page on another origin posts its scores here, as it sends its records.
    res.headers.emplace_back("Access-Control-Allow-Origin", "*");
    if (request.method == "OPTIONS") {
        res.status = 204;
        res.headers.emplace_back("Access-Control-Allow-Methods", "POST");
        res.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
        res.headers.emplace_back("Access-Control-Max-Age", "86400");
        return res;
    }
    if (request.method != "POST") {
        ++refused_;
        res.status = 405;
        res.headers.emplace_back("Allow", "POST, OPTIONS");
        res.body = "only POST\n";
        return res;
    }
    VerifiedScore score;
    std::string reason;
    if (!verifyScoreClaim(request.body, score, reason)) {
        ++refused_;
        res.status = 400;
        res.body = reason + "\n";
        return res;
    }
    bool added = false;
    std::string error;
    if (!store_.insertScore(score, clock_(), added, error)) {
        ++failed_;
        lastInsertFailed_ = true;
        std::fprintf(stderr, "tessary-logserver: score not stored: %s\n", error.c_str());
        res.status = 503;
        res.body = "not stored: the store failed\n";
        return res;
    }
    lastInsertFailed_ = false;
    if (added) ++stored_;
    // The same code again is the same game: kept once, and the sender told it is kept.
    res.body = added ? "ok\n" : "ok: kept already\n";
    return res;
}

HttpResponse LogServer::leaderboard() {
    HttpResponse res;
    std::vector<StoredScore> scores;
    std::string error;
    if (!store_.bestScores(kLeaderboardSize, scores, error)) {
        std::fprintf(stderr, "tessary-logserver: leaderboard failed: %s\n", error.c_str());
        res.status = 503;
        res.body = "the store could not be read\n";
        return res;
    }
    res.contentType = "text/html; charset=utf-8";
    res.body = leaderboardHtml(scores, webUrl_);
    return res;
}

int LogServer::workers() const { return http_->workers(); }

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
        lastInsertFailed_ = true;
        std::fprintf(stderr, "tessary-logserver: not stored: %s\n", error.c_str());
        return Answer{503, "not stored: the store failed\n", "text/plain; charset=utf-8"};
    }
    ++stored_;
    lastInsertFailed_ = false;
    return Answer{200, "ok\n", "text/plain; charset=utf-8"};
}

bool LogServer::bind(const std::string& host, int port, std::string& error) {
    if (!http_->bind(host, port, error)) return false;
    port_ = http_->port();
    return true;
}

void LogServer::run() { http_->run(); }

void LogServer::stop() { http_->stop(); }

bool LogServer::running() const { return http_->running(); }

}  // namespace logserver
