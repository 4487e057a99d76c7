#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "server/storage/SqlConnection.h"

struct pg_conn;
struct pg_result;

namespace vantorelle::server {

// A libpq connection. Statements are prepared once per connection and sent with their
// parameters apart (PQexecPrepared), so no value is ever part of the SQL text. A connection that
// broke is re-established at the start of the next transaction.
class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& conninfo);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    void begin(bool write) override;
    void commit() override;
    void rollback() noexcept override;
    SqlRows query(std::string_view sql, const SqlParams& params) override;
    std::int64_t execute(std::string_view sql, const SqlParams& params) override;
    void script(std::string_view sql) override;
    std::string_view rowLockClause() const override { return " FOR NO KEY UPDATE"; }
    std::string_view inTextList() const override { return "= ANY(?::text[])"; }
    std::string textList(const std::vector<std::string>& values) const override;
    std::string_view schemaLockStatement() const override {
        return "SELECT pg_advisory_xact_lock(7345120913)";
    }

private:
    struct Result;
    Result run(std::string_view sql, const SqlParams& params, bool awake = false);
    pg_result* exchange(const std::string& name, const std::vector<const char*>& values,
                        const std::vector<int>& lengths, bool awake);

    void reconnectIfLost();
    pg_conn* conn_ = nullptr;
    bool inTransaction_ = false;
    std::unordered_map<std::string, std::string> prepared_;  // statement text to its name
};

// "?" placeholders numbered as PostgreSQL wants them ($1, $2, ...). Our statements hold no
// quoted "?" of their own.
std::string numberPlaceholders(std::string_view sql);

}  // namespace vantorelle::server
