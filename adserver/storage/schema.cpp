#include "adserver/storage/schema.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace adserver {
namespace {

// Lists (waterfalls, gaps, categories, targeting) are child tables with an explicit order, so the
// campaign filter can be a query and the documents keep the order the seed gives.
//
// The migrations are written once; what the two dialects spell differently stands as a word in
// braces (see dialectText):
//   {serial}  a row id the database assigns;
//   {ms}      milliseconds since 1970-01-01 UTC (64 bits);
//   {order}   the order campaigns were inserted in, where the dialect has no row id to give it.
constexpr std::string_view kFirstSchema = R"sql(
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
    activa INTEGER NOT NULL DEFAULT 1 CHECK (activa IN (0, 1)){order}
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
    id             {serial},
    recibido_ms    {ms} NOT NULL,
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
)sql";

// Version 2: app activations.
constexpr std::string_view kActivations = R"sql(
CREATE TABLE activaciones (
    id          {serial},
    recibido_ms {ms} NOT NULL,
    id_app      INTEGER NOT NULL,
    version     TEXT NOT NULL
);
)sql";

// Version 3: each page view's impression id, so that an event sent again (a client's retry after
// a lost answer, or after the server it sent to died) is kept once; events of clients that send
// no id are all kept, as before. And the dashboard's sessions, which every server must see.
constexpr std::string_view kImpressionIdsAndSessions = R"sql(
ALTER TABLE eventos ADD COLUMN id_impresion TEXT;
CREATE UNIQUE INDEX eventos_una_vez ON eventos (id_impresion, evento);
CREATE TABLE admin_sessions (
    token_hash TEXT PRIMARY KEY,                 -- SHA-256 of the cookie's token, hex
    expires_ms {ms} NOT NULL
);
)sql";

// Version 4: the maker's console. Named users with a role and a password hash each, and the user
// every session belongs to (sessions from before named none: their holders log in again); every
// change made in the console, with who made it, when, and the state it replaced; a revision per
// app and per campaign, so two editors saving the same thing never overwrite each other; how many
// placements of each kind an app's release has room for (a placement past them would end the
// app's configuration step, and with it all its ads); campaign dates, and the folder of a
// campaign's pages under publi/campanyas/.
constexpr std::string_view kConsole = R"sql(
CREATE TABLE admin_users (
    name          TEXT PRIMARY KEY,
    role          TEXT NOT NULL CHECK (role IN ('viewer', 'editor')),
    password_hash TEXT NOT NULL,                 -- crypt(3)
    created_ms    {ms} NOT NULL
);
DELETE FROM admin_sessions;
ALTER TABLE admin_sessions ADD COLUMN user_name TEXT NOT NULL DEFAULT '';
CREATE TABLE changes (
    id              {serial},
    at_ms           {ms} NOT NULL,
    user_name       TEXT NOT NULL,
    subject         TEXT NOT NULL CHECK (subject IN ('app', 'campaign', 'creative')),
    subject_id      TEXT NOT NULL,               -- app id, campaign id, or campaign id "/" file
    revision_before {ms},                        -- NULL: it did not exist (or has no revision)
    revision_after  {ms},
    before_doc      TEXT,                        -- JSON; NULL: it did not exist
    after_doc       TEXT,                        -- JSON; NULL: it was removed
    summary         TEXT NOT NULL,
    reverts         {ms}                         -- the change this one undid
);
CREATE INDEX changes_by_subject ON changes (subject, subject_id);
ALTER TABLE apps ADD COLUMN revision {ms} NOT NULL DEFAULT 1;
ALTER TABLE apps ADD COLUMN banner_slots INTEGER NOT NULL DEFAULT 1
    CHECK (banner_slots BETWEEN 0 AND 100);
ALTER TABLE apps ADD COLUMN interstitial_slots INTEGER NOT NULL DEFAULT 1
    CHECK (interstitial_slots BETWEEN 0 AND 100);
ALTER TABLE apps ADD COLUMN rewarded_slots INTEGER NOT NULL DEFAULT 1
    CHECK (rewarded_slots BETWEEN 0 AND 100);
ALTER TABLE apps ADD COLUMN native_slots INTEGER NOT NULL DEFAULT 1
    CHECK (native_slots BETWEEN 0 AND 100);
-- An app's release has room for the placements it is sent today, or it would get no ads now.
UPDATE apps SET
    banner_slots = (SELECT coalesce(max(numero), 0) FROM ubicaciones u
                    WHERE u.app_id = apps.id AND u.tipo = 'banner'),
    interstitial_slots = (SELECT coalesce(max(numero), 0) FROM ubicaciones u
                          WHERE u.app_id = apps.id AND u.tipo = 'interstitial'),
    rewarded_slots = (SELECT coalesce(max(numero), 0) FROM ubicaciones u
                      WHERE u.app_id = apps.id AND u.tipo = 'incentivado'),
    native_slots = (SELECT coalesce(max(numero), 0) FROM ubicaciones u
                    WHERE u.app_id = apps.id AND u.tipo = 'nativo');
