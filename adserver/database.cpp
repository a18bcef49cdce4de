/*
 * Turns a database path into a ready connection and wraps SQLite's C calls so that failures come
 * back as values. Opening sets the connection's options first, then reads user_version to choose
 * between using the file as it is, migrating it, filling an empty one or refusing it. Statements
 * borrow the connection's handle, so they must be destroyed before the Database. Schema work holds
 * the connection's mutex throughout, while execute and prepare take no lock themselves and leave
 * that to their caller.
 */
#include "adserver/database.hpp"

#include <sqlite3.h>

#include <utility>

namespace adserver {
namespace {

// Lists (waterfalls, gaps, categories, targeting) are child tables with an explicit order, so the
// campaign filter can be a query and the documents keep the order the seed gives.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE apps (
    id                 INTEGER PRIMARY KEY,
    codigo             TEXT NOT NULL,            -- placement ids begin with it
    nombre             TEXT NOT NULL,
    version            TEXT NOT NULL,            -- current release; every release gets the same answer
    plataforma         TEXT NOT NULL DEFAULT 'Android',
    tiempo_entre_inter INTEGER NOT NULL DEFAULT 60
);
CREATE TABLE app_tiempos (
    app_id   INTEGER NOT NULL REFERENCES apps(id),
    orden    INTEGER NOT NULL,
    segundos INTEGER NOT NULL,
    PRIMARY KEY (app_id, orden)
);
CREATE TABLE app_categorias (
    app_id    INTEGER NOT NULL REFERENCES apps(id),
    orden     INTEGER NOT NULL,
    categoria TEXT NOT NULL,
    PRIMARY KEY (app_id, orden)
);
CREATE TABLE ubicaciones (
    app_id          INTEGER NOT NULL REFERENCES apps(id),
    tipo            TEXT NOT NULL CHECK (tipo IN ('banner', 'interstitial', 'incentivado', 'nativo')),
    numero          INTEGER NOT NULL CHECK (numero >= 1),   -- counted from 1 within its kind
    ancho           INTEGER NOT NULL CHECK (ancho >= 0),
    alto            INTEGER NOT NULL CHECK (alto >= 0),
    descripcion     TEXT NOT NULL DEFAULT '',
    ignorar_tiempos INTEGER NOT NULL DEFAULT 0 CHECK (ignorar_tiempos IN (0, 1)),
    PRIMARY KEY (app_id, tipo, numero)
);
CREATE TABLE ubicacion_redes (
    app_id INTEGER NOT NULL,
    tipo   TEXT NOT NULL,
    numero INTEGER NOT NULL,
    orden  INTEGER NOT NULL,
    red    TEXT NOT NULL,
    PRIMARY KEY (app_id, tipo, numero, orden),
    FOREIGN KEY (app_id, tipo, numero) REFERENCES ubicaciones(app_id, tipo, numero)
);
CREATE TABLE campanyas (
    id     TEXT PRIMARY KEY,
    id_app INTEGER NOT NULL,                     -- the promoted app
    nombre TEXT NOT NULL,
    activa INTEGER NOT NULL DEFAULT 1 CHECK (activa IN (0, 1))
);
-- No rows for a campaign in one of these three tables means no restriction of that kind.
CREATE TABLE campanya_paises (
    campanya TEXT NOT NULL REFERENCES campanyas(id),
    pais     TEXT NOT NULL,                      -- upper case, e.g. 'ES'
    PRIMARY KEY (campanya, pais)
);
CREATE TABLE campanya_idiomas (
    campanya TEXT NOT NULL REFERENCES campanyas(id),
    idioma   TEXT NOT NULL,                      -- lower case, e.g. 'es'
    PRIMARY KEY (campanya, idioma)
);
CREATE TABLE campanya_categorias (
    campanya  TEXT NOT NULL REFERENCES campanyas(id),
    categoria TEXT NOT NULL,                     -- lower case
    PRIMARY KEY (campanya, categoria)
);
CREATE TABLE recursos (
    id         TEXT PRIMARY KEY,
    campanya   TEXT NOT NULL REFERENCES campanyas(id),
    orden      INTEGER NOT NULL,
    -- '/path' is a page of this server's static folder; 'http...' is used as written; anything
    -- else is the file name of a page packaged with the app.
    url        TEXT NOT NULL,
    tipo       TEXT NOT NULL CHECK (tipo IN ('Banner', 'Interstitial', 'Nativo', 'Incentivado')),
    plataforma TEXT NOT NULL
);
CREATE TABLE eventos (
    id             INTEGER PRIMARY KEY,
    recibido_ms    INTEGER NOT NULL,             -- milliseconds since 1970-01-01 UTC
    evento         TEXT NOT NULL,
    id_campanya    TEXT NOT NULL,
    id_recurso     TEXT NOT NULL,
    app_origen     TEXT,
    version_app    TEXT,
    app_destino    TEXT,
    id_ubicacion   TEXT,
    idioma         TEXT,
    pais           TEXT,
    plataforma     TEXT,
    id_dispositivo TEXT
);
CREATE INDEX eventos_por_campanya ON eventos (id_campanya, evento);
)sql"
                                     R"sql(
