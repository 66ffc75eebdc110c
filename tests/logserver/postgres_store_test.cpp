// The server on PostgreSQL: one throwaway server for the whole run (started here, as an
// unprivileged user, on a socket in a temporary folder), a database of its own per test.
// Fails when the server package is missing (tools/install-deps.sh installs it: a skip would
// pass the PostgreSQL store untested); exits 77 (skipped) with the reason when the server is
// installed but cannot be started here.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <cstdio>
#include <thread>

#include "apps/logserver/report.h"
#include "apps/logserver/schema.h"
#include "apps/logserver/store.h"
#include "tests/logserver/checks.h"
#include "tests/logserver/pg_cluster.h"

using namespace logserver;

namespace {

testing_pg::Cluster* cluster = nullptr;

std::unique_ptr<Store> freshStore(std::string* named = nullptr) {
    static int n = 0;
    const std::string name = "test_" + std::to_string(++n);
    if (named) *named = name;
    std::string error;
    EXPECT_TRUE(cluster->createDatabase(name, error)) << error;
    auto store = openStore(cluster->address(name), OpenMode::CreateIfMissing, error);
    EXPECT_TRUE(store) << error;
    return store;
}

TEST(PostgresStore, ReportFigures) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::reportFigures(*store);
}

TEST(PostgresStore, ServerAnswers) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::serverAnswers(*store);
}

TEST(PostgresStore, ScoreAnswers) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::scoreAnswers(*store);
}

TEST(PostgresStore, PruneKeepsTheRest) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::pruneKeepsTheRest(*store);
}

TEST(PostgresStore, TotalsEqualAFullScan) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::putMixedRecords(*store, 400, 1);
    checks::expectTotalsMatchRecords(*store);
}

TEST(PostgresStore, ReportsBesideRecords) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::reportsBesideRecords(*store, 4);
}

TEST(PostgresStore, SchemaIsMadeOnceAndReused) {
    std::string name;
    auto store = freshStore(&name);
    ASSERT_TRUE(store);
    Record r;
    std::string reason, error;
    ASSERT_TRUE(parseRecord(RecordKind::Die,
                            "virtual_device_id=%E6%B5%8B&app_type=22&die_score=2147483647&open_time=253402300799"
                            "&version=1&round_time=5",
                            r, reason));
    ASSERT_TRUE(store->insert(r, 1767225600, error)) << error;
    // A second server on the same database finds the tables and the record.
    auto again = openStore(cluster->address(name), OpenMode::CreateIfMissing, error);
    ASSERT_TRUE(again) << error;
    std::vector<StoredRecord> records;
    ASSERT_TRUE(again->list(RecordKind::Die, records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].record.values, r.values);
}

std::string freshDatabase() {
    static int n = 0;
    const std::string name = "schema_" + std::to_string(++n);
    std::string error;
    EXPECT_TRUE(cluster->createDatabase(name, error)) << error;
    return name;
}

// Runs SQL on a database directly, as an older server or an operator would; returns the
// first value of the answer.
std::string raw(const std::string& database, const std::string& sql) {
    PGconn* conn = PQconnectdb(cluster->address(database).c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* r = PQexec(conn, sql.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
        << sql << ": " << PQresultErrorMessage(r);
    std::string first = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(conn);
    return first;
}

TEST(PostgresStore, ServersStartingOnAFreshDatabaseAtOnceAllSucceed) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string name = freshDatabase();
        constexpr int kServers = 3;
        std::vector<std::thread> threads;
        std::vector<std::string> errors(kServers);
        std::vector<int> opened(kServers, 0);
        for (int i = 0; i < kServers; ++i)
            threads.emplace_back([&, i] {
                opened[i] = openStore(cluster->address(name), OpenMode::CreateIfMissing, errors[i]) != nullptr;
            });
        for (auto& t : threads) t.join();
        for (int i = 0; i < kServers; ++i) EXPECT_TRUE(opened[i]) << "attempt " << attempt << ": " << errors[i];
        EXPECT_EQ(raw(name, "SELECT version FROM schema_version"), std::to_string(latestSchemaVersion()));
        EXPECT_EQ(raw(name, "SELECT COUNT(*) FROM schema_version"), "1");
    }
}

