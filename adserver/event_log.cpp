/*
 * Stores page events as rows and counts them again for the terminal report. Counting is done in
 * SQL, once per campaign and once per campaign, resource and placement; the rest turns those rows
 * into aligned text. The report joins up to three sections, and a failure in any of them replaces
 * the whole text. No function here takes the database lock, so the caller holds it around each
 * call.
 */
#include "adserver/event_log.hpp"

#include <algorithm>

#include "adserver/activations.hpp"
#include "adserver/terminal_text.hpp"

namespace adserver {

engine::Result<bool> campaignReportable(Database& db, std::string_view campanya) {
    // Answered before the query, so the default pages may report even when the catalogue has no
    // row for them.
    if (campanya == kDefaultPageCampaign) return engine::Result<bool>::success(true);
    Statement st = db.prepare("SELECT 1 FROM campanyas WHERE id = ?1;");
    st.bind(1, campanya);
    // False means either no such campaign or a failed query, so found counts only once ok() has
    // been checked.
    const bool found = st.step();
    if (!st.ok()) return engine::Result<bool>::failure(st.error());
    return engine::Result<bool>::success(found);
}

// Does not look the campaign up: campaignReportable is a separate call, for the caller to make
// first.
Status recordEvent(Database& db, const TrackingEvent& e) {
    Statement st = db.prepare(
        "INSERT INTO eventos (recibido_ms, evento, id_campanya, id_recurso, app_origen, "
        "version_app, app_destino, id_ubicacion, idioma, pais, plataforma, id_dispositivo) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);");
    // The numbers follow the column list of the INSERT, so a new column needs its place in the
    // list, a parameter and a bind. A failed bind skips the later ones and comes back from run().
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
    // UNION drops duplicates, so an id found in both tables gives one row. A campaign without
    // events gets 0 and 0 from the subqueries; an id found only in eventos has no nombre, which
    // coalesce turns into ''. Events of any other kind add to neither count, though their campaign
    // id is still listed.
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

engine::Result<std::vector<ResourceTally>> tallyByResource(Database& db) {
    using Tally = engine::Result<std::vector<ResourceTally>>;
    // Groups over eventos alone, so a campaign nobody reported is missing here, unlike in
    // tallyByCampaign, and an empty table gives no rows. A resource reported from two placements
    // takes two rows.
    Statement st = db.prepare(R"sql(
        SELECT id_campanya, id_recurso, id_ubicacion,
               sum(evento = ?1), sum(evento = ?2)
        FROM eventos GROUP BY id_campanya, id_recurso, id_ubicacion
        ORDER BY id_campanya, id_recurso, id_ubicacion;
    )sql");
    st.bind(1, kImpressionEvent).bind(2, kClickEvent);
    std::vector<ResourceTally> out;
    while (st.step())
        out.push_back({st.text(0), st.text(1), st.text(2), st.integer(3), st.integer(4)});
    if (!st.ok()) return Tally::failure(st.error());
    return Tally::success(std::move(out));
}

namespace {

// Counts terminal columns, not bytes, because one character may take several bytes. Text of 5
// columns padded to 8 gets 3 spaces; text already at or over the width is returned unchanged,
// never cut.
std::string padded(std::string s, std::size_t width) {
    const std::size_t n = terminalColumns(s);
    if (n < width) s.append(width - n, ' ');
    return s;
}

// Digits and a minus sign take one byte and one column each, so size() is enough here: 42 in a
// width of 6 gets 4 spaces before it. A longer number is kept whole and pushes its line out.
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
    // Empty text tells report() to leave out this section and the blank line before it.
    if (rows.empty()) return engine::Result<std::string>::success("");
    std::size_t w[3] = {terminalColumns("campaign"), terminalColumns("resource"),
                        terminalColumns("placement")};
    for (auto& r : rows) {
        // Replaced in place before measuring, so the widths are those of the text that is printed.
        r.campanya = terminalSafe(r.campanya);
        r.recurso = terminalSafe(r.recurso);
        r.ubicacion = terminalSafe(r.ubicacion);
        w[0] = std::max(w[0], terminalColumns(r.campanya));
        w[1] = std::max(w[1], terminalColumns(r.recurso));
        w[2] = std::max(w[2], terminalColumns(r.ubicacion));
    }
    // The numbers below are aligned to 11 and 6, the lengths of the headings "impressions" and
    // "clicks"; renaming a heading means changing its width too.
    std::string out = padded("campaign", w[0]) + "  " + padded("resource", w[1]) + "  " +
                      padded("placement", w[2]) + "  impressions  clicks\n";
    for (const auto& r : rows)
        out += padded(r.campanya, w[0]) + "  " + padded(r.recurso, w[1]) + "  " +
               padded(r.ubicacion, w[2]) + "  " + rightAligned(r.impresiones, 11) + "  " +
               rightAligned(r.clicks, 6) + "\n";
    return engine::Result<std::string>::success(std::move(out));
}

}  // namespace

engine::Result<std::string> report(Database& db) {
    auto tally = tallyByCampaign(db);
    if (!tally.ok()) return engine::Result<std::string>::failure(tally.error());
    std::vector<CampaignTally>& rows = tally.value();
    // Ids reached the events from clients, names the catalogue from its operator: neither may
    // act on the terminal.
    for (auto& r : rows) {
        r.campanya = terminalSafe(r.campanya);
        r.nombre = terminalSafe(r.nombre);
    }
    // Widths start at the headings, so a table of short ids or no rows still lines up. They are
    // measured after the loop above because terminalSafe may change a text's length.
    std::size_t idWidth = terminalColumns("campaign");
    std::size_t nameWidth = terminalColumns("name");
    std::int64_t impressions = 0;
    std::int64_t clicks = 0;
    for (const auto& r : rows) {
        idWidth = std::max(idWidth, terminalColumns(r.campanya));
        nameWidth = std::max(nameWidth, terminalColumns(r.nombre));
        // Summing the rows counts no event twice: each event has one campaign id, and each id has
        // one row.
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
    // The blank name cell keeps the totals under their columns. This line is written even with no
    // campaigns, with zeros.
    out += pad("total", idWidth) + "  " + pad("", nameWidth) + "  " + number(impressions, 11) +
           "  " + number(clicks, 6) + "\n";
    auto perResource = resourceReport(db);
    if (!perResource.ok()) return perResource;
    // The previous section ends its last line itself, so this newline makes one blank line between
    // the two.
    if (!perResource.value().empty()) out += "\n" + perResource.value();
    auto activations = activationsReport(db);
    if (!activations.ok()) return activations;
    if (!activations.value().empty()) out += "\n" + activations.value();
    return engine::Result<std::string>::success(std::move(out));
}

}  // namespace adserver
