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
    return tipo;
}

ordered_json placements(Database& db, std::int64_t appId, const std::string& codigo) {
    ordered_json list = ordered_json::array();
    Statement st = db.prepare(
        "SELECT tipo, numero, ancho, alto, descripcion, ignorar_tiempos FROM ubicaciones "
        "WHERE app_id = ?1 "
        "ORDER BY CASE tipo WHEN 'banner' THEN 0 WHEN 'interstitial' THEN 1 "
        "WHEN 'incentivado' THEN 2 ELSE 3 END, numero;");
    st.bind(1, appId);
    Statement networks = db.prepare(
        "SELECT red FROM ubicacion_redes WHERE app_id = ?1 AND tipo = ?2 AND numero = ?3 "
        "ORDER BY orden;");
    while (st.step()) {
        const std::string tipo = st.text(0);
        const std::int64_t numero = st.integer(1);
        const std::string size =
            std::to_string(st.integer(2)) + "x" + std::to_string(st.integer(3)) + "px";
        ordered_json waterfall = ordered_json::array();
        networks.reset();
        networks.bind(1, appId).bind(2, tipo).bind(3, numero);
        while (networks.step()) waterfall.push_back(networks.text(0));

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
    return list;
}

}  // namespace

bool appExists(Database& db, std::int64_t appId) {
    Statement st = db.prepare("SELECT 1 FROM apps WHERE id = ?1;");
    st.bind(1, appId);
    return st.step();
}

std::optional<ordered_json> appConfiguration(Database& db, std::int64_t appId) {
    Statement app =
        db.prepare("SELECT codigo, nombre, tiempo_entre_inter FROM apps WHERE id = ?1;");
    app.bind(1, appId);
    if (!app.step()) return std::nullopt;

    ordered_json gaps = ordered_json::array();
    Statement t = db.prepare("SELECT segundos FROM app_tiempos WHERE app_id = ?1 ORDER BY orden;");
    t.bind(1, appId);
    while (t.step()) gaps.push_back(t.integer(0));

    ordered_json categories = ordered_json::array();
    Statement c =
        db.prepare("SELECT categoria FROM app_categorias WHERE app_id = ?1 ORDER BY orden;");
    c.bind(1, appId);
    while (c.step()) categories.push_back(c.text(0));

    ordered_json doc;
    doc["id"] = appId;
    doc["tiempo_entre_inter"] = app.integer(2);
    doc["nombre"] = app.text(1);
    doc["tiempo_entre_inters"] = std::move(gaps);
    doc["categories"] = std::move(categories);
    doc["ubicaciones"] = placements(db, appId, app.text(0));
    return doc;
}

}  // namespace adserver
