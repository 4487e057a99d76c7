#include "server/storage/Schema.h"

#include <array>
#include <string>

#include "server/storage/Store.h"

namespace vantorelle::server {

namespace {

// Each step moves the schema one version on; a released step is never edited, only followed by
// a new one. The SQL is the common subset of SQLite and PostgreSQL.
constexpr std::array kMigrations = {
    // 1: players with their synchronised items, devices and accounts pointing at them, passes.
    R"sql(
CREATE TABLE players (
    id TEXT PRIMARY KEY,
    stamp TEXT NOT NULL,
    coin TEXT NOT NULL,
    lottery TEXT NOT NULL DEFAULT '',
    rate TEXT NOT NULL DEFAULT '',
    sharever TEXT NOT NULL DEFAULT '',
    share TEXT NOT NULL DEFAULT '',
    fb TEXT NOT NULL DEFAULT '',
    name TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT ''
);
CREATE TABLE devices (
    did TEXT PRIMARY KEY,
    player TEXT NOT NULL REFERENCES players (id)
);
CREATE TABLE accounts (
    kind TEXT NOT NULL,
    account TEXT NOT NULL,
    player TEXT NOT NULL REFERENCES players (id),
    name TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (kind, account)
);
CREATE TABLE passes (
    player TEXT NOT NULL REFERENCES players (id),
    level INTEGER NOT NULL,
    time BIGINT NOT NULL,
    PRIMARY KEY (player, level)
);
)sql",
};

}  // namespace

int latestSchemaVersion() {
    return static_cast<int>(kMigrations.size());
}

int migrate(SqlConnection& connection) {
    return inTransaction(connection, true, [&] {
        if (!connection.schemaLockStatement().empty()) {
            connection.query(connection.schemaLockStatement());
        }
        connection.script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        SqlRows rows = connection.query("SELECT version FROM schema_version");
        int version = 0;
        if (rows.empty()) {
            connection.execute("INSERT INTO schema_version (version) VALUES (0)");
        } else {
            version = std::stoi(rows.front().front());
        }
        if (version > latestSchemaVersion()) {
            throw StoreError("the database schema (version " + std::to_string(version) +
                             ") is newer than this server's (version " +
                             std::to_string(latestSchemaVersion()) + ")");
        }
        for (int next = version; next < latestSchemaVersion(); ++next) {
            connection.script(kMigrations[static_cast<std::size_t>(next)]);
        }
        connection.execute("UPDATE schema_version SET version = ?",
                           {std::to_string(latestSchemaVersion())});
        return latestSchemaVersion();
    });
}

}  // namespace vantorelle::server
