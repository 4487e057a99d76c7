#pragma once

// The Store over SQL connections: the same statements for SQLite and PostgreSQL, one
// transaction per operation. Reads run on a pool of connections. Writes run on the same pool
// (PostgreSQL: row locks let many writers work at once) or through one writer queue (SQLite:
// the database has one writer at a time, so readers never queue behind a writer's lock wait).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/SqlConnection.h"
#include "server/storage/Store.h"
#include "server/storage/WriteQueue.h"

namespace vantorelle::server {

class SqlStore final : public Store {
public:
    using Connect = std::function<std::unique_ptr<SqlConnection>()>;
    enum class Writers { Pooled, Single };

    // Opens `connections` reading connections (plus the writer for Writers::Single) and
    // migrates the schema through the first one.
    SqlStore(const Connect& connect, int connections, Writers writers);

    std::string playerForDevice(const std::string& deviceId, const NewPlayer& candidate) override;
    std::optional<std::string> knownDevice(const std::string& deviceId) override;
    LinkOutcome linkAccount(const std::string& player, AccountKind kind, const std::string& account,
                            const std::string& name) override;
    std::optional<PlayerState> load(const std::string& player) override;
    std::vector<std::optional<PlayerState>> loadMany(
        const std::vector<std::string>& players) override;
    std::optional<std::vector<std::int64_t>> loadPassed(const std::string& player) override;
    PushOutcome push(const std::string& player, const Push& push) override;
    bool healthy() override;
    int schemaVersion() override { return schemaVersion_; }

private:
    template <typename Work>
    auto read(Work&& work);
    // A read of one statement: it sees one snapshot by itself, so it needs no transaction
    // around it (one round trip to the database instead of three).
    template <typename Work>
    auto readOne(Work&& work);
    template <typename Work>
    auto write(Work&& work);

    ConnectionPool<SqlConnection> pool_;
    std::unique_ptr<WriteQueue> writer_;
    int schemaVersion_ = 0;
};

// SQLite in one file (created when missing); PostgreSQL through a libpq connection string.
std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections);
std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, int connections);

// Creates the SQLite file when missing, readable by the server's user only.
void createPrivateFile(const std::string& path);

}  // namespace vantorelle::server
