#include "apps/logserver/schema.h"

#include <functional>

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

const char* const kFillDeviceDays =
    "INSERT INTO device_days (virtual_device_id, first_day, last_day) SELECT virtual_device_id, "
    "MIN(received_at) / 86400, MAX(received_at) / 86400 FROM device_records GROUP BY virtual_device_id";
const char* const kFillLaunches =
    "INSERT INTO launches (virtual_device_id, open_time, last_day) SELECT virtual_device_id, open_time, "
    "MAX(received_at) / 86400 FROM game_time_records GROUP BY virtual_device_id, open_time";

// 2: totals kept as records arrive, so a report reads a few rows a day, not every record,
// filled here from the records already stored. Devices and launches keep the days they
// were seen: "seen in the period" is "last seen on or after its first day".
std::vector<std::string> dailyTotals(bool) {
    return {
        "CREATE TABLE device_days (virtual_device_id TEXT PRIMARY KEY, first_day BIGINT NOT NULL, "
        "last_day BIGINT NOT NULL)",
        "CREATE INDEX device_days_first ON device_days (first_day)",
        "CREATE INDEX device_days_last ON device_days (last_day)",
        "CREATE TABLE launches (virtual_device_id TEXT NOT NULL, open_time BIGINT NOT NULL, last_day BIGINT NOT NULL, "
        "PRIMARY KEY (virtual_device_id, open_time))",
        "CREATE INDEX launches_last ON launches (last_day)",
        "CREATE TABLE game_days (day BIGINT NOT NULL, die_score BIGINT NOT NULL, games BIGINT NOT NULL, "
        "seconds BIGINT NOT NULL, PRIMARY KEY (day, die_score))",
        // A day's ads are counted on several rows (slot), so inserts from many connections
        // do not all wait for the one row of the day's kind.
        "CREATE TABLE ad_days (day BIGINT NOT NULL, ad_type BIGINT NOT NULL, slot BIGINT NOT NULL, "
        "shows BIGINT NOT NULL, clicks BIGINT NOT NULL, PRIMARY KEY (day, ad_type, slot))",
        kFillDeviceDays,
        kFillLaunches,
        "INSERT INTO game_days (day, die_score, games, seconds) SELECT received_at / 86400, die_score, COUNT(*), "
        "SUM(round_time) FROM die_records GROUP BY received_at / 86400, die_score",
        "INSERT INTO ad_days (day, ad_type, slot, shows, clicks) SELECT day, ad_type, 0, SUM(shows), SUM(clicks) FROM "
        "(SELECT received_at / 86400 AS day, ad_type, 1 AS shows, 0 AS clicks FROM ad_show_records UNION ALL "
        "SELECT received_at / 86400, ad_type, 0, 1 FROM ad_click_records) AS ads GROUP BY day, ad_type",
    };
}

// 3: scores the server re-played, each replay code kept once (by its SHA-256: a code may be
// longer than an index entry), the best first.
std::vector<std::string> verifiedScores(bool postgres) {
    return {
        std::string("CREATE TABLE verified_scores (id ") + (postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY") +
            ", received_at BIGINT NOT NULL, score BIGINT NOT NULL, name TEXT NOT NULL, replay TEXT NOT NULL, "
            "replay_key TEXT NOT NULL UNIQUE)",
        "CREATE INDEX verified_scores_best ON verified_scores (score DESC, id)",
    };
}

using Steps = std::vector<std::string> (*)(bool postgres);
const Steps kMigrations[] = {recordTables, dailyTotals, verifiedScores};

}  // namespace

int latestSchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

std::vector<std::string> migrationSql(int version, bool postgres) {
    if (version < 1 || version > latestSchemaVersion()) return {};
    return kMigrations[version - 1](postgres);
}

}  // namespace logserver

