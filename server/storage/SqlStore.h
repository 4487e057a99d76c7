#pragma once

// The Store over SQL connections: the same statements for SQLite and PostgreSQL, run on a pool
// of connections, one transaction per operation.

#include <functional>
#include <memory>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/SqlConnection.h"
#include "server/storage/Store.h"

namespace vantorelle::server {

class SqlStore final : public Store {
public:
    using Connect = std::function<std::unique_ptr<SqlConnection>()>;

    // Opens `connections` connections and migrates the schema through the first one.
    SqlStore(const Connect& connect, int connections);

    std::string playerForDevice(const std::string& deviceId, const NewPlayer& candidate) override;
    LinkOutcome linkAccount(const std::string& player, AccountKind kind, const std::string& account,
                            const std::string& name) override;
    std::optional<PlayerState> load(const std::string& player) override;
    PushOutcome push(const std::string& player, const Push& push) override;
    bool healthy() override;
    int schemaVersion() override { return schemaVersion_; }

private:
    ConnectionPool<SqlConnection> pool_;
    int schemaVersion_ = 0;
};

// SQLite in one file (created when missing); PostgreSQL through a libpq connection string.
std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections);
std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, int connections);

}  // namespace vantorelle::server
