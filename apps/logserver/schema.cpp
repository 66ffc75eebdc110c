#include "apps/logserver/schema.h"

#include "apps/logserver/store.h"

namespace logserver {

namespace {

// 1: one table per record kind, indexed by receive time.
std::vector<std::string> recordTables(bool postgres) {
    std::vector<std::string> sql;
    for (RecordKind k : kAllKinds) {
        sql.push_back(createTableSql(k, postgres));
        sql.push_back(createIndexSql(k));
    }
    return sql;
}

using Steps = std::vector<std::string> (*)(bool postgres);
const Steps kMigrations[] = {recordTables};

}  // namespace

int latestSchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

std::vector<std::string> migrationSql(int version, bool postgres) {
    if (version < 1 || version > latestSchemaVersion()) return {};
    return kMigrations[version - 1](postgres);
}

}  // namespace logserver
