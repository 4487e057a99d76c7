#pragma once

// Moves a server's data between storages (SQLite to PostgreSQL and back), so a move keeps
// every player's IDCode, devices, accounts, items and passes. The source is read in one
// snapshot; the target, which must hold no players, is written in one transaction.

#include <cstdint>
#include <string>

namespace vantorelle::server {

struct CopyCounts {
    std::int64_t players = 0;
    std::int64_t devices = 0;
    std::int64_t accounts = 0;
    std::int64_t passes = 0;
};

// A storage named on the command line: "postgres:CONNINFO", a postgres:// or postgresql://
// URI, or else the path of a SQLite file (created when missing). Both are migrated to this
// server's schema first. Throws StoreError (never quoting a connection string).
CopyCounts copyStorage(const std::string& from, const std::string& to);

}  // namespace vantorelle::server
