/*
 * Stores page events in bulk and counts them by campaign, resource, placement and day. Writing
 * builds one multi-row INSERT for the whole batch. The campaign, resource and day tallies each run
 * one grouped or correlated query, while the placement tally is summed in memory from the resource
 * rows. The functions that take a Database leave locking and transactions to the caller.
 */
#include "adserver/storage/event_log.hpp"

#include <algorithm>
#include <map>


namespace adserver {

Status recordEvents(Database& db, std::span<const TrackingEvent> events) {
    // Without this, the SQL would end in VALUES with no row, which is a syntax error.
    if (events.empty()) return Status::success();
    constexpr int kColumns = 13;
    std::string sql =
        "INSERT INTO eventos (recibido_ms, evento, id_campanya, id_recurso, app_origen, "
        "version_app, app_destino, id_ubicacion, idioma, pais, plataforma, id_dispositivo, "
        "id_impresion) VALUES ";
    for (std::size_t row = 0; row < events.size(); ++row) {
        sql += row == 0 ? "(" : ", (";
        for (int c = 1; c <= kColumns; ++c) {
            // Parameters are numbered across rows: column 1 of the second row is 1 * 13 + 1 = 14,
            // and two events use ?1 to ?26.
            sql += "?" + std::to_string(int(row) * kColumns + c);
            sql += c == kColumns ? ")" : ", ";
        }
    }
    // A row that conflicts with a stored one is skipped while the rest of the batch goes in, and
    // run() still reports success.
    sql += " ON CONFLICT DO NOTHING;";
    Statement st = db.prepare(sql);
    int at = 0;
    for (const TrackingEvent& e : events) {
        // The offsets follow the column list of the INSERT, so a new column means changing the
        // list, kColumns and these binds together.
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
        // NULLs do not equal each other under a unique constraint, so events without an id do not
        // collide; empty strings would.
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
    // UNION removes duplicates, so a campaign that is both in the catalogue and in the events
    // gives one row.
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
    // COLLATE applies to a single sort key, so it is repeated after each column below.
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
    // The map sorts by placement id as it sums. A new key starts from zero counts, so two
    // resources with 3 and 4 impressions in one placement give 7.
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
    // Integer division numbers the quarters: 1,800,000 ms / 900,000 = 2. ?3 appears twice but is
    // bound once.
    Statement st = db.prepare(R"sql(
        SELECT recibido_ms / ?3, count(*) FILTER (WHERE evento = ?1),
               count(*) FILTER (WHERE evento = ?2)
        FROM eventos GROUP BY recibido_ms / ?3 ORDER BY 1;
    )sql");
    st.bind(1, kImpressionEvent).bind(2, kClickEvent).bind(3, kQuarterMs);
    std::vector<DayTally> out;
    while (st.step()) {
        // The quarter number goes back to seconds for the zone: 2 * 900 = 1800, which is 00:30
        // UTC.
        const std::string day = zone.date(st.integer(0) * (kQuarterMs / 1000));
        // Comparing with the last day alone is enough because the quarters arrive in ascending
        // order, which keeps those of one day together.
        if (out.empty() || out.back().dia != day) out.push_back({day, 0, 0});
        out.back().impresiones += st.integer(1);
        out.back().clicks += st.integer(2);
    }
    if (!st.ok()) return Tally::failure(st.error());
    return Tally::success(std::move(out));
}

}  // namespace adserver
