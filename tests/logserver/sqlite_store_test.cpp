// The server on its SQLite store: the shared checks, the file itself, and the load test.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "apps/logserver/store.h"
#include "tests/logserver/checks.h"
#include "tests/logserver/scratch_folder.h"

using namespace logserver;

namespace {

class SqliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()) << "no temporary folder"; }
    std::unique_ptr<Store> open(OpenMode mode = OpenMode::CreateIfMissing) {
        std::string error;
        auto store = openStore(path, mode, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    checks::ScratchFolder scratch{"test"};
    const std::string folder = scratch.path();
    const std::string path = folder + "/records.sqlite";
};

// The temporary store lives until the end of the full expression, so it stays open throughout the
// check.
TEST_F(SqliteStoreTest, ReportFigures) { checks::reportFigures(*open()); }

TEST_F(SqliteStoreTest, ServerAnswers) { checks::serverAnswers(*open()); }

TEST_F(SqliteStoreTest, ScoreAnswers) { checks::scoreAnswers(*open()); }

TEST_F(SqliteStoreTest, PruneKeepsTheRest) { checks::pruneKeepsTheRest(*open()); }

TEST_F(SqliteStoreTest, TotalsEqualAFullScan) {
    auto store = open();
    checks::putMixedRecords(*store, 400, 1);
    checks::expectTotalsMatchRecords(*store);
}

TEST_F(SqliteStoreTest, ReportsBesideRecords) { checks::reportsBesideRecords(*open(), 4); }

// The inner block destroys the first store before the second is opened, so what is read back came
// from the file and not from memory. MustExist on the second open proves that the file was already
// there.
TEST_F(SqliteStoreTest, RecordsOutliveTheServerAndTheFileIsWal) {
    {
        auto store = open();
        Record r;
        std::string reason, error;
        // %27 decodes to a single quote, which would end the text early in an SQL statement put
        // together from strings.
        ASSERT_TRUE(parseRecord(RecordKind::AdShow, "app_type=22&virtual_device_id=it%27s&version=1&ad_type=1", r, reason));
        ASSERT_TRUE(store->insert(r, 1767225600, error)) << error;
    }
    auto store = open(OpenMode::MustExist);
    std::vector<StoredRecord> records;
    std::string error;
    ASSERT_TRUE(store->list(RecordKind::AdShow, records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].receivedAt, 1767225600);
    EXPECT_EQ(std::get<std::string>(records[0].record.values[1]), "it's");

    // Asks SQLite directly, past the store. WAL mode is recorded in the database file, so a new
    // read-only connection reports it too.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    // The text compared above belongs to the statement, so finalizing has to come after the
    // comparison. It also has to come before the close, which SQLite refuses with SQLITE_BUSY
    // while a statement is open.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(SqliteStoreTest, ReadersNeverMakeAStore) {
    std::string error;
    EXPECT_FALSE(openStore(path, OpenMode::MustExist, error));
    EXPECT_NE(error.find("no store at"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    // A link is not followed, so a store path cannot be turned towards another file.
    const std::string other = folder + "/other.sqlite";
    { auto made = openStore(other, OpenMode::CreateIfMissing, error); }
    // This works only because the failed open above left nothing at path; create_symlink throws if
    // the name is taken. The target is a real store, so the refusal below must come from the link
    // and not from the contents.
    std::filesystem::create_symlink(other, path);
    EXPECT_FALSE(openStore(path, OpenMode::CreateIfMissing, error));
}

TEST_F(SqliteStoreTest, LoadOfAThousandRequestsASecondLosesNothing) {
    auto store = open();
    checks::expectNothingLost(checks::load(*store, 1000, 10, 4), "SQLite load");
}

}  // namespace
