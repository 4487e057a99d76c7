#include "server/storage/PostgresConnection.h"

#include <libpq-fe.h>

#include <chrono>
#include <memory>

#include "server/storage/Store.h"

namespace vantorelle::server {

struct PostgresConnection::Result {
    std::unique_ptr<PGresult, decltype(&PQclear)> handle{nullptr, &PQclear};
};

namespace {

// The primary message and SQLSTATE only: the detail lines can quote row values (an IDCode).
std::string describe(const PGresult* result, pg_conn* conn) {
    if (result) {
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (primary) {
            return std::string(primary) + (state ? std::string(" (") + state + ")" : "");
        }
    }
    return PQstatus(conn) == CONNECTION_OK ? "statement failed" : "connection lost";
}

void ignoreNotice(void*, const char*) {}

constexpr auto kAwakeWait = std::chrono::microseconds(200);

}  // namespace

std::string numberPlaceholders(std::string_view sql) {
    std::string out;
    int next = 1;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

PostgresConnection::PostgresConnection(const std::string& conninfo) {
    // libpq's parse errors quote the string, which may hold a password: check it first and say
    // only that it is malformed.
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &parseError);
    PQfreemem(parseError);
    if (!options) {
        throw StoreError("the PostgreSQL connection string is malformed");
    }
    PQconninfoFree(options);
    conn_ = PQconnectdb(conninfo.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
            message.pop_back();
        }
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("cannot connect to PostgreSQL: " + message);
    }
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
}

PostgresConnection::~PostgresConnection() {
    PQfinish(conn_);
}

PostgresConnection::Result PostgresConnection::run(std::string_view sql, const SqlParams& params,
                                                   bool awake) {
    // A statement outside a transaction may reconnect first; inside one the transaction is
    // gone with the connection, and the statement must fail.
    if (!inTransaction_) {
        reconnectIfLost();
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    for (const std::string& param : params) {
        values.push_back(param.c_str());
        lengths.push_back(static_cast<int>(param.size()));
    }
    // Each statement is parsed and planned once per connection, then only executed.
    std::string key(sql);
    auto found = prepared_.find(key);
    if (found == prepared_.end()) {
        std::string name = "s" + std::to_string(prepared_.size());
        std::unique_ptr<PGresult, decltype(&PQclear)> made(
            PQprepare(conn_, name.c_str(), numberPlaceholders(sql).c_str(),
                      static_cast<int>(params.size()), nullptr),
            &PQclear);
        if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
            throw StoreError("PostgreSQL: " + describe(made.get(), conn_));
        }
        found = prepared_.emplace(std::move(key), std::move(name)).first;
    }
    Result result;
    result.handle.reset(exchange(found->second, values, lengths, awake));
    ExecStatusType status = PQresultStatus(result.handle.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw StoreError("PostgreSQL: " + describe(result.handle.get(), conn_));
    }
    return result;
}

// PQexecPrepared. With `awake` the answer is first waited for awake for a moment: a read
// mostly comes within that, and the thread is not put to sleep and woken again for it. Writes
// (which wait for locks and commits) sleep at once: many threads spinning on them would take
// the cores from the database itself.
PGresult* PostgresConnection::exchange(const std::string& name,
                                       const std::vector<const char*>& values,
                                       const std::vector<int>& lengths, bool awake) {
    if (!PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                             lengths.data(), nullptr, 0)) {
        return nullptr;
    }
    auto until = std::chrono::steady_clock::now() + kAwakeWait;
    while (awake && PQisBusy(conn_) && PQconsumeInput(conn_) &&
           std::chrono::steady_clock::now() < until) {
    }
    PGresult* kept = nullptr;
    while (PGresult* next = PQgetResult(conn_)) {
        ExecStatusType status = PQresultStatus(next);
        bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR && !failed) {
            PQclear(next);  // the first failure is the one to report
            continue;
        }
        PQclear(kept);
        kept = next;
    }
    return kept;
}

void PostgresConnection::reconnectIfLost() {
    if (PQstatus(conn_) != CONNECTION_OK) {
        prepared_.clear();  // they went with the old session
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) {
            throw StoreError("PostgreSQL: connection lost");
        }
    }
}

void PostgresConnection::begin(bool write) {
    // Writes lock the rows they change; a read sees one snapshot across its statements.
    run(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {});
    inTransaction_ = true;
}

void PostgresConnection::commit() {
    run("COMMIT", {});
    inTransaction_ = false;
}

void PostgresConnection::rollback() noexcept {
    inTransaction_ = false;
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        PQclear(PQexec(conn_, "ROLLBACK"));
    }
}

SqlRows PostgresConnection::query(std::string_view sql, const SqlParams& params) {
    Result result = run(sql, params, !inTransaction_);
    const PGresult* res = result.handle.get();
    SqlRows rows;
    int count = PQntuples(res);
    int columns = PQnfields(res);
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        SqlRow row;
        for (int c = 0; c < columns; ++c) {
            row.emplace_back(PQgetvalue(res, r, c),
                             static_cast<std::size_t>(PQgetlength(res, r, c)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t PostgresConnection::execute(std::string_view sql, const SqlParams& params) {
    Result result = run(sql, params, !inTransaction_);
    const char* tuples = PQcmdTuples(result.handle.get());
    return tuples && *tuples ? std::stoll(tuples) : 0;
}

// An array literal of quoted elements: inside the quotes only '"' and '\\' need escaping.
std::string PostgresConnection::textList(const std::vector<std::string>& values) const {
    std::string list = "{";
    for (const std::string& value : values) {
        if (list.size() > 1) {
            list += ',';
        }
        list += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') {
                list += '\\';
            }
            list += c;
        }
        list += '"';
    }
    list += '}';
    return list;
}

void PostgresConnection::script(std::string_view sql) {
    std::string text(sql);
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn_, text.c_str()), &PQclear);
    ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw StoreError("PostgreSQL: " + describe(result.get(), conn_));
    }
}

}  // namespace vantorelle::server
