#include "adserver/postgres_database.hpp"

#include <libpq-fe.h>

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "adserver/query_values.hpp"

namespace adserver {
namespace {

// Any number, the same on every server: the advisory lock that migrations hold.
constexpr std::int64_t kMigrationLock = 7'317'420'610'013;

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::string connectionError(PGconn* conn) {
    return conn ? trimmed(PQerrorMessage(conn)) : "out of memory";
}

class PostgresStatement final : public StatementBackend {
  public:
    PostgresStatement(PGconn* conn, std::string sql) : conn_(conn), sql_(std::move(sql)) {}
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

    Step step(std::string& error) override {
        if (!result_) {
            std::vector<const char*> values;
            for (const auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
            result_ = PQexecParams(conn_, sql_.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
            const ExecStatusType status = result_ ? PQresultStatus(result_) : PGRES_FATAL_ERROR;
            if (status == PGRES_TUPLES_OK) {
                rows_ = PQntuples(result_);
            } else if (status == PGRES_COMMAND_OK) {
                rows_ = 0;
            } else {
                failed_ = result_ ? trimmed(PQresultErrorMessage(result_)) : connectionError(conn_);
            }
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
    void reset() override {
        PQclear(result_);
        result_ = nullptr;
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

    PGconn* conn_;
    std::string sql_;
    std::vector<std::optional<std::string>> params_;
    PGresult* result_ = nullptr;
    std::string failed_;
    int rows_ = 0;
    int row_ = -1;
};

void ignoreNotice(void*, const char*) {}

class PostgresDatabase final : public Database {
  public:
    explicit PostgresDatabase(PGconn* conn) : conn_(conn) {}
    ~PostgresDatabase() override { PQfinish(conn_); }

    Dialect dialect() const override { return Dialect::PostgreSQL; }

    Statement prepare(std::string_view sql) override {
        if (!usable()) return Statement("no connection to the database: " + connectionError(conn_));
        return Statement(std::make_unique<PostgresStatement>(conn_, postgresParameters(sql)));
    }

    Status execute(std::string_view sql) override {
        if (!usable())
            return Status::failure("no connection to the database: " + connectionError(conn_));
        PGresult* r = PQexec(conn_, std::string(sql).c_str());
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        std::string why = r ? trimmed(PQresultErrorMessage(r)) : connectionError(conn_);
        PQclear(r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
            return Status::success();
        return Status::failure(std::move(why));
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

  private:
    // A broken connection is opened again (once per statement); a transaction it was in is gone,
    // which the statements of that transaction then report.
    bool usable() {
        if (PQstatus(conn_) == CONNECTION_OK) return true;
        PQreset(conn_);
        return PQstatus(conn_) == CONNECTION_OK;
    }

    PGconn* conn_;
};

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
    PGconn* conn = PQconnectdb(options.path.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string why = connectionError(conn);
        PQfinish(conn);
        return Opened::failure("cannot connect to database " + redactedAddress(options.path) +
                               ": " + why);
    }
    // "relation already exists, skipping" and the like are for people at a terminal.
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    return Opened::success(std::make_unique<PostgresDatabase>(conn));
}

}  // namespace adserver
