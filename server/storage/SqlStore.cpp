#include "server/storage/SqlStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "server/storage/PostgresConnection.h"
#include "server/storage/Schema.h"
#include "server/storage/SqliteConnection.h"

namespace vantorelle::server {

namespace {

// Another process registered the same device between our read and our insert.
struct RegisteredConcurrently {};

const char* kindName(AccountKind kind) {
    return kind == AccountKind::GameCenter ? "gid" : "fid";
}

// A non-empty pushed value replaces the stored one.
const std::string& merged(const std::string& pushed, const std::string& stored) {
    return pushed.empty() ? stored : pushed;
}

std::vector<Pass> storedPasses(SqlConnection& db, const std::string& player) {
    std::vector<Pass> passes;
    for (const SqlRow& row :
         db.query("SELECT level, time FROM passes WHERE player = ? ORDER BY level", {player})) {
        passes.push_back({std::stoi(row[0]), std::stoll(row[1])});
    }
    return passes;
}

}  // namespace

SqlStore::SqlStore(const Connect& connect, int connections) {
    connections = std::max(connections, 1);
    std::unique_ptr<SqlConnection> first = connect();
    schemaVersion_ = migrate(*first);
    pool_.add(std::move(first));
    for (int i = 1; i < connections; ++i) {
        pool_.add(connect());
    }
}

std::string SqlStore::playerForDevice(const std::string& deviceId, const NewPlayer& candidate) {
    auto db = pool_.borrow();
    // The second attempt finds the player of a concurrent registration.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return inTransaction(*db, true, [&] {
                SqlRows rows = db->query("SELECT player FROM devices WHERE did = ?", {deviceId});
                if (!rows.empty()) {
                    const std::string& player = rows.front().front();
                    db->execute(
                        "UPDATE players SET name = ?, platform = ? WHERE id = ? AND "
                        "(name <> ? OR platform <> ?)",
                        {candidate.name, candidate.platform, player, candidate.name,
                         candidate.platform});
                    return std::string(player);
                }
                db->execute(
                    "INSERT INTO players (id, stamp, coin, name, platform) VALUES (?, ?, ?, ?, ?)",
                    {candidate.id, candidate.stamp, kNewPlayerCoins, candidate.name,
                     candidate.platform});
                if (db->execute("INSERT INTO devices (did, player) VALUES (?, ?) "
                                "ON CONFLICT (did) DO NOTHING",
                                {deviceId, candidate.id}) == 1) {
                    return std::string(candidate.id);
                }
                throw RegisteredConcurrently{};
            });
        } catch (const RegisteredConcurrently&) {
        }
    }
    throw StoreError("device registration did not settle");
}

LinkOutcome SqlStore::linkAccount(const std::string& player, AccountKind kind,
                                  const std::string& account, const std::string& name) {
    auto db = pool_.borrow();
    return inTransaction(*db, true, [&] {
        if (db->query("SELECT 1 FROM players WHERE id = ?", {player}).empty()) {
            return LinkOutcome::NoPlayer;
        }
        if (db->execute("INSERT INTO accounts (kind, account, player, name) VALUES (?, ?, ?, ?) "
                        "ON CONFLICT (kind, account) DO NOTHING",
                        {kindName(kind), account, player, name}) == 1) {
            return LinkOutcome::Linked;
        }
        SqlRows owner = db->query("SELECT player FROM accounts WHERE kind = ? AND account = ?",
                                  {kindName(kind), account});
        if (owner.empty() || owner.front().front() != player) {
            return LinkOutcome::OwnedByOther;
        }
        if (!name.empty()) {
            db->execute("UPDATE accounts SET name = ? WHERE kind = ? AND account = ?",
                        {name, kindName(kind), account});
        }
        return LinkOutcome::AlreadyOwned;
    });
}

std::optional<PlayerState> SqlStore::load(const std::string& player) {
    auto db = pool_.borrow();
    return inTransaction(*db, false, [&]() -> std::optional<PlayerState> {
        SqlRows rows = db->query(
            "SELECT stamp, coin, lottery, rate, sharever, share, fb FROM players WHERE id = ?",
            {player});
        if (rows.empty()) {
            return std::nullopt;
        }
        const SqlRow& row = rows.front();
        PlayerState state;
        state.stamp = row[0];
        state.items = {row[1], row[2], row[3], row[4], row[5], row[6]};
        state.passed = contiguousPrefix(storedPasses(*db, player));
        return state;
    });
}

PushOutcome SqlStore::push(const std::string& player, const Push& push) {
    auto db = pool_.borrow();
    return inTransaction(*db, true, [&] {
        std::string select =
            "SELECT stamp, coin, lottery, rate, sharever, share, fb FROM players WHERE id = ?";
        select += db->rowLockClause();
        SqlRows rows = db->query(select, {player});
        if (rows.empty()) {
            return PushOutcome{PushOutcome::Kind::NoPlayer, {}};
        }
        const SqlRow& row = rows.front();
        if (row[0] != push.basedOn) {
            return PushOutcome{PushOutcome::Kind::Stale, row[0]};
        }
        const PlayerItems& in = push.items;
        db->execute(
            "UPDATE players SET stamp = ?, coin = ?, lottery = ?, rate = ?, sharever = ?, "
            "share = ?, fb = ? WHERE id = ?",
            {push.newStamp, merged(in.coin, row[1]), merged(in.lottery, row[2]),
             merged(in.rate, row[3]), merged(in.sharever, row[4]), merged(in.share, row[5]),
             merged(in.fb, row[6]), player});
        for (const Pass& pass : push.passes) {
            db->execute(
                "INSERT INTO passes (player, level, time) VALUES (?, ?, ?) "
                "ON CONFLICT (player, level) DO UPDATE SET time = CASE "
                "WHEN excluded.time < passes.time THEN excluded.time ELSE passes.time END",
                {player, std::to_string(pass.level), std::to_string(pass.time)});
        }
        return PushOutcome{PushOutcome::Kind::Taken, push.newStamp};
    });
}

bool SqlStore::healthy() {
    try {
        auto db = pool_.borrow();
        return inTransaction(*db, false, [&] { return !db->query("SELECT 1").empty(); });
    } catch (const StoreError&) {
        return false;
    }
}

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections) {
    // The file holds IDCodes: create it readable by the server's user only (the log and shared
    // memory files SQLite adds take the same permissions).
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw StoreError("cannot open the SQLite database " + path + ": " + std::strerror(errno));
    }
    ::close(fd);
    return std::make_unique<SqlStore>([path] { return std::make_unique<SqliteConnection>(path); },
                                      connections);
}

std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, int connections) {
    return std::make_unique<SqlStore>(
        [conninfo] { return std::make_unique<PostgresConnection>(conninfo); }, connections);
}

}  // namespace vantorelle::server
