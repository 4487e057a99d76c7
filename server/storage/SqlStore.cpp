/*
 * Keeps players, their devices, linked accounts and level passes in SQL, with the same statements
 * for SQLite and PostgreSQL. Lookups send one statement on a pooled connection without a
 * transaction, while changes run in a write transaction on a pooled connection or go through the
 * single writer queue. The constructor migrates the schema before it opens further connections, so
 * later statements find their tables. A push ties the parts together: it merges passes, brings the
 * stored passed count up to date and compares stamps to decide whether the items are taken.
 */
#include "server/storage/SqlStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "server/storage/PostgresConnection.h"
#include "server/storage/Schema.h"
#include "server/storage/SqliteConnection.h"

namespace vantorelle::server {

namespace {

// Another process registered the same device between our read and our insert.
struct RegisteredConcurrently {};

// The result is stored in accounts.kind, which is part of that table's primary key, so changing
// either string would cut existing links off from their players.
const char* kindName(AccountKind kind) {
    return kind == AccountKind::GameCenter ? "gid" : "fid";
}

// A non-empty pushed value replaces the stored one.
const std::string& merged(const std::string& pushed, const std::string& stored) {
    return pushed.empty() ? stored : pushed;
}

// Merges the passes keeping the best time and returns whether any row changed.
bool mergePasses(SqlConnection& db, const std::string& player, const std::vector<Pass>& passes) {
    bool changed = false;
    for (const Pass& pass : passes) {
        // With a stored time of 900, a pushed 850 replaces it and counts as one changed row, while
        // 900 or 950 changes none. The same level twice in one push ends with the smaller time.
        // The |= does not short-circuit, so later passes are still written after the first change.
        changed |= db.execute(
                       "INSERT INTO passes (player, level, time) VALUES (?, ?, ?) "
                       "ON CONFLICT (player, level) DO UPDATE SET time = excluded.time "
                       "WHERE excluded.time < passes.time",
                       {player, std::to_string(pass.level), std::to_string(pass.time)}) > 0;
    }
    return changed;
}

// The passed count after new passes: only the stored levels at or above the old count are read,
// which are the new ones and those kept beyond a gap.
std::int64_t recount(SqlConnection& db, const std::string& player, std::int64_t counted) {
    std::vector<int> levels;
    // With a count of 3 and stored levels 0, 1, 2, 3, 4 and 6, this reads 3, 4 and 6. It must run
    // after mergePasses in the same transaction to see the new rows.
    for (const SqlRow& row :
         db.query("SELECT level FROM passes WHERE player = ? AND level >= ? ORDER BY level",
                  {player, std::to_string(counted)})) {
        levels.push_back(std::stoi(row[0]));
    }
    return grownPrefix(counted, levels);
}

}  // namespace

template <typename Work>
auto SqlStore::read(Work&& work) {
    auto db = pool_.borrow();
    return inTransaction(*db, false, [&] { return work(*db); });
}

// The work must stay at one statement: two would run without a common transaction and could see
// different states.
template <typename Work>
auto SqlStore::readOne(Work&& work) {
    auto db = pool_.borrow();
    return work(*db);
}

template <typename Work>
auto SqlStore::write(Work&& work) {
    if (!writer_) {
        auto db = pool_.borrow();
        return inTransaction(*db, true, [&] { return work(*db); });
    }
    // The queue's callback hands nothing back, so the result leaves it through this optional. The
    // dereference below relies on run() returning normally only once the work has run, and
    // playerForDevice relies on exceptions from the work coming out of run().
    std::optional<decltype(work(std::declval<SqlConnection&>()))> result;
    writer_->run([&](SqlConnection& db) { result.emplace(work(db)); });
    return std::move(*result);
}

SqlStore::SqlStore(const Connect& connect, int connections, Writers writers) {
    // A count of zero or less still gives one pooled connection. With 4 and Writers::Single,
    // connect() is called five times: four for the pool and one for the writer.
    connections = std::max(connections, 1);
    std::unique_ptr<SqlConnection> first = connect();
    schemaVersion_ = migrate(*first);
    pool_.add(std::move(first));
    for (int i = 1; i < connections; ++i) {
        pool_.add(connect());
    }
    if (writers == Writers::Single) {
        writer_ = std::make_unique<WriteQueue>(connect());
    }
}

// Looks the device up without registering it; an unknown device gives nullopt.
std::optional<std::string> SqlStore::knownDevice(const std::string& deviceId) {
    return readOne([&](SqlConnection& db) -> std::optional<std::string> {
        SqlRows rows = db.query("SELECT player FROM devices WHERE did = ?", {deviceId});
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows.front().front();
    });
}

std::string SqlStore::playerForDevice(const std::string& deviceId, const NewPlayer& candidate) {
    // The second attempt finds the player of a concurrent registration.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return write([&](SqlConnection& db) {
                SqlRows rows = db.query("SELECT player FROM devices WHERE did = ?", {deviceId});
                if (!rows.empty()) {
                    const std::string& player = rows.front().front();
                    // The condition on name and platform keeps a repeated login with unchanged
                    // values from writing the row. Placeholders are bound by position, so both
                    // values are passed twice.
                    db.execute(
                        "UPDATE players SET name = ?, platform = ? WHERE id = ? AND "
                        "(name <> ? OR platform <> ?)",
                        {candidate.name, candidate.platform, player, candidate.name,
                         candidate.platform});
                    return std::string(player);
                }
                // The player goes in before the device because devices.player references
                // players.id.
                db.execute(
                    "INSERT INTO players (id, stamp, coin, name, platform) VALUES (?, ?, ?, ?, ?)",
                    {candidate.id, candidate.stamp, kNewPlayerCoins, candidate.name,
                     candidate.platform});
                // One changed row means this call owns the device; zero means another registration
                // got there first.
                if (db.execute("INSERT INTO devices (did, player) VALUES (?, ?) "
                               "ON CONFLICT (did) DO NOTHING",
                               {deviceId, candidate.id}) == 1) {
                    return std::string(candidate.id);
                }
                // Throwing instead of returning makes the transaction roll back, which removes the
                // player row inserted above. Otherwise a player without a device would remain.
                throw RegisteredConcurrently{};
            });
        } catch (const RegisteredConcurrently&) {
        }
    }
    throw StoreError("device registration did not settle");
}