// Each migration from the version before it; version 0 is a database an older server made
// (the record tables, no version table).
TEST(PostgresStore, EachMigrationFromTheVersionBefore) {
    for (int from = 0; from < latestSchemaVersion(); ++from) {
        SCOPED_TRACE("from version " + std::to_string(from));
        const std::string name = freshDatabase();
        // The record is stored at version 1, so that later migrations count it as a server at
        // their version would.
        for (const std::string& sql : migrationSql(1, true)) raw(name, sql);
        raw(name, "INSERT INTO die_records (received_at, virtual_device_id, app_type, die_score, open_time, version, "
                  "round_time) VALUES (1767225600, 'old', 22, 340, 1767225000, '1.0', 61)");
        for (int v = 2; v <= from; ++v)
            for (const std::string& sql : migrationSql(v, true)) raw(name, sql);
        if (from > 0) {
            raw(name, "CREATE TABLE schema_version (version INTEGER NOT NULL)");
            raw(name, "INSERT INTO schema_version VALUES (" + std::to_string(from) + ")");
        }
        std::string error;
        auto store = openStore(cluster->address(name), OpenMode::CreateIfMissing, error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(raw(name, "SELECT version FROM schema_version"), std::to_string(latestSchemaVersion()));
        std::vector<StoredRecord> records;
        ASSERT_TRUE(store->list(RecordKind::Die, records, error)) << error;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].receivedAt, 1767225600);
        checks::expectTotalsMatchRecords(*store);
        std::vector<StoredScore> scores;
        EXPECT_TRUE(store->bestScores(10, scores, error)) << error;
        EXPECT_TRUE(scores.empty());
        checks::putMixedRecords(*store, 20, 2);
        checks::expectTotalsMatchRecords(*store);
    }
}

TEST(PostgresStore, ADatabaseFromANewerServerIsRefused) {
    const std::string name = freshDatabase();
    raw(name, "CREATE TABLE schema_version (version INTEGER NOT NULL)");
    raw(name, "INSERT INTO schema_version VALUES (" + std::to_string(latestSchemaVersion() + 1) + ")");
    std::string error;
    EXPECT_FALSE(openStore(cluster->address(name), OpenMode::CreateIfMissing, error));
    EXPECT_NE(error.find("newer than this server"), std::string::npos) << error;
}

// Servers in front of one database: records spread over them are all kept, and each
// server's report is the same one.
TEST(PostgresStore, TwoServersOnOneDatabaseLoseNothing) {
    std::string name;
    auto first = freshStore(&name);
    ASSERT_TRUE(first);
    std::string error;
    auto second = openStore(cluster->address(name), OpenMode::CreateIfMissing, error);
    ASSERT_TRUE(second) << error;
    const checks::LoadOutcome outcome = checks::loadSpread(*first, *second, 600, 4, 8);
    checks::expectNothingLost(outcome, "two servers");
    ASSERT_EQ(outcome.storedByServer.size(), 2u);
    EXPECT_GT(outcome.storedByServer[0], 0u);
    EXPECT_GT(outcome.storedByServer[1], 0u);
    EXPECT_EQ(static_cast<int64_t>(outcome.storedByServer[0] + outcome.storedByServer[1]), outcome.stored);
    Report a, b;
    ASSERT_TRUE(buildReport(*first, 0, 1767225600, a, error)) << error;
    ASSERT_TRUE(buildReport(*second, 0, 1767225600, b, error)) << error;
    EXPECT_EQ(reportText(a), reportText(b));
    EXPECT_GT(a.scores.games, 0);
    checks::expectTotalsMatchRecords(*first);
}

TEST(PostgresStore, AnUnreachableServerIsAClearError) {
    std::string error;
    auto store = openStore("postgresql://tessary@/none?host=/nonexistent-folder&port=1", OpenMode::CreateIfMissing, error);
    EXPECT_FALSE(store);
    EXPECT_NE(error.find("cannot connect to PostgreSQL"), std::string::npos) << error;
}

TEST(PostgresStore, LoadOfAThousandRequestsASecondLosesNothing) {
    auto store = freshStore();
    ASSERT_TRUE(store);
    checks::expectNothingLost(checks::load(*store, 1000, 10, 4), "PostgreSQL load");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!testing_pg::Cluster::serverInstalled()) {
        std::printf("FAIL: no PostgreSQL server for the tests (Debian package postgresql; tools/install-deps.sh installs it)\n");
        return 1;
    }
    testing_pg::Cluster c;
    std::string reason;
    if (!c.start(reason)) {
        std::printf("skipped: no PostgreSQL server for the tests: %s\n", reason.c_str());
        return 77;
    }
    cluster = &c;
    const int status = RUN_ALL_TESTS();
    c.stop();
    return status;
}
