// What the storage keeps to itself: the SQLite file is the server user's alone, and a bad
// connection string is reported without quoting it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ServerHarness.h"
#include "server/storage/SqlStore.h"

namespace vantorelle::server {
namespace {

TEST(StorageTest, TheSqliteFileIsReadableByItsOwnerOnly) {
    testing::TempDir dir;
    std::string path = dir.path() + "/db.sqlite3";
    auto store = openSqliteStore(path, 1);
    store->playerForDevice("device", {"0123456789abcdef0123456789abcdef", "s", "", "2"});
    for (const std::string& file : {path, path + "-wal"}) {
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

TEST(StorageTest, AMalformedConnectionStringIsNotQuoted) {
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

}  // namespace
}  // namespace vantorelle::server
