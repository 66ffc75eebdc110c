// The SQLite store: one writing connection in WAL mode, used by one thread at a time, and a
// few read-only connections for reports, which WAL lets read beside the writer. A record and
// its totals are one transaction, so a record answered 200 is in the file and counted.
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>

#include "apps/logserver/schema.h"
#include "apps/logserver/store.h"

namespace logserver {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, std::string& error) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void bindValue(sqlite3_stmt* s, int i, const Value& v) {
    if (const auto* t = std::get_if<std::string>(&v))
        sqlite3_bind_text(s, i, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else if (const auto* n = std::get_if<int64_t>(&v))
        sqlite3_bind_int64(s, i, *n);
    else
        sqlite3_bind_double(s, i, std::get<double>(v));
}

constexpr int kReaders = 3;

struct Reader {
    std::mutex mutex;
    sqlite3* db = nullptr;
};

class SqliteStore : public Store {
public:
    SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    ~SqliteStore() override {
        for (auto*& s : inserts_) sqlite3_finalize(s);
        for (auto*& s : totals_) sqlite3_finalize(s);
        for (auto*& s : transaction_) sqlite3_finalize(s);
        sqlite3_finalize(insertScore_);
        for (auto& r : readers_) sqlite3_close(r.db);
        sqlite3_close(db_);
    }

    bool setUp(std::string& error) {
        sqlite3_busy_timeout(db_, 5000);
        // WAL lets the report read while the server writes; NORMAL sync keeps every
        // committed record through a crash of the process.
        if (!switchToWal(error) || !exec("PRAGMA synchronous=NORMAL", error)) return false;
        if (!migrate(error)) return false;
        const auto prepare = [&](const std::string& sql, sqlite3_stmt** out) {
            if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK) return true;
            error = sqlite3_errmsg(db_);
            return false;
        };
        for (RecordKind k : kAllKinds) {
            const size_t i = static_cast<size_t>(k);
            if (!prepare(insertSql(k), &inserts_[i]) || !prepare(totalsSql(k), &totals_[i])) {
                error = std::string("the store has no table for ") + formatOf(k).path + ": " + error;
                return false;
            }
        }
        if (!prepare(insertScoreSql(), &insertScore_)) {
            error = "the store has no table for verified scores: " + error;
            return false;
        }
        if (!prepare("BEGIN IMMEDIATE", &transaction_[0]) || !prepare("COMMIT", &transaction_[1]) ||
            !prepare("ROLLBACK", &transaction_[2]))
            return false;
        for (auto& r : readers_) {
            if (sqlite3_open_v2(path_.c_str(), &r.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                nullptr) != SQLITE_OK) {
                error = std::string("cannot open a reader: ") + (r.db ? sqlite3_errmsg(r.db) : "out of memory");
                return false;
            }
            sqlite3_busy_timeout(r.db, 5000);
        }
        return true;
    }

    bool insert(const Record& record, int64_t receivedAt, std::string& error) override {
        std::lock_guard lock(mutex_);
        const size_t k = static_cast<size_t>(record.kind);
        if (!step(transaction_[0], error)) return false;
        sqlite3_stmt* s = inserts_[k];
        sqlite3_clear_bindings(s);
        sqlite3_bind_int64(s, 1, receivedAt);
        int i = 2;
        for (const Value& v : record.values) bindValue(s, i++, v);
        bool ok = step(s, error);
        if (ok) {
            sqlite3_stmt* t = totals_[k];
            sqlite3_clear_bindings(t);
            i = 1;
            for (const Value& v : totalsParams(record, receivedAt)) bindValue(t, i++, v);
            ok = step(t, error);
        }
        ok = ok && step(transaction_[1], error);
        if (!ok) {
            std::string ignored;
            step(transaction_[2], ignored);
        }
        return ok;
    }

    bool insertScore(const VerifiedScore& score, int64_t receivedAt, bool& added, std::string& error) override {
        std::lock_guard lock(mutex_);
        sqlite3_stmt* s = insertScore_;
        sqlite3_clear_bindings(s);
        sqlite3_bind_int64(s, 1, receivedAt);
        sqlite3_bind_int64(s, 2, score.score);
        bindValue(s, 3, score.name);
        bindValue(s, 4, score.replay);
        bindValue(s, 5, score.replayKey);
        if (!step(s, error)) return false;
        added = sqlite3_changes(db_) == 1;
        return true;
    }

