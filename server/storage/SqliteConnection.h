#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "server/storage/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vantorelle::server {

// A connection to the SQLite file: write-ahead log so readers never wait for a writer, a busy
// timeout so concurrent writers queue instead of failing, full sync so a taken push survives a
// power cut.
class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void begin(bool write) override;
    void commit() override;
    void rollback() noexcept override;
    SqlRows query(std::string_view sql, const SqlParams& params) override;
    std::int64_t execute(std::string_view sql, const SqlParams& params) override;
    void script(std::string_view sql) override;
    std::string_view rowLockClause() const override { return ""; }
    std::string_view schemaLockStatement() const override { return ""; }
    std::string_view inTextList() const override { return "IN (SELECT value FROM json_each(?))"; }
    std::string textList(const std::vector<std::string>& values) const override;

private:
    [[noreturn]] void fail(std::string_view what) const;
    sqlite3_stmt* prepared(std::string_view sql);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace vantorelle::server
