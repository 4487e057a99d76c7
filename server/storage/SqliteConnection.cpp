/*
 * Runs the store's SQL on one SQLite file, passing values in and out as text. Queries and changes
 * take the same path: a statement is compiled once, cached by its text, bound, stepped to its end
 * and reset for the next use. Transaction control and scripts bypass that cache. Failures are
 * thrown as StoreError with SQLite's own message, except in rollback, which must not throw.
 */
#include "server/storage/SqliteConnection.h"

#include <sqlite3.h>

#include "server/storage/Store.h"

namespace vantorelle::server {

namespace {

// After ten seconds of waiting for a lock, SQLite gives up and the call ends in a StoreError.
constexpr int kBusyTimeoutMs = 10000;

// A cached statement in use: reset and unbound when the use ends, ready for the next one.
class Use {
public:
    explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Use() {
        // The reset also ends the read of a statement run outside a transaction. It keeps the
        // bound values, so they are cleared separately.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    sqlite3_stmt* stmt_;
};

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    // SQLite's memory statistics take one process-wide lock on every allocation, which the
    // readers of all workers would queue on. Set before SQLite starts; later it is refused.
    static const int noStatistics = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize();
    }();
    (void)noStatistics;
    // NOMUTEX drops SQLite's lock per connection, so two threads must not use one connection at
    // the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle. The message is copied first because it
        // belongs to the handle closed next.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open the SQLite database: " + message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Foreign key enforcement and the sync level are settings of the connection, not the file, so
    // each connection sets them.
    script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses to close while prepared statements remain, so they are finalized
    // first.
    for (auto& [text, stmt] : statements_) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteConnection::prepared(std::string_view sql) {
    // Each statement is parsed once per connection.
    std::string key(sql);
    if (auto found = statements_.find(key); found != statements_.end()) {
        return found->second;
    }
    sqlite3_stmt* stmt = nullptr;
    // Compiles just the first statement of the text; several go through script(). Blank text
    // succeeds with a null statement, hence the second check.
    if (sqlite3_prepare_v2(db_, key.data(), static_cast<int>(key.size()), &stmt, nullptr) !=
            SQLITE_OK ||
        !stmt) {
        sqlite3_finalize(stmt);
        fail("SQLite prepare failed");
    }
    statements_.emplace(std::move(key), stmt);
    return stmt;
}

// Reads the connection's latest error, so call it before any other SQLite call replaces that.
void SqliteConnection::fail(std::string_view what) const {
    throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

void SqliteConnection::begin(bool write) {
    script(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

void SqliteConnection::commit() {
    script("COMMIT");
}

void SqliteConnection::rollback() noexcept {
    // SQLite may already have rolled back by itself after some errors; ROLLBACK without an open
    // transaction would fail.
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

SqlRows SqliteConnection::query(std::string_view sql, const SqlParams& params) {
    sqlite3_stmt* stmt = prepared(sql);
    Use use(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text.
        if (sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                              static_cast<int>(params[i].size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            fail("SQLite bind failed");
        }
    }
    SqlRows rows;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail("SQLite statement failed");
        }
        SqlRow row;
        int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            // The text is fetched before its size, because the fetch may convert the value. NULL
            // becomes an empty string, which loadPassed() relies on.
            const auto* text = sqlite3_column_text(stmt, c);
            int size = sqlite3_column_bytes(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                             static_cast<std::size_t>(text ? size : 0));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t SqliteConnection::execute(std::string_view sql, const SqlParams& params) {
    // Meant for INSERT, UPDATE and DELETE: after a SELECT, SQLite still reports the count of the
    // last change.
    query(sql, params);
    return sqlite3_changes(db_);
}

void SqliteConnection::script(std::string_view sql) {
    std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail("SQLite script failed");
    }
}

// A JSON array of strings, every character that JSON cannot hold as itself escaped.
std::string SqliteConnection::textList(const std::vector<std::string>& values) const {
    std::string list = "[";
    for (const std::string& value : values) {
        if (list.size() > 1) {
            list += ',';
        }
        list += '"';
        for (char c : value) {
            auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                list += '\\';
                list += c;
            } else if (byte < 0x20) {
                static const char* kHex = "0123456789abcdef";
                list += "\\u00";
                list += kHex[byte >> 4];
                list += kHex[byte & 15];
            } else {
                list += c;
            }
        }
        list += '"';
    }
    list += ']';
    return list;
}

}  // namespace vantorelle::server
