#pragma once
// The ad server's schema: numbered migrations, the same tables and columns on SQLite and on
// PostgreSQL (only the column types that the two spell differently differ). A database is brought
// to the current version when a server opens it, inside one transaction taken under a lock that
// only one server holds at a time (SQLite's write lock, PostgreSQL's advisory lock), so servers
// that start together against a new database neither race nor seed it twice: the first creates
// the schema and runs the seed, the others wait and then find the current version. The seed runs
// only into a database that had no schema at all.

#include "adserver/storage/database.hpp"
#include "adserver/storage/status.hpp"

namespace adserver {

// Checks, migrates or creates and seeds, as `options` asks (database.hpp). Takes the lock.
Status prepareSchema(Database& db, const Database::OpenOptions& options);

}  // namespace adserver
