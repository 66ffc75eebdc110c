// The PostgreSQL store: a few connections for inserts, each used by one thread at a time, so
// inserts from the server's threads commit side by side, and connections of their own for
// reports. Every statement goes with bound parameters. A record and its totals are one
// statement, so one transaction.
#include <libpq-fe.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "apps/logserver/schema.h"
#include "apps/logserver/store.h"

namespace logserver {

namespace {

constexpr int kWriters = 8;
constexpr int kReaders = 2;
constexpr int kConnections = kWriters + kReaders;
// The advisory lock key of schema changes: any fixed number, the same in every server.
constexpr const char* kSchemaLock = "7372650001";

// '?' placeholders become $1, $2, ... (the SQL here never holds a '?' of its own).
std::string numbered(const std::string& sql, int after = 0) {
    std::string out;
    int n = after;
    for (char c : sql) {
        if (c == '?') out += "$" + std::to_string(++n);
        else out += c;
    }
    return out;
}

// The record's insert and its totals' upsert in one statement.
std::string insertWithTotals(RecordKind k) {
    return "WITH stored AS (" + numbered(insertSql(k)) + ") " +
           numbered(totalsSql(k), static_cast<int>(formatOf(k).fields.size()) + 1);
}

// libpq ends its messages with a newline and may spread them over several lines; this makes one
// line of them for the log. A null message gets a fixed text instead.
std::string oneLine(const char* message) {
    std::string s = message ? message : "unknown PostgreSQL error";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

// Owns one PGresult, so every early return frees it. It cannot be copied, since two owners would
// clear the same result twice. A null result is fine: libpq reports it as a fatal error and
// PQclear ignores it.
struct Result {
    explicit Result(PGresult* r) : res(r) {}
    ~Result() { PQclear(res); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* res;
};

// The mutex must be held for any statement on conn, because libpq does not allow two threads to
// use one connection at the same time. conn stays null until setUp() has connected it.
struct Connection {
    std::mutex mutex;
    PGconn* conn = nullptr;
};

class PostgresStore : public Store {
public:
    explicit PostgresStore(std::string address) : address_(std::move(address)) {}
    ~PostgresStore() override {
        // PQfinish does nothing on null, so this also cleans up after a setUp() that stopped
        // halfway.
        for (auto& c : pool_) PQfinish(c.conn);
    }

    bool setUp(std::string& error) {
        for (int i = 0; i < kConnections; ++i) {
            PGconn* conn = PQconnectdb(address_.c_str());
            if (PQstatus(conn) != CONNECTION_OK) {
                error = "cannot connect to PostgreSQL: " + oneLine(PQerrorMessage(conn));
                PQfinish(conn);
                return false;
            }
            pool_[i].conn = conn;
            // "already exists, skipping" and the like are not for the server's output.
            PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
            // The first connection brings the schema up to date before the others prepare against it.
            if (i == 0 && !migrate(conn, error)) return false;
            for (RecordKind k : kAllKinds) {
                Result r(PQprepare(conn, statementName(k).c_str(), insertWithTotals(k).c_str(), 0, nullptr));
                if (PQresultStatus(r.res) != PGRES_COMMAND_OK) {
                    error = "cannot prepare the insert of " + std::string(formatOf(k).path) + ": " +
                            oneLine(PQresultErrorMessage(r.res));
                    return false;
                }
            }
        }
        return true;
    }

    bool insert(const Record& record, int64_t receivedAt, std::string& error) override {
        std::vector<std::string> texts;
        texts.push_back(std::to_string(receivedAt));
        const auto text = [&texts](const Value& v) {
            if (const auto* t = std::get_if<std::string>(&v)) {
                texts.push_back(*t);
            } else if (const auto* n = std::get_if<int64_t>(&v)) {
                texts.push_back(std::to_string(*n));
            } else {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v));
                texts.push_back(buf);
            }
        };
        for (const Value& v : record.values) text(v);
        for (const Value& v : totalsParams(record, receivedAt)) text(v);
        std::vector<const char*> values;
        for (const auto& t : texts) values.push_back(t.c_str());
        Connection& c = take(0, kWriters);
        std::lock_guard lock(c.mutex, std::adopt_lock);
        if (!healthy(c, error)) return false;
        Result r(PQexecPrepared(c.conn, statementName(record.kind).c_str(), static_cast<int>(values.size()),
                                values.data(), nullptr, nullptr, 0));
        if (PQresultStatus(r.res) != PGRES_COMMAND_OK) {
            error = oneLine(PQresultErrorMessage(r.res));
            return false;
        }
        return true;
    }

    bool insertScore(const VerifiedScore& score, int64_t receivedAt, bool& added, std::string& error) override {
        const std::string texts[] = {std::to_string(receivedAt), std::to_string(score.score), score.name, score.replay, score.replayKey};
        const char* values[5];
        for (size_t i = 0; i < 5; ++i) values[i] = texts[i].c_str();
        Connection& c = take(0, kWriters);
        std::lock_guard lock(c.mutex, std::adopt_lock);
        if (!healthy(c, error)) return false;
        Result r(PQexecParams(c.conn, numbered(insertScoreSql()).c_str(), 5, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.res) != PGRES_COMMAND_OK) {
            error = oneLine(PQresultErrorMessage(r.res));
            return false;
        }
        added = std::string_view(PQcmdTuples(r.res)) == "1";
        return true;
    }

    bool bestScores(int limit, std::vector<StoredScore>& out, std::string& error) override {
        out.clear();
        const std::string limitText = std::to_string(limit);
        const char* values[] = {limitText.c_str()};
        Connection& c = take(kWriters, kReaders);
        std::lock_guard lock(c.mutex, std::adopt_lock);
        if (!healthy(c, error)) return false;
        Result r(PQexecParams(c.conn, numbered(bestScoresSql()).c_str(), 1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.res) != PGRES_TUPLES_OK) {
            error = oneLine(PQresultErrorMessage(r.res));
            return false;
        }
        const auto number = [&](int i, int j) { return static_cast<int64_t>(std::strtoll(PQgetvalue(r.res, i, j), nullptr, 10)); };
        for (int i = 0; i < PQntuples(r.res); ++i)
            out.push_back({number(i, 0), number(i, 1), number(i, 2), PQgetvalue(r.res, i, 3), PQgetvalue(r.res, i, 4)});
        return true;
    }

    bool queryInts(const std::string& sql, const std::vector<int64_t>& params, IntRows& rows,
                   std::string& error) override {
        rows.clear();
        std::vector<std::string> texts;
        for (int64_t p : params) texts.push_back(std::to_string(p));
        std::vector<const char*> values;
        for (const auto& t : texts) values.push_back(t.c_str());
        Connection& c = take(kWriters, kReaders);
        std::lock_guard lock(c.mutex, std::adopt_lock);
        if (!healthy(c, error)) return false;
        Result r(PQexecParams(c.conn, numbered(sql).c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                              nullptr, nullptr, 0));
        if (PQresultStatus(r.res) != PGRES_TUPLES_OK) {
            error = oneLine(PQresultErrorMessage(r.res));
            return false;
        }
        for (int i = 0; i < PQntuples(r.res); ++i) {
            std::vector<int64_t> row;
            for (int j = 0; j < PQnfields(r.res); ++j)
                row.push_back(PQgetisnull(r.res, i, j) ? 0 : std::strtoll(PQgetvalue(r.res, i, j), nullptr, 10));
            rows.push_back(std::move(row));
        }
        return true;
    }

    bool list(RecordKind kind, std::vector<StoredRecord>& out, std::string& error) override {
        out.clear();
        Connection& c = take(kWriters, kReaders);
        std::lock_guard lock(c.mutex, std::adopt_lock);
        if (!healthy(c, error)) return false;
        Result r(PQexecParams(c.conn, selectSql(kind).c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        if (PQresultStatus(r.res) != PGRES_TUPLES_OK) {
            error = oneLine(PQresultErrorMessage(r.res));
            return false;
        }
        const RecordFormat& f = formatOf(kind);
        for (int i = 0; i < PQntuples(r.res); ++i) {
            StoredRecord s;
            s.id = std::strtoll(PQgetvalue(r.res, i, 0), nullptr, 10);
            s.receivedAt = std::strtoll(PQgetvalue(r.res, i, 1), nullptr, 10);
            s.record.kind = kind;
            for (size_t k = 0; k < f.fields.size(); ++k) {
                const char* v = PQgetvalue(r.res, i, static_cast<int>(k) + 2);
                switch (f.fields[k].type) {
                case FieldType::Text: s.record.values.emplace_back(std::string(v)); break;
                case FieldType::Integer: s.record.values.emplace_back(static_cast<int64_t>(std::strtoll(v, nullptr, 10))); break;
                case FieldType::Number: s.record.values.emplace_back(std::strtod(v, nullptr)); break;
                }
            }
            out.push_back(std::move(s));
        }
        return true;
    }

    bool prune(int64_t beforeDay, std::string& error) override {
        Connection& c = take(0, kWriters);
        std::lock_guard lock(c.mutex, std::adopt_lock);
        if (!healthy(c, error) || !command(c.conn, "BEGIN", error)) return false;
        for (const std::string& sql : pruneSql(beforeDay, true))
            if (!command(c.conn, sql, error)) {
                std::string ignored;
                command(c.conn, "ROLLBACK", ignored);
                return false;
            }
        return command(c.conn, "COMMIT", error);
    }

    bool check(std::string& state) override {
        IntRows rows;
        std::string error;
        if (!queryInts("SELECT MAX(version) FROM schema_version", {}, rows, error) || rows.empty() || rows[0].empty()) {
            state = "failing: " + error;
            return false;
        }
        state = "ok: " + describe() + ", schema version " + std::to_string(rows[0][0]);
        return true;
    }

    std::string describe() const override {
        // The address may carry a password: only the database's name is shown.
        const char* db = pool_[0].conn ? PQdb(pool_[0].conn) : nullptr;
        return std::string("PostgreSQL database ") + (db ? db : "?");
    }

private:
    static std::string statementName(RecordKind k) { return std::string("insert_") + formatOf(k).table; }

    static bool command(PGconn* conn, const std::string& sql, std::string& error) {
        Result r(PQexec(conn, sql.c_str()));
        if (PQresultStatus(r.res) == PGRES_COMMAND_OK || PQresultStatus(r.res) == PGRES_TUPLES_OK) return true;
        error = oneLine(PQresultErrorMessage(r.res));
        return false;
    }

    // Under a session-level advisory lock, so servers starting together on a fresh database
    // take turns: the first makes the tables, the others find them made. The version table
    // is made under the same lock; each migration commits with its new version.
    static bool migrate(PGconn* conn, std::string& error) {
        if (!command(conn, "SELECT pg_advisory_lock(" + std::string(kSchemaLock) + ")", error)) return false;
        const bool ok = migrateLocked(conn, error);
        std::string ignored;
        command(conn, "SELECT pg_advisory_unlock(" + std::string(kSchemaLock) + ")", ignored);
        return ok;
    }

    static bool migrateLocked(PGconn* conn, std::string& error) {
        if (!command(conn, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error)) return false;
        int version = 0;
        {
            Result r(PQexec(conn, "SELECT MAX(version) FROM schema_version"));
            if (PQresultStatus(r.res) != PGRES_TUPLES_OK) {
                error = oneLine(PQresultErrorMessage(r.res));
                return false;
            }
            if (PQntuples(r.res) == 1 && !PQgetisnull(r.res, 0, 0)) version = std::atoi(PQgetvalue(r.res, 0, 0));
        }
        if (version > latestSchemaVersion()) {
            error = "the database has schema version " + std::to_string(version) + ", newer than this server's " +
                    std::to_string(latestSchemaVersion());
            return false;
        }
        for (int v = version + 1; v <= latestSchemaVersion(); ++v) {
            std::string ignored;
            bool ok = command(conn, "BEGIN", error);
            for (const std::string& sql : migrationSql(v, true)) ok = ok && command(conn, sql, error);
            ok = ok && command(conn, "DELETE FROM schema_version", error) &&
                 command(conn, "INSERT INTO schema_version (version) VALUES (" + std::to_string(v) + ")", error) &&
                 command(conn, "COMMIT", error);
            if (!ok) {
                command(conn, "ROLLBACK", ignored);
                error = "migration to schema version " + std::to_string(v) + ": " + error;
                return false;
            }
        }
        return true;
    }

    // A free connection of pool_[first, first + count) if there is one, else the next in
    // turn; returned locked.
    Connection& take(int first, int count) {
        for (int i = first; i < first + count; ++i)
            if (pool_[i].mutex.try_lock()) return pool_[i];
        Connection& c = pool_[first + static_cast<int>(next_++ % static_cast<unsigned>(count))];
        c.mutex.lock();
        return c;
    }

    // A connection the server dropped is opened again once, with its statements prepared.
    bool healthy(Connection& c, std::string& error) {
        if (PQstatus(c.conn) == CONNECTION_OK) return true;
        PQreset(c.conn);
        if (PQstatus(c.conn) != CONNECTION_OK) {
            error = "PostgreSQL connection lost: " + oneLine(PQerrorMessage(c.conn));
            return false;
        }
        for (RecordKind k : kAllKinds) {
            Result r(PQprepare(c.conn, statementName(k).c_str(), insertWithTotals(k).c_str(), 0, nullptr));
            if (PQresultStatus(r.res) != PGRES_COMMAND_OK) {
                error = oneLine(PQresultErrorMessage(r.res));
                return false;
            }
        }
        return true;
    }

    std::string address_;
    Connection pool_[kConnections];
    std::atomic<unsigned> next_{0};
};

}  // namespace

bool addressHasPassword(const std::string& address) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.c_str(), &message);
    PQfreemem(message);
    // An address libpq cannot read is refused later, when connecting.
    if (!options) return false;
    bool found = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val && *o->val) found = true;
    PQconninfoFree(options);
    return found;
}

// Returns null with the reason in error when any step of the setup fails; the connections opened
// so far are closed as store is destroyed.
std::unique_ptr<Store> openPostgresStore(const std::string& address, std::string& error) {
    auto store = std::make_unique<PostgresStore>(address);
    if (!store->setUp(error)) return nullptr;
    return store;
}

}  // namespace logserver
