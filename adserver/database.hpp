#pragma once
// The ad server's SQLite database: one connection shared by the request threads, used under its
// lock. A database that has no schema yet gets the schema and then the seed (the committed sample
// data) in one transaction, so a half-seeded file never exists; an existing database is used as
// it is, so what an operator changed in it survives restarts.
//
// Request values reach SQL only as bound parameters of prepared statements. `execute` is for
// fixed text written by us (the schema, the seed file, pragmas), never for anything a client sent.
//
// Nothing here throws: `open` is the one place that opens, and a Statement (or `execute`) the one
// place that runs SQL; each gives back why it failed, for the caller to log or pass on.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "adserver/status.hpp"
#include "engine/core/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace adserver {

// One prepared statement. Parameters are numbered from 1, columns from 0, as in SQLite.
//
// The first failure (preparing, binding or stepping) stays with the statement: later binds do
// nothing and step() gives no more rows, so a chain of binds and a row loop need one check of
// ok() at their end, and error() says what went wrong first.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);

    // Advances to the next row: true while there is one, false when the statement is done or
    // has failed (see ok()).
    bool step();
    // Runs a statement that returns no rows.
    Status run();
    // Makes the statement ready to run again with new parameters; a failure stays.
    void reset();

    std::string text(int column) const;
    std::int64_t integer(int column) const;

    bool ok() const { return error_.empty(); }
    // What failed first; empty while nothing has.
    const std::string& error() const { return error_; }

  private:
    void fail(std::string why);

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
};

class Database {
  public:
    // The schema this code writes and reads, kept in SQLite's user_version.
    static constexpr int kSchemaVersion = 2;

    struct OpenOptions {
        std::string path;  // a file, or ":memory:"
        // Sample data run once on a database without schema. Empty is allowed only for an
        // existing database.
        std::string seedSql = {};
        std::string seedName = "seed";  // names the seed in error messages
        // false: the file must already exist and hold our schema (the report command).
        bool create = true;
    };

    // The open database, or why the file cannot be opened or created, or the seed failed.
    static engine::Result<std::unique_ptr<Database>> open(const OpenOptions& options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Hold this while preparing, stepping and reading statements.
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    // Fixed SQL only (see above); may hold several statements.
    Status execute(std::string_view sql);

    // True when this open created the schema and ran the seed.
    bool seeded() const { return seeded_; }

  private:
    explicit Database(sqlite3* db) : db_(db) {}
    Status prepareSchema(const OpenOptions& options);
    Status writeSchemaAndSeed(const OpenOptions& options);
    Status migrate(std::int64_t from);

    sqlite3* db_;
    std::mutex mutex_;
    bool seeded_ = false;
};

}  // namespace adserver