ALTER TABLE campanyas ADD COLUMN revision {ms} NOT NULL DEFAULT 1;
ALTER TABLE campanyas ADD COLUMN starts_on TEXT;  -- 'YYYY-MM-DD', the maker's day; NULL: no start
ALTER TABLE campanyas ADD COLUMN ends_on TEXT;    -- the last day it runs; NULL: no end
ALTER TABLE campanyas ADD COLUMN folder TEXT;     -- under publi/campanyas/; NULL: its id
)sql";

// The migration that brings a database of version `number - 1` to `number`.
constexpr std::pair<std::int64_t, std::string_view> kMigrations[] = {
    {1, kFirstSchema},
    {2, kActivations},
    {3, kImpressionIdsAndSessions},
    {4, kConsole},
};
static_assert(std::size(kMigrations) == Database::kSchemaVersion);

std::string dialectText(std::string_view sql, Dialect dialect) {
    const bool pg = dialect == Dialect::PostgreSQL;
    const std::pair<std::string_view, std::string_view> words[] = {
        {"{serial}",
         pg ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY"},
        {"{ms}", pg ? "BIGINT" : "INTEGER"},
        // SQLite keeps the insertion order in the rowid.
        {"{order}", pg ? ",\n    orden_alta BIGINT GENERATED ALWAYS AS IDENTITY" : ""},
    };
    std::string out(sql);
    for (auto [word, text] : words) {
        for (std::size_t at = out.find(word); at != std::string::npos;
             at = out.find(word, at + text.size()))
            out.replace(at, word.size(), text);
    }
    return out;
}

std::string versionText(std::int64_t v) {
    return std::to_string(v);
}

// Runs inside the migration transaction; the caller rolls back whatever failed here.
Status migrateAndSeed(Database& db, const Database::OpenOptions& options, std::int64_t from,
                      bool& seeded) {
    if (from == 0) {
        auto tables = db.tableCount();
        if (!tables.ok()) return Status::failure(tables.error());
        if (tables.value() != 0)
            return Status::failure("database " + redactedAddress(options.path) +
                                   " holds tables of something else (no ad-server schema version)");
        if (options.seedSql.empty())
            return Status::failure("database " + redactedAddress(options.path) +
                                   " is new and there is no " + options.seedName +
                                   " to fill it from");
    }
    for (auto [number, sql] : kMigrations) {
        if (number <= from) continue;
        if (Status s = db.execute(dialectText(sql, db.dialect())); !s.ok())
            return Status::failure("migrating to schema version " + versionText(number) + ": " +
                                   s.error());
    }
    if (Status s = db.setSchemaVersion(Database::kSchemaVersion); !s.ok()) return s;
    if (from == 0) {
        if (Status s = db.execute(options.seedSql); !s.ok())
            return Status::failure(options.seedName + ": " + s.error());
        seeded = true;
    }
    return Status::success();
}

}  // namespace

Status prepareSchema(Database& db, const Database::OpenOptions& options) {
    auto guard = db.lock();
    if (!options.create) {
        auto version = db.schemaVersion();
        if (!version.ok()) return Status::failure(version.error());
        if (version.value() == 0)
            return Status::failure("database " + redactedAddress(options.path) +
                                   " is empty: no ad-server data in it");
        if (version.value() != Database::kSchemaVersion)
            return Status::failure("database " + redactedAddress(options.path) +
                                   " has schema version " + versionText(version.value()) +
                                   ", this server reads version " +
                                   versionText(Database::kSchemaVersion));
        return Status::success();
    }
    if (Status s = db.beginMigration(); !s.ok()) return s;
    auto rollback = [&db](Status failed) {
        (void)db.execute("ROLLBACK;");
        return failed;
    };
    auto version = db.schemaVersion();
    if (!version.ok()) return rollback(Status::failure(version.error()));
    const std::int64_t from = version.value();
    if (from > Database::kSchemaVersion)
        return rollback(Status::failure(
            "database " + redactedAddress(options.path) + " has schema version " +
            versionText(from) + ", this server writes version " +
            versionText(Database::kSchemaVersion) + "; it was made by a newer server"));
    bool seeded = false;
    if (from < Database::kSchemaVersion) {
        if (Status s = migrateAndSeed(db, options, from, seeded); !s.ok()) return rollback(s);
    }
    if (Status s = db.execute("COMMIT;"); !s.ok()) return rollback(s);
    if (seeded) db.markSeeded();
    return Status::success();
}

}  // namespace adserver
