/*
 * Builds an app's configuration as JSON from several queries: the app's row, its time gaps, its
 * categories, then its placements with the network order of each. appConfigurationAnswer wraps
 * that object in an array and turns it into text through documentText. Results keep three cases
 * apart: a document, no such app, and a database failure. A step that returns false can mean
 * either the end of the rows or an error, so ok() is checked after reading and a partial list is
 * not returned.
 */
#include "adserver/app_configuration.hpp"

#include <string>

namespace adserver {
namespace {

using nlohmann::ordered_json;

// The kinds as the client names them; it compares them without regard to case.
std::string kindName(const std::string& tipo) {
    if (tipo == "banner") return "Banner";
    if (tipo == "interstitial") return "Interstitial";
    if (tipo == "incentivado") return "Incentivado";
    if (tipo == "nativo") return "Nativo";
    // A kind not listed passes through unchanged and so appears in the placement id as stored.
    return tipo;
}

// Lists the app's placements, running a second query for the networks of each. With code "App",
// kind "banner", size 320 by 50 and number 1, the id comes out as "App-Banner-320x50px-1".
engine::Result<ordered_json> placements(Database& db, std::int64_t appId,
                                        const std::string& codigo) {
    using Placements = engine::Result<ordered_json>;
    ordered_json list = ordered_json::array();
    // ELSE 3 covers nativo and any unlisted kind, so those sort after the other three.
    Statement st = db.prepare(
        "SELECT tipo, numero, ancho, alto, descripcion, ignorar_tiempos FROM ubicaciones "
        "WHERE app_id = ?1 "
        "ORDER BY CASE tipo WHEN 'banner' THEN 0 WHEN 'interstitial' THEN 1 "
        "WHEN 'incentivado' THEN 2 ELSE 3 END, numero;");
    st.bind(1, appId);
    if (!st.ok()) return Placements::failure(st.error());
    Statement networks = db.prepare(
        "SELECT red FROM ubicacion_redes WHERE app_id = ?1 AND tipo = ?2 AND numero = ?3 "
        "ORDER BY orden;");
    if (!networks.ok()) return Placements::failure(networks.error());
    while (st.step()) {
        const std::string tipo = st.text(0);
        const std::int64_t numero = st.integer(1);
        const std::string size =
            std::to_string(st.integer(2)) + "x" + std::to_string(st.integer(3)) + "px";
        ordered_json waterfall = ordered_json::array();
        // The one prepared statement serves each placement in turn; it has to be rewound from the
        // previous placement's rows before new values are bound.
        networks.reset();
        networks.bind(1, appId).bind(2, tipo).bind(3, numero);
        while (networks.step()) waterfall.push_back(networks.text(0));
        if (!networks.ok()) return Placements::failure(networks.error());

        ordered_json p;
        // Read like the built-in ids ("PorDefecto-Banner-728x90px-1"): app, kind, size, number.
        p["id_ubicacion"] =
            codigo + "-" + kindName(tipo) + "-" + size + "-" + std::to_string(numero);
        p["nombre_ubicacion"] = kindName(tipo);
        p["resolucion_ubicacion"] = size;
        p["orden_redes"] = std::move(waterfall);
        p["descripcion"] = st.text(4);
        p["ignorarTiempos"] = st.integer(5) != 0;
        list.push_back(std::move(p));
    }
    if (!st.ok()) return Placements::failure(st.error());
    return Placements::success(std::move(list));
}

}  // namespace

std::string documentText(const ordered_json& document) {
    // Indent -1 gives the compact form, which leaves the fill character unused; false keeps
    // non-ASCII text as it is instead of escaping it.
    return document.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

engine::Result<std::optional<std::string>> appConfigurationAnswer(Database& db,
                                                                  std::int64_t appId) {
    using Answer = engine::Result<std::optional<std::string>>;
    auto config = appConfiguration(db, appId);
    if (!config.ok()) return Answer::failure(config.error());
    if (!config.value()) return Answer::success(std::nullopt);
    // array() is spelled out because a bare brace list leaves the library to choose between an
    // array and other readings.
    return Answer::success(documentText(ordered_json::array({std::move(*config.value())})));
}

engine::Result<bool> appExists(Database& db, std::int64_t appId) {
    Statement st = db.prepare("SELECT 1 FROM apps WHERE id = ?1;");
    st.bind(1, appId);
    const bool found = st.step();
    // Checked before `found` is trusted, so that a failed query is not reported as a missing app.
    if (!st.ok()) return engine::Result<bool>::failure(st.error());
    return engine::Result<bool>::success(found);
}

engine::Result<std::optional<ordered_json>> appConfiguration(Database& db, std::int64_t appId) {
    using Configuration = engine::Result<std::optional<ordered_json>>;
    // This statement stays on its row while the other queries run, because its columns are read
    // again further down; do not step or reset it in between.
    Statement app =
        db.prepare("SELECT codigo, nombre, tiempo_entre_inter FROM apps WHERE id = ?1;");
    app.bind(1, appId);
    const bool found = app.step();
    if (!app.ok()) return Configuration::failure(app.error());
    if (!found) return Configuration::success(std::nullopt);

    ordered_json gaps = ordered_json::array();
    Statement t = db.prepare("SELECT segundos FROM app_tiempos WHERE app_id = ?1 ORDER BY orden;");
    t.bind(1, appId);
    while (t.step()) gaps.push_back(t.integer(0));
    if (!t.ok()) return Configuration::failure(t.error());

    ordered_json categories = ordered_json::array();
    Statement c =
        db.prepare("SELECT categoria FROM app_categorias WHERE app_id = ?1 ORDER BY orden;");
    c.bind(1, appId);
    while (c.step()) categories.push_back(c.text(0));
    if (!c.ok()) return Configuration::failure(c.error());

    auto ubicaciones = placements(db, appId, app.text(0));
    if (!ubicaciones.ok()) return Configuration::failure(ubicaciones.error());

    // ordered_json keeps insertion order, so the order of these assignments is the order of the
    // keys in the text.
    ordered_json doc;
    doc["id"] = appId;
    doc["tiempo_entre_inter"] = app.integer(2);
    doc["nombre"] = app.text(1);
    doc["tiempo_entre_inters"] = std::move(gaps);
    doc["categories"] = std::move(categories);
    doc["ubicaciones"] = std::move(ubicaciones.value());
    return Configuration::success(std::move(doc));
}

}  // namespace adserver
