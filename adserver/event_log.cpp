#include "adserver/event_log.hpp"

#include <algorithm>

#include "adserver/query_values.hpp"

namespace adserver {

Status recordEvent(Database& db, const TrackingEvent& e) {
    Statement st = db.prepare(
        "INSERT INTO eventos (recibido_ms, evento, id_campanya, id_recurso, app_origen, "
        "version_app, app_destino, id_ubicacion, idioma, pais, plataforma, id_dispositivo) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);");
    st.bind(1, e.receivedMs)
        .bind(2, e.evento)
        .bind(3, e.idCampanya)
        .bind(4, e.idRecurso)
        .bind(5, e.appOrigen)
        .bind(6, e.versionApp)
        .bind(7, e.appDestino)
        .bind(8, e.idUbicacion)
        .bind(9, e.idioma)
        .bind(10, e.pais)
        .bind(11, e.plataforma)
        .bind(12, e.idDispositivo);
    return st.run();
}

engine::Result<std::vector<CampaignTally>> tallyByCampaign(Database& db) {
    using Tally = engine::Result<std::vector<CampaignTally>>;
    Statement st = db.prepare(R"sql(
        WITH ids AS (SELECT id AS campanya FROM campanyas
                     UNION SELECT id_campanya FROM eventos)
        SELECT ids.campanya,
               coalesce((SELECT nombre FROM campanyas c WHERE c.id = ids.campanya), ''),
               (SELECT count(*) FROM eventos e WHERE e.id_campanya = ids.campanya
                                                 AND e.evento = ?1),
               (SELECT count(*) FROM eventos e WHERE e.id_campanya = ids.campanya
                                                 AND e.evento = ?2)
        FROM ids ORDER BY ids.campanya;
    )sql");
    st.bind(1, kImpressionEvent).bind(2, kClickEvent);
    std::vector<CampaignTally> out;
    while (st.step()) {
        out.push_back({st.text(0), st.text(1), st.integer(2), st.integer(3)});
    }
    if (!st.ok()) return Tally::failure(st.error());
    return Tally::success(std::move(out));
}

namespace {

// Columns line up by characters, not bytes ("Carreras Mini en español").
std::size_t columns(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

engine::Result<std::string> report(Database& db) {
    auto tally = tallyByCampaign(db);
    if (!tally.ok()) return engine::Result<std::string>::failure(tally.error());
    std::vector<CampaignTally>& rows = tally.value();
    // Campaign ids in the events came from clients: keep control characters out of the terminal.
    for (auto& r : rows) r.campanya = printable(std::move(r.campanya));
    std::size_t idWidth = columns("campaign");
    std::size_t nameWidth = columns("name");
    std::int64_t impressions = 0;
    std::int64_t clicks = 0;
    for (const auto& r : rows) {
        idWidth = std::max(idWidth, columns(r.campanya));
        nameWidth = std::max(nameWidth, columns(r.nombre));
        impressions += r.impresiones;
        clicks += r.clicks;
    }
    auto pad = [](std::string s, std::size_t width) {
        const std::size_t n = columns(s);
        if (n < width) s.append(width - n, ' ');
        return s;
    };
    auto number = [](std::int64_t n, std::size_t width) {
        std::string s = std::to_string(n);
        if (s.size() < width) s.insert(0, width - s.size(), ' ');
        return s;
    };
    std::string out =
        pad("campaign", idWidth) + "  " + pad("name", nameWidth) + "  impressions  clicks\n";
    for (const auto& r : rows) {
        out += pad(r.campanya, idWidth) + "  " + pad(r.nombre, nameWidth) + "  " +
               number(r.impresiones, 11) + "  " + number(r.clicks, 6) + "\n";
    }
    out += pad("total", idWidth) + "  " + pad("", nameWidth) + "  " + number(impressions, 11) +
           "  " + number(clicks, 6) + "\n";
    return engine::Result<std::string>::success(std::move(out));
}

}  // namespace adserver
