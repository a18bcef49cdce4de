/*
 * Carries a campaign between its database rows, the CampaignSettings struct and its JSON form. The
 * three targeting lists are handled by loops over one table of names and member pointers, so
 * loading and writing treat them alike. Writing inserts or updates the campaign's row and then
 * replaces its resources and targeting, while removal takes the dependent rows before the
 * campaign. Both return at the first failed statement with earlier ones already carried out, so a
 * caller that needs all or nothing has to wrap them in a transaction.
 */
#include "adserver/console/campaign_settings.hpp"

namespace adserver {

using nlohmann::ordered_json;

namespace {

// The lists of a campaign in their tables: targeting (no rows: no restriction) in a stable order.
struct TargetTable {
    const char* table;
    const char* column;
    // Points to a member, not to a list: `s.*t.list` picks that vector out of whichever campaign
    // `s` is.
    std::vector<std::string> CampaignSettings::*list;
};
// loadCampaign and writeCampaign follow this table, but removeCampaign and the two JSON functions
// name the lists themselves, so a new kind of targeting has to be added there as well.
constexpr TargetTable kTargets[] = {
    {"campanya_paises", "pais", &CampaignSettings::countries},
    {"campanya_idiomas", "idioma", &CampaignSettings::languages},
    {"campanya_categorias", "categoria", &CampaignSettings::categories},
};

// A failed read gives an empty value and notes the key, unless an earlier failure is already
// noted. Callers must therefore look at `problem` before using what they read.
template <typename T>
T member(const ordered_json& object, const char* key, std::string& problem) {
    try {
        return object.at(key).get<T>();
    } catch (const std::exception&) {
        if (problem.empty()) problem = std::string("no usable \"") + key + "\"";
        return T{};
    }
}

}  // namespace

engine::Result<std::vector<CampaignSummary>> listCampaigns(Database& db) {
    using Campaigns = engine::Result<std::vector<CampaignSummary>>;
    // The same insertion order campaignsFor uses, so campaigns are listed here in the order apps
    // receive them.
    const std::string inserted = db.dialect() == Dialect::PostgreSQL ? "c.orden_alta" : "c.rowid";
    Statement st = db.prepare(
        "SELECT c.id, c.nombre, c.id_app, c.activa, c.revision, "
        "(SELECT count(*) FROM recursos r WHERE r.campanya = c.id) FROM campanyas c ORDER BY " +
        inserted + ";");
    std::vector<CampaignSummary> list;
    while (st.step())
        list.push_back({st.text(0), st.text(1), st.integer(2), st.integer(3) != 0, st.integer(4),
                        st.integer(5)});
    if (!st.ok()) return Campaigns::failure(st.error());
    return Campaigns::success(std::move(list));
}

// An id with no campaign is a success without a value, distinct from a database failure.
engine::Result<std::optional<CampaignSettings>> loadCampaign(Database& db, const std::string& id) {
    using Loaded = engine::Result<std::optional<CampaignSettings>>;
    Statement c = db.prepare(
        "SELECT id_app, nombre, activa, starts_on, ends_on, folder, revision FROM campanyas "
        "WHERE id = ?1;");
    c.bind(1, id);
    const bool found = c.step();
    if (!c.ok()) return Loaded::failure(c.error());
    if (!found) return Loaded::success(std::nullopt);
    CampaignSettings s;
    s.id = id;
    s.promotedApp = c.integer(0);
    s.name = c.text(1);
    s.active = c.integer(2) != 0;
    s.startsOn = c.text(3);
    s.endsOn = c.text(4);
    // A campaign without a stored folder uses its id as the folder. Writing the loaded settings
    // back stores that id explicitly.
    s.folder = c.isNull(5) ? id : c.text(5);
    s.revision = c.integer(6);
    // These tables keep no position, so the values are sorted to give the same list on each load:
    // countries saved as "FR", "ES" come back as "ES", "FR". Two states should not be told apart
    // by the order in which the lists were typed.
    for (const TargetTable& t : kTargets) {
        Statement st = db.prepare("SELECT " + std::string(t.column) + " FROM " + t.table +
                                  " WHERE campanya = ?1 ORDER BY " + t.column +
                                  std::string(bytewise(db.dialect())) + ";");
        st.bind(1, id);
        while (st.step()) (s.*t.list).push_back(st.text(0));
        if (!st.ok()) return Loaded::failure(st.error());
    }
    Statement r = db.prepare(
        "SELECT id, tipo, url, plataforma FROM recursos WHERE campanya = ?1 ORDER BY orden, id" +
        std::string(bytewise(db.dialect())) + ";");
    r.bind(1, id);
    while (r.step()) s.resources.push_back({r.text(0), r.text(1), r.text(2), r.text(3)});
    if (!r.ok()) return Loaded::failure(r.error());
    return Loaded::success(std::move(s));
}

// Creates the campaign if its id is new and overwrites it otherwise, so unlike writeApp it needs
// no existing row.
Status writeCampaign(Database& db, const CampaignSettings& s) {
    Statement exists = db.prepare("SELECT 1 FROM campanyas WHERE id = ?1;");
    exists.bind(1, s.id);
    const bool found = exists.step();
    if (!exists.ok()) return Status::failure(exists.error());
    // Both statements number their parameters alike, ?1 for the id up to ?8 for the revision, so
    // one set of binds serves either.
    Statement c = db.prepare(
        found ? "UPDATE campanyas SET id_app = ?2, nombre = ?3, activa = ?4, starts_on = ?5, "
                "ends_on = ?6, folder = ?7, revision = ?8 WHERE id = ?1;"
              : "INSERT INTO campanyas (id, id_app, nombre, activa, starts_on, ends_on, folder, "
                "revision) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8);");
    c.bind(1, s.id).bind(2, s.promotedApp).bind(3, s.name).bind(4, std::int64_t(s.active ? 1 : 0));
    // No day is stored as NULL, which the catalogue query reads as no limit. An empty string in
    // ends_on would instead compare as earlier than any day and keep the campaign from being
    // offered.
    if (s.startsOn.empty())
        c.bindNull(5);
    else
        c.bind(5, s.startsOn);
    if (s.endsOn.empty())
        c.bindNull(6);
    else
        c.bind(6, s.endsOn);
    c.bind(7, s.folder).bind(8, s.revision);
    if (Status st = c.run(); !st.ok()) return st;

    // The old resources go before the new ones are inserted, so a resource that stays can keep its
    // id without meeting its own earlier row.
    Statement clear = db.prepare("DELETE FROM recursos WHERE campanya = ?1;");
    clear.bind(1, s.id);
    if (Status st = clear.run(); !st.ok()) return st;
    // An empty list leaves no rows behind, which means the campaign is open to everyone on that
    // count.
    for (const TargetTable& t : kTargets) {
        Statement del = db.prepare("DELETE FROM " + std::string(t.table) + " WHERE campanya = ?1;");
        del.bind(1, s.id);
        if (Status st = del.run(); !st.ok()) return st;
        Statement add = db.prepare("INSERT INTO " + std::string(t.table) + " (campanya, " +
                                   t.column + ") VALUES (?1, ?2);");
        for (const std::string& value : s.*t.list) {
            add.reset();
            add.bind(1, s.id).bind(2, value);
            if (Status st = add.run(); !st.ok()) return st;
        }
    }
    Statement r = db.prepare(
        "INSERT INTO recursos (id, campanya, orden, url, tipo, plataforma) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6);");
    // Unlike targeting, resources have an order of their own: it is stored from 1 and is what
    // loadCampaign and the catalogue sort by.
    for (std::size_t i = 0; i < s.resources.size(); ++i) {
        const ResourceSettings& res = s.resources[i];
        r.reset();
        r.bind(1, res.id)
            .bind(2, s.id)
            .bind(3, std::int64_t(i + 1))
            .bind(4, res.url)
            .bind(5, res.kind)
            .bind(6, res.platform);
        if (Status st = r.run(); !st.ok()) return st;
    }
    return Status::success();
}

// The campaign's own row goes last, after the rows that refer to it by id.
Status removeCampaign(Database& db, const std::string& id) {
    for (const char* table :
         {"recursos", "campanya_paises", "campanya_idiomas", "campanya_categorias"}) {
        Statement del = db.prepare("DELETE FROM " + std::string(table) + " WHERE campanya = ?1;");
        del.bind(1, id);
        if (Status st = del.run(); !st.ok()) return st;
    }
    Statement del = db.prepare("DELETE FROM campanyas WHERE id = ?1;");
    del.bind(1, id);
    return del.run();
}

// Tells whether a resource id is already taken by a campaign other than the given one. No value
// means it is free or belongs to `campaign` itself, so saving a campaign again does not clash with
// its own resources.
engine::Result<std::optional<std::string>> resourceOwner(Database& db, const std::string& resource,
                                                         const std::string& campaign) {
    using Owner = engine::Result<std::optional<std::string>>;
    Statement st = db.prepare("SELECT campanya FROM recursos WHERE id = ?1 AND campanya <> ?2;");
    st.bind(1, resource).bind(2, campaign);
    std::optional<std::string> owner;
    if (st.step()) owner = st.text(0);
    if (!st.ok()) return Owner::failure(st.error());
    return Owner::success(std::move(owner));
}

// The revision is not part of the JSON. A missing first or last day is written as an empty string,
// not left out, because campaignFromJson insists on every key.
ordered_json campaignJson(const CampaignSettings& s) {
    ordered_json j;
    j["id"] = s.id;
    j["promotedApp"] = s.promotedApp;
    j["name"] = s.name;
    j["active"] = s.active;
    j["startsOn"] = s.startsOn;
    j["endsOn"] = s.endsOn;
    j["folder"] = s.folder;
    j["countries"] = s.countries;
    j["languages"] = s.languages;
    j["categories"] = s.categories;
    ordered_json resources = ordered_json::array();
    for (const ResourceSettings& r : s.resources)
        resources.push_back(
            {{"id", r.id}, {"kind", r.kind}, {"url", r.url}, {"platform", r.platform}});
    j["resources"] = std::move(resources);
    return j;
}

engine::Result<CampaignSettings> campaignFromJson(const ordered_json& j) {
    std::string problem;
    CampaignSettings s;
    if (!j.is_object()) return engine::Result<CampaignSettings>::failure("not a campaign");
    s.id = member<std::string>(j, "id", problem);
    s.promotedApp = member<std::int64_t>(j, "promotedApp", problem);
    s.name = member<std::string>(j, "name", problem);
    s.active = member<bool>(j, "active", problem);
    s.startsOn = member<std::string>(j, "startsOn", problem);
    s.endsOn = member<std::string>(j, "endsOn", problem);
    s.folder = member<std::string>(j, "folder", problem);
    s.countries = member<std::vector<std::string>>(j, "countries", problem);
    s.languages = member<std::vector<std::string>>(j, "languages", problem);
    s.categories = member<std::vector<std::string>>(j, "categories", problem);
    // Returns at once, ahead of any problem noted so far, since the loop below needs an array.
    if (!j.contains("resources") || !j["resources"].is_array())
        return engine::Result<CampaignSettings>::failure("no usable \"resources\"");
    // Braced initialisers are evaluated left to right, so when several keys of a resource are
    // unusable the first of id, kind, url and platform is the one reported.
    for (const ordered_json& r : j["resources"])
        s.resources.push_back(
            {member<std::string>(r, "id", problem), member<std::string>(r, "kind", problem),
             member<std::string>(r, "url", problem), member<std::string>(r, "platform", problem)});
    if (!problem.empty()) return engine::Result<CampaignSettings>::failure(problem);
    return engine::Result<CampaignSettings>::success(std::move(s));
}

}  // namespace adserver
