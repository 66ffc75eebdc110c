// The schema and SQL shared by both stores, and the choice between them.
#include "apps/logserver/store.h"

namespace logserver {

namespace {
// Builds the SQL text for both databases from the field list that formatOf() gives for a record
// kind, and picks the database from the form of the address. Table, insert and select text walk
// the same fields in the same order, which lets the SQLite store bind and read values by position.
const char* columnType(FieldType type) {
    switch (type) {
    case FieldType::Text: return "TEXT";
    case FieldType::Integer: return "BIGINT";
    case FieldType::Number: return "DOUBLE PRECISION";
    }
    return "TEXT";
}
}  // namespace

// rfind() with position 0 can only match at the start, so this is a prefix test. It is
// case-sensitive, and whatever fails it is taken as a file path.
bool isPostgresAddress(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> openStore(const std::string& where, OpenMode mode, std::string& error) {
    // The open mode applies to SQLite only and is not passed on here.
    if (isPostgresAddress(where)) return openPostgresStore(where, error);
    return openSqliteStore(where, mode, error);
}

std::string createTableSql(RecordKind kind, bool postgres) {
    const RecordFormat& f = formatOf(kind);
    // Both id spellings let the database number rows itself, so insertSql() can leave id out.
    // SQLite does so only for exactly INTEGER PRIMARY KEY.
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + f.table + " (id " +
                      (postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY") + ", received_at BIGINT NOT NULL";
    for (const FieldFormat& field : f.fields) sql += std::string(", ") + field.key + " " + columnType(field.type) + " NOT NULL";
    return sql + ")";
}

std::string createIndexSql(RecordKind kind) {
    const RecordFormat& f = formatOf(kind);
    return std::string("CREATE INDEX IF NOT EXISTS ") + f.table + "_received ON " + f.table + " (received_at)";
}

std::string insertSql(RecordKind kind) {
    const RecordFormat& f = formatOf(kind);
    std::string sql = std::string("INSERT INTO ") + f.table + " (received_at";
    // Starts with the mark for received_at. Two fields a and b give "(received_at, a, b) VALUES
    // (?, ?, ?)".
    std::string marks = "?";
    for (const FieldFormat& field : f.fields) {
        sql += std::string(", ") + field.key;
        marks += ", ?";
    }
    return sql + ") VALUES (" + marks + ")";
}

std::string selectSql(RecordKind kind) {
    const RecordFormat& f = formatOf(kind);
    std::string sql = "SELECT id, received_at";
    for (const FieldFormat& field : f.fields) sql += std::string(", ") + field.key;
    return sql + " FROM " + f.table + " ORDER BY id";
}

std::string insertScoreSql() {
    return "INSERT INTO verified_scores (received_at, score, name, replay, replay_key) VALUES (?, ?, ?, ?, ?) "
           "ON CONFLICT (replay_key) DO NOTHING";
}

std::string bestScoresSql() {
    return "SELECT id, received_at, score, name, replay FROM verified_scores ORDER BY score DESC, id LIMIT ?";
}

}  // namespace logserver
