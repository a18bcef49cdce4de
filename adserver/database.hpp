#pragma once
// The ad server's SQLite database: one connection shared by the request threads, used under its
// lock. A database that has no schema yet gets the schema and then the seed (the committed sample
// data) in one transaction, so a half-seeded file never exists; an existing database is used as
// it is, so what an operator changed in it survives restarts.
//
// Request values reach SQL only as bound parameters of prepared statements. `execute` is for
// fixed text written by us (the schema, the seed file, pragmas), never for anything a client sent.

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace adserver {

class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One prepared statement. Parameters are numbered from 1, columns from 0, as in SQLite.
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

    // Advances to the next row: true while there is one, false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Makes the statement ready to run again with new parameters.
    void reset();

    std::string text(int column) const;
    std::int64_t integer(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
  public:
    // The schema this code writes and reads, kept in SQLite's user_version.
    static constexpr int kSchemaVersion = 1;

    struct OpenOptions {
        std::string path;  // a file, or ":memory:"
        // Sample data run once on a database without schema. Empty is allowed only for an
        // existing database.
        std::string seedSql;
        std::string seedName = "seed";  // names the seed in error messages
        // false: the file must already exist and hold our schema (the report command).
        bool create = true;
    };

    // Throws DatabaseError when the file cannot be opened or created, or the seed fails.
    static std::unique_ptr<Database> open(const OpenOptions& options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Hold this while preparing, stepping and reading statements.
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    // Fixed SQL only (see above); may hold several statements.
    void execute(std::string_view sql);

    // True when this open created the schema and ran the seed.
    bool seeded() const { return seeded_; }

  private:
    explicit Database(sqlite3* db) : db_(db) {}
    void prepareSchema(const OpenOptions& options);

    sqlite3* db_;
    std::mutex mutex_;
    bool seeded_ = false;
};

}  // namespace adserver
