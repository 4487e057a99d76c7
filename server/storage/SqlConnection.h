#pragma once

// One database connection as the SQL store uses it: text parameters bound by position ("?"
// in the statement text, never spliced into it) and rows of text. SQLite and PostgreSQL each
// implement it; the store's logic is written once above it.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vantorelle::server {

using SqlRow = std::vector<std::string>;
using SqlRows = std::vector<SqlRow>;
using SqlParams = std::vector<std::string>;

class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    // Starts a transaction; `write` asks for the write lock at once where the database needs
    // it (so two writers never deadlock upgrading a read lock).
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;

    // Runs one statement; throws StoreError when the database fails.
    virtual SqlRows query(std::string_view sql, const SqlParams& params = {}) = 0;
    // Runs one statement and returns the number of rows it changed.
    virtual std::int64_t execute(std::string_view sql, const SqlParams& params = {}) = 0;
    // Runs several statements without parameters (schema scripts).
    virtual void script(std::string_view sql) = 0;

    // The lock clause that keeps a selected row for this transaction ("" where the transaction
    // already holds the database's write lock).
    virtual std::string_view rowLockClause() const = 0;
    // A condition on a text column that holds for the values of one parameter made by
    // textList() ("IN (...)" over the list), so one statement can ask for many rows by key.
    virtual std::string_view inTextList() const = 0;
    virtual std::string textList(const std::vector<std::string>& values) const = 0;
    // A statement that makes concurrent schema migrations of several processes wait for each
    // other ("" where the write transaction already does).
    virtual std::string_view schemaLockStatement() const = 0;
};

// Runs `work` in a transaction, committing when it returns and rolling back when it throws.
template <typename Work>
auto inTransaction(SqlConnection& connection, bool write, Work&& work) {
    connection.begin(write);
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            connection.commit();
        } else {
            auto result = work();
            connection.commit();
            return result;
        }
    } catch (...) {
        connection.rollback();
        throw;
    }
}

}  // namespace vantorelle::server
