#pragma once
// The PostgreSQL connection (database.hpp), through libpq: one connection, its statements sent
// with their parameters apart from the text (PQsendQueryParams), so no value is ever spliced into SQL.
// A connection that broke (the database restarted) is opened again before the next statement,
// and every statement has a time limit (database.hpp): a database that stops answering costs a
// statement that long, and the ones after it nothing until a new connection answers.

#include <memory>
#include <string>
#include <string_view>

#include "adserver/storage/database.hpp"
#include "engine/core/result.hpp"

namespace adserver {

// Connects to `options.path` (a libpq connection URI); the schema is not looked at yet.
engine::Result<std::unique_ptr<Database>> openPostgres(const Database::OpenOptions& options);

// `sql` with SQLite's numbered parameters ("?1") written as PostgreSQL's ("$1"); question marks
// inside quoted text, quoted names and comments are left alone.
std::string postgresParameters(std::string_view sql);

}  // namespace adserver
