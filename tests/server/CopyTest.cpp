// Moving storage keeps every player: copied from SQLite to PostgreSQL and back (or between two
// SQLite files without a database server), the same IDCode loads the same state.

#include <gtest/gtest.h>

#include "ServerHarness.h"
#include "server/storage/Copy.h"
#include "server/storage/PostgresConnection.h"
#include "server/storage/SqlStore.h"

namespace vantorelle::server {
namespace {

void fill(Store& store) {
    store.playerForDevice("device-1", {"0123456789abcdef0123456789abcdef", "s1", "bmFtZQ==", "2"});
    store.linkAccount("0123456789abcdef0123456789abcdef", AccountKind::GameCenter, "G1", "");
    Push push{"s1", "s2", {"55", "1700000000", "1.0", "", "", "1"}, {}};
    // More passes than one page of the copy, with a gap.
    for (int level = 0; level < 1137; ++level) {
        if (level != 1100) {
            push.passes.push_back({level, 100 + level});
        }
    }
    ASSERT_EQ(store.push("0123456789abcdef0123456789abcdef", push).kind, PushOutcome::Kind::Taken);
    store.playerForDevice("device-2", {"fedcba9876543210fedcba9876543210", "t1", "", "2"});
}

void expectSame(Store& store) {
    auto state = store.load("0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->stamp, "s2");
    EXPECT_EQ(state->items.coin, "55");
    EXPECT_EQ(state->items.fb, "1");
    EXPECT_EQ(state->passedCount, 1100);
    EXPECT_EQ(store.loadPassed("0123456789abcdef0123456789abcdef")->at(1099), 1199);
    EXPECT_EQ(store.knownDevice("device-1"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(store.knownDevice("device-2"), "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(
        store.linkAccount("fedcba9876543210fedcba9876543210", AccountKind::GameCenter, "G1", ""),
        LinkOutcome::OwnedByOther);
}

// A PostgreSQL target of its own: a fresh schema in the test database, which other tests fill.
std::string freshPostgresSchema(const std::string& conninfo) {
    std::string schema = "copy_" + testing::freshDevice().substr(7);
    PostgresConnection admin(conninfo);
    admin.script("CREATE SCHEMA " + schema);
    return "postgres:" + conninfo + " options=-csearch_path=" + schema;
}

TEST(CopyTest, EveryPlayerArrivesAndATargetWithPlayersIsRefused) {
    testing::TempDir dir;
    std::string source = dir.path() + "/source.sqlite3";
    fill(*openSqliteStore(source, 1));

    // SQLite to PostgreSQL and back where a database server runs, else through a second file.
    std::string conninfo = testing::postgresConninfo();
    std::string middle =
        conninfo.empty() ? dir.path() + "/middle.sqlite3" : freshPostgresSchema(conninfo);
    CopyCounts counts = copyStorage(source, middle);
    EXPECT_EQ(counts.players, 2);
    EXPECT_EQ(counts.devices, 2);
    EXPECT_EQ(counts.accounts, 1);
    EXPECT_EQ(counts.passes, 1136);
    std::string back = dir.path() + "/back.sqlite3";
    copyStorage(middle, back);
    expectSame(*openSqliteStore(back, 1));

    EXPECT_THROW(copyStorage(source, back), StoreError);
    expectSame(*openSqliteStore(back, 1));
    EXPECT_THROW(copyStorage(dir.path() + "/mistyped.sqlite3", dir.path() + "/new.sqlite3"),
                 StoreError);
}

}  // namespace
}  // namespace vantorelle::server