CREATE TABLE activaciones (
    id          INTEGER PRIMARY KEY,
    recibido_ms INTEGER NOT NULL,                -- milliseconds since 1970-01-01 UTC
    id_app      INTEGER NOT NULL,
    version     TEXT NOT NULL
);
)sql";

// What a database of an earlier schema version needs to become the current one, by the version
// it has: version 1 kept no app activations.
constexpr std::pair<int, const char*> kMigrations[] = {
    {1, R"sql(
CREATE TABLE activaciones (
    id          INTEGER PRIMARY KEY,
    recibido_ms INTEGER NOT NULL,
    id_app      INTEGER NOT NULL,
    version     TEXT NOT NULL
);
)sql"},
};

// SQLite leaves the handle null when it cannot allocate the connection, so there is no connection
// to ask for a message.
std::string errorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

}  // namespace

// The length is passed along, so the view needs no terminating zero. SQLite compiles only the
// first statement of the text and the null tail argument drops the rest; text with several
// statements belongs in execute. On failure stmt_ stays null and error_ is set, which keeps bind
// and step away from the null handle.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        fail("cannot prepare statement: " + errorText(db_));
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// Clearing the source's stmt_ leaves one owner, so the statement is finalized once; finalizing the
// null left behind does nothing.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), error_(std::move(other.error_)) {}

void Statement::fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's string may go
    // away before step() runs.
    if (ok() && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT) != SQLITE_OK) {
        fail("cannot bind parameter: " + errorText(db_));
    }
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (ok() && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
        fail("cannot bind parameter: " + errorText(db_));
    }
    return *this;
}

// False means either the end of the rows or a failure, so a caller that loops on it has to look at
// ok() afterwards.
bool Statement::step() {
    if (!ok()) return false;
    switch (sqlite3_step(stmt_)) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        default:
            fail("statement failed: " + errorText(db_));
            return false;
    }
}

// Steps until the statement is done, dropping any rows it gives. The statement then needs reset()
// before new parameters can be bound.
Status Statement::run() {
    while (step()) {
    }
    return ok() ? Status::success() : Status::failure(error_);
}

void Statement::reset() {
    if (!stmt_) return;  // never prepared; the failure stays in error_
    // sqlite3_reset repeats the error of the last step, which error_ already holds, so its result
    // is ignored. Clearing the bindings makes a parameter left unbound in the next run NULL
    // instead of keeping its old value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// Call this only after step() returned true. The bytes are copied because SQLite's pointer ends
// with the next step or reset. The text is fetched before its length, so the length counts the
// UTF-8 form; a NULL column reads as an empty string.
std::string Statement::text(int column) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

// A NULL column reads as 0.
std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

engine::Result<std::unique_ptr<Database>> Database::open(const OpenOptions& options) {
    using Opened = engine::Result<std::unique_ptr<Database>>;
    sqlite3* raw = nullptr;
    // Our own mutex serialises the connection, so SQLite's per-connection mutex is not needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (options.create) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(options.path.c_str(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and must be closed.
        // The message is copied first because closing frees it.
        std::string why = errorText(raw);
        sqlite3_close(raw);
        return Opened::failure("cannot open database " + options.path + ": " + why);
    }
    // From here the unique_ptr owns the handle, so each early return below closes it.
    std::unique_ptr<Database> db(new Database(raw));
    sqlite3_extended_result_codes(raw, 1);
    // The report command may read while a server writes: wait for the other side briefly
    // instead of failing at once.
    sqlite3_busy_timeout(raw, 2000);
    if (Status s = db->execute("PRAGMA foreign_keys = ON;"); !s.ok()) {
        return Opened::failure(s.error());
    }
    if (Status s = db->prepareSchema(options); !s.ok()) return Opened::failure(s.error());
    return Opened::success(std::move(db));
}

