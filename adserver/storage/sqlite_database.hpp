#pragma once
// The SQLite connection (database.hpp): a file, or ":memory:" for a fresh copy each open. Files
// are in WAL mode, so the report command reads while servers write, and servers in several
// processes may share one file: each write waits for the others briefly instead of failing.

#include <memory>

#include "adserver/storage/database.hpp"
#include "engine/core/result.hpp"

namespace adserver {

// Opens the file (creating it when `options.create`); the schema is not looked at yet.
engine::Result<std::unique_ptr<Database>> openSqlite(const Database::OpenOptions& options);

}  // namespace adserver
