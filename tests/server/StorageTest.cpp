// What the storage keeps to itself: the SQLite file is the server user's alone, and a bad
// connection string is reported without quoting it. Players read together are each read as
// alone, whatever their ids hold.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "ServerHarness.h"
#include "server/storage/SqlStore.h"

namespace vantorelle::server {
namespace {

TEST(StorageTest, TheSqliteFileIsReadableByItsOwnerOnly) {
    testing::TempDir dir;
    std::string path = dir.path() + "/db.sqlite3";
    auto store = openSqliteStore(path, 1);
    // A write while the store is open brings the -wal file into being. It holds recent rows in
    // clear just as the database does, so its mode matters as much.
    store->playerForDevice("device", {"0123456789abcdef0123456789abcdef", "s", "", "2"});
    for (const std::string& file : {path, path + "-wal"}) {
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
        // The mask drops the file type bits and leaves the permissions: 0600 is read and write for
        // the owner, nothing for group and others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

TEST(StorageTest, AMalformedConnectionStringIsNotQuoted) {
    // The same marker sits in each string, so one search covers them. In the second it is the
    // whole string, where a parser that names the offending word would print the password itself.
    for (const char* conninfo : {"host=127.0.0.1 password=hunter2secret garbage", "hunter2secret",
                                 "postgresql://u:hunter2secret@[bad"}) {
        try {
            openPostgresStore(conninfo, 1);
            ADD_FAILURE() << "connected with a malformed string";
        } catch (const StoreError& error) {
            EXPECT_EQ(std::string(error.what()).find("hunter2secret"), std::string::npos)
                << error.what();
        }
    }
}

class LoadManyTest : public ::testing::TestWithParam<std::string> {
protected:
    // Null means no PostgreSQL was configured, which the test turns into a skip; the SQLite store
    // needs no set-up beyond the scratch folder.
    std::unique_ptr<Store> open() {
        if (GetParam() == "sqlite") {
            return openSqliteStore(dir_.path() + "/db.sqlite3", 2);
        }
        if (testing::postgresConninfo().empty()) {
            return nullptr;
        }
        return openPostgresStore(testing::postgresConninfo(), 2);
    }
    testing::TempDir dir_;
};

TEST_P(LoadManyTest, EachPlayerIsReadAsAlone) {
    auto store = open();
    if (!store) {
        GTEST_SKIP() << "VANTORELLE_TEST_POSTGRES is not set; run under with-postgres.sh";
    }
    // Ids that a list of values has to quote; unique per run, as the database may be shared.
    std::string run = std::to_string(std::random_device{}());
    std::vector<std::string> ids = {run + "plain", run + "quote\"d", run + "back\\slash",
                                    run + "comma,brace}", run + "[bracket] space"};
    // Device name and stamp both carry the index, so a state handed to the wrong id shows up as a
    // wrong stamp.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        store->playerForDevice(run + "device" + std::to_string(i),
                               {ids[i], "stamp" + std::to_string(i), "", "2"});
    }
    // The order differs from that of creation, ids[3] is asked twice, and an unknown and an empty
    // id are mixed in. The answer must have one slot per question, at the same index, with no
    // value where there is no player.
    std::vector<std::string> asked = {ids[3], run + "unknown", ids[0], ids[1],
                                      ids[3], ids[2],          ids[4], ""};
    auto states = store->loadMany(asked);
    ASSERT_EQ(states.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        auto alone = store->load(asked[i]);
        ASSERT_EQ(states[i].has_value(), alone.has_value()) << asked[i];
        if (alone) {
            EXPECT_EQ(states[i]->stamp, alone->stamp) << asked[i];
            EXPECT_EQ(states[i]->items.coin, alone->items.coin) << asked[i];
            EXPECT_EQ(states[i]->passedCount, alone->passedCount) << asked[i];
        }
    }
    // The loop only compares two ways of reading, which could be wrong alike. These lines fix the
    // outcome itself: slots 0 and 4 both ask for ids[3] and so hold "stamp3", slot 5 asks for
    // ids[2].
    EXPECT_FALSE(states[1].has_value());
    EXPECT_EQ(states[0]->stamp, "stamp3");
    EXPECT_EQ(states[4]->stamp, "stamp3");
    EXPECT_EQ(states[5]->stamp, "stamp2");
}

INSTANTIATE_TEST_SUITE_P(Storages, LoadManyTest, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace vantorelle::server
