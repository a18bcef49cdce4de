/*
 * Carries an app between its database rows, the AppSettings struct and the JSON kept for the
 * history. Loading gathers the struct from five tables, and writing updates the app's own row and
 * replaces the rows of the other four. Positions in the slots array, the slot columns and
 * kPlacementKinds correspond, and the code relies on that in both directions. Writing returns at
 * the first failed statement with the earlier ones already carried out, so it needs the caller's
 * transaction to be all or nothing.
 */
#include "adserver/console/app_settings.hpp"

#include <algorithm>

namespace adserver {

using nlohmann::ordered_json;

namespace {

// Parallel to kPlacementKinds: "rewarded_slots" is third here as "incentivado" is third there.
// loadApp spells out the same columns in its own SELECT, so a change of order has to be made in
// both places.
constexpr std::array<std::string_view, 4> kSlotColumns = {"banner_slots", "interstitial_slots",
                                                          "rewarded_slots", "native_slots"};

// Reads a JSON value of the expected type, or records that it was not.
template <typename T>
T field(const ordered_json& object, const char* key, std::string& problem) {
    // at() throws for a missing key and also when `object` is not an object, and get() throws for
    // a value of the wrong type, so one handler covers all three cases.
    try {
        return object.at(key).get<T>();
    } catch (const std::exception&) {
        // Only the first problem is kept. The caller can read a whole row of fields without
        // checking each, then test `problem` once before it uses any of them.
        if (problem.empty()) problem = std::string("no usable \"") + key + "\"";
        return T{};
    }
}

}  // namespace

// The match is exact, case included.
std::optional<std::size_t> kindIndex(std::string_view kind) {
    for (std::size_t i = 0; i < kPlacementKinds.size(); ++i)
        if (kPlacementKinds[i] == kind) return i;
    return std::nullopt;
}

// Kinds rank by their index, and an unknown kind gets 4, one past the last, so it sorts after the
// known ones. For example nativo 1, banner 2, banner 1 becomes banner 1, banner 2, nativo 1.
// Entries equal in both rank and number keep the order they came in.
void sortPlacements(std::vector<PlacementSettings>& placements) {
    std::stable_sort(placements.begin(), placements.end(), [](const auto& a, const auto& b) {
        const std::size_t ka = kindIndex(a.kind).value_or(kPlacementKinds.size());
        const std::size_t kb = kindIndex(b.kind).value_or(kPlacementKinds.size());
        return ka != kb ? ka < kb : a.number < b.number;
    });
}

engine::Result<std::vector<AppSummary>> listApps(Database& db) {
    using Apps = engine::Result<std::vector<AppSummary>>;
    // The count is a subquery rather than a join, so an app without placements is still listed,
    // with 0.
    Statement st = db.prepare(
        "SELECT a.id, a.nombre, a.revision, "
        "(SELECT count(*) FROM ubicaciones u WHERE u.app_id = a.id) FROM apps a ORDER BY a.id;");
    std::vector<AppSummary> apps;
    while (st.step()) apps.push_back({st.integer(0), st.text(1), st.integer(2), st.integer(3)});
    if (!st.ok()) return Apps::failure(st.error());
    return Apps::success(std::move(apps));
}

// An unknown id is a success holding no value; failure is kept for the database being unable to
// answer.
engine::Result<std::optional<AppSettings>> loadApp(Database& db, std::int64_t id) {
    using Loaded = engine::Result<std::optional<AppSettings>>;
    Statement app = db.prepare(
        "SELECT codigo, nombre, version, plataforma, tiempo_entre_inter, revision, banner_slots, "
        "interstitial_slots, rewarded_slots, native_slots FROM apps WHERE id = ?1;");
    app.bind(1, id);
    // A false step means either no row or an error, so the error is looked at before `found` is
    // believed.
    const bool found = app.step();
    if (!app.ok()) return Loaded::failure(app.error());
    if (!found) return Loaded::success(std::nullopt);
    AppSettings a;
    a.id = id;
    a.code = app.text(0);
    a.name = app.text(1);
    a.version = app.text(2);
    a.platform = app.text(3);
    a.interstitialGap = app.integer(4);
    a.revision = app.integer(5);
    // The slot columns follow six others in the SELECT, so slot k is result column 6 + k: 6 for
    // banner up to 9 for nativo.
    for (std::size_t k = 0; k < a.slots.size(); ++k) a.slots[k] = app.integer(int(6 + k));

    Statement gaps =
        db.prepare("SELECT segundos FROM app_tiempos WHERE app_id = ?1 ORDER BY orden;");
    gaps.bind(1, id);
    while (gaps.step()) a.gaps.push_back(gaps.integer(0));
    if (!gaps.ok()) return Loaded::failure(gaps.error());

    Statement categories =
        db.prepare("SELECT categoria FROM app_categorias WHERE app_id = ?1 ORDER BY orden;");
    categories.bind(1, id);
    while (categories.step()) a.categories.push_back(categories.text(0));
    if (!categories.ok()) return Loaded::failure(categories.error());

    // No ORDER BY here, because the order of kinds is not alphabetical: incentivado would come
    // before interstitial. sortPlacements puts the rows right afterwards.
    Statement placements = db.prepare(
        "SELECT tipo, numero, ancho, alto, descripcion, ignorar_tiempos FROM ubicaciones "
        "WHERE app_id = ?1;");
    placements.bind(1, id);
    while (placements.step())
        a.placements.push_back({placements.text(0),
                                placements.integer(1),
                                placements.integer(2),
                                placements.integer(3),
                                placements.text(4),
                                placements.integer(5) != 0,
                                {}});
    if (!placements.ok()) return Loaded::failure(placements.error());
    sortPlacements(a.placements);

    Statement networks = db.prepare(
        "SELECT red FROM ubicacion_redes WHERE app_id = ?1 AND tipo = ?2 AND numero = ?3 "
        "ORDER BY orden;");
    // Each placement is looked up by kind and number, which together identify it within the app.
    // The waterfall's order comes from `orden`.
    for (PlacementSettings& p : a.placements) {
        networks.reset();
        networks.bind(1, id).bind(2, p.kind).bind(3, p.number);
        while (networks.step()) p.networks.push_back(networks.text(0));
        if (!networks.ok()) return Loaded::failure(networks.error());
    }
    return Loaded::success(std::move(a));
}

// Updates the app's row, then deletes and reinserts everything that hangs from it. Rows are not
// compared with what was there, so whatever `a` leaves out is gone afterwards.
Status writeApp(Database& db, const AppSettings& a) {
    std::string set =
        "UPDATE apps SET codigo = ?2, nombre = ?3, version = ?4, plataforma = ?5, "
        "tiempo_entre_inter = ?6, revision = ?7";
    // Adds the slot columns as parameters ?8 to ?11, after the seven fixed ones; "banner_slots =
    // ?8" is the first. The binding loop further down uses the same 8 + k.
    for (std::size_t k = 0; k < kSlotColumns.size(); ++k)
        set += ", " + std::string(kSlotColumns[k]) + " = ?" + std::to_string(8 + k);
    Statement app = db.prepare(set + " WHERE id = ?1;");
    app.bind(1, a.id)
        .bind(2, a.code)
        .bind(3, a.name)
        .bind(4, a.version)
        .bind(5, a.platform)
        .bind(6, a.interstitialGap)
        .bind(7, a.revision);
    for (std::size_t k = 0; k < a.slots.size(); ++k) app.bind(int(8 + k), a.slots[k]);
    if (Status s = app.run(); !s.ok()) return s;

    // The waterfalls go first: they name their placements.
    for (const char* table : {"ubicacion_redes", "ubicaciones", "app_tiempos", "app_categorias"}) {
        Statement clear = db.prepare("DELETE FROM " + std::string(table) + " WHERE app_id = ?1;");
        clear.bind(1, a.id);
        if (Status s = clear.run(); !s.ok()) return s;
    }
    Statement gap =
        db.prepare("INSERT INTO app_tiempos (app_id, orden, segundos) VALUES (?1, ?2, ?3);");
    // Positions are stored from 1, so the first gap gets orden 1. loadApp sorts by that column,
    // which is what brings the list back in the same order.
    for (std::size_t i = 0; i < a.gaps.size(); ++i) {
        gap.reset();
        gap.bind(1, a.id).bind(2, std::int64_t(i + 1)).bind(3, a.gaps[i]);
        if (Status s = gap.run(); !s.ok()) return s;
    }
    Statement category =
        db.prepare("INSERT INTO app_categorias (app_id, orden, categoria) VALUES (?1, ?2, ?3);");
    for (std::size_t i = 0; i < a.categories.size(); ++i) {
        category.reset();
        category.bind(1, a.id).bind(2, std::int64_t(i + 1)).bind(3, a.categories[i]);
        if (Status s = category.run(); !s.ok()) return s;
    }
    Statement placement = db.prepare(
        "INSERT INTO ubicaciones (app_id, tipo, numero, ancho, alto, descripcion, "
        "ignorar_tiempos) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7);");
    Statement network = db.prepare(
        "INSERT INTO ubicacion_redes (app_id, tipo, numero, orden, red) "
        "VALUES (?1, ?2, ?3, ?4, ?5);");
    // The reverse of the deletion order: a placement's row goes in before the waterfall rows that
    // name it by kind and number.
    for (const PlacementSettings& p : a.placements) {
        placement.reset();
        placement.bind(1, a.id)
            .bind(2, p.kind)
            .bind(3, p.number)
            .bind(4, p.width)
            .bind(5, p.height)
            .bind(6, p.description)
            .bind(7, std::int64_t(p.unpaced ? 1 : 0));
        if (Status s = placement.run(); !s.ok()) return s;
        for (std::size_t i = 0; i < p.networks.size(); ++i) {
            network.reset();
            network.bind(1, a.id)
                .bind(2, p.kind)
                .bind(3, p.number)
                .bind(4, std::int64_t(i + 1))
                .bind(5, p.networks[i]);
            if (Status s = network.run(); !s.ok()) return s;
        }
    }
    return Status::success();
}

// Writes the fields in a fixed order, which ordered_json keeps. The revision is left out, so a
// state read back by appFromJson has revision 0 until the caller sets it; writeApp would store
// that 0. The key names must stay in step with appFromJson, or stored states stop being readable.
ordered_json appJson(const AppSettings& a) {
    ordered_json j;
    j["id"] = a.id;
    j["code"] = a.code;
    j["name"] = a.name;
    j["version"] = a.version;
    j["platform"] = a.platform;
    j["interstitialGap"] = a.interstitialGap;
    j["gaps"] = a.gaps;
    j["categories"] = a.categories;
    // Slots are keyed by kind name rather than written as a list, so a reader of the JSON does not
    // depend on the order of kPlacementKinds.
    ordered_json slots = ordered_json::object();
    for (std::size_t k = 0; k < a.slots.size(); ++k)
        slots[std::string(kPlacementKinds[k])] = a.slots[k];
    j["slots"] = std::move(slots);
    ordered_json placements = ordered_json::array();
    for (const PlacementSettings& p : a.placements) {
        ordered_json pj;
        pj["kind"] = p.kind;
        pj["number"] = p.number;
        pj["width"] = p.width;
        pj["height"] = p.height;
        pj["description"] = p.description;
        pj["unpaced"] = p.unpaced;
        pj["networks"] = p.networks;
        placements.push_back(std::move(pj));
    }
    j["placements"] = std::move(placements);
    return j;
}

// Reads every field first and decides at the end, so the half-filled struct is never handed out
// when something was unusable.
engine::Result<AppSettings> appFromJson(const ordered_json& j) {
    std::string problem;
    AppSettings a;
    if (!j.is_object()) return engine::Result<AppSettings>::failure("not an app");
    a.id = field<std::int64_t>(j, "id", problem);
    a.code = field<std::string>(j, "code", problem);
    a.name = field<std::string>(j, "name", problem);
    a.version = field<std::string>(j, "version", problem);
    a.platform = field<std::string>(j, "platform", problem);
    a.interstitialGap = field<std::int64_t>(j, "interstitialGap", problem);
    a.gaps = field<std::vector<std::int64_t>>(j, "gaps", problem);
    a.categories = field<std::vector<std::string>>(j, "categories", problem);
    // Without "slots" this is a null value, on which every lookup fails. If nothing earlier went
    // wrong and the placements are readable, the reported problem is then the first kind: no
    // usable "banner".
    const ordered_json slots = j.contains("slots") ? j["slots"] : ordered_json();
    for (std::size_t k = 0; k < a.slots.size(); ++k)
        a.slots[k] = field<std::int64_t>(slots, std::string(kPlacementKinds[k]).c_str(), problem);
    // Checked before the loop can index it. This returns at once, so unusable placements are
    // reported even when an earlier field had already failed.
    if (!j.contains("placements") || !j["placements"].is_array())
        return engine::Result<AppSettings>::failure("no usable \"placements\"");
    // An entry that is not an object needs no check of its own: its first lookup fails and is
    // recorded as a problem with "kind".
    for (const ordered_json& pj : j["placements"]) {
        PlacementSettings p;
        p.kind = field<std::string>(pj, "kind", problem);
        p.number = field<std::int64_t>(pj, "number", problem);
        p.width = field<std::int64_t>(pj, "width", problem);
        p.height = field<std::int64_t>(pj, "height", problem);
        p.description = field<std::string>(pj, "description", problem);
        p.unpaced = field<bool>(pj, "unpaced", problem);
        p.networks = field<std::vector<std::string>>(pj, "networks", problem);
        a.placements.push_back(std::move(p));
    }
    if (!problem.empty()) return engine::Result<AppSettings>::failure(problem);
    return engine::Result<AppSettings>::success(std::move(a));
}

}  // namespace adserver
