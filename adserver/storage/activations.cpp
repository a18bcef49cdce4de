/*
 * Appends a row per app activation and reads the rows back as counts per app and version. Neither
 * function takes the database lock, so the caller holds it around the call.
 */
#include "adserver/storage/activations.hpp"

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
    // The name comes from a subquery, not a join, so activations of an id missing from apps are
    // still counted.
    Statement st = db.prepare(R"sql(
        SELECT a.id_app, coalesce((SELECT nombre FROM apps WHERE id = a.id_app), ''), a.version,
               count(*)
        FROM activaciones a GROUP BY a.id_app, a.version ORDER BY a.id_app, a.version)sql" +
                              std::string(bytewise(db.dialect())) + ";");
    std::vector<ActivationTally> out;
    while (st.step()) out.push_back({st.integer(0), st.text(1), st.text(2), st.integer(3)});
    // step() also returns false on failure, so partial rows are discarded here.
    if (!st.ok()) return Tally::failure(st.error());
    return Tally::success(std::move(out));
}

}  // namespace adserver
