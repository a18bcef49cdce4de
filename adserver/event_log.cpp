#include "adserver/event_log.hpp"

#include <algorithm>
#include <map>

#include "adserver/activations.hpp"
#include "adserver/terminal_text.hpp"

namespace adserver {

Status recordEvents(Database& db, std::span<const TrackingEvent> events) {
    if (events.empty()) return Status::success();
    constexpr int kColumns = 13;
    std::string sql =
        "INSERT INTO eventos (recibido_ms, evento, id_campanya, id_recurso, app_origen, "
        "version_app, app_destino, id_ubicacion, idioma, pais, plataforma, id_dispositivo, "
        "id_impresion) VALUES ";
    for (std::size_t row = 0; row < events.size(); ++row) {
        sql += row == 0 ? "(" : ", (";
        for (int c = 1; c <= kColumns; ++c) {
            sql += "?" + std::to_string(int(row) * kColumns + c);
            sql += c == kColumns ? ")" : ", ";
        }
    }
    sql += " ON CONFLICT DO NOTHING;";
    Statement st = db.prepare(sql);
    int at = 0;
    for (const TrackingEvent& e : events) {
        st.bind(at + 1, e.receivedMs)
            .bind(at + 2, e.evento)
            .bind(at + 3, e.idCampanya)
            .bind(at + 4, e.idRecurso)
            .bind(at + 5, e.appOrigen)
            .bind(at + 6, e.versionApp)
            .bind(at + 7, e.appDestino)
            .bind(at + 8, e.idUbicacion)
            .bind(at + 9, e.idioma)
            .bind(at + 10, e.pais)
            .bind(at + 11, e.plataforma)
            .bind(at + 12, e.idDispositivo);
        if (e.idImpresion.empty()) {
            st.bindNull(at + 13);
        } else {
            st.bind(at + 13, e.idImpresion);
        }
        at += kColumns;
    }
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
        FROM ids ORDER BY ids.campanya)sql" +
                              std::string(bytewise(db.dialect())) + ";");
    st.bind(1, kImpressionEvent).bind(2, kClickEvent);
    std::vector<CampaignTally> out;
    while (st.step()) {
        out.push_back({st.text(0), st.text(1), st.integer(2), st.integer(3)});
    }
    if (!st.ok()) return Tally::failure(st.error());
    return Tally::success(std::move(out));
}

engine::Result<std::vector<ResourceTally>> tallyByResource(Database& db) {
    using Tally = engine::Result<std::vector<ResourceTally>>;
    const std::string bytes(bytewise(db.dialect()));
    Statement st = db.prepare(R"sql(
        SELECT id_campanya, id_recurso, id_ubicacion,
               count(*) FILTER (WHERE evento = ?1), count(*) FILTER (WHERE evento = ?2)
        FROM eventos GROUP BY id_campanya, id_recurso, id_ubicacion
        ORDER BY id_campanya)sql" +
                              bytes + ", id_recurso" + bytes + ", id_ubicacion" + bytes + ";");
    st.bind(1, kImpressionEvent).bind(2, kClickEvent);
    std::vector<ResourceTally> out;
    while (st.step())
        out.push_back({st.text(0), st.text(1), st.text(2), st.integer(3), st.integer(4)});
    if (!st.ok()) return Tally::failure(st.error());
    return Tally::success(std::move(out));
}

std::vector<PlacementTally> byPlacement(const std::vector<ResourceTally>& resources) {
    std::map<std::string, PlacementTally> sums;
    for (const ResourceTally& r : resources) {
        PlacementTally& p = sums[r.ubicacion];
        p.ubicacion = r.ubicacion;
        p.impresiones += r.impresiones;
        p.clicks += r.clicks;
    }
    std::vector<PlacementTally> out;
    for (auto& [id, tally] : sums) out.push_back(std::move(tally));
    return out;
}

engine::Result<std::vector<DayTally>> tallyByDay(Database& db, const TimeZone& zone) {
    using Tally = engine::Result<std::vector<DayTally>>;
    constexpr std::int64_t kQuarterMs = 15 * 60 * 1000;
    Statement st = db.prepare(R"sql(
        SELECT recibido_ms / ?3, count(*) FILTER (WHERE evento = ?1),
               count(*) FILTER (WHERE evento = ?2)
        FROM eventos GROUP BY recibido_ms / ?3 ORDER BY 1;
    )sql");
    st.bind(1, kImpressionEvent).bind(2, kClickEvent).bind(3, kQuarterMs);
    std::vector<DayTally> out;
    while (st.step()) {
        const std::string day = zone.date(st.integer(0) * (kQuarterMs / 1000));
        if (out.empty() || out.back().dia != day) out.push_back({day, 0, 0});
        out.back().impresiones += st.integer(1);
        out.back().clicks += st.integer(2);
    }
    if (!st.ok()) return Tally::failure(st.error());
    return Tally::success(std::move(out));
}

