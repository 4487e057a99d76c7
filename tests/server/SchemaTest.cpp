// The schema is created and migrated by the server itself.

#include <gtest/gtest.h>

#include "ServerHarness.h"
#include "server/storage/PostgresConnection.h"
#include "server/storage/Schema.h"
#include "server/storage/SqlStore.h"
#include "server/storage/SqliteConnection.h"

namespace vantorelle::server {
namespace {

TEST(SchemaTest, ReopeningKeepsTheDataAndTheVersion) {
    testing::TempDir dir;
    std::string path = dir.path() + "/db.sqlite3";
    {
        // The block destroys this store before the file is opened again, so the second store can
        // know the player only from what was written to disk.
        auto store = openSqliteStore(path, 2);
        EXPECT_EQ(store->schemaVersion(), latestSchemaVersion());
        store->playerForDevice("device", {"0123456789abcdef0123456789abcdef", "s1", "", "2"});
    }
    auto store = openSqliteStore(path, 2);
    auto state = store->load("0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->stamp, "s1");
    // The new player was given an id and a stamp but no coins. The amount comes from the store
    // itself and must survive the second opening unchanged.
    EXPECT_EQ(state->items.coin, kNewPlayerCoins);
}

TEST(SchemaTest, PlayersOfTheFirstVersionGetTheirPassedCount) {
    testing::TempDir dir;
    std::string path = dir.path() + "/db.sqlite3";
    {
        // A first-version database: passes with gaps, no stored count.
        SqliteConnection connection(path);
        // The tables are written out by hand because migrate() would build the latest schema. The
        // version row of 1 is what tells the server where to start. Keep this text as it is when
        // the schema moves on, since it stands for databases that already exist.
        connection.script(R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (1);
CREATE TABLE players (id TEXT PRIMARY KEY, stamp TEXT NOT NULL, coin TEXT NOT NULL,
    lottery TEXT NOT NULL DEFAULT '', rate TEXT NOT NULL DEFAULT '',
    sharever TEXT NOT NULL DEFAULT '', share TEXT NOT NULL DEFAULT '',
    fb TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT '');
CREATE TABLE devices (did TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players (id));
CREATE TABLE accounts (kind TEXT NOT NULL, account TEXT NOT NULL,
    player TEXT NOT NULL REFERENCES players (id), name TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (kind, account));
CREATE TABLE passes (player TEXT NOT NULL REFERENCES players (id), level INTEGER NOT NULL,
    time BIGINT NOT NULL, PRIMARY KEY (player, level));
INSERT INTO players (id, stamp, coin) VALUES ('a', 's', '1'), ('b', 's', '1'), ('c', 's', '1');
INSERT INTO passes VALUES ('a', 0, 9), ('a', 1, 8), ('a', 2, 7), ('a', 4, 6),
    ('b', 1, 5), ('b', 2, 5);
)sql");
    }
    auto store = openSqliteStore(path, 1);
    // The count is the unbroken run of levels from 0, not the number of rows. Player a has levels
    // 0, 1, 2 and 4, so the run stops at the missing 3 and gives 3.
    EXPECT_EQ(store->load("a")->passedCount, 3);
    // Player b has two passes, but level 0 is missing, so the run never begins. Player c has no
    // passes at all and must get 0 as well.
    EXPECT_EQ(store->load("b")->passedCount, 0);
    EXPECT_EQ(store->load("c")->passedCount, 0);
    // The times come in level order and end at the same gap: 9, 8, 7, without the 6 of level 4.
    EXPECT_EQ(*store->loadPassed("a"), (std::vector<std::int64_t>{9, 8, 7}));
}

TEST(SchemaTest, ADatabaseFromANewerServerIsNotTouched) {
    testing::TempDir dir;
    std::string path = dir.path() + "/db.sqlite3";
    {
        SqliteConnection connection(path);
        // Builds a complete, current schema first, so the version number raised by one below is
        // the only thing that can make the opening fail.
        migrate(connection);
        connection.execute("UPDATE schema_version SET version = ?",
                           {std::to_string(latestSchemaVersion() + 1)});
    }
    try {
        openSqliteStore(path, 1);
        // FAIL() records the failure and returns from the test, so it does not reach the handler
        // below. An exception other than StoreError is not caught here and fails the test too.
        FAIL() << "opened a newer schema";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
    }
}

// Each question mark becomes $1, $2 and so on from left to right, so parameters bound by position
// keep their order. A statement without any is returned unchanged.
TEST(SchemaTest, PostgresPlaceholdersAreNumberedInOrder) {
    EXPECT_EQ(numberPlaceholders("SELECT a FROM t WHERE b = ? AND c = ?"),
              "SELECT a FROM t WHERE b = $1 AND c = $2");
    EXPECT_EQ(numberPlaceholders("SELECT 1"), "SELECT 1");
}

TEST(SchemaTest, ConcurrentFirstStartsOnPostgresMigrateOnce) {
    std::string conninfo = testing::postgresConninfo();
    if (conninfo.empty()) {
        GTEST_SKIP() << "VANTORELLE_TEST_POSTGRES is not set; run the suite under "
                        "tests/server/with-postgres.sh for the PostgreSQL cases";
    }
    std::vector<std::thread> starts;
    // Atomic because four threads add to it. Each adds 1 if its store reports the latest version
    // and 0 if not, so 4 means that every start succeeded.
    std::atomic<int> opened = 0;
    for (int i = 0; i < 4; ++i) {
        starts.emplace_back([&] {
            auto store = openPostgresStore(conninfo, 1);
            opened += store->schemaVersion() == latestSchemaVersion();
        });
    }
    for (auto& start : starts) {
        // The threads use conninfo and opened by reference, so all must have ended before the
        // count is read and these locals go away.
        start.join();
    }
    EXPECT_EQ(opened, 4);
}

}  // namespace
}  // namespace vantorelle::server
