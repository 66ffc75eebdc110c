// The SQLite store's schema versions: stores from before versions, from each version before
// the latest, from a newer server, and several openers at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "apps/logserver/schema.h"
#include "apps/logserver/store.h"
#include "tests/logserver/checks.h"
#include "tests/logserver/scratch_folder.h"

using namespace logserver;

namespace {

class SqliteSchemaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()) << "no temporary folder"; }

    // Runs SQL on the file directly, as an older server would have.
    void raw(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
    int userVersion() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
        const int v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return v;
    }
    // A store at `version`: the migrations up to it applied by hand, one record of each kind
    // stored at version 1, so that later migrations count it as a server at their version would.
    void makeStoreAt(int version) {
        if (version >= 1)
            for (const std::string& sql : migrationSql(1, false)) raw(sql);
        raw("PRAGMA user_version = " + std::to_string(version));
        if (version == 0) return;
        raw("INSERT INTO device_records (received_at, virtual_device_id, system_type, frame_width, frame_height, idfa, "
            "app_type) VALUES (1767225600, 'old''device', 1, 720, 1280, '', 22)");
        raw("INSERT INTO game_time_records (received_at, virtual_device_id, app_type, open_time, update_time, version) "
            "VALUES (1767225600, 'old''device', 22, 1767225000, 1767225000, '1.0')");
        raw("INSERT INTO ad_show_records (received_at, app_type, virtual_device_id, version, ad_type) "
            "VALUES (1767225600, 22, 'old''device', '1.0', 2)");
        raw("INSERT INTO ad_click_records (received_at, app_type, virtual_device_id, version, ad_type) "
            "VALUES (1767225600, 22, 'old''device', '1.0', 2)");
        raw("INSERT INTO die_records (received_at, virtual_device_id, app_type, die_score, open_time, version, round_time) "
            "VALUES (1767225600, 'old''device', 22, 340, 1767225000, '1.0', 61)");
        for (int v = 2; v <= version; ++v)
            for (const std::string& sql : migrationSql(v, false)) raw(sql);
    }
    checks::ScratchFolder scratch{"schema"};
    const std::string folder = scratch.path();
    const std::string path = folder + "/records.sqlite";
};

TEST_F(SqliteSchemaTest, AFreshStoreIsAtTheLatestVersion) {
    std::string error;
    ASSERT_TRUE(openStore(path, OpenMode::CreateIfMissing, error)) << error;
    EXPECT_EQ(userVersion(), latestSchemaVersion());
}

// Each migration from the version before it, the first from a store made before versions
// were kept: the records stay and the store ends at the latest version.
TEST_F(SqliteSchemaTest, EachMigrationFromTheVersionBefore) {
    for (int from = 0; from < latestSchemaVersion(); ++from) {
        SCOPED_TRACE("from version " + std::to_string(from));
        std::filesystem::remove_all(folder);  // a fresh store each round
        std::filesystem::create_directory(folder);
        if (from == 0) {
            // What the server wrote before it kept a version: the record tables, user_version 0.
            makeStoreAt(1);
            raw("PRAGMA user_version = 0");
        } else {
            makeStoreAt(from);
        }
        std::string error;
        auto store = openStore(path, OpenMode::MustExist, error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(userVersion(), latestSchemaVersion());
        for (RecordKind k : kAllKinds) {
            std::vector<StoredRecord> records;
            ASSERT_TRUE(store->list(k, records, error)) << error;
            ASSERT_EQ(records.size(), 1u) << formatOf(k).table;
            EXPECT_EQ(records[0].receivedAt, 1767225600);
        }
        // Totals made from the records already there, then kept by new ones.
        checks::expectTotalsMatchRecords(*store);
        std::vector<StoredScore> scores;
        EXPECT_TRUE(store->bestScores(10, scores, error)) << error;
        EXPECT_TRUE(scores.empty());
        checks::putMixedRecords(*store, 20, 2);
        checks::expectTotalsMatchRecords(*store);
    }
}

TEST_F(SqliteSchemaTest, AStoreFromANewerServerIsRefusedUntouched) {
    makeStoreAt(latestSchemaVersion());
    raw("PRAGMA user_version = " + std::to_string(latestSchemaVersion() + 1));
    std::string error;
    EXPECT_FALSE(openStore(path, OpenMode::CreateIfMissing, error));
    EXPECT_NE(error.find("newer than this server"), std::string::npos) << error;
    EXPECT_EQ(userVersion(), latestSchemaVersion() + 1);
}

TEST_F(SqliteSchemaTest, ServersOpeningAFreshStoreAtOnceAllSucceed) {
    constexpr int kOpeners = 6;
    std::vector<std::thread> threads;
    std::vector<std::string> errors(kOpeners);
    std::vector<int> opened(kOpeners, 0);
    for (int i = 0; i < kOpeners; ++i)
        threads.emplace_back([&, i] { opened[i] = openStore(path, OpenMode::CreateIfMissing, errors[i]) != nullptr; });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kOpeners; ++i) EXPECT_TRUE(opened[i]) << errors[i];
    EXPECT_EQ(userVersion(), latestSchemaVersion());
}

}  // namespace