namespace logserver {

namespace {
constexpr size_t kAdSlots = 8;

const Value& fieldOf(const Record& record, const char* key) {
    const RecordFormat& f = formatOf(record.kind);
    for (size_t i = 0; i < f.fields.size(); ++i)
        if (std::string_view(f.fields[i].key) == key) return record.values[i];
    static const Value none = int64_t{0};
    return none;
}
}  // namespace

std::vector<std::string> pruneSql(int64_t beforeDay, bool postgres) {
    const std::string day = std::to_string(beforeDay), second = std::to_string(beforeDay * 86400);
    std::vector<std::string> sql;
    // Records stored meanwhile wait, so the rebuilt tables miss none of them.
    if (postgres) sql.push_back("LOCK TABLE device_days, launches IN EXCLUSIVE MODE");
    for (RecordKind k : kAllKinds) sql.push_back(std::string("DELETE FROM ") + formatOf(k).table + " WHERE received_at < " + second);
    sql.push_back("DELETE FROM game_days WHERE day < " + day);
    sql.push_back("DELETE FROM ad_days WHERE day < " + day);
    // A device's days are made again from the records kept, so its first day is the first kept.
    sql.push_back("DELETE FROM device_days");
    sql.push_back(kFillDeviceDays);
    sql.push_back("DELETE FROM launches");
    sql.push_back(kFillLaunches);
    return sql;
}

std::string totalsSql(RecordKind kind) {
    switch (kind) {
    case RecordKind::Device:
        return "INSERT INTO device_days (virtual_device_id, first_day, last_day) VALUES (?, ?, ?) "
               "ON CONFLICT (virtual_device_id) DO UPDATE SET "
               "first_day = CASE WHEN excluded.first_day < device_days.first_day THEN excluded.first_day "
               "ELSE device_days.first_day END, "
               "last_day = CASE WHEN excluded.last_day > device_days.last_day THEN excluded.last_day "
               "ELSE device_days.last_day END";
    case RecordKind::GameTime:
        return "INSERT INTO launches (virtual_device_id, open_time, last_day) VALUES (?, ?, ?) "
               "ON CONFLICT (virtual_device_id, open_time) DO UPDATE SET "
               "last_day = CASE WHEN excluded.last_day > launches.last_day THEN excluded.last_day "
               "ELSE launches.last_day END";
    case RecordKind::Die:
        return "INSERT INTO game_days (day, die_score, games, seconds) VALUES (?, ?, 1, ?) "
               "ON CONFLICT (day, die_score) DO UPDATE SET games = game_days.games + 1, "
               "seconds = game_days.seconds + excluded.seconds";
    case RecordKind::AdShow:
        return "INSERT INTO ad_days (day, ad_type, slot, shows, clicks) VALUES (?, ?, ?, 1, 0) "
               "ON CONFLICT (day, ad_type, slot) DO UPDATE SET shows = ad_days.shows + 1";
    case RecordKind::AdClick:
        return "INSERT INTO ad_days (day, ad_type, slot, shows, clicks) VALUES (?, ?, ?, 0, 1) "
               "ON CONFLICT (day, ad_type, slot) DO UPDATE SET clicks = ad_days.clicks + 1";
    }
    return "";
}

std::vector<Value> totalsParams(const Record& record, int64_t receivedAt) {
    const int64_t day = receivedAt / 86400;
    switch (record.kind) {
    case RecordKind::Device: return {fieldOf(record, "virtual_device_id"), day, day};
    case RecordKind::GameTime: return {fieldOf(record, "virtual_device_id"), fieldOf(record, "open_time"), day};
    case RecordKind::Die: return {day, fieldOf(record, "die_score"), fieldOf(record, "round_time")};
    case RecordKind::AdShow:
    case RecordKind::AdClick: {
        const auto& device = std::get<std::string>(fieldOf(record, "virtual_device_id"));
        return {day, fieldOf(record, "ad_type"), static_cast<int64_t>(std::hash<std::string>{}(device) % kAdSlots)};
    }
    }
    return {};
}

}  // namespace logserver
