#include "adserver/storage/sqlite_database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace adserver {
namespace {

std::string sqliteError(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// A database another process holds locked past the busy timeout: passing, not the statement's
// fault.
bool lockedOut(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

class SqliteStatement final : public StatementBackend {
  public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::function<void(bool)> unavailable)
        : db_(db), stmt_(stmt), unavailable_(std::move(unavailable)) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    std::string bindText(int index, std::string_view text) override {
        return check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT));
    }
    std::string bindInteger(int index, std::int64_t value) override {
        return check(sqlite3_bind_int64(stmt_, index, value));
    }
    std::string bindNull(int index) override { return check(sqlite3_bind_null(stmt_, index)); }

    Step step(std::string& error) override {
        const int rc = sqlite3_step(stmt_);
        unavailable_(lockedOut(rc));
        switch (rc) {
            case SQLITE_ROW:
                return Step::Row;
            case SQLITE_DONE:
                return Step::Done;
            default:
                error = sqliteError(db_);
                return Step::Failed;
        }
    }
    void reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::string text(int column) const override {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const override {
        return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
    }

  private:
    std::string check(int rc) const {
        return rc == SQLITE_OK ? std::string() : "cannot bind parameter: " + sqliteError(db_);
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::function<void(bool)> unavailable_;
};

class SqliteDatabase final : public Database {
  public:
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    ~SqliteDatabase() override { sqlite3_close(db_); }

    Dialect dialect() const override { return Dialect::SQLite; }

    Statement prepare(std::string_view sql) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(stmt);
            return Statement("cannot prepare statement: " + sqliteError(db_));
        }
        return Statement(std::make_unique<SqliteStatement>(
            db_, stmt, [this](bool unavailable) { setUnavailable(unavailable); }));
    }

    Status execute(std::string_view sql) override {
        std::string text(sql);
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
        setUnavailable(lockedOut(rc));
        if (rc != SQLITE_OK) {
            std::string why = message ? message : sqliteError(db_);
            sqlite3_free(message);
            return Status::failure(std::move(why));
        }
        return Status::success();
    }

    // Another process's write lock is waited for this long.
    void setTimeLimit(std::chrono::milliseconds limit) override {
        sqlite3_busy_timeout(db_, int(std::min<long long>(limit.count(), 1 << 30)));
    }

    // The write lock: a second process that migrates waits here (busy timeout) until the first
    // has committed, then finds the current version.
    Status beginMigration() override { return execute("BEGIN IMMEDIATE;"); }

    engine::Result<std::int64_t> schemaVersion() override { return single("PRAGMA user_version;"); }
    Status setSchemaVersion(std::int64_t version) override {
        return execute("PRAGMA user_version = " + std::to_string(version) + ";");
    }
    engine::Result<std::int64_t> tableCount() override {
        return single("SELECT count(*) FROM sqlite_schema WHERE type = 'table';");
    }

  private:
    sqlite3* db_;
};

}  // namespace

engine::Result<std::unique_ptr<Database>> openSqlite(const Database::OpenOptions& options) {
    using Opened = engine::Result<std::unique_ptr<Database>>;
    sqlite3* raw = nullptr;
    // Our own mutex serialises the connection, so SQLite's per-connection mutex is not needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (options.create) flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(options.path.c_str(), &raw, flags, nullptr) != SQLITE_OK) {
        std::string why = sqliteError(raw);
        sqlite3_close(raw);
        return Opened::failure("cannot open database " + options.path + ": " + why);
    }
    auto db = std::make_unique<SqliteDatabase>(raw);
    sqlite3_extended_result_codes(raw, 1);
    // Another process may be writing (the report command reads while a server writes, servers
    // share a file): wait for it instead of failing at once.
    sqlite3_busy_timeout(raw, 5000);
    if (Status s = db->execute("PRAGMA foreign_keys = ON;"); !s.ok())
        return Opened::failure(s.error());
    // WAL lets readers and one writer work at once. (A memory database ignores it.) It must be
    // set outside a transaction, so before the schema is looked at.
    // Switching needs the file to itself for a moment, and SQLite does not wait for that: a
    // server that starts beside another one that is switching tries again.
    if (options.create) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const Status s = db->execute("PRAGMA journal_mode = WAL;");
            if (s.ok()) break;
            if (std::chrono::steady_clock::now() > giveUp ||
                (sqlite3_errcode(raw) & 0xFF) != SQLITE_BUSY)
                return Opened::failure("database " + options.path + ": " + s.error());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return Opened::success(std::move(db));
}

}  // namespace adserver
