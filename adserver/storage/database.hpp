#pragma once
// The ad server's storage: one connection to SQLite (a file, or ":memory:") or to PostgreSQL
// (a "postgresql://" address, through libpq), used under its lock. Both hold the same schema
// (schema.hpp): numbered migrations that whichever server starts first applies under a lock, and
// the seed (the committed sample data) written in the same transaction as the schema of a new
// database, so a half-seeded database never exists and an existing one is used as it is: what
// an operator changed in it survives restarts.
//
// SQL is written once, with SQLite's numbered parameters ("?1"); the PostgreSQL connection reads
// them as its own ("$1"). Where the two dialects differ, the query asks dialect(). Request values
// reach SQL only as bound parameters. `execute` is for fixed text written by us (the schema, the
// seed file, transaction control), never for anything a client sent.
//
// Nothing here throws: `open` is the one place that opens, and a Statement (or `execute`) the one
// place that runs SQL; each gives back why it failed, for the caller to log or pass on.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "adserver/storage/status.hpp"
#include "engine/core/result.hpp"

namespace adserver {

enum class Dialect { SQLite, PostgreSQL };

// Whether `path` names a PostgreSQL database ("postgresql://..." or "postgres://...").
bool isPostgresAddress(std::string_view path);

// `path` as messages and logs may show it: a PostgreSQL address without its password.
std::string redactedAddress(std::string_view path);

// What ORDER BY of text needs to sort by bytes, as SQLite always does: PostgreSQL would sort by
// the database's locale otherwise, and two backends would list the same rows in other orders.
inline std::string_view bytewise(Dialect dialect) {
    return dialect == Dialect::PostgreSQL ? " COLLATE \"C\"" : "";
}

// What a backend's statement does; Statement below is the handle the queries hold.
class StatementBackend {
  public:
    enum class Step { Row, Done, Failed };
    virtual ~StatementBackend() = default;
    // Each returns an empty string, or why it failed.
    virtual std::string bindText(int index, std::string_view text) = 0;
    virtual std::string bindInteger(int index, std::int64_t value) = 0;
    virtual std::string bindNull(int index) = 0;
    virtual Step step(std::string& error) = 0;
    virtual void reset() = 0;
    virtual std::string text(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual bool isNull(int column) const = 0;
};

// One prepared statement. Parameters are numbered from 1, columns from 0, as in SQLite.
//
// The first failure (preparing, binding or stepping) stays with the statement: later binds do
// nothing and step() gives no more rows, so a chain of binds and a row loop need one check of
// ok() at their end, and error() says what went wrong first.
class Statement {
  public:
    // A statement that failed before it could be prepared.
    explicit Statement(std::string error);
    explicit Statement(std::unique_ptr<StatementBackend> backend);
    Statement(Statement&& other) noexcept = default;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    Statement& bindNull(int index);

    // Advances to the next row: true while there is one, false when the statement is done or
    // has failed (see ok()).
    bool step();
    // Runs a statement that returns no rows.
    Status run();
    // Makes the statement ready to run again with new parameters; a failure stays.
    void reset();

    std::string text(int column) const;      // "" for NULL
    std::int64_t integer(int column) const;  // 0 for NULL
    bool isNull(int column) const;

    bool ok() const { return error_.empty(); }
    // What failed first; empty while nothing has.
    const std::string& error() const { return error_; }

  private:
    void fail(std::string why);

    std::unique_ptr<StatementBackend> backend_;
    std::string error_;
};

class Database {
  public:
    // The schema this code writes and reads (schema.hpp).
    static constexpr std::int64_t kSchemaVersion = 4;

    struct OpenOptions {
        std::string path;  // a file, ":memory:", or a "postgresql://" address
        // Sample data run once on a database without schema. Empty is allowed only for an
        // existing database.
        std::string seedSql = {};
        std::string seedName = "seed";  // names the seed in error messages
        // false: the database must already hold our schema (the report command, a second
        // connection of a running server); nothing is created or migrated.
        bool create = true;
    };

    // The open database, or why it cannot be opened or created, or the seed failed.
    static engine::Result<std::unique_ptr<Database>> open(const OpenOptions& options);
    virtual ~Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Hold this while preparing, stepping and reading statements.
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    virtual Dialect dialect() const = 0;
    virtual Statement prepare(std::string_view sql) = 0;
    // Fixed SQL only (see above); may hold several statements.
    virtual Status execute(std::string_view sql) = 0;

    // True when this open created the schema and ran the seed.
    bool seeded() const { return seeded_; }

    // How long one statement may take, waiting for the database included (for PostgreSQL also
    // opening a broken connection again); past it the statement fails. Opening and migrating
    // take what they need; a serving server sets a short limit, so a database that has stopped
    // answering costs a request this long at most.
    virtual void setTimeLimit(std::chrono::milliseconds limit) = 0;
    // Whether the last statement failed because the database did not answer in time, could not
    // be reached or was locked by another process: a passing state (answered 503), unlike a
    // statement's own error.
    bool unavailable() const { return unavailable_; }

    // What the schema code needs of a backend (schema.cpp), with the lock held.
    // Begins the transaction that migrations run in, once no other server migrates.
    virtual Status beginMigration() = 0;
    // The schema version the database holds: 0 for none yet.
    virtual engine::Result<std::int64_t> schemaVersion() = 0;
    virtual Status setSchemaVersion(std::int64_t version) = 0;
    // How many tables the database holds.
    virtual engine::Result<std::int64_t> tableCount() = 0;

  protected:
    Database() = default;
    void markSeeded() { seeded_ = true; }
    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
    // The integer in the first column of the first row of `sql` (0 for no row).
    engine::Result<std::int64_t> single(std::string_view sql);

  private:
    friend Status prepareSchema(Database& db, const OpenOptions& options);
    std::mutex mutex_;
    bool seeded_ = false;
    std::atomic<bool> unavailable_{false};
};

}  // namespace adserver
