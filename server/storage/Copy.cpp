/*
 * Copies the tables of one storage into another, page by page. open() picks the database by the
 * form of the name; copyStorage() then migrates both sides and runs copyTable() for each entry of
 * kTables, within a transaction on either side. One column list serves both the reading and the
 * inserting, so a row read is passed on unchanged as the parameters of the insert.
 */
#include "server/storage/Copy.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>

#include "server/storage/PostgresConnection.h"
#include "server/storage/Schema.h"
#include "server/storage/SqlStore.h"
#include "server/storage/SqliteConnection.h"
#include "server/storage/Store.h"

namespace vantorelle::server {

namespace {

// Rows go over in pages in key order, so memory stays bounded however many players there are.
constexpr int kPage = 1000;

struct Table {
    const char* name;
    const char* columns;
    const char* placeholders;
    const char* key;       // the primary key, as a row value
    const char* keyAfter;  // the same compared with the last key copied
    int keyColumns;        // the first columns of a row form the key
};

// The order must match that of the counters in copyStorage(), and players comes before the tables
// that refer to it. Parameters travel as text, so the level is cast to compare as a number.
constexpr std::array kTables = {
    Table{"players", "id, stamp, coin, lottery, rate, sharever, share, fb, name, platform, passed",
          "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?", "id", "id > ?", 1},
    Table{"devices", "did, player", "?, ?", "did", "did > ?", 1},
    Table{"accounts", "kind, account, player, name", "?, ?, ?, ?", "kind, account",
          "(kind, account) > (?, ?)", 2},
    Table{"passes", "player, level, time", "?, ?, ?", "player, level",
          "(player, level) > (?, CAST(? AS INTEGER))", 2},
};

std::unique_ptr<SqlConnection> open(const std::string& name, bool create) {
    if (name.starts_with("postgres:") && !name.starts_with("postgres://")) {
        return std::make_unique<PostgresConnection>(
            name.substr(std::string_view("postgres:").size()));
    }
    if (name.starts_with("postgres://") || name.starts_with("postgresql://")) {
        return std::make_unique<PostgresConnection>(name);
    }
    if (!create && !std::filesystem::exists(name)) {
        // A mistyped source would otherwise be created empty and "copied".
        throw StoreError("no SQLite database at " + name);
    }
    createPrivateFile(name);
    return std::make_unique<SqliteConnection>(name);
}

std::int64_t copyTable(SqlConnection& from, SqlConnection& to, const Table& table) {
    std::string first = std::string("SELECT ") + table.columns + " FROM " + table.name +
                        " ORDER BY " + table.key + " LIMIT " + std::to_string(kPage);
    std::string next = std::string("SELECT ") + table.columns + " FROM " + table.name + " WHERE " +
                       table.keyAfter + " ORDER BY " + table.key + " LIMIT " +
                       std::to_string(kPage);
    std::string insert = std::string("INSERT INTO ") + table.name + " (" + table.columns +
                         ") VALUES (" + table.placeholders + ")";
    std::int64_t copied = 0;
    SqlParams after;
    for (;;) {
        SqlRows rows = after.empty() ? from.query(first) : from.query(next, after);
        for (const SqlRow& row : rows) {
            to.execute(insert, row);
        }
        copied += static_cast<std::int64_t>(rows.size());
        // A short page is the last. For 2500 rows the pages hold 1000, 1000 and 500; for 2000 a
        // third, empty page returns here, before rows.back() is reached.
        if (rows.size() < static_cast<std::size_t>(kPage)) {
            return copied;
        }
        // The key columns stand first in a row, so its start is the key after which the next page
        // begins.
        after.assign(rows.back().begin(), rows.back().begin() + table.keyColumns);
    }
}

}  // namespace

CopyCounts copyStorage(const std::string& from, const std::string& to) {
    // The source is opened first, so a missing source file stops the copy before a target is
    // created.
    std::unique_ptr<SqlConnection> source = open(from, false);
    std::unique_ptr<SqlConnection> target = open(to, true);
    migrate(*source);
    migrate(*target);
    CopyCounts counts;
    inTransaction(*source, false, [&] {
        inTransaction(*target, true, [&] {
            // Tested inside the transaction that does the copying, before its first insert.
            if (target->query("SELECT 1 FROM players LIMIT 1").size() != 0) {
                throw StoreError("the target already holds players; copy only into an empty one");
            }
            std::array<std::int64_t*, 4> into = {&counts.players, &counts.devices, &counts.accounts,
                                                 &counts.passes};
            for (std::size_t i = 0; i < kTables.size(); ++i) {
                *into[i] = copyTable(*source, *target, kTables[i]);
            }
        });
    });
    return counts;
}

}  // namespace vantorelle::server
