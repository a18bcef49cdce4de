/*
 * Holds the part of the storage that both database backends share. Database::open picks the
 * backend by the form of the address and prepares the schema before handing the connection out.
 * Statement forwards binds, steps and column reads to its backend and keeps the first error, which
 * turns the later binds and steps into no-ops.
 */
#include "adserver/storage/database.hpp"

#include <utility>

#include "adserver/storage/postgres_database.hpp"
#include "adserver/storage/schema.hpp"
#include "adserver/storage/sqlite_database.hpp"

namespace adserver {

// The prefix test is case-sensitive, and whatever does not match, such as "ads.db" or ":memory:",
// is opened as SQLite.
bool isPostgresAddress(std::string_view path) {
    return path.starts_with("postgresql://") || path.starts_with("postgres://");
}

Statement::Statement(std::string error) : error_(std::move(error)) {}

Statement::Statement(std::unique_ptr<StatementBackend> backend) : backend_(std::move(backend)) {}

void Statement::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
}

Statement& Statement::bind(int index, std::string_view text) {
    // A statement built from an error has no backend, so this check also guards the null pointer;
    // it relies on that error not being empty.
    if (ok()) fail(backend_->bindText(index, text));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (ok()) fail(backend_->bindInteger(index, value));
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (ok()) fail(backend_->bindNull(index));
    return *this;
}

bool Statement::step() {
    if (!ok()) return false;
    std::string why;
    switch (backend_->step(why)) {
        case StatementBackend::Step::Row:
            return true;
        case StatementBackend::Step::Done:
            return false;
        case StatementBackend::Step::Failed:
            fail("statement failed: " + why);
            return false;
    }
    return false;
}

Status Statement::run() {
    // Rows, if the statement yields any, are stepped over and dropped.
    while (step()) {
    }
    return ok() ? Status::success() : Status::failure(error_);
}

void Statement::reset() {
    if (backend_) backend_->reset();  // never prepared: the failure stays in error_
}

std::string Statement::text(int column) const {
    return backend_ ? backend_->text(column) : std::string();
}

std::int64_t Statement::integer(int column) const {
    return backend_ ? backend_->integer(column) : 0;
}

bool Statement::isNull(int column) const {
    return !backend_ || backend_->isNull(column);
}

engine::Result<std::unique_ptr<Database>> Database::open(const OpenOptions& options) {
    using Opened = engine::Result<std::unique_ptr<Database>>;
    auto connected = isPostgresAddress(options.path) ? openPostgres(options) : openSqlite(options);
    if (!connected.ok()) return connected;
    std::unique_ptr<Database> db = std::move(connected.value());
    // On failure db goes out of scope here, so the caller never gets a connection without a ready
    // schema.
    if (Status s = prepareSchema(*db, options); !s.ok()) return Opened::failure(s.error());
    return Opened::success(std::move(db));
}

engine::Result<std::int64_t> Database::single(std::string_view sql) {
    Statement st = prepare(sql);
    std::int64_t value = 0;
    // No row leaves value at 0 and still counts as success; only a failed statement gives an
    // error.
    if (st.step()) value = st.integer(0);
    if (!st.ok()) return engine::Result<std::int64_t>::failure(st.error());
    return engine::Result<std::int64_t>::success(value);
}

}  // namespace adserver
