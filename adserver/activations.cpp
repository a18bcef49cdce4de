/*
 * Stores one row for each app start and turns the rows into a text table. tallyActivations does
 * the counting in SQL, and activationsReport makes the text printable, measures the columns, then
 * writes the rows and a total. Database errors travel up as failed results, so an empty report
 * means no rows, not a failed query.
 */
#include "adserver/activations.hpp"

#include <algorithm>

#include "adserver/terminal_text.hpp"

namespace adserver {

Status recordActivation(Database& db, std::int64_t receivedMs, std::int64_t appId,
                        const std::string& version) {
    Statement st =
        db.prepare("INSERT INTO activaciones (recibido_ms, id_app, version) VALUES (?1, ?2, ?3);");
    st.bind(1, receivedMs).bind(2, appId).bind(3, version);
    return st.run();
}

engine::Result<std::vector<ActivationTally>> tallyActivations(Database& db) {
    using Tally = engine::Result<std::vector<ActivationTally>>;
    // The name comes from a subquery instead of a join, so activations of an app missing from apps
    // are still counted, with an empty name.
    Statement st = db.prepare(R"sql(
        SELECT a.id_app, coalesce((SELECT nombre FROM apps WHERE id = a.id_app), ''), a.version,
               count(*)
        FROM activaciones a GROUP BY a.id_app, a.version ORDER BY a.id_app, a.version)sql" +
                              std::string(bytewise(db.dialect())) + ";");
    std::vector<ActivationTally> out;
    while (st.step()) out.push_back({st.integer(0), st.text(1), st.text(2), st.integer(3)});
    // step() also returns false on an error, so without this check a broken read would pass for a
    // complete tally.
    if (!st.ok()) return Tally::failure(st.error());
    return Tally::success(std::move(out));
}

engine::Result<std::string> activationsReport(Database& db) {
    auto tally = tallyActivations(db);
    if (!tally.ok()) return engine::Result<std::string>::failure(tally.error());
    if (tally.value().empty()) return engine::Result<std::string>::success("");
    // Versions reached the table from clients: they may not act on the terminal.
    std::size_t nameWidth = terminalColumns("all apps");
    std::size_t versionWidth = terminalColumns("version");
    for (auto& r : tally.value()) {
        // The label replaces the name: app 7 called Maze becomes "7 Maze", and an unknown app just
        // "7". Cleaning comes before measuring, so the widths fit the text that is printed.
        r.nombre = terminalSafe(std::to_string(r.appId) + (r.nombre.empty() ? "" : " " + r.nombre));
        r.version = terminalSafe(r.version);
        nameWidth = std::max(nameWidth, terminalColumns(r.nombre));
        versionWidth = std::max(versionWidth, terminalColumns(r.version));
    }
    auto pad = [](std::string s, std::size_t width) {
        // Width is counted in terminal columns, not bytes, which differ for accented or wide
        // characters.
        const std::size_t n = terminalColumns(s);
        if (n < width) s.append(width - n, ' ');
        return s;
    };
    std::string out =
        pad("app", nameWidth) + "  " + pad("version", versionWidth) + "  activations\n";
    std::int64_t total = 0;
    for (const auto& r : tally.value()) {
        // Counts are right-aligned to the 11 letters of "activations": 42 gets 9 spaces. The size
        // test keeps the unsigned subtraction from wrapping on longer numbers.
        std::string count = std::to_string(r.activaciones);
        out += pad(r.nombre, nameWidth) + "  " + pad(r.version, versionWidth) + "  " +
               std::string(count.size() < 11 ? 11 - count.size() : 0, ' ') + count + "\n";
        total += r.activaciones;
    }
    std::string count = std::to_string(total);
    out += pad("all apps", nameWidth) + "  " + pad("", versionWidth) + "  " +
           std::string(count.size() < 11 ? 11 - count.size() : 0, ' ') + count + "\n";
    return engine::Result<std::string>::success(std::move(out));
}

}  // namespace adserver