LinkOutcome SqlStore::linkAccount(const std::string& player, AccountKind kind,
                                  const std::string& account, const std::string& name) {
    return write([&](SqlConnection& db) {
        // Checked first so that an unknown player becomes an outcome rather than a foreign key
        // error from the insert below.
        if (db.query("SELECT 1 FROM players WHERE id = ?", {player}).empty()) {
            return LinkOutcome::NoPlayer;
        }
        if (db.execute("INSERT INTO accounts (kind, account, player, name) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (kind, account) DO NOTHING",
                       {kindName(kind), account, player, name}) == 1) {
            return LinkOutcome::Linked;
        }
        // The insert hit an existing link, so the stored owner decides between a repeated link by
        // the same player and an account held by someone else.
        SqlRows owner = db.query("SELECT player FROM accounts WHERE kind = ? AND account = ?",
                                 {kindName(kind), account});
        if (owner.empty() || owner.front().front() != player) {
            return LinkOutcome::OwnedByOther;
        }
        // An empty name leaves the stored one as it is.
        if (!name.empty()) {
            db.execute("UPDATE accounts SET name = ? WHERE kind = ? AND account = ?",
                       {name, kindName(kind), account});
        }
        return LinkOutcome::AlreadyOwned;
    });
}

namespace {

// A player's row as load() selects it after its id: stamp, the items, passed.
PlayerState stateOf(const SqlRow& row, std::size_t first) {
    PlayerState state;
    state.stamp = row[first];
    state.items = {row[first + 1], row[first + 2], row[first + 3],
                   row[first + 4], row[first + 5], row[first + 6]};
    state.passedCount = std::stoll(row[first + 7]);
    return state;
}

}  // namespace

std::optional<PlayerState> SqlStore::load(const std::string& player) {
    return readOne([&](SqlConnection& db) -> std::optional<PlayerState> {
        SqlRows rows = db.query(
            "SELECT stamp, coin, lottery, rate, sharever, share, fb, passed FROM players "
            "WHERE id = ?",
            {player});
        if (rows.empty()) {
            return std::nullopt;
        }
        return stateOf(rows.front(), 0);
    });
}

std::vector<std::optional<PlayerState>> SqlStore::loadMany(
    const std::vector<std::string>& players) {
    if (players.size() <= 1) {
        return Store::loadMany(players);
    }
    return readOne([&](SqlConnection& db) {
        std::string select =
            "SELECT id, stamp, coin, lottery, rate, sharever, share, fb, passed FROM players "
            "WHERE id ";
        select += db.inTextList();
        // The database may return rows in any order and leaves out unknown ids. The map lets the
        // loop below answer in the order asked, with nullopt for an unknown player and a copy for
        // each repetition of an id.
        std::map<std::string, PlayerState, std::less<>> found;
        for (const SqlRow& row : db.query(select, {db.textList(players)})) {
            found.emplace(row[0], stateOf(row, 1));
        }
        std::vector<std::optional<PlayerState>> states;
        states.reserve(players.size());
        for (const std::string& player : players) {
            auto it = found.find(player);
            states.push_back(it == found.end() ? std::nullopt
                                               : std::optional<PlayerState>(it->second));
        }
        return states;
    });
}

