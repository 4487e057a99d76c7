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
    // 2: the passed count is stored with the player, so a load reads one row. Existing players
    // get the length of their contiguous prefix from level 0.
    R"sql(
ALTER TABLE players ADD COLUMN passed INTEGER NOT NULL DEFAULT 0;
UPDATE players SET passed = COALESCE((
    SELECT MIN(p.level + 1) FROM passes p
    WHERE p.player = players.id
      AND EXISTS (SELECT 1 FROM passes z WHERE z.player = players.id AND z.level = 0)
      AND NOT EXISTS (SELECT 1 FROM passes q WHERE q.player = p.player AND q.level = p.level + 1)
), 0);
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