    bool bestScores(int limit, std::vector<StoredScore>& out, std::string& error) override {
        Reader& reader = take();
        std::lock_guard lock(reader.mutex, std::adopt_lock);
        out.clear();
        Statement s(reader.db, bestScoresSql(), error);
        if (!s.get()) return false;
        sqlite3_bind_int64(s.get(), 1, limit);
        const auto text = [&](int c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
            return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), c)));
        };
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
            out.push_back({sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1), sqlite3_column_int64(s.get(), 2), text(3), text(4)});
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(reader.db);
            return false;
        }
        return true;
    }

    bool queryInts(const std::string& sql, const std::vector<int64_t>& params, IntRows& rows,
                   std::string& error) override {
        Reader& reader = take();
        std::lock_guard lock(reader.mutex, std::adopt_lock);
        sqlite3* db = reader.db;
        rows.clear();
        Statement s(db, sql, error);
        if (!s.get()) return false;
        for (size_t i = 0; i < params.size(); ++i) sqlite3_bind_int64(s.get(), static_cast<int>(i + 1), params[i]);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            std::vector<int64_t> row;
            for (int c = 0; c < sqlite3_column_count(s.get()); ++c) row.push_back(sqlite3_column_int64(s.get(), c));
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    bool list(RecordKind kind, std::vector<StoredRecord>& out, std::string& error) override {
        Reader& reader = take();
        std::lock_guard lock(reader.mutex, std::adopt_lock);
        sqlite3* db = reader.db;
        out.clear();
        Statement s(db, selectSql(kind), error);
        if (!s.get()) return false;
        const RecordFormat& f = formatOf(kind);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            StoredRecord r;
            r.id = sqlite3_column_int64(s.get(), 0);
            r.receivedAt = sqlite3_column_int64(s.get(), 1);
            r.record.kind = kind;
            for (size_t i = 0; i < f.fields.size(); ++i) {
                const int c = static_cast<int>(i) + 2;
                switch (f.fields[i].type) {
                case FieldType::Text: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
                    r.record.values.emplace_back(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), c))));
                    break;
                }
                case FieldType::Integer: r.record.values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(s.get(), c))); break;
                case FieldType::Number: r.record.values.emplace_back(sqlite3_column_double(s.get(), c)); break;
                }
            }
            out.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    bool prune(int64_t beforeDay, std::string& error) override {
        std::lock_guard lock(mutex_);
        if (!exec("BEGIN IMMEDIATE", error)) return false;
        for (const std::string& sql : pruneSql(beforeDay, false))
            if (!exec(sql, error)) {
                std::string ignored;
                exec("ROLLBACK", ignored);
                return false;
            }
        return exec("COMMIT", error);
    }

    bool check(std::string& state) override {
        IntRows rows;
        std::string error;
        if (!queryInts("PRAGMA user_version", {}, rows, error) || rows.empty() || rows[0].empty()) {
            state = "failing: " + error;
            return false;
        }
        state = "ok: " + describe() + ", schema version " + std::to_string(rows[0][0]);
        return true;
    }

    std::string describe() const override { return "SQLite " + path_; }

private:
    bool step(sqlite3_stmt* s, std::string& error) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        error = sqlite3_errmsg(db_);
        return false;
    }

    // A free reader if there is one, else the next in turn; returned locked.
    Reader& take() {
        for (auto& r : readers_)
            if (r.mutex.try_lock()) return r;
        Reader& r = readers_[next_++ % kReaders];
        r.mutex.lock();
        return r;
    }

    // BEGIN IMMEDIATE takes the file's write lock, so of two processes opening a store at
    // once the second waits and then finds it up to date.
    bool migrate(std::string& error) {
        if (!exec("BEGIN IMMEDIATE", error)) return false;
        const auto fail = [&] {
            std::string ignored;
            exec("ROLLBACK", ignored);
            return false;
        };
        int version = 0;
        {
            Statement s(db_, "PRAGMA user_version", error);
            if (!s.get() || sqlite3_step(s.get()) != SQLITE_ROW) return fail();
            version = sqlite3_column_int(s.get(), 0);
        }
        if (version > latestSchemaVersion()) {
            error = "the store has schema version " + std::to_string(version) + ", newer than this server's " +
                    std::to_string(latestSchemaVersion());
            return fail();
        }
        for (int v = version + 1; v <= latestSchemaVersion(); ++v)
            for (const std::string& sql : migrationSql(v, false))
                if (!exec(sql, error)) {
                    error = "migration to schema version " + std::to_string(v) + ": " + error;
                    return fail();
                }
        if (!exec("PRAGMA user_version = " + std::to_string(latestSchemaVersion()), error)) return fail();
        return exec("COMMIT", error) || fail();
    }

    // Switching a fresh file to WAL needs the file to itself for a moment, and SQLite answers
    // "database is locked" at once, without its busy handler, when another server opening the
    // same fresh store holds it: so it is asked again, within the same five seconds.
    bool switchToWal(std::string& error) {
        for (int waited = 0;; waited += 10) {
            char* message = nullptr;
            const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message);
            if (rc == SQLITE_OK) return true;
            error = message ? message : "unknown SQLite error";
            sqlite3_free(message);
            if ((rc & 0xff) != SQLITE_BUSY || waited >= 5000) return false;
            sqlite3_sleep(10);
        }
    }

    bool exec(const std::string& sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : "unknown SQLite error";
        // SQLite allocates the message, so it is copied into error first and then freed here.
        sqlite3_free(message);
        return false;
    }

    sqlite3* db_;
    std::string path_;
    std::mutex mutex_;
    sqlite3_stmt* inserts_[5] = {};
    sqlite3_stmt* totals_[5] = {};
    sqlite3_stmt* transaction_[3] = {};  // begin, commit, rollback
    sqlite3_stmt* insertScore_ = nullptr;
    Reader readers_[kReaders];
    std::atomic<unsigned> next_{0};
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, OpenMode mode, std::string& error) {
    if (mode == OpenMode::MustExist) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error = "no store at " + path;
            return nullptr;
        }
    }
    sqlite3* db = nullptr;
    // No URI names and no shared cache: the path is a plain file name.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW |
                      (mode == OpenMode::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    auto store = std::make_unique<SqliteStore>(db, path);
    if (!store->setUp(error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return store;
}

}  // namespace logserver
