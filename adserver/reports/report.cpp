/*
 * Builds the report as one string from up to four tables, each from its own tally query. report()
 * writes the campaign table itself, then appends the resource, day and activation tables, leaving
 * out those that come back as an empty string. Each table cleans its client or catalogue text
 * first, then measures the cleaned text, then pads every cell to the widest. A failure in any
 * query is returned in place of the whole report.
 */
#include "adserver/reports/report.hpp"

#include <algorithm>

#include "adserver/reports/terminal_text.hpp"
#include "adserver/storage/activations.hpp"
#include "adserver/storage/event_log.hpp"

namespace adserver {

namespace {

// Counts terminal columns, not bytes, since an accented letter takes two bytes but one column.
// Text already at or over the width is returned whole, never cut.
std::string padded(std::string s, std::size_t width) {
    const std::size_t n = terminalColumns(s);
    if (n < width) s.append(width - n, ' ');
    return s;
}

// Byte length serves as width here because the digits and minus sign are ASCII. A number longer
// than the width is kept whole and pushes its line out.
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
    // The empty string tells report() to skip this table along with its blank separator line.
    if (rows.empty()) return engine::Result<std::string>::success("");
    // Widths start from the headings, so a column of short values still fits its title.
    std::size_t w[3] = {terminalColumns("campaign"), terminalColumns("resource"),
                        terminalColumns("placement")};
    for (auto& r : rows) {
        // Cleaning must come before measuring: a control character counts as no columns, but the
        // "?" that replaces it takes one. The rows are changed in place, so the printing loop
        // below reuses the cleaned text.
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
    // The day texts are not measured, so 10 is the least width they get. A zone named UTC makes
    // the heading "day (UTC)", 9 columns, and 10 wins; a longer zone name widens the column.
    const std::size_t w = std::max<std::size_t>(terminalColumns(head), 10);
    std::string out = padded(head, w) + "  impressions  clicks\n";
    for (const DayTally& d : tally.value())
        out += padded(d.dia, w) + "  " + rightAligned(d.impresiones, 11) + "  " +
               rightAligned(d.clicks, 6) + "\n";
    return engine::Result<std::string>::success(std::move(out));
}

// The activations as a table for people; "" while no app has reported.
engine::Result<std::string> activationsReport(Database& db) {
    auto tally = tallyActivations(db);
    if (!tally.ok()) return engine::Result<std::string>::failure(tally.error());
    if (tally.value().empty()) return engine::Result<std::string>::success("");
    // Versions reached the table from clients: they may not act on the terminal.
    std::size_t nameWidth = terminalColumns("all apps");
    std::size_t versionWidth = terminalColumns("version");
    for (auto& r : tally.value()) {
        // The id always leads, so an app without a name still shows: id 7 gives "7", or "7 Maze"
        // with a name.
        r.nombre = terminalSafe(std::to_string(r.appId) + (r.nombre.empty() ? "" : " " + r.nombre));
        r.version = terminalSafe(r.version);
        nameWidth = std::max(nameWidth, terminalColumns(r.nombre));
        versionWidth = std::max(versionWidth, terminalColumns(r.version));
    }
    auto pad = [](std::string s, std::size_t width) {
        const std::size_t n = terminalColumns(s);
        if (n < width) s.append(width - n, ' ');
        return s;
    };
    std::string out =
        pad("app", nameWidth) + "  " + pad("version", versionWidth) + "  activations\n";
    std::int64_t total = 0;
    for (const auto& r : tally.value()) {
        std::string count = std::to_string(r.activaciones);
        // The size test comes before the subtraction because both are unsigned: a 12-digit count
        // would otherwise wrap to a huge number of spaces.
        out += pad(r.nombre, nameWidth) + "  " + pad(r.version, versionWidth) + "  " +
               std::string(count.size() < 11 ? 11 - count.size() : 0, ' ') + count + "\n";
        total += r.activaciones;
    }
    std::string count = std::to_string(total);
    out += pad("all apps", nameWidth) + "  " + pad("", versionWidth) + "  " +
           std::string(count.size() < 11 ? 11 - count.size() : 0, ' ') + count + "\n";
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
    // "campaign" is longer than "total", so the heading's width also covers the label of the last
    // line.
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
    // Written even when there are no campaigns; the table is then just its heading and a total of
    // zeros.
    out += pad("total", idWidth) + "  " + pad("", nameWidth) + "  " + number(impressions, 11) +
           "  " + number(clicks, 6) + "\n";
    auto perResource = resourceReport(db);
    // Returning here drops the campaign table already built, so a caller gets a complete report or
    // an error, never part of one.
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