Database::~Database() {
    sqlite3_close(db_);
}

Status Database::execute(std::string_view sql) {
    // sqlite3_exec needs zero-terminated text, which a view does not promise. It stops at the
    // first failing statement; those before it stay in effect unless the caller has a transaction
    // to roll back.
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : errorText(db_);
        sqlite3_free(message);
        return Status::failure(std::move(why));
    }
    return Status::success();
}

Status Database::prepareSchema(const OpenOptions& options) {
    // The mutex is not recursive, so nothing called from here may lock it again.
    auto guard = lock();
    std::int64_t version = 0;
    {
        // The inner scope finalizes the statement: one stopped on a row would keep its read open
        // and get in the way of the journal mode change further down.
        Statement st = prepare("PRAGMA user_version;");
        if (st.step()) version = st.integer(0);
        if (!st.ok()) return Status::failure(st.error());
    }
    // With kSchemaVersion at 2, a file at 2 is used as it is, 1 is migrated, 3 or a negative
    // number is refused, and 0, SQLite's value for a file that never set it, goes on to the checks
    // below.
    if (version == kSchemaVersion) return Status::success();
    if (version > 0 && version < kSchemaVersion) return migrate(version);
    if (version != 0) {
        return Status::failure("database " + options.path + " has schema version " +
                               std::to_string(version) + ", this server writes version " +
                               std::to_string(kSchemaVersion) + "; remove the file to recreate it");
    }
    std::int64_t tables = 0;
    {
        Statement st = prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'table';");
        if (st.step()) tables = st.integer(0);
        if (!st.ok()) return Status::failure(st.error());
    }
    // Version 0 with tables present means another program's file, which must not get our schema
    // mixed into it.
    if (tables != 0) {
        return Status::failure("database " + options.path +
                               " holds tables of something else (no ad-server schema version)");
    }
    if (!options.create) {
        return Status::failure("database " + options.path + " is empty: no ad-server data in it");
    }
    if (options.seedSql.empty()) {
        return Status::failure("database " + options.path + " is new and there is no " +
                               options.seedName + " to fill it from");
    }
    // WAL lets the report command read while the server writes. (A memory database ignores it.)
    if (Status s = execute("PRAGMA journal_mode = WAL;"); !s.ok()) return s;
    // IMMEDIATE takes the write lock now, so a competing writer is met here, after the busy
    // timeout, and not halfway through the schema.
    if (Status s = execute("BEGIN IMMEDIATE;"); !s.ok()) return s;
    if (Status s = writeSchemaAndSeed(options); !s.ok()) {
        // The rollback's own result is dropped so that the caller gets the error that caused it.
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        return s;
    }
    seeded_ = true;
    return Status::success();
}

// A database of an earlier version is brought to the current one in one transaction.
Status Database::migrate(std::int64_t from) {
    if (Status s = execute("BEGIN IMMEDIATE;"); !s.ok()) return s;
    for (auto [version, sql] : kMigrations) {
        // An entry's number is the version it upgrades from. From version 1, the entry for 1 runs
        // and the file ends at 2; entries below the file's version are already part of it.
        if (version < from) continue;
        if (Status s = execute(sql); !s.ok()) {
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
            return Status::failure("migrating from schema version " + std::to_string(version) +
                                   ": " + s.error());
        }
    }
    if (Status s = execute("PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
        !s.ok()) {
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        return s;
    }
    return execute("COMMIT;");
}

// Runs inside the transaction prepareSchema opened; it rolls back whatever failed here.
Status Database::writeSchemaAndSeed(const OpenOptions& options) {
    if (Status s = execute(kSchema); !s.ok()) return s;
    if (Status s = execute(options.seedSql); !s.ok()) {
        // The seed's name in front tells an error in the seed from one in the schema.
        return Status::failure(options.seedName + ": " + s.error());
    }
    if (Status s = execute("PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
        !s.ok()) {
        return s;
    }
    // Committing last means a file carries the current version only once its schema and seed are
    // complete; an interrupted first run leaves version 0 and no tables, and the next open starts
    // over.
    return execute("COMMIT;");
}

}  // namespace adserver
