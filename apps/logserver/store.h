// Where the records are kept: one table per record kind, each row with its receive time.
// SQLite (a file) and PostgreSQL (a server) behind one interface with one schema.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/logserver/records.h"
#include "apps/logserver/scores.h"

namespace logserver {

struct StoredRecord {
    int64_t id = 0;
    int64_t receivedAt = 0;  // Unix seconds, the server's clock
    Record record;
};

struct StoredScore {
    int64_t id = 0;
    int64_t receivedAt = 0;  // Unix seconds, the server's clock
    int64_t score = 0;
    std::string name;
    std::string replay;
};

using IntRows = std::vector<std::vector<int64_t>>;

class Store {
public:
    virtual ~Store() = default;
    // Safe to call from many threads at once. False, with the store's reason, if the record
    // was not kept.
    virtual bool insert(const Record& record, int64_t receivedAt, std::string& error) = 0;
    // Keeps a verified score unless one with the same replay code is kept already; `added`
    // says which. Safe from many threads at once.
    virtual bool insertScore(const VerifiedScore& score, int64_t receivedAt, bool& added, std::string& error) = 0;
    // The best `limit` scores kept, highest first, the earliest first among equal ones.
    virtual bool bestScores(int limit, std::vector<StoredScore>& out, std::string& error) = 0;
    // A read-only query whose columns are all integers, written with '?' for each parameter.
    virtual bool queryInts(const std::string& sql, const std::vector<int64_t>& params, IntRows& rows,
                           std::string& error) = 0;
    // Every record of one kind, oldest first.
    virtual bool list(RecordKind kind, std::vector<StoredRecord>& out, std::string& error) = 0;
    // Deletes the records received before the day `beforeDay` (days since 1970-01-01, UTC)
    // and every total of theirs.
    virtual bool prune(int64_t beforeDay, std::string& error) = 0;
    // One line on the store's state; false when it cannot be read.
    virtual bool check(std::string& state) = 0;
    virtual std::string describe() const = 0;
};

enum class OpenMode { CreateIfMissing, MustExist };

// `where` is a file path (SQLite) or a postgresql:// or postgres:// address.
std::unique_ptr<Store> openStore(const std::string& where, OpenMode mode, std::string& error);
bool isPostgresAddress(const std::string& where);
// True when a PostgreSQL address carries a password (as user:password@ or password=).
bool addressHasPassword(const std::string& address);

std::unique_ptr<Store> openSqliteStore(const std::string& path, OpenMode mode, std::string& error);
std::unique_ptr<Store> openPostgresStore(const std::string& address, std::string& error);

// The schema both stores create; `postgres` picks the spelling of the row id.
std::string createTableSql(RecordKind kind, bool postgres);
std::string createIndexSql(RecordKind kind);
std::string insertSql(RecordKind kind);  // '?' placeholders: received_at, then the fields
std::string selectSql(RecordKind kind);  // id, received_at, then the fields, oldest first
// Verified scores: '?' placeholders received_at, score, name, replay, replay_key; a code
// kept already is left as it is. The best ones: '?' for the limit.
std::string insertScoreSql();
std::string bestScoresSql();

}  // namespace logserver