namespace {

std::string padded(std::string s, std::size_t width) {
    const std::size_t n = terminalColumns(s);
    if (n < width) s.append(width - n, ' ');
    return s;
}

std::string rightAligned(std::int64_t n, std::size_t width) {
    std::string s = std::to_string(n);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// The counts per campaign, resource and placement, lined up like the campaign table.
engine::Result<std::string> resourceReport(Database& db) {
    auto tally = tallyByResource(db);
    if (!tally.ok()) return engine::Result<std::string>::failure(tally.error());
    std::vector<ResourceTally>& rows = tally.value();
    if (rows.empty()) return engine::Result<std::string>::success("");
    std::size_t w[3] = {terminalColumns("campaign"), terminalColumns("resource"),
                        terminalColumns("placement")};
    for (auto& r : rows) {
        r.campanya = terminalSafe(r.campanya);
        r.recurso = terminalSafe(r.recurso);
        r.ubicacion = terminalSafe(r.ubicacion);
        w[0] = std::max(w[0], terminalColumns(r.campanya));
        w[1] = std::max(w[1], terminalColumns(r.recurso));
        w[2] = std::max(w[2], terminalColumns(r.ubicacion));
    }
    std::string out = padded("campaign", w[0]) + "  " + padded("resource", w[1]) + "  " +
                      padded("placement", w[2]) + "  impressions  clicks\n";
    for (const auto& r : rows)
        out += padded(r.campanya, w[0]) + "  " + padded(r.recurso, w[1]) + "  " +
               padded(r.ubicacion, w[2]) + "  " + rightAligned(r.impresiones, 11) + "  " +
               rightAligned(r.clicks, 6) + "\n";
    return engine::Result<std::string>::success(std::move(out));
}

// The counts per day, lined up like the other tables.
engine::Result<std::string> dayReport(Database& db, const TimeZone& zone) {
    auto tally = tallyByDay(db, zone);
    if (!tally.ok()) return engine::Result<std::string>::failure(tally.error());
    if (tally.value().empty()) return engine::Result<std::string>::success("");
    const std::string head = "day (" + terminalSafe(zone.name()) + ")";
    const std::size_t w = std::max<std::size_t>(terminalColumns(head), 10);
    std::string out = padded(head, w) + "  impressions  clicks\n";
    for (const DayTally& d : tally.value())
        out += padded(d.dia, w) + "  " + rightAligned(d.impresiones, 11) + "  " +
               rightAligned(d.clicks, 6) + "\n";
    return engine::Result<std::string>::success(std::move(out));
}

}  // namespace

engine::Result<std::string> report(Database& db, const TimeZone& zone) {
    auto tally = tallyByCampaign(db);
    if (!tally.ok()) return engine::Result<std::string>::failure(tally.error());
    std::vector<CampaignTally>& rows = tally.value();
    // Ids reached the events from clients, names the catalogue from its operator: neither may
    // act on the terminal.
    for (auto& r : rows) {
        r.campanya = terminalSafe(r.campanya);
        r.nombre = terminalSafe(r.nombre);
    }
    std::size_t idWidth = terminalColumns("campaign");
    std::size_t nameWidth = terminalColumns("name");
    std::int64_t impressions = 0;
    std::int64_t clicks = 0;
    for (const auto& r : rows) {
        idWidth = std::max(idWidth, terminalColumns(r.campanya));
        nameWidth = std::max(nameWidth, terminalColumns(r.nombre));
        impressions += r.impresiones;
        clicks += r.clicks;
    }
    auto pad = [](std::string s, std::size_t width) {
        const std::size_t n = terminalColumns(s);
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
    auto perResource = resourceReport(db);
    if (!perResource.ok()) return perResource;
    if (!perResource.value().empty()) out += "\n" + perResource.value();
    auto perDay = dayReport(db, zone);
    if (!perDay.ok()) return perDay;
    if (!perDay.value().empty()) out += "\n" + perDay.value();
    auto activations = activationsReport(db);
    if (!activations.ok()) return activations;
    if (!activations.value().empty()) out += "\n" + activations.value();
    return engine::Result<std::string>::success(std::move(out));
}

}  // namespace adserver
