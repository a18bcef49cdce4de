#include "adserver/storage/postgres_database.hpp"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "adserver/base/query_values.hpp"

namespace adserver {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Any number, the same on every server: the advisory lock that migrations hold.
constexpr std::int64_t kMigrationLock = 7'317'420'610'013;
// What opening and migrating may take (a second server waits for the first one's migrations).
constexpr milliseconds kOpeningLimit{60000};
// After the database failed to answer, how long statements fail at once before the connection
// is tried again: a database that has stopped answering costs one request the time limit, not
// every request in turn.
constexpr milliseconds kRetryAfter{250};

// libpq's messages run over several lines ("...failed: Connection refused\n\tIs the server
// running..."): a log entry is one line.
std::string oneLine(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string connectionError(PGconn* conn) {
    return conn ? oneLine(PQerrorMessage(conn)) : "out of memory";
}

// Waits until the socket can be read (or written) or the deadline passes.
bool ready(int socket, bool forWriting, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{socket, short(forWriting ? POLLOUT : POLLIN), 0};
        const int n = ::poll(&p, 1, int(std::min<long long>(left.count(), 1 << 30)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

// A new connection within `limit`, or null with the reason in `why`.
PGconn* connectWithin(const std::string& address, milliseconds limit, std::string& why) {
    const auto deadline = Clock::now() + limit;
    PGconn* conn = PQconnectStart(address.c_str());
    if (!conn || PQstatus(conn) == CONNECTION_BAD) {
        why = connectionError(conn);
        PQfinish(conn);
        return nullptr;
    }
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) {
            why = connectionError(conn);
            PQfinish(conn);
            return nullptr;
        }
        if (!ready(PQsocket(conn), state == PGRES_POLLING_WRITING, deadline)) {
            why = "no answer within " + std::to_string(limit.count()) + " ms";
            PQfinish(conn);
            return nullptr;
        }
        state = PQconnectPoll(conn);
    }
    return conn;
}

void ignoreNotice(void*, const char*) {}

class PostgresDatabase;

// A statement's results, or why there are none.
struct Outcome {
    PGresult* result = nullptr;
    std::string error;
};

class PostgresStatement final : public StatementBackend {
  public:
    PostgresStatement(PostgresDatabase& db, std::string sql) : db_(db), sql_(std::move(sql)) {}
    ~PostgresStatement() override { PQclear(result_); }
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    std::string bindText(int index, std::string_view text) override {
        // The routes refuse such values first; this keeps a NUL from cutting a value short.
        if (!isStorableText(text))
            return "cannot bind parameter " + std::to_string(index) +
                   ": text with a NUL byte or not UTF-8";
        return set(index, std::string(text));
    }
    std::string bindInteger(int index, std::int64_t value) override {
        return set(index, std::to_string(value));
    }
    std::string bindNull(int index) override { return set(index, std::nullopt); }

    Step step(std::string& error) override;
    void reset() override {
        PQclear(result_);
        result_ = nullptr;
        ran_ = false;
        failed_.clear();
        params_.clear();
        rows_ = 0;
        row_ = -1;
    }
    std::string text(int column) const override {
        if (!onRow(column)) return "";
        return std::string(PQgetvalue(result_, row_, column),
                           static_cast<std::size_t>(PQgetlength(result_, row_, column)));
    }
    std::int64_t integer(int column) const override {
        if (!onRow(column)) return 0;
        const char* p = PQgetvalue(result_, row_, column);
        const char* end = p + PQgetlength(result_, row_, column);
        std::int64_t value = 0;
        std::from_chars(p, end, value);
        return value;
    }
    bool isNull(int column) const override {
        return !onRow(column) || PQgetisnull(result_, row_, column);
    }

  private:
    std::string set(int index, std::optional<std::string> value) {
        if (index < 1 || index > 65535)
            return "parameter " + std::to_string(index) + " out of range";
        if (params_.size() < std::size_t(index)) params_.resize(std::size_t(index));
        params_[std::size_t(index - 1)] = std::move(value);
        return "";
    }
    bool onRow(int column) const {
        return result_ && row_ >= 0 && row_ < rows_ && column >= 0 && column < PQnfields(result_) &&
               !PQgetisnull(result_, row_, column);
    }

    PostgresDatabase& db_;
    std::string sql_;
    std::vector<std::optional<std::string>> params_;
    PGresult* result_ = nullptr;
    bool ran_ = false;
    std::string failed_;
    int rows_ = 0;
    int row_ = -1;
};

class PostgresDatabase final : public Database {
  public:
    PostgresDatabase(std::string address, PGconn* conn)
        : address_(std::move(address)), conn_(conn) {
        prepareConnection();
    }
    ~PostgresDatabase() override { PQfinish(conn_); }

    Dialect dialect() const override { return Dialect::PostgreSQL; }

    Statement prepare(std::string_view sql) override {
        return Statement(std::make_unique<PostgresStatement>(*this, postgresParameters(sql)));
    }

    Status execute(std::string_view sql) override {
        Outcome out = run(std::string(sql), nullptr);
        PQclear(out.result);
        return out.error.empty() ? Status::success() : Status::failure(std::move(out.error));
    }

    void setTimeLimit(milliseconds limit) override {
        limit_ = limit;
        if (conn_) (void)execute(statementTimeout());
    }

    // The transaction holds the advisory lock until it ends: a second server waits here until
    // the first has committed its migrations (and the seed).
    Status beginMigration() override {
        return execute("BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) +
                       ");");
    }

    engine::Result<std::int64_t> schemaVersion() override {
        auto exists = single(
            "SELECT count(*) FROM pg_catalog.pg_tables "
            "WHERE schemaname = current_schema() AND tablename = 'schema_version';");
        if (!exists.ok() || exists.value() == 0) return exists;
        return single("SELECT coalesce(max(version), 0) FROM schema_version;");
    }
    Status setSchemaVersion(std::int64_t version) override {
        return execute(
            "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);"
            "DELETE FROM schema_version;"
            "INSERT INTO schema_version (version) VALUES (" +
            std::to_string(version) + ");");
    }
    engine::Result<std::int64_t> tableCount() override {
        return single(
            "SELECT count(*) FROM pg_catalog.pg_tables "
            "WHERE schemaname = current_schema();");
    }

    // Sends `sql` (with `values` as its parameters, or as text that may hold several
    // statements) and waits for its results within the time limit: the last result, or the
    // first failure. A database that does not answer in time loses this connection: what it
    // was doing is rolled back when it notices, and the next statement opens another.
    Outcome run(const std::string& sql, const std::vector<const char*>* values) {
        Outcome out;
        if (!usable(out.error)) {
            setUnavailable(true);
            return out;
        }
        const auto deadline = Clock::now() + limit_;
        const int sent = values ? PQsendQueryParams(conn_, sql.c_str(), int(values->size()),
                                                    nullptr, values->data(), nullptr, nullptr, 0)
                                : PQsendQuery(conn_, sql.c_str());
        if (!sent) return broken(out);
        for (int flushed; (flushed = PQflush(conn_)) != 0;) {
            if (flushed < 0) return broken(out);
            if (!ready(PQsocket(conn_), true, deadline)) return timedOut(out);
        }
        std::string failure;
        for (;;) {
            while (PQisBusy(conn_)) {
                if (!ready(PQsocket(conn_), false, deadline)) {
                    PQclear(out.result);
                    out.result = nullptr;
                    return timedOut(out);
                }
                if (!PQconsumeInput(conn_)) {
                    PQclear(out.result);
                    out.result = nullptr;
                    return broken(out);
                }
            }
            PGresult* r = PQgetResult(conn_);
            if (!r) break;
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
                status != PGRES_EMPTY_QUERY && failure.empty())
                failure = oneLine(PQresultErrorMessage(r));
            PQclear(out.result);
            out.result = r;
        }
        if (PQstatus(conn_) != CONNECTION_OK) {
            PQclear(out.result);
            out.result = nullptr;
            return broken(out);
        }
        setUnavailable(false);
        if (!failure.empty()) {
            PQclear(out.result);
            out.result = nullptr;
            out.error = std::move(failure);
        }
        return out;
    }

  private:
    std::string statementTimeout() const {
        return "SET statement_timeout = " + std::to_string(limit_.count()) + ";";
    }

    // Non-blocking from here on, so no send can outlast the time limit either.
    void prepareConnection() {
        // "relation already exists, skipping" and the like are for people at a terminal.
        PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
        PQsetnonblocking(conn_, 1);
    }

    // A connection to send on: the one we have, or a new one when it broke, unless the last
    // attempt failed a moment ago.
    bool usable(std::string& why) {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
        if (Clock::now() < retryAt_) {
            why = "the database is unavailable: " + lastFailure_;
            return false;
        }
        PQfinish(conn_);
        conn_ = connectWithin(address_, limit_, lastFailure_);
        if (!conn_) {
            retryAt_ = Clock::now() + kRetryAfter;
            why = "cannot reach the database: " + lastFailure_;
            return false;
        }
        prepareConnection();
        // The server's own limit too, for what waits inside it (a lock, a slow plan).
        Outcome set = run(statementTimeout(), nullptr);
        PQclear(set.result);
        if (!set.error.empty()) {
            why = set.error;
            return false;
        }
        return true;
    }

    Outcome& timedOut(Outcome& out) {
        lastFailure_ = "no answer within " + std::to_string(limit_.count()) + " ms";
        out.error = "the database did not answer within " + std::to_string(limit_.count()) + " ms";
        return dropConnection(out);
    }
    Outcome& broken(Outcome& out) {
        lastFailure_ = connectionError(conn_);
        out.error = "the connection to the database broke: " + lastFailure_;
        return dropConnection(out);
    }
    Outcome& dropConnection(Outcome& out) {
        PQfinish(conn_);
        conn_ = nullptr;
        retryAt_ = Clock::now() + kRetryAfter;
        setUnavailable(true);
        return out;
    }

    const std::string address_;
    PGconn* conn_;
    milliseconds limit_ = kOpeningLimit;
    Clock::time_point retryAt_{};
    std::string lastFailure_;
};

StatementBackend::Step PostgresStatement::step(std::string& error) {
    if (!ran_) {
        ran_ = true;
        std::vector<const char*> values;
        for (const auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
        Outcome out = db_.run(sql_, &values);
        result_ = out.result;
        failed_ = std::move(out.error);
        rows_ = result_ && PQresultStatus(result_) == PGRES_TUPLES_OK ? PQntuples(result_) : 0;
        row_ = -1;
    }
    if (!failed_.empty()) {
        error = failed_;
        return Step::Failed;
    }
    if (row_ + 1 >= rows_) {
        row_ = rows_;
        return Step::Done;
    }
    ++row_;
    return Step::Row;
}

}  // namespace

std::string postgresParameters(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            out += '$';
        } else {
            out += c;
        }
    }
    return out;
}

std::string redactedAddress(std::string_view address) {
    // postgresql://user:password@host...: the password sits between the first ':' after the
    // scheme and the '@'.
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return std::string(address);
    const std::size_t at = address.find('@', scheme + 3);
    const std::size_t colon = address.find(':', scheme + 3);
    std::string out(address);
    if (at != std::string_view::npos && colon != std::string_view::npos && colon < at)
        out.replace(colon + 1, at - colon - 1, "***");
    if (const std::size_t pw = out.find("password="); pw != std::string::npos) {
        const std::size_t end = out.find('&', pw);
        out.replace(pw + 9, (end == std::string::npos ? out.size() : end) - pw - 9, "***");
    }
    return out;
}

engine::Result<std::unique_ptr<Database>> openPostgres(const Database::OpenOptions& options) {
    using Opened = engine::Result<std::unique_ptr<Database>>;
    std::string why;
    PGconn* conn = connectWithin(options.path, kOpeningLimit, why);
    if (!conn)
        return Opened::failure("cannot connect to database " + redactedAddress(options.path) +
                               ": " + why);
    return Opened::success(std::make_unique<PostgresDatabase>(options.path, conn));
}

}  // namespace adserver
