// The store's schema as numbered migrations. A store records the last one applied (SQLite's
// user_version, PostgreSQL's table schema_version); opening a store applies the ones after
// it, under a lock, so servers starting together on one store set it up exactly once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/logserver/records.h"

namespace logserver {

// Stores made before versions were kept count as version 0: they hold the record tables of
// migration 1, which it makes only where missing.
int latestSchemaVersion();

// The statements that take a store from version `version - 1` to `version` (1 to latest).
std::vector<std::string> migrationSql(int version, bool postgres);

// The statement that counts a record into the daily totals, with '?' placeholders, and
// its parameters; both go in the same transaction as the record.
std::string totalsSql(RecordKind kind);
std::vector<Value> totalsParams(const Record& record, int64_t receivedAt);

// Deletes every record received before the day `beforeDay` (days since 1970-01-01, UTC) and
// the totals of those days; one transaction.
std::vector<std::string> pruneSql(int64_t beforeDay, bool postgres);

}  // namespace logserver
