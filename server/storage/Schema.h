#pragma once

#include "server/storage/SqlConnection.h"

namespace vantorelle::server {

// The schema version this server writes.
int latestSchemaVersion();

// Brings the database to the latest schema, one recorded step at a time, in one transaction;
// safe when several processes start at once. Throws StoreError for a database whose schema is
// newer than this server knows. Returns the version reached.
int migrate(SqlConnection& connection);

}  // namespace vantorelle::server