std::optional<std::vector<std::int64_t>> SqlStore::loadPassed(const std::string& player) {
    return readOne([&](SqlConnection& db) -> std::optional<std::vector<std::int64_t>> {
        // One row with empty level and time for a player without passes, none for no player.
        SqlRows rows = db.query(
            "SELECT q.level, q.time FROM players p LEFT JOIN passes q "
            "ON q.player = p.id AND q.level < p.passed WHERE p.id = ? ORDER BY q.level",
            {player});
        if (rows.empty()) {
            return std::nullopt;
        }
        std::vector<Pass> passes;
        for (const SqlRow& row : rows) {
            if (!row[0].empty()) {
                passes.push_back({std::stoi(row[0]), std::stoll(row[1])});
            }
        }
        return contiguousPrefix(passes);
    });
}

// Passes and items follow different rules: better times are kept even from a stale push, while
// items are taken only when the push is based on the stored stamp.
PushOutcome SqlStore::push(const std::string& player, const Push& push) {
    return write([&](SqlConnection& db) {
        std::string select =
            "SELECT stamp, coin, lottery, rate, sharever, share, fb, passed FROM players "
            "WHERE id = ?";
        // The lock makes a second push for the same player wait here until the first one ends.
        // Without it both could read the same stamp and both be taken, the later overwriting the
        // earlier one's items.
        select += db.rowLockClause();
        SqlRows rows = db.query(select, {player});
        if (rows.empty()) {
            return PushOutcome{PushOutcome::Kind::NoPlayer, {}};
        }
        const SqlRow& row = rows.front();
        std::int64_t counted = std::stoll(row[7]);
        bool passesChanged = mergePasses(db, player, push.passes);
        if (passesChanged) {
            counted = recount(db, player, counted);
        }
        // Suppose the stored stamp is A, the push is based on B and brings new stamp C. Without a
        // better pass nothing is written and A is returned; with one, the row moves to C and C is
        // returned, so the answer carries the stamp now stored.
        if (row[0] != push.basedOn) {
            if (!passesChanged) {
                return PushOutcome{PushOutcome::Kind::Stale, row[0]};
            }
            db.execute("UPDATE players SET stamp = ?, passed = ? WHERE id = ?",
                       {push.newStamp, std::to_string(counted), player});
            return PushOutcome{PushOutcome::Kind::Stale, push.newStamp};
        }
        const PlayerItems& in = push.items;
        db.execute(
            "UPDATE players SET stamp = ?, coin = ?, lottery = ?, rate = ?, sharever = ?, "
            "share = ?, fb = ?, passed = ? WHERE id = ?",
            {push.newStamp, merged(in.coin, row[1]), merged(in.lottery, row[2]),
             merged(in.rate, row[3]), merged(in.sharever, row[4]), merged(in.share, row[5]),
             merged(in.fb, row[6]), std::to_string(counted), player});
        return PushOutcome{PushOutcome::Kind::Taken, push.newStamp};
    });
}

// A database failure becomes false; exceptions other than StoreError still reach the caller.
bool SqlStore::healthy() {
    try {
        return readOne([](SqlConnection& db) { return !db.query("SELECT 1").empty(); });
    } catch (const StoreError&) {
        return false;
    }
}

// The mode applies when the file is created here. An existing file keeps its content and
// permissions, since open() neither truncates it nor changes its mode.
void createPrivateFile(const std::string& path) {
    // The file holds IDCodes: create it readable by the server's user only (the log and shared
    // memory files SQLite adds take the same permissions).
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw StoreError("cannot open the SQLite database " + path + ": " + std::strerror(errno));
    }
    ::close(fd);
}

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections) {
    // Must come before the first connection, which would otherwise create a missing file itself
    // with SQLite's default permissions.
    createPrivateFile(path);
    return std::make_unique<SqlStore>([path] { return std::make_unique<SqliteConnection>(path); },
                                      connections, SqlStore::Writers::Single);
}

std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, int connections) {
    // Pooled writers suit PostgreSQL because push() locks just the player's row, so pushes for
    // different players can proceed side by side.
    return std::make_unique<SqlStore>(
        [conninfo] { return std::make_unique<PostgresConnection>(conninfo); }, connections,
        SqlStore::Writers::Pooled);
}

}  // namespace vantorelle::server
